// The repeater stage over the host's channel ports: what a destination tile needs of the
// source, the source-window limit, the repeat rendered edge to edge, with gaps, with
// overlaps blended through a transparency made for the render (and removed however the
// render ends), with drop and brick offsets against a reference walked tile by tile,
// the reset records and the messages.

#include "framework/filters/CompositionWalk.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/host/stages/tests/SeparationStageSupport.h"
#include "libs/geometric/CRepeaterIterator.h"
#include "libs/rapport/RepeatRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tvrk::porttest {
namespace {

// Renders a known pattern through a source stage and the repeater, then compares the bytes in the
// repeater's port with a buffer worked out in the test. Where tiles don't overlap or shift, the
// expected source pixel comes from plain modulo arithmetic; for overlaps and offsets it comes from
// walking the repeat geometry, so those tests take the walk itself as correct. A view has to be
// added and then pulled before it can be processed, and the failure test pins the codes returned
// when that order is broken. Rectangles are written top, left, bottom, right, so this document is
// 300 pixels wide and 260 high.
constexpr VRect kDocument{0, 0, 260, 300};

class RepeaterStageTest : public SeparationStageFixture
{
protected:
    // A two-stage chain with one view, whose id is valid in the chain and in both stages. Members
    // are constructed in declaration order, so the pattern has to stay above the source that is
    // handed its address.
    struct Chain
    {
        Chain(RepeaterStageTest& t)
            : source(t.m_suite, &t.m_controller, &pattern), repeater(t.m_suite, &t.m_controller),
              chain(t.m_suite, &t.m_controller, nullptr)
        {
            // AddStage returns the position of the new stage, so these values also pin the order:
            // the source at 0 feeds the repeater at 1. The view is added last, when both stages
            // are in place to receive it.
            EXPECT_EQ(chain.AddStage(&source), 0);
            EXPECT_EQ(chain.AddStage(&repeater), 1);
            id = chain.AddView(nullptr, -2);
        }
        CPILayerPort& Port() const { return *repeater.GetViewPort(id); }
        CPILayerPort& SourcePort() const { return *source.GetViewPort(id); }

        PatternFilter pattern;
        InPlaceSourceStage source;
        CPILayerRepeater repeater;
        CPILayerFilterCTNR chain;
        int32_t id = -1;
    };

    // A repeat of a width x height tile at the origin (an aligned grid).
    static VRapport Tile(int32_t width, int32_t height)
    {
        VRapport r{};
        rapport::ResetVRapport(&r, width, height, 300);
        return r;
    }
    // The vertical spacing goes to value1 and the horizontal one to value2. Positive spacing opens
    // gaps, negative spacing makes neighbouring tiles overlap, and zero puts them edge to edge.
    // The default gap colour is white.
    static Repeat Display(int16_t spacingV, int16_t spacingH, int32_t blend = FourCC("Nrml"),
                          std::array<uint8_t, 4> gap = {255, 255, 255, 0})
    {
        Repeat d{};
        rapport::ResetRepeat(&d, 72.0);
        d.value1 = spacingV;
        d.value2 = spacingH;
        d.blendMode = blend;
        for (size_t i = 0; i < 4; ++i)
            d.color[i] = gap[i];
        return d;
    }

    // Every pixel of the document: the planes laid out as Dump lays them (plane after
    // plane), filled by a callback giving the planes of a pixel.
    template <class PixelOf> std::vector<uint8_t> Expected(int32_t planes, PixelOf pixelOf)
    {
        // Sizes come from the document, so a result can only be compared with a dump of the whole
        // of kDocument. Byte (x, y) of plane k sits at (k * 260 + y) * 300 + x; pixel (5, 2) of
        // plane 1 is at (260 + 2) * 300 + 5 = 78605.
        const int32_t w = kDocument.right - kDocument.left, h = kDocument.bottom - kDocument.top;
        std::vector<uint8_t> out(size_t(w * h * planes));
        for (int32_t k = 0; k < planes; ++k)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    out[size_t((k * h + y) * w + x)] = pixelOf(x, y, k);
        return out;
    }

