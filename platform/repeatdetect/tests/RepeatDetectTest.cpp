// The stand-in detector on generated edges of known repeats, on strip records that are
// refused before a pixel is read, and its export table.
#include "platform/repeatdetect/jovRepeatDetect.h"
#include "tests/support/ExportedSymbols.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds synthetic tiles whose opposite edges match at a chosen shift, runs the detector on them
// and compares the proposal with the repeat that was built in. Noise gives the left column and top
// row, Shifted derives the right column and bottom row, and Tile puts all four into a Document.
// Detect fills the output with a marker first, which lets the tests see which bytes were written.
// The refusal test damages one field of a good Document at a time, and the last test looks at the
// library's exported symbols.
constexpr int kPlanes = 3;

// One edge: a strip record over its own planar pixels.
struct Edge
{
    // record.pixels points into the pixels vector beside it. Moving an Edge keeps that buffer and
    // the pointer valid, but a copy's record would still point into the source's vector.
    jovRappEdgeStrip record{};
    std::vector<uint8_t> pixels;
};

Edge MakeEdge(int top, int left, int bottom, int right, const std::vector<uint8_t>& samples)
{
    // firstPlane is not set below; it stays 0 from the record's initializer, as the detector
    // requires.
    Edge e;
    e.record.version = 3;
    e.record.top = top;
    e.record.left = left;
    e.record.bottom = bottom;
    e.record.right = right;
    e.record.lastPlane = kPlanes - 1;
    e.record.columnBytes = 1;
    e.record.rowBytes = right - left;
    e.record.planeBytes = (bottom - top) * (right - left);
    for (int16_t k = 0; k < 56; ++k)
        e.record.planeMap[k] = k;
    e.record.depth = 8;
    e.pixels = samples;
    // Must follow the assignment above, which may allocate a new buffer.
    e.record.pixels = e.pixels.data();
    return e;
}

// Planar samples of n pixels, each plane its own random line.
std::vector<uint8_t> Noise(int n, std::mt19937& random)
{
    std::vector<uint8_t> out(static_cast<size_t>(n) * kPlanes);
    for (uint8_t& v : out)
        v = static_cast<uint8_t>(random() & 0xFF);
    return out;
}

// out[i] = in[(i + shift) mod n] in every plane: the edge that continues in into the next tile.
std::vector<uint8_t> Shifted(const std::vector<uint8_t>& in, int n, int shift)
{
    // With n = 3 and shift 1, {a, b, c} becomes {b, c, a}. The detector compares right[i] with
    // left[(i + shift) mod n], so at this same shift the difference is zero.
    std::vector<uint8_t> out(in.size());
    for (int p = 0; p < kPlanes; ++p)
        for (int i = 0; i < n; ++i)
            out[static_cast<size_t>(p * n + i)] = in[static_cast<size_t>(p * n + (i + shift) % n)];
    return out;
}

struct Document
{
    int width;
    int height;
    // The order matters: Tile fills this struct by position.
    Edge left, top, right, bottom;
};

// dropShift moves the right column against the left, brickShift the bottom row against the top.
Document Tile(int width, int height, int dropShift, int brickShift, std::mt19937& random)
{
    // Two separate statements fix the order of the random draws, column before row, so a seed
    // gives the same tile each time.
    const std::vector<uint8_t> column = Noise(height, random);
    const std::vector<uint8_t> row = Noise(width, random);
    return Document{width,
                    height,
                    MakeEdge(0, 0, height, 1, column),
                    MakeEdge(0, 0, 1, width, row),
                    MakeEdge(0, width - 1, height, width, Shifted(column, height, dropShift)),
                    MakeEdge(height - 1, 0, height, width, Shifted(row, width, brickShift))};
}

struct Answer
{
    int status;
    int orientation;
    int32_t offset;
    int32_t denominator;
    double confidence;
};

// Runs the detector and reads the three output fields whatever the status. After a refusal they
// still hold the marker, so an orientation of 0xEE means nothing was written.
Answer Detect(const Document& d)
{
    std::array<uint8_t, 520> repeat{};
    repeat.fill(0xEE);
    Answer a{};
    a.status = jovRapp_RapportDetection(&d.left.record, &d.top.record, &d.right.record, &d.bottom.record,
                                        repeat.data(), d.width, d.height, 300000, &a.confidence);
    a.orientation = repeat[0];
    std::memcpy(&a.offset, repeat.data() + 4, 4);
    std::memcpy(&a.denominator, repeat.data() + 8, 4);
    EXPECT_EQ(repeat[12], 0xEE); // nothing past the three fields
    return a;
}

