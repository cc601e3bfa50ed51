// Missing and broken assets: every asset file in turn is removed or cut to half its size, and
// the game still starts, reaches the showroom and finishes a race, with one log line about
// the file and no crash. The assets are the real ones (generated and committed), seen
// through a folder of links in which only the damaged file differs.
//
// CI runs a sample spread over every kind of file; the whole list runs with
//   DRAGRACE_ALL_ASSETS=1 build/<preset>/tests/test_scenes_reliability --gtest_filter='Assets/*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "car/menu_music.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "reliability/game_bot.h"
#include "texts/gui_tekst.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::Resources;
using engine::testing::Harness;

enum class Harm { Removed, CutToHalf };

struct AssetCase {
    int root;              // index into the default roots
    std::string relative;  // file path inside the root, with its extension
    Harm harm;
};

// Every asset file of the default roots (the generated assets first), sorted.
std::vector<AssetCase> allFiles() {
    std::vector<AssetCase> out;
    const std::vector<std::string>& roots = Resources::roots();
    for (std::size_t r = 0; r < roots.size(); ++r) {
        std::error_code ec;
        if (!fs::is_directory(roots[r], ec)) continue;
        for (auto it = fs::recursive_directory_iterator(roots[r], ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const std::string rel = fs::relative(it->path(), roots[r]).string();
            const std::string ext = it->path().extension().string();
            if (ext != ".png" && ext != ".glb" && ext != ".json" && ext != ".wav" && ext != ".ttf") continue;
            out.push_back({static_cast<int>(r), rel, Harm::Removed});
        }
    }
    std::sort(out.begin(), out.end(), [](const AssetCase& a, const AssetCase& b) {
        return a.root != b.root ? a.root < b.root : a.relative < b.relative;
    });
    return out;
}

// How gtest and ctest name a case.
void PrintTo(const AssetCase& c, std::ostream* os) {
    *os << c.relative << (c.harm == Harm::Removed ? " removed" : " cut to half");
}

std::vector<AssetCase> cases() {
    const std::vector<AssetCase> files = allFiles();
    std::vector<AssetCase> chosen;
    const bool all = std::getenv("DRAGRACE_ALL_ASSETS") != nullptr;
    // The sample: about a dozen files, evenly spread over the sorted list, which mixes every
    // folder and kind; always the player's first car, the bank and the showroom's skin.
    const std::size_t stride = all ? 1 : std::max<std::size_t>(1, files.size() / 12);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& rel = files[i].relative;
        const bool always = rel.find("ruvozar_VELTRA") != std::string::npos || rel == "audio/bank.json" ||
                            rel.find(".skin.json") != std::string::npos;
        if (i % stride == 0 || (always && chosen.size() < 40)) chosen.push_back(files[i]);
    }
    std::vector<AssetCase> out;
    for (const AssetCase& c : chosen)
        for (Harm h : {Harm::Removed, Harm::CutToHalf}) out.push_back({c.root, c.relative, h});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<AssetCase>& info) {
    std::string n = info.param.relative + (info.param.harm == Harm::Removed ? "_removed" : "_cut");
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return std::to_string(info.index) + "_" + n;
}

// The resource path of a file: relative, without the extension (".material.json" and the
// like count as one extension).
std::string resourcePath(const std::string& relative) {
    const std::size_t slash = relative.find_last_of('/');
    const std::size_t dot = relative.find('.', slash == std::string::npos ? 0 : slash + 1);
    return relative.substr(0, dot);
}

std::string logText() {
    std::string out;
    for (const auto& l : Log::captured()) out += l.text + "\n";
    return out;
}

