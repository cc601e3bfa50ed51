/*
 * Builds a table of text rows when the scene starts and draws it in a scroll view on each GUI
 * pass. start() turns the stored bests and the last race into strings, then measures them once to
 * fix the column shares and the width limits for the font. update() keeps asking for the last
 * race's shift costs until they arrive, and writes them into rows that already exist. onGUI()
 * derives positions and font size from the screen size alone, so a resize needs no new measuring.
 * Leaving goes through a scene load, and while one is under way only the background and the
 * loading label are drawn.
 */
#include "screens/records_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/text_fit.h"

#include "car/game_sounds.h"
#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include "progress/database_static.h"
#include "progress/run_store.h"
#include "progress/slip_format.h"
#include "race/shift_costs_kept.h"
#include "gui/my_gui.h"
#include "online/online_service.h"
#include "screens/online_records.h"
#include "screens/screen_common.h"
#include "texts/car_info_texts.h"
#include "texts/guide_texts.h"
#include "texts/gui_tekst.h"
#include "texts/online_texts.h"
#include "texts/slip_texts.h"

namespace {
constexpr float kRowPerWidth = 0.045f;  // row height as a share of the screen width
constexpr float kColumnGap = 0.6f;      // ems between two columns' texts

// Each column's share of a row by the widest text it holds (`also`: a text it will hold), and
// the width of the whole row per pixel of font.
template <std::size_t N>
float shareColumns(const std::vector<std::array<std::string, N>>& rows, const std::string& font, bool bold,
                   std::array<float, N>& shares, const std::array<std::string, N>& also = {}) {
    // Texts are measured at 100 pixels and divided by 100, giving widths in ems that can be scaled
    // to another font size.
    constexpr int kProbe = 100;
    std::array<float, N> need{};
    auto measure = [&](const std::array<std::string, N>& row) {
        for (std::size_t c = 0; c < N; ++c)
            need[c] = std::max(need[c], engine::TextFit::measure(font, bold, row[c], kProbe, false, 0.0f).width / kProbe);
    };
    measure(also);
    for (const auto& row : rows) measure(row);
    float total = 0.0f;
    // The gap goes into each column before the total is taken, so the shares add up to 1. Needs of
    // 2 and 4 ems become 2.6 and 4.6, total 7.2, shares about 0.36 and 0.64.
    for (float& n : need) total += (n += kColumnGap);
    for (std::size_t c = 0; c < N; ++c) shares[c] = need[c] / total;
    return total;
}
}  // namespace

void RecordsScreen::start() {
    using T = SlipTexts;
    skin_ = screens::LoadSkin("settings/skin");
    background_ = screens::LoadTexture("settings/background");
    // A copy, so the font size onGUI() gives the cells leaves the skin's own style 4, used for the
    // title and the buttons, alone.
    cell_ = screens::PlainTextStyle(skin_->custom(4), engine::TextAnchor::MiddleCenter);
    heading_ = cell_;
    heading_.normal.textColor = {1.0f, 0.82f, 0.25f, 1.0f};

    const bool kmh = DatabaseStatic::GetGaugeKMH();
    const std::string unit = kmh ? GUITekst::kmh() : GUITekst::MPH();
    // The heading is row 0 and goes in first: onGUI() draws that row in the heading style and
    // takes a size of 1 to mean there are no races.
    rows_.push_back({T::get(T::Car), T::get(T::Track), T::get(T::Et), T::get(T::Total), T::get(T::Ft60),
                     std::string(T::get(T::Trap)) + " " + unit, T::get(T::Races), T::get(T::Wins)});
    for (const RunBests& b : RunStore::allBests()) {
        rows_.push_back({CarInfoTekst::carName(b.car), GuideTekst::trackName(b.track), slipFormat::time(b.et), slipFormat::time(b.total),
                         slipFormat::time(b.et60), slipFormat::speedFigure(b.trapKmh, kmh), std::to_string(b.races),
                         std::to_string(b.wins)});
        // When there is an online row for the same car and track, it stands directly under the
        // player's own.
        if (auto world = screens::OnlineRecordsRow(b.car, b.track)) rows_.push_back(*world);
    }
    if (std::optional<RunRecord> last = RunStore::lastRun(); last && !last->shifts.empty()) {
        lastTitle_ = std::string(T::get(T::LastRace)) + "  " + CarInfoTekst::carName(last->car) + "  " +
                     GuideTekst::trackName(last->track);
        for (const RunShift& s : last->shifts) lastShifts_.push_back(screens::SlipPanel::shiftRow(s));
        // Moved only after the title and the rows have been made from it. TakeCosts() does nothing
        // until last_ is set, and this first call picks up costs that are already in.
        last_ = std::move(last);
        TakeCosts();
    }
    // Every text fits its cell: the columns share the width by their widest texts (the widest
    // cost before the costs are in), and the font is no larger than the widest row allows.
    const std::string& face = skin_->font;
    rowEms_ = shareColumns(rows_, face, cell_.bold, widths_);
    // The widths are not measured again when costs come in later, so room is reserved here with
    // the text "+9.999 s" in the cost column.
    screens::SlipPanel::ShiftRow widestCost{};
    widestCost[4] = screens::SlipPanel::costText(-9.999);
    // Without upshifts, shiftEms_ and titleEms_ keep their tiny defaults, so their limits in
    // onGUI() are huge and do not hold the font back.
    if (!lastShifts_.empty()) {
        shiftEms_ = shareColumns(lastShifts_, face, cell_.bold, shiftWidths_, widestCost);
        titleEms_ = engine::TextFit::measure(face, cell_.bold, lastTitle_, 100, false, 0.0f).width / 100.0f;
    }
    title_ = T::get(T::Records);
    empty_ = T::get(T::NoRaces);
    back_ = GUITekst::back();
    rivals_ = OnlineTexts::get(OnlineTexts::Rivals);
}

