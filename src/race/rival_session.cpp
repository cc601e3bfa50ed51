/*
 * One process-wide tape and name back all the static methods; the pointer tape() lends is valid
 * only until clear() empties the optional.
 */
#include "race/rival_session.h"

namespace {
std::optional<ReplayTape> gTape;
std::string gName;
}  // namespace

void RivalSession::set(ReplayTape tape, std::string name) {
    gTape = std::move(tape);
    gName = std::move(name);
}

void RivalSession::clear() {
    gTape.reset();
    gName.clear();
}

const ReplayTape* RivalSession::tape() { return gTape ? &*gTape : nullptr; }
const std::string& RivalSession::name() { return gName; }
