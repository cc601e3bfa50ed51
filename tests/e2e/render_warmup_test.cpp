// A scene loaded asynchronously is drawn out of sight while it loads: its first frames then
// meets no shader and state combination the loading frames did not, and nothing of the
// warm-up is ever shown. Every draw call of this program is noted with the GL state that
// makes the software rasteriser compile code (program, blending, depth, target formats, the
// picture's kind, the vertex layout).
#include <GLES3/gl31.h>
#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/gles3/gles3_renderer.h"
#include "engine/render/gles3/program_warmup.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/scene/script.h"
#include "engine/testing/harness.h"
#include "render_fixture.h"

namespace {

bool noting = false;
std::set<std::string> drawn;  // the states met since the set was last cleared

GLint get(GLenum e) {
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}

bool powerOfTwo(GLint n) { return n > 0 && (n & (n - 1)) == 0; }

// What llvmpipe keys its compiled shader variants on, as far as GL lets it be read back.
std::string stateOfDraw(GLenum mode) {
    std::ostringstream s;
    s << "mode " << mode << " program " << get(GL_CURRENT_PROGRAM);
    if (glIsEnabled(GL_BLEND))
        s << " blend " << get(GL_BLEND_SRC_RGB) << ',' << get(GL_BLEND_DST_RGB) << ',' << get(GL_BLEND_SRC_ALPHA) << ','
          << get(GL_BLEND_DST_ALPHA) << ',' << get(GL_BLEND_EQUATION_RGB);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    s << " colours " << int(mask[0]) << int(mask[1]) << int(mask[2]) << int(mask[3]);
    if (glIsEnabled(GL_DEPTH_TEST)) s << " depth " << get(GL_DEPTH_FUNC) << " write " << get(GL_DEPTH_WRITEMASK);
    s << " offset " << int(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    if (get(GL_DRAW_FRAMEBUFFER_BINDING) == 0) {
        s << " into the window";
    } else {
        GLint colour = 0, depthBits = 0, stencilBits = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &colour);
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        s << " into a target " << colour << '/' << depthBits << '/' << stencilBits;
    }
    if (get(GL_TEXTURE_BINDING_2D) != 0) {
        GLint w = 0, h = 0, format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        GLint p[5] = {};
        const GLenum names[5] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MAX_LEVEL};
        for (int i = 0; i < 5; ++i) glGetTexParameteriv(GL_TEXTURE_2D, names[i], &p[i]);
        s << " picture " << format << ' ' << powerOfTwo(w) << powerOfTwo(h) << ' ' << p[0] << ',' << p[1] << ',' << p[2]
          << ',' << p[3] << ',' << (p[4] > 0);
    }
    for (GLuint a = 0; a < 5; ++a) {
        GLint on = 0;
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        s << " a" << a;
        if (!on) continue;
        GLint size = 0, type = 0, stride = 0, normalized = 0, buffer = 0;
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        void* offset = nullptr;
        glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        GLint first = 0;  // the buffer named by which attribute (the layout, not the buffer's name)
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &first);
        s << '=' << size << ',' << type << ',' << stride << ',' << normalized << ',' << (buffer == first) << ','
          << reinterpret_cast<std::uintptr_t>(offset);
    }
    return s.str();
}

template <class Fn>
Fn realGl(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The renderer's draw calls come here first (this program's own definitions are found before
// the GL library's).
extern "C" {
GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static const auto real = realGl<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    if (noting) drawn.insert(stateOfDraw(mode));
    real(mode, count, type, indices);
}
GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto real = realGl<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    if (noting) drawn.insert(stateOfDraw(mode));
    real(mode, first, count);
}
}

