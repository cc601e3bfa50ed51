// The service's answers read as untrusted data: every field checked for its type and range,
// texts bounded and cleaned, a bad row spoiling the whole answer.
// GCC 12 warns falsely of overlapping copies in "literal" + std::string (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <gtest/gtest.h>

#include <string>

#include "online/online_answers.h"

using namespace online;

namespace {

// The ranked tests edit this answer one piece at a time. It must stay valid and keep this exact
// spelling and spacing, because replaced() looks its parts up as literal text.
const std::string kRanked =
    R"({"run_id": 7, "car": 3, "track": "CITY", "et_ms": 13837, "rt_ms": 240, "trap_kmh": 193.2, "rank": 2})";

// Swaps the first occurrence only. `from` has to be in `s`: otherwise find() gives npos and
// replace() throws std::out_of_range, so a case that no longer matches the base text fails loudly
// instead of testing an unchanged answer.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}

}  // namespace

TEST(OnlineAnswers, RankedReadsEveryField) {
    const auto r = readRanked(kRanked);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->runId, 7);
    EXPECT_EQ(r->car, 3);
    EXPECT_EQ(r->track, "CITY");
    EXPECT_EQ(r->etMs, 13837);
    EXPECT_EQ(r->rtMs, 240);
    EXPECT_DOUBLE_EQ(r->trapKmh, 193.2);
    EXPECT_EQ(r->rank, 2);
}

// Each case spoils a single field of an answer that is otherwise accepted, so the refusal can come
// from nothing else. Type counts as well as value: 2.0 is no rank although it is whole.
// 18446744073709551615 is 2^64 - 1, too big for a signed 64-bit id. The last case takes the comma
// out with the field, so the JSON stays well formed and just lacks a rank.
TEST(OnlineAnswers, RankedRefusesEachBadField) {
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {R"("run_id": 7)", R"("run_id": "7")"},          {R"("run_id": 7)", R"("run_id": -1)"},
        {R"("run_id": 7)", R"("run_id": 18446744073709551615)"},
        {R"("car": 3)", R"("car": 3.5)"},                 {R"("car": 3)", R"("car": 1001)"},
        {R"("track": "CITY")", R"("track": 5)"},          {R"("et_ms": 13837)", R"("et_ms": 600001)"},
        {R"("et_ms": 13837)", R"("et_ms": null)"},        {R"("rt_ms": 240)", R"("rt_ms": [240])"},
        {R"("trap_kmh": 193.2)", R"("trap_kmh": "fast")"}, {R"("trap_kmh": 193.2)", R"("trap_kmh": 1e300)"},
        {R"("rank": 2)", R"("rank": 0)"},                 {R"("rank": 2)", R"("rank": 2.0)"},
        {R"(, "rank": 2)", ""},
    };
    for (const auto& c : cases) EXPECT_FALSE(readRanked(replaced(kRanked, c.from, c.to))) << c.to;
    // The ends of each range are taken.
    EXPECT_TRUE(readRanked(replaced(kRanked, R"("et_ms": 13837)", R"("et_ms": 600000)")));
    // A reaction time may be negative, and its range reaches as far below zero as -600000. Rank
    // starts at 1; the 0 in the table above is refused.
    EXPECT_TRUE(readRanked(replaced(kRanked, R"("rt_ms": 240)", R"("rt_ms": -600000)")));
    EXPECT_TRUE(readRanked(replaced(kRanked, R"("rank": 2)", R"("rank": 1)")));
    // Broken JSON and valid JSON that is no object both end in an empty result, not in an
    // exception.
    for (const char* junk : {"", "not json", "[1,2]", "{", "null", "\"text\""}) EXPECT_FALSE(readRanked(junk)) << junk;
}

