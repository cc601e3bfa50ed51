// The time slip on the result screen and the RECORDS screen: the slip's place and text sizes
// at every screen size in both languages (text widths measured with the game's font), the
// stars on new bests, the speed unit, and the way into and out of the records.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/prefs/pref_store.h"
#include "progress/database_static.h"
#include "progress/run_store.h"
#include "progress/shift_cost_store.h"
#include "race/shift_costs_kept.h"
#include "screen_test_support.h"
#include "screens/records_screen.h"
#include "screens/win_scr.h"
#include "texts/slip_texts.h"

namespace screentest {
namespace {

// The game's font, to measure a text as the renderer lays it out.
class Font {
public:
    // Reads the whole font file into memory. A file that cannot be opened leaves the buffer empty,
    // and the check on that comes first so that the parser is not handed empty data. The offset 0
    // is the start of the font within the file.
    Font() {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        ok_ = !bytes_.empty() &&
              stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(bytes_.data()), 0) != 0;
    }
    // To be asked before any measuring: without a parsed font the metrics mean nothing.
    bool ok() const { return ok_; }
    // Adds up the advance widths of the characters at the given size, without kerning. The text is
    // taken as one line of well-formed UTF-8.
    float width(const std::string& text, int px) const {
        // The size counts as the em size, not as the height from ascent to descent, which would
        // give another scale.
        const float scale = stbtt_ScaleForMappingEmToPixels(&info_, static_cast<float>(px));
        float w = 0.0f;
        for (std::size_t i = 0; i < text.size();) {
            // UTF-8 to a code point.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // The lead byte tells the length of the sequence. The star U+2605 is E2 98 85: E2
            // gives 3 bytes and leaves 2 after the mask, then 98 and 85 each add six bits, ending
            // at 0x2605.
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            int cp = n == 1 ? c : c & (0xFF >> (n + 1));
            for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += static_cast<std::size_t>(n);
            int advance = 0, bearing = 0;
            // The bearing is fetched only because the call returns both; the width needs just the
            // advance.
            stbtt_GetCodepointHMetrics(&info_, cp, &advance, &bearing);
            w += static_cast<float>(advance) * scale;
        }
        return w;
    }
    float lineHeight(int px) const {
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
        // The descent is negative in font units, so subtracting it adds the part below the
        // baseline.
        return static_cast<float>(ascent - descent + gap) * stbtt_ScaleForMappingEmToPixels(&info_, static_cast<float>(px));
    }

private:
    // The parsed font info points into these bytes, so they must stay unchanged for as long as it
    // is used.
    std::string bytes_;
    stbtt_fontinfo info_{};
    bool ok_ = false;
};

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// y = 192 and one starting there are both allowed.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A run with the longest texts a slip can hold: seven shifts far from the band, the longest
// rating, speeds of three digits, and bests beaten everywhere.
RunRecord LongestRun() {
    RunRecord r;
    r.track = "CITY";
    r.winner = "PLAYER";
    r.player.reaction = 0.222;
    r.player.et = {1.962, 5.101, 8.013, 10.433, 12.968};
    r.player.eighthKmh = 188.8;
    r.player.trapKmh = 288.8;
    r.oponent = r.player;
    r.oponent.et[4] = 13.244;
    r.oponent.trapKmh = 280.3;
    for (int g = 0; g < 7; ++g) r.shifts.push_back({g, g + 1, g % 2 ? 8888.0f : 6111.0f, 1});
    r.shifts[3].rating = 3;  // the longest rating ("SAVRSENO")
    return r;
}

// Worse than the longest run in reaction, in all five times and in trap speed, so storing it first
// gives the other run something to beat. The remaining figures are the same.
RunRecord SlowerRun() {
    RunRecord r = LongestRun();
    r.player.reaction = 0.5;
    r.player.et = {2.5, 6.0, 9.0, 12.0, 15.0};
    r.player.trapKmh = 150.0;
    r.shifts.clear();
    return r;
}

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{800, 480}, {1024, 600}, {1280, 720}, {1920, 1080}, {2560, 1080}, {720, 1280}, {1080, 2400}};

// What the seven shifts of LongestRun() cost, with the widest texts a cost can have: a small
// and the largest plausible loss, a gain, none.
const std::vector<double> kWidestCosts{0.118, 9.999, -0.004, NAN, 9.999, 0.118, -9.999};

