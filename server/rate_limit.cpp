/*
 * Each call refills the key's bucket for the time since its last one, up to the burst, then tries
 * to spend a token.
 */
#include "rate_limit.h"

#include <algorithm>
#include <cmath>

bool RateLimit::take(const std::string& key, int& retryAfter) {
    if (rate_ <= 0.0) return true;  // no limit
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_);
    // Full buckets say nothing; drop them now and then so the table stays small.
    if (now - pruned_ > std::chrono::seconds(60)) {
        pruned_ = now;
        std::erase_if(buckets_, [&](const auto& kv) {
            return kv.second.tokens + std::chrono::duration<double>(now - kv.second.at).count() * rate_ >= burst_;
        });
    }
    // A new key starts with a full bucket; a known one is left as it was.
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * rate_);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // With 0.2 tokens at 0.5 per second, 0.8 / 0.5 = 1.6 becomes 2 seconds.
    retryAfter = std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / rate_)));
    return false;
}
