// What the race adds to the overlay and the track keeps clear of the overlay's own controls,
// on the screen sizes the game is made for: the progress strip and the shift prompt (from the GUI pass
// record) and the starting tree's lit lamps (projected through the chase camera).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/gui/text_fit.h"
#include "engine/resources/mesh.h"
#include "engine/resources/texture.h"
#include "engine/scene/components.h"
#include "race/progress_strip.h"
#include "race/start_tree.h"
#include "race_fixture.h"
#include "texts/guide_texts.h"
#include "texts/gui_tekst.h"

namespace {

using engine::Rect;
using racetest::Race;

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{800, 480}, {1280, 720}, {1920, 1080}, {2560, 1080}, {720, 1280}, {1080, 2400}};
// The starting tree is seen at the landscape sizes up to 16:9 (wider, the countdown picture,
// 0.156 W square, covers it).
constexpr Size kTreeSizes[] = {{800, 480}, {1280, 720}, {1920, 1080}, {720, 1280}, {1080, 2400}};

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

// Drives the race to third gear with upshifts from 5 s (the read-out then carries the
// rating of the last one) and draws one more frame: the read-out's label, or null.
const engine::GuiRecord* readoutInThirdGear(Race& r) {
    r.shiftUpAt(5.0);
    while (r.t() < 9.0 && r.car().getGear() < 3) r.driveFrame();
    r.h.runFrames(1);
    return r.drawnAt(r.player()->layout().readout, engine::GuiRecord::Kind::Label);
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

// A car left in N after GO: a second later the race says to shift into first, in a place of
// its own on a backing, clear of every control; the first upshift takes it away.
TEST(HudAdditions, ShiftUpPromptAfterASecondInNeutral) {
    for (int lang : {0, 1}) {
        for (Size s : kSizes) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (lang ? " hr" : " en"));
            GUITekst::language = lang;
            Race r({.width = s.w, .height = s.h});
            ASSERT_TRUE(r.loaded);
            const std::string prompt = GuideTekst::get(GuideTekst::ShiftUpPrompt);
            r.runTo(5.9);  // GO at 5.0
            ASSERT_TRUE(r.player()->racestarted);
            EXPECT_EQ(r.control(prompt), nullptr) << "not before a second in N";
            r.runTo(6.1);
            const engine::GuiRecord* shown = r.control(prompt);
            ASSERT_NE(shown, nullptr) << "a second in N after GO";
            EXPECT_EQ(shown->kind, engine::GuiRecord::Kind::Box);
            ASSERT_TRUE(shown->style && shown->style->normal.background) << "drawn on a backing";
            const Rect& p = shown->rect;
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.width <= s.w && p.y + p.height <= s.h);
            for (const auto& [name, rect] : existingControls(r)) {
                if (std::string(name) == "countdown") continue;  // GO is gone by then
                EXPECT_FALSE(overlaps(p, rect)) << "the prompt over the " << name;
            }
            for (const engine::GuiRecord& g : r.h.gui()) {
                if (isStripRecord(g)) {
                    EXPECT_FALSE(overlaps(p, g.rect)) << "the prompt over the progress strip";
                }
            }
            EXPECT_FALSE(r.player()->startTextureEnabled);
            r.key(engine::Key::Up);
            r.h.runFrames(2);
            EXPECT_EQ(r.car().getGear(), 1);
            EXPECT_EQ(r.control(prompt), nullptr) << "gone once in gear";
        }
    }
    GUITekst::language = 0;
}

// A replay's title and its way back stand bottom left, clear of every control, the mirror,
// the progress strip and the read-out's text (measured with a rating, its five lines).
TEST(HudAdditions, ReplayTitleStandsClearOfTheFiguresAndControls) {
    for (Size s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Race r({.width = s.w, .height = s.h});
        ASSERT_TRUE(r.loaded);
        const engine::GuiRecord* readout = readoutInThirdGear(r);
        const HudLayout& l = r.player()->layout();
        ASSERT_NE(readout, nullptr);
        const engine::TextSize t = engine::TextFit::measure(engine::Gui::skin().font, readout->style->bold,
                                                            readout->text, readout->fontSize, false, 0.0f);
        const Rect text{l.readout.x + l.readout.width - t.width, 0.0f, t.width, t.height};
        auto covers = existingControls(r);
        covers.push_back({"read-out text", text});
        for (const engine::GuiRecord& g : r.h.gui())
            if (isStripRecord(g)) covers.push_back({"progress strip", g.rect});
        for (const Rect& title : {l.replayBanner, l.replayBack}) {
            EXPECT_TRUE(title.x >= 0 && title.y >= 0 && title.x + title.width <= s.w && title.y + title.height <= s.h);
            for (const auto& [name, rect] : covers) EXPECT_FALSE(overlaps(title, rect)) << "over the " << name;
        }
        EXPECT_FALSE(overlaps(l.replayBanner, l.replayBack));
    }
}

