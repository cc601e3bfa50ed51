// What the race adds to the overlay and the track keeps clear of the overlay's own controls,
// on the three screen sizes the game is made for: the progress strip (from the GUI pass
// record) and the starting tree's lit lamps (projected through the chase camera).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/resources/mesh.h"
#include "engine/resources/texture.h"
#include "engine/scene/components.h"
#include "race/progress_strip.h"
#include "race/start_tree.h"
#include "race_fixture.h"

namespace {

using engine::Rect;
using racetest::Race;

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{800, 480}, {1280, 720}, {1920, 1080}};

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every control the overlay draws with the gear controls, and the mirror picture.
std::vector<std::pair<const char*, Rect>> existingControls(Race& r) {
    const HudLayout& l = r.player()->layout();
    const engine::Camera* mirror = r.player()->cameraMirror->getComponent<engine::Camera>();
    const engine::Vec4 v = mirror->viewport;  // normalised, y up
    const Rect mirrorRect{v.x * l.W, (1.0f - v.y - v.w) * l.H, v.z * l.W, v.w * l.H};
    return {{"pause", l.pauseButton}, {"shift up", l.shiftUpButton}, {"shift down", l.shiftDownButton},
            {"gauge", l.gauge},       {"shift light", l.shiftLight}, {"read-out", l.readout},
            {"countdown", l.countdown}, {"mirror", mirrorRect}};
}

bool isStripRecord(const engine::GuiRecord& g) {
    if (g.texture && g.texture->path.rfind("gui/progress/", 0) == 0) return true;
    return g.style && (g.style->name == ProgressStrip::kTextStyleName || g.style->name == "progress panel");
}

TEST(HudAdditions, ProgressStripStaysClearOfEveryControlMidRace) {
    for (Size s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Race r({.width = s.w, .height = s.h});
        ASSERT_TRUE(r.loaded);
        r.shiftUpAt(5.0);
        while (r.t() < 9.0) r.driveFrame();
        ASSERT_GT(r.carZ(), 20.0f) << "the race is under way";
        int strip = 0;
        bool gapShown = false;
        for (const engine::GuiRecord& g : r.h.gui()) {
            if (!isStripRecord(g)) continue;
            ++strip;
            gapShown |= g.text.find(" m ") != std::string::npos;
            EXPECT_GE(g.rect.x, 0.0f);
            EXPECT_GE(g.rect.y, 0.0f);
            EXPECT_LE(g.rect.x + g.rect.width, static_cast<float>(s.w));
            EXPECT_LE(g.rect.y + g.rect.height, static_cast<float>(s.h));
            for (const auto& [name, rect] : existingControls(r))
                EXPECT_FALSE(overlaps(g.rect, rect)) << "strip part '" << g.text << "' over the " << name;
        }
        // Panel, two lanes, the finish, two dots and the gap.
        EXPECT_EQ(strip, 7);
        EXPECT_TRUE(gapShown);
    }
}

