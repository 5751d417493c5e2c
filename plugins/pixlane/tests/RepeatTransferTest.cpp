// Pixlane's 'RdWr' in the host: a region of a generated document repeated over the
// document, checked pixel by pixel against a plain loop that places every pixel from the
// repeat's definition (drop or brick, gaps, wrap of the tile's content).
#include "framework/cms/CStProgress.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/helperframe/HelperFrame.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using helpertest::Answer;
using helpertest::kPixlane;
using helpertest::Request;
using tvrk::host::Document;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr VRect kFrom{8, 4, 20, 14}; // a 10 x 12 tile
// The whole document at its default height. Tests that start a taller one bring their own
// rectangles.
constexpr VRect kTo{0, 0, kHeight, kWidth};

// One repeat, in the terms the plain loop uses. RepeatOf and DisplayOf split it into the two
// records that a request carries.
struct Layout
{
    const char* what;
    uint8_t byRow; // 1 brick, 0 drop
    // The shift from one column to the next (drop) or one row to the next (brick), as a fraction
    // of the step.
    int32_t num, den;
    // Added to the tile's size to give the step. Negative values make tiles overlap, which
    // Expected cannot describe, since it finds one tile for each pixel.
    int16_t gapV, gapH;
    // How far into the tile its content starts, counted round the tile's edge.
    int32_t wrapV, wrapH;
};

