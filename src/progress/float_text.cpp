#include "progress/float_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace floattext {

namespace {

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// Sign, digits with an optional point, optional exponent: the only number shapes accepted.
bool isDecimalNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

// For a number too large or too small for a float: true when its magnitude is at least 1
// (so it overflows rather than underflowing to zero).
bool magnitudeAtLeastOne(std::string_view s) {
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    long long scale = 0;  // decimal position of the first significant digit, + 1
    bool seenSignificant = false, afterPoint = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            afterPoint = true;
            continue;
        }
        if (!seenSignificant) {
            if (s[i] != '0') {
                seenSignificant = true;
                if (!afterPoint) ++scale;
            } else if (afterPoint) {
                --scale;
            }
        } else if (!afterPoint) {
            ++scale;
        }
    }
    if (!seenSignificant) return false;
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        const bool negative = s[i] == '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        for (; i < s.size(); ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    return scale + exponent > 0;
}

}  // namespace

bool read(std::string_view text, float& value) {
    const std::string_view s = trim(text);
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (s == "INF") return value = inf, true;
    if (s == "-INF") return value = -inf, true;
    // The invariant culture's own symbols are read too, in any letter case.
    std::string_view body = s;
    const bool negative = !body.empty() && body.front() == '-';
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
    if (equalsNoCase(body, "Infinity")) return value = negative ? -inf : inf, true;
    if (equalsNoCase(body, "NaN")) return value = std::numeric_limits<float>::quiet_NaN(), true;
    if (!isDecimalNumber(s)) return false;
    // from_chars takes no leading '+'.
    const std::string_view digits = s.front() == '+' ? s.substr(1) : s;
    float parsed = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed,
                                     std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too small a number reads as zero; too large a one is not a float and does not read.
        if (magnitudeAtLeastOne(s)) return false;
        value = negative ? -0.0f : 0.0f;
        return true;
    }
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
    value = parsed;
    return true;
}

std::string write(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";

    // The serializer's form (progress/encode_decode.h): seven digits if they read back, else
    // nine; to_chars' general form already drops trailing zeros and writes "1E+07", "1E-05".
    char buf[32];
    for (const int precision : {7, 9}) {
        const auto res =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
        std::string text(buf, res.ptr);
        float back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        if (back != value && precision == 7) continue;
        if (const std::size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
        return text;
    }
    return {};  // not reached: nine digits always read back
}

}  // namespace floattext
