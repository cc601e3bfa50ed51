// Choosing the language from the device. Kept apart from the text table so code that only
// reads texts does not pull in the platform.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/platform/platform.h"
#include "texts/gui_tekst.h"

int GUITekst::LanguageForSystemLanguage(const std::string& code) {
    // Serbo-Croatian ("sh", ISO 639-3 "hbs") and its standard variants: Croatian, Serbian,
    // Bosnian and Montenegrin (which has only the three-letter code "cnr").
    static constexpr std::array<std::string_view, 6> kSerboCroatian = {"sh", "hr", "sr",
                                                                       "bs", "cnr", "hbs"};
    std::string lang;
    for (char ch : code) {
        if (ch == '_' || ch == '-' || ch == '.' || ch == '@') break;
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return std::find(kSerboCroatian.begin(), kSerboCroatian.end(), lang) != kSerboCroatian.end()
               ? 1
               : 0;
}

void GUITekst::SetLanguage() {
    language = LanguageForSystemLanguage(engine::Application::systemLanguage());
}
