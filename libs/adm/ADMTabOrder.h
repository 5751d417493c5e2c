// The walk along a dialog's stored tab order, apart from any window so that
// it is testable on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Where a Tab walk starts: the position after the focused identifier (the
// first position after the last), or before it when going backward (the last
// position before the first); position 0 when nothing in the order has the
// focus. The order must not be empty.
size_t ADMTabStartPosition(const std::vector<int32_t>& order, std::optional<int32_t> focusedId,
                           bool backward);

// Walks the order forward from start, wrapping around once through every
// position, and answers the first position whose identifier is usable (names
// an enabled control), or -1 when none is. The walk runs forward for backward
// navigation too.
int ADMFirstUsableTabPosition(const std::vector<int32_t>& order, size_t start,
                              const std::function<bool(int32_t)>& usable);