// Where the repeat puts the tile's pixels: the source position for destination (y, x),
// or false for a gap.
bool Expected(const Layout& s, int32_t y, int32_t x, int32_t& sy, int32_t& sx)
{
    const int32_t h = kFrom.bottom - kFrom.top, w = kFrom.right - kFrom.left;
    const int32_t stepV = h + s.gapV, stepH = w + s.gapH;
    // C++ division cuts towards zero, which would put positions just above or left of the origin
    // into tile 0. This rounds down: -1 over 12 gives -1. The divisor must be positive.
    const auto floorDiv = [](int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    int32_t column, row, ty, tx;
    // In a brick layout the rows lie straight and each is shifted sideways, so the row has to be
    // known before the column can be found. A drop layout is the same with the axes exchanged.
    if (s.byRow) {
        row = floorDiv(y, stepV);
        ty = y - row * stepV;
        const int32_t shifted = x - row * (stepH * s.num / s.den);
        column = floorDiv(shifted, stepH);
        tx = shifted - column * stepH;
    } else {
        column = floorDiv(x, stepH);
        tx = x - column * stepH;
        // The product is taken before the division: a step of 15 dropped by a third gives 5. For a
        // half drop of the 12-row tile, destination (y 0, x 10) is in column 1, shifted to -6,
        // which is row -1 and tile row 6, so source row 14.
        const int32_t shifted = y - column * (stepV * s.num / s.den);
        row = floorDiv(shifted, stepV);
        ty = shifted - row * stepV;
    }
    // The gap lies after the tile's last row and column, so whatever is left of the step past the
    // tile's size is gap. The source position is not set in that case.
    if (ty >= h || tx >= w)
        return false;
    // With a wrap of 5 in a 12-row tile, tile row 0 comes from row 5 of the content and tile row 7
    // from row 0.
    sy = kFrom.top + (ty + s.wrapV) % h;
    sx = kFrom.left + (tx + s.wrapH) % w;
    return true;
}

// A test calls Start to make the document and keep a copy of its samples in m_before, plays a
// request on the plug-in, and compares the document with values worked out from that copy. The
// copy is needed because the repeat also writes over its own source area.
class RepeatTransfer : public ::testing::Test
{
protected:
    // Called by the tests and not from SetUp, since mode, depth and height differ and some tests
    // start several documents in turn.
    void Start(int16_t mode, int depth = 8, int32_t height = kHeight)
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({PIXLANE_MODULE}, mode, kWidth, height, depth));
        // Used as a modulus, so samples stay below the full value: at most 254 in 8 bits and 32767
        // in 16.
        const uint32_t top = depth == 16 ? 32768 : 255;
        // Steps of 7 across, 131 down and 50 between channel types make a pixel taken from the
        // wrong place or the wrong channel show up. For channel type 1 the sample at (1, 0) is 7 +
        // 50 = 57.
        for (auto& c : m_probe.Doc().MutableChannels())
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    c.plane.Set(x, y,
                                (uint32_t(x) * 7 + uint32_t(y) * 131 + uint32_t(c.channelType) * 50) % top);
        // A test that starts again must not compare with the samples of its previous document.
        m_before.clear();
        for (const auto& c : m_probe.Doc().Channels())
            m_before.push_back(Samples(c.plane));
    }
    // Some tests have stopped the probe themselves by now, so Stop has to accept being called
    // again.
    void TearDown() override { m_probe.Stop(); }

    // Row after row, so the sample at (x, y) is at y * width + x. The code that indexes m_before
    // relies on this order.
    static std::vector<uint32_t> Samples(const tvrk::host::TiledPlane& p)
    {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < p.Height(); ++y)
            for (int32_t x = 0; x < p.Width(); ++x)
                v.push_back(p.Get(x, y));
        return v;
    }

    // Repeats 'From' over the whole document with no caller's layer. Bit k of composite selects
    // plane k. Both records go in by address, so the tests keep them as locals until the request
    // has been played.
    Request RdWr(const VRapport& repeat, const Repeat& display, uint64_t composite = 0x7)
    {
        return helpertest::TransferRequest("RdWr", nullptr, &repeat, &display, kFrom, kTo, composite);
    }

    // The gaps are not part of this record; DisplayOf carries them.
    static VRapport RepeatOf(const Layout& s)
    {
        VRapport r{};
        r.tileType = s.byRow;
        r.offsetNum = s.num;
        r.offsetDen = s.den;
        r.originV = s.wrapV;
        r.originH = s.wrapH;
        return r;
    }
    static Repeat DisplayOf(const Layout& s, int32_t blend = FourCC("Nrml"))
    {
        Repeat d{};
        // The vertical gap comes first, then the horizontal one.
        d.value1 = s.gapV;
        d.value2 = s.gapH;
        d.value3 = 0;
        // Channel i has the fill 11 * (i + 1), the formula the tests use for the pixels of a gap.
        const uint8_t fills[4] = {11, 22, 33, 44};
        std::memcpy(d.color, fills, 4);
        d.blendMode = blend;
        return d;
    }

    // Every channel against the plain loop; fill is the gap value of a channel index.
    void ExpectRepeat(const Layout& s, const std::function<uint32_t(size_t)>& fill, size_t channels,
                      uint32_t sourceXor = 0)
    {
        // Walks kWidth by kHeight pixels, so it fits only documents of the default height.
        const auto& all = m_probe.Doc().Channels();
        for (size_t i = 0; i < channels; ++i) {
            int mismatches = 0;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    int32_t sy = 0, sx = 0;
                    // The flip applies to pixels that come from the tile and never to the fill,
                    // which the plug-in takes from the request.
                    const uint32_t want = Expected(s, y, x, sy, sx)
                                              ? m_before[i][size_t(sy * kWidth + sx)] ^ sourceXor
                                              : fill(i);
                    // Every mismatch is counted but only the first three of a channel are printed,
                    // which keeps a wholly wrong plane readable.
                    if (all[i].plane.Get(x, y) != want && mismatches++ < 3)
                        ADD_FAILURE() << "channel " << i << " at (" << x << ", " << y
                                      << "): " << all[i].plane.Get(x, y) << ", expected " << want;
                }
            EXPECT_EQ(mismatches, 0) << "channel " << i;
        }
    }

    // The host's channel ports, given back by ReleasePorts.
    const PSChannelPortsSuite3* AcquirePorts()
    {
        // Null if the suite can't be had, so callers check the result before they use it.
        const void* suite = nullptr;
        EXPECT_EQ(m_probe.Host().BasicSuite()->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion,
                                                            &suite),
                  0);
        return static_cast<const PSChannelPortsSuite3*>(suite);
    }
    void ReleasePorts()
    {
        // Callers close the scope of their CPILayerPort first, because the layer works through
        // these ports.
        m_probe.Host().BasicSuite()->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
    }
    // The document's first channels as Start made them.
    void RestoreDocument(size_t channels = 3)
    {
        auto& all = m_probe.Doc().MutableChannels();
        for (size_t i = 0; i < channels; ++i)
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    all[i].plane.Set(x, y, m_before[i][size_t(y * kWidth + x)]);
    }

    // The caller's red, green and blue ports over 'From' with the document's pixels there,
    // their bits flipped by flip (so what lands in the document shows where it came from).
    void FillCaller(CPILayerPort& layer, const PSChannelPortsSuite3& ports, uint8_t flip)
    {
        // The type less one is the index of the channel in m_before. The ASSERTs leave only this
        // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE. They also set the layer's
        // rectangle to 'From' beforehand.
        for (int16_t type : {psapi::kChannelRed, psapi::kChannelGreen, psapi::kChannelBlue}) {
            CPIChannelPort* c = layer.AddChannel(type, "", 0);
            ASSERT_NE(c, nullptr);
            std::vector<uint8_t> bytes;
            for (int32_t y = kFrom.top; y < kFrom.bottom; ++y)
                for (int32_t x = kFrom.left; x < kFrom.right; ++x)
                    bytes.push_back(uint8_t(m_before[size_t(type - 1)][size_t(y * kWidth + x)] ^ flip));
            // A copy, because the call takes a pointer to a rectangle it may change and kFrom is
            // constant.
            VRect r = kFrom;
            // The strides are in bits: 10 pixels of 8 bits make a row of 80.
            PixelMemoryDesc d{bytes.data(), (kFrom.right - kFrom.left) * 8, 8, 0, 8};
            ASSERT_EQ(ports.WritePixelsToBaseLevel(c->GetHostPort(), &r, &d), 0);
        }
    }

    helpertest::HelperProbe m_probe;
    // By channel index, then y * kWidth + x.
    std::vector<std::vector<uint32_t>> m_before;
};

