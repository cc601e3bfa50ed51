// Audio events: the bank file, instances valid and invalid, and the call record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

using namespace engine;
using Kind = AudioCall::Kind;

namespace {

// The three events set some fields and omit others: the engine event spells out its numbers, the
// beep leaves out `volume` and `loop`, and the music leaves out `loop` as well, so the tests can
// tell a parsed value from a default.
const char* kBank = R"({ "events": [
  { "path": "event:/mustang", "kind": "engine", "sample": "audio/v8", "loop": true,
    "baseRpm": 3000, "minPitch": 0.3, "maxPitch": 3.0, "volume": 0.9,
    "offLoadVolume": 0.6, "offLoadSample": "audio/v8_off", "fadeOut": 0.25, "spatial": true },
  { "path": "event:/beep", "kind": "oneshot", "sample": "audio/beep", "spatial": false },
  { "path": "event:/music", "kind": "music", "sample": "audio/menu" } ] })";

// The audio system and the log are static, process-wide state, so each test writes the bank,
// starts audio from it and shuts it down again. Tests can therefore count log lines and recorded
// calls from zero.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clearCaptured();
        bankPath_ = "/tmp/dragrace-bank-" + std::to_string(getpid()) + ".json";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before `init` reads it.
        std::ofstream(bankPath_) << kBank;
        Audio::init(nullptr, bankPath_);
    }
    void TearDown() override {
        Audio::shutdown();
        std::remove(bankPath_.c_str());
        Log::setEcho(true);
    }
    static std::vector<Kind> kinds() {
        std::vector<Kind> k;
        for (const AudioCall& c : Audio::calls()) k.push_back(c.kind);
        return k;
    }
    std::string bankPath_;
};

TEST_F(AudioTest, BankFileGivesItsEvents) {
    ASSERT_TRUE(Audio::hasEvent("event:/mustang"));
    const SoundDef* m = Audio::event("event:/mustang");
    EXPECT_EQ(m->kind, "engine");
    EXPECT_EQ(m->sample, "audio/v8");
    EXPECT_EQ(m->offLoadSample, "audio/v8_off");
    EXPECT_FLOAT_EQ(m->baseRpm, 3000);
    EXPECT_FLOAT_EQ(m->minPitch, 0.3f);
    EXPECT_FLOAT_EQ(m->maxPitch, 3.0f);
    EXPECT_FLOAT_EQ(m->volume, 0.9f);
    EXPECT_FLOAT_EQ(m->fadeOut, 0.25f);
    EXPECT_TRUE(m->loop);
    const SoundDef* b = Audio::event("event:/beep");
    EXPECT_FALSE(b->spatial);
    EXPECT_FALSE(b->loop);
    EXPECT_FLOAT_EQ(b->volume, 1.0f);
    EXPECT_TRUE(Audio::event("event:/music")->loop);  // music repeats unless told otherwise
    EXPECT_FALSE(Audio::hasEvent("event:/Mustang"));
    EXPECT_EQ(Log::count(LogLevel::Error), 0);
}

