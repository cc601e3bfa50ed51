// Asset files checked before they are read whole: paths that leave the asset folders, files
// too big for their kind, and files whose first bytes are not of their kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/resources/asset_check.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::Resources;

namespace {

// Tests the gate that asset files pass before their contents are loaded, from the smallest piece
// outwards. A table of paths goes through the path check, then a table of made-up file heads with
// claimed sizes goes through the head check, so no real files are needed there. The last test
// joins both through the resource loader, using files in a temporary folder, and reads the outcome
// from the returned pointers and the captured log.
TEST(AssetCheck, PathsThatLeaveTheAssetFoldersAreRefused) {
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"tracks/city/scenery", true}, {"a..b/c", true},          {"..", false},
        {"../outside", false},         {"tracks/../../etc", false}, {"/etc/passwd", false},
        {"tracks\\..\\x", false},       {"", false},                {"c:/x", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(engine::assetPathInside(c.path, why), c.inside) << c.path;
    }
}

TEST(AssetCheck, SizeAndFirstBytesAreCheckedBeforeTheWholeFile) {
    // The length is given because the bytes contain zeros, which would otherwise end the string
    // early: 8 of signature, 4 of chunk length and 4 of chunk name make 16.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    auto dims = [&](unsigned w, unsigned h) {
        std::string s = png;
        // Width then height, each as four bytes with the highest first, as PNG stores them: 512
        // becomes 00 02 00 in the last three bytes after a leading 00.
        for (unsigned v : {w, h})
            for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    // The last four bytes hold the file's own total length, lowest byte first: 0x64 is 100. The
    // same head is therefore accepted with a size of 100 and refused with 50.
    const std::string glb = std::string("glTF\x02\0\0\0\x64\0\0\0", 12);
    struct Case {
        const char* file;
        std::string head;
        std::uint64_t size;
        const char* refusal;  // empty: accepted
    } cases[] = {
        {"a.png", dims(512, 512), 4000, ""},
        {"a.png", dims(512, 512), 100ull << 20, "more than"},
        {"a.png", dims(8192, 8192), 4000, "beyond 4096x4096"},
        {"a.png", "GIF89a" + std::string(30, '\0'), 4000, "not a PNG"},
        {"a.glb", glb, 100, ""},
        {"a.glb", glb, 50, "not a GLB"},
        {"a.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16), 100, ""},
        {"a.wav", "OggS", 100, "not a RIFF"},
        {"a.ttf", std::string("\0\1\0\0", 4), 100, ""},
        {"a.ttf", "wOFF", 100, "not a TrueType"},
        {"a.json", "  {\"a\": 1}", 10, ""},
        {"a.json", "<html>", 10, "not a JSON"},
        {"a.json", "{", 5ull << 20, "more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.size) + " " + c.refusal);
        std::string why;
        const bool ok = engine::checkAssetHead(c.file, reinterpret_cast<const unsigned char*>(c.head.data()),
                                               c.head.size(), c.size, why);
        EXPECT_EQ(ok, *c.refusal == 0) << why;
        if (!ok) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
}

// Through the resource loader: a fake 100 MB picture is refused on its size, and a model path
// climbing out of the root reads nothing there, each with one line.
TEST(AssetCheck, TheLoaderRefusesBeforeReading) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/dragrace-assets-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    fs::create_directories(dir + "/root/gui");
    {
        // The inner block closes the stream, so the signature is on disk before the file is
        // resized and copied.
        std::ofstream big(dir + "/root/gui/huge.png", std::ios::binary);
        big << std::string("\x89PNG\r\n\x1a\n", 8);
    }
    fs::resize_file(dir + "/root/gui/huge.png", 100ull << 20);  // sparse: no disk used
    fs::copy_file(dir + "/root/gui/huge.png", dir + "/outside.png");
    // Small and with a PNG signature, so its size is no reason to refuse it and the path check has
    // to.
    fs::resize_file(dir + "/outside.png", 100);
    Log::setEcho(false);
    Log::clearCaptured();
    Resources::setRoots({dir + "/root"});
    EXPECT_EQ(Resources::load<engine::Texture>("gui/huge"), nullptr);
    EXPECT_EQ(Log::countContaining("more than"), 1);
    EXPECT_EQ(Resources::load<engine::Texture>("../outside"), nullptr);
    EXPECT_EQ(Log::countContaining("leaves the asset folders"), 1);
    EXPECT_EQ(Resources::resolve("gui/../../outside", ".png"), "");
    Resources::setRoots({});
    Log::setEcho(true);
    fs::remove_all(dir);
}

}  // namespace
