/*
 * Runs the network side on one thread. Callers leave work in members guarded by m_ and notify cv_;
 * run() picks one piece at a time, copies what it needs and releases m_ for the request. Outcomes
 * come back as SendResults that the caller collects with take(). Screen fetches go out whenever
 * asked, while registration and queued races share one retry time. Races also need a token, so the
 * queue stands still until setToken() or a registration supplies one.
 */
#include "online/online_sender.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <nlohmann/json.hpp>

#include "online/http_client.h"

namespace online {

namespace {

using Clock = std::chrono::steady_clock;

// Answers taken as final for the data sent, so the name or run is given up. A 500, by contrast,
// leaves the kind at Unreachable and is tried again.
bool isRefusal(int status) { return status == 400 || status == 409 || status == 413 || status == 422; }


}  // namespace

std::string queryValue(const std::string& v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : v) {
        // A negative char is undefined for isalnum and would give a negative index into hex. The
        // two UTF-8 bytes of é, C3 A9, come out as %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Started in the body, once the members run() uses have been constructed.
Sender::Sender(std::string server) : server_(std::move(server)) { thread_ = std::thread([this] { run(); }); }

Sender::~Sender() { stop(); }

// Setting the flag under m_ keeps it from falling between run()'s check and its wait, where the
// notify would be lost and join() would hang. The joinable test allows a second call from the
// destructor.
void Sender::stop() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Sender::setToken(std::string token) {
    std::lock_guard lock(m_);
    token_ = std::move(token);
    cv_.notify_all();
}

void Sender::registerName(std::string name) {
    std::lock_guard lock(m_);
    name_ = std::move(name);
    wantRegistration_ = true;
    cv_.notify_all();
}

void Sender::queue(OutboxRow row) {
    std::lock_guard lock(m_);
    outbox_.push_back(std::move(row));
    cv_.notify_all();
}

// Each kind has one slot, so a newer query overwrites one still waiting. A request already under
// way is not recalled.
void Sender::ask(SendResult::Kind kind, Query q) {
    std::lock_guard lock(m_);
    (kind == SendResult::Kind::Board ? board_ : kind == SendResult::Kind::Rivals ? rivals_ : tape_) = std::move(q);
    cv_.notify_all();
}

std::vector<SendResult> Sender::take() {
    std::lock_guard lock(m_);
    std::vector<SendResult> out;
    out.swap(results_);
    return out;
}

void Sender::setRetryDelay(double first, double longest) {
    std::lock_guard lock(m_);
    retryFirst_ = first;
    retryLongest_ = longest;
}

void Sender::run() {
    std::unique_lock lock(m_);
    auto retryAt = Clock::now();
    while (!stop_) {
        const bool canSend = Clock::now() >= retryAt;
        const bool registration = wantRegistration_ && token_.empty() && canSend;
        const bool sending = !outbox_.empty() && !token_.empty() && canSend;
        if (!registration && !sending && !board_ && !rivals_ && !tape_) {
            // Work held back by the pause alone sleeps until it ends; otherwise the thread sleeps
            // until notified. The loop then checks everything again, so a spurious wake does no
            // harm.
            const bool waitingToRetry = (!outbox_.empty() && !token_.empty()) || (wantRegistration_ && token_.empty());
            if (waitingToRetry && !canSend) cv_.wait_until(lock, retryAt);
            else cv_.wait(lock);
            continue;
        }
        SendResult r;
        // What the player waits for on a screen goes first, then the account, then the queue.
        if (tape_ || board_ || rivals_) {
            auto& slot = tape_ ? tape_ : board_ ? board_ : rivals_;
            const auto kind = tape_ ? SendResult::Kind::Tape : board_ ? SendResult::Kind::Board : SendResult::Kind::Rivals;
            // Copied and the slot emptied before unlocking, so an ask() made during the request
            // fills it afresh. A failed fetch is not repeated.
            const Query q = *slot;
            slot.reset();
            lock.unlock();
            r = fetch(kind, q);
        } else if (registration) {
            const std::string name = name_;
            lock.unlock();
            r = registerPlayer(name);
            lock.lock();
            // Without a usable answer the wish stays and is tried after the pause; a refused name
            // waits for another registerName().
            if (r.kind != SendResult::Kind::Unreachable) wantRegistration_ = false;
            if (r.kind == SendResult::Kind::Registered) token_ = r.registration->token;
            lock.unlock();
        } else {
            // Copied because queue() may change the deque while the lock is open, and left at the
            // front so a failed send keeps its place.
            const OutboxRow row = outbox_.front();
            const std::string token = token_, name = name_;
            lock.unlock();
            r = sendRun(row, token, name);
            lock.lock();
            const bool answered = r.kind == SendResult::Kind::Ranked || r.kind == SendResult::Kind::Refused;
            if (answered && !outbox_.empty() && outbox_.front().id == row.id) outbox_.pop_front();
            // An unknown token is dropped here at once, so the queue waits for the new one.
            if (r.kind == SendResult::Kind::Unauthorized) token_.clear();
            lock.unlock();
        }
        lock.lock();
        // With the default limits a failed send waits 2 s, then 4, 8, 16 and 30, as 32 is cut to
        // 30. A failed registration, known by its outboxId of 0, waits the first delay without
        // doubling.
        if (r.kind == SendResult::Kind::Unreachable && r.outboxId != 0) {
            retry_ = retry_ == 0.0 ? retryFirst_ : std::min(retry_ * 2.0, retryLongest_);
            retryAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(retry_));
        } else if (r.kind != SendResult::Kind::Unreachable) {
            retry_ = 0.0;
        } else if (r.kind == SendResult::Kind::Unreachable && r.outboxId == 0 && wantRegistration_) {
            retryAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(retryFirst_));
        }
        if (!stop_) results_.push_back(std::move(r));
    }
}

