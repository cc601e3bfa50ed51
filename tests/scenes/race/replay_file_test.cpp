// The stored form of a replay: what goes in comes out, and anything that is not a whole
// replay of this version and car model is refused, as one line, with the game going on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "gui/notice_line.h"
#include "race/replay_session.h"
#include "race_fixture.h"
#include "replay.h"
#include "replay_drive.h"

namespace {

// Builds a tape that breaks the later equality checks if the stored form drops or rounds a field.
// Floats such as 0.1f have no exact binary form, so a decoded tape equals this one only when their
// values come back unrounded.
ReplayTape sampleTape() {
    ReplayTape t;
    t.when = 1766570000;
    t.track = "CANAL";
    // The sixteen bytes of the two seeds are all different, so a byte lost or swapped inside a
    // seed, or between the two, changes the value that comes back.
    t.seed[0] = 0x0123456789abcdefull;
    t.seed[1] = 0xfedcba9876543210ull;
    t.racesWon = 7;
    t.player = {3, {0.1f, 0.2f, 0.3f, 1.0f}, 2, 4, true, 312.5f};
    t.oponent = {8, {0.9f, 0.5f, 0.0f, 1.0f}, 6, 0, false, 287.25f};
    t.items = {"3_decal_2", "3_spoiler_4", "3_parts_0"};
    const ReplayEvent countdown[] = {ReplayEvent::Lights, ReplayEvent::Controls, ReplayEvent::OppRev,
                                     ReplayEvent::Ready,  ReplayEvent::Set,      ReplayEvent::Check,
                                     ReplayEvent::Go,     ReplayEvent::OppFirst, ReplayEvent::GoOff};
    // Race steps of 0.02 s, paired by index with the countdown kinds above: GO at step 250 is 5.00
    // s into the scene. The two arrays must stay the same length as the loop's nine.
    const std::uint32_t at[] = {0, 75, 100, 150, 200, 240, 250, 251, 300};
    for (int i = 0; i < 9; ++i) t.marks.push_back({at[i], countdown[i]});
    for (std::uint32_t s : {250u, 313u, 426u, 613u, 790u}) t.marks.push_back({s, ReplayEvent::ShiftUp});
    // The upshifts were appended after the countdown, so they have to be merged into step order,
    // because steps are stored as differences from the mark before. The sort must be stable: GO
    // and the first upshift share step 250, and GO has to stay first.
    std::stable_sort(t.marks.begin(), t.marks.end(), [](auto& a, auto& b) { return a.step < b.step; });
    // These last four are already in order and lie past step 790, the last upshift, so they can
    // follow the sort.
    t.marks.push_back({951, ReplayEvent::FinishSeen});
    t.marks.push_back({958, ReplayEvent::FinishBrake});
    t.marks.push_back({1034, ReplayEvent::OppBrake});
    t.marks.push_back({1101, ReplayEvent::Exit});
    return t;
}

// Bitwise CRC-32 with the reflected polynomial, starting from all ones and inverted at the end; no
// bytes give 0. The tests use it to seal payloads they have altered, so that a refusal comes from
// the payload's contents and not from the checksum. It has to agree with the checksum encodeReplay
// writes.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

TEST(ReplayFile, ATapeComesBackAsItWentInAndIsSmall) {
    const ReplayTape t = sampleTape();
    const std::vector<std::uint8_t> bytes = encodeReplay(t);
    ReplayTape back;
    ASSERT_EQ(decodeReplay(bytes, back), ReplayRefusal::None);
    EXPECT_EQ(back, t);
    // The marks take little room: each is a step difference in seven-bit groups plus one kind
    // byte. Of the 18 marks only the differences 187, 177 and 161 exceed 127 and need two bytes,
    // so the marks come to 15 x 2 + 3 x 3 = 39 bytes.
    EXPECT_LT(bytes.size(), 200u) << "a race of twenty events";
}

TEST(ReplayFile, WhatIsNotAWholeReplayOfThisVersionIsRefused) {
    const std::vector<std::uint8_t> good = encodeReplay(sampleTape());
    // Gives each case its own altered copy, so good stays whole for the cases after it.
    auto with = [&](auto change) {
        std::vector<std::uint8_t> b = good;
        change(b);
        return b;
    };
    // The payload's last byte is the last mark's kind; a kind past the list, sealed with a
    // checksum that matches, is still refused by the reader.
    auto badKindResealed = with([](std::vector<std::uint8_t>& b) {
        // A file is 13 header bytes, the payload and 4 checksum bytes, so 18 is the smallest size
        // with a payload byte to change.
        if (b.size() < 18) return;
        const std::size_t payloadEnd = b.size() - 4;
        b.at(payloadEnd - 1) = 0xEE;
        // The checksum covers the payload alone, from byte 13 up to the checksum itself, and is
        // stored low byte first: 0x11223344 would be written as 44 33 22 11.
        const std::uint32_t c = crc32(b.data() + 13, payloadEnd - 13);
        for (int i = 0; i < 4; ++i) b[payloadEnd + i] = static_cast<std::uint8_t>(c >> (8 * i));
    });
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::vector<std::uint8_t> noise(900);
    for (auto& x : noise) x = static_cast<std::uint8_t>(rng());
    // Keeps the 13 header bytes, so the start, version and car model all pass. The length in that
    // header belongs to the sample's payload of under 200 bytes, while 900 bytes follow it.
    std::vector<std::uint8_t> noiseAfterHeader(good.begin(), good.begin() + 13);
    noiseAfterHeader.insert(noiseAfterHeader.end(), noise.begin(), noise.end());

    // Byte 4 is the version, byte 5 belongs to the car model's fingerprint and byte 30 lies in the
    // payload. The expected values also pin which refusal is reported: seven bytes of a real
    // replay count as damaged, not as something that is no replay, because its beginning is still
    // recognised.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ReplayRefusal expected;
    } cases[] = {
        {"empty", {}, ReplayRefusal::NotAReplay},
        {"random bytes", noise, ReplayRefusal::NotAReplay},
        {"another version", with([](auto& b) { b[4] = ReplayTape::kVersion + 1; }), ReplayRefusal::OtherVersion},
        {"another car model", with([](auto& b) { b[5] ^= 0x40; }), ReplayRefusal::OtherFingerprint},
        {"cut inside the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 7), ReplayRefusal::Damaged},
        {"cut inside the payload", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), ReplayRefusal::Damaged},
        {"last byte missing", std::vector<std::uint8_t>(good.begin(), good.end() - 1), ReplayRefusal::Damaged},
        {"one byte more", with([](auto& b) { b.push_back(0); }), ReplayRefusal::Damaged},
        {"one payload bit flipped", with([](auto& b) { b[30] ^= 0x08; }), ReplayRefusal::Damaged},
        {"noise after a good header", noiseAfterHeader, ReplayRefusal::Damaged},
        {"an unknown event, resealed", badKindResealed, ReplayRefusal::Damaged},
    };
    for (const auto& c : cases) {
        ReplayTape out;
        // A marker value: if the decoder wrote into its output before it had accepted the whole
        // file, the track would no longer read this.
        out.track = "untouched";
        EXPECT_EQ(decodeReplay(c.bytes, out), c.expected) << c.what;
        EXPECT_EQ(out.track, "untouched") << c.what << ": a refused file fills nothing";
    }
}

