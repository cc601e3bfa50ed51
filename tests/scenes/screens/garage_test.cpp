// The garage through the real scene: the menu layout, each panel's opening item, the arrows,
// previews undone by BACK and by the back key, TAKE and the check mark, the padlock, the
// colour swatches, the part pictures, the engine panel and the notice for car 10.
#include "engine/prefs/pref_store.h"
#include "engine/resources/material.h"
#include "screen_test_support.h"
#include "car/car_power.h"
#include "screens/tune_script.h"

namespace screentest {
namespace {

using Sel = TuneScript::selection;

// These rectangles are pixels of the 1280x720 screen. The arrows mirror each other: the right one
// ends at 1120.13 + 149.89 = 1270.02, which leaves the same 9.98 margin that the left one starts
// with.
const Rect kLeftArrow{9.98f, 232.0f, 149.89f, 256.0f};
const Rect kRightArrow{1120.13f, 232.0f, 149.89f, 256.0f};
// BACK and TAKE both end on the bottom edge (620.16 + 99.84 = 720). TAKE and the icon are centred
// across the screen, as 540.16 + 99.84 and 576 + 64 both give 640.
const Rect kBack{0.0f, 620.16f, 199.68f, 99.84f};
const Rect kTake{540.16f, 620.03f, 199.68f, 99.97f};
const Rect kIcon{576.0f, 232.0f, 128.0f, 128.0f};

// Shared by the garage tests. A harness is booted before each test body, so a test can write
// unlocks or installed parts to the store first and then call Open, which loads the scene and
// finds its script. The helpers read either the scene, the last drawn GUI or the store, so a test
// can tell a preview from a recorded change.
class Garage : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        h = Boot();
    }
    // Opens the garage for `car` (owned), after `prepare` has filled the store.
    void Open(int car = 0) {
        // The car is owned and chosen before the scene loads, because the scene is built for the
        // chosen car. The assertions here only leave this function, so callers wrap Open in
        // ASSERT_NO_FATAL_FAILURE to stop before using a null script.
        Database bp;
        bp.AddCar(car);
        bp.playerCar(car);
        ASSERT_TRUE(h->loadScene("TUNE"));
        h->runFrames(2);
        ts = h->world().findScript<TuneScript>();
        ASSERT_NE(ts, nullptr);
    }
    // Presses a control by its text and runs one more frame, so the checks that follow see the GUI
    // drawn after the change. Tests that call h->press directly do so to look at the state before
    // that frame, or run the frame themselves.
    void Press(const char* text) {
        ASSERT_TRUE(h->press(text)) << text << " is not drawn";
        h->runFrames(1);
    }
    // Like Press, but by position, for controls that are found by their rectangle, such as the
    // arrows and the swatches.
    void Tap(const Rect& r) {
        TapRect(*h, r);
        h->runFrames(1);
    }
    // Shown state of a named child of the car.
    bool Shown(const char* child) const {
        // A missing car or a missing child counts as hidden, just like an inactive child.
        engine::GameObject* o = ts->autoCR.Car ? ts->autoCR.Car->findChild(child) : nullptr;
        return o && o->activeSelf();
    }
    // Returns -1 when no spoiler is shown. If several were active the highest number would win, so
    // a leftover SPOJLER2 beside SPOJLER0 gives 2 and fails a check for 0.
    int ShownSpoiler() const {
        int shown = -1;
        for (int k = 0; k <= 6; ++k)
            if (Shown(("SPOJLER" + std::to_string(k)).c_str())) shown = k;
        return shown;
    }
    // Reads the first material of the body. When the body, its renderer or its materials are
    // missing it returns -1, which is no valid colour component, so a comparison with a real
    // colour fails without a null access.
    engine::Vec4 BodyColour() const {
        engine::GameObject* body = ts->autoCR.Car->findChild("SASIJA");
        auto* mr = body ? body->getComponent<engine::MeshRenderer>() : nullptr;
        if (!mr || mr->materials.empty()) return engine::Vec4(-1.0f);
        return mr->materials[0]->color;
    }
    // Asks a new Database and not the script, so the result is what has been recorded, whatever
    // the garage is previewing.
    std::vector<GameItem> InstalledOf(int car, const char* type) const {
        std::vector<GameItem> out;
        for (const GameItem& gi : Database().getListOfInstalledParts(car))
            if (gi.type == type) out.push_back(gi);
        return out;
    }
    // This and the next two look at the GUI records of a drawn frame. After a TAKE a frame has to
    // run before they can show the new state.
    bool TakeShown() const { return h->findControl("TAKE", GuiRecord::Kind::Button) != nullptr; }
    bool CheckShown() const { return FindTexture(*h, "TUNE/PNG2/checkedicon") != nullptr; }
    bool LockShown() const { return FindTexture(*h, "gui/locked/locked") != nullptr; }