// The tile is 10 wide and the document 64, so the last column of tiles is cut after 4 pixels in
// the setups without a horizontal gap. Only the last setup rolls the tile's content.
const Layout kSetups[] = {
    {"plain repeat", 0, 0, 1, 0, 0, 0, 0},
    {"half drop", 0, 1, 2, 0, 0, 0, 0},
    {"half brick", 1, 1, 2, 0, 0, 0, 0},
    {"third drop with gaps", 0, 1, 3, 3, 2, 0, 0},
    {"half brick with gaps", 1, 1, 2, 2, 4, 0, 0},
    {"drop with a wrap of the tile's content", 0, 1, 2, 0, 0, 5, 3},
};

TEST_F(RepeatTransfer, DropAndBrickAgainstThePlainLoop)
{
    for (const Layout& s : kSetups) {
        SCOPED_TRACE(s.what);
        ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
        const VRapport repeat = RepeatOf(s);
        const Repeat display = DisplayOf(s);
        const Answer a = m_probe.Play(kPixlane, RdWr(repeat, display));
        // Two separate answers: result says that the command was handled, error how the transfer
        // went. A cancelled transfer still gives 'OK  '.
        EXPECT_EQ(a.result, "OK  ");
        EXPECT_EQ(a.error, 0);
        // Gaps show the fill value of each channel: red 0, green 1, blue 2.
        ExpectRepeat(
            s, [](size_t i) { return uint32_t(11 * (i + 1)); }, 3);
        m_probe.Stop();
    }
}

TEST_F(RepeatTransfer, CmykBlackTakesTheFourthFillValue)
{
    const Layout s{"gaps", 0, 0, 1, 2, 2, 0, 0};
    ASSERT_NO_FATAL_FAILURE(Start(Document::kCMYK));
    const VRapport repeat = RepeatOf(s);
    const Repeat display = DisplayOf(s);
    // 0xF adds the fourth plane to the default three, and with it the fourth fill, 44.
    EXPECT_EQ(m_probe.Play(kPixlane, RdWr(repeat, display, 0xF)).error, 0);
    ExpectRepeat(
        s, [](size_t i) { return uint32_t(11 * (i + 1)); }, 4);
}

TEST_F(RepeatTransfer, SixteenBitChannelsKeepEveryBit)
{
    // There are no gaps, so the fill function below is never asked. The samples go far beyond 255,
    // so a path that narrowed them to 8 bits on the way would show.
    const Layout s{"half drop", 0, 1, 2, 0, 0, 2, 1};
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB, 16));
    const VRapport repeat = RepeatOf(s);
    const Repeat display = DisplayOf(s);
    EXPECT_EQ(m_probe.Play(kPixlane, RdWr(repeat, display)).error, 0);
    ExpectRepeat(
        s, [](size_t) { return 0u; }, 3);
}

