// The garage's item panels: decals, paint, performance parts, spoiler, engine, and the notice
// for the car that cannot be tuned. Stepping to an item previews it on the car without
// recording it; CommonGUI() offers the padlock, the check mark or TAKE for it (the engine
// panel's engine too).
#include <algorithm>
#include <cstddef>

#include "car/game_sounds.h"
#include "texts/gui_tekst.h"
#include "screens/screen_common.h"
#include "screens/tune_script.h"

namespace {
// Exact equality on the four channels: a difference in alpha alone makes two colours different.
bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

// Switches the panel and refills its list but leaves currentItem alone, so the caller picks the
// item under view.
void TuneScript::StartPanel(selection panel, const char* type) {
    currentItemInt = 0;
    selectedGui = panel;
    availableItems = items.getAllItems(selectedCarID);
    // A null type skips the filter and keeps the car's whole list.
    if (type)
        std::erase_if(availableItems, [&](const GameItem& gi) { return gi.type != type; });
}

void TuneScript::StartDecalGUI() {
    StartPanel(selection::decals, "decal");
    // Opens on the decal the car shows; index 0 when it has none of the catalogue's.
    auto it = std::find_if(availableItems.begin(), availableItems.end(),
                           [&](const GameItem& gi) { return gi.decal_ID == autoCR.currentDecal; });
    // The search goes by decal_ID because the car knows its decal, not the catalogue item; the
    // index lets the arrows continue from there.
    if (it != availableItems.end()) currentItemInt = GetIndex(availableItems, *it);
    currentItem = availableItems[static_cast<std::size_t>(currentItemInt)];
}

void TuneScript::StartPaintGUI() {
    StartPanel(selection::color, "color");
    auto it = std::find_if(availableItems.begin(), availableItems.end(),
                           [&](const GameItem& gi) { return SameColor(gi.color, autoCR.currentColor); });
    // PaintGUI() chooses by swatch, so here the index only settles which item is under view when
    // the panel opens.
    if (it != availableItems.end()) currentItemInt = GetIndex(availableItems, *it);
    currentItem = availableItems[static_cast<std::size_t>(currentItemInt)];
}

void TuneScript::StartSpoilerGUI() {
    StartPanel(selection::spoiler, "spoiler");
    // Opens on the spoiler the car shows, so the first arrow press steps from that one.
    auto it = std::find_if(availableItems.begin(), availableItems.end(),
                           [&](const GameItem& gi) { return gi.spoiler_ID == autoCR.currentSpoiler; });
    if (it != availableItems.end()) currentItemInt = GetIndex(availableItems, *it);
    currentItem = availableItems[static_cast<std::size_t>(currentItemInt)];
}

void TuneScript::StartPartsGUI() {
    StartPanel(selection::parts, "parts");
    // Index 0 also selects the first picture, so the parts in the list and slikeArray must keep
    // the same order.
    currentItem = availableItems[0];  // the intercooler
}

void TuneScript::StartEngineGUI() {
    // The whole list; the item under view becomes the car's engine. The supercharger is
    // shown, not recorded, until the engine is taken.
    StartPanel(selection::engine, nullptr);
    // The catalogue lists several engine entries for a car and a prize unlocks one of them:
    // the installed one, else an unlocked one, else the first.
    int rank = -1;
    for (const GameItem& gi : availableItems) {
        if (gi.type != "engine") continue;
        const int r = bp.isInstalledInCar(selectedCarID, gi.itemID) ? 2 : IsUnlocked(gi) ? 1 : 0;
        if (r > rank) currentItem = gi, rank = r;
    }
    autoCR.setBlower(true, false);
}

// Wraps at both ends: with five items, last is 4, right from 4 gives 0 and left from 0 gives 4.
// currentItem is replaced only after a press, so a pass without one leaves the item under view as
// it was.
bool TuneScript::StepWithArrows() {
    const int last = static_cast<int>(availableItems.size()) - 1;
    bool moved = false;
    if (LeftButton()) {
        GameSounds::Beep();
        currentItemInt = currentItemInt - 1 < 0 ? last : currentItemInt - 1;
        moved = true;
    }
    if (RightButton()) {
        GameSounds::Beep();
        currentItemInt = currentItemInt + 1 > last ? 0 : currentItemInt + 1;
        moved = true;
    }
    if (moved) currentItem = availableItems[static_cast<std::size_t>(currentItemInt)];
    return moved;
}

void TuneScript::DecalGUI() {
    // The preview is applied only on a step, not on each repaint, and before CommonGUI(), so that
    // TAKE refers to the decal now on the car.
    if (StepWithArrows()) autoCR.setDecal(currentItem.decal_ID, false);
    CommonGUI();
}

void TuneScript::SpoilerGUI() {
    if (StepWithArrows()) autoCR.setSpoiler(currentItem.spoiler_ID, false);
    CommonGUI();
}

void TuneScript::PaintGUI() {
    // One colour button: screen side, row from the top, style index in b_skn, and the itemName
    // looked up on a press.
    struct Swatch {
        bool right;
        int row;
        int style;
        const char* name;
    };
    static constexpr Swatch kSwatches[] = {
        {false, 0, 4, "red"},   {false, 1, 5, "orange"}, {false, 2, 6, "blue"}, {false, 3, 7, "green"},
        {true, 0, 0, "white"},  {true, 1, 1, "black"},   {true, 2, 2, "gray"},  {true, 3, 3, "yellow"},
    };
    const float W = screenWidth;
    const float H = screenHeight;
    const float w = 0.1132f * W;
    const float h = 0.05f * W;
    for (const Swatch& s : kSwatches) {
        // Rows start at 0.3 H and are 0.05 W + 0.00781 W apart. At 1280 x 720 that is 74 pixels,
        // so row 3 starts at 216 + 222 = 438.
        const engine::Rect r{s.right ? W - w : 0.0f, H * 0.3f + static_cast<float>(s.row) * (h + 0.00781f * W), w, h};
        if (!engine::Gui::button(r, "", b_skn->custom(static_cast<std::size_t>(s.style)))) continue;
        GameSounds::Beep();
        // The first item with the swatch's name wins. If none has it, currentItem stays and its
        // own colour is shown again.
        for (const GameItem& gi : items.getAllItems(autoCR.carID))
            if (gi.itemName == s.name) {
                currentItem = gi;
                break;
            }
        autoCR.setColor(currentItem.color, false);
    }
    CommonGUI();
}

void TuneScript::PerformancePartsGUI() {
    const float W = screenWidth;
    const float p = 0.3125f * W;
    const engine::Rect picture{W * 0.5f - p * 0.5f, screenHeight * 0.4f - p * 0.5f, p, p};
    // The index is checked because pictures and items are separate lists; a picture that failed to
    // load leaves its place empty.
    if (currentItemInt >= 0 && static_cast<std::size_t>(currentItemInt) < slikeArray.size())
        screens::DrawTexture(picture, slikeArray[static_cast<std::size_t>(currentItemInt)],
                             engine::ScaleMode::StretchToFill, true);
    // Drawn before the arrows are read, so on the pass of a press it still describes the old part;
    // the new one follows on the next pass.
    ShowGain(currentItem, picture);
    if (LeftButton()) {
        GameSounds::Beep();
        nextPart(false);
    }
    if (RightButton()) {
        GameSounds::Beep();
        nextPart(true);
    }
    CommonGUI();
}

// Wraps by the number of pictures, not items: with five, forward from 4 gives 0 and back from 0
// gives 4. LoadResources() adds an entry even for a picture that failed to load, so the count
// holds. currentItem changes only if the list has an item at the new index.
void TuneScript::nextPart(bool sledeci) {
    const int n = static_cast<int>(slikeArray.size());
    if (sledeci)
        currentItemInt = currentItemInt + 1 >= n ? 0 : currentItemInt + 1;
    else
        currentItemInt = currentItemInt - 1 < 0 ? n - 1 : currentItemInt - 1;
    if (currentItemInt >= 0 && static_cast<std::size_t>(currentItemInt) < availableItems.size())
        currentItem = availableItems[static_cast<std::size_t>(currentItemInt)];
}

void TuneScript::EngineGUI() {
    const float W = screenWidth;
    screens::SetFontSize(skin->custom(0), 0.025f, W);
    const engine::Rect picture{0.039f * W, 0.0156f * W, 0.273f * W, 0.273f * W};
    screens::DrawTexture(picture, engine);
    // The unlocked engine is taken like any item; BACK shows the recorded look again, the
    // supercharger only once the engine is installed.
    if (currentItem.type != "engine") {
        if (BackButonGUI()) {
            GameSounds::Beep();
            selectedGui = selection::meni;
            autoCR.setBlower(false, false);
        }
        return;
    }
    ShowGain(currentItem, picture);
    CommonGUI();
}

void TuneScript::ShowGain(const GameItem& item, const engine::Rect& picture) {
    const int installed = bp.isInstalledInCar(selectedCarID, item.itemID) ? 1 : 0;
    if (item.itemID != infoItemID || installed != infoInstalled) {
        infoItemID = item.itemID;
        infoInstalled = installed;
        info.setItem(item, screens::InstalledPowerHP(bp, selectedCarID), installed == 1);
    }
    // Clear of the padlock or check mark and of the arrows (the engine panel: of the car).
    const float W = screenWidth, H = screenHeight, s = 0.1f * W;
    const engine::Rect icon{W * 0.5f - s * 0.5f, H * 0.5f - s, s, s};
    info.drawGain(W, H, picture, icon, selectedGui == selection::engine ? icon.x : W - 0.125f * W);
}

// Offers no arrows and no TAKE, so nothing can be installed in the car from here.
void TuneScript::NotAivailableGUI() {
    engine::Gui::label({0.0f, 0.0f, screenWidth, 0.0781f * screenWidth}, GUITekst::notavailable(), skin->custom(0));
    ShowromButton();
}
