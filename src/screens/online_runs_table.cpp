/*
 * Draws a fetched list of runs as a table with headings, or a single line of text when there are
 * no rows to show. The headings stay fixed above a scroll view that holds the rows, and both take
 * their column widths from kWidths, so they line up. The caller owns the scroll position, which is
 * updated in place, and learns of a pressed RACE button from the returned index into fetch.runs.
 */
#include "screens/online_runs_table.h"

#include <algorithm>

#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include "online/online_service.h"
#include "progress/database_static.h"
#include "progress/slip_format.h"
#include "screens/screen_common.h"
#include "texts/car_info_texts.h"
#include "texts/gui_tekst.h"
#include "texts/online_texts.h"

namespace screens {

namespace {
constexpr int kColumns = 7;
// Shares of the table's width, adding up to 1; a change to one column has to be made up in
// another.
constexpr float kWidths[kColumns] = {0.07f, 0.25f, 0.18f, 0.12f, 0.12f, 0.11f, 0.15f};
}  // namespace

int DrawRunsTable(const online::Fetch& fetch, const engine::Rect& r, const std::shared_ptr<engine::Skin>& skin,
                  engine::Vec2& scroll, bool raceButtons) {
    using T = OnlineTexts;
    static engine::Style cell, heading;
    cell = PlainTextStyle(skin->custom(4), engine::TextAnchor::MiddleCenter);
    heading = cell;
    heading.normal.textColor = {1.0f, 0.82f, 0.25f, 1.0f};
    // About nine rows fit the height, but a row stays between 3.5% and 6% of the width: in a 1000
    // x 450 area it is 50, within 35 to 60.
    const float rowH = std::clamp(r.height / 9.0f, 0.035f * r.width, 0.06f * r.width);
    cell.fontSize = heading.fontSize = static_cast<int>(std::min(0.5f * rowH, 0.024f * r.width));
    const float tableW = raceButtons ? 0.8f * r.width : r.width;
    const bool kmh = DatabaseStatic::GetGaugeKMH();

    static std::string trap;
    trap = T::get(T::Trap);
    trap.push_back(' ');
    trap.append(kmh ? GUITekst::kmh() : GUITekst::MPH());
    // The same order as kWidths and as the cells built for each row below.
    const T::Id head[kColumns] = {T::Rank, T::Player, T::Car, T::Track, T::Et, T::Rt, T::Trap};
    float x = r.x;
    for (int c = 0; c < kColumns; ++c) {
        const float w = kWidths[c] * tableW;
        engine::Gui::label({x, r.y, w, rowH}, head[c] == T::Trap ? trap : std::string(T::get(head[c])), heading);
        x += w;
    }
    const engine::Rect body{r.x, r.y + rowH, r.width, r.height - rowH};
    // An empty list counts as "no runs" only once the fetch is Ready; any state other than Ready
    // or Failed reads as loading.
    if (fetch.state != online::Fetch::State::Ready || fetch.runs.empty()) {
        const T::Id why = fetch.state == online::Fetch::State::Failed  ? T::CouldNotLoad
                          : fetch.state == online::Fetch::State::Ready ? T::NoRuns
                                                                        : T::Loading;
        engine::Gui::label({body.x, body.y, body.width, rowH}, T::get(why), cell);
        return -1;
    }
    if (engine::Input::touchCount() > 0)
        scroll.y += engine::Input::touch(0).deltaPosition.y * engine::Time::deltaTime() * 100.0f;
    // Never shorter than the view, so a few rows still give a content area that fills it.
    const float contentH = std::max(body.height, rowH * static_cast<float>(fetch.runs.size()));
    engine::Gui::setSkin(skin);
    scroll = engine::Gui::beginScrollView(body, scroll, {0.0f, 0.0f, 0.95f * body.width, contentH});
    int pressed = -1;
    engine::Style& button = skin->custom(4);
    button.fontSize = cell.fontSize;
    for (std::size_t i = 0; i < fetch.runs.size(); ++i) {
        const online::BoardRun& run = fetch.runs[i];
        // Counted from the top of the scrolled content, not of the screen.
        const float y = static_cast<float>(i) * rowH;
        const std::string cells[kColumns] = {
            run.rank > 0 ? std::to_string(run.rank) : std::string("-"), run.player, CarInfoTekst::carName(run.car),
            run.track, slipFormat::time(run.etMs / 1000.0), slipFormat::time(run.rtMs / 1000.0),
            slipFormat::speedFigure(run.trapKmh, kmh)};
        float cx = 0.0f;
        for (int c = 0; c < kColumns; ++c) {
            const float w = kWidths[c] * tableW;
            engine::Gui::label({cx, y, w, rowH}, cells[c], cell);
            cx += w;
        }
        if (raceButtons && engine::Gui::button({tableW + 0.01f * r.width, y + 0.05f * rowH, 0.17f * r.width, 0.9f * rowH},
                                               T::get(T::Race), button))
            pressed = static_cast<int>(i);
    }
    // The pressed row is kept until here rather than returned from the loop, so the scroll view
    // that was begun is also ended.
    engine::Gui::endScrollView();
    return pressed;
}

}  // namespace screens