SendResult Sender::registerPlayer(const std::string& name) {
    HttpRequest q;
    q.method = "POST";
    q.url = server_ + "/v1/players";
    q.contentType = "application/json";
    q.body = nlohmann::json{{"name", name}}.dump();
    q.maxAnswerBytes = 4096;
    const HttpAnswer a = send(q, stop_);
    // The kind starts as Unreachable, so a branch that sets none means try again.
    SendResult r;
    r.name = name;
    if (a.status == 201 || a.status == 200) {
        r.registration = readRegistration(a.body);
        r.kind = r.registration ? SendResult::Kind::Registered : SendResult::Kind::Unreachable;
        if (!r.registration) r.why = "the service's answer to the new player could not be read";
    } else if (isRefusal(a.status)) {
        r.kind = SendResult::Kind::NameRefused;
        r.why = readRefusal(a.body);
    } else {
        r.why = a.reached() ? "the service answered " + std::to_string(a.status) : a.failure;
    }
    return r;
}

SendResult Sender::sendRun(const OutboxRow& row, const std::string& token, const std::string& name) {
    HttpRequest q;
    q.method = "POST";
    q.url = server_ + "/v1/runs";
    q.token = token;
    q.body.assign(row.tape.begin(), row.tape.end());
    q.maxAnswerBytes = 4096;
    const HttpAnswer a = send(q, stop_);
    SendResult r;
    r.outboxId = row.id;
    if (a.status == 201 || a.status == 200) {
        r.ranked = readRanked(a.body);
        if (!r.ranked) {
            r.why = "the service's answer to a run could not be read";
            return r;  // Unreachable: sent again later
        }
        r.kind = SendResult::Kind::Ranked;
        // The board of that car and track, for the world best and the player's place on it.
        HttpRequest b;
        // Car and track come from the service's answer, not from the row. If this second request
        // fails, board stays empty and the run still counts as ranked.
        b.url = server_ + "/v1/leaderboard?car=" + std::to_string(r.ranked->car) + "&track=" + queryValue(r.ranked->track) + "&limit=100";
        const HttpAnswer ba = send(b, stop_);
        if (ba.status == 200) r.board = readRuns(ba.body);
        r.name = name;
    } else if (a.status == 401 || a.status == 403) {
        r.kind = SendResult::Kind::Unauthorized;
        r.why = "the service does not know this player";
    } else if (isRefusal(a.status)) {
        r.kind = SendResult::Kind::Refused;
        r.why = readRefusal(a.body);
    } else {
        r.why = a.reached() ? "the service answered " + std::to_string(a.status) : a.failure;
    }
    return r;
}

SendResult Sender::fetch(SendResult::Kind kind, const Query& q) {
    HttpRequest h;
    h.url = server_ + q.path;
    h.token = q.token;
    h.maxAnswerBytes = kind == SendResult::Kind::Tape ? 4096 : 256 * 1024;
    const HttpAnswer a = send(h, stop_);
    SendResult r;
    // Set whatever the outcome: a failure keeps its own kind with ok false, and run() starts no
    // pause for it.
    r.kind = kind;
    r.runId = q.runId;
    if (a.status != 200) {
        r.why = a.reached() ? "the service answered " + std::to_string(a.status) : a.failure;
        return r;
    }
    if (kind == SendResult::Kind::Tape) {
        r.tape.assign(a.body.begin(), a.body.end());
        r.ok = true;
    } else if (auto runs = readRuns(a.body)) {
        r.runs = std::move(*runs);
        r.ok = true;
    } else {
        r.why = "the service's list could not be read";
    }
    return r;
}

}  // namespace online
