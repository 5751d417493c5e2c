#include "platform/base/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The guarded call runs once when its scope is left, by the end of the block, a return
// or an exception, and not before.
TEST(ScopeGuard, RunsOnceHoweverTheScopeIsLeft)
{
    int runs = 0;
    {
        const tvrk::base::ScopeGuard guard([&runs] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);

    auto early = [&runs](bool leave) {
        const tvrk::base::ScopeGuard guard([&runs] { ++runs; });
        if (leave)
            return 1;
        return 2;
    };
    EXPECT_EQ(early(true), 1);
    EXPECT_EQ(runs, 2);

    EXPECT_THROW(
        {
            const tvrk::base::ScopeGuard guard([&runs] { ++runs; });
            throw std::runtime_error("step failed");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 3);
}

} // namespace