    std::unique_ptr<Harness> h;
    // Not owned: the script lives in the world of `h`. Resetting the harness or loading the scene
    // again makes this pointer stale until Open finds the new script.
    TuneScript* ts = nullptr;
};

TEST_F(Garage, MenuLayoutAt1280x720) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(ts->selectedGui, Sel::meni);
    const char* texts[] = {"DECALS", "PAINT", "PARTS", "SPOILER", "ENGINE"};
    // The buttons are 201.73 apart and 181.76 wide, so the gap is 19.97. The row is centred: the
    // last one ends at 952.58 + 181.76 = 1134.34, which leaves 145.66 on the right, the same as on
    // the left.
    const float xs[] = {145.66f, 347.39f, 549.12f, 750.85f, 952.58f};
    for (int k = 0; k < 5; ++k) {
        const GuiRecord* b = h->findControl(texts[k], GuiRecord::Kind::Button);
        ASSERT_NE(b, nullptr) << texts[k];
        EXPECT_TRUE(RectNear(b->rect, {xs[k], 0.0f, 181.76f, 98.56f})) << texts[k];
        EXPECT_EQ(b->fontSize, 32) << texts[k];
    }
    const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(RectNear(back->rect, kBack));
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

// Needs one unlocked and one locked item, since TAKE and the padlock belong to different states.
// Only DECAL1 is unlocked, so one tap from DECAL0 brings up TAKE and the next brings up the
// padlock.
TEST_F(Garage, PanelLayoutAt1280x720) {
    Unlock(0, {"DECAL1"});
    ASSERT_NO_FATAL_FAILURE(Open());
    Press("DECALS");
    Tap(kRightArrow);  // DECAL1: unlocked, not installed
    EXPECT_NE(FindAt(*h, kLeftArrow, GuiRecord::Kind::Button), nullptr);
    EXPECT_NE(FindAt(*h, kRightArrow, GuiRecord::Kind::Button), nullptr);
    const GuiRecord* take = h->findControl("TAKE", GuiRecord::Kind::Button);
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(RectNear(take->rect, kTake));
    Tap(kRightArrow);  // DECAL2: locked
    const GuiRecord* lock = FindTexture(*h, "gui/locked/locked");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(RectNear(lock->rect, kIcon));
    const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(RectNear(back->rect, kBack));
}

struct OpeningCase {
    // Becomes the suffix of the generated test name, so it must be unique in the list and hold
    // only letters, digits and underscores.
    const char* name;
    const char* button;
    std::vector<const char*> installed;  // installed on car 0 before the visit
    Sel panel;
    const char* item;  // itemName of the item under view
    int index;         // currentItemInt
};

class GarageOpening : public Garage, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(GarageOpening, PanelOpensOnTheItemTheCarShows) {
    const OpeningCase& c = GetParam();
    Database bp;
    // Recorded before Open, so that the car is already built with these items when the panel is
    // opened.
    for (const char* n : c.installed) bp.installAPartInCar(0, Item(0, n));
    ASSERT_NO_FATAL_FAILURE(Open());
    Press(c.button);
    EXPECT_EQ(ts->selectedGui, c.panel);
    EXPECT_EQ(ts->currentItem.itemName, c.item);
    EXPECT_EQ(ts->currentItemInt, c.index);
}