TEST_F(AudioTest, BadBanksAreRefusedWithOneLine) {
    const char* cases[] = {
        "",
        "{ \"events\": [ ",
        "[]",
        "{ \"sounds\": [] }",
        "{ \"events\": {} }",
        "{ \"events\": [ 3 ] }",
        "{ \"events\": [ { \"sample\": \"a\" } ] }",
        "{ \"events\": [ { \"path\": \"\", \"sample\": \"a\" } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\" } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": 5 } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"kind\": \"siren\" } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"volume\": \"loud\" } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"volume\": -1 } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"loop\": 1 } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"minPitch\": 2, \"maxPitch\": 1 } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"kind\": \"engine\" } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\" }, { \"path\": \"event:/a\", \"sample\": \"b\" } ] }",
        // Engine speed layers: only on engines, rising rpm, each with a sample.
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"rpmLayers\": [ { \"rpm\": 1000, \"sample\": \"a\" } ] } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"kind\": \"engine\", \"baseRpm\": 3000, \"rpmLayers\": {} } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"kind\": \"engine\", \"baseRpm\": 3000, \"rpmLayers\": [ { \"rpm\": 1000 } ] } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"kind\": \"engine\", \"baseRpm\": 3000, \"rpmLayers\": [ { \"rpm\": 3000, \"sample\": \"b\" }, { \"rpm\": 1000, \"sample\": \"c\" } ] } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"kind\": \"engine\", \"baseRpm\": 3000, \"rpmLayers\": [ { \"rpm\": 0, \"sample\": \"b\" } ] } ] }",
        "{ \"events\": [ { \"path\": \"event:/a\", \"sample\": \"a\", \"kind\": \"engine\", \"baseRpm\": 3000, \"shiftCut\": -0.1 } ] }",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Log::clearCaptured();
        // One marked entry goes in, so a parser that cleared or appended to the output before
        // finding the fault would be caught: after a refusal the vector must still hold exactly
        // that entry.
        std::vector<SoundDef> out(1);
        out[0].path = "untouched";
        EXPECT_FALSE(Audio::parseBank(text, out));
        EXPECT_EQ(Log::count(LogLevel::Error), 1);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].path, "untouched");
    }
    // An empty list is a valid bank, unlike a missing or wrongly typed `events`; it gives success
    // and no entries.
    std::vector<SoundDef> out;
    EXPECT_TRUE(Audio::parseBank("{ \"events\": [] }", out));
    EXPECT_TRUE(out.empty());
}

