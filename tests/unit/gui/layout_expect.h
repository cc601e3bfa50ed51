/*
 * Checks two rectangles in the order x, y, width, height and stops at the first field that differs
 * by more than the tolerance. The result streams a message naming that field, so tests wrap the
 * call in EXPECT_TRUE.
 */
#pragma once
// Rectangle comparison within float rounding, with the failing field named.
#include <gtest/gtest.h>

#include "engine/gui/gui.h"

inline ::testing::AssertionResult RectNear(const engine::Rect& got, const engine::Rect& want,
                                           float tol = 1e-3f) {
    const float g[4] = {got.x, got.y, got.width, got.height};
    const float w[4] = {want.x, want.y, want.width, want.height};
    const char* names[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i)
        if (std::abs(g[i] - w[i]) > tol)
            return ::testing::AssertionFailure()
                   << names[i] << " is " << g[i] << ", expected " << w[i] << " (got (" << got.x
                   << ", " << got.y << ", " << got.width << ", " << got.height << "))";
    return ::testing::AssertionSuccess();
}