void RecordsScreen::TakeCosts() {
    if (!last_) return;
    const std::optional<std::vector<double>> costs = shiftCostsKept::forRun(*last_);
    // No costs yet: last_ stays set, so the next update() asks again.
    if (!costs) return;
    // Costs and rows are paired by position; the shorter list ends the loop, and a row without a
    // cost keeps its empty cell.
    for (std::size_t k = 0; k < lastShifts_.size() && k < costs->size(); ++k)
        lastShifts_[k][4] = screens::SlipPanel::costText((*costs)[k]);
    // Ends the asking: later calls return at the first check.
    last_.reset();
}

void RecordsScreen::update() {
    TakeCosts();
    if (engine::Input::backKeyDown()) Back();
}

void RecordsScreen::Back() {
    // Checked before the beep, so a second press during the load is silent as well.
    if (screens::SceneLoading()) return;
    GameSounds::Beep();
    screens::LoadSceneOnce("SETTINGS");
}

void RecordsScreen::onGUI() {
    const float W = screens::ScreenW(), H = screens::ScreenH();
    screens::DrawTexture({0.0f, 0.0f, W, H}, background_);
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin_->custom(6));
        return;
    }
    // Rows by the width, no taller than at 16:9 on a wider screen.
    const float rowH = std::min(kRowPerWidth * W, kRowPerWidth * 16.0f / 9.0f * H);
    const float width = 0.94f * W;
    // The smallest limit wins. At 1280x720 the row allows 34.56 and the width 28.16, so the font
    // is 28, unless the texts are wide: a row of 50 ems in 1203.2 pixels brings it down to 24.
    const int font = static_cast<int>(std::min({rowH * 0.6f, 0.022f * W, width / rowEms_, width / shiftEms_, width / titleEms_}));
    cell_.fontSize = heading_.fontSize = font;

    engine::Style& title = skin_->custom(4);
    screens::SetFontSize(title, 0.05f, W);
    engine::Gui::label({0.0f, 0.0f, W, 0.1f * W}, title_, title);
    if (engine::Input::touchCount() > 0)
        scroll_.y += engine::Input::touch(0).deltaPosition.y * engine::Time::deltaTime() * 100.0f;
    screens::WheelScroll(scroll_, 0.08f * H);
    // The view lies between the title and the bottom buttons, with a gap of 0.01 W: at 1280x720 it
    // starts at 128 and is 464 high.
    const float top = 0.1f * W, viewH = H - 0.09f * W - top - 0.01f * W;
    const float left = 0.03f * W;
    // The bests (or the line saying there are none), a gap, then the last race's title and upshifts.
    const float lastTop = rowH * (static_cast<float>(std::max<std::size_t>(rows_.size(), 2)) + 0.5f);
    const float lastRows = lastShifts_.empty() ? 0.0f : 1.0f + static_cast<float>(lastShifts_.size());
    // Never shorter than the view, with half a row spare under the last line.
    const float contentH = std::max(viewH, lastTop + rowH * (lastRows + 0.5f));
    auto row = [&](float y, const std::string* cells, const float* widths, int count, engine::Style& style) {
        float x = left;
        for (int c = 0; c < count; ++c) {
            const float w = widths[c] * width;
            engine::Gui::label({x, y, w, rowH}, cells[c], style);
            x += w;
        }
    };
    engine::Gui::setSkin(skin_);
    // The position handed back is stored, so whatever the view changes is the starting point of
    // the next pass.
    scroll_ = engine::Gui::beginScrollView({0.0f, top, W, viewH}, scroll_, {0.0f, 0.0f, 0.9f * W, contentH});
    for (std::size_t r = 0; r < rows_.size(); ++r)
        row(static_cast<float>(r) * rowH, rows_[r].data(), widths_.data(), kColumns, r == 0 ? heading_ : cell_);
    if (rows_.size() == 1) engine::Gui::label({left, rowH, width, rowH}, empty_, cell_);
    if (!lastShifts_.empty()) {
        engine::Gui::label({left, lastTop, width, rowH}, lastTitle_, heading_);
        for (std::size_t r = 0; r < lastShifts_.size(); ++r)
            row(lastTop + rowH * static_cast<float>(r + 1), lastShifts_[r].data(), shiftWidths_.data(),
                screens::SlipPanel::kShiftColumns, cell_);
    }
    engine::Gui::endScrollView();

    engine::Style& back = skin_->custom(4);
    screens::SetFontSize(back, 0.05f, W);
    if (MyGUI::Button(0.0f, H - 0.09f * W, 0.3f * W, 0.09f * W, back_, back)) Back();
    // The loading check is repeated here because BACK, one line up, may have started a load in
    // this same pass.
    if (online::Service::enabled() && MyGUI::Button(0.7f * W, H - 0.09f * W, 0.3f * W, 0.09f * W, rivals_, back) &&
        !screens::SceneLoading()) {
        GameSounds::Beep();
        screens::LoadSceneOnce("ONLINE_RIVALS");
    }
}