class Assets : public ::testing::TestWithParam<AssetCase> {
protected:
    void SetUp() override {
        static const bool registered = [] {
            registerGameScripts();
            return true;
        }();
        (void)registered;
        GUITekst::language = 0;
        MenuMusic::initialized = false;
        defaults_ = Resources::roots();
        char tmpl[] = "/tmp/dragrace-assets-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // A mirror of each root made of links; the damaged file alone is a real file or gone.
        std::vector<std::string> mirrors;
        for (std::size_t r = 0; r < defaults_.size(); ++r) {
            const std::string mirror = dir_ + "/root" + std::to_string(r);
            fs::create_directories(mirror);
            std::error_code ec;
            if (fs::is_directory(defaults_[r], ec))
                for (auto it = fs::recursive_directory_iterator(defaults_[r]); it != fs::recursive_directory_iterator(); ++it) {
                    const fs::path to = fs::path(mirror) / fs::relative(it->path(), defaults_[r]);
                    if (it->is_directory()) fs::create_directories(to);
                    else fs::create_symlink(it->path(), to);
                }
            mirrors.push_back(mirror);
        }
        const AssetCase& c = GetParam();
        const fs::path target = fs::path(mirrors[static_cast<std::size_t>(c.root)]) / c.relative;
        const fs::path original = fs::path(defaults_[static_cast<std::size_t>(c.root)]) / c.relative;
        // The same file under the other root would stand in for the damaged one.
        for (const std::string& m : mirrors) fs::remove(fs::path(m) / c.relative);
        if (c.harm == Harm::CutToHalf) {
            std::ifstream in(original, std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), {}};
            std::ofstream(target, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        }
        mirrors_ = mirrors;
        Resources::setRoots(mirrors);
        Resources::clearCache();
    }
    void TearDown() override {
        Resources::setRoots(defaults_);
        Resources::clearCache();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::vector<std::string> defaults_;
    std::vector<std::string> mirrors_;
    std::string dir_;
};

// The distinct warning and error texts of a run.
std::set<std::string> distinctProblems() {
    std::set<std::string> out;
    for (const auto& l : Log::captured())
        if (l.level != engine::LogLevel::Info) out.insert(l.text);
    return out;
}

// Plays what the test plays: start-up, showroom, a visit to every panel of the garage, the
// showroom again and one race to the result screen. Returns how far it got.
struct Reached {
    bool showroom = false;
    bool garage = false;
    bool raced = false;
};
Reached playThrough(Harness& h) {
    Reached r;
    reliability::GameBot bot(h, 11, /*careful=*/true);
    h.loadScene("STARTUP");
    r.showroom = h.runUntilScene("SHOWROOM", 20.0);
    if (!r.showroom) return r;
    h.runFrames(2);
    if (h.press(GUITekst::tune()) && h.runUntilScene("TUNE", 10.0)) {
        r.garage = true;
        h.runFrames(2);
        for (const std::string& tab : {GUITekst::parts(), GUITekst::paint(), GUITekst::decals(), GUITekst::spoiler(),
                                       GUITekst::engine()})
            if (h.press(tab)) h.runFrames(2);
        h.press(GUITekst::back());
        h.runFrames(1);
        h.press(GUITekst::back());
        if (!h.runUntilScene("SHOWROOM", 10.0)) return r;
        h.runFrames(2);
    }
    r.raced = bot.playRaces(1, 150.0);
    h.runFrames(3);
    return r;
}

// What an undamaged game says on the same path (nothing, as a rule).
const std::set<std::string>& baselineProblems() {
    static const std::set<std::string> problems = [] {
        Harness h;
        playThrough(h);
        return distinctProblems();
    }();
    return problems;
}

TEST_P(Assets, GameReachesTheShowroomAndFinishesARace) {
    const AssetCase& c = GetParam();
    const std::string path = resourcePath(c.relative);
    const bool scene = c.relative.rfind("scenes/", 0) == 0;
    const std::string sceneName = scene ? path.substr(7) : "";
    const std::set<std::string> baseline = [&] {
        // Measured on the real assets, once.
        Resources::setRoots(defaults_);
        Resources::clearCache();
        const std::set<std::string> b = baselineProblems();
        Resources::setRoots(mirrors_);
        Resources::clearCache();
        return b;
    }();

    Harness h;
    const Reached r = playThrough(h);

    // One line names the file, and the damage says little else: the problems new to this
    // run are few and distinct (a line repeated every step counts once here; see
    // docs/reliability.md).
    const int naming = Log::countContaining("'" + path + "'") + Log::countContaining(c.relative);
    EXPECT_LE(naming, 1) << logText();
    std::set<std::string> fresh;
    for (const std::string& p : distinctProblems())
        if (!baseline.count(p)) fresh.insert(p);
    EXPECT_LE(fresh.size(), 3u) << logText();
    RecordProperty("problem_lines", static_cast<int>(Log::count(engine::LogLevel::Error) + Log::count(engine::LogLevel::Warning)));

    // A scene that cannot be read cannot be shown; the game stays where it is instead.
    if (sceneName == "STARTUP" || sceneName == "SHOWROOM") {
        EXPECT_FALSE(r.showroom);
        return;
    }
    EXPECT_TRUE(r.showroom) << logText();
    if (sceneName == "TUNE") {
        EXPECT_FALSE(r.garage);
    }
    if (sceneName == "TROPHEY") {
        EXPECT_FALSE(r.raced);
        return;
    }
    EXPECT_TRUE(r.raced) << logText();
}

INSTANTIATE_TEST_SUITE_P(Assets, Assets, ::testing::ValuesIn(cases()), caseName);

}  // namespace
