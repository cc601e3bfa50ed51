#pragma once
// Draws a repaint pass's GUI record over the 3-D picture: style backgrounds nine-sliced with
// their borders (normal, hover and active states), TrueType text with alignment, padding,
// word wrap and UTF-8, textures with their scale mode and alpha, every control through its
// GUI matrix (the rev needle turns about its pivot), clipped to open scroll views.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/render/gles3/font_cache.h"
#include "engine/render/gles3/gl_program.h"
#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/renderer.h"

namespace engine::gles3 {

class GuiDrawer {
public:
    explicit GuiDrawer(GpuCache& cache);
    ~GuiDrawer();
    // `fontFile`: the skin's TrueType file; `boldFontFile` for bold styles (may be the same).
    void draw(const std::vector<GuiRecord>& records, const std::string& fontFile, const std::string& boldFontFile,
              int width, int height, RenderStats& stats);
    void forgetAll();

private:
    enum class Mode { Rgba = 0, Alpha = 1 };
    struct Vert {
        float x, y, u, v, r, g, b, a;
    };
    FontCache* font(const std::shared_ptr<const FontFace>& face);
    void drawControl(const GuiRecord& rec, FontCache* regular, FontCache* bold);
    void drawNineSlice(const GuiRecord& rec, const Rect& r, const std::shared_ptr<Texture>& tex, const RectOffset& border,
                       Vec4 tint);
    void drawImage(const GuiRecord& rec, const Rect& r, const std::shared_ptr<Texture>& tex, ScaleMode mode, Vec4 tint,
                   bool blend);
    void drawText(const GuiRecord& rec, const Rect& r, const Style& style, Vec4 color, FontCache* f);
    // A quad given in the record's local GUI pixels, mapped by its matrix.
    void visibleQuads(const Mat4& m, const std::shared_ptr<Texture>& tex, float x0, float y0, float x1, float y1,
                      float u0, float v0, float u1, float v1, Vec4 tint);
    void quad(const Mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Vec4 c);
    void use(GLuint texture, Mode mode, bool blend);
    void flush();
    void setScissor();

    GpuCache& cache_;
    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Vert> verts_;
    GLuint texture_ = 0;
    Mode mode_ = Mode::Rgba;
    bool blend_ = true;
    int width_ = 0, height_ = 0;
    RenderStats* stats_ = nullptr;
    std::vector<Rect> clips_;
    std::map<std::string, std::unique_ptr<FontCache>> fonts_;
    bool failed_ = false;
};

}  // namespace engine::gles3
