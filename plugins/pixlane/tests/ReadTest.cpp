// Pixlane's 'Read' in the host: document channels copied into the caller's layer port,
// through the framework's channel-pixels caller as the plug-ins call it, and through
// hand-built requests for the offset and the wrap of the tile's content.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/rapport/VRapport.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using helpertest::kPixlane;
using tvrk::host::Document;

// Width and height differ, so an exchange of x and y does not go unnoticed.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;

// A plain repeat whose tile's content is wrapped by (v, h).
VRapport WrappedRepeat(int32_t v, int32_t h)
{
    // Fields not set below stay zero.
    VRapport repeat{};
    repeat.tileType = 1;
    repeat.offsetNum = 1;
    repeat.offsetDen = 1;
    repeat.originV = v;
    repeat.originH = h;
    return repeat;
}

// Fills a document with a known pattern, lets Pixlane copy parts of it into a layer port, and
// compares the port's samples (Pixel) with the document's (Document). The channel ports suite is
// held from StartWith to TearDown, as both the layer ports and Pixel work through it.
class PixlaneRead : public ::testing::Test
{
protected:
    void SetUp() override { StartWith(kWidth, kHeight); }
    // Apart from SetUp so that a derived fixture can start with a document of another size.
    void StartWith(int32_t width, int32_t height)
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({PIXLANE_MODULE}, Document::kRGB, width, height));
        sSPBasic = m_probe.Host().BasicSuite();
        // Each sample depends on its column, its row and its channel, so a shifted or exchanged
        // copy shows. Red (type 1) at x 6, y 4 holds 30 + 68 + 40 = 138; green holds 40 more at
        // the same place. Values wrap at 256.
        for (auto& c : m_probe.Doc().MutableChannels())
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    c.plane.Set(x, y, uint32_t(x * 5 + y * 17 + c.channelType * 40) & 0xFF);
        const void* suite = nullptr;
        ASSERT_EQ(sSPBasic->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite), 0);
        m_ports = static_cast<const PSChannelPortsSuite3*>(suite);
    }
    void TearDown() override
    {
        // The suite goes back through sSPBasic, so this comes before the pointer is cleared and
        // the host stopped.
        sSPBasic->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_probe.Stop();
    }

    // Reads one sample at level 0 of the port into a single byte: a rectangle of 1 x 1 and a
    // memory description with 8 bits per row, per column and per sample. If the read fails, the
    // expectation reports it and 0 is returned.
    uint8_t Pixel(CPIChannelPort* c, int32_t x, int32_t y)
    {
        uint8_t value = 0;
        VRect r{y, x, y + 1, x + 1};
        PixelMemoryDesc d{&value, 8, 8, 0, 8};
        EXPECT_EQ(m_ports->ReadPixelsFromLevel(c->GetHostPort(), 0, &r, &d), 0);
        return value;
    }
    // Takes the channel's index, not its type: red has type 1 and index 0, hence the type - 1 in
    // the tests. It reads the document as it is now, so values needed after a write have to be
    // saved before it. Within this class Document alone means this method; before :: it still
    // names the host's class.
    uint32_t Document(size_t channel, int32_t x, int32_t y)
    {
        return m_probe.Doc().Channels()[channel].plane.Get(x, y);
    }

    helpertest::HelperProbe m_probe;
    const PSChannelPortsSuite3* m_ports = nullptr;
};