TEST(HudAdditions, StripDotsFollowTheCarsAndTheGapReadsInMetres) {
    const ProgressStripLayout l = ProgressStripLayout::compute(1280, 720);
    struct Case {
        float z, finish, x;
    };
    const Case cases[] = {{0, 400, l.trackLeft}, {200, 400, 0.5f * (l.trackLeft + l.trackRight)},
                          {400, 400, l.trackRight}, {460, 400, l.trackRight}, {-3, 400, l.trackLeft},
                          {50, std::numeric_limits<float>::infinity(), l.trackLeft}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(l.dotX(ProgressStrip::fraction(c.z, c.finish)), c.x) << c.z;
    EXPECT_EQ(ProgressStrip::gapMetres(112.6f, 100.0f), 13);
    EXPECT_EQ(ProgressStrip::gapMetres(100.0f, 112.4f), -12);
    EXPECT_EQ(ProgressStrip::gapMetres(100.2f, 100.0f), 0);
}

TEST(HudAdditions, TheGapTakesTheColourOfTheCarInFrontAndLevelIsNeither) {
    engine::testing::Harness h;  // the strip's pictures
    ProgressStrip strip;
    strip.load();
    const ProgressStripLayout l = ProgressStripLayout::compute(1280, 720);
    struct Drawn {
        engine::Vec4 gap{-1}, player{-1}, oponent{-1};
    };
    auto draw = [&](float playerZ, float oponentZ) {
        engine::Gui::beginPass({engine::GuiEventType::Repaint, {}});
        strip.draw(1280, 720, playerZ, oponentZ, 400.0f);
        engine::Gui::endPass();
        Drawn d;
        for (const engine::GuiRecord& g : engine::Gui::lastRepaint()) {
            if (g.style && g.style->name == ProgressStrip::kTextStyleName) d.gap = g.style->normal.textColor;
            if (!g.texture || g.texture->path != "gui/progress/dot") continue;
            const float y = g.rect.center().y;
            (std::abs(y - l.playerLaneY) < 0.5f ? d.player : d.oponent) = g.color;
        }
        return d;
    };
    const Drawn ahead = draw(150.0f, 100.0f), behind = draw(100.0f, 150.0f), level = draw(100.2f, 100.0f);
    EXPECT_EQ(ahead.gap, ahead.player) << "ahead: in the player's colour";
    EXPECT_EQ(behind.gap, behind.oponent) << "behind: in the rival's colour";
    EXPECT_NE(ahead.player, ahead.oponent) << "the two cars' dots tell apart";
    EXPECT_EQ(level.gap, engine::Vec4(1.0f)) << "level: neither car's colour";
    for (const Drawn* d : {&ahead, &behind, &level}) {
        EXPECT_EQ(d->player, ahead.player) << "each dot keeps its car's colour";
        EXPECT_EQ(d->oponent, ahead.oponent);
    }
}

// Screen point (GUI pixels, y down) of a world point seen by the chase camera, or false
// when it is behind the camera.
bool project(const engine::GameObject& cam, float W, float H, engine::Vec3 p, engine::Vec2& out) {
    const engine::Camera* c = cam.getComponent<engine::Camera>();
    const engine::Vec3 local = glm::inverse(cam.transform().rotation()) * (p - cam.transform().position());
    if (local.z <= 0.1f) return false;
    const float t = std::tan(glm::radians(c->fieldOfViewFor(W / H)) * 0.5f);  // as the renderer draws it
    const float x = local.x / (local.z * t * (W / H)), y = local.y / (local.z * t);
    out = {(x + 1.0f) * 0.5f * W, (1.0f - y) * 0.5f * H};
    return true;
}

// A lit lamp's centre lands on the screen and outside every rectangle of `covers`.
void expectLampInView(Size s, StartTree::Row row, StartTree::Lane lane, const std::vector<std::pair<const char*, Rect>>& covers) {
    const char* name = StartTree::lampName(row, lane);
    engine::GameObject* cam = engine::findObject("PLAYER_KAMERA");
    engine::GameObject* line = engine::findObject("START_LINE");
    ASSERT_TRUE(cam && line);
    engine::GameObject* lamp = line->findChild(name);
    ASSERT_TRUE(lamp && lamp->activeSelf()) << name << " should be lit";
    auto* mr = lamp->getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(mr && mr->mesh);
    const engine::Vec3 centre = 0.5f * (mr->mesh->boundsMin() + mr->mesh->boundsMax());
    engine::Vec2 at;
    ASSERT_TRUE(project(*cam, float(s.w), float(s.h), engine::Vec3(lamp->transform().worldMatrix() * engine::Vec4(centre, 1)), at));
    EXPECT_TRUE(at.x > 0 && at.x < s.w && at.y > 0 && at.y < s.h) << name << " off screen";
    for (const auto& [what, rect] : covers) EXPECT_FALSE(rect.contains(at)) << name << " hidden by the " << what;
}

TEST(HudAdditions, LitTreeLampsShowFromTheChaseCameraAtEverySize) {
    for (Size s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Race r({.width = s.w, .height = s.h});
        ASSERT_TRUE(r.loaded);
        engine::GameObject* cam = engine::findObject("PLAYER_KAMERA");
        engine::GameObject* line = engine::findObject("START_LINE");
        ASSERT_TRUE(cam && line);
        r.runTo(4.0);  // SET
        for (auto lane : {StartTree::Player, StartTree::Oponent})
            for (auto row : {StartTree::PreStage, StartTree::Stage, StartTree::Amber1, StartTree::Amber2})
                expectLampInView(s, row, lane, existingControls(r));
        r.runTo(5.0);  // GO
        for (auto lane : {StartTree::Player, StartTree::Oponent}) expectLampInView(s, StartTree::Green, lane, existingControls(r));
    }
    // A jump start: the foul lamp stays clear of the message and its restart button.
    for (Size s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " false start");
        Race r({.width = s.w, .height = s.h});
        ASSERT_TRUE(r.loaded);
        r.shiftUpAt(4.2);
        r.runTo(4.9);
        ASSERT_EQ(r.player()->playerGUI, PlayerGUI::startedEarlier);
        const HudLayout& l = r.player()->layout();
        auto covers = existingControls(r);
        covers.push_back({"false-start message", l.startedEarlierLabel});
        covers.push_back({"restart button", l.restartButton});
        expectLampInView(s, StartTree::Red, StartTree::Player, covers);
    }
}

}  // namespace
