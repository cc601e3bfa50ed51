// Timed sequences on scripts, the frame loop's fixed steps, and input as update and
// fixedUpdate see it.
#include <gtest/gtest.h>

#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "temp_assets.h"
#include "tracker_script.h"

namespace {
using namespace engine;

// Counts live coroutine frames, to see that stopped sequences are really freed.
struct Alive {
    // Static, so the count carries over from one test to the next until the fixture sets it back
    // to zero.
    static inline int count = 0;
    Alive() { ++count; }
    ~Alive() { --count; }
    Alive(const Alive&) = delete;
};

class Sequencer : public Script {
public:
    std::vector<std::string> events;
    // Stamps the event with the current frame: "zero" noted in frame 12 becomes "zero@12", which
    // count() and frameOf() find by the part up to the @.
    void note(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount())); }

    // The name is taken by value because the coroutine frame has to keep it across waits; a
    // reference to the caller's temporary string would dangle after the first one.
    Sequence ticker(std::string name, float every, int times) {
        // Lives in the coroutine frame, so it goes either when the loop ends or when a suspended
        // sequence is freed.
        Alive alive;
        for (int i = 0; i < times; ++i) {
            co_await wait(every);
            note(name);
        }
    }
    int selfCountInside = -1;
    // The first wait takes the rest of the body out of the startSequence() call, so the count and
    // the stop happen during a resumption in a later frame.
    Sequence stopsItself() {
        Alive alive;
        co_await wait(0.0f);
        selfCountInside = runningSequences("self");
        note("self-before");
        stopSequence("self");
        note("self-after");  // still runs to the next wait: stopping takes effect at the wait
        co_await wait(0.0f);
        note("self-never");
    }
    Sequence startsAnother() {
        co_await wait(0.0f);
        // The child runs only to its own wait inside this call, so "parent" is noted first and
        // "child" in a later frame.
        startSequence("child", ticker("child", 0.0f, 1));
        note("parent");
    }
    Sequence stopsSibling() {
        co_await wait(0.1f);
        stopSequence("slow");
        note("stopper");
    }
    int count(const std::string& what) const {
        int n = 0;
        // A prefix test that adds 1 or 0; the @ in it keeps "slow" from also counting "slow2@...".
        for (const auto& e : events) n += e.rfind(what + "@", 0) == 0;
        return n;
    }
    // Gives the frame of the first matching event, or -1 if there is none. For "zero@12" the name
    // has 4 characters, so substr(5) leaves "12" for stol.
    long frameOf(const std::string& what) const {
        for (const auto& e : events)
            if (e.rfind(what + "@", 0) == 0) return std::stol(e.substr(what.size() + 1));
        return -1;
    }
};

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        Alive::count = 0;
        s = h.world().createObject("seq")->addComponent<Sequencer>();
        h.runFrames(1);
    }
    // Declared before the harness, so the temporary roots are in place when it is built and are
    // taken away only after it is gone.
    enginetest::TempAssets assets;
    engine::testing::Harness h;
    Sequencer* s = nullptr;
};

TEST_F(Sequences, SeveralRunAtOnceAndStopByName) {
    s->startSequence("fast", s->ticker("fast", 0.1f, 100));
    s->startSequence("slow", s->ticker("slow", 0.5f, 100));
    // A second sequence under a used name joins the first instead of replacing it; its events
    // carry another label so the two can be counted apart.
    s->startSequence("slow", s->ticker("slow2", 0.5f, 100));
    EXPECT_EQ(s->runningSequences("slow"), 2);
    h.runSeconds(1.0);
    EXPECT_EQ(s->count("fast"), 10);
    EXPECT_EQ(s->count("slow"), 2);
    EXPECT_EQ(s->count("slow2"), 2);

    s->stopSequence("slow");
    EXPECT_EQ(s->runningSequences("slow"), 0);
    EXPECT_EQ(s->runningSequences("fast"), 1);
    // No frame has run since the stop, so both slow sequences were freed inside stopSequence() and
    // only the fast one is left.
    EXPECT_EQ(Alive::count, 1) << "stopped sequences are freed";
    h.runSeconds(1.0);
    EXPECT_EQ(s->count("fast"), 20);
    EXPECT_EQ(s->count("slow"), 2);

    s->stopSequence("nothing by that name");
    EXPECT_EQ(s->runningSequences("fast"), 1);
}

TEST_F(Sequences, WaitZeroResumesOnALaterFrame) {
    const long started = Time::frameCount();
    s->startSequence("t", s->ticker("zero", 0.0f, 3));
    EXPECT_EQ(s->count("zero"), 0) << "runs only up to its first wait when started";
    h.runFrames(1);
    EXPECT_EQ(s->frameOf("zero"), started + 1);
    // The ticker has three rounds, so three of the six frames run since the start use them up and
    // the rest add nothing.
    h.runFrames(5);
    EXPECT_EQ(s->count("zero"), 3) << "one resumption per frame";
}

TEST_F(Sequences, SequencesMayStopThemselvesStopOthersAndStartMore) {
    s->startSequence("self", s->stopsItself());
    s->startSequence("parent", s->startsAnother());
    s->startSequence("slow", s->ticker("slow", 0.5f, 5));
    s->startSequence("stopper", s->stopsSibling());
    // Long enough for the slow ticker to note twice, at 0.5 s and 1.0 s, if the stop at 0.1 s had
    // no effect.
    h.runSeconds(1.0);
    EXPECT_EQ(s->count("self-before"), 1);
    EXPECT_EQ(s->count("self-after"), 1);
    EXPECT_EQ(s->count("self-never"), 0);
    EXPECT_EQ(s->selfCountInside, 1) << "a running sequence counts itself";
    EXPECT_EQ(s->count("parent"), 1);
    EXPECT_EQ(s->count("child"), 1);
    EXPECT_GT(s->frameOf("child"), s->frameOf("parent")) << "a wait(0) inside a new sequence also waits a frame";
    EXPECT_EQ(s->count("stopper"), 1);
    EXPECT_EQ(s->count("slow"), 0);
    EXPECT_EQ(s->runningSequences("self") + s->runningSequences("slow") + s->runningSequences("parent"), 0);
    EXPECT_EQ(Alive::count, 0);
}