// Every checked field at its bound is accepted, and just past it refused: an engine event
// so that each field applies. A fixed pitch (min equal to max) is a range of one value.
TEST_F(AudioTest, EachCheckedFieldIsAcceptedAtItsBoundAndRefusedPastIt) {
    // The bounds differ in kind: pitch and rpm must be above zero, while volumes, fade and shift
    // cut may be exactly zero. Layer rpm must strictly rise, so 0.5 then 0.75 passes and 1000
    // twice does not.
    const struct {
        const char* fields;
        bool accepted;
    } cases[] = {
        {R"("minPitch": 1.25, "maxPitch": 1.25)", true},
        {R"("minPitch": 0.001, "maxPitch": 0.001)", true},
        {R"("minPitch": 0, "maxPitch": 1)", false},
        {R"("minPitch": -0.5, "maxPitch": 1)", false},
        {R"("minPitch": 1.25, "maxPitch": 1.249)", false},
        {R"("volume": 0, "offLoadVolume": 0, "fadeOut": 0, "shiftCut": 0)", true},
        {R"("volume": -0.001)", false},
        {R"("offLoadVolume": -0.001)", false},
        {R"("fadeOut": -0.001)", false},
        {R"("shiftCut": -0.001)", false},
        {R"("baseRpm": 0.5)", true},
        {R"("baseRpm": 0)", false},
        {R"("rpmLayers": [ { "rpm": 0.5, "sample": "b" }, { "rpm": 0.75, "sample": "c" } ])", true},
        {R"("rpmLayers": [ { "rpm": 0, "sample": "b" } ])", false},
        {R"("rpmLayers": [ { "rpm": 1000, "sample": "b" }, { "rpm": 1000, "sample": "c" } ])", false},
        {R"("rpmLayers": [ { "rpm": 1000, "sample": "" } ])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // The case's fields come after `baseRpm` 3000, so the two `baseRpm` cases repeat the key.
        // Their 0 is refused only because the later value counts; were the first kept, 3000 would
        // pass.
        const std::string text = std::string(R"({ "events": [ { "path": "event:/a", "sample": "a", "kind": "engine", )") +
                                 R"("baseRpm": 3000, )" + c.fields + " } ] }";
        Log::clearCaptured();
        std::vector<SoundDef> out;
        EXPECT_EQ(Audio::parseBank(text, out), c.accepted);
        EXPECT_EQ(Log::count(LogLevel::Error), c.accepted ? 0 : 1);
        EXPECT_EQ(out.size(), c.accepted ? 1u : 0u);
    }
    // The same fixed pitch on an event without a kind, which needs no `baseRpm`; here the parsed
    // values themselves are checked, which the table above does not do.
    std::vector<SoundDef> out;
    ASSERT_TRUE(Audio::parseBank(
        R"({ "events": [ { "path": "event:/a", "sample": "a", "minPitch": 1.25, "maxPitch": 1.25 } ] })", out));
    EXPECT_FLOAT_EQ(out[0].minPitch, 1.25f);
    EXPECT_FLOAT_EQ(out[0].maxPitch, 1.25f);
}

TEST_F(AudioTest, AMissingOrBrokenBankFileMeansNoEventsAndOneLine) {
    // The null entry stands for the missing file: nothing is written, so `init` finds no file at
    // that path. The cast gives both list elements the type `const char*`, without which the loop
    // could not deduce one element type.
    for (const char* contents : {static_cast<const char*>(nullptr), "{ not json"}) {
        Log::clearCaptured();
        std::string path = bankPath_ + ".other";
        if (contents) std::ofstream(path) << contents;
        // This is a second `init` on top of the one in SetUp, whose bank did have the mustang. The
        // checks below thus also show that a failed load leaves that earlier event behind no
        // longer.
        Audio::init(nullptr, path);
        std::remove(path.c_str());
        EXPECT_EQ(Log::count(LogLevel::Error), 1);
        EXPECT_FALSE(Audio::hasEvent("event:/mustang"));
        EXPECT_FALSE(Audio::createInstance("event:/mustang").isValid());
    }
}

TEST_F(AudioTest, UnknownPathGivesAnInvalidInstanceThatDoesNothing) {
    EventInstance bad = Audio::createInstance("event:/nothing");
    EXPECT_FALSE(bad.isValid());
    EXPECT_EQ(bad.id(), 0u);
    bad.start();
    bad.setParameter("rpm", 3000);
    bad.set3DPosition({1, 2, 3});
    bad.setPaused(true);
    bad.stop();
    bad.release();
    EXPECT_FALSE(bad.isPlaying());
    EXPECT_FALSE(bad.paused());
    // The six calls made on `bad` left no trace; just the failed creation was recorded, with the
    // path asked for.
    ASSERT_EQ(kinds(), std::vector<Kind>{Kind::CreateInvalid});
    EXPECT_EQ(Audio::calls()[0].path, "event:/nothing");

    EventInstance never;  // default-constructed: invalid too
    never.start();
    EXPECT_FALSE(never.isValid());
    // Both lines add a CreateInvalid, the one-shot included, while starting `never` adds nothing:
    // one record from before plus these two makes three.
    Audio::createInstance("event:/nothing");
    Audio::playOneShot("event:/nothing", {});
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::CreateInvalid, Kind::CreateInvalid, Kind::CreateInvalid}));
    EXPECT_EQ(Log::count(LogLevel::Warning), 1);  // once per unknown path
}

