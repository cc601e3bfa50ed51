// The rival ladder through the real scene: the player's place from the store (the default,
// the top, off the ladder and below 1), the faces moving with their rivals, the frame-rate
// read-out and the way back.
#include "engine/prefs/pref_store.h"
#include "engine/resources/resources.h"
#include "screen_test_support.h"
#include "screens/ldrbrd.h"

namespace screentest {
namespace {

// Checks the ladder screen by what it draws. SetUp boots a harness, a test writes its preferences,
// and Open() then loads the scene and runs a frame, so the scene starts with those values. The
// tests look up labels, faces and buttons by rectangle or caption in the latest repaint. lb points
// into the world of the current harness: a test that boots again has to call Open() before it uses
// lb.
class Ladder : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        h = Boot();
    }
    void Open() {
        ASSERT_TRUE(h->loadScene("LADDER"));
        h->runFrames(1);
        lb = h->world().findScript<ldrbrd>();
        ASSERT_NE(lb, nullptr);
    }
    // Label and face of place p (1..16) as drawn in the latest repaint.
    const GuiRecord* PlaceLabel(int p) const {
        // Two columns of eight, 70 pixels a row: place 8 gives 20 + 70 * 7 = 510 at x 200, and
        // place 9 starts again at y 20 at x 800. The numbers hold for the default 1280 x 720
        // screen only.
        const float y = 20.0f + 70.0f * static_cast<float>((p - 1) % 8);
        return FindAt(*h, {p <= 8 ? 200.0f : 800.0f, y, 200.0f, 60.0f}, GuiRecord::Kind::Label);
    }
    const GuiRecord* PlaceFace(int p) const {
        const float y = 20.0f + 70.0f * static_cast<float>((p - 1) % 8);
        // Null when no picture is drawn there, which is how the empty place is recognised.
        return FindAt(*h, {p <= 8 ? 130.0f : 730.0f, y, 60.0f, 60.0f}, GuiRecord::Kind::Texture);
    }
    std::unique_ptr<Harness> h;
    ldrbrd* lb = nullptr;
};

// At most one of playerPlace and emptyPlace is set in a case. Then fifteen rivals fill the other
// places; with both 0 there are sixteen.
struct PlaceCase {
    const char* name;
    bool store;       // whether "PLAYER_POSITION" is stored
    int stored;
    int playerPlace;  // 1..16, or 0 when the player is not on the ladder
    int emptyPlace;   // a place left without name and face, or 0
};

class LadderPlace : public Ladder, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(LadderPlace, PlayerIsInsertedAndTheRivalsMoveDownWithTheirFaces) {
    const PlaceCase& c = GetParam();
    if (c.store) engine::Prefs::setInt("PLAYER_POSITION", c.stored);
    engine::Prefs::setString("PLAYER_NAME", "Ace Driver");
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto faces = engine::Resources::loadAll<engine::Texture>("face");
    ASSERT_EQ(faces.size(), 16u);

    // Advances only on places held by a rival. With the player at 9, places 1 to 8 use indices 0
    // to 7 and place 10 uses index 8, for the name and the face alike.
    int rival = 0;
    for (int p = 1; p <= 16; ++p) {
        const GuiRecord* label = PlaceLabel(p);
        ASSERT_NE(label, nullptr) << p;
        const GuiRecord* face = PlaceFace(p);
        const std::string number = std::to_string(p) + ". ";
        if (p == c.playerPlace) {
            EXPECT_EQ(label->text, number + "Ace Driver");
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->texture->path, "facep/player");
        } else if (p == c.emptyPlace) {
            EXPECT_EQ(label->text, number);
            EXPECT_EQ(face, nullptr);
        } else {
            EXPECT_EQ(label->text, number + lb->imena[static_cast<std::size_t>(rival)]) << p;
            ASSERT_NE(face, nullptr) << p;
            EXPECT_EQ(face->texture, faces[static_cast<std::size_t>(rival)]) << p;
            ++rival;
        }
        EXPECT_EQ(label->style, &lb->skin->custom(0));
    }
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

