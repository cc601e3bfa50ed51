#include <string>

#include "engine/core/log.h"
#include "engine/gui/gui.h"

namespace engine {

Style& Skin::custom(std::size_t index) {
    if (index < customStyles.size()) return customStyles[index];
    if (!warnedMissingCustom_) {
        warnedMissingCustom_ = true;
        Log::error("gui: skin '" + (path.empty() ? std::string("(built-in)") : path) + "' has no custom style " +
                   std::to_string(index) + " (it has " + std::to_string(customStyles.size()) + ")");
    }
    // Shared by every miss; cleared each time so one caller's font size does not leak to the next.
    static Style empty;
    // References handed out by earlier misses point at this same object, so whatever their holders
    // wrote is reset here too.
    empty = Style{};
    empty.name = "missing";
    return empty;
}

std::shared_ptr<Skin> Skin::makeDefault() {
    auto skin = std::make_shared<Skin>();
    skin->path = "";
    skin->box.name = "box";
    skin->box.alignment = TextAnchor::UpperCenter;
    skin->box.padding = {4, 4, 4, 4};
    skin->button.name = "button";
    skin->button.alignment = TextAnchor::MiddleCenter;
    // The order is left, right, top, bottom: 6 pixels at the sides, 3 above and below.
    skin->button.padding = {6, 6, 3, 3};
    skin->label.name = "label";
    skin->label.alignment = TextAnchor::UpperLeft;
    skin->label.wordWrap = true;
    skin->label.padding = {2, 2, 2, 2};
    skin->scrollView.name = "scrollview";
    skin->verticalScrollbar.name = "verticalscrollbar";
    return skin;
}

}  // namespace engine
