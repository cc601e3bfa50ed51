#include "screens/online_result_line.h"

#include <algorithm>

#include "online/online_service.h"
#include "screens/screen_common.h"
#include "texts/online_texts.h"

namespace screens {

engine::Rect OnlineResultLine::place(float W, float H) {
    // The headline takes the top 0.15 W; NEXT RACE is centred. On a wide screen the line sits
    // just under the headline across the middle column; on a tall one it sits over SHOWROOM.
    if (W >= H) return {0.3f * W, 0.15f * W - 0.035f * W, 0.4f * W, 0.03f * W};
    return {0.0f, H - 0.1171f * W - 0.06f * W, W, 0.05f * W};
}

void OnlineResultLine::draw(float W, float H, engine::Style& style) {
    using T = OnlineTexts;
    using S = online::RaceStatus::State;
    text_.clear();
    if (!online::Service::enabled()) return;
    const online::RaceStatus st = online::Service::lastRace();
    if (online::Service::takeOfflineNotice()) offlineSaid_ = true;
    switch (st.state) {
        case S::None: return;
        case S::Ranked: text_ = T::worldRank(st.rank); break;
        case S::Refused: text_ = T::refused(st.refusal); break;
        case S::Sending: text_ = T::get(T::Sending); break;
        case S::Offline:
        case S::Queued: text_ = offlineSaid_ ? std::string(T::get(T::Offline)) : T::queued(st.queued); break;
    }
    const engine::Rect r = place(W, H);
    // Plain text in the slip's gold, so it reads as a word and not a button.
    plain_ = PlainTextStyle(style, engine::TextAnchor::MiddleCenter);
    plain_.normal.textColor = {1.0f, 0.82f, 0.25f, 1.0f};
    plain_.fontSize = static_cast<int>(std::min(0.7f * r.height, 0.024f * std::max(W, H)));
    engine::Gui::label(r, text_, plain_);
}

}  // namespace screens
