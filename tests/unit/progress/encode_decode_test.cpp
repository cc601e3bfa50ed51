// The stored list documents: the exact text the .NET serializer writes, what it accepts on
// reading, what does not decode, and round trips of every field and every float bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "progress/encode_decode.h"
#include "progress/items.h"

namespace {

// Passed as the second argument of StringToObject, where their type selects which kind of list is
// decoded.
const std::vector<GameItem> kNoItems;
const std::vector<CarObject> kNoCars;

// Comparing the bits tells -0 from 0, which == does not, and lets a NaN match an identical NaN.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Field by field, with floats compared bit for bit (so -0 and 0 differ).
void ExpectSameItem(const GameItem& a, const GameItem& b) {
    EXPECT_EQ(a.itemID, b.itemID);
    EXPECT_EQ(a.autoID, b.autoID);
    EXPECT_EQ(a.itemName, b.itemName);
    EXPECT_EQ(bits(a.color.r), bits(b.color.r));
    EXPECT_EQ(bits(a.color.g), bits(b.color.g));
    EXPECT_EQ(bits(a.color.b), bits(b.color.b));
    EXPECT_EQ(bits(a.color.a), bits(b.color.a));
    EXPECT_EQ(bits(a.performanceGain), bits(b.performanceGain));
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.installed, b.installed);
    EXPECT_EQ(a.decal_ID, b.decal_ID);
    EXPECT_EQ(a.spoiler_ID, b.spoiler_ID);
    EXPECT_EQ(a.multipleType, b.multipleType);
}

// What the serializer writes for white and TURBO of car 1 and black of car 10.
const char* const kThreeItems =
    R"(<?xml version="1.0" encoding="utf-16"?>
<ArrayOfGameItem xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <GameItem>
    <itemID>2011</itemID>
    <autoID>1</autoID>
    <itemName>white</itemName>
    <color>
      <r>1</r>
      <g>1</g>
      <b>1</b>
      <a>1</a>
    </color>
    <performanceGain>0</performanceGain>
    <type>color</type>
    <installed>false</installed>
    <decal_ID>0</decal_ID>
    <spoiler_ID>0</spoiler_ID>
    <multipleType>false</multipleType>
  </GameItem>
  <GameItem>
    <itemID>3031</itemID>
    <autoID>1</autoID>
    <itemName>TURBO</itemName>
    <color>
      <r>0</r>
      <g>0</g>
      <b>0</b>
      <a>0</a>
    </color>
    <performanceGain>5</performanceGain>
    <type>parts</type>
    <installed>false</installed>
    <decal_ID>0</decal_ID>
    <spoiler_ID>0</spoiler_ID>
    <multipleType>true</multipleType>
  </GameItem>
  <GameItem>
    <itemID>20010</itemID>
    <autoID>10</autoID>
    <itemName>black</itemName>
    <color>
      <r>0.1</r>
      <g>0.1</g>
      <b>0.1</b>
      <a>1</a>
    </color>
    <performanceGain>0</performanceGain>
    <type>color</type>
    <installed>false</installed>
    <decal_ID>0</decal_ID>
    <spoiler_ID>0</spoiler_ID>
    <multipleType>false</multipleType>
  </GameItem>
</ArrayOfGameItem>)";

// Used both as the expected output and as input, so spacing and element order count: two spaces
// per level, owned before carID, and no line break after the closing tag.
const char* const kTwoCars =
    R"(<?xml version="1.0" encoding="utf-16"?>
<ArrayOfCarObject xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <CarObject>
    <owned>true</owned>
    <carID>1</carID>
  </CarObject>
  <CarObject>
    <owned>true</owned>
    <carID>2</carID>
  </CarObject>
</ArrayOfCarObject>)";

// The records behind the long text above, in its order: 2011, 3031 and 20010. A change to these
// catalogue entries has to be carried into that text.
std::vector<GameItem> threeItems() {
    const Items it;
    return {it.color(1, 1), it.partsPerformance(1, 3), it.color(10, 0)};
}

