// The car information in the showroom and the garage: the name, power and unlock hint of the
// car on show, the gain of the part under view; in both languages, at the small, common and
// large screen sizes, never over a control of the screen.
#include <set>
#include <string>
#include <tuple>

#include "engine/gui/text_fit.h"
#include "screen_test_support.h"
#include "screens/main_script.h"
#include "screens/tune_script.h"
#include "texts/car_info_texts.h"
#include "texts/guide_texts.h"

namespace screentest {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every label of `texts` is drawn inside the screen and clear of every button and picture of
// the pass (the power bars, the arrows, the padlock, TAKE ...).
void ExpectClearOfControls(const Harness& h, std::initializer_list<std::string_view> texts, float W, float H) {
    for (std::string_view text : texts) {
        const GuiRecord* label = h.findControl(text, GuiRecord::Kind::Label);
        ASSERT_NE(label, nullptr) << "'" << text << "' is not drawn";
        const Rect& r = label->rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= W && r.y + r.height <= H) << text << " leaves the screen";
        for (const GuiRecord& c : h.gui()) {
            const bool backing = c.texture && c.texture->path == "gui/carinfo/backing";
            const bool control = (c.kind == GuiRecord::Kind::Button || c.kind == GuiRecord::Kind::Texture ||
                                  (c.kind == GuiRecord::Kind::Label && c.text.empty())) &&  // the bars' panel
                                 !backing;
            if (control && Overlap(r, c.rect))
                ADD_FAILURE() << "'" << text << "' at (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height
                              << ") overlaps '" << c.text << "' at (" << c.rect.x << ", " << c.rect.y << ", "
                              << c.rect.width << ", " << c.rect.height << ")";
        }
    }
}

struct Size {
    int w, h;
};
float W(const Size& s) { return static_cast<float>(s.w); }
constexpr Size kSizes[] = {{800, 480}, {1280, 720}, {1920, 1080}, {2560, 1080}, {720, 1280}, {1080, 2400}};

class CarInfo : public ScreenTest, public ::testing::WithParamInterface<std::tuple<Size, int>> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        const auto [size, language] = GetParam();
        h = Boot({.width = size.w, .height = size.h});
        GUITekst::language = language;
    }
    void TearDown() override { GUITekst::language = 0; }
    std::unique_ptr<Harness> h;
};