// Decals, paint and spoiler open on the recorded item, or on the factory look when nothing is
// recorded. The parts case differs: with TURBO installed the panel still opens on INTERCOOLER at
// index 0, because several parts can be fitted at once and none of them is the current look.
INSTANTIATE_TEST_SUITE_P(
    Panels, GarageOpening,
    ::testing::Values(OpeningCase{"decal_default", "DECALS", {}, Sel::decals, "DECAL0", 0},
                      OpeningCase{"decal_recorded3", "DECALS", {"DECAL3"}, Sel::decals, "DECAL3", 3},
                      // Car 0 is white from the factory: the paint panel opens on white.
                      OpeningCase{"paint_factory", "PAINT", {}, Sel::color, "white", 1},
                      OpeningCase{"paint_recorded_red", "PAINT", {"red"}, Sel::color, "red", 5},
                      OpeningCase{"spoiler_default", "SPOILER", {}, Sel::spoiler, "SPOILER0", 0},
                      OpeningCase{"spoiler_recorded4", "SPOILER", {"SPOILER4"}, Sel::spoiler, "SPOILER4", 4},
                      OpeningCase{"parts_intercooler", "PARTS", {"TURBO"}, Sel::parts, "INTERCOOLER", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Garage, ArrowsWrapAtBothEnds) {
    struct Case {
        const char* button;
        int count;          // items in the panel
        const char* first;  // itemName at index 0
        const char* last;   // itemName at the last index
    };
    for (const Case& c : {Case{"DECALS", 8, "DECAL0", "DECAL7"}, Case{"SPOILER", 7, "SPOILER0", "SPOILER6"},
                          Case{"PARTS", 5, "INTERCOOLER", "TYRES"}}) {
        // The old harness is destroyed before the next one boots. Assigning directly would
        // construct the second while the first was still alive.
        h.reset();
        h = Boot();
        ASSERT_NO_FATAL_FAILURE(Open());
        Press(c.button);
        EXPECT_EQ(static_cast<int>(ts->availableItems.size()), c.count) << c.button;
        // Each panel opens at index 0 here, so the first tap already crosses the lower end: for
        // DECALS 0 goes to 7, and the right arrow then crosses back from 7 to 0.
        Tap(kLeftArrow);
        EXPECT_EQ(ts->currentItemInt, c.count - 1) << c.button;
        EXPECT_EQ(ts->currentItem.itemName, c.last) << c.button;
        Tap(kRightArrow);
        EXPECT_EQ(ts->currentItemInt, 0) << c.button;
        EXPECT_EQ(ts->currentItem.itemName, c.first) << c.button;
        // As many taps as items: for the 8 decals the index runs 1 to 7 and then 0. A skipped or
        // repeated item would end the round somewhere else.
        for (int k = 0; k < c.count; ++k) Tap(kRightArrow);
        EXPECT_EQ(ts->currentItem.itemName, c.first) << c.button << ": a full round comes back";
    }
}

TEST_F(Garage, PartsPanelShowsThePictureOfThePartUnderView) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Press("PARTS");
    const GuiRecord* pic = FindTexture(*h, "gui/parts/intercooler");
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(RectNear(pic->rect, {440.0f, 88.0f, 400.0f, 400.0f}));
    // TYRES is the last of the five parts, so a single step left from INTERCOOLER wraps to it.
    Tap(kLeftArrow);
    EXPECT_EQ(ts->currentItem.itemName, "TYRES");
    EXPECT_NE(FindTexture(*h, "gui/parts/tyres"), nullptr);
    EXPECT_EQ(FindTexture(*h, "gui/parts/intercooler"), nullptr);
    // The car does not change for performance parts.
    EXPECT_EQ(ShownSpoiler(), 0);
}

TEST_F(Garage, PreviewIsUndoneByBackAndByTheBackKey) {
    for (bool backKey : {false, true}) {
        h.reset();
        h = Boot();
        ASSERT_NO_FATAL_FAILURE(Open());
        Press("SPOILER");
        EXPECT_EQ(ShownSpoiler(), 0);
        Tap(kRightArrow);
        Tap(kRightArrow);
        EXPECT_EQ(ShownSpoiler(), 2) << "previewed at once";
        // The car model shows spoiler 2 while the recorded number stays 0. That difference is what
        // lets BACK restore the old look.
        EXPECT_EQ(ts->autoCR.currentSpoiler, 0) << "a preview is not recorded";
        if (backKey)
            h->pressBack();
        else
            Press("BACK");
        h->runFrames(1);
        EXPECT_EQ(ts->selectedGui, Sel::meni);
        EXPECT_EQ(ShownSpoiler(), 0) << (backKey ? "back key" : "BACK");
        // Inside a panel the back key closes only the panel. The same key pressed in the menu
        // leaves for the showroom, so the scene is checked too.
        EXPECT_EQ(h->world().activeSceneName(), "TUNE");
    }
}

TEST_F(Garage, SwatchesPreviewTheirColourAndBackRestoresIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Press("PAINT");
    struct Swatch {
        bool right;
        int row;
        const char* name;
    };
    const Swatch swatches[] = {{false, 0, "red"},  {false, 1, "orange"}, {false, 2, "blue"}, {false, 3, "green"},
                               {true, 0, "white"}, {true, 1, "black"},   {true, 2, "gray"},  {true, 3, "yellow"}};
    // Rows are 74 apart and 64 high, leaving 10 between swatches. The right column starts at
    // 1135.1 and ends exactly at 1280.
    const float ys[] = {216.0f, 290.0f, 364.0f, 438.0f};
    for (const Swatch& s : swatches) {
        const Rect r{s.right ? 1135.1f : 0.0f, ys[s.row], 144.9f, 64.0f};
        const GuiRecord* swatch = FindAt(*h, r, GuiRecord::Kind::Button, 0.1f);
        ASSERT_NE(swatch, nullptr) << s.name;
        ASSERT_NE(swatch->style, nullptr);
        // Style and applied colour are checked separately, so a swatch that is painted in one
        // colour but applies another is caught.
        EXPECT_EQ(swatch->style->name, s.name) << "drawn in the style of the colour it applies";
        Tap(r);
        EXPECT_EQ(ts->currentItem.itemName, s.name);
        const Color c = Item(0, s.name).color;
        EXPECT_EQ(BodyColour(), engine::Vec4(c.r, c.g, c.b, c.a)) << s.name;
    }
    Press("BACK");
    // Nothing was taken, so after eight previews the body must be back at the factory white of car
    // 0.
    const Color white = Database::white;
    EXPECT_EQ(BodyColour(), engine::Vec4(white.r, white.g, white.b, white.a));
}

TEST_F(Garage, TakeRecordsTheItemAndTheCheckMarkFollowsFromTheNextPass) {
    Unlock(0, {"red", "blue", "SPOILER2"});
    ASSERT_NO_FATAL_FAILURE(Open());

    // Paint: red is unlocked and not installed.
    Press("PAINT");
    Tap({0.0f, 216.0f, 144.9f, 64.0f});  // red
    EXPECT_TRUE(TakeShown());
    EXPECT_FALSE(CheckShown());
    EXPECT_FALSE(LockShown());
    ASSERT_TRUE(h->press("TAKE"));
    // The store is checked straight after the press, the check mark only after another frame: the
    // item is recorded first and the GUI follows.
    EXPECT_EQ(InstalledOf(0, "color").size(), 1u);
    h->runFrames(1);
    EXPECT_FALSE(TakeShown());
    EXPECT_TRUE(CheckShown());
    Press("BACK");
    EXPECT_EQ(BodyColour(), engine::Vec4(0.3f, 0.0f, 0.0f, 1.0f)) << "the taken colour is the recorded look";

    // A second colour replaces the first in the store.
    Press("PAINT");
    EXPECT_EQ(ts->currentItem.itemName, "red");
    Tap({0.0f, 364.0f, 144.9f, 64.0f});  // blue
    ASSERT_TRUE(h->press("TAKE"));
    auto colours = InstalledOf(0, "color");
    // Colours replace each other, so red must be gone and not just joined by blue. Performance
    // parts behave differently and add up.
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].itemName, "blue");
    Press("BACK");

    // Spoiler: the recorded look after a TAKE, and the panel reopens on it.
    Press("SPOILER");
    Tap(kRightArrow);
    EXPECT_TRUE(LockShown()) << "SPOILER1 is locked";
    EXPECT_FALSE(TakeShown());
    Tap(kRightArrow);
    ASSERT_TRUE(h->press("TAKE"));
    h->runFrames(1);
    EXPECT_TRUE(CheckShown());
    h->pressBack();
    h->runFrames(1);
    EXPECT_EQ(ShownSpoiler(), 2);
    Press("SPOILER");
    EXPECT_EQ(ts->currentItem.itemName, "SPOILER2");
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

