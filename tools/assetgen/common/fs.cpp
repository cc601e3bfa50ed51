/*
 * Makes the folders for an output file and writes its bytes. prepareOutput comes first, because
 * opening a file for writing does not create its parent folders.
 */
#include "common/fs.h"

#include <cstdio>
#include <fstream>

namespace assetgen {

std::string prepareOutput(const std::string& root, const std::string& relative) {
    std::filesystem::path full = std::filesystem::path(root) / relative;
    // Folders that already exist are fine; a failure throws, whereas writeBytes returns false.
    std::filesystem::create_directories(full.parent_path());
    return full.string();
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace assetgen