// The file with its payload changed by `change` and sealed again: the length and the
// checksum match whatever the payload now holds.
std::vector<std::uint8_t> resealed(const std::vector<std::uint8_t>& file,
                                   const std::function<void(std::vector<std::uint8_t>&)>& change) {
    constexpr std::size_t kHeader = 13;
    std::vector<std::uint8_t> payload(file.begin() + kHeader, file.end() - 4);
    change(payload);
    std::vector<std::uint8_t> out = file;
    // Resized before anything is written, since change may have grown or shrunk the payload. The
    // first nine bytes stay as copied from the file; the length, payload and checksum are all
    // rewritten below.
    out.resize(kHeader + payload.size() + 4);
    // Bytes 9 to 12 hold the payload's length, low byte first, counting neither the header nor the
    // checksum.
    for (int i = 0; i < 4; ++i) out[9 + i] = static_cast<std::uint8_t>(payload.size() >> (8 * i));
    std::copy(payload.begin(), payload.end(), out.begin() + kHeader);
    const std::uint32_t c = crc32(payload.data(), payload.size());
    for (int i = 0; i < 4; ++i) out[kHeader + payload.size() + i] = static_cast<std::uint8_t>(c >> (8 * i));
    return out;
}

// Each field at both ends of its range: the last valid value comes back as it went in, the
// first one past it is refused as damaged.
TEST(ReplayFile, EachFieldIsReadToTheEndsOfItsRangeAndRefusedPastThem) {
    using Change = std::function<void(ReplayTape&)>;
    // Each case changes the sample tape before it is encoded, so an out-of-range value reaches the
    // decoder in a file whose length and checksum are right. The refusal then has to come from the
    // range check on that field.
    const struct {
        const char* what;
        Change change;
        bool valid;
    } cases[] = {
        {"player car 0", [](ReplayTape& t) { t.player.carID = 0; }, true},
        {"player car 10", [](ReplayTape& t) { t.player.carID = 10; }, true},
        {"player car -1", [](ReplayTape& t) { t.player.carID = -1; }, false},
        {"player car 11", [](ReplayTape& t) { t.player.carID = 11; }, false},
        {"rival car 0", [](ReplayTape& t) { t.oponent.carID = 0; }, true},
        {"rival car 10", [](ReplayTape& t) { t.oponent.carID = 10; }, true},
        {"rival car -1", [](ReplayTape& t) { t.oponent.carID = -1; }, false},
        {"rival car 11", [](ReplayTape& t) { t.oponent.carID = 11; }, false},
        {"decal and spoiler -1 (none)", [](ReplayTape& t) { t.player.decal = t.oponent.spoiler = -1; }, true},
        {"decal and spoiler 100", [](ReplayTape& t) { t.player.decal = t.oponent.spoiler = 100; }, true},
        {"decal -2", [](ReplayTape& t) { t.player.decal = -2; }, false},
        {"decal 101", [](ReplayTape& t) { t.oponent.decal = 101; }, false},
        {"spoiler -2", [](ReplayTape& t) { t.oponent.spoiler = -2; }, false},
        {"spoiler 101", [](ReplayTape& t) { t.player.spoiler = 101; }, false},
        {"races won 0", [](ReplayTape& t) { t.racesWon = 0; }, true},
        {"races won 2^30", [](ReplayTape& t) { t.racesWon = 1 << 30; }, true},
        {"races won -1", [](ReplayTape& t) { t.racesWon = -1; }, false},
        {"races won 2^30 + 1", [](ReplayTape& t) { t.racesWon = (1 << 30) + 1; }, false},
        {"track of one letter", [](ReplayTape& t) { t.track = "C"; }, true},
        {"track of 32 letters", [](ReplayTape& t) { t.track = std::string(32, 'C'); }, true},
        {"no track", [](ReplayTape& t) { t.track.clear(); }, false},
        {"track of 33 letters", [](ReplayTape& t) { t.track = std::string(33, 'C'); }, false},
        {"no items", [](ReplayTape& t) { t.items.clear(); }, true},
        {"64 items of 64 letters", [](ReplayTape& t) { t.items.assign(64, std::string(64, 'i')); }, true},
        {"65 items", [](ReplayTape& t) { t.items.assign(65, "i"); }, false},
        {"an item of 65 letters", [](ReplayTape& t) { t.items.back() = std::string(65, 'i'); }, false},
        {"no events", [](ReplayTape& t) { t.marks.clear(); }, true},
    };
    for (const auto& c : cases) {
        ReplayTape t = sampleTape();
        c.change(t);
        ReplayTape back;
        back.track = "untouched";
        const ReplayRefusal r = decodeReplay(encodeReplay(t), back);
        EXPECT_EQ(r, c.valid ? ReplayRefusal::None : ReplayRefusal::Damaged) << c.what;
        if (c.valid) EXPECT_EQ(back, t) << c.what;
        else EXPECT_EQ(back.track, "untouched") << c.what;
    }
    // Every event kind at the first and the last step a tape can hold.
    for (int kind = 0; kind < static_cast<int>(ReplayEvent::Count); ++kind) {
        ReplayTape t = sampleTape();
        // The second mark's difference from the first is 2^32 - 1, the largest a 32-bit step
        // allows, so this also covers the longest stored form of a step.
        t.marks = {{0, static_cast<ReplayEvent>(kind)}, {UINT32_MAX, static_cast<ReplayEvent>(kind)}};
        ReplayTape back;
        ASSERT_EQ(decodeReplay(encodeReplay(t), back), ReplayRefusal::None) << "kind " << kind;
        EXPECT_EQ(back.marks, t.marks) << "kind " << kind;
    }
}

