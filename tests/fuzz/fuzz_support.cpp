/*
 * Both helpers change the engine's process-wide log, shared by all inputs.
 */
#include "fuzz_support.h"

#include "engine/core/log.h"

namespace fuzz {

void quietLog() { engine::Log::setEcho(false); }

void resetLog() { engine::Log::clearCaptured(); }

}  // namespace fuzz