TEST_F(RepeatTransfer, NothingMovesForAnUnknownBlendOrChannelName)
{
    const Layout s{"half drop", 0, 1, 2, 0, 0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    const VRapport repeat = RepeatOf(s);
    const Repeat unknown = DisplayOf(s, FourCC("Scrn"));
    Answer a = m_probe.Play(kPixlane, RdWr(repeat, unknown));
    EXPECT_EQ(a.result, "OK  ");
    // Neither an unknown blend nor, further down, an unknown channel name counts as an error: the
    // request is answered and nothing is written.
    EXPECT_EQ(a.error, 0);
    const Repeat display = DisplayOf(s);
    Request named = RdWr(repeat, display);
    // With these keys gone, 'ChnN' is what picks the channel.
    for (const char* key : {"CMCm", "CMLM", "CMTr", "CMMC", "CMMT", "CMAC", "CMSl"})
        named.Erase(key);
    a = m_probe.Play(kPixlane, named.String("ChnN", "No Such Channel"));
    EXPECT_EQ(a.result, "OK  ");
    EXPECT_EQ(a.error, 0);
    // One comparison covers both requests, as the document was not restored between them.
    for (size_t i = 0; i < m_before.size(); ++i)
        EXPECT_EQ(Samples(m_probe.Doc().Channels()[i].plane), m_before[i]) << i;

    // A name that exists moves that channel only.
    a = m_probe.Play(kPixlane, named.String("ChnN", m_probe.Doc().Channels()[1].name.c_str()));
    EXPECT_EQ(a.error, 0);
    EXPECT_EQ(Samples(m_probe.Doc().Channels()[0].plane), m_before[0]);
    // This asks only that the channel changed. Where its pixels land is checked by the plain loop
    // in other tests.
    EXPECT_NE(Samples(m_probe.Doc().Channels()[1].plane), m_before[1]);
    EXPECT_EQ(Samples(m_probe.Doc().Channels()[2].plane), m_before[2]);
}

// The caller's progress reporter: what it was told, in order.
class RecordedProgress : public CStProgress
{
public:
    RecordedProgress() : CStProgress(false) {}
    // Only records, so the calls can be compared afterwards in number and order.
    void SetProgress(double done, double total) override { steps.emplace_back(done, total); }
    std::vector<std::pair<double, double>> steps;
};

TEST_F(RepeatTransfer, ProgressCountsTheSelectedChannels)
{
    const Layout s{"half drop", 0, 1, 2, 0, 0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    const VRapport repeat = RepeatOf(s);
    const Repeat display = DisplayOf(s);
    RecordedProgress progress;
    // 0x5 selects planes 0 and 2, so the total is two although the document has three channels.
    EXPECT_EQ(m_probe.Play(kPixlane, RdWr(repeat, display, 0x5).Address("Prgs", &progress)).error, 0);
    // One report before any work and one after each channel.
    EXPECT_EQ(progress.steps, (std::vector<std::pair<double, double>>{{0, 2}, {1, 2}, {2, 2}}));
}

TEST_F(RepeatTransfer, ACancelStopsEachChannelAndIsReported)
{
    // Run to its end, this repeat would put the source pixel (7, 19) at (63, 47). The two differ
    // in the pattern, 243 against 223 before the channel's share is added, so an unchanged last
    // pixel shows that the walk stopped.
    const Layout s{"plain repeat", 0, 0, 1, 0, 0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    // Set after Start, because it is the running host that is told to cancel.
    m_probe.Host().SetCancelAfter(0);
    const VRapport repeat = RepeatOf(s);
    const Repeat display = DisplayOf(s);
    const Answer a = m_probe.Play(kPixlane, RdWr(repeat, display));
    EXPECT_EQ(a.result, "OK  ");
    EXPECT_EQ(a.error, psapi::kPSUserCanceledErr);
    // Each channel got its first piece and no more: the last tile of the walk is untouched.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_probe.Doc().Channels()[i].plane.Get(kWidth - 1, kHeight - 1),
                  m_before[i][size_t((kHeight - 1) * kWidth + kWidth - 1)])
            << i;
}

TEST_F(RepeatTransfer, TheRulerOriginMovesToTheDestination)
{
    const Layout s{"plain repeat", 0, 0, 1, 0, 0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    const VRapport repeat = RepeatOf(s);
    const Repeat display = DisplayOf(s);
    // Top 10 and left 20 differ, so exchanged axes would be noticed below.
    const VRect to{10, 20, kHeight, kWidth};
    ASSERT_EQ(m_probe.Play(kPixlane, RdWr(repeat, display).Rect("T   ", to).Boolean("DOrg", true)).error, 0);
    const PropertyProcs* p = tvrk::host::suites::GetPropertyProcs();
    intptr_t h = 0, v = 0;
    ASSERT_EQ(p->getPropertyProc(FourCC("8BIM"), FourCC("rorH"), 0, &h, nullptr), 0);
    ASSERT_EQ(p->getPropertyProc(FourCC("8BIM"), FourCC("rorV"), 0, &v, nullptr), 0);
    // The property is fixed point with 16 fraction bits, and the origin is counted the other way
    // from the destination: a left edge of 20 gives -20 * 65536 = -1310720.
    EXPECT_EQ(h, -20 * 65536);
    EXPECT_EQ(v, -10 * 65536);
}

TEST_F(RepeatTransfer, OverlappingTilesBlendThroughTheColourMask)
{
    // Where every channel of a tile pixel holds its fill value, the pixel is background
    // and the tile below shows through; elsewhere the later tile of the walk (columns
    // left to right, each top to bottom) blends over what is there: 'Nrml' covers it,
    // 'Mltp' multiplies it (the gap's fill value first). A 16-bit document blends the
    // same way on the host's 0..32768 scale, its fill values taken onto that scale.
    struct Blend
    {
        const char* what;
        int32_t mode;
        // A plain function pointer, which the lambdas below can become because they capture
        // nothing. Samples are widened to 32 bits, enough for 32768 * 32768.
        uint32_t (*over)(uint32_t below, uint32_t tile, int depth);
    };
    const Blend blends[] = {{"Nrml", FourCC("Nrml"), [](uint32_t, uint32_t tile, int) { return tile; }},
                            {"Mltp", FourCC("Mltp"), [](uint32_t below, uint32_t tile, int depth) {
                                 // The constant added before the shift keeps full values full:
                                 // 32768 over 32768 stays 32768, and in 8 bits (255 * 255 + 255)
                                 // >> 8 is 255. Small products are rounded up, so 11 over 11 gives
                                 // 1.
                                 return depth == 16 ? (below * tile + 32767) >> 15
                                                    : (below * tile + 255) >> 8;
                             }}};
    for (const int depth : {8, 16})
        for (const Blend& blend : blends)
            for (const Layout& s : {Layout{"overlaps", 0, 0, 1, -3, -2, 0, 0},
                                    Layout{"overlaps on a half drop", 0, 1, 2, -2, -4, 0, 0}}) {
                SCOPED_TRACE(std::to_string(depth) + "-bit, " + blend.what + ", " + s.what);
                // Each combination needs a document of its own. The first time round nothing is
                // running yet.
                m_probe.Stop();
                ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB, depth));
                uint32_t fills[3] = {11, 22, 33};
                // The request holds 8-bit fills whatever the depth, so the expected ones are
                // scaled here, rounded to the nearest: 11 becomes 1414, 22 becomes 2827 and 33
                // becomes 4241.
                if (depth == 16)
                    for (uint32_t& f : fills)
                        f = (f * 32768 + 127) / 255;
                // A patch of 4 by 4 pixels inside the tile gets the fill in all three channels,
                // which makes it background. m_before is changed along with the document, since
                // the expected values are read from it.
                auto& channels = m_probe.Doc().MutableChannels();
                for (size_t i = 0; i < 3; ++i)
                    for (int32_t y = kFrom.top + 2; y < kFrom.top + 6; ++y)
                        for (int32_t x = kFrom.left + 1; x < kFrom.left + 5; ++x) {
                            channels[i].plane.Set(x, y, fills[i]);
                            m_before[i][size_t(y * kWidth + x)] = fills[i];
                        }
                const VRapport repeat = RepeatOf(s);
                const Repeat display = DisplayOf(s, blend.mode);
                const Answer a = m_probe.Play(kPixlane, RdWr(repeat, display));
                EXPECT_EQ(a.result, "OK  ");
                EXPECT_EQ(a.error, 0);

                const int32_t h = kFrom.bottom - kFrom.top, w = kFrom.right - kFrom.left;
                // The second layout has steps of 10 down and 6 across and a drop of 5. Each tile
                // is 12 by 10, so it reaches into its neighbours on both axes.
                const int32_t stepV = h + s.gapV, stepH = w + s.gapH, drop = s.num * stepV / s.den;
                // Starts as fill everywhere, the value that the first tile to reach a pixel is
                // blended over.
                std::vector<std::vector<uint32_t>> want(3, std::vector<uint32_t>(size_t(kWidth * kHeight)));
                for (size_t i = 0; i < 3; ++i)
                    std::fill(want[i].begin(), want[i].end(), fills[i]);
                // Columns outside, rows inside: the order decides which tile ends on top under
                // 'Nrml'. The ranges go well past the document, so that dropped columns are still
                // covered at both ends; what falls outside is skipped.
                for (int32_t column = -4; column <= kWidth / stepH + 1; ++column)
                    for (int32_t row = -12; row <= kHeight / stepV + 8; ++row)
                        for (int32_t ty = 0; ty < h; ++ty)
                            for (int32_t tx = 0; tx < w; ++tx) {
                                // On the half drop, the tile of column 1, row 0 starts at y 5, x
                                // 6.
                                const int32_t y = column * drop + row * stepV + ty, x = column * stepH + tx;
                                if (y < 0 || y >= kHeight || x < 0 || x >= kWidth)
                                    continue;
                                const size_t from = size_t((kFrom.top + ty) * kWidth + kFrom.left + tx);
                                // Decided for the pixel as a whole. A fill value in just one or
                                // two channels is an ordinary colour and gets blended.
                                bool background = true;
                                for (size_t i = 0; i < 3; ++i)
                                    background = background && m_before[i][from] == fills[i];
                                if (!background)
                                    for (size_t i = 0; i < 3; ++i) {
                                        // Blended in place, so each later tile works on what the
                                        // earlier ones left.
                                        uint32_t& below = want[i][size_t(y * kWidth + x)];
                                        below = blend.over(below, m_before[i][from], depth);
                                    }
                            }
                for (size_t i = 0; i < 3; ++i) {
                    const auto got = Samples(m_probe.Doc().Channels()[i].plane);
                    int mismatches = 0;
                    for (size_t p = 0; p < got.size(); ++p)
                        if (got[p] != want[i][p] && mismatches++ < 3)
                            ADD_FAILURE() << "channel " << i << " at (" << p % kWidth << ", " << p / kWidth
                                          << "): " << got[p] << ", expected " << want[i][p];
                    EXPECT_EQ(mismatches, 0) << "channel " << i;
                }
            }
}

TEST_F(RepeatTransfer, WritingOverlapsFromTheCallerBlendsAsInsideTheDocument)
{
    // The caller holds the document's 'From' without transparency: its colour mask is
    // made from its own channels, so 'Writ' leaves what 'RdWr' leaves.
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    const Layout s{"overlaps", 0, 1, 2, -3, -2, 0, 0};
    const VRapport repeat = RepeatOf(s);
    const Repeat display = DisplayOf(s);
    const void* suite = nullptr;
    ASSERT_EQ(
        m_probe.Host().BasicSuite()->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite),
        0);
    const auto* ports = static_cast<const PSChannelPortsSuite3*>(suite);
    std::vector<std::vector<uint32_t>> written;
    {
        // In a scope of its own, so the layer is gone before the suite is released.
        CPILayerPort layer(ports, psapi::kImageModeRGB, "write", 8);
        ASSERT_EQ(layer.SetRect(kFrom), 0);
        // A flip of 0 gives the caller the very pixels the document has, without which the two
        // results could not be compared.
        ASSERT_NO_FATAL_FAILURE(FillCaller(layer, *ports, 0));
        EXPECT_EQ(m_probe
                      .Play(kPixlane,
                            helpertest::TransferRequest("Writ", &layer, &repeat, &display, kFrom, kTo, 0x7))
                      .error,
                  0);
        for (size_t i = 0; i < 3; ++i)
            written.push_back(Samples(m_probe.Doc().Channels()[i].plane));
        // Without this, two transfers that both did nothing would pass as equal.
        EXPECT_NE(written[0], m_before[0]);
    }
    m_probe.Host().BasicSuite()->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
    // 'RdWr' has to start from the same pixels as 'Writ' did, its source area included.
    auto& channels = m_probe.Doc().MutableChannels();
    for (size_t i = 0; i < 3; ++i)
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                channels[i].plane.Set(x, y, m_before[i][size_t(y * kWidth + x)]);
    EXPECT_EQ(m_probe.Play(kPixlane, RdWr(repeat, display)).error, 0);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Samples(m_probe.Doc().Channels()[i].plane), written[i]) << i;
}