TEST_F(PixlaneRead, TheCallerReadsARegionIntoPortsItMakes)
{
    const VRect from{4, 6, 14, 26}; // 20 x 10
    const VRect to{0, 0, 10, 20};
    // The test adds no channels to this layer. The caller has to make them, or FindChannelByType
    // below finds nothing.
    CPILayerPort layer(m_ports, psapi::kImageModeRGB, "read", 8);
    ASSERT_EQ(layer.SetRect(to), 0);
    ASSERT_EQ(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kRead, &layer, nullptr, nullptr,
                                                    from, to, false, 0x7, 0, 0, 0, 0, 0, 0, true, nullptr),
              0);
    EXPECT_EQ(layer.GetMode(), psapi::kImageModeRGB);
    for (int16_t type : {psapi::kChannelRed, psapi::kChannelGreen, psapi::kChannelBlue}) {
        CPIChannelPort* c = layer.FindChannelByType(type, 0);
        ASSERT_NE(c, nullptr) << type;
        // Counted over the whole channel, so a wrong copy gives one failure with a number instead
        // of one for each pixel. Port pixel (0, 0) is compared with document pixel (6, 4), the
        // corner of the source.
        int mismatches = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x)
                mismatches += Pixel(c, x, y) != Document(size_t(type - 1), x + from.left, y + from.top);
        EXPECT_EQ(mismatches, 0) << type;
    }
}

TEST_F(PixlaneRead, WhatTheCallerReadItWritesBackElsewhere)
{
    // Read a region through the caller, then write it back through the caller as a
    // repeat of that region over the document (no gaps): every pixel is the region's.
    const VRect from{4, 6, 14, 26};
    const VRect region{0, 0, 10, 20};
    CPILayerPort layer(m_ports, psapi::kImageModeRGB, "copy", 8);
    ASSERT_EQ(layer.SetRect(region), 0);
    ASSERT_EQ(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kRead, &layer, nullptr, nullptr,
                                                    from, region, false, 0x7, 0, 0, 0, 0, 0, 0, true,
                                                    nullptr),
              0);
    // Saved row by row before the write, which overwrites the very region the expected values come
    // from. Pixel (x, y) is at y * kWidth + x.
    std::vector<uint32_t> before;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            before.push_back(Document(0, x, y));
    // With the numerator left at 0 the offset is 0/1, so the tiles stand in a straight grid.
    VRapport repeat{};
    repeat.offsetDen = 1;
    const VRect whole{0, 0, kHeight, kWidth};
    ASSERT_EQ(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kWrite, &layer, &repeat, nullptr,
                                                    region, whole, false, 0x1, 0, 0, 0, 0, 0, 0, false,
                                                    nullptr),
              0);
    // Only red was written (mask 0x1), so only channel 0 is compared. The tile is 20 x 10:
    // document pixel (25, 12) is tile pixel (5, 2) and must hold what was at (11, 6), entry 6 * 40
    // + 11 = 251 of the saved values.
    int mismatches = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            mismatches +=
                Document(0, x, y) != before[size_t((from.top + y % 10) * kWidth + from.left + x % 20)];
    EXPECT_EQ(mismatches, 0);
}

