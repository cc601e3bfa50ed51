#pragma once
// The online side's tables in the game's store file, beside the preference rows and on the
// store's own connection (so they join an open PrefTransaction), used on the frame thread
// only:
//   online_outbox   finished races' tapes waiting to be sent (a kill loses none of them)
//   online_account  the player's id and token per service address (the token is never logged)
//   online_answers  what the service said of each sent race (world rank, or why refused)
//   online_bests    per service, car and track: the world best and the player's rank
// One set of tables of the store's common kind (progress/sql_table.h): versioned together,
// made by the first write, a table of another shape set aside and made anew, so a bad
// table costs no preference.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace online {

struct OutboxRow {
    std::int64_t id = 0;
    int car = 0;
    std::string track;
    std::vector<std::uint8_t> tape;
};

struct Account {
    std::int64_t playerId = 0;
    std::string name;
    std::string token;
};

struct Answer {
    std::int64_t outboxId = 0;
    bool accepted = false;
    int rank = 0;
    int etMs = 0, rtMs = 0;
    double trapKmh = 0.0;
    std::int64_t runId = 0;
    std::string refusal;  // why, when not accepted
};

struct WorldBest {
    int car = 0;
    std::string track;
    int worldEtMs = 0;
    std::string worldPlayer;
    int myRank = 0;   // 0: not on the board
    int myEtMs = 0;
};

class Tables {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kOutboxKeep = 200;  // the oldest queued races go past this

    // The outbox; each write one transaction (or part of the open PrefTransaction).
    // The new row's id, 0 when it could not be written (store in memory only).
    static std::int64_t queue(int car, const std::string& track, const std::vector<std::uint8_t>& tape);
    static std::vector<OutboxRow> queued(int limit);
    static void remove(std::int64_t outboxId);
    static int queuedCount();

    static std::optional<Account> account(const std::string& server);
    static void setAccount(const std::string& server, const Account& a);
    static void forgetAccount(const std::string& server);

    static void keepAnswer(const Answer& a);
    static std::optional<Answer> answer(std::int64_t outboxId);

    static void keepBest(const std::string& server, const WorldBest& b);
    static std::vector<WorldBest> bests(const std::string& server);

    // Makes the store know the tables as the game's own (done when this file is linked).
    static void declareTables();
};

}  // namespace online