TEST_F(RepeatTransfer, TheCallersChannelsAreWrittenOverTheRepeat)
{
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    const PSChannelPortsSuite3* ports = AcquirePorts();
    ASSERT_NE(ports, nullptr);
    {
        // The caller's port over 'From', holding the document's pixels there with their
        // bits flipped, so what lands in the document shows where it came from.
        CPILayerPort layer(ports, psapi::kImageModeRGB, "write", 8);
        ASSERT_EQ(layer.SetRect(kFrom), 0);
        ASSERT_NO_FATAL_FAILURE(FillCaller(layer, *ports, 0x55));
        // Gaps, a drop and a wrap together: steps of 14 both ways, a drop of 7, and the content
        // rolled by 3 rows and 1 column.
        const Layout s{"half drop with gaps", 0, 1, 2, 2, 4, 3, 1};
        const VRapport repeat = RepeatOf(s);
        const Repeat display = DisplayOf(s);
        const Answer a = m_probe.Play(
            kPixlane, helpertest::TransferRequest("Writ", &layer, &repeat, &display, kFrom, kTo, 0x7));
        EXPECT_EQ(a.result, "OK  ");
        EXPECT_EQ(a.error, 0);
        // A document sample of 57 is expected as 57 ^ 0x55 = 108. Unflipped values would mean that
        // the document's own area was repeated instead of the caller's.
        ExpectRepeat(
            s, [](size_t i) { return uint32_t(11 * (i + 1)); }, 3, 0x55);

        // A document channel the caller has no port for is left alone.
        layer.DeleteColorChannels();
        // The layer now has green alone while the request still selects all three planes. The new
        // port is not filled, so below it is only checked that green changes.
        ASSERT_NE(layer.AddChannel(psapi::kChannelGreen, "", 0), nullptr);
        RestoreDocument();
        EXPECT_EQ(m_probe
                      .Play(kPixlane,
                            helpertest::TransferRequest("Writ", &layer, &repeat, &display, kFrom, kTo, 0x7))
                      .error,
                  0);
        EXPECT_EQ(Samples(m_probe.Doc().Channels()[0].plane), m_before[0]);
        EXPECT_NE(Samples(m_probe.Doc().Channels()[1].plane), m_before[1]);
    }
    ReleasePorts();
}