TEST(OnlineAnswers, TextsAreBoundedAndCleaned) {
    // Length is treated unlike a number out of range: the text is cut to kMaxText and the answer
    // is still accepted.
    const auto huge = readRanked(replaced(kRanked, "\"CITY\"", "\"" + std::string(100000, 'X') + "\""));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->track.size(), kMaxText);
    EXPECT_EQ(cleanText("a\nb\tc\x7f", 10), "a b c ");
    // The literal is split because a hex escape takes in all hex digits that follow, and the 'a'
    // would become part of it.
    EXPECT_EQ(cleanText("\xC5\xBE" "a", 10), "\xC5\xBE" "a");  // whole characters kept
    // The limit counts bytes. Each character here takes two, so with 3 allowed the second would
    // end at byte 4 and is dropped whole.
    EXPECT_EQ(cleanText("\xC5\xBE\xC5\xBE", 3), "\xC5\xBE");    // never half a character
    EXPECT_EQ(cleanText("a\xC5", 10), "a?");                      // a broken one marked
    EXPECT_EQ(cleanText("\xFF" "b", 10), "?b");
    EXPECT_EQ(readRefusal(R"({"error": "presses too close\u0000together"})"), "presses too close together");
    EXPECT_EQ(readRefusal(R"({"error": 42})"), "no reason given");
    EXPECT_EQ(readRefusal("<html>"), "no reason given");
}

// A token is refused where other texts would be cut or cleaned, since an altered token would no
// longer be the one issued. The accepted lengths run from 16 to 256, tested at both ends and one
// step outside.
TEST(OnlineAnswers, RegistrationTokenMustFitAHeaderLine) {
    const std::string ok = R"({"player_id": 4, "name": "Ana", "token": ")" + std::string(64, 'a') + "\"}";
    const auto r = readRegistration(ok);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->playerId, 4);
    EXPECT_EQ(r->token, std::string(64, 'a'));
    // The doubled backslashes leave \r\n as JSON escapes, so the line break exists only after
    // parsing: the check has to look at the decoded token.
    for (const std::string& token : {std::string(15, 'a'), std::string(257, 'a'), std::string(32, 'a') + "\\r\\nX: y",
                                     std::string(32, 'a') + " b"})
        EXPECT_FALSE(readRegistration(R"({"player_id": 4, "token": ")" + token + "\"}")) << token;
    EXPECT_TRUE(readRegistration(R"({"player_id": 4, "token": ")" + std::string(16, 'a') + "\"}"));
    EXPECT_TRUE(readRegistration(R"({"player_id": 4, "token": ")" + std::string(256, 'a') + "\"}"));
    EXPECT_FALSE(readRegistration(R"({"player_id": "4", "token": ")" + std::string(64, 'a') + "\"}"));
    EXPECT_FALSE(readRegistration(R"({"token": ")" + std::string(64, 'a') + "\"}"));
}

TEST(OnlineAnswers, RunsListIsReadWholeOrNotAtAll) {
    const std::string row =
        R"({"rank": 1, "player": "Ana", "car": 0, "track": "CITY", "et_ms": 13000, "rt_ms": 200, "trap_kmh": 190.5, "run_id": 9, "submitted": 1700000000})";
    const auto one = readRuns(R"({"runs": [)" + row + "]}");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].player, "Ana");
    // Sent as a number, handed on as text.
    EXPECT_EQ((*one)[0].submitted, "1700000000");
    EXPECT_EQ((*one)[0].runId, 9);
    // A rivals row may leave the rank out; a rank that is there must be one.
    const auto noRank = readRuns(R"({"runs": [)" + replaced(row, R"("rank": 1, )", "") + "]}");
    ASSERT_TRUE(noRank);
    // 0 can stand for "no rank" because real ranks start at 1.
    EXPECT_EQ((*noRank)[0].rank, 0);
    EXPECT_FALSE(readRuns(R"({"runs": [)" + replaced(row, R"("rank": 1)", R"("rank": "1")") + "]}"));
    // A good row followed by one that is no object: the good one is not returned alone.
    EXPECT_FALSE(readRuns(R"({"runs": [)" + row + ", 5]}"));
    EXPECT_FALSE(readRuns(R"({"runs": [)" + row + ", " + replaced(row, R"("player": "Ana")", R"("player": null)") + "]}"));
    EXPECT_FALSE(readRuns(R"({"runs": {}})"));
    EXPECT_FALSE(readRuns(R"({"rows": []})"));
    // More rows than are ever shown: the rest are left out.
    std::string many = R"({"runs": [)";
    // Too many rows is no error, unlike a bad row: the list is cut at kMaxRows. The comma goes
    // before each row but the first.
    for (std::size_t i = 0; i < kMaxRows + 20; ++i) many += (i ? "," : "") + row;
    const auto cut = readRuns(many + "]}");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), kMaxRows);
}