    // What a walk of the repeat over the document places where: for every pixel, the
    // source pixels of the pieces that cover it, in walk order.
    static std::vector<std::vector<std::pair<int32_t, int32_t>>> Reference(const VRapport& repeat,
                                                                           int16_t spacingV, int16_t spacingH)
    {
        // Using right and bottom as width and height holds only because the document starts at 0,
        // 0.
        const int32_t w = kDocument.right, h = kDocument.bottom;
        std::vector<std::vector<std::pair<int32_t, int32_t>>> covers(size_t(w * h));
        CRepeater geometry(repeat, spacingV, spacingH);
        // Both origins are set to zero so that the walk's grid starts at the document's corner, as
        // the rendered one does.
        geometry.SetOriginH(0);
        geometry.SetOriginV(0);
        CRepeaterIterator walk(geometry);
        VRect tile{}, at{};
        // Each step gives a piece of the tile and the equally placed rectangle it lands on.
        // Nothing here checks bounds, so the walk has to keep its pieces inside the document.
        for (bool more = walk.Begin(kDocument, tile, at, 1.0); more; more = walk.Next(tile, at))
            for (int32_t y = at.top; y < at.bottom; ++y)
                for (int32_t x = at.left; x < at.right; ++x)
                    covers[size_t(y * w + x)].push_back({tile.left + x - at.left, tile.top + y - at.top});
        // The source pixel is the piece's corner plus the offset inside the landing rectangle: a
        // piece taken from column 0 and landing at column 70 gives column 5 for x = 75. An entry
        // left empty is a gap, and one with several pairs is an overlap, with the last pair on
        // top.
        return covers;
    }
};

TEST_F(RepeaterStageTest, ADestinationTileNeedsTheTilePiecesItShowsOrTheWholeSmallTile)
{
    struct Case
    {
        const char* what;
        int32_t tileWidth, tileHeight;
        VRect destination;
        VRect source;
        double pixels;
    };
    // In the edge case, rows 290 to 300 and columns 390 to 400 widen to rows 256 to 384 and
    // columns 384 to 512. The 300 by 400 tile wraps inside both ranges, so the pieces come from
    // both of its ends and their bounding rectangle is the whole tile, while the pixel count stays
    // that of one grid tile.
    const Case cases[] = {
        // Pixel counts are those of the destination widened to whole grid tiles.
        // The 10 x 10 tile is widened to its grid tile (128 pixels) and the walk visits
        // only the part of the 400 x 300 tile under it.
        {"small destination, large tile", 400, 300, {0, 0, 10, 10}, {0, 0, 128, 128}, 128.0 * 128.0},
        {"second grid tile", 400, 300, {130, 130, 140, 140}, {128, 128, 256, 256}, 128.0 * 128.0},
        {"across the tile's edge", 400, 300, {290, 390, 300, 400}, {0, 0, 300, 400}, 128.0 * 128.0},
        {"large destination, small tile", 200, 100, {0, 0, 1000, 1000}, {0, 0, 100, 200}, 1024.0 * 1024.0},
        // Not smaller both ways: walked.
        {"tile as wide as the destination",
         1000,
         100,
         {0, 0, 1000, 1000},
         {0, 0, 100, 1000},
         1024.0 * 1024.0},
    };
    CPILayerRepeater stage(m_suite, &m_controller);
    const int32_t id = stage.AddView(nullptr, -2);
    ChannelSelection defaults = Composite(0b111);
    // A map entry that differs from an ordinary one, so the check below can tell that the map came
    // from these defaults and not from a fresh selection.
    defaults.map[0] = 15;
    const VRect view{0, 0, 2000, 2000};
    bool changed = false;
    // One pull serves all the cases, since only the repeat record changes between them.
    ASSERT_EQ(stage.PullPixels(view, view, Composite(InheritMask), kRgb, 1.0, &defaults, 8, &changed, id), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.SetRepeatInfo(Tile(c.tileWidth, c.tileHeight));
        VRect sourceRect{};
        ChannelSelection sourceSelection = EmptyChannelSelection();
        int32_t sourceMode = 0;
        double scale = 0, pixels = 0;
        // The request inherits its composite mask but names transparency outright, so the result
        // should mix the two: 0b111 from the defaults and 1 from the request. The scale of 0.5 is
        // passed through unchanged, and neither the source rectangle nor the pixel count is scaled
        // by it.
        ASSERT_EQ(stage.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &scale, &pixels,
                                       c.destination, Composite(InheritMask, 1), kRgb, 0.5, defaults, id),
                  0);
        EXPECT_TRUE(VRectEquals(sourceRect, c.source)) << sourceRect.top << "," << sourceRect.left << ","
                                                       << sourceRect.bottom << "," << sourceRect.right;
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_EQ(scale, 0.5);
        EXPECT_EQ(sourceMode, kRgb);
        EXPECT_EQ(sourceSelection.mask[kChannelListComposite], 0b111u) << "inherited from the defaults";
        EXPECT_EQ(sourceSelection.mask[kChannelListTransparency], 1u);
        EXPECT_EQ(sourceSelection.map[0], 15);
    }
    VRect sourceRect{};
    ChannelSelection sourceSelection{};
    int32_t sourceMode = 0;
    double scale = 0, pixels = 0;
    // An id the stage never handed out is refused with -109.
    EXPECT_EQ(stage.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &scale, &pixels, kDocument,
                                   Composite(1), kRgb, 1.0, defaults, id + 1),
              -109);
}

