/*
 * Turns the online service's JSON answers into checked values. Each reader parses the body into an
 * object and takes its fields through helpers that test type and range; a missing or bad required
 * field rejects the whole answer, so the caller gets a complete result or nullopt. Texts pass
 * through cleanText() to limit their length and replace control characters. readRefusal() differs:
 * it falls back to a fixed phrase.
 */
#include "online/online_answers.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace online {

namespace {

using json = nlohmann::json;

// Parsed without exceptions; depth and size are bounded by the answer's size cap.
std::optional<json> parse(std::string_view body) {
    // The last argument turns off exceptions: bad JSON comes back as a discarded value. A bare
    // array or number is refused too, since the readers look fields up by key.
    json j = json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Bounds are inclusive, and `out` is written only on success. A number written as 5.0 is a float
// in JSON terms and fails. `hi` must not be negative, because it is cast to unsigned for the first
// comparison.
bool readInt(const json& j, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    // Unsigned numbers beyond int64 read as negative through get<int64>: checked first.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return false;
    const std::int64_t v = it->get<std::int64_t>();
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool readInt(const json& j, const char* key, int lo, int hi, int& out) {
    std::int64_t v = 0;
    if (!readInt(j, key, lo, hi, v)) return false;
    // The cast loses nothing: the value already lies between two int bounds.
    out = static_cast<int>(v);
    return true;
}

bool readNumber(const json& j, const char* key, double lo, double hi, double& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool readText(const json& j, const char* key, std::size_t max, std::string& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    // Long text is shortened, not refused; only a missing field or another type fails.
    out = cleanText(it->get_ref<const std::string&>(), max);
    return true;
}

constexpr std::int64_t kMaxId = std::numeric_limits<std::int64_t>::max();
constexpr int kMaxMs = 10 * 60 * 1000;  // ten minutes: no quarter mile takes longer
constexpr int kMaxRank = 100000000;

}  // namespace

// `max` counts bytes, not characters, and a character of several bytes is never split: a two-byte
// letter with max 1 gives an empty text.
std::string cleanText(std::string_view text, std::size_t max) {
    std::string out;
    out.reserve(std::min(text.size(), max));
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Length of this UTF-8 character; a broken sequence becomes one '?'.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length test comes first, so the loop below cannot read past the end of a cut-off
        // character.
        bool ok = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!ok) n = 1;
        const std::size_t add = ok ? n : 1;
        // Stops at the first character that does not fit, even if a shorter one follows, so the
        // result is an unbroken beginning of the text.
        if (out.size() + add > max) break;
        if (!ok) out += '?';
        else if (n == 1) out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
        else out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::optional<Registration> readRegistration(std::string_view body) {
    const auto j = parse(body);
    if (!j) return std::nullopt;
    Registration r;
    const auto t = j->find("token");
    if (!readInt(*j, "player_id", 0, kMaxId, r.playerId) || t == j->end() || !t->is_string()) return std::nullopt;
    r.token = t->get<std::string>();
    // The token is refused when unsuitable instead of being cleaned, since a changed token would
    // no longer be the one issued.
    if (r.token.size() < 16 || r.token.size() > 256) return std::nullopt;
    for (const char c : r.token)
        if (c <= 0x20 || c >= 0x7F) return std::nullopt;  // it goes into a header line
    return r;
}

std::optional<Ranked> readRanked(std::string_view body) {
    const auto j = parse(body);
    if (!j) return std::nullopt;
    Ranked r;
    // The chain stops at the first field that fails, and the partly filled record is thrown away.
    // Unlike in a list, the rank is required here.
    if (!readInt(*j, "run_id", 0, kMaxId, r.runId) || !readInt(*j, "car", 0, 1000, r.car) ||
        !readText(*j, "track", kMaxText, r.track) || !readInt(*j, "et_ms", 0, kMaxMs, r.etMs) ||
        !readInt(*j, "rt_ms", -kMaxMs, kMaxMs, r.rtMs) || !readNumber(*j, "trap_kmh", 0.0, 10000.0, r.trapKmh) ||
        !readInt(*j, "rank", 1, kMaxRank, r.rank))
        return std::nullopt;
    return r;
}

std::string readRefusal(std::string_view body) {
    const auto j = parse(body);
    std::string why;
    // A body that is not JSON, such as a proxy's error page, or an empty reason ends at the fixed
    // phrase below.
    if (j && readText(*j, "error", kMaxReason, why) && !why.empty()) return why;
    return "no reason given";
}

std::optional<std::vector<BoardRun>> readRuns(std::string_view body) {
    const auto j = parse(body);
    if (!j) return std::nullopt;
    const auto runs = j->find("runs");
    // An empty array is valid and gives an empty list, which the caller can tell from nullopt.
    if (runs == j->end() || !runs->is_array()) return std::nullopt;
    std::vector<BoardRun> out;
    for (const json& row : *runs) {
        // Rows beyond the limit are neither read nor checked, whereas one bad row before it
        // rejects the whole list.
        if (out.size() == kMaxRows) break;
        if (!row.is_object()) return std::nullopt;
        BoardRun b;
        // A rivals list may leave the rank out (0); a rank that is there must be one.
        if ((row.contains("rank") && !readInt(row, "rank", 1, kMaxRank, b.rank)) ||
            !readText(row, "player", kMaxText, b.player) ||
            !readInt(row, "car", 0, 1000, b.car) || !readText(row, "track", kMaxText, b.track) ||
            !readInt(row, "et_ms", 0, kMaxMs, b.etMs) || !readInt(row, "rt_ms", -kMaxMs, kMaxMs, b.rtMs) ||
            !readNumber(row, "trap_kmh", 0.0, 10000.0, b.trapKmh) || !readInt(row, "run_id", 0, kMaxId, b.runId))
            return std::nullopt;
        // When it was sent is only shown: a number or a text both do, its absence too.
        if (const auto s = row.find("submitted"); s != row.end()) {
            // Any other type leaves the field at its default and does not reject the row.
            if (s->is_string()) b.submitted = cleanText(s->get_ref<const std::string&>(), kMaxText);
            else if (s->is_number_integer()) b.submitted = std::to_string(s->get<std::int64_t>());
        }
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace online
