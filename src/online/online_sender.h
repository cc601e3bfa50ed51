#pragma once
// The sender's thread and what it shares with the frame thread: work handed over (races to
// send, a name to register, a board, rivals or tape to fetch) and answers handed back, under
// one mutex. The thread holds no store: what it needs comes with the work.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/online_answers.h"
#include "online/online_tables.h"

namespace online {

struct SendResult {
    enum class Kind {
        Registered,    // `registration` holds the new account
        NameRefused,   // the service will not take the name (`why`)
        Ranked,        // `ranked`; `board` holds that car and track's board when it came
        Refused,       // the run was refused (`why`): it goes from the outbox
        Unauthorized,  // the token is not known: register again, keep the run
        Unreachable,   // no usable answer (`why`): keep the run, try later
        Board, Rivals, Tape,  // `ok`, `runs` / `tape`
    } kind = Kind::Unreachable;
    std::int64_t outboxId = 0;
    std::string why;
    std::optional<Registration> registration;
    std::string name;
    std::optional<Ranked> ranked;
    std::optional<std::vector<BoardRun>> board;
    bool ok = false;
    std::vector<BoardRun> runs;
    std::vector<std::uint8_t> tape;
    std::int64_t runId = 0;
};

struct Query {
    std::string path;  // with its query, from the address's root
    std::int64_t runId = 0;
    std::string token;  // sent when not empty (the rivals leave the player's own runs out)
};

// `v` percent-encoded for a query string.
std::string queryValue(const std::string& v);

class Sender {
public:
    explicit Sender(std::string server);
    ~Sender();  // stops and joins

    // All under the lock, from the frame thread.
    void setToken(std::string token);
    void registerName(std::string name);
    void queue(OutboxRow row);
    void ask(SendResult::Kind kind, Query q);  // Board, Rivals or Tape
    std::vector<SendResult> take();
    void setRetryDelay(double first, double longest);
    void stop();

private:
    void run();
    SendResult sendRun(const OutboxRow& row, const std::string& token, const std::string& name);
    SendResult registerPlayer(const std::string& name);
    SendResult fetch(SendResult::Kind kind, const Query& q);

    const std::string server_;
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> stop_{false};
    std::string token_, name_;
    bool wantRegistration_ = false;
    std::deque<OutboxRow> outbox_;
    std::optional<Query> board_, rivals_, tape_;
    std::vector<SendResult> results_;
    double retryFirst_ = 2.0, retryLongest_ = 30.0, retry_ = 0.0;
    std::thread thread_;
};

}  // namespace online