TEST_F(RepeaterStageTest, TheWindowLimitAsksForAWindowOnAGridOfHalfIts)
{
    struct Case
    {
        VRect request;
        VRect view;
        VRect window;
    };
    // The window is 5000 wide and starts on a multiple of 2500, so a request at 3000 gets 2500 to
    // 7500 and one at 2499 still gets 0 to 5000. With a step of half the window, a request no
    // wider than 2500 fits whole wherever it starts. A negative edge lying exactly on the grid
    // takes the step below: -2500 gives -5000 to 0, which still holds the request up to -2400. The
    // window isn't clipped to the source, as the 5001 case shows. For the 3000 wide request the
    // step becomes 3000 and the window 6000.
    const Case cases[] = {
        {{0, 100, 10, 200}, {0, 0, 10, 20000}, {0, 0, 10, 5000}},
        {{0, 3000, 10, 3100}, {0, 0, 10, 20000}, {0, 2500, 10, 7500}},
        {{0, 2499, 10, 2599}, {0, 0, 10, 20000}, {0, 0, 10, 5000}},
        {{0, 2500, 10, 2600}, {0, 0, 10, 20000}, {0, 2500, 10, 7500}},
        {{0, -100, 10, 0}, {0, -20000, 10, 20000}, {0, -2500, 10, 2500}},
        {{0, -2500, 10, -2400}, {0, -20000, 10, 20000}, {0, -5000, 10, 0}},
        {{0, -2600, 10, -2500}, {0, -20000, 10, 20000}, {0, -5000, 10, 0}},
        // A source no wider than the window is left alone (5000 kept, 5001 limited).
        {{0, 3000, 10, 3100}, {0, 0, 10, 5000}, {0, 0, 10, 5000}},
        {{0, 3000, 10, 3100}, {0, 0, 10, 5001}, {0, 2500, 10, 7500}},
        // A request wider than half the minimum doubles the window.
        {{0, 3000, 10, 6000}, {0, 0, 10, 20000}, {0, 3000, 10, 9000}},
        // The same vertically.
        {{3000, 0, 3100, 10}, {0, 0, 20000, 10}, {2500, 0, 7500, 10}},
    };
    for (const Case& c : cases) {
        const VRect w = CPILayerRepeater::LimitWindow(c.request, c.view);
        EXPECT_TRUE(VRectEquals(w, c.window)) << c.request.left << "," << c.request.top << " -> " << w.top
                                              << "," << w.left << "," << w.bottom << "," << w.right;
    }

    // Only with the stage flag on does the view take the window.
    CPILayerRepeater stage(m_suite, &m_controller);
    const int32_t id = stage.AddView(nullptr, -2);
    const ChannelSelection defaults = Composite(0b1);
    bool changed = false;
    const VRect request{0, 100, 10, 200}, view{0, 0, 10, 20000};
    // The same view is pulled twice with the same arguments, so the stage flag is the only thing
    // that can account for the different rectangles.
    ASSERT_EQ(stage.PullPixels(request, view, Composite(1), kRgb, 1.0, &defaults, 8, &changed, id), 0);
    EXPECT_TRUE(VRectEquals(stage.GetViewList()->GetView(id)->GetRect(), view));
    stage.SetStageFlag(true);
    EXPECT_TRUE(stage.GetStageFlag());
    ASSERT_EQ(stage.PullPixels(request, view, Composite(1), kRgb, 1.0, &defaults, 8, &changed, id), 0);
    EXPECT_TRUE(VRectEquals(stage.GetViewList()->GetView(id)->GetRect(), VRect{0, 0, 10, 5000}));
}

