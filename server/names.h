#pragma once
// Player names: trimmed of spaces at both ends, 1 to 16 characters (Unicode code points) of
// valid UTF-8, each one the game's font has a glyph for (so every board shows every name),
// no control characters; unique regardless of case through a case-folded key.
#include <optional>
#include <string>
#include <vector>

class NameRules {
public:
    // Reads the font files through the game's own font reader; every one must have a glyph
    // for a character (regular and bold are both drawn). Throws std::runtime_error when a
    // file cannot be read.
    explicit NameRules(const std::vector<std::string>& fontFiles);
    ~NameRules();

    struct Checked {
        std::string name;   // trimmed
        std::string key;    // case-folded, for uniqueness
        std::string error;  // empty when the name is good
    };
    Checked check(const std::string& raw) const;

    static constexpr int kMaxCharacters = 16;

private:
    struct Font;
    std::vector<Font*> fonts_;
};

// The fonts the game draws names with: the build's copies, else the system's.
std::vector<std::string> defaultNameFonts();
