#include "screens/store_notice.h"

#include <algorithm>

#include "engine/gui/gui.h"
#include "engine/prefs/pref_store.h"
#include "texts/store_texts.h"

namespace screens {

void DrawStoreNotice(float W, float H) {
    using Saving = engine::PrefStore::Saving;
    const Saving saving = engine::Prefs::saving();
    if (saving == Saving::Yes) return;
    const StoreTexts::Id id = saving == Saving::Held           ? StoreTexts::Held
                              : saving == Saving::DiskFull     ? StoreTexts::DiskFull
                              : saving == Saving::ReadOnly     ? StoreTexts::ReadOnly
                              : saving == Saving::NewerVersion ? StoreTexts::NewerVersion
                                                               : StoreTexts::NotSaved;
    // Amber like a warning lamp, over a dark shadow so it reads on the white floor reflection.
    static engine::Style style, shadow;
    style.name = shadow.name = "store notice";
    style.normal.textColor = engine::Vec4(1.0f, 0.78f, 0.25f, 1.0f);
    shadow.normal.textColor = engine::Vec4(0.0f, 0.0f, 0.0f, 0.85f);
    style.bold = shadow.bold = true;
    style.fontSize = shadow.fontSize = static_cast<int>(0.02f * W);
    // Just above RACE (0.07 W from the bottom), between the arrow buttons.
    const engine::Rect r{0.2f * W, H - 0.11f * W, 0.6f * W, 0.035f * W};
    const float d = std::max(1.0f, 0.0015f * W);
    engine::Gui::label({r.x + d, r.y + d, r.width, r.height}, StoreTexts::get(id), shadow);
    engine::Gui::label(r, StoreTexts::get(id), style);
}

}  // namespace screens
