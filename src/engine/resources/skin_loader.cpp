// GUI skin files: default styles and the indexed list of custom styles.
#include "engine/gui/gui.h"
#include "engine/resources/loaders.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine {

namespace {
using namespace json_util;

// The index into the table is cast straight to TextAnchor, so the names must stay in the enum's
// numeric order: "MiddleCenter" gives 4. The match is exact, including case, and `out` is left
// alone when nothing matches.
bool parseAlignment(const std::string& s, TextAnchor& out) {
    static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (s == names[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    return false;
}

// Reads a list in the order left, right, top, bottom. A short list leaves the rest at zero, so [4,
// 6] gives left 4, right 6, top and bottom 0; entries past the fourth are ignored.
RectOffset offsets(const nlohmann::json& j, const char* key) {
    RectOffset r;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return r;
    int v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < it->size(); ++i)
        v[i] = toInt((*it)[i], 0);
    r.left = v[0];
    r.right = v[1];
    r.top = v[2];
    r.bottom = v[3];
    return r;
}

// Overlays the file's values on what `out` already holds, which lets parseStyle pass in a copy of
// the normal state. Anything but an object leaves `out` unchanged.
bool parseState(const nlohmann::json& j, StyleState& out) {
    if (!j.is_object()) return false;
    const std::string bg = string(j, "background");
    if (!bg.empty()) out.background = Resources::load<Texture>(bg);
    out.textColor = color(j, "textColor", out.textColor);
    return true;
}

bool parseStyle(const nlohmann::json& j, Style& s, std::string& error) {
    if (!j.is_object()) {
        error = "a style is not an object";
        return false;
    }
    s.name = string(j, "name", s.name);
    s.fontSize = integer(j, "fontSize", s.fontSize);
    const std::string align = string(j, "alignment");
    if (!align.empty() && !parseAlignment(align, s.alignment)) {
        error = "unknown alignment '" + align + "'";
        return false;
    }
    s.wordWrap = boolean(j, "wordWrap", s.wordWrap);
    s.bold = boolean(j, "bold", s.bold);
    s.border = offsets(j, "border");
    s.padding = offsets(j, "padding");
    // Has to be read before the copies below, or hover and active would inherit the defaults
    // instead of this style's normal look.
    if (auto it = j.find("normal"); it != j.end()) parseState(*it, s.normal);
    // Hover and active fall back to normal where the file leaves them out.
    s.hover = s.normal;
    s.active = s.normal;
    if (auto it = j.find("hover"); it != j.end()) parseState(*it, s.hover);
    if (auto it = j.find("active"); it != j.end()) parseState(*it, s.active);
    return true;
}
}  // namespace

// All or nothing: the first bad style sets `error` and drops the half-built skin. Default styles
// missing from the file keep the values Skin gives them.
std::shared_ptr<Skin> parseSkin(const nlohmann::json& doc, std::string_view path, std::string& error) {
    if (!doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto skin = std::make_shared<Skin>();
    skin->path = std::string(path);
    skin->font = string(doc, "font", skin->font);
    struct Named {
        const char* key;
        Style* style;
    };
    const Named defaults[] = {{"box", &skin->box},
                              {"button", &skin->button},
                              {"label", &skin->label},
                              {"scrollView", &skin->scrollView},
                              {"verticalScrollbar", &skin->verticalScrollbar},
                              {"focus", &skin->focus}};
    for (const auto& d : defaults) {
        // Set before parsing because parseStyle falls back to the current name; a "name" in the
        // file still replaces it.
        d.style->name = d.key;
        if (auto it = doc.find(d.key); it != doc.end() && !parseStyle(*it, *d.style, error)) return nullptr;
    }
    if (auto it = doc.find("customStyles"); it != doc.end()) {
        if (!it->is_array()) {
            error = "customStyles is not a list";
            return nullptr;
        }
        for (const auto& j : *it) {
            Style s;
            if (!parseStyle(j, s, error)) return nullptr;
            // Appended in file order with duplicates kept, so a style's index here equals its
            // position in the file's list.
            skin->customStyles.push_back(std::move(s));
        }
    }
    return skin;
}

}  // namespace engine