TEST_F(Sequences, SequencesEndWithTheirScript) {
    s->startSequence("long", s->ticker("long", 0.1f, 1000));
    h.runSeconds(0.5);
    EXPECT_EQ(Alive::count, 1);
    h.world().destroy(s->gameObject());
    // Checked before another frame runs: destroy() itself frees the suspended sequence. The frames
    // after it must not resume what is gone.
    EXPECT_EQ(Alive::count, 0);
    h.runFrames(3);
}

// Records input as each kind of handler sees it.
class InputProbe : public Script {
public:
    int backInUpdate = 0, backInFixed = 0, fixedSteps = 0, updates = 0;
    std::vector<std::string> order;
    void start() override { order.push_back("start"); }
    void fixedUpdate() override {
        if (order.size() < 3) order.push_back("fixed");
        ++fixedSteps;
        backInFixed += Input::backKeyDownFixed();
        EXPECT_FLOAT_EQ(Time::deltaTime(), Time::kFixedStep);
    }
    void update() override {
        if (order.size() < 3) order.push_back("update");
        ++updates;
        backInUpdate += Input::backKeyDown();
    }
};

class FrameLoop : public ::testing::Test {
protected:
    enginetest::TempAssets assets;
    engine::testing::Harness h;
};

TEST_F(FrameLoop, StartRunsFirstAndFixedStepsFollowGameTime) {
    auto* p = h.world().createObject("probe")->addComponent<InputProbe>();
    h.runFrames(1);
    ASSERT_GE(p->order.size(), 3u);
    EXPECT_EQ(p->order[0], "start");
    EXPECT_EQ(p->order[1], "fixed");
    EXPECT_EQ(p->order[2], "update");

    struct Case {
        double frame;
        int steps;
    };
    // Half steps add up; a stall is clamped to a third of a second.
    const Case cases[] = {{0.01, 0}, {0.01, 1}, {0.06, 3}, {0.0, 0}, {5.0, 16}, {1.0 / 60.0, 1}};  // 0.0133 s left over from the stall
    // The counts fit a step of 0.02 s: 0.01 + 0.01 makes one, 0.06 makes three, and the stall
    // gives 0.3333 s, which is 16 steps. The 0.0133 s left plus 0.0167 s is 0.03 s, so one more
    // step.
    for (const Case& c : cases) {
        const int before = p->fixedSteps;
        const double t = Time::timeExact();
        h.engine().runFrame(c.frame);
        EXPECT_EQ(p->fixedSteps - before, c.steps) << "frame of " << c.frame << " s";
        EXPECT_NEAR(Time::timeExact() - t, std::min(c.frame, 1.0 / 3.0), 1e-6);
    }
    EXPECT_LT(h.engine().fixedAccumulator(), Time::kFixedStep);
}

TEST_F(FrameLoop, BackKeyIsSeenOnceByEachKindOfHandler) {
    auto* p = h.world().createObject("probe")->addComponent<InputProbe>();
    h.runFrames(1);

    // A frame with one fixed step.
    h.platform().pressKey(Key::Back);
    h.engine().runFrame(Time::kFixedStep);
    EXPECT_EQ(p->backInUpdate, 1);
    EXPECT_EQ(p->backInFixed, 1);
    h.runFrames(3);
    EXPECT_EQ(p->backInUpdate, 1);
    EXPECT_EQ(p->backInFixed, 1);

    // A short frame with no fixed step: fixedUpdate gets the press in the next frame.
    h.platform().pressKey(Key::Back);
    // Shorter than a step, so only update() runs and the press has to be held over for
    // fixedUpdate(), which must not make update() see it twice.
    h.engine().runFrame(0.005);
    EXPECT_EQ(p->backInUpdate, 2);
    EXPECT_EQ(p->backInFixed, 1);
    h.engine().runFrame(Time::kFixedStep);
    EXPECT_EQ(p->backInUpdate, 2);
    EXPECT_EQ(p->backInFixed, 2);

    // A long frame with several fixed steps: only the first one sees it.
    h.platform().pressKey(Key::Back);
    // The 0.005 s left over from the short frame is less than a step, so this frame still has
    // four.
    h.engine().runFrame(4 * Time::kFixedStep);
    EXPECT_EQ(p->backInUpdate, 3);
    EXPECT_EQ(p->backInFixed, 3);
    h.runFrames(2);
    EXPECT_EQ(p->backInFixed, 3);
}

TEST_F(FrameLoop, PlatformFacades) {
    h.platform().setScreenSize(800, 480);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 480);
    Application::setTargetFrameRate(30);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_EQ(Application::systemLanguage(), "en");
    Application::openLeaderboard();
    EXPECT_EQ(h.platform().leaderboardOpened(), 1);

    h.platform().touchDown({100, 80});
    h.runFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // The platform counts y down from the top and Input counts it up from the bottom: 480 - 80 =
    // 400.
    EXPECT_EQ(Input::touch(0).position, Vec2(100, 400)) << "touches have y up";
    EXPECT_EQ(Input::touch(5).fingerId, 0) << "out of range gives an empty touch";
    h.platform().touchUp();
    h.runFrames(2);
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