TEST(EncodeDecode, WritesExactlyWhatTheSerializerWrites) {
    EXPECT_EQ(EncodeDecode::ObjectToString(threeItems()), kThreeItems);
    EXPECT_EQ(EncodeDecode::ObjectToString(std::vector<CarObject>{{true, 1}, {true, 2}}), kTwoCars);
    // An empty list is a single self-closing root, with both namespace declarations still in
    // place.
    EXPECT_EQ(EncodeDecode::ObjectToString(kNoItems),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<ArrayOfGameItem "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />");
    EXPECT_EQ(EncodeDecode::ObjectToString(kNoCars),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<ArrayOfCarObject "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />");
}

TEST(EncodeDecode, WritesStringsEscapedAndAnEmptyStringAsAnEmptyElement) {
    // What a document cannot hold (NUL, other control characters, surrogates, malformed
    // UTF-8, U+FFFE) is written as U+FFFD and reads back as such; the rest reads back as it was.
    const std::string fffd = "\xef\xbf\xbd";
    // What goes into itemName, the element expected in the document, and what the document gives
    // back; the last differs from the first where characters had to be replaced.
    struct Case {
        std::string text;
        std::string element;
        std::string readBack;
    };
    // The number of replacement characters matters: an encoded surrogate of three bytes becomes
    // one, while an overlong form becomes one per byte, so \xc0\xaf gives two and \xe0\x80\xaf
    // three. A carriage return is written as a reference because XML parsers turn a raw one into a
    // line feed. Texts with a NUL carry their length, since the literal alone would end there.
    const Case cases[] = {
        {"", "<itemName />", ""},
        {"a<b&c>d\"e'f", "<itemName>a&lt;b&amp;c&gt;d\"e'f</itemName>", "a<b&c>d\"e'f"},
        {"two\nlines\tand tab", "<itemName>two\nlines\tand tab</itemName>", "two\nlines\tand tab"},
        {"cr\r", "<itemName>cr&#xD;</itemName>", "cr\r"},
        {"\xc5\xa1ibica \xf0\x9f\x8f\x81", "<itemName>\xc5\xa1ibica \xf0\x9f\x8f\x81</itemName>",
         "\xc5\xa1ibica \xf0\x9f\x8f\x81"},
        {std::string("a\0b", 3), "<itemName>a" + fffd + "b</itemName>", "a" + fffd + "b"},
        {std::string("\x01\x1f", 2), "<itemName>" + fffd + fffd + "</itemName>", fffd + fffd},
        {"lone \xed\xa0\x80 surrogate", "<itemName>lone " + fffd + " surrogate</itemName>",
         "lone " + fffd + " surrogate"},
        {"bad \xff byte, cut \xc5", "<itemName>bad " + fffd + " byte, cut " + fffd + "</itemName>",
         "bad " + fffd + " byte, cut " + fffd},
        {"overlong \xc0\xaf and \xe0\x80\xaf", "<itemName>overlong " + fffd + fffd + " and " + fffd +
                                                    fffd + fffd + "</itemName>",
         "overlong " + fffd + fffd + " and " + fffd + fffd + fffd},
        {"\xef\xbf\xbe", "<itemName>" + fffd + "</itemName>", fffd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        GameItem g;
        g.itemName = c.text;
        const std::string doc = EncodeDecode::ObjectToString(std::vector<GameItem>{g});
        // The line break and four spaces in the search also pin the element to its own line at
        // field depth.
        EXPECT_NE(doc.find("\n    " + c.element + "\n"), std::string::npos) << doc;
        std::vector<GameItem> back;
        ASSERT_TRUE(EncodeDecode::TryStringToObject(doc, back));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].itemName, c.readBack);
    }
}

TEST(EncodeDecode, ReadsWhatADocumentCannotHoldAsReplacementCharacters) {
    // Older stores wrote NUL as "&#x0;"; a reference to a surrogate or raw malformed UTF-8
    // would otherwise come through as malformed UTF-8.
    const std::string fffd = "\xef\xbf\xbd";
    // References are decoded once: &amp;#x0; yields the five characters &#x0; and no replacement
    // character. &#xD; stays, because a carriage return is a control character that XML allows.
    const std::pair<std::string, std::string> cases[] = {
        {"a&#x0;b&#0000;c", "a" + fffd + "b" + fffd + "c"},
        {"&#xD800;|&#xDFFF;", fffd + "|" + fffd},
        {"raw \xff and \xed\xa0\x80", "raw " + fffd + " and " + fffd},
        {"&#x1;&#xD;&#x41;", fffd + "\rA"},
        {"&#x10;&amp;#x0;", fffd + "&#x0;"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::vector<GameItem> out;
        std::string error;
        ASSERT_TRUE(EncodeDecode::TryStringToObject(
            "<ArrayOfGameItem><GameItem><itemName>" + text + "</itemName><autoID>7</autoID>"
            "</GameItem></ArrayOfGameItem>", out, &error)) << error;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].itemName, expected);
        // The field after the odd text must still be read, so a replacement does not end the
        // record early.
        EXPECT_EQ(out[0].autoID, 7);
    }
}

