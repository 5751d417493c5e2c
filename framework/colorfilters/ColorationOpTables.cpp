/*
 * Turns the depth, colour space, simulation mode and method of a coloration into the numbers by
 * which the mixer picks its operations, and picks the function that writes one ink sample. The
 * selectors share no state. The three that give codes check their arguments first and write their
 * output only on success, so a caller's codes keep their former values after an error. Table rows
 * are chosen by the depth and space tests, so tests and tables have to change together.
 */
#include "framework/colorfilters/ColorationOpTables.h"

#include "libs/color/ColorSpaces.h"

namespace colorationops {

namespace {

bool IsInkChannelsSpace(int32_t space)
{
    // Relies on the ink-channel space constants running without a gap from NCHA5 to NCHA12.
    return space >= kSpaceNCHA5 && space <= kSpaceNCHA12;
}

// Column of the depth-8 and depth-16 tables: 0 RGB, 1 CMYK, 2 LAB, 3 NCHA5..NCHA12.
int32_t SpaceColumn(int32_t depth, int32_t space)
{
    switch (space) {
    case kSpaceRGB:
        return 0;
    case kSpaceCMYK:
        return 1;
    case kSpaceLab:
        return 2;
    default:
        // Column 3 exists at depth 16 alone: kDepth8 has three rows, so an ink-channel space at
        // depth 8 has to become -1 before anything indexes with it.
        return depth == 16 && IsInkChannelsSpace(space) ? 3 : -1;
    }
}

// Tests the depth before the space, so a call wrong in both gets kErrDepth. Depth 32 has no column
// and is settled apart: RGB and Lab pass, CMYK is refused.
int32_t CheckDepthAndSpace(int32_t depth, int32_t space)
{
    if (depth != 8 && depth != 16 && depth != 32)
        return kErrDepth;
    if (depth == 32)
        return space == kSpaceRGB || space == kSpaceLab ? 0 : kErrSpace;
    return SpaceColumn(depth, space) < 0 ? kErrSpace : 0;
}

// In the copying operations index counts samples, not bytes.
void InkCopy8(const void* pixel, void* out, int32_t index)
{
    *static_cast<uint8_t*>(out) = static_cast<const uint8_t*>(pixel)[index];
}
void InkInverted8(const void* pixel, void* out, int32_t index)
{
    *static_cast<uint8_t*>(out) = static_cast<uint8_t>(255 - static_cast<const uint8_t*>(pixel)[index]);
}
// Full scale stands for no ink. The pixel is ignored, which lets the 16-to-8 list use this
// function too.
void InkNone8(const void*, void* out, int32_t)
{
    *static_cast<uint8_t*>(out) = 255;
}
void InkCopy16(const void* pixel, void* out, int32_t index)
{
    *static_cast<uint16_t*>(out) = static_cast<const uint16_t*>(pixel)[index];
}
void InkInverted16(const void* pixel, void* out, int32_t index)
{
    *static_cast<uint16_t*>(out) = static_cast<uint16_t>(65535 - static_cast<const uint16_t*>(pixel)[index]);
}
void InkNone16(const void*, void* out, int32_t)
{
    *static_cast<uint16_t*>(out) = 65535;
}
// A 16-bit engine sample into a 1-byte ink sample: the high byte, as the depth stage
// narrows, so that 65535 (no ink) stays 255.
void InkCopy16To8(const void* pixel, void* out, int32_t index)
{
    *static_cast<uint8_t*>(out) = static_cast<uint8_t>(static_cast<const uint16_t*>(pixel)[index] >> 8);
}
// Narrows first, then inverts the byte: 4660 gives 18, then 237, while 65535 gives 0.
void InkInverted16To8(const void* pixel, void* out, int32_t index)
{
    *static_cast<uint8_t*>(out) =
        static_cast<uint8_t>(255 - (static_cast<const uint16_t*>(pixel)[index] >> 8));
}

} // namespace

int32_t SelectFilterOps(int32_t workDepth, int32_t mixSpace, bool copySource, int32_t simulationMode,
                        int32_t extraMethodKind, FilterOpCodes& out)
{
    if (int32_t status = CheckDepthAndSpace(workDepth, mixSpace))
        return status;
    FilterOpCodes ops;
    const bool pigment = extraMethodKind == kMethodPigment;
    const bool corrosion = extraMethodKind == kMethodCorrosion;
    // Depth 32 has one finish, so simulationMode has no effect here.
    if (workDepth == 32) {
        ops.base = copySource ? 16 : 15;
        ops.finish = 20;
        ops.background = pigment ? 15 : corrosion ? 16 : 0;
        ops.workChannels = 3;
    } else {
        const int32_t column = SpaceColumn(workDepth, mixSpace);
        // Rows: white, copy source, finish by mode 0/1/2, Pigment, Corrosion.
        static constexpr int32_t kDepth8[3][7] = {
            {1, 4, 0, 2, 6, 1, 2}, // RGB
            {2, 5, 0, 3, 7, 3, 4}, // CMYK
            {3, 6, 0, 0, 0, 5, 6}, // LAB
        };
        static constexpr int32_t kDepth16[4][7] = {
            {7, 11, 0, 11, 17, 7, 8},     // RGB
            {8, 12, 0, 12, 18, 9, 10},    // CMYK
            {9, 13, 0, 0, 0, 11, 12},     // LAB
            {10, 14, 10, 14, 10, 13, 14}, // NCHA5..NCHA12
        };
        // For example, 16-bit CMYK with copySource, kModeProduction and a Pigment extra item takes
        // {8, 12, 0, 12, 18, 9, 10}: base 12, finish 12 from row[3], background 9 and 4 working
        // channels.
        const int32_t* row = workDepth == 8 ? kDepth8[column] : kDepth16[column];
        // Abstract only occurs at depth 32; elsewhere it mixes as Methods.
        const int32_t mode =
            simulationMode >= kModeMethods && simulationMode <= kModeProductionPigment ? simulationMode : 0;
        ops.base = copySource ? row[1] : row[0];
        // Mode 3 has to be 0 by now: row[5] is the Pigment background code, not a finish.
        ops.finish = row[2 + mode];
        ops.background = pigment ? row[5] : corrosion ? row[6] : 0;
        ops.workChannels = static_cast<int16_t>(column == 3   ? ChannelCountOfSpace(mixSpace)
                                                : column == 1 ? 4
                                                              : 3);
    }
    out = ops;
    return 0;
}

int32_t SelectMethodCode(int32_t tableDepth, int32_t tableSpace, int32_t methodKind, bool extraItem,
                         int32_t& code)
{
    // A kind that does not mix from a table has no column in kCodes; it is reported as kErrSpace,
    // ahead of any depth error.
    if (!MixesFromTable(methodKind))
        return kErrSpace;
    int32_t row = -1;
    if (tableDepth == 8) {
        row = tableSpace == kSpaceRGB ? 0 : tableSpace == kSpaceCMYK ? 1 : tableSpace == kSpaceLab ? 2 : -1;
    } else if (tableDepth == 16) {
        row = tableSpace == kSpaceRGB          ? 3
              : tableSpace == kSpaceCMYK       ? 4
              : tableSpace == kSpaceLab        ? 5
              : IsInkChannelsSpace(tableSpace) ? 6
                                               : -1;
    } else if (tableDepth == 32) {
        row = tableSpace == kSpaceXYZ ? 7 : -1;
    } else {
        return kErrDepth;
    }
    if (row < 0)
        return kErrSpace;
    // Tested after the row, so an extra item's table still needs a supported depth and space
    // although its row goes unused.
    if (extraItem && Covers(methodKind)) {
        code = kMethodCodeBackground;
        return 0;
    }
    // Columns: Add, Multiply, Pigment, Corrosion.
    static constexpr int32_t kCodes[8][4] = {
        {4, 3, 5, 6},     {15, 14, 16, 17}, {25, 24, 26, 27}, {10, 8, 11, 12},
        {20, 19, 21, 22}, {30, 29, 31, 32}, {35, 34, 36, 37}, {40, 39, 41, 42},
    };
    // The method kinds have to be consecutive from kMethodAdd, in the column order. A 16-bit CMYK
    // table with Multiply has row 4 and column 1, which gives 19.
    code = kCodes[row][methodKind - kMethodAdd];
    return 0;
}

int32_t SelectReadInkCodes(bool extraItem, int32_t methodKind, bool hasCurve, int32_t tableDepth,
                           ReadInkCodes& out)
{
    if (tableDepth != 8 && tableDepth != 16 && tableDepth != 32)
        return kErrDepth;
    // A curve gives integer levels; a floating-point table has none to take them.
    if (hasCurve && tableDepth == 32)
        return kErrDepth;
    ReadInkCodes codes;
    // methodKind counts only for an extra item. In both branches a depth 32 table takes the same
    // codes as a 16-bit one.
    if (!extraItem) {
        if (hasCurve)
            codes = tableDepth == 8 ? ReadInkCodes{1, 5, 3, 3} : ReadInkCodes{4, 3, 8, 8};
        else
            codes = tableDepth == 8 ? ReadInkCodes{0, 2, 3, 10} : ReadInkCodes{0, 2, 11, 8};
    } else {
        codes.read8 = hasCurve ? 1 : 0;
        codes.read16 = hasCurve ? 3 : 2;
        if (Covers(methodKind)) {
            codes.ink8 = 4;
            codes.ink16 = 9;
        } else {
            codes.ink8 = codes.ink16 = tableDepth == 8 ? 2 : 7;
        }
    }
    out = codes;
    return 0;
}

InkOutputOp SelectInkOutputOp(InkOutput kind, int32_t engineDepth, int32_t inkDepth)
{
    // Each list follows the order of InkOutput, whose value is the index; reordering the enum
    // would swap operations without a compile error.
    static constexpr InkOutputOp kOps8[] = {InkCopy8, InkInverted8, InkNone8};
    static constexpr InkOutputOp kOps16[] = {InkCopy16, InkInverted16, InkNone16};
    static constexpr InkOutputOp kOps16To8[] = {InkCopy16To8, InkInverted16To8, InkNone8};
    const int index = static_cast<int>(kind);
    if (engineDepth == 8 && inkDepth == 8)
        return kOps8[index];
    if (engineDepth == 16 && inkDepth == 16)
        return kOps16[index];
    if (engineDepth == 16 && inkDepth == 8)
        return kOps16To8[index];
    return nullptr;
}

} // namespace colorationops