TEST_P(CarInfo, ShowroomNamesTheCarItsPowerAndWhatUnlocksIt) {
    const auto [size, language] = GetParam();
    const bool hr = language == 1;
    Install(0, {"engine", "TURBO"});  // 250 + 40 + 5
    Unlock(2, {"SPOILER2", "TURBO"});
    {
        Database bp;
        bp.AddCar(1);
        bp.playerCar(0);
    }
    ASSERT_TRUE(h->loadScene("SHOWROOM"));
    h->runFrames(2);
    ExpectClearOfControls(*h, {"VELTRA GT", hr ? "295 KS" : "295 HP"}, size.w, size.h);

    // Next: car 1, owned, needs no hint; two more: car 3, not owned, at its base power, with
    // the prizes left on the car before it (6 spoilers, 4 parts, the
    // colours, the decals and the car itself).
    auto* ms = h->world().findScript<MainScript>();
    ASSERT_NE(ms, nullptr);
    auto next = [&] {
        TapRect(*h, ms->rects.rightRect);
        h->runFrames(1);
    };
    next();
    ASSERT_EQ(ms->selectedCar, 1);
    ExpectClearOfControls(*h, {"KESTREL RT"}, size.w, size.h);
    EXPECT_EQ(h->countControls(hr ? "JOS 15 NAGRADA NA VELTRA GT" : "15 PRIZES LEFT ON VELTRA GT"), 0)
        << "an owned car needs no hint";
    next();
    next();
    ASSERT_EQ(ms->selectedCar, 3);
    ExpectClearOfControls(*h, {"BRUMBY V8", hr ? "300 KS" : "300 HP", hr ? "JOS 13 NAGRADA NA MARLIN Z" : "13 PRIZES LEFT ON MARLIN Z"},
                          size.w, size.h);
    next();
    ASSERT_EQ(ms->selectedCar, 4);
    ExpectClearOfControls(*h, {hr ? "JOS 15 NAGRADA NA BRUMBY V8" : "15 PRIZES LEFT ON BRUMBY V8"}, size.w, size.h);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

// The showroom's block reads over any part of the room (on a tall screen the ceiling's white
// light panel lies behind it): every line of it on a dark backing, drawn before it.
void ExpectOnADarkBacking(const Harness& h, std::initializer_list<std::string_view> texts) {
    const GuiRecord* backing = FindTexture(h, "gui/carinfo/backing");
    ASSERT_NE(backing, nullptr) << "no backing under the car's name";
    EXPECT_LT(backing->color.r + backing->color.g + backing->color.b, 0.5f) << "dark";
    EXPECT_GT(backing->color.a, 0.5f) << "and dense enough to carry white text";
    for (std::string_view text : texts) {
        const GuiRecord* label = h.findControl(text, GuiRecord::Kind::Label);
        ASSERT_NE(label, nullptr) << text;
        EXPECT_LT(backing - h.gui().data(), label - h.gui().data()) << "drawn under '" << text << "'";
        const Rect& b = backing->rect;
        const Rect& r = label->rect;
        const float w = engine::TextFit::measure(engine::Gui::skin().font, label->style->bold, text, label->fontSize,
                                                 false, 0.0f).width;
        EXPECT_TRUE(b.x <= r.x && b.y <= r.y && r.x + w <= b.x + b.width + 0.5f && r.y + r.height <= b.y + b.height + 0.5f)
            << "'" << text << "' runs off its backing: text (" << r.x << ", " << r.y << ", " << w << ", " << r.height << ") backing (" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
    }
}

TEST_P(CarInfo, ShowroomTextsLieOnADarkBacking) {
    const auto [size, language] = GetParam();
    const bool hr = language == 1;
    {
        Database bp;
        bp.playerCar(0);
    }
    ASSERT_TRUE(h->loadScene("SHOWROOM"));
    h->runFrames(2);
    ExpectOnADarkBacking(*h, {"VELTRA GT", hr ? "250 KS" : "250 HP"});
    auto* ms = h->world().findScript<MainScript>();
    ASSERT_NE(ms, nullptr);
    TapRect(*h, ms->rects.rightRect);
    h->runFrames(1);
    ExpectOnADarkBacking(*h, {"KESTREL RT", hr ? "JOS 15 NAGRADA NA VELTRA GT" : "15 PRIZES LEFT ON VELTRA GT"});
}

TEST_P(CarInfo, GaragePartsTellWhatTheyAdd) {
    const auto [size, language] = GetParam();
    const bool hr = language == 1;
    const char* hp = hr ? " KS" : " HP";
    auto text = [&](const char* figures) { return std::string(figures) + hp; };
    Unlock(0, {"INTERCOOLER"});
    {
        Database bp;
        bp.playerCar(0);
    }
    ASSERT_TRUE(h->loadScene("TUNE"));
    h->runFrames(2);
    ASSERT_TRUE(h->press(GUITekst::parts()));
    h->runFrames(1);
    // The intercooler, unlocked and not fitted: its gain and the power it would give.
    const std::string gain = text("+5"), before = text("250") + "  >  " + text("255");
    ExpectClearOfControls(*h, {gain, before}, size.w, size.h);
    ASSERT_TRUE(h->press(GUITekst::take()));
    h->runFrames(1);
    EXPECT_EQ(h->findControl(before), nullptr);
    ExpectClearOfControls(*h, {gain, text("255")}, size.w, size.h);

    // The engine panel: the blower's gain under its picture.
    ASSERT_TRUE(h->press(GUITekst::back()));
    h->runFrames(1);
    ASSERT_TRUE(h->press(GUITekst::engine()));
    h->runFrames(1);
    ExpectClearOfControls(*h, {text("+40"), text("255") + "  >  " + text("295")}, size.w, size.h);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

// A locked item says what unlocks it and how many prizes are left on the car, in TAKE's
// place; a locked engine, which only a game's first prize can be, says so.
TEST_P(CarInfo, GarageLockedItemsSayWhatUnlocksThem) {
    const auto [size, language] = GetParam();
    Unlock(0, {"INTERCOOLER", "SPOILER3"});
    {
        Database bp;
        bp.playerCar(0);
    }
    ASSERT_TRUE(h->loadScene("TUNE"));
    h->runFrames(2);
    ASSERT_TRUE(h->press(GUITekst::parts()));
    h->runFrames(1);
    auto* ts = h->world().findScript<TuneScript>();
    ASSERT_NE(ts, nullptr);
    TapRect(*h, {W(size) - 0.1171f * W(size) - 0.0078f * W(size), size.h * 0.5f - 0.1f * W(size), 0.1171f * W(size),
                 0.2f * W(size)});  // the right arrow: the camshaft, locked
    h->runFrames(1);
    ASSERT_EQ(ts->currentItem.itemName, "CAMSHAFT");
    // 4 parts, 6 spoilers, the colours, the decals and the car itself.
    const std::string left = GuideTekst::prizesLeft(13, "VELTRA GT");
    EXPECT_EQ(left, language ? "JOS 13 NAGRADA NA VELTRA GT" : "13 PRIZES LEFT ON VELTRA GT");
    ExpectClearOfControls(*h, {GuideTekst::get(GuideTekst::WinToUnlock), left}, size.w, size.h);
    // The unlocked intercooler says nothing of the kind.
    TapRect(*h, {0.0078f * W(size), size.h * 0.5f - 0.1f * W(size), 0.1171f * W(size), 0.2f * W(size)});
    h->runFrames(1);
    ASSERT_EQ(ts->currentItem.itemName, "INTERCOOLER");
    EXPECT_EQ(h->findControl(left), nullptr);
    // The engine: no longer a prize once anything is unlocked.
    ASSERT_TRUE(h->press(GUITekst::back()));
    h->runFrames(1);
    ASSERT_TRUE(h->press(GUITekst::engine()));
    h->runFrames(1);
    ExpectClearOfControls(*h, {GuideTekst::get(GuideTekst::FirstPrizeOnly), left}, size.w, size.h);
    EXPECT_EQ(h->findControl(GuideTekst::get(GuideTekst::WinToUnlock)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, CarInfo,
                         ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             const Size s = std::get<0>(info.param);
                             return std::to_string(s.w) + "x" + std::to_string(s.h) +
                                    (std::get<1>(info.param) == 1 ? "_hr" : "_en");
                         });

TEST(CarInfoTexts, EveryCarHasItsOwnNameInEveryLanguage) {
    std::set<std::string> names;
    for (int car = 0; car <= 10; ++car) {
        const std::string name = CarInfoTekst::carName(car);
        EXPECT_FALSE(name.empty()) << car;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
    EXPECT_EQ(CarInfoTekst::carName(11), "");
    EXPECT_EQ(CarInfoTekst::carName(-1), "");
}

}  // namespace
}  // namespace screentest
