/*
 * Holds each text as an English and Croatian pair and returns the half that GUITekst::language
 * selects at the moment of the call. A change of language therefore shows at the next call, while
 * a pointer fetched earlier keeps pointing at the old language's text.
 */
#include "texts/input_texts.h"

#include "texts/gui_tekst.h"

const char* const InputTekst::quitgameSTR[2] = {"QUIT GAME?", "IZLAZ IZ IGRE?"};
const char* const InputTekst::yesSTR[2] = {"YES", "DA"};
const char* const InputTekst::noSTR[2] = {"NO", "NE"};
const char* const InputTekst::controlsSTR[2] = {
    "KEYS: ARROWS / TAB MOVE, ENTER / SPACE PRESS, ESC BACK\n"
    "SHOWROOM: LEFT / RIGHT CAR, ENTER RACE\n"
    "RACE: UP / W SHIFT UP, DOWN / S SHIFT DOWN\n"
    "PAD: D-PAD / STICK MOVE, A PRESS, B BACK\n"
    "RACE: RB / A SHIFT UP, LB / X SHIFT DOWN, START PAUSE\n"
    "F11 FULL SCREEN, F12 SCREENSHOT",
    "TIPKE: STRELICE / TAB POMAK, ENTER / RAZMAK ODABIR, ESC NAZAD\n"
    "GARAZA: LIJEVO / DESNO AUTO, ENTER UTRKA\n"
    "UTRKA: GORE / W VISA BRZINA, DOLJE / S NIZA BRZINA\n"
    "PAD: KRIZ / PALICA POMAK, A ODABIR, B NAZAD\n"
    "UTRKA: RB / A VISA, LB / X NIZA BRZINA, START PAUZA\n"
    "F11 CIJELI ZASLON, F12 SLIKA ZASLONA"};

namespace {
// A language value other than 1 falls back to English, so the index cannot leave the pair.
const char* pick(const char* const (&t)[2]) { return t[GUITekst::language == 1 ? 1 : 0]; }
}  // namespace

const char* InputTekst::quitgame() { return pick(quitgameSTR); }
const char* InputTekst::yes() { return pick(yesSTR); }
const char* InputTekst::no() { return pick(noSTR); }
const char* InputTekst::controls() { return pick(controlsSTR); }