TEST_F(PixlaneRead, OffsetAndWrapMoveWhatIsRead)
{
    struct Case
    {
        const char* what;
        // Mind the order in the cases: the wrap is vertical first, the offset horizontal first, as
        // 'DOff' takes it.
        int32_t wrapV, wrapH;
        int32_t offsetH, offsetV;
    };
    const Case cases[] = {
        {"offset", 0, 0, 3, 2},
        {"wrap of the document's content", 7, 11, 0, 0},
    };
    const VRect from{0, 0, 10, 12};
    const VRect to{0, 0, 10, 12};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPILayerPort layer(m_ports, psapi::kImageModeRGB, "read", 8);
        // Room for the moved pixels as well: 12 x 10 pixels offset by (3, 2) end at (15, 12).
        ASSERT_EQ(layer.SetRect(VRect{0, 0, 20, 20}), 0);
        // A request built by hand does not pass through the framework's caller, so the channel has
        // to be there before it is played. Green is bit 1 of the masks, hence 0x2 in the request
        // and index 1 in the comparison.
        ASSERT_NE(layer.AddChannel(psapi::kChannelGreen, "Green", 0), nullptr);
        const VRapport repeat = WrappedRepeat(c.wrapV, c.wrapH);
        const auto request = helpertest::TransferRequest("Read", &layer, &repeat, nullptr, from, to, 0x2)
                                 .Point("DOff", c.offsetH, c.offsetV);
        const auto answer = m_probe.Play(kPixlane, request);
        EXPECT_EQ(answer.result, "OK  ");
        EXPECT_EQ(answer.error, 0);
        CPIChannelPort* green = layer.FindChannelByType(psapi::kChannelGreen, 0);
        // With the offset (3, 2), x 0 and y 0 land on port pixel (3, 2) and come from document
        // pixel (37, 28), around the edge; with the wrap they come from (11, 7). The width and
        // height are added before the remainder because % gives a negative result for a negative
        // left side in C++.
        int mismatches = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x)
                // 'DOff' moves both the repeat's origin (the document as the tile) and
                // where the pixels land.
                mismatches += Pixel(green, x + c.offsetH, y + c.offsetV) !=
                              Document(1, (x + c.wrapH - c.offsetH + kWidth) % kWidth,
                                       (y + c.wrapV - c.offsetV + kHeight) % kHeight);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(PixlaneRead, ALayerSmallerThanTheDocumentReadsEmptyAroundItself)
{
    // An 8 x 8 layer at (5, 3): the document's whole area is read; outside the layer
    // the colour channels read as paper and the transparency as 0.
    const tvrk::host::PixelRect bounds{3, 5, 11, 13};
    tvrk::host::DocLayer& motif = m_probe.Doc().AddLayer("motif", bounds);
    for (size_t k = 0; k < motif.colorPlanes.size(); ++k)
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                motif.colorPlanes[k].Set(x, y, uint32_t(x * 7 + y * 11 + int32_t(k) * 50) & 0xFF);
    motif.transparency.Fill(255);
    // Makes the new layer the only target, so the read takes its planes.
    m_probe.Doc().TargetLayerIds() = {motif.id};
    // Copied only now that the planes are filled; the expected values are taken from this copy.
    const tvrk::host::DocLayer layer = motif;

    const VRect whole{0, 0, kHeight, kWidth};
    CPILayerPort port(m_ports, psapi::kImageModeRGB, "read", 8);
    ASSERT_EQ(port.SetRect(whole), 0);
    // The 0x1 in the third mask asks for the transparency besides the three colour channels.
    ASSERT_EQ(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kRead, &port, nullptr, nullptr,
                                                    whole, whole, false, 0x7, 0, 0x1, 0, 0, 0, 0, true,
                                                    nullptr),
              0);
    // Columns 5 to 12 and rows 3 to 10 are inside; column 13 and row 11 are not.
    const auto inside = [&](int32_t x, int32_t y) {
        return y >= bounds.top && y < bounds.bottom && x >= bounds.left && x < bounds.right;
    };
    for (int16_t type :
         {psapi::kChannelRed, psapi::kChannelGreen, psapi::kChannelBlue, psapi::kChannelTransparency}) {
        CPIChannelPort* c = port.FindChannelByType(type, 0);
        ASSERT_NE(c, nullptr) << type;
        const bool alpha = type == psapi::kChannelTransparency;
        int mismatches = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const tvrk::host::TiledPlane& plane =
                    alpha ? layer.transparency : layer.colorPlanes[size_t(type - 1)];
                // The layer's planes count from its own corner, so document pixel (6, 4) is layer
                // pixel (1, 1), which holds 7 + 11 = 18 in red. Outside, no plane may be asked:
                // the expected value is 0 for transparency and 255 for colour.
                const uint32_t expected = inside(x, y) ? plane.Get(x - bounds.left, y - bounds.top)
                                          : alpha      ? 0u
                                                       : 255u;
                mismatches += Pixel(c, x, y) != expected;
            }
        EXPECT_EQ(mismatches, 0) << type;
    }
}

TEST_F(PixlaneRead, APortThatCannotBeFoundEndsTheRead)
{
    // The layer gets a rectangle but no channels, and the request is played without the caller
    // that would make them.
    CPILayerPort layer(m_ports, psapi::kImageModeRGB, "read", 8);
    ASSERT_EQ(layer.SetRect(VRect{0, 0, 10, 10}), 0);
    const auto request = helpertest::TransferRequest("Read", &layer, nullptr, nullptr, VRect{0, 0, 10, 10},
                                                     VRect{0, 0, 10, 10}, 0x7);
    const auto answer = m_probe.Play(kPixlane, request);
    // The request itself is complete, so its result is "OK  "; the failure of the transfer shows
    // only in the error. A check of the result alone would take this read for a success.
    EXPECT_EQ(answer.result, "OK  ");
    EXPECT_EQ(answer.error, psapi::kPSMemFullErr);
}

