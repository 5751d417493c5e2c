/*
 * Chooses the next stop of a Tab key in two steps: ADMTabStartPosition gives a position next to
 * the focused identifier, and ADMFirstUsableTabPosition searches on from there.
 */
#include "libs/adm/ADMTabOrder.h"

#include <algorithm>

size_t ADMTabStartPosition(const std::vector<int32_t>& order, std::optional<int32_t> focusedId, bool backward)
{
    if (order.empty() || !focusedId)
        return 0;
    const auto found = std::find(order.begin(), order.end(), *focusedId);
    if (found == order.end())
        return 0;
    const size_t i = static_cast<size_t>(found - order.begin());
    if (backward)
        return i == 0 ? order.size() - 1 : i - 1;
    return i + 1 == order.size() ? 0 : i + 1;
}

int ADMFirstUsableTabPosition(const std::vector<int32_t>& order, size_t start,
                              const std::function<bool(int32_t)>& usable)
{
    const size_t n = order.size();
    // Three entries from start 2 are tried as 2, 0, 1. An empty order skips the loop, so no modulo
    // by zero occurs, and gives -1.
    for (size_t step = 0; step < n; ++step) {
        const size_t pos = (start + step) % n;
        if (usable(order[pos]))
            return static_cast<int>(pos);
    }
    return -1;
}
