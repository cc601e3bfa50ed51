#pragma once
// The records, scene "RECORDS", opened from the settings menu: per car and track the
// player's best ET, best R/T + ET, best 60 ft and best trap speed over the stored runs, with
// the races and wins; under them the last race's upshifts with what each cost, the figures
// its result screen showed (race/shift_costs_kept.h). The table scrolls like the settings menu (a finger's drag); BACK and
// the back key return to the settings. The texts are made when the scene starts.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"
#include "progress/run_record.h"
#include "screens/slip_panel.h"

namespace engine {
class Texture;
}

class RecordsScreen : public engine::Script {
public:
    static constexpr int kColumns = 8;  // car, track, ET, R/T + ET, 60 ft, trap, races, wins
    using Row = std::array<std::string, kColumns>;

    void start() override;
    void update() override;
    void onGUI() override;

    void Back();
    void TakeCosts();  // the last race's costs, once they are in
    const std::vector<Row>& rows() const { return rows_; }  // the heading first
    // The last race's upshifts, each with its cost once it is in (none: no finished race).
    const std::vector<screens::SlipPanel::ShiftRow>& lastShifts() const { return lastShifts_; }

private:
    std::shared_ptr<engine::Texture> background_;
    std::shared_ptr<engine::Skin> skin_;
    engine::Vec2 scroll_{0.0f};
    std::vector<Row> rows_;
    std::optional<RunRecord> last_;  // the last race, while its costs are not yet in
    std::string lastTitle_;
    std::vector<screens::SlipPanel::ShiftRow> lastShifts_;
    // Each column's share of the table's width, and the widths of a whole row, of the shifts'
    // and of the last race's title per pixel of font.
    std::array<float, kColumns> widths_{};
    std::array<float, screens::SlipPanel::kShiftColumns> shiftWidths_{};
    float rowEms_ = 1.0f, shiftEms_ = 1e-3f, titleEms_ = 1e-3f;
    std::string title_, empty_, back_, rivals_;
    engine::Style cell_, heading_;
};
