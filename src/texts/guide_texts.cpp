/*
 * Serves guidance texts in the language set at the moment of the call. Fixed texts sit in a table
 * indexed by Id, track names are searched for by scene name, and counts and margins are formatted
 * into local buffers and returned as strings.
 */
#include "texts/guide_texts.h"

#include <cmath>
#include <cstdio>

#include "texts/gui_tekst.h"

namespace {
int lang() { return GUITekst::language == 1 ? 1 : 0; }

// English, Croatian; by Id.
constexpr const char* kTexts[GuideTekst::Count][2] = {
    {"SHIFT UP INTO 1ST TO GO", "UBACI U PRVU BRZINU"},
    {"AT GO THE CAR IS IN N: SHIFT UP INTO 1ST", "NA STARTU AUTO JE U N: UBACI U PRVU"},
    {"YOU WON", "POBIJEDIO SI"},
    {"YOU LOST", "IZGUBIO SI"},
    {"A WIN WITH THIS CAR UNLOCKS IT", "OTKLJUCAVA GA POBJEDA S OVIM AUTOM"},
    {"ONLY THE FIRST PRIZE OF A GAME IS AN ENGINE", "SAMO PRVA NAGRADA U IGRI JE MOTOR"},
};

struct Track {
    const char* scene;
    const char* name[2];
};
// Names of the tracks' own, apart from the scene names the code loads.
constexpr Track kTracks[] = {
    {"CITY", {"DOWNTOWN", "CENTAR GRADA"}},
    {"CANAL", {"CANAL SIDE", "UZ KANAL"}},
    {"TUNEL", {"THE TUNNEL", "KROZ TUNEL"}},
};
}  // namespace

const char* GuideTekst::get(Id id) {
    // Count is the number of rows, not a text, so it gets the empty string too.
    if (id < 0 || id >= Count) return "";
    return kTexts[id][lang()];
}

std::string GuideTekst::trackName(const std::string& scene) {
    for (const Track& t : kTracks)
        if (scene == t.scene) return t.name[lang()];
    return scene;
}

std::string GuideTekst::prizesLeft(int count, const std::string& carName) {
    char text[96];
    if (lang() == 1) {
        // 2, 3, 4 (not 12, 13, 14) take "nagrade"; every other count "nagrada".
        const bool few = count % 10 >= 2 && count % 10 <= 4 && (count % 100 < 12 || count % 100 > 14);
        // 23 ends in 3 and lies outside 12..14, so it takes NAGRADE; 13 takes NAGRADA. snprintf
        // cuts a very long car name to fit the buffer.
        std::snprintf(text, sizeof text, "JOS %d %s NA %s", count, few ? "NAGRADE" : "NAGRADA", carName.c_str());
    } else {
        std::snprintf(text, sizeof text, "%d %s LEFT ON %s", count, count == 1 ? "PRIZE" : "PRIZES", carName.c_str());
    }
    return text;
}

std::string GuideTekst::byMargin(double seconds) {
    char text[48];
    // The sign is dropped, so -0.1234 and 0.1234 both give "BY 0.123 s".
    std::snprintf(text, sizeof text, lang() == 1 ? "ZA %.3f s" : "BY %.3f s", std::abs(seconds));
    return text;
}
