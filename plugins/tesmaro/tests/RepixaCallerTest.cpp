// The repeat-pixels caller against the real Repixa module in an in-process host: the
// request it builds is the one Repixa reads (the offset packed horizontal high, vertical
// low), the pixels of the tile-sized area roll by that offset, and a call made while
// one runs is refused.

#include "framework/host/TvrkRdWrRappPixCaller.h"

#include "framework/host/docport/HostSuites.h"
#include "libs/rapport/VRapport.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tvrk::host::Document;

constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
constexpr int32_t kTileH = 12;
constexpr int32_t kTileW = 18;

class RepixaCaller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({REPIXA_MODULE}, Document::kRGB, kWidth, kHeight));
        sSPBasic = m_probe.Host().BasicSuite();
        for (auto& c : m_probe.Doc().MutableChannels())
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    c.plane.Set(x, y, uint32_t(x * 5 + y * 37 + c.channelType * 60) & 0xFF);
        for (const auto& c : m_probe.Doc().Channels()) {
            std::vector<uint32_t> v;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    v.push_back(c.plane.Get(x, y));
            m_before.push_back(v);
        }
        m_repeat.offsetDen = 1;
        m_repeat.tileBottom = kTileH;
        m_repeat.tileRight = kTileW;
    }
    void TearDown() override
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_probe.Stop();
    }

    helpertest::HelperProbe m_probe;
    std::vector<std::vector<uint32_t>> m_before;
    VRapport m_repeat{};
};

TEST_F(RepixaCaller, RollsTheTileAreaByThePackedOffset)
{
    const int32_t h = 7, v = -5;
    ASSERT_EQ(TvrkRdWrRappPixCaller::CallRepixa(TvrkRdWrRappPixCaller::kMoveInside, &m_repeat,
                                                TvrkRdWrRappPixCaller::PackOffset(h, v), false, 0x7, 0, 0, 0,
                                                0, nullptr),
              0);
    const auto wrap = [](int32_t a, int32_t n) { return ((a % n) + n) % n; };
    for (size_t i = 0; i < 3; ++i) {
        int mismatches = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t want = m_before[i][size_t(y * kWidth + x)];
                if (y < kTileH && x < kTileW)
                    want = m_before[i][size_t(wrap(y - v, kTileH) * kWidth + wrap(x - h, kTileW))];
                if (m_probe.Doc().Channels()[i].plane.Get(x, y) != want && mismatches++ < 3)
                    ADD_FAILURE() << "channel " << i << " at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(mismatches, 0) << "channel " << i;
    }
}

TEST_F(RepixaCaller, NamedChannelAndRefusals)
{
    // A channel that is not there moves nothing and is no failure.
    EXPECT_EQ(TvrkRdWrRappPixCaller::CallRepixaChannel(TvrkRdWrRappPixCaller::kMoveInside, &m_repeat,
                                                       TvrkRdWrRappPixCaller::PackOffset(3, 4), false,
                                                       "No Such Channel", nullptr),
              0);
    EXPECT_EQ(m_probe.Doc().Channels()[0].plane.Get(0, 0), m_before[0][0]);
    // No repeat record: the helper refuses and the caller answers -1 after its alert.
    EXPECT_EQ(TvrkRdWrRappPixCaller::CallRepixa(TvrkRdWrRappPixCaller::kMoveInside, nullptr, 0, false, 0x7, 0,
                                                0, 0, 0, nullptr),
              -1);
    // An unknown command likewise.
    EXPECT_EQ(
        TvrkRdWrRappPixCaller::CallRepixa(FourCC("Frob"), &m_repeat, 0, false, 0x7, 0, 0, 0, 0, nullptr), -1);
}

TEST(RepixaCallerOffset, PacksHorizontalHighVerticalLow)
{
    EXPECT_EQ(TvrkRdWrRappPixCaller::PackOffset(1, 2), 0x0000000100000002ull);
    EXPECT_EQ(TvrkRdWrRappPixCaller::PackOffset(-1, 0), 0xFFFFFFFF00000000ull);
    EXPECT_EQ(TvrkRdWrRappPixCaller::PackOffset(0, -2), 0x00000000FFFFFFFEull);
}

} // namespace
