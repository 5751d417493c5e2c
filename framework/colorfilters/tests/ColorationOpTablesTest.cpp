/*
 * Pins the operation codes that the coloration selectors return for combinations of bit depth,
 * colour space, method and item kind. Each test walks a table of literal inputs and expected
 * results, calls one selector per row, then tries combinations that must be refused. Three
 * selectors return a status, 0 or a negative refusal, and deliver codes through their last
 * argument. SelectInkOutputOp instead returns a function pointer, null for a refusal, and the last
 * test runs it on sample values. Since the expected codes are literals, renumbering an operation
 * means changing its rows here too.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/colorfilters/ColorationOpTables.h"
#include "libs/color/ColorSpaces.h"

using namespace colorationops;

namespace {

// Space code for the seven-channel row below, which expects 7 work channels from it.
constexpr int32_t kNCHA7 = 12;

} // namespace

TEST(ColorationOpTables, FilterOperationsBySpaceDepthSourceModeAndExtraItem)
{
    struct Row
    {
        int32_t depth;
        int32_t space;
        bool copy;
        int32_t mode;
        int32_t extra;
        FilterOpCodes codes;
    };
    // In these rows copy moves base to another code (8-bit RGB 1 to 4, 16-bit RGB 7 to 11), while
    // at 32 bits RGB and Lab share 16. Lab has no finish operation at 8 or 16 bits, whatever the
    // mode, and the NCHA rows finish with their base code. Background is non-zero just for extra
    // items 4 and 5.
    const Row rows[] = {
        {8, kSpaceRGB, false, 0, 1, {1, 0, 0, 3}},       {8, kSpaceRGB, true, 1, 4, {4, 2, 1, 3}},
        {8, kSpaceRGB, false, 2, 5, {1, 6, 2, 3}},       {8, kSpaceCMYK, false, 0, 4, {2, 0, 3, 4}},
        {8, kSpaceCMYK, true, 1, 5, {5, 3, 4, 4}},       {8, kSpaceCMYK, false, 2, 3, {2, 7, 0, 4}},
        {8, kSpaceLab, false, 1, 4, {3, 0, 5, 3}},       {8, kSpaceLab, true, 2, 5, {6, 0, 6, 3}},
        {16, kSpaceRGB, false, 1, 4, {7, 11, 7, 3}},     {16, kSpaceRGB, true, 2, 5, {11, 17, 8, 3}},
        {16, kSpaceCMYK, false, 1, 4, {8, 12, 9, 4}},    {16, kSpaceCMYK, true, 2, 5, {12, 18, 10, 4}},
        {16, kSpaceLab, false, 0, 4, {9, 0, 11, 3}},     {16, kSpaceLab, true, 1, 5, {13, 0, 12, 3}},
        {16, kSpaceNCHA5, false, 0, 4, {10, 10, 13, 5}}, // Methods still turns inks into light values
        {16, kNCHA7, true, 1, 5, {14, 14, 14, 7}},       {16, kSpaceNCHA12, false, 2, 2, {10, 10, 0, 12}},
        {32, kSpaceRGB, false, 3, 4, {15, 20, 15, 3}},   {32, kSpaceLab, true, 3, 5, {16, 20, 16, 3}},
        {32, kSpaceRGB, true, 3, 6, {16, 20, 0, 3}},
    };
    for (const Row& row : rows) {
        FilterOpCodes codes;
        // Stops at the first refused row, because the comparisons below mean nothing unless the
        // codes were filled in.
        ASSERT_EQ(SelectFilterOps(row.depth, row.space, row.copy, row.mode, row.extra, codes), 0)
            << row.depth << " " << row.space;
        EXPECT_EQ(codes.base, row.codes.base) << row.depth << " " << row.space << " " << row.copy;
        EXPECT_EQ(codes.finish, row.codes.finish) << row.depth << " " << row.space << " mode " << row.mode;
        EXPECT_EQ(codes.background, row.codes.background)
            << row.depth << " " << row.space << " " << row.extra;
        EXPECT_EQ(codes.workChannels, row.codes.workChannels) << row.depth << " " << row.space;
    }

    struct Refusal
    {
        int32_t depth;
        int32_t space;
        int32_t status;
    };
    // The status tells which input was refused: -100 for a space that the depth doesn't support,
    // -103 for an unknown depth. NCHA5 is refused at 8 bits though the table above accepts it at
    // 16.
    const Refusal refusals[] = {
        {8, kSpaceNCHA5, -100}, {8, kSpaceXYZ, -100},   {8, kSpaceGray, -100},
        {16, kSpaceXYZ, -100},  {16, kSpaceGray, -100}, {32, kSpaceCMYK, -100},
        {32, kSpaceXYZ, -100},  {12, kSpaceRGB, -103},  {0, kSpaceRGB, -103},
    };
    for (const Refusal& refusal : refusals) {
        FilterOpCodes codes;
        // A marker that no row above expects as a base code, so a write made before the refusal
        // would show.
        codes.base = 99;
        EXPECT_EQ(SelectFilterOps(refusal.depth, refusal.space, false, 0, 1, codes), refusal.status)
            << refusal.depth << " " << refusal.space;
        EXPECT_EQ(codes.base, 99) << "a refusal leaves the codes";
    }
}

TEST(ColorationOpTables, MethodCodesByTableDepthSpaceAndKind)
{
    struct Row
    {
        int32_t depth;
        int32_t space;
        int32_t add, multiply, pigment, corrosion;
    };
    // The codes follow no fixed offset: Add is one above Multiply in 8-bit RGB (4 and 3) but two
    // above in 16-bit RGB (10 and 8). Both NCHA rows share one set, so the ink count doesn't
    // matter here.
    const Row rows[] = {
        {8, kSpaceRGB, 4, 3, 5, 6},        {8, kSpaceCMYK, 15, 14, 16, 17},
        {8, kSpaceLab, 25, 24, 26, 27},    {16, kSpaceRGB, 10, 8, 11, 12},
        {16, kSpaceCMYK, 20, 19, 21, 22},  {16, kSpaceLab, 30, 29, 31, 32},
        {16, kSpaceNCHA5, 35, 34, 36, 37}, {16, kSpaceNCHA12, 35, 34, 36, 37},
        {32, kSpaceXYZ, 40, 39, 41, 42},
    };
    for (const Row& row : rows) {
        const int32_t expected[4] = {row.add, row.multiply, row.pigment, row.corrosion};
        // Counting through the kinds and indexing by kind - kMethodAdd needs the four method
        // constants to be consecutive, in the order Add, Multiply, Pigment, Corrosion.
        for (int32_t kind = kMethodAdd; kind <= kMethodCorrosion; ++kind) {
            // Starts at a value no row expects, so a selector that returns 0 without writing a
            // code fails.
            int32_t code = -7;
            ASSERT_EQ(SelectMethodCode(row.depth, row.space, kind, false, code), 0)
                << row.depth << " " << kind;
            EXPECT_EQ(code, expected[kind - kMethodAdd]) << row.depth << " " << row.space << " " << kind;
            // The extra item: Add and Multiply as any item, Pigment and Corrosion as the background.
            ASSERT_EQ(SelectMethodCode(row.depth, row.space, kind, true, code), 0);
            // For 8-bit RGB the extra item keeps 4 for Add and 3 for Multiply, while Pigment's 5
            // and Corrosion's 6 both become 1.
            EXPECT_EQ(code, kind >= kMethodPigment ? 1 : expected[kind - kMethodAdd])
                << row.depth << " " << kind;
        }
    }
    int32_t code = 0;
    EXPECT_EQ(SelectMethodCode(8, kSpaceNCHA5, kMethodAdd, false, code), -100);
    EXPECT_EQ(SelectMethodCode(8, kSpaceXYZ, kMethodAdd, false, code), -100);
    // The 32-bit rules are the reverse of SelectFilterOps: methods accept XYZ and refuse RGB,
    // filter operations accept RGB and refuse XYZ.
    EXPECT_EQ(SelectMethodCode(32, kSpaceRGB, kMethodAdd, false, code), -100);
    EXPECT_EQ(SelectMethodCode(16, kSpaceGray, kMethodAdd, false, code), -100);
    EXPECT_EQ(SelectMethodCode(24, kSpaceRGB, kMethodAdd, false, code), -103);
}

TEST(ColorationOpTables, ReadAndInkCodesByItemCurveAndDepth)
{
    struct Row
    {
        bool extra;
        int32_t kind;
        bool curve;
        int32_t depth;
        ReadInkCodes codes;
    };
    // Without a curve the read codes are 0 and 2 in each row, whatever the depth. For the extra
    // item, Pigment and Corrosion take ink codes 4 and 9 at all three depths, while Add and
    // Multiply take 2 at 8 bits and 7 at 16 and 32.
    const Row rows[] = {
        {false, kMethodMultiply, true, 8, {1, 5, 3, 3}},
        {false, kMethodAdd, true, 16, {4, 3, 8, 8}},
        {false, kMethodPigment, false, 8, {0, 2, 3, 10}},
        {false, kMethodCorrosion, false, 16, {0, 2, 11, 8}},
        {false, kMethodMultiply, false, 32, {0, 2, 11, 8}},
        {true, kMethodAdd, true, 8, {1, 3, 2, 2}},
        {true, kMethodMultiply, false, 8, {0, 2, 2, 2}},
        {true, kMethodMultiply, true, 16, {1, 3, 7, 7}},
        {true, kMethodAdd, false, 32, {0, 2, 7, 7}},
        {true, kMethodPigment, true, 8, {1, 3, 4, 9}},
        {true, kMethodCorrosion, false, 16, {0, 2, 4, 9}},
        {true, kMethodPigment, false, 32, {0, 2, 4, 9}},
    };
    for (const Row& row : rows) {
        ReadInkCodes codes;
        ASSERT_EQ(SelectReadInkCodes(row.extra, row.kind, row.curve, row.depth, codes), 0);
        EXPECT_EQ(codes.read8, row.codes.read8) << row.extra << row.kind << row.curve << row.depth;
        EXPECT_EQ(codes.read16, row.codes.read16) << row.extra << row.kind << row.curve << row.depth;
        EXPECT_EQ(codes.ink8, row.codes.ink8) << row.extra << row.kind << row.curve << row.depth;
        EXPECT_EQ(codes.ink16, row.codes.ink16) << row.extra << row.kind << row.curve << row.depth;
    }
    ReadInkCodes codes;
    // A curve is refused at 32 bits for ordinary and extra items alike; the rows above show the
    // same depth accepted without one.
    EXPECT_EQ(SelectReadInkCodes(false, kMethodAdd, true, 32, codes), -103);
    EXPECT_EQ(SelectReadInkCodes(true, kMethodPigment, true, 32, codes), -103);
    // Depth 12 is refused even without a curve, so this -103 comes from the depth alone.
    EXPECT_EQ(SelectReadInkCodes(false, kMethodAdd, false, 12, codes), -103);
}

TEST(ColorationOpTables, InkOutputOperationsAtEachDepth)
{
    const uint8_t engine8[3] = {10, 200, 0};
    // 0x12FF tells the ways of narrowing apart: the high byte is 0x12, the low byte 0xFF, and
    // rounding would give 0x13.
    const uint16_t engine16[3] = {1000, 65535, 0x12FF};
    struct Row
    {
        InkOutput kind;
        int32_t engineDepth;
        int32_t inkDepth;
        int32_t index;
        uint32_t expected;
    };
    // Inversion subtracts from the full scale of the depth: 255 - 10 = 245, 65535 - 1000 = 64535.
    // The last NoInk row reads 1000, which a narrowed copy would turn into 3 and an inverted one
    // into 252, so 255 shows that the input is ignored.
    const Row rows[] = {
        {InkOutput::Copy, 8, 8, 1, 200},
        {InkOutput::InvertedCopy, 8, 8, 0, 245},
        {InkOutput::NoInk, 8, 8, 2, 255},
        {InkOutput::Copy, 16, 16, 2, 0x12FF},
        {InkOutput::InvertedCopy, 16, 16, 0, 64535},
        {InkOutput::NoInk, 16, 16, 1, 65535},
        // Narrowing keeps the high byte: 65535 (no ink) stays 255.
        {InkOutput::Copy, 16, 8, 1, 255},
        {InkOutput::Copy, 16, 8, 2, 0x12},
        {InkOutput::InvertedCopy, 16, 8, 2, 255 - 0x12},
        {InkOutput::InvertedCopy, 16, 8, 1, 0},
        {InkOutput::NoInk, 16, 8, 0, 255},
    };
    for (const Row& row : rows) {
        const InkOutputOp op = SelectInkOutputOp(row.kind, row.engineDepth, row.inkDepth);
        // Must come before the call below, since an unsupported pair of depths yields null.
        ASSERT_NE(op, nullptr);
        // Both bytes are preset so that the untouched one can be recognised after an 8-bit write.
        uint16_t out = 0xABCD;
        // The cast gives both branches a common type; the two array pointer types have none. The
        // index counts samples of the engine's depth, not bytes.
        op(row.engineDepth == 8 ? static_cast<const void*>(engine8) : engine16, &out, row.index);
        // An 8-bit ink writes one byte and leaves the next alone.
        const uint32_t written = row.inkDepth == 8 ? (out & 0xFF) : out;
        EXPECT_EQ(written, row.expected)
            << static_cast<int>(row.kind) << " " << row.engineDepth << "→" << row.inkDepth;
        if (row.inkDepth == 8) {
            // Taking the high byte as the one after the written byte assumes a little-endian
            // machine.
            EXPECT_EQ(out >> 8, 0xAB);
        }
    }
    // Widening from 8 to 16 bits has no operation, nor has a 32-bit engine, so a caller has to
    // check for null.
    EXPECT_EQ(SelectInkOutputOp(InkOutput::Copy, 8, 16), nullptr);
    EXPECT_EQ(SelectInkOutputOp(InkOutput::Copy, 32, 16), nullptr);
}