// Every text of `records` (labels with text) is no wider and no taller than its cell in the
// game's font; the number of such texts.
int ExpectTextsFit(const Font& font, const std::vector<GuiRecord>& records, const std::function<bool(const GuiRecord&)>& which,
                   int& smallest) {
    int texts = 0;
    for (const GuiRecord& r : records) {
        if (r.kind != GuiRecord::Kind::Label || r.text.empty() || !which(r)) continue;
        ++texts;
        smallest = std::min(smallest, r.fontSize);
        EXPECT_LE(font.width(r.text, r.fontSize), r.rect.width + 0.5f) << "'" << r.text << "' is wider than its cell";
        EXPECT_LE(font.lineHeight(r.fontSize), r.rect.height + 0.5f) << "'" << r.text << "' is taller than its cell";
    }
    return texts;
}

class SlipOnResult : public ScreenTest, public ::testing::WithParamInterface<std::tuple<Size, int>> {};

TEST_P(SlipOnResult, TextsFitTheirCellsInTheFreeSpace) {
    const auto [size, language] = GetParam();
    auto h = Boot({.width = size.w, .height = size.h});
    GUITekst::language = language;
    engine::Prefs::setString("WINNER", "PLAYER");
    shiftCostsKept::reset();  // no costs kept from another test's run
    RunStore::store(SlowerRun());
    RunStore::store(LongestRun());
    ASSERT_TRUE(h->loadScene("TROPHEY"));
    h->runFrames(3);
    auto* ws = h->world().findScript<win_scr>();
    ASSERT_TRUE(ws && ws->slip.shown());
    EXPECT_TRUE(ws->slip.anyNewBest());

    const float W = static_cast<float>(size.w), H = static_cast<float>(size.h);
    // The result screen's own controls, which the slip must leave alone.
    std::vector<Rect> controls;
    for (const GuiRecord& r : h->gui())
        if (r.kind == GuiRecord::Kind::Button) controls.push_back(r.rect);
    controls.push_back({0.0f, 0.0f, W, 0.15f * W});  // the outcome
    ASSERT_EQ(controls.size(), 3u);

    Font font;
    ASSERT_TRUE(font.ok()) << "the DejaVu font is installed by scripts/install-deps";
    // Without the shift costs, then with them (their column narrows the others).
    for (bool costs : {false, true}) {
        SCOPED_TRACE(costs ? "with the costs" : "without the costs");
        if (costs) {
            ws->slip.setCosts(kWidestCosts);
            h->runFrames(1);
        }
        const bool costShown = h->findControl(screens::SlipPanel::costText(9.999), GuiRecord::Kind::Label) != nullptr;
        EXPECT_EQ(costShown, costs) << "the cost column shows only with the costs";
        int smallest = 1000;
        for (const GuiRecord& r : h->gui()) {
            const bool text = r.kind == GuiRecord::Kind::Label && r.rect.y > 0.15f * W - 1.0f && !r.text.empty();
            if (!text && r.kind != GuiRecord::Kind::Box) continue;
            const Rect& b = r.rect;
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.width <= W + 0.01f && b.y + b.height <= H + 0.01f)
                << "'" << r.text << "' leaves the screen";
            for (const Rect& c : controls) EXPECT_FALSE(Overlap(b, c)) << "'" << r.text << "' lies over a control";
        }
        const int texts =
            ExpectTextsFit(font, h->gui(), [&](const GuiRecord& r) { return r.rect.y > 0.15f * W - 1.0f; }, smallest);
        // Heading and ten figures in three columns, the shifts (and their costs), the legend.
        EXPECT_GE(texts, 11 + 10 * 2 + 7 * (costs ? 5 : 4) + 2);
        EXPECT_GE(smallest, 10) << "legible";
    }
    GUITekst::language = 0;
}