TEST_F(Garage, PerformancePartsAccumulateAndLeaveTheLooksAlone) {
    Unlock(0, {"INTERCOOLER", "TURBO"});
    ASSERT_NO_FATAL_FAILURE(Open());
    const engine::Vec4 colour = BodyColour();
    Press("PARTS");
    ASSERT_TRUE(h->press("TAKE"));  // intercooler
    h->runFrames(1);
    EXPECT_TRUE(CheckShown());
    // INTERCOOLER is at index 0 and TURBO at 3, hence three taps. One more reaches TYRES at 4,
    // which was not unlocked.
    Tap(kRightArrow);
    Tap(kRightArrow);
    Tap(kRightArrow);  // turbo
    EXPECT_EQ(ts->currentItem.itemName, "TURBO");
    ASSERT_TRUE(h->press("TAKE"));
    h->runFrames(1);
    EXPECT_TRUE(CheckShown());
    EXPECT_EQ(InstalledOf(0, "parts").size(), 2u);
    EXPECT_EQ(BodyColour(), colour);
    EXPECT_EQ(ShownSpoiler(), 0);
    Tap(kRightArrow);  // tyres: locked
    EXPECT_TRUE(LockShown());
    EXPECT_FALSE(TakeShown());
}

TEST_F(Garage, EnginePanelShowsTheSuperchargerUntilItsBack) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_FALSE(Shown("BLOWER"));
    Press("ENGINE");
    EXPECT_EQ(ts->selectedGui, Sel::engine);
    EXPECT_TRUE(Shown("BLOWER"));
    // The hood changes together with the supercharger: HAUBA1 stands in for HAUBA0 while BLOWER is
    // shown, and leaving the panel must swap both back.
    EXPECT_TRUE(Shown("HAUBA1"));
    EXPECT_FALSE(Shown("HAUBA0"));
    const GuiRecord* pic = FindTexture(*h, "gui/engine/engine");
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(RectNear(pic->rect, {49.92f, 19.97f, 349.44f, 349.44f}));
    const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->fontSize, 32);
    EXPECT_EQ(h->findControl("TAKE"), nullptr);
    EXPECT_EQ(FindAt(*h, kLeftArrow, GuiRecord::Kind::Button), nullptr) << "no arrows on the engine panel";
    Press("BACK");
    EXPECT_EQ(ts->selectedGui, Sel::meni);
    EXPECT_FALSE(Shown("BLOWER"));
    EXPECT_TRUE(Shown("HAUBA0"));
}