TEST_F(RepeaterStageTest, TilesWithoutSpacingLieEdgeToEdge)
{
    Chain c(*this);
    c.repeater.SetRepeatInfo(Tile(70, 50));
    c.repeater.SetRepeatDisplay(Display(0, 0, FourCC("Nrml"), {1, 2, 3, 0}));
    ASSERT_EQ(Render(c.chain, c.id, kDocument, Composite(0b111)), 0);
    // Both coordinates wrap at the tile size: document pixel (75, 52) shows source pixel (5, 2).
    // The gap bytes 1, 2 and 3 should appear nowhere, as there is no seam to fill.
    EXPECT_EQ(Dump(c.Port(), Composite(0b111), kDocument), Expected(3, [](int32_t x, int32_t y, int32_t k) {
                  return uint8_t(Pattern(x % 70, y % 50, k, 0));
              }));
    // A completed render leaves nothing of the view outstanding.
    EXPECT_FALSE(c.repeater.ViewNeedsRect(c.id, nullptr));
}

TEST_F(RepeaterStageTest, GapsTakeTheGapColourInColourChannelsAndWhiteInAlphaChannels)
{
    Chain c(*this);
    c.repeater.SetRepeatInfo(Tile(70, 50));
    // Only the horizontal spacing is set, so columns repeat every 90 pixels, 70 of tile and 20 of
    // gap, while rows still repeat every 50. The blend mode is multiply, yet without overlaps the
    // pattern is expected to arrive unchanged.
    c.repeater.SetRepeatDisplay(Display(0, 20, FourCC("Mltp"), {0, 1, 2, 9}));
    ChannelSelection defaults = Composite(0b111);
    defaults.mask[kChannelListAlpha] = 1;
    ChannelSelection request = Composite(InheritMask);
    request.mask[kChannelListAlpha] = InheritMask;
    ASSERT_EQ(Render(c.chain, c.id, kDocument, defaults, kRgb, request), 0);
    // The gap colour was chosen so that plane k holds the value k: column 75 is gap and reads 0,
    // 1, 2, while column 95 is source column 5.
    EXPECT_EQ(Dump(c.Port(), Composite(0b111), kDocument), Expected(3, [](int32_t x, int32_t y, int32_t k) {
                  return x % 90 < 70 ? uint8_t(Pattern(x % 90, y % 50, k, 0)) : uint8_t(k);
              }));
    // The alpha channel repeats like the colours, from the pattern's plane 3, but its gaps are 255
    // and not the fourth gap byte, 9.
    EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 0, kDocument),
              Expected(1, [](int32_t x, int32_t y, int32_t) {
                  return x % 90 < 70 ? uint8_t(Pattern(x % 90, y % 50, 3, 0)) : uint8_t(255);
              }));
}

