/*
 * Runs a colour-space conversion filter on small in-memory images and checks its result codes, the
 * planes it writes and the source it asks for. A test fills in the filter's parameters through the
 * fixture and then calls the filter directly or through the strip runners. The filter is never
 * handed a converter: it uses whichever CStConvertColor is current, so tests that swap in a
 * converter of their own must make the fixture's current again before they go on. Failures show up
 * as negative results, and the filter is then run again to prove that it still works.
 */
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/colorfilters/CConvertColorProfileIF.h"
#include "framework/colorfilters/tests/FilterImages.h"
#include "framework/filters/StripRunners.h"

#include "libs/utilities/Boundary.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The members are built in the order declared and destroyed in reverse, so the settings and
// profile lists outlive the converter. SetUp runs once all three exist.
class ConvertColorProfileIFTest : public ::testing::Test
{
protected:
    void SetUp() override { InitColorSettingsDefaults(); }
    // As the tests use the codes, 0 is RGB, 1 is HSB and 2 is CMYK. Empty names leave the choice
    // of profile to the filter. At most one byte less than the field is copied, so the last byte
    // of each name keeps what Parameters gave it.
    static void Set(CConvertColorProfileIF& filter, int16_t from, int16_t to, const char* fromName = "",
                    const char* toName = "")
    {
        CConvertColorProfileIF::Parameters p;
        p.m_sourceSpace = from;
        p.m_destinationSpace = to;
        std::strncpy(p.m_sourceProfile, fromName, sizeof p.m_sourceProfile - 1);
        std::strncpy(p.m_destinationProfile, toName, sizeof p.m_destinationProfile - 1);
        filter.SetParameters(&p);
    }
    CStPrefColorSettings m_settings;
    CStProfileList m_lists{false};
    CPSCMMConvertColor m_converter{nullptr};
};

TEST_F(ConvertColorProfileIFTest, EqualSpacesAndNamesKeepThePlanesAtEachDepth)
{
    // Depths 8 and 16 are copied; 32 is refused with -1 and must leave the destination as it was,
    // hence the snapshot taken before the call.
    const struct
    {
        int16_t depth;
        int16_t result;
    } cases[] = {{8, 0}, {16, 0}, {32, -1}};
    for (const auto& c : cases) {
        FilterImage source(5, 4, 4, true, c.depth);
        source.Noise(5);
        FilterImage destination(5, 4, 4, false, c.depth);
        const std::vector<uint8_t> before = destination.m_bytes;
        CConvertColorProfileIF filter;
        Set(filter, 0, 0, "Generic sRGB Profile", "Generic sRGB Profile");
        const VRect area = source.Area();
        ASSERT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), c.result) << c.depth;
        if (c.result != 0) {
            EXPECT_EQ(destination.m_bytes, before);
            continue;
        }
        // Bytes in a sample, 1 at 8 bits and 2 at 16, so that memcmp covers both bytes of a 16-bit
        // sample and not just the one At refers to.
        const int32_t sample = c.depth / 8;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                for (int32_t k = 0; k < 4; ++k)
                    EXPECT_EQ(std::memcmp(&destination.At(y, x, k), &source.At(y, x, k), sample), 0)
                        << c.depth << " bits, plane " << k << " (the fourth carried as an extra plane)";
    }
}

TEST_F(ConvertColorProfileIFTest, RGBWithTransparencyIntoCMYKWithAFifthPlane)
{
    FilterImage source(3, 2, 4);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            for (int k = 0; k < 3; ++k)
                source.At(y, x, k) = 255; // white: no ink
            // A different value at each pixel, from 0 to 50 (row 1, column 2 gives 10 * (3 + 2) =
            // 50), so a plane carried over with pixels misplaced would show.
            source.At(y, x, 3) = static_cast<uint8_t>(10 * (y * 3 + x));
        }
    FilterImage destination(3, 2, 5, true);
    CConvertColorProfileIF filter;
    Set(filter, 0, 2);
    const VRect area = source.Area();
    ASSERT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            // White should give 255 in each ink plane; the bound of 250 leaves the profile
            // conversion a few steps of rounding.
            for (int k = 0; k < 4; ++k)
                EXPECT_GE(destination.At(y, x, k), 250) << "framework CMYK keeps 255 - ink, plane " << k;
            EXPECT_EQ(destination.At(y, x, 4), 10 * (y * 3 + x)) << "the transparency";
        }
}

TEST_F(ConvertColorProfileIFTest, SourceRequestWidensCompositesAndRefusesUnknownSpaces)
{
    // Spaces 0 to 5 each map to an image mode; the values on either side, -1 and 6, are refused
    // with -50.
    const struct
    {
        int16_t space;
        int16_t result;
        int32_t mode;
    } cases[] = {{0, 0, 3}, {1, 0, 6}, {2, 0, 4}, {3, 0, 9}, {4, 0, 1}, {5, 0, 5}, {6, -50, 0}, {-1, -50, 0}};
    for (const auto& c : cases) {
        CConvertColorProfileIF filter;
        Set(filter, c.space, 0);
        ChannelSelection asked{}, source{};
        // Only one composite channel is asked for, yet the whole composite must come back, since a
        // colour cannot be converted from some of its channels. The alpha mask 6 passes through
        // unchanged.
        asked.mask[kChannelListComposite] = 1;
        asked.mask[kChannelListAlpha] = 6;
        VRect bounds{0, 0, 8, 8}, sourceBounds{};
        int32_t mode = 0;
        ASSERT_EQ(filter.GetSourceRequest(sourceBounds, source, mode, bounds, asked, 7), c.result) << c.space;
        if (c.result != 0)
            continue;
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(source.mask[kChannelListComposite], InheritMask);
        EXPECT_EQ(source.mask[kChannelListMergedComposite], 0u) << "an empty mask stays empty";
        EXPECT_EQ(source.mask[kChannelListAlpha], 6u);
        EXPECT_EQ(sourceBounds.bottom, 8);
    }
    // Running a tile with an unknown space gives -108, not the -50 of the source request.
    CConvertColorProfileIF filter;
    Set(filter, 7, 0);
    FilterImage image(2, 2, 3);
    const VRect area = image.Area();
    EXPECT_EQ(filter.FilterTile(&image.m_rect, &image.m_rect, &area, &area), -108);
}