// The caller's channels land over every repeat as the plain loop places them, read where
// they lie when nothing is rolled (no copy of them is written first) and through a copy
// when the wrap rolls the tile's content.
TEST_F(RepeatTransfer, TheCallersChannelsAreReadWhereTheyLieUnlessRolled)
{
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    const PSChannelPortsSuite3* ports = AcquirePorts();
    ASSERT_NE(ports, nullptr);
    {
        CPILayerPort layer(ports, psapi::kImageModeRGB, "write", 8);
        ASSERT_EQ(layer.SetRect(kFrom), 0);
        ASSERT_NO_FATAL_FAILURE(FillCaller(layer, *ports, 0x33));
        for (const Layout& s : kSetups) {
            SCOPED_TRACE(s.what);
            // Each setup is checked against m_before, and the previous round left the document
            // overwritten.
            RestoreDocument();
            const VRapport repeat = RepeatOf(s);
            const Repeat display = DisplayOf(s);
            // The counts are shared by the whole host, and FillCaller has already written through
            // the same call. The reset leaves just the writes of this transfer.
            tvrk::host::ChannelPorts::ResetTestControls();
            EXPECT_EQ(m_probe
                          .Play(kPixlane, helpertest::TransferRequest("Writ", &layer, &repeat, &display,
                                                                      kFrom, kTo, 0x7))
                          .error,
                      0);
            const int writes = tvrk::host::ChannelPorts::CallCount("WritePixelsToBaseLevel");
            ExpectRepeat(
                s, [](size_t i) { return uint32_t(11 * (i + 1)); }, 3, 0x33);
            // The same transfer with the tile copied first writes that copy too.
            const bool rolled = s.wrapV != 0 || s.wrapH != 0;
            tvrk::host::ChannelPorts::ResetTestControls();
            // Runs on the document as 'Writ' left it. Its pixels don't matter here, only how many
            // writes it takes.
            EXPECT_EQ(m_probe.Play(kPixlane, RdWr(repeat, display)).error, 0);
            const int copied = tvrk::host::ChannelPorts::CallCount("WritePixelsToBaseLevel");
            // The two counts are compared with each other and not with fixed numbers, which would
            // tie the test to how the host splits its work.
            if (rolled) {
                EXPECT_EQ(writes, copied);
            } else {
                EXPECT_LT(writes, copied);
            }
        }
    }
    ReleasePorts();
}

