/*
 * Turns an Id into a text of the current language, and builds the lines that carry a rank, a
 * count, a rival's name or a refusal reason. All of them go through get(), which reads the
 * language on each call. Some table rows are printf formats, which the builders fill in; fetched
 * through get() directly, such a row still shows its placeholder.
 */
#include "texts/online_texts.h"

#include <cstdio>

#include "texts/gui_tekst.h"

namespace {

// Rows are found by position, so they must keep the order of Id. A row missing at the end would
// still compile and leave null pointers.
const char* const kTexts[OnlineTexts::Count][2] = {
    {"OFFLINE", "OFFLINE"},
    {"Sending to the world board...", "Saljem na svjetsku ljestvicu..."},
    {"Kept to send later: %d waiting", "Cuva se za kasnije: %d ceka"},
    {"WORLD #%d", "SVIJET #%d"},
    {"Not ranked: ", "Nije rangirano: "},
    {"YOUR NAME ON THE WORLD BOARD", "TVOJE IME NA SVJETSKOJ LJESTVICI"},
    {"1 to 16 letters, digits or spaces", "1 do 16 slova, brojki ili razmaka"},
    {"That name is taken: choose another", "To ime je zauzeto: odaberi drugo"},
    {"DEL", "BRISI"},
    {"OK", "OK"},
    {"LATER", "KASNIJE"},
    {"SPACE", "RAZMAK"},
    {"WORLD BOARD", "SVJETSKA LJESTVICA"},
    {"ALL CARS", "SVI AUTI"},
    {"ALL TRACKS", "SVE STAZE"},
    {"Loading...", "Ucitavanje..."},
    {"No runs yet", "Jos nema voznji"},
    {"The board could not be loaded", "Ljestvica se ne moze ucitati"},
    {"#", "#"},
    {"PLAYER", "IGRAC"},
    {"CAR", "AUTO"},
    {"TRACK", "STAZA"},
    {"ET", "ET"},
    {"R/T", "R/T"},
    {"TRAP", "BRZINA"},
    {"RIVALS", "SUPARNICI"},
    {"RACE A RIVAL", "UTRKA SA SUPARNIKOM"},
    {"Runs near your best: pick one to race it", "Voznje blizu tvoje najbolje: odaberi jednu"},
    {"RACE", "UTRKA"},
    {"WORLD BEST", "SVJETSKI REKORD"},
    {"YOUR RANK", "TVOJ PLASMAN"},
    {"not ranked", "bez plasmana"},
    {"RIVAL", "SUPARNIK"},
    {"YOU BEAT %s", "POBIJEDIO SI: %s"},
    {"%s WAS FASTER", "%s JE BIO BRZI"},
    {"That run cannot be raced", "Ta voznja se ne moze voziti"},
    {"BACK", "NAZAD"},
};

int lang() { return GUITekst::language == 1 ? 1 : 0; }

std::string withNumber(OnlineTexts::Id id, int n) {
    char buf[96];
    // The row itself is the format, so both its languages must hold exactly one %d.
    std::snprintf(buf, sizeof buf, OnlineTexts::get(id), n);
    return buf;
}

}  // namespace

const char* OnlineTexts::get(Id id) { return id >= 0 && id < Count ? kTexts[id][lang()] : ""; }
std::string OnlineTexts::worldRank(int rank) { return withNumber(WorldRank, rank); }
std::string OnlineTexts::queued(int count) { return withNumber(Queued, count); }
std::string OnlineTexts::rivalOutcome(bool won, const std::string& rival) {
    char buf[128];
    // The name is an argument, not part of the format, so a percent sign in it prints as it
    // stands; a long name is cut at the buffer's end.
    std::snprintf(buf, sizeof buf, get(won ? RivalWon : RivalLost), rival.c_str());
    return buf;
}

std::string OnlineTexts::refused(const std::string& reason) { return get(Refused) + reason; }
