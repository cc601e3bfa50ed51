// UTF-8 decoding and line breaking of the GUI text.
#include <gtest/gtest.h>

#include "engine/render/gles3/text_layout.h"

namespace {

using engine::gles3::decodeUtf8;
using engine::gles3::layoutLines;

TEST(TextLayout, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"abc", U"abc"},
        {"\xC4\x8C\xC4\x87", U"\u010C\u0107"},          // Č ć
        {"\xE2\x82\xAC", U"\u20AC"},                    // €
        {"\xF0\x9F\x9A\x97", U"\U0001F697"},            // four bytes
        {"a\xFFz", U"a\uFFFDz"},                        // stray byte
        {"a\xC4", U"a\uFFFD"},                          // truncated at the end
        {"\xC4z", U"\uFFFDz"},                          // missing continuation keeps the next letter
        {"\xC0\xAFx", U"\uFFFDx"},                       // overlong '/': one replacement
        {"\xED\xA0\x80", U"\uFFFD"},                    // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

TEST(TextLayout, BreaksLinesAtLineFeedsAndBetweenWords) {
    auto unit = [](char32_t) { return 1.0f; };
    auto text = [](const std::u32string& t, const engine::gles3::TextLine& l) { return t.substr(l.begin, l.end - l.begin); };
    struct Case {
        std::u32string in;
        float width;
        bool wrap;
        std::vector<std::u32string> lines;
    } cases[] = {
        {U"one two three", 100, false, {U"one two three"}},
        {U"one two three", 7, false, {U"one two three"}},          // no wrap: one long line
        {U"one two three", 7, true, {U"one two", U"three"}},
        {U"one\ntwo", 100, true, {U"one", U"two"}},
        {U"\nGEAR", 100, false, {U"", U"GEAR"}},                  // a leading line feed is an empty line
        {U"abcdefghij", 4, true, {U"abcd", U"efgh", U"ij"}},      // a word wider than the line
        {U"", 10, true, {U""}},
    };
    for (const Case& c : cases) {
        auto lines = layoutLines(c.in, c.width, c.wrap, unit);
        ASSERT_EQ(lines.size(), c.lines.size()) << std::string(c.in.begin(), c.in.end());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(text(c.in, lines[i]), c.lines[i]);
            EXPECT_FLOAT_EQ(lines[i].width, static_cast<float>(c.lines[i].size()));
        }
    }
}

}  // namespace
