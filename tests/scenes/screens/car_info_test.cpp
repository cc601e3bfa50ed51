// The car information in the showroom and the garage: the name, power and unlock hint of the
// car on show, the gain of the part under view; in both languages, at the small, common and
// large screen sizes, never over a control of the screen.
#include <set>
#include <string>
#include <tuple>

#include "screen_test_support.h"
#include "screens/main_script.h"
#include "texts/car_info_texts.h"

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
            const bool control = c.kind == GuiRecord::Kind::Button || c.kind == GuiRecord::Kind::Texture ||
                                 (c.kind == GuiRecord::Kind::Label && c.text.empty());  // the bars' panel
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
constexpr Size kSizes[] = {{800, 480}, {1280, 720}, {1920, 1080}};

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
    {
        Database bp;
        bp.AddCar(1);
        bp.playerCar(0);
    }
    ASSERT_TRUE(h->loadScene("SHOWROOM"));
    h->runFrames(2);
    ExpectClearOfControls(*h, {"VELTRA GT", hr ? "295 KS" : "295 HP"}, size.w, size.h);

    // Next: car 1, owned, needs no hint; two more: car 3, not owned, at its base power, with
    // the car to win with to unlock it.
    auto* ms = h->world().findScript<MainScript>();
    ASSERT_NE(ms, nullptr);
    auto next = [&] {
        TapRect(*h, ms->rects.rightRect);
        h->runFrames(1);
    };
    next();
    ASSERT_EQ(ms->selectedCar, 1);
    ExpectClearOfControls(*h, {"KESTREL RT"}, size.w, size.h);
    EXPECT_EQ(h->countControls(hr ? "POBIJEDI SA VELTRA GT" : "WIN WITH VELTRA GT"), 0) << "an owned car needs no hint";
    next();
    next();
    ASSERT_EQ(ms->selectedCar, 3);
    ExpectClearOfControls(*h, {"BRUMBY V8", hr ? "300 KS" : "300 HP", hr ? "POBIJEDI SA MARLIN Z" : "WIN WITH MARLIN Z"},
                          size.w, size.h);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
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
