// Font files that are empty, cut or damaged: refused before stb_truetype reads them, one log
// line, and text still drawn (the built-in face); whole fonts load.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/gui/text_fit.h"
#include "engine/render/gles3/font_cache.h"
#include "engine/resources/builtin_face.h"
#include "engine/resources/font_check.h"
#include "engine/resources/font_face.h"
#include "engine/resources/resources.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::gles3::FontCache;

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string readAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// TrueType numbers are big-endian. The cast to unsigned char comes first because a plain char of
// 0x80 or more may be negative and would spread its sign over the upper bits.
std::uint32_t u32(const std::string& b, std::size_t o) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[o])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[o + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[o + 2])) << 8 |
           static_cast<unsigned char>(b[o + 3]);
}
// The reverse of u32(): the shifts are 24, 16, 8 and 0, and the size of the font stays the same.
void put32(std::string& b, std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[o + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}
// The file offset of a table's directory record, or 0.
std::size_t record(const std::string& b, const char* tag) {
    // The table count is the 16-bit number at offset 4. The records follow the 12-byte header, 16
    // bytes each: tag, checksum, offset at +8 and length at +12.
    const std::size_t n = static_cast<unsigned char>(b[4]) << 8 | static_cast<unsigned char>(b[5]);
    for (std::size_t i = 0; i < n; ++i)
        if (b.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    // No record can start at 0, since the first one is at 12.
    return 0;
}

TEST(FontFiles, WholeFontsLoad) {
    const std::string tiny = std::string(DRAGRACE_SOURCE_DIR) + "/tests/fuzz/seeds/font/tiny.ttf";  // a composite glyph too
    for (const char* f : {kSans, kBold, tiny.c_str()}) {
        SCOPED_TRACE(f);
        const std::string bytes = readAll(f);
        std::string why;
        // The checker is called directly as well as through load(), so a refusal prints its
        // reason.
        EXPECT_TRUE(engine::checkTrueType(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why)) << why;
        FontCache font;
        EXPECT_TRUE(font.load(f));
        EXPECT_GE(font.glyph(U'A', 24).page, 0);
        EXPECT_GE(font.glyph(U'B', 24).page, 0);
        EXPECT_GT(font.glyph(U'\u010C', 24).advance, 0.0f);  // Č
    }
}

TEST(FontFiles, DamagedFontsAreRefusedAndTheBuiltInFaceDraws) {
    const std::string sans = readAll(kSans);
    // Stops here if the font is missing, and makes sure that the cuts below, at 4096 bytes for
    // one, really shorten it.
    ASSERT_GT(sans.size(), 100000u);
    struct Case {
        const char* name;
        std::string bytes;
        // A piece of the expected log line, looked up with countContaining().
        const char* why;
    } cases[] = {
        {"empty", "", "cannot"},
        {"cut inside the header", sans.substr(0, 8), "shorter than"},
        {"cut inside the table directory", sans.substr(0, 100), "table directory"},
        {"cut to 4 KB", sans.substr(0, 4096), "runs past the end"},
        {"cut to half", sans.substr(0, sans.size() / 2), "runs past the end"},
        {"not a font", std::string(5000, 'x'), "not a TrueType font"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    {
        std::string b = sans;  // glyf claims to reach past the end
        const std::size_t r = record(b, "glyf");
        // The length becomes that of the whole file. As the table starts after the directory, its
        // end must lie past the last byte.
        put32(b, r + 12, static_cast<std::uint32_t>(b.size()));
        all.push_back({"a table longer than the file", b, "runs past the end"});
    }
    {
        std::string b = sans;  // a glyph location beyond its table
        const std::size_t loca = u32(b, record(b, "loca") + 8);
        // The low byte of indexToLocFormat, at offset 50 of head: 1 means 4-byte glyph locations,
        // 0 means 2-byte ones that hold half the offset.
        const bool longLoca = b[u32(b, record(b, "head") + 8) + 51] == 1;
        // Entry 36 is damaged in either format, at byte 144 of loca or at byte 72. The short value
        // 0xffff stands for offset 131070.
        if (longLoca) put32(b, loca + 4 * 36, 0x7fffffff);
        else b[loca + 2 * 36] = b[loca + 2 * 36 + 1] = static_cast<char>(0xff);
        all.push_back({"a glyph outside glyf", b, "outside table glyf"});
    }
    // The process id keeps test runs at the same time out of each other's files.
    const std::string dir = "/tmp/dragrace-fonts-" + std::to_string(::getpid());
    fs::create_directories(dir);
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/font.ttf";
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before load() opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        Log::setEcho(false);
        // Each case starts from an empty log, otherwise the counts of 1 below would include the
        // lines of earlier cases.
        Log::clearCaptured();
        FontCache font;
        EXPECT_FALSE(font.load(path));
        EXPECT_EQ(Log::count(engine::LogLevel::Error), 1);
        EXPECT_EQ(Log::countContaining(c.why), 1) << (Log::captured().empty() ? "" : Log::captured()[0].text);
        const FontCache::Glyph& a = font.glyph(U'A', 27);
        EXPECT_GE(a.page, 0);  // drawn by the built-in face
        EXPECT_EQ(a.x1 - a.x0, 15.0f);
        EXPECT_EQ(font.glyph(U'a', 27).page, font.glyph(U'A', 27).page);
        // The loop holds only EXPECT checks, which do not return, so the echo comes back on even
        // after a failed case.
        Log::setEcho(true);
    }
    fs::remove_all(dir);
}

// A skin whose font files are cut: the captions are measured in the built-in face the drawer
// draws them in, the font is read once for both, and one line says so. Before both read
// through one face, the measuring handed the cut file to stb_truetype unchecked (reads past
// its end under valgrind) and then fitted captions to sizes nothing drew.
TEST(FontFiles, ACutSkinFontIsMeasuredAsItIsDrawn) {
    const std::string sans = readAll(kSans);
    const std::string dir = "/tmp/dragrace-skin-fonts-" + std::to_string(::getpid());
    fs::create_directories(dir + "/fonts");
    const auto roots = engine::Resources::roots();
    engine::Resources::setRoots({dir});
    struct Case {
        const char* font;
        std::string regular, bold;  // bytes of fonts/<font>.ttf and -Bold.ttf ("" for no file)
        int lines;                  // refusals logged
    } cases[] = {
        {"CutAt4K", sans.substr(0, 4096), "", 1},
        {"CutInHalf", sans.substr(0, sans.size() / 2), "", 1},
        {"BothCut", sans.substr(0, 4096), sans.substr(0, 9000), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string font = std::string("fonts/") + c.font;
        std::ofstream(dir + "/" + font + ".ttf", std::ios::binary) << c.regular;
        if (!c.bold.empty()) std::ofstream(dir + "/" + font + "-Bold.ttf", std::ios::binary) << c.bold;
        Log::setEcho(false);
        Log::clearCaptured();
        for (bool bold : {false, true}) {
            for (int px : {9, 20, 31}) {
                const engine::TextSize t = engine::TextFit::measure(font, bold, "RACE\nGO", px, false, 0.0f);
                EXPECT_EQ(t.width, 4 * engine::builtinAdvance(px)) << px;
                EXPECT_FLOAT_EQ(t.height, 2 * 1.2f * static_cast<float>(px)) << px;
            }
        }
        // The drawer's cache of the same skin font draws the built-in face at those advances.
        const engine::FontFace::Pair& faces = engine::FontFace::forSkin(font);
        FontCache drawn(faces.regular);
        EXPECT_FALSE(drawn.loaded());
        EXPECT_EQ(drawn.glyph(U'R', 20).advance, engine::builtinAdvance(20));
        EXPECT_GE(drawn.glyph(U'R', 20).page, 0);
        EXPECT_EQ(Log::count(engine::LogLevel::Error), c.lines) << "one line per file, for the measure and the drawing";
        EXPECT_EQ(Log::countContaining("runs past the end"), c.lines);
        Log::setEcho(true);
    }
    // A whole font still measures with its own advances.
    std::ofstream(dir + "/fonts/Whole.ttf", std::ios::binary) << sans;
    const engine::TextSize whole = engine::TextFit::measure("fonts/Whole", false, "RACE", 20, false, 0.0f);
    FontCache drawn(engine::FontFace::forSkin("fonts/Whole").regular);
    ASSERT_TRUE(drawn.loaded());
    float pen = 0.0f;
    for (char32_t ch : U"RACE") if (ch) pen += drawn.glyph(ch, 20).advance;
    EXPECT_FLOAT_EQ(whole.width, pen);
    EXPECT_NE(whole.width, 4 * engine::builtinAdvance(20));
    engine::Resources::setRoots(roots);
    fs::remove_all(dir);
}

}  // namespace
