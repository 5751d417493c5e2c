// The walk along a stored tab order, with a set of enabled identifiers in
// place of windows.
#include "libs/adm/ADMTabOrder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The identifier the focus moves to, or nullopt when it stays.
std::optional<int32_t> Navigate(const std::vector<int32_t>& order, const std::set<int32_t>& enabled,
                                std::optional<int32_t> focused, bool backward)
{
    // The direction matters only for the starting position. From there the search runs forward and
    // wraps round, for Shift+Tab as well.
    const size_t start = ADMTabStartPosition(order, focused, backward);
    const int pos =
        ADMFirstUsableTabPosition(order, start, [&](int32_t id) { return enabled.count(id) != 0; });
    // A negative position means that no identifier in the order is enabled. It has to be caught
    // before the cast, which would turn it into a huge index.
    if (pos < 0)
        return std::nullopt;
    return order[static_cast<size_t>(pos)];
}

struct NavCase
{
    const char* what;
    std::vector<int32_t> order;
    std::set<int32_t> enabled;
    std::optional<int32_t> focused;
    bool backward;
    std::optional<int32_t> expected;
};

TEST(TabOrderTest, Walks)
{
    // Take Shift+Tab from 9 with 7 disabled: the start is position 1, which holds 7; that is
    // skipped, and the forward search returns to 9. The focus ends where it began, although 5 is
    // enabled.
    const std::vector<int32_t> order{5, 7, 9};
    const std::set<int32_t> without7{5, 9};
    const NavCase cases[] = {
        {"tab from 5 skips disabled 7", order, without7, 5, false, 9},
        {"shift-tab from 9 walks forward from 7", order, without7, 9, true, 9},
        {"tab from 9 wraps", order, without7, 9, false, 5},
        {"shift-tab from 5 starts at the last", order, without7, 5, true, 9},
        {"shift-tab from 7 starts at 5", order, {5, 7, 9}, 7, true, 5},
        {"no focus starts at the first", order, without7, std::nullopt, false, 5},
        {"focus outside the order starts at the first", order, {7, 9}, 42, false, 7},
        {"nothing enabled keeps the focus", order, {}, 5, false, std::nullopt},
        {"only the focused one enabled comes back to it", order, {7}, 7, false, 7},
        {"single entry", {3}, {3}, 3, false, 3},
        {"single entry backward", {3}, {3}, 3, true, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Navigate(c.order, c.enabled, c.focused, c.backward), c.expected) << c.what;
}

TEST(TabOrderTest, StartPositions)
{
    const std::vector<int32_t> order{5, 7, 9};
    // Forward starts one after the focused identifier and backward one before it, wrapping at both
    // ends: 9 leads to 0, and 5 backward to 2. An identifier that isn't in the order gives 0 even
    // when going backward.
    EXPECT_EQ(ADMTabStartPosition(order, 5, false), 1u);
    EXPECT_EQ(ADMTabStartPosition(order, 9, false), 0u);
    EXPECT_EQ(ADMTabStartPosition(order, 5, true), 2u);
    EXPECT_EQ(ADMTabStartPosition(order, 7, true), 0u);
    EXPECT_EQ(ADMTabStartPosition(order, 8, true), 0u);
    // An empty order also gives 0, which is no valid index into it, so the search that follows
    // must cope with that.
    EXPECT_EQ(ADMTabStartPosition({}, 5, false), 0u);
}

TEST(TabOrderTest, EmptyOrderFindsNothing)
{
    // The predicate accepts everything, so the -1 can only come from the order being empty.
    EXPECT_EQ(ADMFirstUsableTabPosition({}, 0, [](int32_t) { return true; }), -1);
}

} // namespace
