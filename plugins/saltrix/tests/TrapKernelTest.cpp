// The trap kernel on hand-made neighbourhoods: each expected value is worked out
// from the trap formula v = 255 - (((255 - m)(255 - c) + 255) >> 8) over the
// target values c the fill reaches, m being the shape's lightness there.
#include "plugins/saltrix/CTrappingIF.h"
#include "plugins/saltrix/tests/TrapFixtures.h"

#include "framework/filters/StripRunners.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>

namespace {

using traptest::AddEntry;
using traptest::Block;
using traptest::Image;
using traptest::InsideWord;
using traptest::Mask;
using traptest::TrapOnePixel;

// One pixel of the source, placed by its offset from the centre, with its value in both channels.
// Values run from 0 for full ink to 255 for none, so source 255 means that only target ink lies
// there.
struct Cell
{
    int32_t dx, dy;
    uint8_t target, source;
};

// One word of the mask, placed by its offset from the middle of the window. It replaces the
// default full-strength word: white puts the position outside the shape, a grey one weakens the
// trap.
struct MaskWord
{
    int32_t dx, dy;
    uint32_t word;
};

// The rows of the table are brace lists in field order, so the two fields with defaults have to
// stay last. The lists refer to arrays that live as long as the table does; a case is therefore
// passed by reference and not kept beyond it.
struct NeighbourhoodCase
{
    const char* what;
    int32_t tolerance;
    uint8_t centreTarget;
    uint8_t centreSource;
    std::initializer_list<Cell> cells;
    int32_t window;
    int32_t method;
    uint8_t expected;
    std::initializer_list<MaskWord> maskWords = {};
    int32_t threshold = -1; // -1: the tolerance
};

// A 5 x 5 source of two channels (0 target, 1 source), every pixel empty in both
// unless the case says otherwise, trapped at its centre through one square mask.
uint8_t TrapCentre(const NeighbourhoodCase& c)
{
    // Five pixels a side is 2 * 2 + 1, so with margin 2 exactly one pixel, (2, 2), has its whole
    // margin inside the source.
    Image source(5, 5, 2);
    source.At(2, 2, 0) = c.centreTarget;
    source.At(2, 2, 1) = c.centreSource;
    for (const Cell& cell : c.cells) {
        source.At(2 + cell.dx, 2 + cell.dy, 0) = cell.target;
        source.At(2 + cell.dx, 2 + cell.dy, 1) = cell.source;
    }
    // Starts as a full-strength square. Half the window, rounded down, is its middle: 1 for a side
    // of 3 and 2 for a side of 5, which is also the widest window that margin 2 admits.
    Mask mask(c.window, InsideWord(0));
    for (const MaskWord& w : c.maskWords)
        mask.At(c.window / 2 + w.dx, c.window / 2 + w.dy) = w.word;
    TrappingParams p = Block(c.tolerance, 2);
    AddEntry(p, 1, mask, c.method, c.threshold < 0 ? c.tolerance : c.threshold);
    const traptest::OnePixel out = TrapOnePixel(p, source);
    // A failure is reported here without ending the case. The value returned would then be the 7
    // put in beforehand, which no row expects.
    EXPECT_EQ(out.result, 0) << c.what;
    return out.value;
}

TEST(TrapKernel, NeighbourhoodsGiveTheHandComputedTrap)
{
    // The averages are rounded down: 40 and 61 make 50.5, so 50, and mixing that with the darkest
    // gives (50 + 40) / 2 = 45. For lightness 128 and ink 40 the formula gives 127 * 215 + 255 =
    // 27560, shifted to 107, and 255 - 107 = 148. With lightness 0 the ink comes back unchanged:
    // 255 * 215 + 255 shifts to 215, and 255 - 215 = 40.
    const NeighbourhoodCase cases[] = {
        {"full-strength square next to target ink 40", 255, 255, 0, {{1, 0, 40, 255}}, 3, kTrapMaximum, 40},
        {"average of the reached values 40 and 61",
         255,
         255,
         0,
         {{1, 0, 40, 255}, {-1, 0, 61, 255}},
         3,
         kTrapAverage,
         50},
        {"mixed: (average 50 + darkest 40) / 2",
         255,
         255,
         0,
         {{1, 0, 40, 255}, {-1, 0, 61, 255}},
         3,
         kTrapMixed,
         45},
        {"an unknown method leaves the pixel", 255, 255, 0, {{1, 0, 40, 255}}, 3, 7, 255},
        {"no source ink at the pixel", 255, 255, 255, {{1, 0, 40, 255}}, 3, kTrapMaximum, 255},
        {"source ink above the entry's threshold",
         255,
         255,
         150,
         {{1, 0, 40, 255}},
         3,
         kTrapMaximum,
         255,
         {},
         100},
        {"ink cut off by a pixel empty in both channels",
         255,
         255,
         0,
         {{2, 0, 40, 255}},
         5,
         kTrapMaximum,
         255},
        {"ink joined through a pixel of source ink",
         255,
         255,
         0,
         {{1, 0, 255, 0}, {2, 0, 40, 255}},
         5,
         kTrapMaximum,
         40},
        {"the fill passes through target ink: darkest",
         255,
         255,
         0,
         {{1, 0, 100, 255}, {2, 0, 40, 255}},
         5,
         kTrapMaximum,
         40},
        {"the fill passes through target ink: average",
         255,
         255,
         0,
         {{1, 0, 100, 255}, {2, 0, 40, 255}},
         5,
         kTrapAverage,
         70},
        {"ink outside the shape does not count",
         255,
         255,
         0,
         {{1, 0, 40, 255}},
         3,
         kTrapMaximum,
         255,
         {{1, 0, traptest::kWhiteWord}}},
        {"lightness 128 weakens ink 40 to 148",
         255,
         255,
         0,
         {{1, 0, 40, 255}},
         3,
         kTrapMaximum,
         148,
         {{1, 0, InsideWord(128)}}},
        {"T = 0: ink 40 is not ink", 0, 255, 0, {{1, 0, 40, 255}}, 3, kTrapMaximum, 255},
        {"T = 0: ink 0 traps", 0, 255, 0, {{1, 0, 0, 255}}, 3, kTrapMaximum, 0},
        {"T = 0: a pixel with ink is only copied", 0, 200, 0, {{1, 0, 0, 255}}, 3, kTrapMaximum, 200},
        {"T = 100: a pixel below the line 155 is copied",
         100,
         154,
         0,
         {{1, 0, 40, 255}},
         3,
         kTrapMaximum,
         154},
        {"T = 100: a pixel on the line is trapped", 100, 155, 0, {{1, 0, 40, 255}}, 3, kTrapMaximum, 40},
        {"the pixel's own ink takes part: darkest", 255, 100, 0, {{1, 0, 40, 255}}, 3, kTrapMaximum, 40},
        {"the pixel's own ink takes part: average", 255, 100, 0, {{1, 0, 40, 255}}, 3, kTrapAverage, 70},
        {"never lighter than the source: average 35 over 30",
         255,
         30,
         0,
         {{1, 0, 40, 255}},
         3,
         kTrapAverage,
         30},
        {"full target ink below the pixel", 255, 255, 0, {{0, 1, 0, 255}}, 3, kTrapMaximum, 0},
        {"a diagonal neighbour is not reached through empty pixels",
         255,
         255,
         0,
         {{1, 1, 0, 255}},
         3,
         kTrapMaximum,
         255},
    };
    // The tolerance T works twice. A pixel is examined only at 255 - T or above: at T = 100 the
    // line is 155, so 154 is copied and 155 is trapped. It also limits what counts as target ink:
    // 40 counts at T = 100 and not at T = 0. The fill moves to the four side neighbours only,
    // which is why lone ink on a diagonal is out of reach.
    for (const NeighbourhoodCase& c : cases)
        EXPECT_EQ(TrapCentre(c), c.expected) << c.what;
}

TEST(TrapKernel, AnAveragingEntryReplacesWhatAnEarlierEntryFound)
{
    // The same two entries in a different order can end in different values, so the order of the
    // entries in a block is part of its meaning.
    struct Order
    {
        int32_t first, second;
        uint8_t expected;
    };
    // Both entries reach 40 and 61: the darkest is 40, the average 50.
    for (const Order& order : {Order{kTrapMaximum, kTrapAverage, 50}, Order{kTrapAverage, kTrapMaximum, 40},
                               Order{kTrapMaximum, kTrapMaximum, 40}}) {
        Image source(3, 3, 2);
        source.At(1, 1, 1) = 0;
        source.At(2, 1, 0) = 40;
        source.At(0, 1, 0) = 61;
        // Two equal masks leave the methods as the only difference between the entries. Both are
        // declared before the block, which holds pointers into their words.
        Mask a(3, InsideWord(0)), b(3, InsideWord(0));
        TrappingParams p = Block(255, 1);
        AddEntry(p, 1, a, order.first, 255);
        AddEntry(p, 1, b, order.second, 255);
        const traptest::OnePixel out = TrapOnePixel(p, source);
        ASSERT_EQ(out.result, 0);
        // An average after a maximum turns 40 into 50, although that is lighter. A maximum after
        // an average goes from 50 to the darker 40.
        EXPECT_EQ(out.value, order.expected) << order.first << " then " << order.second;
    }
}

TEST(TrapKernel, MalformedMasksFailAtTheFirstExaminedPixel)
{
    // The spoil member is a plain function pointer, so the lambdas in the table must capture
    // nothing.
    struct Case
    {
        const char* what;
        void (*spoil)(TImageRect&);
        int16_t expected;
    };
    // Each row breaks one property of a good mask. A row step of 8 holds two words of four bytes
    // where the window needs three, that is 12 bytes. The plane step has a code of its own; the
    // other three share one.
    const Case cases[] = {
        {"column bytes 3", [](TImageRect& m) { m.ColumnStep = 3; }, 30006},
        {"plane bytes 2", [](TImageRect& m) { m.PlaneStep = 2; }, 30007},
        {"no data", [](TImageRect& m) { m.Data = nullptr; }, 30006},
        {"rows shorter than the window", [](TImageRect& m) { m.RowStep = 8; }, 30006},
    };
    for (const Case& c : cases) {
        // Two pixels: the first is below the tolerance line and only copied, the
        // second is examined and fails.
        Image source(4, 3, 2);
        // Tolerance 100 puts the line at 155, so 100 lies below it. The next pixel keeps its 255
        // and has source ink, which makes it the first one whose mask is looked at.
        source.At(1, 1, 0) = 100;
        source.At(2, 1, 1) = 0;
        source.At(3, 1, 0) = 40;
        Mask mask(3, InsideWord(0));
        TrappingParams p = Block(100, 1);
        AddEntry(p, 1, mask, kTrapMaximum, 100);
        // AddEntry stores a fresh description of the mask in the block, so the damage has to come
        // after it, and before the filter gets the block.
        c.spoil(p.masks[0]);
        CNewDataController controller;
        CTrappingPreciseIF filter(&controller);
        filter.SetParameters(&p);
        Image destination(2, 1, 1, 7);
        const TImageRect s = source.Rect(), d = destination.Rect();
        EXPECT_EQ(filter.FilterPixels(&s, &d, VPoint{0, 0}, VRect{0, 0, 1, 2}), c.expected) << c.what;
        // The 100 is already written when the call fails: the mask is checked while the pixels are
        // worked on, and earlier output is not taken back.
        EXPECT_EQ(destination.bytes[0], 100) << c.what;
        EXPECT_EQ(destination.bytes[1], 7) << c.what;
    }
}

TEST(TrapKernel, BlocksThatWouldReadOutsideTheSourceAreRefusedBeforeAnyPixel)
{
    struct Case
    {
        const char* what;
        void (*spoil)(TrappingParams&);
    };
    // The source has channels 0 and 1, so 2 and anything negative fall outside a pixel. Margin 1
    // admits a window of 2 * 1 + 1 = 3 each way; 5 across and 4 down both exceed it.
    const Case cases[] = {
        {"target channel past the pixel", [](TrappingParams& p) { p.targetChannel = 2; }},
        {"negative target channel", [](TrappingParams& p) { p.targetChannel = -1; }},
        {"source channel past the pixel", [](TrappingParams& p) { p.sourceChannels[0] = 2; }},
        {"negative source channel", [](TrappingParams& p) { p.sourceChannels[0] = INT_MIN; }},
        {"a window wider than the margin", [](TrappingParams& p) { p.masks[0].Bounds.right = 5; }},
        {"a window taller than the margin", [](TrappingParams& p) { p.masks[0].Bounds.bottom = 4; }},
        {"a negative margin", [](TrappingParams& p) { p.margin = -1; }},
    };
    for (const Case& c : cases) {
        // A source full of ink in both channels would trap to 0, so a remaining 7 proves that no
        // pixel was written.
        Image source(3, 3, 2, 0);
        // The mask really holds 5 x 5 words, while its bounds are cut to 3 x 3 below. A window
        // widened by a case still has words behind it, so the refusal comes from the margin and
        // not from the mask's memory.
        Mask mask(5, InsideWord(0));
        TrappingParams p = Block(255, 1);
        AddEntry(p, 1, mask, kTrapMaximum, 255);
        p.masks[0].Bounds = VRect{0, 0, 3, 3};
        c.spoil(p);
        const traptest::OnePixel out = TrapOnePixel(p, source);
        EXPECT_EQ(out.result, -50) << c.what;
        EXPECT_EQ(out.value, 7) << c.what;
    }
    CNewDataController controller;
    CTrappingPreciseIF filter(&controller);
    Image destination(1, 1, 1, 7);
    const TImageRect d = destination.Rect();
    // A null source gets the same code, here on a filter that was given no block.
    EXPECT_EQ(filter.FilterPixels(nullptr, &d, VPoint{0, 0}, VRect{0, 0, 1, 1}), -50);
}

TEST(TrapKernel, TheEntryCountIsClampedToTheBlock)
{
    CNewDataController controller;
    CTrappingPreciseIF filter(&controller);
    // The count is held to 0 through 57, so a loop over the entries stays inside the arrays of the
    // block: 100 becomes 57 and -3 becomes 0.
    for (const auto& [given, kept] : {std::pair{100, 57}, std::pair{-3, 0}, std::pair{57, 57}}) {
        TrappingParams p = Block(255, 0);
        p.entryCount = given;
        filter.SetParameters(&p);
        EXPECT_EQ(static_cast<TrappingParams*>(filter.GetParameters())->entryCount, kept) << given;
    }
    // Without entries every pixel is its own value.
    TrappingParams p = Block(255, 0);
    filter.SetParameters(&p);
    // Margin 0 lets source and destination have the same size. The zero fill leaves source ink in
    // both pixels, so only the lack of entries keeps them from being trapped.
    Image source(2, 1, 2, 0), destination(2, 1, 1, 7);
    source.At(0, 0, 0) = 255;
    source.At(1, 0, 0) = 12;
    const TImageRect s = source.Rect(), d = destination.Rect();
    ASSERT_EQ(filter.FilterPixels(&s, &d, VPoint{0, 0}, VRect{0, 0, 1, 2}), 0);
    EXPECT_EQ(destination.bytes, (std::vector<uint8_t>{255, 12}));
}

// Refuses the n-th handle, as a controller out of memory does.
class RefusingController : public CNewDataController
{
public:
    explicit RefusingController(int refuse) : m_refuse(refuse) {}
    MemoryHandle NewHandle(int32_t size) override
    {
        // Requests are counted from 1 and just one is refused; later ones go through again. The
        // refused request does not reach the live count, which therefore holds only handles really
        // given out.
        if (++m_asked == m_refuse) {
            SetLastError(-108);
            return nullptr;
        }
        ++m_live;
        return CNewDataController::NewHandle(size);
    }
    void DisposeHandle(MemoryHandle handle) override
    {
        // Each disposal takes one off, so a count of zero means that everything handed out has
        // come back.
        --m_live;
        CNewDataController::DisposeHandle(handle);
    }
    int live() const { return m_live; }

private:
    int m_refuse;
    int m_asked = 0;
    int m_live = 0;
};

TEST(TrapKernel, AFilterWithoutItsFillStackRefusesToRun)
{
    for (int refuse : {1, 3, 4}) {
        // A new controller for each round starts the count again. It is declared outside the inner
        // block so that it outlives the filter, which may still return handles to it.
        RefusingController controller(refuse);
        {
            CTrappingPreciseIF filter(&controller);
            // The handles are requested in the constructor, so the count can be checked at once.
            // When the third is refused, two were already held, and both must have been returned.
            EXPECT_EQ(controller.live(), 0) << "what was had is given back, refusing handle " << refuse;
            Image source(3, 3, 2, 0), destination(1, 1, 1, 7);
            Mask mask(3, InsideWord(0));
            TrappingParams p = Block(255, 1);
            AddEntry(p, 1, mask, kTrapMaximum, 255);
            // The rest of the setup is valid, so the missing memory is the only ground for the
            // three calls below to fail. Byte 8 of the source, passed to the last one, is pixel
            // (1, 1): (1 * 3 + 1) * 2.
            filter.SetParameters(&p);
            const TImageRect s = source.Rect(), d = destination.Rect();
            const VRect area{0, 0, 1, 1}, sourceArea{0, 0, 3, 3};
            EXPECT_EQ(filter.FilterPixels(&s, &d, VPoint{0, 0}, area), -108);
            EXPECT_EQ(filter.FilterTile(&s, &d, &sourceArea, &area), -108);
            EXPECT_EQ(
                filter.TrapPixel(source.bytes.data() + 8, s.RowStep, s.ColumnStep, destination.bytes.data()),
                -108);
            EXPECT_EQ(destination.bytes[0], 7);
        }
    }
    // A filter with no controller at all is constructed without failing and reports the same code
    // when it is run.
    CTrappingPreciseIF orphan(nullptr);
    Image source(1, 1, 2, 0), destination(1, 1, 1, 7);
    const TImageRect s = source.Rect(), d = destination.Rect();
    EXPECT_EQ(orphan.FilterPixels(&s, &d, VPoint{0, 0}, VRect{0, 0, 1, 1}), -108);
    EXPECT_EQ(destination.bytes[0], 7);
}

TEST(TrapKernel, AFullFillStackEndsTheFillWithoutAnError)
{
    // A 451 x 451 window whose only way is a single winding path of source ink,
    // about 50000 pixels long, from the centre to the right, then row by row up to
    // the top. Every step of the walk is a push, so the stack of 40804 positions
    // fills on the way and the fill ends there, keeping what it found.
    constexpr int32_t kSide = 451, kCentre = kSide / 2;
    // The two rows lie on either side of the stack's limit: ink after about 5600 steps is found,
    // ink after about 50000 is not.
    struct Case
    {
        int32_t farRow; // a row of the path holding target ink 10
        uint8_t expected;
    };
    // Row 200 lies about 5600 steps along the path, row 1 about 50000.
    for (const Case& c : {Case{200, 10}, Case{1, 100}}) {
        Image source(kSide, kSide, 2);
        // Source ink with the target left at 255 makes a pixel passable without adding any target
        // value, so the path itself does not influence the result.
        const auto path = [&](int32_t x, int32_t y) { source.At(x, y, 1) = 0; };
        for (int32_t x = kCentre; x < kSide - 1; ++x)
            path(x, kCentre);
        for (int32_t y = kCentre - 1; y >= 0; --y) {
            // Counts rows upwards from the centre. Even rows are full corridors; odd ones are
            // walls with a single opening, so the fill cannot take a short cut between corridors.
            const int32_t k = kCentre - y;
            if (k % 2 == 0) {
                for (int32_t x = 1; x < kSide - 1; ++x)
                    path(x, y);
            } else {
                // The openings change sides: k = 1 opens at the right, x = 449, k = 3 at the left,
                // x = 1, and k = 5 at the right again. Each corridor must therefore be walked from
                // end to end.
                path((k - 1) / 2 % 2 == 0 ? kSide - 2 : 1, y);
            }
        }
        // Ink 100 lies five steps from the start, so it is found in both cases. It is the answer
        // when the stack fills before the darker 10 is reached.
        source.At(kCentre + 5, kCentre, 0) = 100;
        for (int32_t x = 1; x < kSide - 1; ++x)
            source.At(x, c.farRow, 0) = 10;
        Mask mask(kSide, InsideWord(0));
        TrappingParams p = Block(255, kCentre);
        AddEntry(p, 1, mask, kTrapMaximum, 255);
        const traptest::OnePixel out = TrapOnePixel(p, source);
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(out.value, c.expected) << "ink on row " << c.farRow;
    }
}

TEST(TrapKernel, TheRunnerHandsTheWholeAreaOnceAtTheSourceAreasOffset)
{
    // A 4 x 3 destination from a 6 x 5 source read with margin 1: source ink
    // everywhere, one target pixel of ink 40 in the right margin at (5, 2), in
    // reach of the destination's last column only.
    Image source(6, 5, 2);
    for (uint8_t& byte : source.bytes)
        byte = 0;
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            source.At(x, y, 0) = 255;
    // Seen from the last destination column, at source x = 4, this ink is directly beside the
    // middle row and diagonal to the other two. Those reach it through the source ink that covers
    // the image, so all three rows become 40.
    source.At(5, 2, 0) = 40;
    Mask mask(3, InsideWord(0));
    TrappingParams p = Block(255, 1);
    AddEntry(p, 1, mask, kTrapMaximum, 255);
    CNewDataController controller;
    CTrappingPreciseIF filter(&controller);
    filter.SetParameters(&p);
    EXPECT_FALSE(filter.CanFilterInBands());

    VRect requested{};
    ChannelSelection channels{}, sourceChannels{};
    int32_t mode = 0;
    ASSERT_EQ(filter.GetSourceRequest(requested, sourceChannels, mode, VRect{0, 0, 3, 4}, channels, 3), 0);
    // The area 0, 0, 3, 4 grows by the margin on each side: top 0 - 1 = -1 and right 4 + 1 = 5.
    // The mode argument 3 comes back unchanged.
    EXPECT_EQ(requested.top, -1);
    EXPECT_EQ(requested.right, 5);
    EXPECT_EQ(mode, 3);

    // With four workers a filter that allowed bands could be split up; this one said no above and
    // must be run in one piece.
    SetStripWorkerCountForTesting(4);
    Image destination(4, 3, 1, 7);
    const TImageRect s = source.Rect(), d = destination.Rect();
    const VRect sourceArea{0, 0, 5, 6}, area{0, 0, 3, 4};
    const int16_t result = RunFilterInStrips(filter, &s, &d, &sourceArea, &area);
    // The worker count outlasts the test, so it is put back before the ASSERT, which would leave
    // the function on failure.
    SetStripWorkerCountForTesting(0);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(destination.bytes,
              (std::vector<uint8_t>{255, 255, 255, 40, 255, 255, 255, 40, 255, 255, 255, 40}));
}

TEST(TrapKernel, TheSourceRequestSaturatesAtTheEdgesOfTheRange)
{
    CNewDataController controller;
    CTrappingPreciseIF filter(&controller);
    TrappingParams p = Block(255, INT_MAX);
    filter.SetParameters(&p);
    VRect grown{};
    ChannelSelection channels{}, out{};
    int32_t mode = 0;
    // Top would be -5 - INT_MAX, below the range, and stops at INT_MIN. Left is 0 - INT_MAX, which
    // still fits and stays exact. Bottom and right both pass INT_MAX and stop there.
    filter.GetSourceRequest(grown, out, mode, VRect{-5, 0, 5, INT_MAX - 1}, channels, 0);
    EXPECT_EQ(grown.top, INT_MIN);
    EXPECT_EQ(grown.left, -INT_MAX);
    EXPECT_EQ(grown.bottom, INT_MAX);
    EXPECT_EQ(grown.right, INT_MAX);
}

} // namespace
