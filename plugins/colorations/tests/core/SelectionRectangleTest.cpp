// The 'cocf' selection rectangle record: the default record byte for byte, a round trip
// of other values through the big-endian fields, and the records refused for the
// defaults.
#include "plugins/colorations/core/SelectionRectangle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the low size bytes of value from offset on, most significant first, whatever the host's
// byte order. For 0x20000 in four bytes the shifts are 24, 16, 8 and 0, which gives 00 02 00 00.
// Nothing checks the range, so the vector must already reach offset + size.
void PutBE(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * (size - 1 - i)));
}

// Copies the double's bit pattern into an integer, so that PutBE can shift it like any other
// number; a cast would convert the value instead. 1.0 becomes 0x3FF0000000000000.
uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The record assembled by hand from the field table.
std::vector<uint8_t> Record(uint32_t version, const double doubles[5], const int32_t units[4],
                            uint8_t swapped)
{
    // Starting from zeros leaves bytes 61 to 572 as the reserved tail; the fields end with the
    // flag at 60.
    std::vector<uint8_t> bytes(573, 0);
    PutBE(bytes, 0, version, 4);
    // The doubles are scale, left, top, width and height, at 4, 12, 20, 28 and 36, ending where
    // the units begin at 44.
    for (int i = 0; i < 5; ++i)
        PutBE(bytes, 4 + 8 * size_t(i), Bits(doubles[i]), 8);
    // The cast to 32 bits comes before the widening, so a unit of -1 is written as FF FF FF FF.
    for (int i = 0; i < 4; ++i)
        PutBE(bytes, 44 + 4 * size_t(i), uint32_t(units[i]), 4);
    bytes[60] = swapped;
    return bytes;
}

TEST(SelectionRectangleRecord, TheDefaultRecordByteForByte)
{
    const double doubles[5] = {1.0, 0.0, 0.0, 1.0, 1.0};
    const int32_t units[4] = {3, 3, 6, 6};
    const std::vector<uint8_t> expected = Record(0x20000, doubles, units, 0);
    EXPECT_EQ(WriteSelectionRectangle(DefaultSelectionRectangle()), expected);
    // Spot checks of the byte order: the version and the scale's first byte.
    EXPECT_EQ(expected[1], 0x02);
    EXPECT_EQ(expected[4], 0x3F);
    EXPECT_EQ(expected[5], 0xF0);
    SelectionRectangle read;
    // A value unlike the default's 1, so a read that succeeds without filling the scale fails the
    // comparison.
    read.scale = 9;
    ASSERT_TRUE(ReadSelectionRectangle(expected.data(), expected.size(), read));
    EXPECT_EQ(read, DefaultSelectionRectangle());
}

TEST(SelectionRectangleRecord, OtherValuesRoundTrip)
{
    // The values differ from field to field, so two fields exchanged in both the writer and the
    // reader still fail against the record built by hand.
    SelectionRectangle r;
    r.scale = 0.25;
    r.left = -12.5;
    r.top = 1e6;
    r.width = 0.333;
    r.height = 297.0;
    r.leftUnit = 0;
    r.topUnit = 7;
    r.widthUnit = 5;
    r.heightUnit = -1;
    r.swapped = 1;
    const std::vector<uint8_t> bytes = WriteSelectionRectangle(r);
    const double doubles[5] = {0.25, -12.5, 1e6, 0.333, 297.0};
    const int32_t units[4] = {0, 7, 5, -1};
    EXPECT_EQ(bytes, Record(0x20000, doubles, units, 1));
    SelectionRectangle read;
    ASSERT_TRUE(ReadSelectionRectangle(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, r);
}

TEST(SelectionRectangleRecord, RefusedRecordsLeaveTheOutputAlone)
{
    const double doubles[5] = {2.0, 1.0, 1.0, 5.0, 5.0};
    const int32_t units[4] = {0, 0, 0, 0};
    const std::vector<uint8_t> whole = Record(0x20000, doubles, units, 0);
    std::vector<uint8_t> longer = whole;
    longer.resize(600, 0xAB);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
    };
    // The length must be at least 573 even though the fields end at byte 61, and the version must
    // match exactly. Extra bytes and reserved content do not refuse a record.
    const Case cases[] = {
        {"one byte short", std::vector<uint8_t>(whole.begin(), whole.begin() + 572), false},
        {"only the fields", std::vector<uint8_t>(whole.begin(), whole.begin() + 61), false},
        {"empty", {}, false},
        {"an older version", Record(0x10000, doubles, units, 0), false},
        {"a newer version", Record(0x20001, doubles, units, 0), false},
        {"bytes after the record", longer, true},
        {"reserved bytes not zero",
         [&] {
             std::vector<uint8_t> b = whole;
             b[100] = 7;
             return b;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionRectangle out;
        // 42 marks an untouched output: a refused record must leave it, an accepted one replaces
        // it with the record's 2.0.
        out.scale = 42;
        EXPECT_EQ(ReadSelectionRectangle(c.bytes.data(), c.bytes.size(), out), c.read);
        EXPECT_EQ(out.scale, c.read ? 2.0 : 42.0);
    }
    SelectionRectangle out;
    EXPECT_FALSE(ReadSelectionRectangle(nullptr, 573, out));
}

TEST(SelectionRectangle, InPixelsOfTheDocument)
{
    // The units stay at their defaults, 3 (millimetres) for the position and 6 (a fraction) for
    // the size. At 150 pixels per inch, 10 mm is 59.06 and 5 mm is 29.53, rounded to 59 and 30.
    // Half of 300 and of 200 then put the right at 209 and the bottom at 130.
    SelectionRectangle example;
    example.left = 10.0; // mm
    example.top = 5.0;   // mm
    example.width = 0.5; // of the document's width
    example.height = 0.5;
    SelectionRectangle swapped = example;
    swapped.swapped = 1;
    SelectionRectangle inPixels;
    // Unit 0 means pixels, which are cut towards zero instead of rounded: 12.9 gives 12 and -3.2
    // gives -3, not -4.
    inPixels.leftUnit = inPixels.topUnit = inPixels.widthUnit = inPixels.heightUnit = 0;
    inPixels.left = 12.9;
    inPixels.top = -3.2;
    inPixels.width = 40;
    inPixels.height = 20;
    SelectionRectangle huge = DefaultSelectionRectangle();
    // Converting a double outside the range of int32_t, or one that is not a number, is undefined
    // in C++, so both have to be handled before the cast.
    huge.width = 1e300;
    huge.height = std::nan("");
    const struct
    {
        const char* what;
        SelectionRectangle record;
        SelectionPixels expected;
    } cases[] = {
        {"the default is the whole document", DefaultSelectionRectangle(), {0, 0, 300, 200}},
        {"millimetres and fractions", example, {59, 30, 209, 130}},
        {"swapped: the height across, the width down", swapped, {59, 30, 159, 180}},
        {"pixels are truncated", inPixels, {12, -3, 52, 17}},
        {"a width past any size stays inside 32 bits, a height that is no number is 0",
         huge,
         {0, 0, INT32_MAX, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SelectionRectangleInPixels(c.record, 150.0, 300, 200), c.expected);
    }
}

} // namespace