TEST_F(ConvertColorProfileIFTest, BandedRunsEqualOneRunAndTheLockIsFreeAfterARefusal)
{
    FilterImage source(40, 37, 3);
    source.Noise(9);
    FilterImage one(40, 37, 4), banded(40, 37, 4);
    CConvertColorProfileIF filter;
    Set(filter, 0, 2);
    EXPECT_EQ(RunOnceAndBanded(filter, source, one, banded), std::make_pair(int16_t{0}, int16_t{0}));
    EXPECT_EQ(one.m_bytes, banded.m_bytes);
    const VRect area = source.Area();

    // HSB has no profile: the rectangle conversion is refused, and the next run still
    // takes the lock.
    CConvertColorProfileIF refused;
    Set(refused, 1, 2);
    EXPECT_EQ(refused.FilterTile(&source.m_rect, &one.m_rect, &area, &area), -108);
    Set(refused, 0, 2);
    EXPECT_EQ(refused.FilterTile(&source.m_rect, &one.m_rect, &area, &area), 0);

    // A converter that throws: -1, its reason logged, and the lock is free again.
    {
        // Declared before the listener, whose callback holds a reference to it, so that it is
        // destroyed after it.
        std::vector<std::string> heard;
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        struct Throwing : CStConvertColor
        {
            bool ConvertPixels(TImageRect*, const ColorConversionArgs&) override
            {
                throw std::runtime_error("conversion broke");
            }
        } throwing;
        EXPECT_EQ(refused.FilterTile(&source.m_rect, &one.m_rect, &area, &area), -1);
        EXPECT_EQ(heard, std::vector<std::string>{"CConvertColorProfileIF::FilterTile: conversion broke"});
    }
    // Constructing Throwing was enough to make it current, as nothing here passes it to
    // SetCurrent. It is gone now, so the fixture's converter must be set before the next run.
    CStConvertColor::SetCurrent(&m_converter);
    EXPECT_EQ(refused.FilterTile(&source.m_rect, &one.m_rect, &area, &area), 0);
}

// The bands of one filter convert at the same time: the filter holds its lock only to
// read its parameters. A converter that waits inside each conversion for a second one
// to arrive (at most two seconds) sees two in flight, and the bands still give the
// bytes of one run.
TEST_F(ConvertColorProfileIFTest, TheBandsOfOneFilterConvertAtOnce)
{
    struct Rendezvous : CStConvertColor
    {
        explicit Rendezvous(CStConvertColor& real) : m_real(real) {}
        bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override
        {
            const int now = ++m_inFlight;
            // Raises m_most to now unless it is already as high. A failed exchange reloads seen:
            // with now at 2, if another thread has just stored 3, seen becomes 3 and the loop ends
            // without lowering it.
            int seen = m_most.load();
            while (now > seen && !m_most.compare_exchange_weak(seen, now)) {
            }
            // The deadline turns bands that take turns into a failed expectation instead of a
            // hang. m_most never falls, so once two have met, later conversions do not wait.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (m_most.load() < 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const bool done = m_real.ConvertPixels(pixels, args);
            --m_inFlight;
            return done;
        }
        CStConvertColor& m_real;
        std::atomic<int> m_inFlight{0};
        std::atomic<int> m_most{0};
    };
    FilterImage source(64, 256, 3);
    source.Noise(5);
    FilterImage one(64, 256, 4), banded(64, 256, 4);
    CConvertColorProfileIF filter;
    Set(filter, 0, 2);
    {
        const VRect area = source.Area();
        // The reference bytes come from a single worker before the probe exists; under the probe,
        // a lone conversion would wait out its two seconds.
        SetStripWorkerCountForTesting(1);
        EXPECT_EQ(RunFilterInStrips(filter, &source.m_rect, &one.m_rect, &area, &area), 0);
        SetStripWorkerCountForTesting(0);
    }
    // Takes over as the current converter on construction and forwards the real work to the
    // fixture's, so the bytes stay comparable.
    Rendezvous probe(m_converter);
    SetStripWorkerCountForTesting(8);
    const VRect area = source.Area();
    EXPECT_EQ(RunFilterInStrips(filter, &source.m_rect, &banded.m_rect, &area, &area), 0);
    SetStripWorkerCountForTesting(0);
    CStConvertColor::SetCurrent(&m_converter);
    // Two is enough to show overlap; how many of the eight workers meet depends on scheduling.
    EXPECT_GE(probe.m_most.load(), 2) << "the bands took turns";
    EXPECT_EQ(one.m_bytes, banded.m_bytes);
}

} // namespace
