/*
 * Draws one warning line for as long as the saving state is anything but Yes. The state is read
 * again on each call and mapped to a text, so the line changes or goes away with it.
 */
#include "screens/store_notice.h"

#include "engine/prefs/pref_store.h"
#include "gui/notice_line.h"
#include "texts/store_texts.h"

namespace screens {

void DrawStoreNotice(float W, float H) {
    using Saving = engine::PrefStore::Saving;
    const Saving saving = engine::Prefs::saving();
    // States without a text of their own below fall through to NotSaved.
    if (saving == Saving::Yes) return;
    const StoreTexts::Id id = saving == Saving::Held           ? StoreTexts::Held
                              : saving == Saving::DiskFull     ? StoreTexts::DiskFull
                              : saving == Saving::ReadOnly     ? StoreTexts::ReadOnly
                              : saving == Saving::NewerVersion ? StoreTexts::NewerVersion
                                                               : StoreTexts::NotSaved;
    // Amber like a warning lamp, just above RACE (0.07 W from the bottom), between the arrows.
    NoticeLine::draw({0.2f * W, H - 0.11f * W, 0.6f * W, 0.035f * W}, StoreTexts::get(id), {1.0f, 0.78f, 0.25f, 1.0f},
                     static_cast<int>(0.02f * W));
}

}  // namespace screens