namespace e2e {
namespace {

// A script whose GUI draws a picture that its preload hands in ahead (as the race's controls do).
constexpr const char* kNeedle = "gui/shifter/needle";
class DrawsTheNeedle : public engine::Script {
public:
    void onGUI() override {
        if (!needle_) needle_ = engine::Resources::load<engine::Texture>(kNeedle);
        engine::Gui::drawTexture(engine::Rect{10, 10, 60, 40}, needle_);
    }
    static void preload(engine::World& preview) { preview.preloadPicture(engine::Resources::load<engine::Texture>(kNeedle)); }

private:
    std::shared_ptr<engine::Texture> needle_;
};

// The city's street as its scene file makes it (both cameras, the mirror too), without the
// race's scripts, with the cars' tyre smoke standing in it and a picture drawn over it.
std::string streetScene() {
    engine::ScriptRegistry::add("DrawsTheNeedle", [] { return std::make_unique<DrawsTheNeedle>(); }, DrawsTheNeedle::preload);
    std::ifstream in(std::string(DRAGRACE_SOURCE_DIR) + "/assets/scenes/CITY.json");
    nlohmann::json doc = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    auto strip = [](auto&& self, nlohmann::json& j) -> void {
        if (j.is_object()) {
            j.erase("scripts");
            for (auto& [k, v] : j.items()) self(self, v);
        } else if (j.is_array()) {
            for (auto& v : j) self(self, v);
        }
    };
    strip(strip, doc);
    doc["objects"].push_back({{"name", "smoke"}, {"position", {0, 0.3, 5}}, {"particles", "tyresmoke/tyresmoke"}});
    doc["objects"].push_back({{"name", "controls"}, {"scripts", {"DrawsTheNeedle"}}});
    return doc.dump();
}

class Warmup : public RenderTest {
protected:
    // A harness of the test's size over a GLES3 renderer, which `renderer` is set to.
    static engine::testing::HarnessOptions withGles3(engine::Gles3Renderer*& renderer) {
        engine::testing::HarnessOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.renderer = [&renderer] {
            auto r = std::make_unique<engine::Gles3Renderer>();
            renderer = r.get();
            return r;
        };
        return o;
    }
};

TEST_F(Warmup, TheFirstFramesOfALoadedSceneMeetNoStateItsLoadingFramesDidNotAndNoneOfItShows) {
    struct Case {
        const char* name;
        engine::DetailLevel detail;
        float scale;
    };
    const Case cases[] = {{"high", engine::DetailLevel::High, 1.0f},
                          {"low: the kept mirror", engine::DetailLevel::Low, 1.0f},
                          {"scaled view", engine::DetailLevel::High, 0.7f}};
    const std::string scene = streetScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Gles3Renderer* renderer = nullptr;
        engine::testing::Harness h(withGles3(renderer));
        renderer->setDetail(c.detail);
        renderer->setViewScale(c.scale);
        h.runFrames(2);  // an empty world
        ASSERT_TRUE(h.world().loadSceneText("STREET", scene, 2));

        std::set<std::string> loading;
        noting = true;
        int frames = 0;
        for (; h.world().activeSceneName() != "STREET" && frames < 60; ++frames) {
            drawn.clear();
            h.runFrames(1);
            if (h.world().activeSceneName() == "STREET") break;  // the swap frame: its own draws
            loading.insert(drawn.begin(), drawn.end());
            // Shown as it would be: the empty world's sky colour everywhere, the warm-up's corner too.
            const std::vector<unsigned char> px = readBack();
            const Pixel first = at(px, 0, kHeight - 1);
            int differing = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const Pixel p = at(px, x, y);
                    differing += p.r != first.r || p.g != first.g || p.b != first.b;
                }
            EXPECT_EQ(differing, 0) << "loading frame " << frames;
        }
        ASSERT_EQ(h.world().activeSceneName(), "STREET");
        for (int i = 0; i < 4; ++i) h.runFrames(1);  // and the next few: the smoke has puffs by then
        noting = false;
        EXPECT_GT(renderer->warmup().items(), 20u);  // the street's meshes were there to warm up
        EXPECT_FALSE(loading.empty());
        ASSERT_FALSE(drawn.empty());
        for (const std::string& d : drawn) EXPECT_TRUE(loading.count(d)) << "first met after the swap: " << d;
    }
}

// A load asked for between frames (a start straight into a race) is made ready before it
// returns: the first frames meet no state the load did not, and show what they would have
// shown without it.
TEST_F(Warmup, ALoadAskedForBetweenFramesIsReadyBeforeItsFirstFrameAndLooksTheSame) {
    const std::string scene = streetScene();
    std::vector<unsigned char> shown[2];
    for (const bool prepared : {true, false}) {
        SCOPED_TRACE(prepared ? "prepared" : "not prepared");
        engine::Gles3Renderer* renderer = nullptr;
        engine::testing::Harness h(withGles3(renderer));
        renderer->setScenePreparation(prepared);
        h.runFrames(2);  // an empty world
        noting = true;
        drawn.clear();
        ASSERT_TRUE(h.world().loadSceneText("STREET", scene, 0));
        const std::set<std::string> loading = drawn;
        drawn.clear();
        h.runFrames(1);
        ASSERT_EQ(h.world().activeSceneName(), "STREET");
        shown[prepared ? 0 : 1] = readBack();
        for (int i = 0; i < 4; ++i) h.runFrames(1);
        noting = false;
        ASSERT_FALSE(drawn.empty());
        if (!prepared) {
            EXPECT_TRUE(loading.empty());
            continue;
        }
        for (const std::string& d : drawn) EXPECT_TRUE(loading.count(d)) << "first met after the load: " << d;
    }
    EXPECT_TRUE(shown[0] == shown[1]) << "the first frame differs from the one drawn without the preparation";
}

}  // namespace
}  // namespace e2e