// RECORDS' last race: every upshift with its cost, read from the store, fits its cell at
// every size in both languages, and the bests below still fit theirs.
TEST_P(SlipOnResult, RecordsLastRaceCostsFitTheirCells) {
    const auto [size, language] = GetParam();
    auto h = Boot({.width = size.w, .height = size.h});
    GUITekst::language = language;
    shiftCostsKept::reset();
    RunStore::store(LongestRun());
    ASSERT_TRUE(ShiftCostStore::put(*RunStore::lastRun(), kWidestCosts));
    ASSERT_TRUE(h->loadScene("RECORDS"));
    h->runFrames(2);
    auto* screen = h->world().findScript<RecordsScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->lastShifts().size(), kWidestCosts.size());
    for (std::size_t k = 0; k < kWidestCosts.size(); ++k)
        EXPECT_EQ(screen->lastShifts()[k][4], screens::SlipPanel::costText(kWidestCosts[k])) << k;
    Font font;
    ASSERT_TRUE(font.ok());
    int smallest = 1000;
    const float W = static_cast<float>(size.w);
    const int texts = ExpectTextsFit(font, h->gui(), [&](const GuiRecord& r) { return r.rect.y >= 0.1f * W - 1.0f; }, smallest);
    // The title, seven shifts of five texts, the bests' heading and row; a cost text among them.
    EXPECT_GE(texts, 1 + 7 * 5 + 8 * 2);
    EXPECT_NE(h->findControl(screens::SlipPanel::costText(9.999), GuiRecord::Kind::Label), nullptr);
    EXPECT_GE(smallest, 10) << "legible";
    GUITekst::language = 0;
}

// Five sizes by two languages make ten tests.
INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, SlipOnResult,
                         ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::Values(0, 1)));

