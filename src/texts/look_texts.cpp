/*
 * Builds the gap read-out and returns the switch labels, looking the language up afresh at each
 * call, so a caller that keeps a string keeps its language too.
 */
#include "texts/look_texts.h"

#include "texts/gui_tekst.h"

namespace {
int lang() { return GUITekst::language == 1 ? 1 : 0; }
}  // namespace

const char* const LookTekst::aheadSTR[2] = {"AHEAD", "ISPRED"};
const char* const LookTekst::behindSTR[2] = {"BEHIND", "IZA"};
const char* const LookTekst::levelSTR[2] = {"LEVEL", "NERIJEŠENO"};
const char* const LookTekst::reducedmotionSTR[2] = {"LESS MOTION", "MIRNA SLIKA"};
const char* const LookTekst::smoothedgesSTR[2] = {"SMOOTH EDGES", "GLATKI RUBOVI"};

std::string LookTekst::gap(int metres) {
    if (metres == 0) return levelSTR[lang()];
    // The sign only picks the word, so -12 gives "12 m BEHIND".
    const int m = metres < 0 ? -metres : metres;
    return std::to_string(m) + " m " + (metres > 0 ? aheadSTR[lang()] : behindSTR[lang()]);
}
std::string LookTekst::reducedmotion() { return reducedmotionSTR[lang()]; }
std::string LookTekst::smoothedges() { return smoothedgesSTR[lang()]; }
