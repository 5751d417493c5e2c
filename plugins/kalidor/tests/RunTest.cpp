// The combination run's own computations.
#include "plugins/kalidor/KalidorRun.h"

#include <gtest/gtest.h>

namespace {

TEST(KalidorRun, ChannelOffset)
{
    struct Case
    {
        uint64_t composite, transparency;
        int32_t offset;
    };
    const Case cases[] = {
        {0x7, 0x1, 3},         // RGB with transparency
        {0x7, 0x0, -1},        // RGB without
        {0x7, 0x2, -1},        // a transparency channel that is not the first
        {0x100000007, 0x1, 3}, // only the low 32 bits of a list count
        {0x0, 0x1, 0},
    };
    for (const Case& c : cases) {
        ChannelSelection s{};
        s.mask[kChannelListComposite] = c.composite;
        s.mask[kChannelListTransparency] = c.transparency;
        EXPECT_EQ(KalidorRun::ChannelOffset(s), c.offset) << std::hex << c.composite << " " << c.transparency;
    }
}

} // namespace
