#pragma once
// Small file helpers shared by the generators: every output path is relative to the
// generated-assets root given on the command line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

// Creates the parent folders of `path` (root/relative) and returns the full path.
std::string prepareOutput(const std::string& root, const std::string& relative);
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace assetgen