TEST_F(RepeaterStageTest, OverlapsMultiplyWhereTheSourceDiffersFromTheGapColour)
{
    Chain c(*this);
    const VRapport repeat = Tile(70, 50);
    c.repeater.SetRepeatInfo(repeat);
    // With 20 pixels of overlap each way, a 70 by 50 tile advances by 50 and 30. Pixel (60, 35)
    // therefore lies under four pieces: those starting at columns 0 and 50, each at rows 0 and 30.
    c.repeater.SetRepeatDisplay(Display(-20, -20, FourCC("Mltp")));
    ASSERT_EQ(Render(c.chain, c.id, kDocument, Composite(0b111)), 0);

    // The reference: white first, then each piece in walk order multiplied in, faded to
    // nothing where all three of its planes are the (white) gap colour.
    const auto covers = Reference(repeat, -20, -20);
    const auto expected = Expected(3, [&](int32_t x, int32_t y, int32_t k) {
        uint32_t d = 255;
        for (const auto& [sx, sy] : covers[size_t(y * kDocument.right + x)]) {
            // A pixel counts as gap only when all three planes are 255. One that is 255 in a
            // single plane is still opaque and is multiplied in at full strength.
            const bool gap =
                Pattern(sx, sy, 0, 0) == 255 && Pattern(sx, sy, 1, 0) == 255 && Pattern(sx, sy, 2, 0) == 255;
            d = composition::Multiply(d, composition::Fade(uint32_t(Pattern(sx, sy, k, 0)), gap ? 0 : 255));
        }
        return uint8_t(d);
    });
    EXPECT_EQ(Dump(c.Port(), Composite(0b111), kDocument), expected);
    EXPECT_EQ(c.SourcePort().GetTransparencyChannels(), nullptr) << "the render's transparency is removed";
}