TEST(ReplayFile, ABytePastTheLastEventOrALengthOffByOneIsRefused) {
    // Two marks at the end of the payload: step 0 (deltas 0, then 2^32 - 1 in five bytes).
    ReplayTape t = sampleTape();
    // Fixes the payload's last nine bytes, which the cases below address from the end: the count 2
    // at size - 9, the difference 0 at size - 8, the kind of GO, five bytes for 2^32 - 1, and the
    // last kind. Changing these marks moves those offsets.
    t.marks = {{0, ReplayEvent::Go}, {UINT32_MAX, ReplayEvent::Exit}};
    const std::vector<std::uint8_t> good = encodeReplay(t);
    ReplayTape back;
    ASSERT_EQ(decodeReplay(good, back), ReplayRefusal::None);
    // Changes only the stored length and leaves payload and checksum alone. The sum is unsigned,
    // so adding -1 wraps round to one less.
    auto length = [&](int by) {
        std::vector<std::uint8_t> b = good;
        const std::uint32_t n = static_cast<std::uint32_t>(b[9] | b[10] << 8 | b[11] << 16 | b[12] << 24) + by;
        for (int i = 0; i < 4; ++i) b[9 + i] = static_cast<std::uint8_t>(n >> (8 * i));
        return b;
    };
    // The resealed cases have a matching length and checksum, so only reading the events can find
    // them out. Two extra zero bytes would read as one more mark, but the count says two. Setting
    // the first difference to 1 makes the second step 1 + (2^32 - 1) = 2^32, which no longer fits
    // 32 bits.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a byte left over after the last event", resealed(good, [](auto& p) { p.push_back(0); })},
        {"a zero byte and a kind left over", resealed(good, [](auto& p) { p.insert(p.end(), {0, 0}); })},
        {"the length one short", length(-1)},
        {"the length one long", length(+1)},
        {"the last kind one past the list",
         resealed(good, [](auto& p) { p.back() = static_cast<std::uint8_t>(ReplayEvent::Count); })},
        {"a step past 2^32 - 1", resealed(good, [](auto& p) { p.at(p.size() - 8) = 1; })},
        {"the event count one more than there are", resealed(good, [](auto& p) { p.at(p.size() - 9) = 3; })},
    };
    for (const auto& c : cases) {
        ReplayTape out;
        out.track = "untouched";
        EXPECT_EQ(decodeReplay(c.bytes, out), ReplayRefusal::Damaged) << c.what;
        EXPECT_EQ(out.track, "untouched") << c.what;
    }
    // The same surgery that leaves the payload as it was reads back whole.
    ASSERT_EQ(decodeReplay(resealed(good, [](auto&) {}), back), ReplayRefusal::None);
    EXPECT_EQ(back, t);
    // One event fewer in the count leaves the last mark's bytes over.
    EXPECT_EQ(decodeReplay(resealed(good, [](auto& p) { p.at(p.size() - 9) = 1; }), back), ReplayRefusal::Damaged);
}