TEST_F(ScreenTest, SlipStarsOnlyTheFiguresThatBeatAnEarlierBestInTheGaugeUnit) {
    // Each row against the earlier run's best on its own: a figure that beats it gets its
    // star (drawn in its own row), one that equals it gets none, and NEW BEST shows when any
    // row has a star. The earlier run: R/T 0.5, 60 ft 2.5, ET 15.0 (R/T + ET 15.5), trap 150.
    struct Stars {
        bool total, et, ft60, trap;
    };
    struct Case {
        const char* what;
        bool earlier;      // the slower earlier run of the car and track is stored
        std::function<void(RunRecord&)> run;
        Stars expected;
        bool kmh = true;
        const char* trap = nullptr;  // the player's trap speed as shown
    } cases[] = {
        {"first race: nothing to beat", false, [](RunRecord&) {}, {false, false, false, false}, true, "288.8 km/h"},
        {"beats the earlier run but for 60 ft", true, [](RunRecord& r) { r.player.et[0] = 3.0; },
         {true, true, false, true}, true, "288.8 km/h"},
        {"MPH by the read-out's factor", true, [](RunRecord& r) { r.player.et[0] = 3.0; }, {true, true, false, true},
         false, "180.5 MPH"},
        {"a total that improves while the ET only ties", true,
         [](RunRecord& r) {
             r = SlowerRun();
             r.player.reaction = 0.4;
         },
         {true, false, false, false}},
        {"an ET that improves while the total does not", true,
         [](RunRecord& r) {
             r = SlowerRun();
             r.player.reaction = 0.7;
             r.player.et[4] = 14.9;
         },
         {false, true, false, false}},
        {"60 ft alone", true,
         [](RunRecord& r) {
             r = SlowerRun();
             r.player.et[0] = 2.4;
         },
         {false, false, true, false}},
        {"trap speed alone", true,
         [](RunRecord& r) {
             r = SlowerRun();
             r.player.trapKmh = 150.1;
         },
         {false, false, false, true}},
        {"a tie with every best", true, [](RunRecord& r) { r = SlowerRun(); }, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = Boot();
        DatabaseStatic::SetGaugeKMH(c.kmh);
        engine::Prefs::setString("WINNER", "PLAYER");
        if (c.earlier) RunStore::store(SlowerRun());
        RunRecord run = LongestRun();
        c.run(run);
        RunStore::store(run);
        ASSERT_TRUE(h->loadScene("TROPHEY"));
        h->runFrames(3);
        auto* ws = h->world().findScript<win_scr>();
        ASSERT_TRUE(ws && ws->slip.shown());
        EXPECT_EQ(ws->slip.newBestTotal(), c.expected.total);
        EXPECT_EQ(ws->slip.newBestEt(), c.expected.et);
        EXPECT_EQ(ws->slip.newBest60(), c.expected.ft60);
        EXPECT_EQ(ws->slip.newBestTrap(), c.expected.trap);
        const bool any = c.expected.total || c.expected.et || c.expected.ft60 || c.expected.trap;
        EXPECT_EQ(h->findControl("\u2605 NEW BEST") != nullptr, any);
        // The stars on screen, each in the row of the figure it is for.
        const std::pair<SlipTexts::Id, bool> rows[] = {{SlipTexts::Total, c.expected.total},
                                                       {SlipTexts::Et, c.expected.et},
                                                       {SlipTexts::Ft60, c.expected.ft60},
                                                       {SlipTexts::Trap, c.expected.trap}};
        int stars = 0;
        for (const GuiRecord& r : h->gui()) stars += r.kind == GuiRecord::Kind::Label && r.text == "\u2605";
        int expectedStars = 0;
        for (const auto& [label, star] : rows) {
            const GuiRecord* l = h->findControl(SlipTexts::get(label), GuiRecord::Kind::Label);
            ASSERT_NE(l, nullptr) << SlipTexts::get(label);
            bool starred = false;
            for (const GuiRecord& r : h->gui()) {
                if (r.kind != GuiRecord::Kind::Label || std::abs(r.rect.y - l->rect.y) >= 0.5f) continue;
                if (r.text == "\u2605") {
                    starred = true;
                    EXPECT_NE(r.color, l->color) << "the star in the colour of a best";
                }
                // The player's figure of the row (right of the label, left of the star's column).
                if (r.rect.x > l->rect.x && r.rect.x < l->rect.x + 1.5f * l->rect.width) {
                    EXPECT_EQ(r.color != l->color, star) << SlipTexts::get(label) << " " << r.text << ": tinted when a best";
                }
            }
            EXPECT_EQ(starred, star) << SlipTexts::get(label);
            expectedStars += star;
        }
        EXPECT_EQ(stars, expectedStars);
        if (c.trap) {
            EXPECT_NE(h->findControl(c.trap), nullptr) << c.trap;
            EXPECT_NE(h->findControl("12.968"), nullptr);
            EXPECT_NE(h->findControl("+0.276 s"), nullptr) << "the margin from the player's side";
        }
    }
}

TEST_F(ScreenTest, RecordsOpenFromBesideLeaderboardAndLeadBack) {
    auto h = Boot();
    RunStore::store(SlowerRun());
    RunRecord lost = LongestRun();
    lost.winner = "OPONENT";
    RunStore::store(lost);
    ASSERT_TRUE(h->loadScene("SETTINGS"));
    h->runFrames(3);
    const GuiRecord* board = h->findControl("LEADERBOARD", GuiRecord::Kind::Button);
    const GuiRecord* records = h->findControl("RECORDS", GuiRecord::Kind::Button);
    ASSERT_TRUE(board && records);
    EXPECT_FLOAT_EQ(records->rect.y, board->rect.y) << "in the LEADERBOARD row";
    EXPECT_FLOAT_EQ(records->rect.height, board->rect.height);
    EXPECT_GE(records->rect.x, board->rect.x + board->rect.width) << "beside it, not over it";
    EXPECT_LE(records->rect.x + records->rect.width, 1280.0f);

    h->tap(records->rect.center());
    ASSERT_TRUE(h->runUntilScene("RECORDS", 2.0));
    h->runFrames(3);
    auto* screen = h->world().findScript<RecordsScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->rows().size(), 2u) << "the heading and car 0 in the city";
    const RecordsScreen::Row& row = screen->rows()[1];
    EXPECT_EQ(row[1], "DOWNTOWN") << "the track's own name, not its scene's";
    EXPECT_EQ(row[2], "12.968");  // best ET
    EXPECT_EQ(row[3], "13.190");  // best R/T + ET
    EXPECT_EQ(row[4], "1.962");   // best 60 ft
    EXPECT_EQ(row[5], "288.8");   // best trap speed
    EXPECT_EQ(row[6], "2");
    EXPECT_EQ(row[7], "1");
    EXPECT_NE(h->findControl("12.968", GuiRecord::Kind::Label), nullptr);

    // BACK returns to the settings; so does the back key.
    const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
    ASSERT_NE(back, nullptr);
    h->tap(back->rect.center());
    ASSERT_TRUE(h->runUntilScene("SETTINGS", 2.0));
    h->runFrames(3);
    h->tap(h->findControl("RECORDS", GuiRecord::Kind::Button)->rect.center());
    ASSERT_TRUE(h->runUntilScene("RECORDS", 2.0));
    h->runFrames(2);
    h->pressKey(engine::Key::Back);
    ASSERT_TRUE(h->runUntilScene("SETTINGS", 2.0));
}