// A caller's tile that the repeat places once, whole, lands as it is over the area, the
// rest of the document untouched; gaps that fall outside the area show no fill, a gap
// inside it (a last row or column the tile leaves uncovered) shows the fill.
TEST_F(RepeatTransfer, ACallersTilePlacedOnceLandsAsItIs)
{
    struct Case
    {
        const char* what;
        // Each 'to' starts at (0, 0), which the check at the end relies on.
        VRect from, to;
        int16_t gapV, gapH;
        int32_t height; // of the document
    };
    // A document of 700 rows holds three rows of the host's tiles: the copy goes a row of
    // them at a time, from a tile that starts at a row of its own or at a tile's edge.
    const Case cases[] = {
        {"the whole document", kTo, kTo, 0, 0, kHeight},
        {"the whole document with gaps", kTo, kTo, 3, 2, kHeight},
        {"a tile over an area of its size", kFrom, {0, 0, 12, 10}, 0, 0, kHeight},
        {"a tile over a smaller area", kFrom, {0, 0, 7, 9}, 2, 2, kHeight},
        {"a tall document", {0, 0, 700, kWidth}, {0, 0, 700, kWidth}, 0, 0, 700},
        {"a tall tile from row 100", {100, 3, 700, 40}, {0, 0, 600, 37}, 0, 0, 700},
        {"a tall tile from a tile's edge", {256, 0, 700, kWidth}, {0, 0, 444, kWidth}, 0, 0, 700},
        {"the area's last row left to the fill", kFrom, {0, 0, 13, 10}, 1, 0, kHeight},
        {"the area's last column left to the fill", kFrom, {0, 0, 12, 11}, 0, 1, kHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB, 8, c.height));
        const void* suite = nullptr;
        ASSERT_EQ(m_probe.Host().BasicSuite()->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion,
                                                            &suite),
                  0);
        const auto* ports = static_cast<const PSChannelPortsSuite3*>(suite);
        {
            CPILayerPort layer(ports, psapi::kImageModeRGB, "write", 8);
            ASSERT_EQ(layer.SetRect(c.from), 0);
            for (int16_t type : {psapi::kChannelRed, psapi::kChannelGreen, psapi::kChannelBlue}) {
                CPIChannelPort* channel = layer.AddChannel(type, "", 0);
                ASSERT_NE(channel, nullptr);
                // As FillCaller does it, but over this case's own rectangle: 37 columns make a row
                // of 296 bits.
                std::vector<uint8_t> bytes;
                for (int32_t y = c.from.top; y < c.from.bottom; ++y)
                    for (int32_t x = c.from.left; x < c.from.right; ++x)
                        bytes.push_back(uint8_t(m_before[size_t(type - 1)][size_t(y * kWidth + x)] ^ 0x5A));
                VRect r = c.from;
                PixelMemoryDesc d{bytes.data(), (c.from.right - c.from.left) * 8, 8, 0, 8};
                ASSERT_EQ(ports->WritePixelsToBaseLevel(channel->GetHostPort(), &r, &d), 0);
            }
            const Layout s{c.what, 0, 0, 1, c.gapV, c.gapH, 0, 0};
            const VRapport repeat = RepeatOf(s);
            const Repeat display = DisplayOf(s);
            const Answer a = m_probe.Play(
                kPixlane, helpertest::TransferRequest("Writ", &layer, &repeat, &display, c.from, c.to, 0x7));
            EXPECT_EQ(a.result, "OK  ");
            EXPECT_EQ(a.error, 0);
        }
        m_probe.Host().BasicSuite()->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
        // Worked out directly and not with ExpectRepeat, which assumes the default height and an
        // area that covers the document.
        const int32_t rows = c.to.bottom - c.to.top, columns = c.to.right - c.to.left;
        const int32_t tileRows = c.from.bottom - c.from.top, tileColumns = c.from.right - c.from.left;
        for (size_t i = 0; i < 3; ++i) {
            int mismatches = 0;
            const auto& plane = m_probe.Doc().Channels()[i].plane;
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    // Three outcomes: a placed pixel is the caller's flipped one, a pixel in the
                    // area beyond the tile is fill, and one outside the area keeps its old value.
                    // The last catches a copy that runs past the edge.
                    const bool inArea = y < rows && x < columns;
                    const bool placed = inArea && y < tileRows && x < tileColumns;
                    // The gap value of red, green and blue.
                    const uint32_t want =
                        placed   ? m_before[i][size_t((c.from.top + y) * kWidth + c.from.left + x)] ^ 0x5A
                        : inArea ? uint32_t(11 * (i + 1))
                                 : m_before[i][size_t(y * kWidth + x)];
                    if (plane.Get(x, y) != want && mismatches++ < 3)
                        ADD_FAILURE() << "channel " << i << " at (" << x << ", " << y
                                      << "): " << plane.Get(x, y) << ", expected " << want;
                }
            EXPECT_EQ(mismatches, 0) << "channel " << i;
        }
        m_probe.Stop();
    }
}

