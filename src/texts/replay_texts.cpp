/*
 * Builds the replay and ghost texts from pairs of strings, one per language, with pick() choosing
 * at each call. Most accessors return a pair's text unchanged. Two append a file name or a reason
 * to a prefix, and the comparison with the best run formats a signed time difference into words.
 */
#include "texts/replay_texts.h"

#include <cmath>
#include <cstdio>

#include "texts/gui_tekst.h"

namespace {

// Taking a reference to an array of exactly two makes a pair with a missing or extra language fail
// to compile. Any language value other than 1 reads as English.
const char* pick(const char* const (&t)[2]) { return t[GUITekst::language == 1 ? 1 : 0]; }

const char* const kReplay[2] = {"REPLAY", "SNIMKA"};
const char* const kSave[2] = {"SAVE", "SPREMI"};
const char* const kBack[2] = {"BACK", "NAZAD"};
const char* const kGhost[2] = {"GHOST", "DUH"};
const char* const kSaved[2] = {"Replay saved: ", "Snimka spremljena: "};
const char* const kNotSaved[2] = {"The replay could not be saved", "Snimka nije spremljena"};
const char* const kRefused[2] = {"Replay refused: ", "Snimka odbijena: "};
const char* const kNoReplay[2] = {"No race to replay", "Nema utrke za snimku"};
const char* const kNotAReplay[2] = {"not a replay file", "to nije datoteka snimke"};
const char* const kOtherVersion[2] = {"made by another version of the game", "iz druge inacice igre"};
const char* const kOtherFingerprint[2] = {"recorded with other car settings", "snimljena s drugim postavkama auta"};
const char* const kDamaged[2] = {"the file is damaged or cut short", "datoteka je ostecena ili skracena"};
const char* const kUnreadable[2] = {"the file cannot be read", "datoteka se ne moze procitati"};
const char* const kNoTrack[2] = {"its track cannot be loaded", "njezina staza se ne moze ucitati"};
const char* const kNotARace[2] = {"no race of this game runs like this", "nijedna utrka ove igre ne ide ovako"};
// These two are printf formats: each language needs one floating-point placeholder, filled with
// the size of the difference, while the words carry its direction.
const char* const kAhead[2] = {"%.3f s ahead of your best", "%.3f s ispred najboljeg"};
const char* const kBehind[2] = {"%.3f s behind your best", "%.3f s iza najboljeg"};
const char* const kLevel[2] = {"level with your best", "izjednaceno s najboljim"};

}  // namespace

std::string ReplayTexts::replay() { return pick(kReplay); }
std::string ReplayTexts::save() { return pick(kSave); }
std::string ReplayTexts::back() { return pick(kBack); }
std::string ReplayTexts::ghost() { return pick(kGhost); }
std::string ReplayTexts::saved(const std::string& fileName) { return pick(kSaved) + fileName; }
std::string ReplayTexts::notSaved() { return pick(kNotSaved); }
std::string ReplayTexts::noReplay() { return pick(kNoReplay); }

// The reason is appended as it comes, so it should already be in the current language, as the
// reason texts below are.
std::string ReplayTexts::refused(const std::string& reason) { return pick(kRefused) + reason; }
std::string ReplayTexts::notAReplay() { return pick(kNotAReplay); }
std::string ReplayTexts::otherVersion() { return pick(kOtherVersion); }
std::string ReplayTexts::otherFingerprint() { return pick(kOtherFingerprint); }
std::string ReplayTexts::damaged() { return pick(kDamaged); }
std::string ReplayTexts::unreadable() { return pick(kUnreadable); }
std::string ReplayTexts::noTrack() { return pick(kNoTrack); }
std::string ReplayTexts::notARace() { return pick(kNotARace); }

// Negative seconds mean the player was ahead of the best run, positive ones behind.
std::string ReplayTexts::versusBest(double seconds) {
    // Under half a millisecond either way reads as level: the slip shows milliseconds.
    if (std::abs(seconds) < 0.0005) return pick(kLevel);
    char buf[96];
    // The sign picks the wording and is then dropped: -0.1234 gives "0.123 s ahead of your best".
    // Without the level check above, 0.0004 would read "0.000 s behind your best".
    std::snprintf(buf, sizeof buf, seconds < 0 ? pick(kAhead) : pick(kBehind), std::abs(seconds));
    return buf;
}