TEST_F(Garage, AnUnlockedEngineIsTakenAndKeepsItsSupercharger) {
    // A prize unlocks one of the car's engine entries, not always the first.
    const GameItem engineItem = Items().blower(2, 5);
    Database().addToListOfUnlockedItems(engineItem);
    ASSERT_NO_FATAL_FAILURE(Open(2));
    Press("ENGINE");
    EXPECT_TRUE(TakeShown()) << "an unlocked engine offers TAKE";
    EXPECT_FALSE(LockShown());
    // The ID shows that the panel picked the very entry that was unlocked. Showing some other
    // engine of car 2 would fail here.
    EXPECT_EQ(ts->currentItem.itemID, engineItem.itemID);
    ASSERT_TRUE(h->press("TAKE"));
    h->runFrames(1);
    ASSERT_EQ(InstalledOf(2, "engine").size(), 1u) << "TAKE installs the engine";
    EXPECT_TRUE(CheckShown());
    EXPECT_FALSE(TakeShown());
    Press("BACK");
    EXPECT_EQ(ts->selectedGui, Sel::meni);
    EXPECT_TRUE(Shown("BLOWER")) << "BACK keeps the installed supercharger";
    // The engine's gain is in the car's power from now on.
    const float gain = engineItem.performanceGain;
    // Without a gain above zero the next check would also hold for an engine that adds nothing.
    EXPECT_GT(gain, 0.0f);
    EXPECT_FLOAT_EQ(screens::InstalledPowerHP(ts->bp, 2), CarPower::CarPowerHP(2) + gain);
    // Another visit builds the car with it and finds it installed.
    ASSERT_NO_FATAL_FAILURE(Open(2));
    // The scene was loaded again in the same harness, so the supercharger can only come from the
    // recorded engine and not from the earlier preview.
    EXPECT_TRUE(Shown("BLOWER"));
    Press("ENGINE");
    EXPECT_TRUE(CheckShown());
    EXPECT_FALSE(TakeShown());
}