// The stored values lie on both sides of the limits: 16 and 17, 1 and 0. The smallest int is
// written as a subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Positions, LadderPlace,
                         ::testing::Values(PlaceCase{"default", false, 0, 16, 0}, PlaceCase{"top", true, 1, 1, 0},
                                           PlaceCase{"middle", true, 9, 9, 0}, PlaceCase{"last", true, 16, 16, 0},
                                           PlaceCase{"off_the_ladder", true, 17, 0, 0},
                                           PlaceCase{"far_below", true, 500, 0, 0},
                                           PlaceCase{"zero", true, 0, 0, 1}, PlaceCase{"minus_one", true, -1, 0, 1},
                                           PlaceCase{"damaged_minimum", true, -2147483647 - 1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ladder, DefaultStoreShowsThePlayerNamedPlayerAtSixteen) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const GuiRecord* last = PlaceLabel(16);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, "16. Player");
    // Seventeen distinct two-word names.
    std::set<std::string> names(lb->imena.begin(), lb->imena.end());
    // A repeated name would shrink the set. The placement cases reach index 15 at most, so they
    // never show the seventeenth name.
    EXPECT_EQ(names.size(), 17u);
    for (const std::string& n : lb->imena) EXPECT_EQ(std::count(n.begin(), n.end(), ' '), 1) << n;
}

TEST_F(Ladder, FrameCounterOnlyWhenSwitchedOn) {
    struct Case {
        int stored;  // -1: absent
        bool shown;
    };
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{2, false}, Case{1, true}}) {
        // Destroys the old harness first; the assignment alone would build the new one while the
        // old one still lives.
        h.reset();
        h = Boot();
        if (c.stored >= 0) engine::Prefs::setInt("FPS_ON", c.stored);
        ASSERT_NO_FATAL_FAILURE(Open());
        const Rect fpsRect{1080.0f, 0.0f, 200.0f, 100.0f};
        EXPECT_EQ(FindAt(*h, fpsRect, GuiRecord::Kind::Label) != nullptr, c.shown) << c.stored;
        if (!c.shown) {
            // Longer than the read-out needs to refresh when it is on. Switched off, neither the
            // frame count nor the time sum may move from zero.
            h->runFrames(30);
            EXPECT_EQ(lb->fps_i, 0);
            EXPECT_EQ(lb->fps_dt, 0.0f);
            continue;
        }
        EXPECT_EQ(FindAt(*h, fpsRect, GuiRecord::Kind::Label)->text, "Wait for FPS");
        // One repaint pass per idle frame: the text changes only after more than 20.
        h->runFrames(19);
        EXPECT_EQ(FindAt(*h, fpsRect, GuiRecord::Kind::Label)->text, "Wait for FPS");
        // Open() ran one frame and the step above 19, which makes 20 and not yet more than 20.
        // Three more cross the limit.
        h->runFrames(3);
        // Frames of 0.02 s: 50 per second, truncated (the summed float steps fall just short).
        const std::string fps = FindAt(*h, fpsRect, GuiRecord::Kind::Label)->text;
        EXPECT_TRUE(fps == "50 FPS" || fps == "49 FPS") << fps;
    }
}

TEST_F(Ladder, TargetFrameRateFollowsItsFlag) {
    for (int stored : {-1, 0, 3}) {
        h.reset();
        h = Boot();
        if (stored >= 0) engine::Prefs::setInt("TARGET_FR", stored);
        ASSERT_NO_FATAL_FAILURE(Open());
        // Only a stored 0 gives -1. An absent key and a 3 both give 30, unlike FPS_ON, where
        // nothing but 1 counts as on.
        EXPECT_EQ(engine::Application::targetFrameRate(), stored == 0 ? -1 : 30) << stored;
    }
}

TEST_F(Ladder, BackOpensTheSettingsAlias) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(RectNear(back->rect, {20.0f, 600.0f, 200.0f, 100.0f}));
    // The default button style of the ladder's own skin, with its picture.
    EXPECT_EQ(back->style, &lb->skin->button);
    EXPECT_NE(lb->skin->button.normal.background, nullptr);
    ASSERT_TRUE(h->press("BACK"));
    ASSERT_TRUE(h->runUntilScene("POSTAVKE"));
}

TEST_F(Ladder, TheBackKeyOpensTheSettingsAlias) {
    ASSERT_NO_FATAL_FAILURE(Open());
    h->pressBack();
    ASSERT_TRUE(h->runUntilScene("POSTAVKE"));
}

TEST_F(Ladder, ScalesTheReferenceFrameToTheScreen) {
    // The size is fixed when the harness is built, so the one from SetUp is replaced. 1920 / 1280
    // = 1.5 turns BACK's 20, 600, 200, 100 into 30, 900, 300, 150.
    h.reset();
    HarnessOptions o;
    o.width = 1920;
    o.height = 1080;
    h = Boot(o);
    ASSERT_NO_FATAL_FAILURE(Open());
    const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(RectNear(back->rect, {30.0f, 900.0f, 300.0f, 150.0f}));
}

}  // namespace
}  // namespace screentest
