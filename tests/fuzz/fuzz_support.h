#pragma once
// What every fuzz target shares: a quiet log that never grows, and a check that aborts (so
// libFuzzer keeps the input) when a property of the code under test fails.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// Silences the log echo once; call from LLVMFuzzerInitialize.
void quietLog();
// Drops the lines captured by the previous input so memory stays flat over millions of runs.
void resetLog();

inline void check(bool ok, std::string_view what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
        std::abort();
    }
}

}  // namespace fuzz