TEST(EncodeDecode, FloatsAreWrittenAsTheSerializerWritesThem) {
    struct Case {
        float value;
        const char* text;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Pi at seven digits is 3.141593, which reads back as another float, so nine are written. 1e7
    // manages with seven, and its exponent 7 reaches that precision, so it becomes 1E+07; 12345678
    // needs nine, so the same exponent 7 stays below the limit and plain digits are kept. Trailing
    // zeros are dropped, which turns 0.1000000 into 0.1.
    const Case cases[] = {
        // Seven digits when they read back, else nine.
        {3.14159274f, "3.14159274"},
        {1.0f / 3.0f, "0.333333343"},
        {123456.789f, "123456.789"},
        {1.00000012f, "1.00000012"},
        {123456789.0f, "123456792"},
        {16777216.0f, "16777216"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {0.5f, "0.5"},
        {5, "5"},
        {40, "40"},
        {-2.5f, "-2.5"},
        {1234567, "1234567"},
        // Exponent form from the precision used up and below -4.
        {1e7f, "1E+07"},
        {1e8f, "1E+08"},
        {1e9f, "1E+09"},
        {12345678, "12345678"},
        {std::numeric_limits<float>::max(), "3.40282347E+38"},
        {-std::numeric_limits<float>::max(), "-3.40282347E+38"},
        {std::numeric_limits<float>::min(), "1.17549435E-38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {1e-4f, "0.0001"},
        {0.00012345f, "0.00012345"},
        {1e-5f, "1E-05"},
        {1.5e-5f, "1.5E-05"},
        {1e-8f, "1E-08"},
        // Zeros and the special values.
        {0, "0"},
        {-0.0f, "-0"},
        {inf, "INF"},
        {-inf, "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeDecode::FloatToText(c.value), c.text);
    }
}

TEST(EncodeDecode, ReadsEveryFloatTextTheSerializerAccepts) {
    struct Case {
        const char* text;
        float value;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Values too small for a float become zero and keep their sign. 3.40282356E+38 lies less than
    // halfway from the largest float to the next step, so it rounds down to the largest;
    // 3.4028236E+38 is past that point and is among the refused texts further down.
    const Case cases[] = {
        {"5.0", 5},
        {"5.", 5},
        {".5", 0.5f},
        {"+1.5", 1.5f},
        {"1E-08", 1e-8f},
        {"1e-8", 1e-8f},
        {"1E+09", 1e9f},
        {" \t7\r\n", 7},
        {"0.1", 0.1f},
        {"0.100000001490116119384765625", 0.1f},
        {"INF", inf},
        {"-INF", -inf},
        {"Infinity", inf},
        {"-infinity", -inf},
        {"-0", -0.0f},
        {"-0.0", -0.0f},
        {"0", 0},
        {"3.4028235E+38", std::numeric_limits<float>::max()},
        {"3.40282356E+38", std::numeric_limits<float>::max()},
        {"1e-50", 0},
        {"-1e-50", -0.0f},
        {"0.00000000000000000000000000000000000000000000000000000001", 0},
        {"1E-45", std::numeric_limits<float>::denorm_min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A start value no row expects, so a reader that returns true without storing anything is
        // caught.
        float v = 12345;
        ASSERT_TRUE(EncodeDecode::TextToFloat(c.text, v));
        EXPECT_EQ(bits(v), bits(c.value));
    }
    // NaN is checked apart from the table, as only being a NaN is required and not a certain bit
    // pattern.
    float nan = 0;
    ASSERT_TRUE(EncodeDecode::TextToFloat("NaN", nan));
    EXPECT_TRUE(std::isnan(nan));

    // Beyond the float range is no float either.
    for (const char* bad : {"", " ", "1,5", "0x10", "1e", "e5", ".", "+-1", "--1", "1 2", "inf",
                            "INF ", "5f", "nan(1)", "1e39", "-1e39", "3.4028236E+38",
                            "-3.4028236E+38", "1e999999999999"}) {
        SCOPED_TRACE(std::string("\"") + bad + "\"");
        float v = 0;
        // "INF " is accepted (outer XML whitespace is trimmed); the rest are not floats.
        EXPECT_EQ(EncodeDecode::TextToFloat(bad, v), std::string(bad) == "INF ");
    }
}

// A float text taken apart: its significant digits (no leading or trailing zeros), the
// decimal exponent of the first of them, and whether it is in exponent form.
struct FloatText {
    // Trailing zeros are dropped so that 0.1 and 1.000000E-01 compare as the same digits.
    std::string digits;
    int exponent = 0;
    bool exponentForm = false;
};

// For 0.00012345 the point is found after one digit, four zeros lead, and the digits are 12345, so
// the exponent is 1 - 4 - 1 = -4. The sign is skipped and not recorded; the comparison of bits in
// the test covers it.
FloatText takeApart(const std::string& text) {
    FloatText t;
    const std::size_t e = text.find('E');
    t.exponentForm = e != std::string::npos;
    int point = -1, leading = 0;
    // Without an exponent part e is npos, the largest size_t, so the minimum is the whole text.
    for (std::size_t i = 0; i < std::min(e, text.size()); ++i) {
        const char c = text[i];
        // Counts the leading zeros as well, since they are kept out of digits but still shift the
        // point.
        if (c == '.') point = static_cast<int>(t.digits.size() + leading);
        if (c < '0' || c > '9') continue;
        if (t.digits.empty() && c == '0') ++leading;
        else t.digits += c;
    }
    // A text without a point has it after its last digit: 40 gives whole = 2 and exponent 1. This
    // must be worked out before the trailing zeros are removed, or 40 would look like 4.
    const int whole = point < 0 ? static_cast<int>(t.digits.size()) + leading : point;
    t.exponent = whole - leading - 1 + (t.exponentForm ? std::stoi(text.substr(e + 1)) : 0);
    while (!t.digits.empty() && t.digits.back() == '0') t.digits.pop_back();
    return t;
}

// `f` correctly rounded to `places` significant digits, by the C library.
FloatText rounded(float f, int places) {
    char buf[64];
    // One digit stands before the point, hence places - 1 after it. Widening a float to double is
    // exact, so only this one rounding takes place.
    std::snprintf(buf, sizeof buf, "%.*e", places - 1, static_cast<double>(f));
    *std::strchr(buf, 'e') = 'E';
    // takeApart looks for a capital E, and printf's %e writes a small one, hence the replacement
    // before this call.
    return takeApart(buf);
}

// Tells whether seven significant digits are enough for this float: 0.1f becomes 1.000000e-01 and
// comes back, while 1/3 becomes 3.333333e-01 and does not. strtof goes straight to float, avoiding
// a second rounding through double.
bool sevenPlacesReadBack(float f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(f));
    return std::strtof(buf, nullptr) == f;
}

TEST(EncodeDecode, EveryFloatBitPatternSurvivesTheText) {
    // Every text reads back to the same bits, and it is the float rounded to seven places
    // when those read back, else to nine, in exponent form exactly when the exponent is at
    // least that precision or below -4.
    std::mt19937 gen(7);
    int checked = 0, nine = 0;
    for (int i = 0; i < 1000000; ++i) {
        // The generator has a fixed seed, so each run tries the same patterns. Taking all 32 bits
        // as a float covers signs, tiny denormals and the largest values alike.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
        // These have no significant digits to take apart, and the text NaN could not bring back a
        // particular NaN's bits. The tables above deal with them.
        if (std::isnan(f) || std::isinf(f) || f == 0) continue;
        const std::string text = EncodeDecode::FloatToText(f);
        float back = 0;
        ASSERT_TRUE(EncodeDecode::TextToFloat(text, back)) << text;
        ASSERT_EQ(bits(back), bits(f)) << text;
        // The expected form is worked out here with the C library alone, so it does not lean on
        // the writer being tested.
        const int places = sevenPlacesReadBack(f) ? 7 : 9;
        const FloatText written = takeApart(text), expected = rounded(f, places);
        ASSERT_EQ(written.digits, expected.digits) << text;
        ASSERT_EQ(written.exponent, expected.exponent) << text;
        ASSERT_EQ(written.exponentForm, expected.exponent >= places || expected.exponent < -4) << text;
        nine += places == 9;
        ++checked;
    }
    // About one pattern in 256 is an infinity or a NaN, roughly 3900 of the million, so this bound
    // leaves room while still noticing a loop that skips too much.
    EXPECT_GT(checked, 990000);
    EXPECT_GT(nine, checked / 10);  // both precisions are exercised
}

TEST(EncodeDecode, EveryCatalogueRecordOfEveryCarRoundTrips) {
    const Items it;
    std::vector<GameItem> all;
    for (int car = 0; car <= 10; ++car)
        for (const GameItem& g : it.getAllItems(car)) all.push_back(g);
    std::vector<GameItem> back;
    ASSERT_TRUE(EncodeDecode::TryStringToObject(EncodeDecode::ObjectToString(all), back));
    ASSERT_EQ(back.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].itemID);
        // Compared field by field, with floats by their bits, so a failure names the field and the
        // record.
        ExpectSameItem(back[i], all[i]);
    }

    std::vector<CarObject> cars;
    // Cars 0, 3, 6 and 9 are not owned, so both values of the flag go through the text.
    for (int car = 0; car <= 10; ++car) cars.push_back({car % 3 != 0, car});
    std::vector<CarObject> carsBack;
    ASSERT_TRUE(EncodeDecode::TryStringToObject(EncodeDecode::ObjectToString(cars), carsBack));
    EXPECT_EQ(carsBack, cars);
}

TEST(EncodeDecode, OddValuesRoundTrip) {
    GameItem g;
    // Spaces around a string belong to it and must survive, although the reader trims them around
    // numbers.
    g.itemID = "  padded  ";
    g.autoID = -2147483647 - 1;
    // The end mark and the start mark of a CDATA section, which must come back as plain
    // characters.
    g.itemName = "x]]>y<![CDATA[z";
    // Negative zero, an infinity, a denormal and a value close to the float limit, one for each
    // colour component.
    g.color = {-0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() * 7,
               -3.25e38f};
    g.performanceGain = -std::numeric_limits<float>::infinity();
    g.type = "<type>";
    g.installed = true;
    g.decal_ID = 2147483647;
    g.spoiler_ID = -1;
    g.multipleType = true;
    std::vector<GameItem> back;
    // The default record behind the odd one shows that nothing of the first leaks into the next
    // and that empty fields survive too.
    ASSERT_TRUE(EncodeDecode::TryStringToObject(EncodeDecode::ObjectToString({g, GameItem{}}), back));
    ASSERT_EQ(back.size(), 2u);
    ExpectSameItem(back[0], g);
    ExpectSameItem(back[1], GameItem{});
}

TEST(EncodeDecode, ReadsDocumentsOfTheSerializer) {
    std::vector<GameItem> items;
    // Starts from the fixed text instead of our own output, so a mistake made the same way in
    // writing and reading cannot cancel out. The declaration says utf-16 while the text is held in
    // single bytes, so the reader must not act on it.
    ASSERT_TRUE(EncodeDecode::TryStringToObject(kThreeItems, items));
    const std::vector<GameItem> expected = threeItems();
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) ExpectSameItem(items[i], expected[i]);

    std::vector<CarObject> cars;
    ASSERT_TRUE(EncodeDecode::TryStringToObject(kTwoCars, cars));
    EXPECT_EQ(cars, (std::vector<CarObject>{{true, 1}, {true, 2}}));
}

struct LenientCase {
    const char* what;
    const char* text;
    std::vector<GameItem> items;
};

// Builds a record for the tables below. The values follow the order of GameItem's members, because
// the braces assign them by position; reordering the members would mix up the fields.
GameItem item(std::string id, int car, std::string name, Color c, float gain, std::string type,
              bool installed, int decal, int spoiler, bool multiple) {
    return {std::move(id), car, std::move(name), c, gain, std::move(type), installed, decal, spoiler,
            multiple};
}

TEST(EncodeDecode, ReadsAsLenientlyAsTheSerializer) {
    // Fields are matched by name among the direct children only: in the row with unknown elements,
    // itemID is 1001 and not the nested one inside extra, and the GameItem inside Other adds no
    // entry. Whatever is left out keeps its zero value, so a colour with only a and r has g and b
    // at 0.
    const LenientCase cases[] = {
        {"fields in another order, CRLF line breaks, booleans as 1 and 0, 5.0 and 1E-08",
         "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfGameItem "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n <GameItem>\r\n"
         "<multipleType>1</multipleType><type>parts</type>\r\n\t<performanceGain>5.0"
         "</performanceGain><color><a>1E-08</a><r>0.5</r></color>"
         "<itemName>TURBO</itemName><itemID>3032</itemID><autoID>2</autoID>"
         "<installed>0</installed><spoiler_ID> 3 </spoiler_ID><decal_ID>+4</decal_ID>"
         "</GameItem></ArrayOfGameItem>",
         {item("3032", 2, "TURBO", {0.5f, 0, 0, 1e-8f}, 5, "parts", false, 4, 3, true)}},
        {"no declaration, no whitespace, missing fields at their zero value",
         "<ArrayOfGameItem><GameItem><itemID>0001</itemID></GameItem><GameItem /></ArrayOfGameItem>",
         {item("0001", 0, "", {}, 0, "", false, 0, 0, false), GameItem{}}},
        {"unknown elements and attributes ignored, also where they nest a known name",
         "<ArrayOfGameItem version=\"2\"><Other><GameItem><itemID>x</itemID></GameItem></Other>"
         "<GameItem id=\"9\"><extra><itemID>nested</itemID></extra><itemID a=\"b\">1001</itemID>"
         "<color><w>7</w><r>1</r></color><installed xsi:nil=\"false\">true</installed>"
         "</GameItem></ArrayOfGameItem>",
         {item("1001", 0, "", {1, 0, 0, 0}, 0, "", true, 0, 0, false)}},
        {"a repeated element: the first counts",
         "<ArrayOfGameItem><GameItem><autoID>3</autoID><autoID>4</autoID></GameItem>"
         "</ArrayOfGameItem>",
         {item("", 3, "", {}, 0, "", false, 0, 0, false)}},
        {"infinities, negative zero, character references and CDATA in text",
         "<ArrayOfGameItem><GameItem><color><r>INF</r><g>-INF</g><b>-0</b><a>Infinity</a>"
         "</color><itemName>a&lt;&amp;&gt;&#x41;&#66;</itemName><type><![CDATA[<x>]]></type>"
         "</GameItem></ArrayOfGameItem>",
         {item("", 0, "a<&>AB", {std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), -0.0f,
                                 std::numeric_limits<float>::infinity()},
               0, "<x>", false, 0, 0, false)}},
        {"elements in another namespace are unknown",
         "<ArrayOfGameItem xmlns:q=\"urn:q\"><GameItem><q:itemID>no</q:itemID>"
         "<itemID xmlns=\"urn:other\">no</itemID><itemID>yes</itemID></GameItem>"
         "</ArrayOfGameItem>",
         {item("yes", 0, "", {}, 0, "", false, 0, 0, false)}},
        {"an empty root with a closing tag", "<ArrayOfGameItem>\n</ArrayOfGameItem>", {}},
        {"comments, instructions and whitespace beside the root",
         "<!-- a -->\n<ArrayOfGameItem><GameItem /></ArrayOfGameItem>\r\n<!-- b --><?pi x?>\n\t ",
         {GameItem{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameItem> out;
        std::string error;
        ASSERT_TRUE(EncodeDecode::TryStringToObject(c.text, out, &error)) << error;
        // An ASSERT, so that the loop below does not index past the shorter list.
        ASSERT_EQ(out.size(), c.items.size());
        for (std::size_t i = 0; i < out.size(); ++i) ExpectSameItem(out[i], c.items[i]);
    }
}

TEST(EncodeDecode, ReadsOwnershipListsAsLeniently) {
    std::vector<CarObject> cars;
    // The GameItem is an unknown element in this list and is skipped, so three entries come out
    // and not four. The last two show a missing carID, and both fields missing, read as zero
    // values.
    ASSERT_TRUE(EncodeDecode::TryStringToObject(
        "<ArrayOfCarObject xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        "<CarObject><carID> 4 </carID><owned>1</owned></CarObject>"
        "<GameItem><carID>9</carID></GameItem>"
        "<CarObject><owned>0</owned></CarObject><CarObject/></ArrayOfCarObject>",
        cars));
    EXPECT_EQ(cars, (std::vector<CarObject>{{true, 4}, {false, 0}, {false, 0}}));
}

TEST(EncodeDecode, TextsThatAreNotTheDocumentDoNotDecode) {
    const std::string good = kThreeItems;
    struct Case {
        const char* what;
        std::string text;
    };
    // The line between allowed and refused is fine after the root: comments, instructions and
    // whitespace pass in the lenient test, while CDATA fails here even if it holds only a space.
    // One bad field refuses the whole document instead of dropping the entry. The NUL row has a
    // good list before the NUL, so a reader that stopped there would wrongly accept it.
    const Case cases[] = {
        {"empty text", ""},
        {"whitespace only", "  \n "},
        {"truncated", good.substr(0, good.size() / 2)},
        {"last tag cut", good.substr(0, good.size() - 3)},
        {"the other list", kTwoCars},
        {"root in a namespace", "<ArrayOfGameItem xmlns=\"urn:x\"><GameItem /></ArrayOfGameItem>"},
        {"prefixed root", "<p:ArrayOfGameItem xmlns:p=\"urn:p\" />"},
        {"not XML", "hello"},
        {"integer that is not a number",
         "<ArrayOfGameItem><GameItem><autoID>abc</autoID></GameItem></ArrayOfGameItem>"},
        {"empty integer", "<ArrayOfGameItem><GameItem><autoID /></GameItem></ArrayOfGameItem>"},
        {"integer beyond 32 bits",
         "<ArrayOfGameItem><GameItem><autoID>2147483648</autoID></GameItem></ArrayOfGameItem>"},
        {"boolean in other letters",
         "<ArrayOfGameItem><GameItem><installed>True</installed></GameItem></ArrayOfGameItem>"},
        {"boolean word",
         "<ArrayOfGameItem><GameItem><installed>yes</installed></GameItem></ArrayOfGameItem>"},
        {"float with a comma",
         "<ArrayOfGameItem><GameItem><performanceGain>1,5</performanceGain></GameItem>"
         "</ArrayOfGameItem>"},
        {"bad colour component",
         "<ArrayOfGameItem><GameItem><color><g>x</g></color></GameItem></ArrayOfGameItem>"},
        {"float beyond the float range",
         "<ArrayOfGameItem><GameItem><performanceGain>1e39</performanceGain></GameItem>"
         "</ArrayOfGameItem>"},
        {"a second whole list after the first", good + "\n" + good},
        {"a second root without a declaration", good + "<ArrayOfGameItem />"},
        {"text after the root", good + "\nx"},
        {"CDATA after the root", good + "<![CDATA[ ]]>"},
        {"text before the root", "x" + good.substr(good.find("<ArrayOfGameItem"))},
        {"a NUL character in the text", good + std::string(1, '\0') + good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with one entry, so the check for empty proves that a failed read clears the
        // caller's list instead of leaving old contents in it.
        std::vector<GameItem> out{GameItem{}};
        EXPECT_FALSE(EncodeDecode::TryStringToObject(c.text, out));
        EXPECT_TRUE(out.empty());
    }
    // The same the other way round: a faultless item list is no ownership list.
    std::vector<CarObject> cars{CarObject{}};
    EXPECT_FALSE(EncodeDecode::TryStringToObject(good, cars));
    EXPECT_TRUE(cars.empty());
}

TEST(EncodeDecode, StringToObjectLogsUndecodableTextAndGivesAnEmptyList) {
    // The errors are expected, so their echo is switched off and switched on again at the end. The
    // checks between are EXPECTs, which do not return early and so cannot skip that last step.
    engine::Log::setEcho(false);
    engine::Log::clearCaptured();
    // One cut document and one whole list of the other type, each giving an empty list and one
    // error.
    EXPECT_TRUE(EncodeDecode::StringToObject("<ArrayOfGameItem>", kNoItems).empty());
    EXPECT_TRUE(EncodeDecode::StringToObject(kThreeItems, kNoCars).empty());
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 2);
    EXPECT_EQ(EncodeDecode::StringToObject(kTwoCars, kNoCars).size(), 2u);
    EXPECT_EQ(EncodeDecode::StringToObject(kThreeItems, kNoItems).size(), 3u);
    // Still 2: the two good reads before this added no error.
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 2);
    engine::Log::setEcho(true);
}

}  // namespace