TEST_F(RepeatTransfer, PositionsBeyondTheReachOfAnyDocumentMoveNothing)
{
    // Sums of such positions would pass 32 bits on the way to the host.
    constexpr int32_t kReach = helper::kCoordinateReach;
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case
    {
        const char* what;
        const char* command;
        VRect from, to;
        // Horizontal comes first, as Point takes it, whereas the rectangles begin with the top.
        int32_t offsetH, offsetV;
    };
    // The limit is approached by one (the reach plus 1) and the 32-bit range is used to its ends,
    // for each of 'From', 'T   ' and 'DOff', with the three commands spread over them.
    const Case cases[] = {
        {"'From' over the whole 32-bit plane", "RdWr", {kMin, kMin, kMax, kMax}, kTo, 0, 0},
        {"'From' just past the reach", "Writ", {kFrom.top, kFrom.left, kFrom.bottom, kReach + 1}, kTo, 0, 0},
        {"'T   ' just past the reach", "RdWr", kFrom, {0, 0, kReach + 1, kWidth}, 0, 0},
        {"'T   ' at the lowest position", "Read", kFrom, {kMin, 0, kHeight, kWidth}, 0, 0},
        {"'DOff' at the highest position", "RdWr", kFrom, kTo, kMax, kMax},
        {"'DOff' at the lowest position", "Writ", kFrom, kTo, kMin, 0},
        {"'DOff' past the reach", "Read", kFrom, kTo, 0, kReach + 1},
    };
    ASSERT_NO_FATAL_FAILURE(Start(Document::kRGB));
    const Layout s{"plain repeat", 0, 0, 1, 0, 0, 0, 0};
    const VRapport repeat = RepeatOf(s);
    const Repeat display = DisplayOf(s);
    const void* suite = nullptr;
    ASSERT_EQ(
        m_probe.Host().BasicSuite()->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite),
        0);
    const auto* ports = static_cast<const PSChannelPortsSuite3*>(suite);
    {
        CPILayerPort layer(ports, psapi::kImageModeRGB, "write", 8);
        ASSERT_EQ(layer.SetRect(kFrom), 0);
        ASSERT_NO_FATAL_FAILURE(FillCaller(layer, *ports, 0x55));
        // One document serves every case, as each must leave it unchanged. A case that wrote
        // something would make the ones after it fail too.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Answer a = m_probe.Play(
                kPixlane, helpertest::TransferRequest(c.command, &layer, &repeat, &display, c.from, c.to, 0x7)
                              .Point("DOff", c.offsetH, c.offsetV));
            EXPECT_EQ(a.result, "OK  ");
            // The position is refused as a bad parameter in the error, while the command still
            // answers 'OK  '.
            EXPECT_EQ(a.error, psapi::kPSParamErr);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(Samples(m_probe.Doc().Channels()[i].plane), m_before[i]) << i;
        }
        // At the reach the repeat runs: the tiles inside the document are written before
        // the host refuses the first one below it.
        const Answer a =
            m_probe.Play(kPixlane, helpertest::TransferRequest("RdWr", &layer, &repeat, &display, kFrom,
                                                               {0, 0, kReach, kWidth}, 0x7));
        // The same error as above, but raised along the way and not before the start. The changed
        // channel on the next line tells the two apart.
        EXPECT_EQ(a.error, psapi::kPSParamErr);
        EXPECT_NE(Samples(m_probe.Doc().Channels()[0].plane), m_before[0]);
    }
    m_probe.Host().BasicSuite()->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
}

} // namespace