TEST_F(AudioTest, EveryCallIsRecordedAndPlaybackStateFollows) {
    EventInstance e = Audio::createInstance("event:/mustang");
    ASSERT_TRUE(e.isValid());
    EXPECT_FALSE(e.isPlaying());
    e.start();
    EXPECT_TRUE(e.isPlaying());
    e.setParameter("rpm", 4500.0f);
    e.setParameter("load", 1.0f);
    e.set3DPosition({1, 0, 20});
    e.setPaused(true);
    EXPECT_TRUE(e.paused());
    EXPECT_TRUE(e.isPlaying());  // paused is not stopped
    e.setPaused(false);
    // The argument asks for a fade-out, yet `isPlaying` must be false at once rather than after
    // the 0.25 seconds the bank gives.
    e.stop(true);
    EXPECT_FALSE(e.isPlaying());
    e.start();
    e.stop(false);
    Audio::playOneShot("event:/beep", {0, 1, 0});
    Audio::setListener({0, 2, -5}, {0, 0, 1}, {0, 1, 0});
    e.release();
    EXPECT_FALSE(e.isValid());
    EXPECT_FALSE(e.isPlaying());
    e.start();  // after release: nothing

    // Thirteen records, numbered 0 to 12; the index checks below depend on this order, so a call
    // added above shifts them. The start after release would have been a fourteenth.
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Create, Kind::Start, Kind::Parameter, Kind::Parameter, Kind::Position,
                                          Kind::Pause, Kind::Pause, Kind::Stop, Kind::Start, Kind::Stop, Kind::OneShot,
                                          Kind::Listener, Kind::Release}));
    const auto& c = Audio::calls();
    // These are records of `e`. Its id is still compared after the release, so releasing must not
    // reset it to 0.
    for (int i : {0, 1, 2, 4, 5, 7, 12}) {
        EXPECT_EQ(c[i].instance, e.id()) << i;
        EXPECT_EQ(c[i].path, "event:/mustang") << i;
    }
    EXPECT_EQ(c[2].parameter, "rpm");
    EXPECT_FLOAT_EQ(c[2].value, 4500.0f);
    EXPECT_EQ(c[3].parameter, "load");
    EXPECT_EQ(c[4].position, Vec3(1, 0, 20));
    EXPECT_FLOAT_EQ(c[5].value, 1.0f);
    EXPECT_FLOAT_EQ(c[6].value, 0.0f);
    EXPECT_FLOAT_EQ(c[7].value, 1.0f);  // with fade-out
    EXPECT_FLOAT_EQ(c[9].value, 0.0f);  // without
    EXPECT_EQ(c[10].instance, 0u);
    EXPECT_EQ(c[10].path, "event:/beep");
    EXPECT_EQ(c[10].position, Vec3(0, 1, 0));
    EXPECT_EQ(c[11].position, Vec3(0, 2, -5));

    // Instances are told apart; one-shots are never "playing".
    EventInstance a = Audio::createInstance("event:/beep");
    EventInstance b = Audio::createInstance("event:/beep");
    EXPECT_NE(a.id(), b.id());
    // `e` is already released, so this also requires that its id is not handed out again.
    EXPECT_NE(a.id(), e.id());
    a.start();
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FALSE(b.isPlaying());
}

TEST_F(AudioTest, RecordStaysBoundedButKeepsRareCallsAndTheLatest) {
    EventInstance e = Audio::createInstance("event:/mustang");
    e.start();
    const int n = 200000;  // over an hour of two parameters a step
    // The value is the loop counter, so it shows which call a record came from. Whole numbers this
    // small are exact in a float, so neighbours such as 199998 and 199999 stay distinct.
    for (int i = 0; i < n; ++i) e.setParameter("rpm", static_cast<float>(i));
    e.stop(true);
    const auto& c = Audio::calls();
    EXPECT_LT(c.size(), 20000u);
    EXPECT_GT(Audio::droppedCalls(), 0u);
    // Each call is either kept or counted as dropped: 200000 parameters plus the create, start and
    // stop make 200003. With fewer than 20000 kept, over 180000 were dropped.
    EXPECT_EQ(Audio::droppedCalls() + c.size(), static_cast<std::size_t>(n + 3));
    // The create and start are the oldest records yet must survive, so trimming cannot simply
    // discard from the front. The kept parameters begin at index 2, where the order check starts,
    // and end just before the final stop.
    EXPECT_EQ(c.front().kind, Kind::Create);
    EXPECT_EQ(c[1].kind, Kind::Start);
    EXPECT_EQ(c.back().kind, Kind::Stop);
    ASSERT_EQ(c[c.size() - 2].kind, Kind::Parameter);
    EXPECT_FLOAT_EQ(c[c.size() - 2].value, static_cast<float>(n - 1));
    // What is kept is in call order.
    for (std::size_t i = 3; i + 1 < c.size(); ++i) ASSERT_LT(c[i - 1].value, c[i].value) << i;

    Audio::clearCalls();
    EXPECT_TRUE(Audio::calls().empty());
    EXPECT_EQ(Audio::droppedCalls(), 0u);
}

}  // namespace
