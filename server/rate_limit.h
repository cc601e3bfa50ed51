#pragma once
// Token buckets by key (an address, a player): `burst` requests at once, refilled at `perSecond`.
// Kept in this process only: with several servers behind a balancer each counts its own.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    RateLimit(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}
    // True when the request may go; otherwise `retryAfter` says in how many seconds it could.
    bool take(const std::string& key, int& retryAfter);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    double rate_, burst_;
    std::mutex m_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::chrono::steady_clock::time_point pruned_ = std::chrono::steady_clock::now();
};
