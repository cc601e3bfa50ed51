// What the result screen adds beside its own controls, on every screen the game is made for
// (phones and tablets both ways up, desktops up to 21:9) in both languages: REPLAY and SAVE
// big enough to press and read, the line against the best run, a notice ("Replay saved: ...")
// in a place of its own on a backing, and the slip's panels, none of them over another or
// over NEXT RACE, SHOWROOM or the headline.
#include <string>
#include <vector>

#include "engine/gui/text_fit.h"
#include "engine/prefs/pref_store.h"
#include "progress/run_store.h"
#include "gui/notice_line.h"
#include "race/replay_session.h"
#include "screen_test_support.h"
#include "screens/win_scr.h"
#include "texts/replay_texts.h"

namespace screentest {
namespace {

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{800, 480}, {1280, 720}, {1920, 1080}, {2560, 1080}, {720, 1280}, {1080, 2400}};

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

RunRecord WonRun() {
    RunRecord r;
    r.track = "CITY";
    r.winner = "PLAYER";
    r.player.reaction = 0.222;
    r.player.et = {1.962, 5.101, 8.013, 10.433, 12.968};
    r.player.eighthKmh = 188.8;
    r.player.trapKmh = 288.8;
    r.oponent = r.player;
    r.oponent.et[4] = 13.244;
    for (int g = 0; g < 7; ++g) r.shifts.push_back({g, g + 1, 7900.0f, 3});
    return r;
}

class ResultLayout : public ScreenTest, public ::testing::WithParamInterface<std::tuple<Size, int>> {};

TEST_P(ResultLayout, ReplayButtonsTheBestLineAndTheNoticeFitAndReadInPlacesOfTheirOwn) {
    const auto [size, language] = GetParam();
    const float W = static_cast<float>(size.w), H = static_cast<float>(size.h);
    GUITekst::language = language;
    ReplaySession::reset();
    auto h = Boot({.width = size.w, .height = size.h});
    engine::Prefs::setString("WINNER", "PLAYER");
    RunStore::store(WonRun());
    ReplayTape tape;
    tape.track = "CITY";
    ReplaySession::keepFinished(tape);
    ReplaySession::keepVersusBest(-0.118);
    ASSERT_TRUE(h->loadScene("TROPHEY"));
    h->runFrames(2);
    const std::string notice = ReplayTexts::saved("replay-20270102-001122-car0-CITY.drr");
    NoticeLine::show(notice);
    h->runFrames(2);
    auto* ws = h->world().findScript<win_scr>();
    ASSERT_TRUE(ws && ws->slip.shown());

    // Readable: no caption or line under 2 % of the screen's shorter side (12 px at least).
    const float readable = std::max(12.0f, 0.02f * std::min(W, H));
    const engine::Skin& skin = engine::Gui::skin();
    auto drawnSize = [](const GuiRecord& r) { return r.fitFontSize > 0 ? r.fitFontSize : r.fontSize; };
    auto fits = [&](const GuiRecord& r) {
        float w = r.rect.width, hh = r.rect.height;
        if (r.style && r.style->normal.background) engine::TextFit::captionBox(r.localRect, *r.style, w, hh);
        const engine::TextSize t = engine::TextFit::measure(skin.font, r.style && r.style->bold, r.text, drawnSize(r),
                                                            r.style && r.style->wordWrap, w);
        EXPECT_GT(t.width, 0.0f);
        EXPECT_LE(t.width, w + 0.5f) << "'" << r.text << "' runs out of its place";
        EXPECT_LE(t.height, hh + 0.5f) << "'" << r.text << "' runs out of its place";
    };

    struct Placed {
        std::string what;
        Rect rect;
    };
    std::vector<Placed> placed;
    auto need = [&](std::string_view text, GuiRecord::Kind kind) -> const GuiRecord* {
        const GuiRecord* r = h->findControl(text, kind);
        EXPECT_NE(r, nullptr) << "'" << text << "' is not drawn";
        if (!r) return nullptr;
        EXPECT_TRUE(r->rect.x >= -0.01f && r->rect.y >= -0.01f && r->rect.x + r->rect.width <= W + 0.01f &&
                    r->rect.y + r->rect.height <= H + 0.01f)
            << "'" << text << "' leaves the screen";
        EXPECT_GE(drawnSize(*r), readable) << "'" << text << "' is too small to read";
        fits(*r);
        placed.push_back({std::string(text), r->rect});
        return r;
    };
    for (const std::string& b : {ReplayTexts::replay(), ReplayTexts::save(), GUITekst::nextrace(), GUITekst::showroom()})
        need(b, GuiRecord::Kind::Button);
    need(ReplayTexts::versusBest(-0.118), GuiRecord::Kind::Label);
    need(ws->slip.outcomeText(), GuiRecord::Kind::Label);
    const GuiRecord* line = need(notice, GuiRecord::Kind::Label);
    ASSERT_NE(line, nullptr);
    const GuiRecord* backing = FindTexture(*h, "gui/notice/backing");
    ASSERT_NE(backing, nullptr) << "the notice has a backing";
    EXPECT_TRUE(RectNear(backing->rect, line->rect)) << "under the whole line";

    placed.push_back({"headline", {0.0f, 0.0f, W, 0.15f * W}});
    const screens::SlipPanel::Layout l = ws->slip.layout(W, H);
    placed.push_back({"figures panel", l.figures});
    placed.push_back({"shifts panel", l.shifts});
    // The outcome line lies inside the figures panel; everything else stands on its own.
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b) {
            const bool inside = placed[a].what == ws->slip.outcomeText() && placed[b].what == "figures panel";
            if (!inside) {
                EXPECT_FALSE(Overlap(placed[a].rect, placed[b].rect)) << placed[a].what << " over " << placed[b].what;
            }
        }
    GUITekst::language = 0;
    ReplaySession::reset();
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, ResultLayout,
                         ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             const Size s = std::get<0>(info.param);
                             return std::to_string(s.w) + "x" + std::to_string(s.h) +
                                    (std::get<1>(info.param) == 1 ? "_hr" : "_en");
                         });

}  // namespace
}  // namespace screentest
