#pragma once
// The table of runs that the world board and the rivals list share: rank, player, car,
// track, ET, R/T and trap speed, in a view that scrolls with a finger's drag, or the line
// saying it is on its way, empty or could not be loaded.
#include <memory>

#include "engine/gui/gui.h"

namespace online {
struct Fetch;
}

namespace screens {

// Draws `fetch` inside `r`. With `raceButtons` each row ends in a RACE button; the index of
// the row whose button was pressed in this pass, else -1.
int DrawRunsTable(const online::Fetch& fetch, const engine::Rect& r, const std::shared_ptr<engine::Skin>& skin,
                  engine::Vec2& scroll, bool raceButtons);

}  // namespace screens