// A document large enough that the channels are copied on several threads at once.
class PixlaneLargeRead : public PixlaneRead
{
protected:
    static constexpr int32_t kLargeWidth = 1100;
    static constexpr int32_t kLargeHeight = 640;
    // Replaces the small document of the base class; its TearDown serves here too.
    void SetUp() override { StartWith(kLargeWidth, kLargeHeight); }

    // Reads a whole rectangle in one call, into rows packed without gaps: the sample at (x, y),
    // counted from the rectangle's corner, is at y * w + x.
    std::vector<uint8_t> Plane(CPIChannelPort* c, const VRect& rect)
    {
        const int32_t w = rect.right - rect.left;
        std::vector<uint8_t> out(size_t(w) * size_t(rect.bottom - rect.top));
        // The call gets the address of this copy, so the caller's rectangle stays as it is.
        VRect r = rect;
        PixelMemoryDesc d{out.data(), w * 8, 8, 0, 8};
        EXPECT_EQ(m_ports->ReadPixelsFromLevel(c->GetHostPort(), 0, &r, &d), 0);
        return out;
    }
};

TEST_F(PixlaneLargeRead, ChannelsReadAtOnceHoldEachTheirOwnSamples)
{
    // The three channels read together (on several threads) against each read alone (on
    // this one), at 1:1, reduced and enlarged; at 1:1 also against the document.
    struct Case
    {
        const char* what;
        VRect from, to;
    };
    // The part keeps its size, 600 - 37 = 563 rows and 1090 - 301 = 789 columns, and so counts as
    // 1:1; the last case doubles 300 x 500 to 600 x 1000.
    const Case cases[] = {
        {"whole document at 1:1", {0, 0, kLargeHeight, kLargeWidth}, {0, 0, kLargeHeight, kLargeWidth}},
        {"part at 1:1 across tiles", {37, 301, 600, 1090}, {0, 0, 563, 789}},
        {"reduced", {0, 0, kLargeHeight, kLargeWidth}, {0, 0, 213, 367}},
        {"enlarged", {100, 200, 400, 700}, {0, 0, 600, 1000}},
    };
    const int16_t types[] = {psapi::kChannelRed, psapi::kChannelGreen, psapi::kChannelBlue};
    // A fatal assertion only leaves the lambda, so its callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    const auto read = [&](CPILayerPort& layer, const Case& c, uint64_t mask) {
        ASSERT_EQ(layer.SetRect(c.to), 0);
        ASSERT_EQ(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kRead, &layer, nullptr,
                                                        nullptr, c.from, c.to, false, mask, 0, 0, 0, 0, 0, 0,
                                                        true, nullptr),
                  0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPILayerPort together(m_ports, psapi::kImageModeRGB, "together", 8);
        ASSERT_NO_FATAL_FAILURE(read(together, c, 0x7));
        // Equal sizes mean no scaling, and only then does each port pixel have one document pixel
        // to be compared with. Scaled reads are checked only against the channel read alone.
        const bool identity = c.to.bottom - c.to.top == c.from.bottom - c.from.top &&
                              c.to.right - c.to.left == c.from.right - c.from.left;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            CPILayerPort alone(m_ports, psapi::kImageModeRGB, "alone", 8);
            // One bit per channel: 0x1 for red, 0x2 for green, 0x4 for blue.
            ASSERT_NO_FATAL_FAILURE(read(alone, c, uint64_t{1} << k));
            CPIChannelPort* mine = together.FindChannelByType(types[k], 0);
            CPIChannelPort* reference = alone.FindChannelByType(types[k], 0);
            ASSERT_NE(mine, nullptr);
            ASSERT_NE(reference, nullptr);
            const std::vector<uint8_t> got = Plane(mine, c.to);
            EXPECT_EQ(got, Plane(reference, c.to));
            if (!identity)
                continue;
            const int32_t w = c.to.right - c.to.left;
            // Needed besides the comparison above, since both reads could agree and yet be wrong
            // in the same way.
            int64_t mismatches = 0;
            for (int32_t y = 0; y < c.to.bottom - c.to.top; ++y)
                for (int32_t x = 0; x < w; ++x)
                    mismatches += got[size_t(y) * size_t(w) + size_t(x)] !=
                                  Document(size_t(k), c.from.left + x, c.from.top + y);
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST_F(PixlaneLargeRead, RowsReadAtOnceLandWhereTheRepeatPutsThem)
{
    // At 1:1 the channels are read a row of the caller's tiles at a time, all at once:
    // against the document, with the offset and the wrap of the tile's content moving
    // where the rows of a piece start and end.
    struct Case
    {
        const char* what;
        VRect from, to;
        int32_t wrapV, wrapH, offsetH, offsetV;
    };
    const Case cases[] = {
        {"whole document", {0, 0, kLargeHeight, kLargeWidth}, {0, 0, kLargeHeight, kLargeWidth}, 0, 0, 0, 0},
        {"part across tiles", {37, 301, 600, 1090}, {0, 0, 563, 789}, 0, 0, 0, 0},
        {"offset", {0, 0, 600, 900}, {0, 0, 600, 900}, 0, 0, 13, 70},
        {"wrap of the document's content", {0, 0, 600, 900}, {0, 0, 600, 900}, 97, 13, 0, 0},
    };
    const int16_t types[] = {psapi::kChannelRed, psapi::kChannelGreen, psapi::kChannelBlue};
    const auto read = [&](CPILayerPort& layer, const Case& c) {
        // Enlarged by the offset, or the moved pixels would end outside the port: 600 x 900 with
        // the offset 70 down and 13 across needs 670 rows and 913 columns.
        ASSERT_EQ(layer.SetRect(VRect{0, 0, c.to.bottom + c.offsetV, c.to.right + c.offsetH}), 0);
        for (int16_t type : types)
            ASSERT_NE(layer.AddChannel(type, "", 0), nullptr);
        const VRapport repeat = WrappedRepeat(c.wrapV, c.wrapH);
        const auto request = helpertest::TransferRequest("Read", &layer, &repeat, nullptr, c.from, c.to, 0x7)
                                 .Point("DOff", c.offsetH, c.offsetV);
        const auto answer = m_probe.Play(kPixlane, request);
        EXPECT_EQ(answer.result, "OK  ");
        EXPECT_EQ(answer.error, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPILayerPort rows(m_ports, psapi::kImageModeRGB, "rows", 8);
        ASSERT_NO_FATAL_FAILURE(read(rows, c));
        // Where the pixels lie after the offset. This takes the destination to start at (0, 0), as
        // it does in each case here; a new case with another corner would need it added.
        const VRect landed{c.offsetV, c.offsetH, c.to.bottom + c.offsetV, c.to.right + c.offsetH};
        const int32_t w = landed.right - landed.left;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const std::vector<uint8_t> got = Plane(rows.FindChannelByType(types[k], 0), landed);
            // With the offset, the first sample comes from column 1100 - 13 = 1087 and row 640 -
            // 70 = 570, so the read passes the document's edge after 70 rows. With the wrap, row
            // 599 comes from (599 + 97) % 640 = 56.
            int64_t mismatches = 0;
            for (int32_t y = 0; y < landed.bottom - landed.top; ++y)
                for (int32_t x = 0; x < w; ++x)
                    mismatches +=
                        got[size_t(y) * size_t(w) + size_t(x)] !=
                        Document(size_t(k),
                                 (c.from.left + x + c.wrapH - c.offsetH + kLargeWidth) % kLargeWidth,
                                 (c.from.top + y + c.wrapV - c.offsetV + kLargeHeight) % kLargeHeight);
            EXPECT_EQ(mismatches, 0);
        }
    }
}

} // namespace