TEST(ReplayFile, ARefusedFileIsOneLineOnScreenAndInTheLogAndTheGameGoesOn) {
    racetest::registerScriptsOnce();
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("SHOWROOM"));
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("replay_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::uint8_t> good = encodeReplay(sampleTape());
    // Each reason is a piece of the text looked for in the log line, in the notice and in the
    // label on screen, so a change of wording has to be made here too.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"version.drr", [&] { auto b = good; b[4] = 9; return b; }(), "another version"},
        {"fingerprint.drr", [&] { auto b = good; b[6] ^= 1; return b; }(), "other car settings"},
        {"truncated.drr", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), "damaged"},
        {"random.drr", std::vector<std::uint8_t>(300, 0x5A), "not a replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = (dir / c.name).string();
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before playFile opens it. Binary mode keeps the bytes from being translated.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                     static_cast<std::streamsize>(c.bytes.size()));
        // Taken anew for each file, because errors and log lines add up over the loop; exactly one
        // more of each is allowed.
        const int errorsBefore = h.errorCount();
        const std::size_t linesBefore = h.log().size();
        EXPECT_FALSE(ReplaySession::playFile(path, "SHOWROOM"));
        EXPECT_FALSE(ReplaySession::playing());
        EXPECT_EQ(h.errorCount(), errorsBefore + 1);
        ASSERT_EQ(h.log().size(), linesBefore + 1);
        EXPECT_NE(h.log().back().text.find(c.reason), std::string::npos) << h.log().back().text;
        EXPECT_NE(NoticeLine::text().find(c.reason), std::string::npos) << NoticeLine::text();
        // The label can be found only once frames have run and drawn the notice.
        h.runFrames(2);
        const engine::GuiRecord* shown = h.findControl(NoticeLine::text(), engine::GuiRecord::Kind::Label);
        ASSERT_TRUE(shown) << "the notice is on screen";
        EXPECT_NE(shown->text.find(c.reason), std::string::npos) << shown->text;
    }
    // The game goes on: the showroom still runs and nothing else went wrong.
    const int errors = h.errorCount();
    h.runFrames(30);
    EXPECT_EQ(h.world().activeSceneName(), "SHOWROOM");
    EXPECT_EQ(h.errorCount(), errors);
    // And the notice goes after a few seconds.
    h.runSeconds(6.0);
    EXPECT_FALSE(h.findControl(NoticeLine::text()));
    std::filesystem::remove_all(dir);
}