TEST_F(RepeaterStageTest, DropAndBrickOffsetsPlaceTilesAsTheRepeatWalkDoes)
{
    struct Case
    {
        const char* what;
        uint8_t type;
        int32_t num, den;
        int16_t spacingV, spacingH;
    };
    // The type picks between drop (0) and brick (1). The offset is a fraction of the tile when the
    // denominator is set, and a plain pixel count when it is 0, as in the 13 pixel case.
    const Case cases[] = {
        {"half drop", 0, 1, 2, 0, 0},
        {"third brick", 1, 1, 3, 0, 0},
        {"drop of 13 pixels", 0, 13, 0, 0, 0},
        {"brick with spacing", 1, 1, 2, 10, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Chain c(*this);
        VRapport repeat = Tile(70, 50);
        repeat.tileType = k.type;
        repeat.offsetNum = k.num;
        repeat.offsetDen = k.den;
        c.repeater.SetRepeatInfo(repeat);
        c.repeater.SetRepeatDisplay(Display(k.spacingV, k.spacingH, FourCC("Nrml"), {7, 8, 9, 0}));
        ASSERT_EQ(Render(c.chain, c.id, kDocument, Composite(0b111)), 0);
        const auto covers = Reference(repeat, k.spacingV, k.spacingH);
        EXPECT_EQ(Dump(c.Port(), Composite(0b111), kDocument),
                  Expected(3, [&](int32_t x, int32_t y, int32_t p) {
                      const auto& here = covers[size_t(y * kDocument.right + x)];
                      // A pixel under no piece shows the gap colour, which is 7, 8 and 9 for
                      // planes 0 to 2. Otherwise the last piece walked supplies the pixel, as
                      // normal blending lets the later piece cover the earlier.
                      if (here.empty())
                          return uint8_t(7 + p);
                      return uint8_t(Pattern(here.back().first, here.back().second, p, 0));
                  }));
    }
}

TEST_F(RepeaterStageTest, FailuresEndTheRenderAndRemoveTheMadeTransparency)
{
    {
        Chain c(*this);
        // The blend mode isn't one the repeater renders, so the render stops with -50 and the view
        // stays marked as needing its rectangle.
        c.repeater.SetRepeatDisplay(Display(0, 0, FourCC("Scrn")));
        EXPECT_EQ(Render(c.chain, c.id, kDocument, Composite(0b111)), -50);
        EXPECT_TRUE(c.repeater.ViewNeedsRect(c.id, nullptr));
    }
    // An overlapping render makes a transparency in the source; a host failure part-way
    // ends the render with the host's code, and the transparency is gone all the same.
    const ChannelSelection defaults = Composite(0b111);
    // Pulls without rendering, so that a test can count or break the host reads of the render
    // alone. The assertion inside returns from the lambda only, not from the test that calls it.
    auto prepare = [&](Chain& c) {
        c.repeater.SetRepeatInfo(Tile(70, 50));
        c.repeater.SetRepeatDisplay(Display(-20, -20, FourCC("Nrml")));
        bool changed = false;
        ASSERT_EQ(c.chain.PullPixels(kDocument, kDocument, Composite(InheritMask), kRgb, 1.0, &defaults, 8,
                                     &changed, c.id),
                  0);
    };
    // The number of host reads in one undisturbed render, measured first so that the failures can
    // be placed without fixing a count in the test. It carries over to the later chains because
    // they are prepared in the same way.
    int reads = 0;
    {
        Chain c(*this);
        prepare(c);
        const int before = Calls("ReadPixelsFromLevel");
        bool computed = false;
        ASSERT_EQ(c.chain.ProcessViewRect(nullptr, kDocument, &defaults, &computed, nullptr, nullptr, c.id),
                  0);
        reads = Calls("ReadPixelsFromLevel") - before;
    }
    // The middle read, and the last one (the render's last piece).
    for (const int failing : {reads / 2, reads}) {
        SCOPED_TRACE(failing);
        Chain c(*this);
        prepare(c);
        // The call to fail is given by its place in the running count, so the calls made so far
        // are added. With 40 reads already counted and 12 per render, calls 46 and 52 would fail.
        host::ChannelPorts::FailCall("ReadPixelsFromLevel", Calls("ReadPixelsFromLevel") + failing, -25);
        bool computed = false;
        EXPECT_EQ(c.chain.ProcessViewRect(nullptr, kDocument, &defaults, &computed, nullptr, nullptr, c.id),
                  -25);
        // The clean-up has to happen on the error path too, and the view must stay dirty so that a
        // later render tries again.
        EXPECT_EQ(c.SourcePort().GetTransparencyChannels(), nullptr);
        EXPECT_TRUE(c.repeater.ViewNeedsRect(c.id, nullptr));
    }

    CPILayerRepeater stage(m_suite, &m_controller);
    bool computed = false;
    // A stage on its own gives a different code at each step: -109 for an id that was never added,
    // -2036 for a view that was added but not pulled, and -109 again once it is pulled but has
    // null defaults and no source stage before it.
    EXPECT_EQ(stage.ProcessViewRect(nullptr, kDocument, nullptr, &computed, nullptr, nullptr, 5), -109);
    const int32_t id = stage.AddView(nullptr, -2);
    EXPECT_EQ(stage.ProcessViewRect(nullptr, kDocument, nullptr, &computed, nullptr, nullptr, id), -2036);
    bool changed = false;
    ASSERT_EQ(
        stage.PullPixels(kDocument, kDocument, Composite(InheritMask), kRgb, 1.0, &defaults, 8, &changed, id),
        0);
    EXPECT_EQ(stage.ProcessViewRect(nullptr, kDocument, nullptr, &computed, nullptr, nullptr, id), -109);
}

TEST_F(RepeaterStageTest, ResetRecordsFollowTheHostDocumentSizeLimit)
{
    // The limit is shared by the whole process, so it is put back at the end. The checks in the
    // loop are EXPECT, not ASSERT, since an early return would leave the changed limit to later
    // tests.
    const int32_t saved = GetHostDocumentSizeLimit();
    for (const auto& [limit, extent] : std::array<std::pair<int32_t, int32_t>, 3>{
             {{kOlderHostDocumentSizeLimit, 300}, {kNewerHostDocumentSizeLimit, 300}, {299, 299}}}) {
        // The limit has to be set before the stage is constructed, because construction is what
        // fills in the records read below. The extents are 300 unless the limit is smaller: a
        // limit of 299 gives 299.
        SetHostDocumentSizeLimit(limit);
        CPILayerRepeater stage(m_suite, &m_controller);
        const VRapport& r = stage.GetRepeatInfo();
        EXPECT_EQ(r.tileType, 1);
        EXPECT_EQ(r.offsetNum, 1);
        EXPECT_EQ(r.offsetDen, 1);
        EXPECT_EQ(r.extraByte1, 128);
        EXPECT_EQ(r.tileBottom, 100);
        EXPECT_EQ(r.tileRight, 100);
        EXPECT_EQ(r.extentV, extent);
        EXPECT_EQ(r.extentH, extent);
        const Repeat& d = stage.GetRepeatDisplay();
        EXPECT_EQ(d.version, 16);
        EXPECT_EQ(d.blendMode, FourCC("Nrml"));
        EXPECT_EQ(d.length1, 72.0);
        EXPECT_EQ(d.length2, 18.0);
        EXPECT_EQ(d.color[0], 255);
        EXPECT_FALSE(stage.GetStageFlag());
    }
    SetHostDocumentSizeLimit(saved);
}

TEST_F(RepeaterStageTest, NewRecordsByMessageInvalidateEveryViewAndTellTheChain)
{
    Chain c(*this);
    CPILayerFilterItem after(m_suite, &m_controller, nullptr);
    ASSERT_EQ(c.chain.AddStage(&after), 2);
    // The chain's view was made before this third stage joined, so the stage is given a view by
    // hand under the same id. Passing an id asks for that one, while -2 lets the stage choose.
    ASSERT_EQ(after.AddView(nullptr, c.id), c.id);
    // A second view that belongs to the repeater alone, to show that a message reaches views
    // beyond the chain's own.
    const int32_t other = c.repeater.AddView(nullptr, -2);
    bool changed = false;
    const ChannelSelection defaults = Composite(0b111);
    ASSERT_EQ(c.repeater.PullPixels(kDocument, kDocument, Composite(0b111), kRgb, 1.0, &defaults, 8, &changed,
                                    other),
              0);
    Repeat display = Display(5, 6);
    VRapport repeat = Tile(33, 44);
    // The data travels as an untyped pointer, so the message number alone says what it points to:
    // 17101 carries a Repeat and 17100 a VRapport. Swapping them would make the stage read the
    // wrong record.
    for (const auto& [message, data] :
         std::array<std::pair<int32_t, void*>, 2>{{{17101, &display}, {17100, &repeat}}}) {
        SCOPED_TRACE(message);
        // All three views are made clean again before each message, the first two by rendering and
        // the other directly. Otherwise the marks left by the first message would let the second
        // pass without doing anything.
        ASSERT_EQ(Render(c.chain, c.id, VRect{0, 0, 8, 8}, defaults), 0);
        c.repeater.SetViewRectDirty(false, other, nullptr);
        ASSERT_FALSE(after.ViewNeedsRect(c.id, nullptr));
        c.repeater.ListenToMessage(message, data);
        EXPECT_TRUE(c.repeater.ViewNeedsRect(c.id, nullptr));
        EXPECT_TRUE(c.repeater.ViewNeedsRect(other, nullptr));
        // The message goes to the repeater only, so this view can become dirty only if the
        // repeater passes the change on to the stage after it.
        EXPECT_TRUE(after.ViewNeedsRect(c.id, nullptr));
    }
    // Reads back one field of each record to show that the new contents were taken over: 6 is the
    // horizontal spacing and 33 the tile width.
    EXPECT_EQ(c.repeater.GetRepeatDisplay().value2, 6);
    EXPECT_EQ(c.repeater.GetRepeatInfo().tileRight, 33);
}

} // namespace
} // namespace tvrk::porttest
