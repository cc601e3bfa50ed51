/*
 * Lets the player spell a name on a grid of drawn keys, then registers it with the online service
 * or puts it off. start fills name_ from the stored name, Type and Delete edit it, and onGUI draws
 * the keys and acts on presses in the same calls, so a typed character shows from the next pass.
 * Confirm and Later both lead to the showroom and do nothing once a scene is loading.
 */
#include "screens/online_name_screen.h"

#include <algorithm>
#include <cctype>

#include "car/game_sounds.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "gui/my_gui.h"
#include "online/online_service.h"
#include "screens/screen_common.h"
#include "texts/online_texts.h"

namespace {
constexpr const char* kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL-", "ZXCVBNM._"};
constexpr int kColumns = 10;
}  // namespace

void OnlineNameScreen::start() {
    skin_ = screens::LoadSkin("settings/skin");
    background_ = screens::LoadTexture("settings/background");
    text_ = screens::PlainTextStyle(skin_->custom(4), engine::TextAnchor::MiddleCenter);
    // The "taken" wording needs a stored name as well as the service asking for one: on first use
    // nothing is stored, so the plain hint shows instead.
    taken_ = online::Service::enabled() && online::Service::needsName() && engine::Prefs::hasKey(online::Service::kNameKey);
    if (engine::Prefs::hasKey(online::Service::kNameKey)) name_ = online::Service::name().substr(0, kMaxLength);
}

void OnlineNameScreen::update() {
    if (engine::Input::backKeyDown()) Later();
}

void OnlineNameScreen::Type(char key) {
    if (static_cast<int>(name_.size()) >= kMaxLength) return;
    const bool wordStart = name_.empty() || name_.back() == ' ';
    if (key == ' ' && wordStart) return;  // no leading or double spaces
    // J, O, space, J gives "Jo J". Only a space starts a new word, so a letter after a hyphen, dot
    // or underscore is lowered. The unsigned char cast is needed because std::tolower is undefined
    // for negative values.
    name_ += wordStart ? key : static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
}

void OnlineNameScreen::Delete() {
    if (!name_.empty()) name_.pop_back();
}

void OnlineNameScreen::Confirm() {
    if (!online::Service::validName(name_) || screens::SceneLoading()) return;
    GameSounds::Beep();
    online::Service::setName(name_);
    screens::LoadSceneOnce("SHOWROOM");
}

void OnlineNameScreen::Later() {
    if (screens::SceneLoading()) return;
    GameSounds::Beep();
    screens::LoadSceneOnce("SHOWROOM");
}

void OnlineNameScreen::onGUI() {
    using T = OnlineTexts;
    const float W = screens::ScreenW(), fullH = screens::ScreenH();
    screens::DrawTexture({0.0f, 0.0f, W, fullH}, background_);
    // On a tall screen the screen's parts sit in a band across its middle.
    const float H = std::min(fullH, 1.3f * W);
    // At 1000 x 2000, H is 1300 and the band starts at 350; on a wide screen H is the full height
    // and y0 is 0.
    const float y0 = (fullH - H) / 2.0f;
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin_->custom(6));
        return;
    }
    const float u = std::min(W, H * 16.0f / 9.0f);
    const float keysW = W >= fullH ? 0.7f * W : 0.96f * W;
    const float gap = 0.006f * u;
    const float top = y0 + 0.3f * H, bottom = y0 + H - 0.02f * H;
    // Ten keys and nine gaps fill keysW exactly. At 1600 x 900 keysW is 1120 and gap 9.6, so a key
    // is 103.36 wide; its height is held to the width unless five rows need less.
    const float keyW = (keysW - gap * (kColumns - 1)) / kColumns;
    const float keyH = std::min(keyW, (bottom - top - gap * 4) / 5.0f);
    const float left = (W - keysW) / 2.0f;

    engine::Style& title = skin_->custom(4);
    text_.fontSize = static_cast<int>(std::min(0.035f * u, 0.05f * H));
    engine::Gui::label({0.0f, y0 + 0.02f * H, W, 0.09f * H}, T::get(T::NameTitle), text_);
    text_.fontSize = static_cast<int>(std::min(0.022f * u, 0.035f * H));
    engine::Gui::label({0.0f, y0 + 0.11f * H, W, 0.05f * H}, T::get(taken_ ? T::NameTaken : T::NameHint), text_);
    title.fontSize = static_cast<int>(std::min(0.045f * u, 0.07f * H));
    const engine::Rect box{left, y0 + 0.17f * H, keysW, 0.11f * H};
    engine::Gui::box(box, "", title);
    text_.fontSize = static_cast<int>(std::min(0.045f * u, 0.07f * H));
    shown_ = name_;
    shown_ += '_';
    engine::Gui::label(box, shown_, text_);

    title.fontSize = static_cast<int>(0.5f * keyH);
    for (int r = 0; r < 4; ++r) {
        const std::string_view row = kRows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const engine::Rect k{left + static_cast<float>(c) * (keyW + gap), top + static_cast<float>(r) * (keyH + gap), keyW, keyH};
            const char label[2] = {row[c], 0};
            if (engine::Gui::button(k, label, title)) Type(row[c]);
        }
    }
    const float y = top + 4.0f * (keyH + gap);
    // The fifth row spans the same width with four keys and three gaps.
    const float w = (keysW - 3.0f * gap) / 4.0f;
    title.fontSize = static_cast<int>(std::min(0.4f * keyH, 0.11f * w));
    if (engine::Gui::button({left, y, w, keyH}, T::get(T::Space), title)) Type(' ');
    if (engine::Gui::button({left + (w + gap), y, w, keyH}, T::get(T::Delete), title)) Delete();
    if (engine::Gui::button({left + 2.0f * (w + gap), y, w, keyH}, T::get(T::Skip), title)) Later();
    if (engine::Gui::button({left + 3.0f * (w + gap), y, w, keyH}, T::get(T::Ok), title)) Confirm();
    engine::Gui::markDefault();
}