// A replay plays only as a race. A tape naming any other scene is refused like a damaged
// file: before, a made-up tape naming TROPHEY opened the result screen, which took the
// stored WINNER = PLAYER for a race just won and counted it (and its prize) at every start.
// A race track whose scene does not load drops the replay: before, it stayed pending and the
// player's next RACE played it instead of a race.
TEST(ReplayFile, AReplayThatCannotStartAsARaceIsDroppedWithOneLine) {
    // The tape of a race run here, so that only its track can keep it from being played.
    ReplaySession::reset();
    std::string error;
    const auto recorded = std::filesystem::path(__FILE__).parent_path() / "replays" / "clean_win.replay";
    const auto clean = racetest::loadReplay(recorded.string(), error);
    ASSERT_TRUE(clean) << error;
    // Frames of 0.02 s are one race step long. The race this drives is gone when the call returns,
    // before the harness below is made.
    racetest::driveLive(*clean, 0.02);
    ASSERT_TRUE(ReplaySession::lastFinished());
    // Copied by value, because the reset on the next line clears the session this tape comes from.
    const ReplayTape raced = *ReplaySession::lastFinished();
    ReplaySession::reset();
    racetest::registerScriptsOnce();
    engine::testing::Harness h;
    // The store looks as it does after a won race, set before the first scene loads. If a tape
    // opened the result screen, the count of 3 would go up.
    h.store().setString("WINNER", "PLAYER");
    h.store().setInt("RACES_WON", 3);
    ASSERT_TRUE(h.loadScene("SHOWROOM"));
    const auto dir = std::filesystem::temp_directory_path() / ("replay_start_test_" + std::to_string(::getpid()));
    // Makes the test's folder and, inside it, the empty one used later as the only place to look
    // for assets.
    std::filesystem::create_directories(dir / "no-assets");
    // Writes the raced tape under another track name and returns the file's path. Encoding it
    // afresh gives a valid checksum, and the names used are within the 32 letters the decoder
    // accepts, so the name itself is what decides.
    auto write = [&](const std::string& track) {
        ReplayTape t = raced;
        t.track = track;
        const std::vector<std::uint8_t> b = encodeReplay(t);
        const auto path = (dir / (track + ".drr")).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return path;
    };
    for (const char* track : {"TROPHEY", "SHOWROOM", "gameover", "LADDER", "NOSUCH"}) {
        SCOPED_TRACE(track);
        const int errorsBefore = h.errorCount();
        EXPECT_FALSE(ReplaySession::playFile(write(track), "SHOWROOM"));
        EXPECT_FALSE(ReplaySession::playing());
        EXPECT_EQ(h.errorCount(), errorsBefore + 1);
        EXPECT_NE(h.log().back().text.find("damaged"), std::string::npos) << h.log().back().text;
        // Time for a scene change to take effect, had one been asked for, before the active scene
        // is checked.
        h.runFrames(5);
        EXPECT_EQ(h.world().activeSceneName(), "SHOWROOM");
        EXPECT_EQ(h.store().getInt("RACES_WON", 0), 3) << "no win counted without a race";
    }

    // CANAL's scene cannot be found (the assets are looked for in an empty folder meanwhile).
    const std::string canal = write("CANAL");
    // The real roots are kept and put back straight after the call, with the result held in
    // started. The checks come later, so a failing one cannot leave the following scene loads
    // looking in the empty folder.
    const auto roots = engine::Resources::roots();
    engine::Resources::setRoots({(dir / "no-assets").string()});
    const bool started = ReplaySession::playFile(canal, "SHOWROOM");
    engine::Resources::setRoots(roots);
    EXPECT_FALSE(started);
    EXPECT_FALSE(ReplaySession::playing()) << "dropped, not left for the next race";
    EXPECT_EQ(engine::Log::countContaining("Replay: not played: its track CANAL does not load"), 1);
    EXPECT_NE(NoticeLine::text().find("cannot be loaded"), std::string::npos) << NoticeLine::text();
    // The player's next race is a race.
    ASSERT_TRUE(h.loadScene("CANAL"));
    h.runFrames(3);
    const MyPlayer* player = h.world().findScript<MyPlayer>();
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->replaying());
    std::filesystem::remove_all(dir);
}

}  // namespace