TEST(RepeatDetectTest, EdgesOfKnownRepeatsGiveTheirRepeat)
{
    struct Case
    {
        const char* what;
        int width, height, dropShift, brickShift;
        int orientation;
        int32_t offset, denominator;
    };
    // The shifts follow the detector's rounding: 2/5 of 60 is 24, 3/4 of 80 is 60, and half of 61
    // rounds up to 31. A shift of 30 in the last case would not line up with the detector's
    // candidate. The plain repeat is expected as orientation 1 with 1/1.
    const Case cases[] = {
        {"plain", 90, 60, 0, 0, 1, 1, 1},
        {"1/2 drop", 90, 60, 30, 0, 0, 1, 2},
        {"1/3 drop", 90, 60, 20, 0, 0, 1, 3},
        {"2/5 drop", 90, 60, 24, 0, 0, 2, 5},
        {"1/3 brick", 90, 60, 0, 30, 1, 1, 3},
        {"3/4 brick", 80, 60, 0, 60, 1, 3, 4},
        {"1/2 drop of an odd height", 40, 61, 31, 0, 0, 1, 2},
    };
    // The seed is fixed and the generator shared, so adding or moving a case changes the pixels of
    // those after it.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = Detect(Tile(c.width, c.height, c.dropShift, c.brickShift, random));
        EXPECT_EQ(a.status, JOVRAPP_DETECT_FOUND);
        EXPECT_EQ(a.orientation, c.orientation);
        EXPECT_EQ(a.offset, c.offset);
        EXPECT_EQ(a.denominator, c.denominator);
        // A matching shift scores exactly 1; unrelated noise in either pair would pull the average
        // far below this limit.
        EXPECT_GT(a.confidence, 0.95);
        EXPECT_LE(a.confidence, 1.0);
    }
    // Unrelated edges propose nothing and leave the description alone.
    Document noise = Tile(90, 60, 0, 0, random);
    // Both pairs have to be broken: with one still perfect and the other at about 2/3, the average
    // would be about 0.83 and clear the detector's 0.8.
    noise.right = MakeEdge(0, 89, 60, 90, Noise(60, random));
    noise.bottom = MakeEdge(59, 0, 60, 90, Noise(90, random));
    const Answer none = Detect(noise);
    EXPECT_EQ(none.status, JOVRAPP_DETECT_NONE);
    EXPECT_EQ(none.confidence, 0.0);
    EXPECT_EQ(none.orientation, 0xEE);
}

// Starts each case from a tile that would be found, so the status can be put down to the single
// damage. A width of 0 is a bad argument, because the document size is checked before any strip.
TEST(RepeatDetectTest, BadRecordsAreRefusedBeforeAnyPixelIsRead)
{
    using Damage = void (*)(Document&);
    struct Case
    {
        const char* what;
        Damage damage;
        int status;
    };
    const Case cases[] = {
        {"version 2", [](Document& d) { d.left.record.version = 2; }, JOVRAPP_DETECT_BAD_STRIP},
        {"no pixels", [](Document& d) { d.top.record.pixels = nullptr; }, JOVRAPP_DETECT_BAD_STRIP},
        {"depth 16", [](Document& d) { d.right.record.depth = 16; }, JOVRAPP_DETECT_BAD_STRIP},
        {"interleaved", [](Document& d) { d.bottom.record.columnBytes = 3; }, JOVRAPP_DETECT_BAD_STRIP},
        {"row bytes", [](Document& d) { d.top.record.rowBytes = 1000; }, JOVRAPP_DETECT_BAD_STRIP},
        {"plane bytes", [](Document& d) { d.left.record.planeBytes = 1 << 30; }, JOVRAPP_DETECT_BAD_STRIP},
        {"57 planes", [](Document& d) { d.left.record.lastPlane = 56; }, JOVRAPP_DETECT_BAD_STRIP},
        {"first plane 1", [](Document& d) { d.top.record.firstPlane = 1; }, JOVRAPP_DETECT_BAD_STRIP},
        {"planes differ", [](Document& d) { d.right.record.lastPlane = 0; }, JOVRAPP_DETECT_BAD_STRIP},
        {"outside the document",
         [](Document& d) {
             // Both bounds move together, so the strip is still one column wide and agrees with
             // its rowBytes; only the document's width of 90 rules it out.
             d.right.record.left = 90;
             d.right.record.right = 91;
         },
         JOVRAPP_DETECT_BAD_STRIP},
        {"a row for a column", [](Document& d) { std::swap(d.left, d.top); }, JOVRAPP_DETECT_BAD_STRIP},
        {"no document", [](Document& d) { d.width = 0; }, JOVRAPP_DETECT_BAD_ARGUMENT},
        {"negative bounds", [](Document& d) { d.bottom.record.top = -1; }, JOVRAPP_DETECT_BAD_STRIP},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case so that damage does not carry over.
        Document d = Tile(90, 60, 30, 0, random);
        c.damage(d);
        // Points the left record at the vector it now sits beside, which matters after the swap
        // case, and keeps a null pointer null.
        d.left.record.pixels = d.left.record.pixels ? d.left.pixels.data() : nullptr;
        EXPECT_EQ(Detect(d).status, c.status);
    }
    Document d = Tile(90, 60, 30, 0, random);
    // Starts at a value the detector never returns, so the zero below shows that it was written
    // even though the call was refused.
    double confidence = 5;
    EXPECT_EQ(jovRapp_RapportDetection(&d.left.record, &d.top.record, &d.right.record, &d.bottom.record,
                                       nullptr, 90, 60, 300000, &confidence),
              JOVRAPP_DETECT_BAD_ARGUMENT);
    EXPECT_EQ(confidence, 0.0);
    // The confidence variable doubles as a non-null repeat pointer. That works only because the
    // null strip is refused before anything is written through repeat.
    EXPECT_EQ(jovRapp_RapportDetection(nullptr, &d.top.record, &d.right.record, &d.bottom.record, &confidence,
                                       90, 60, 300000, &confidence),
              JOVRAPP_DETECT_BAD_STRIP);
}

TEST(RepeatDetectTest, ExportsOnlyTheDetection)
{
    // Compares whole sets, so an extra exported symbol fails the test just as a missing one does.
    EXPECT_EQ(tvrk::test::DefinedDynamicSymbols(JOVREPEATDETECT_PATH),
              (std::set<std::string>{"jovRapp_RapportDetection"}));
}

} // namespace