// How deep (a share of its radius) the read-out's text, measured in the skin's font and set
// in the read-out's upper-right corner, reaches into the round shift-up button's circle
// right after a perfect upshift (five lines, "PERFECT SHIFT" the widest); 0 when clear.
float readoutDepthIntoShiftUp(Size s) {
    Race r({.width = s.w, .height = s.h});
    EXPECT_TRUE(r.loaded);
    const engine::GuiRecord* readout = readoutInThirdGear(r);
    const HudLayout& l = r.player()->layout();
    if (!readout || readout->text.find(GUITekst::perfectshift()) == std::string::npos) {
        ADD_FAILURE() << "no rating in the read-out";
        return 1.0f;
    }
    const engine::Style& st = *readout->style;
    const engine::TextSize t =
        engine::TextFit::measure(engine::Gui::skin().font, st.bold, readout->text, readout->fontSize, false, 0.0f);
    EXPECT_GT(t.width, 0.0f);
    const float right = l.readout.x + l.readout.width - static_cast<float>(st.padding.right);
    const Rect text{right - t.width, l.readout.y + static_cast<float>(st.padding.top), t.width, t.height};
    const engine::Vec2 c = l.shiftUpButton.center();
    const float radius = 0.5f * l.shiftUpButton.width;
    const float nx = std::clamp(c.x, text.x, text.x + text.width), ny = std::clamp(c.y, text.y, text.y + text.height);
    return std::max(0.0f, 1.0f - std::hypot(nx - c.x, ny - c.y) / radius);
}

// On a 16:9 screen the rating reads just above the button (its measured box, which holds
// the lines' descent, reaches the circle's bounding corner); on no other screen does it
// reach further in, on 21:9 no more than there either.
TEST(HudAdditions, ReadOutRatingKeepsOffTheShiftUpButton) {
    for (int lang : {0, 1}) {
        GUITekst::language = lang;
        const float reference = readoutDepthIntoShiftUp({1280, 720});
        EXPECT_LT(reference, 0.6f);
        for (Size s : kSizes) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (lang ? " hr" : " en"));
            EXPECT_LE(readoutDepthIntoShiftUp(s), reference + 0.02f);
        }
    }
    GUITekst::language = 0;
}

// On a screen taller than wide the mirror's picture reaches down beside the read-out's rating:
// each of its lines right after a perfect upshift ("PERFECT" / "SAVRSENO", right-aligned under
// the speed and gear) stays off the picture.
TEST(HudAdditions, ReadOutLinesKeepOffTheMirrorOnATallScreen) {
    for (int lang : {0, 1}) {
        GUITekst::language = lang;
        for (Size s : {Size{720, 1280}, Size{1080, 2400}}) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (lang ? " hr" : " en"));
            Race r({.width = s.w, .height = s.h});
            ASSERT_TRUE(r.loaded);
            const engine::GuiRecord* readout = readoutInThirdGear(r);
            const HudLayout& l = r.player()->layout();
            ASSERT_TRUE(readout && readout->text.find(GUITekst::perfectshift()) != std::string::npos);
            const Rect mirror = existingControls(r).back().second;
            const engine::Style& st = *readout->style;
            const std::string& font = engine::Gui::skin().font;
            const float right = l.readout.x + l.readout.width - static_cast<float>(st.padding.right);
            const float lineH = engine::TextFit::measure(font, st.bold, "X", readout->fontSize, false, 0.0f).height;
            float top = l.readout.y + static_cast<float>(st.padding.top);
            std::size_t from = 0;
            while (from <= readout->text.size()) {
                const std::size_t end = std::min(readout->text.find('\n', from), readout->text.size());
                const std::string line = readout->text.substr(from, end - from);
                const float w = engine::TextFit::measure(font, st.bold, line, readout->fontSize, false, 0.0f).width;
                EXPECT_FALSE(!line.empty() && overlaps({right - w, top, w, lineH}, mirror)) << "'" << line << "' over the mirror";
                top += lineH;
                from = end + 1;
            }
        }
    }
    GUITekst::language = 0;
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
    // Drawn after the needle, whose rotation the strip must neither take nor lose.
    const engine::Mat4 needle = glm::rotate(engine::Mat4(1.0f), 0.7f, engine::Vec3(0, 0, 1));
    auto draw = [&](float playerZ, float oponentZ) {
        engine::Gui::beginPass({engine::GuiEventType::Repaint, {}});
        engine::Gui::setMatrix(needle);
        strip.draw(1280, 720, playerZ, oponentZ, 400.0f);
        EXPECT_EQ(engine::Gui::matrix(), needle) << "the matrix given back";
        engine::Gui::endPass();
        Drawn d;
        for (const engine::GuiRecord& g : engine::Gui::lastRepaint()) {
            EXPECT_EQ(g.matrix, engine::Mat4(1.0f)) << "the strip turned with the needle";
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
    for (Size s : kTreeSizes) {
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
    for (Size s : kTreeSizes) {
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