TEST_F(Garage, ALockedEngineShowsThePadlockAndNoTake) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    Press("ENGINE");
    EXPECT_TRUE(LockShown());
    EXPECT_FALSE(TakeShown());
    Press("BACK");
    // The counterpart of the unlocked case: with nothing installed, BACK removes the supercharger
    // again and the store stays empty.
    EXPECT_FALSE(Shown("BLOWER")) << "a preview only";
    EXPECT_TRUE(InstalledOf(2, "engine").empty());
}

// For car 10 the notice takes the place of the menu. The back key therefore works in two steps,
// from the notice to the menu and from the menu to the showroom, while the notice's own BACK
// button goes straight to the showroom.
TEST_F(Garage, CarTenShowsTheNoticeAndTheBackKeyLeadsToTheMenu) {
    ASSERT_NO_FATAL_FAILURE(Open(10));
    EXPECT_EQ(ts->selectedGui, Sel::notavailable);
    const GuiRecord* notice = h->findControl("not available for this car", GuiRecord::Kind::Label);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(RectNear(notice->rect, {0.0f, 0.0f, 1280.0f, 99.97f}));
    EXPECT_NE(h->findControl("BACK", GuiRecord::Kind::Button), nullptr);
    EXPECT_EQ(h->findControl("DECALS"), nullptr);
    h->pressBack();
    h->runFrames(1);
    EXPECT_EQ(ts->selectedGui, Sel::meni);
    EXPECT_NE(h->findControl("DECALS", GuiRecord::Kind::Button), nullptr);
    // From the menu the back key leaves for the showroom.
    h->pressBack();
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
}

TEST_F(Garage, NoticeButtonLeadsToTheShowroom) {
    ASSERT_NO_FATAL_FAILURE(Open(10));
    ASSERT_TRUE(h->press("BACK"));
    // The load has begun but the garage is still the running scene. The next frame must draw the
    // loading label and no buttons, so a second press cannot start anything else.
    EXPECT_TRUE(h->world().loadInProgress());
    h->runFrames(1);
    EXPECT_NE(h->findControl(GUITekst::loading(), GuiRecord::Kind::Label), nullptr);
    EXPECT_EQ(Buttons(*h).size(), 0u) << "only the loading label while leaving";
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
}

TEST_F(Garage, PitchStaysWithinItsLimitsAndYawIsFree) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& p = h->platform();
    for (float dy : {-25.0f, 25.0f}) {
        p.touchDown({640, 360});
        h->runFrames(1);
        // Twenty steps of 25 drag the finger 500 pixels each way, far enough to run into the
        // limit. The range is checked in every frame, so a brief overshoot that is corrected later
        // would still fail.
        for (int k = 1; k <= 20; ++k) {
            p.touchMove({640.0f + 25.0f * static_cast<float>(k), 360.0f + dy * static_cast<float>(k)});
            h->runFrames(1);
            EXPECT_GE(ts->cameraRotationY, -11.0f);
            EXPECT_LE(ts->cameraRotationY, 13.0f);
        }
        p.touchUp();
        h->runFrames(10);
        // Dragging up (negative dy) ends at the upper limit of 13 and dragging down at -11. The
        // ten frames after the release show that the pitch stays there.
        EXPECT_FLOAT_EQ(ts->cameraRotationY, dy < 0.0f ? 13.0f : -11.0f);
    }
    // Both passes drag to the right, so their yaw adds up, whereas the pitch reverses between
    // them.
    EXPECT_GT(ts->cameraRotationX, 50.0f) << "the yaw is not limited";
}

}  // namespace
}  // namespace screentest
