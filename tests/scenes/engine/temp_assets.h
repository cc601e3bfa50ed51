#pragma once
// A throw-away assets folder searched before the real ones, for scenes and files that only
// a test needs. Restores the default roots when it goes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources/resources.h"

namespace enginetest {

class TempAssets {
public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dragrace-assets-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : std::string("/tmp/dragrace-assets-fallback");
        std::vector<std::string> roots{root_};
        previous_ = engine::Resources::roots();
        for (const auto& r : previous_) roots.push_back(r);
        engine::Resources::setRoots(roots);
        // The engine tests make no sound; an empty bank keeps the start-up log clean.
        write("audio/bank.json", R"({ "events": [] })");
    }
    ~TempAssets() {
        engine::Resources::setRoots(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // Writes `relative` (with its extension) under the root; folders are made as needed.
    std::string write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path file = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << content;
        return file.string();
    }
    void writeBytes(const std::string& relative, const std::vector<unsigned char>& bytes) const {
        write(relative, std::string(bytes.begin(), bytes.end()));
    }
    void scene(const std::string& name, const std::string& json) const { write("scenes/" + name + ".json", json); }
    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::vector<std::string> previous_;
};

}  // namespace enginetest