TEST_F(ScreenTest, RecordsShowTheTrapSpeedInTheGaugeUnit) {
    const struct {
        bool kmh;
        const char* heading;
        const char* trap;
    } cases[] = {{true, "TRAP km/h", "288.8"}, {false, "TRAP MPH", "180.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        auto h = Boot();
        DatabaseStatic::SetGaugeKMH(c.kmh);
        RunStore::store(LongestRun());
        ASSERT_TRUE(h->loadScene("RECORDS"));
        h->runFrames(3);
        auto* screen = h->world().findScript<RecordsScreen>();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 2u);
        EXPECT_EQ(screen->rows()[0][5], c.heading);
        EXPECT_EQ(screen->rows()[1][5], c.trap);
        EXPECT_EQ(screen->rows()[1][2], "12.968") << "times do not change with the unit";
        EXPECT_NE(h->findControl(c.trap, GuiRecord::Kind::Label), nullptr);
    }
}

TEST_F(ScreenTest, RecordsScrollUnderADragToTheirLastRow) {
    auto h = Boot();
    // Every car on every track: 33 rows and the last race under them, more than the view holds.
    for (int car = 0; car < 11; ++car)
        for (const char* track : {"CANAL", "CITY", "TUNEL"}) {
            RunRecord r = LongestRun();
            r.car = car;
            r.track = track;
            RunStore::store(r);
        }
    ASSERT_TRUE(h->loadScene("RECORDS"));
    h->runFrames(3);
    auto* screen = h->world().findScript<RecordsScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->rows().size(), 34u);
    auto lastRow = [&] {
        const GuiRecord* r = nullptr;
        for (const GuiRecord& c : h->gui())
            if (c.kind == GuiRecord::Kind::Label && c.text == "6\u21927") r = &c;  // the last race's last upshift
        return r;
    };
    ASSERT_NE(lastRow(), nullptr);
    EXPECT_FALSE(lastRow()->visible()) << "the last row starts below the view";
    auto& p = h->platform();
    p.touchDown({640, 500});
    h->runFrames(1);
    for (int k = 1; k <= 60; ++k) {
        p.touchMove({640.0f, 500.0f - 30.0f * static_cast<float>(k)});
        h->runFrames(1);
    }
    p.touchUp();
    h->runFrames(1);
    ASSERT_NE(lastRow(), nullptr);
    EXPECT_TRUE(lastRow()->visible()) << "a drag brings it into the view";
    EXPECT_EQ(h->world().activeSceneName(), "RECORDS") << "a drag is not a press";

    // The wheel too: back to the top, then down to the last row again.
    for (int k = 0; k < 40; ++k) {
        h->platform().scrollWheel({0.0f, 1.0f});
        h->runFrames(1);
    }
    EXPECT_FALSE(lastRow()->visible()) << "the wheel away from the user goes back up";
    for (int k = 0; k < 40; ++k) {
        h->platform().scrollWheel({0.0f, -1.0f});
        h->runFrames(1);
    }
    EXPECT_TRUE(lastRow()->visible()) << "the wheel brings it into the view";
}

TEST_F(ScreenTest, RecordsNameEveryTrackInBothLanguages) {
    struct Case {
        const char* scene;
        const char* english;
        const char* croatian;
    };
    const Case cases[] = {{"CITY", "DOWNTOWN", "CENTAR GRADA"}, {"CANAL", "CANAL SIDE", "UZ KANAL"},
                          {"TUNEL", "THE TUNNEL", "KROZ TUNEL"}};
    for (int lang : {0, 1}) {
        GUITekst::language = lang;
        auto h = Boot();
        for (const Case& c : cases) {
            RunRecord r = LongestRun();
            r.track = c.scene;
            RunStore::store(r);
        }
        ASSERT_TRUE(h->loadScene("RECORDS"));
        h->runFrames(3);
        for (const Case& c : cases) {
            const char* name = lang ? c.croatian : c.english;
            EXPECT_NE(h->findControl(name, GuiRecord::Kind::Label), nullptr) << name;
            EXPECT_EQ(h->findControl(c.scene, GuiRecord::Kind::Label), nullptr) << "no scene name " << c.scene;
        }
        // The stored runs keep the scene names.
        for (const RunBests& b : RunStore::allBests())
            EXPECT_TRUE(b.track == "CITY" || b.track == "CANAL" || b.track == "TUNEL") << b.track;
    }
    GUITekst::language = 0;
}

TEST_F(ScreenTest, RecordsWithoutRacesSaySo) {
    auto h = Boot();
    ASSERT_TRUE(h->loadScene("RECORDS"));
    h->runFrames(3);
    // The expected text comes from the same table as the screen's, so a change of wording does not
    // break the test.
    EXPECT_NE(h->findControl(SlipTexts::get(SlipTexts::NoRaces), GuiRecord::Kind::Label), nullptr);
}

}  // namespace
}  // namespace screentest
