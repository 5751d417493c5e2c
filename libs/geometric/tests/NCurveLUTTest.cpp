/*
 * Checks loading LUT files made of numbered records, and the functions that turn LUT points into
 * 16-bit and 8-bit tables. The small builders lay out one record body each, Write from the fixture
 * puts them into a file, and the tests load it and read the channels back. Record order matters: a
 * header record (8 or 10) comes first, a channel record opens a channel, and the point and block
 * records after it belong to that channel. The raster and channel-number tests need no file and
 * call the functions directly.
 */
#include "libs/geometric/NCurveLUT.h"
#include "libs/geometric/tests/RecordFileFixture.h"

#include <cmath>

namespace {

using Bytes = std::vector<uint8_t>;

// The 250.0 is read back as the second percentage, which shows that the fields after the variable
// name are read from the right place.
Bytes Header8(int32_t channels, int32_t interpolation = 0)
{
    return RecordData().Name("Test LUT").I32(interpolation).F64(250.0).I32(channels);
}

// Like the type 8 header with one more field, the output scale, just before the channel count. A
// file with a type 8 header reports a scale of 100.
Bytes Header10(int32_t channels, double scale)
{
    return RecordData().Name("Scaled").I32(0).F64(300.0).F64(scale).I32(channels);
}

Bytes Channel7(int32_t number, double percentA = 12.5)
{
    return RecordData().I32(number).Zeros(20).F64(percentA);
}

Bytes Channel11(int32_t number, double outputPercent)
{
    return RecordData().I32(number).Zeros(4).F64(outputPercent).F64(33.0);
}

// Both numbers take 32 bits in the file, although a point keeps only the low 16 of each.
Bytes Point2(uint32_t input, uint32_t output)
{
    return RecordData().I32(static_cast<int32_t>(input)).I32(static_cast<int32_t>(output));
}

// Input and output are percentages, unlike the plain numbers of record 2.
Bytes Point9(double input, double output)
{
    return RecordData().Zeros(8).F64(input).F64(output);
}

// Announces how many type 19 blocks may follow for the channel, together with one value for the
// channel itself.
Bytes Blocks18(int32_t count, double value)
{
    return RecordData().Zeros(4).I32(count).F64(value);
}

// The flags take a whole 32-bit field although they are passed as a byte. The three values are
// what BlockValue returns by index 0, 1 and 2.
Bytes Block19(uint8_t flags, double a, double b, double c)
{
    return RecordData().I32(flags).Zeros(4).F64(a).F64(b).F64(c).Zeros(64);
}

std::vector<NItemLUT> Points(std::initializer_list<std::pair<uint16_t, uint16_t>> points)
{
    std::vector<NItemLUT> list;
    for (const auto& [input, output] : points)
        list.emplace_back(input, output);
    return list;
}

} // namespace

using NCurveLUTTest = RecordFileTest;

// One map is reused for the failing loads, so each failure must leave it fit for the next load.
TEST_F(NCurveLUTTest, FirstRecordDecidesTheLoad)
{
    NCurveLUT map;
    // Record 0 gives no channel count: the load fails.
    EXPECT_EQ(map.LoadFromFile(Write("zero.lut", 1, {{0, 0, RecordData().Name("x").I32(1)}}, 1)), -1);
    EXPECT_EQ(map.LoadFromFile(Write("none.lut", 1, {})), -1);
    EXPECT_EQ(map.LoadFromFile(PathOf("missing.lut")), -1);
    EXPECT_EQ(map.LoadFromFile(Write("count0.lut", 1, {{8, 0, Header8(0)}})), -1);
    // A short header record is not used.
    Bytes shortHeader = Header8(3);
    // One byte short of its layout is enough for the header to be ignored, and the load then fails
    // for want of a channel count.
    shortHeader.pop_back();
    EXPECT_EQ(map.LoadFromFile(Write("short.lut", 1, {{8, 0, shortHeader}})), -1);

    NCurveLUT many;
    ASSERT_EQ(many.LoadFromFile(Write("twenty.lut", 2, {{8, 0, Header8(20, 1)}})), 0);
    // The header asks for 20 channels and the count is held at 16; the load still succeeds.
    EXPECT_EQ(many.GetChannelCount(), 16);
    EXPECT_EQ(many.GetName(), "Test LUT");
    EXPECT_EQ(many.GetInterpolation(), 1);
    EXPECT_DOUBLE_EQ(many.GetSecondPercentage(), 250.0);
    // No record 10 or 14 is present, so these are the defaults, 100 and 1.
    EXPECT_DOUBLE_EQ(many.GetOutputScale(), 100.0);
    EXPECT_DOUBLE_EQ(many.GetRecord14(), 1.0);
    int16_t header[4];
    many.GetHeader(header);
    // The 2 is the number passed to Write for this file.
    EXPECT_EQ(header[0], 2);
    EXPECT_EQ(header[3], 3);

    NCurveLUT scaled;
    ASSERT_EQ(scaled.LoadFromFile(Write("ten.lut", 1, {{10, 0, Header10(2, 80.0)}})), 0);
    EXPECT_DOUBLE_EQ(scaled.GetOutputScale(), 80.0);
    EXPECT_EQ(scaled.GetChannelCount(), 2);
}

TEST_F(NCurveLUTTest, ChannelsPointsAndValues)
{
    // The second number of a record is 1 for a sub-record of the one before it. Records 16 and 99
    // show that contents the test does not look for do not stop the load.
    const std::string path = Write("channels.lut", 1,
                                   {{8, 0, Header8(4)},
                                    {7, 0, Channel7(28)},
                                    {2, 1, Point2(40000, 100)},
                                    {2, 1, Point2(0x12345678, 0xFFFF0000 | 65535)},
                                    {9, 1, Point9(50.0, 25.0)},
                                    {7, 0, Channel7(5)},
                                    {1, 0, {}},
                                    {11, 0, Channel11(3, 40.0)},
                                    {14, 0, RecordData().F64(2.5)},
                                    {16, 0, Bytes(3, 1)},
                                    {17, 0, RecordData().I32(-17)},
                                    {20, 0, RecordData().I32(20)},
                                    {99, 0, Bytes(5, 9)},
                                    {2, 1, Point2(1, 2)}});
    NCurveLUT map;
    ASSERT_EQ(map.LoadFromFile(path), 0);
    // Four channels come from records 7, 7, 1 and 11. The empty record 1 opens a channel without a
    // number, which is why index 2 is named -1.
    ASSERT_EQ(map.Count(), 4);
    EXPECT_EQ(map.GetCurveName(0), "-1"); // 28 with 4 channels maps through the empty table
    EXPECT_EQ(map.GetCurveName(1), "5");
    EXPECT_EQ(map.GetCurveName(2), "-1");
    EXPECT_EQ(map.GetCurveName(3), "3");
    // An index past the last channel gives an empty name, which differs from the -1 of an
    // unnumbered channel.
    EXPECT_EQ(map.GetCurveName(4), "");
    EXPECT_DOUBLE_EQ(map.GetChannels()[0].m_percentA, 12.5);
    EXPECT_DOUBLE_EQ(map.GetChannels()[0].m_outputPercent, 0.0);
    EXPECT_DOUBLE_EQ(map.GetChannels()[3].m_outputPercent, 40.0);
    EXPECT_DOUBLE_EQ(map.GetRecord14(), 2.5);
    EXPECT_EQ(map.GetRecord17(), -17);
    EXPECT_EQ(map.GetRecord20(), 20);

    // Sorted by input, output in the high half; percents become 16-bit values.
    NCurvePoints points;
    ASSERT_EQ(map.GetPoints(0, points), 0);
    ASSERT_EQ(points.size(), 3u);
    // The file holds 0x12345678 and only its low 16 bits stay. This is 22136, the smallest input,
    // so the second point in the file comes first after sorting.
    EXPECT_EQ(static_cast<uint16_t>(CurvePointLow(points[0])), 0x5678);
    EXPECT_EQ(static_cast<uint16_t>(CurvePointHigh(points[0])), 65535);
    // 50 percent of 65535 is 32767.5 and 25 percent is 16383.75; both are cut, not rounded.
    EXPECT_EQ(static_cast<uint16_t>(CurvePointLow(points[1])), 32767);
    EXPECT_EQ(static_cast<uint16_t>(CurvePointHigh(points[1])), 16383);
    EXPECT_EQ(static_cast<uint16_t>(CurvePointLow(points[2])), 40000);
    EXPECT_EQ(static_cast<uint16_t>(CurvePointHigh(points[2])), 100);
    // The channel's own list is in sorted order too: its first entry is the point with output
    // 65535, although the file starts with another.
    const NItemLUT& full = map.GetChannels()[0].m_points[0];
    EXPECT_DOUBLE_EQ(full.GetOutputPercent(), 100.0);
    points.clear();
    // The last point is a sub-record of the unknown record 99 and is skipped with it.
    ASSERT_EQ(map.GetPoints(3, points), 0);
    EXPECT_EQ(points.size(), 0u);
    EXPECT_EQ(map.GetPoints(4, points), -1);

    // Never written, and never equal.
    EXPECT_EQ(map.SaveToFile(PathOf("out.lut")), 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.lut")));
    EXPECT_FALSE(map.IsEqual(map));
    NCurveLUT copy;
    copy.Assign(map);
    // IsEqual is false even for a map and itself, so the copy is checked by its channel count.
    EXPECT_EQ(copy.Count(), 4);
}

TEST_F(NCurveLUTTest, PointOrderAfterLoading)
{
    NCurveLUT map;
    // The points are not marked as sub-records here and still go to the channel opened before
    // them.
    ASSERT_EQ(map.LoadFromFile(Write("order.lut", 1,
                                     {{8, 0, Header8(1)},
                                      {7, 0, Channel7(1)},
                                      {2, 0, Point2(40000, 1)},
                                      {2, 0, Point2(10000, 2)},
                                      {2, 0, Point2(20000, 3)}})),
              0);
    NCurvePoints points;
    ASSERT_EQ(map.GetPoints(0, points), 0);
    ASSERT_EQ(points.size(), 3u);
    // The output is the first argument and lands in the high half, the input in the low half.
    EXPECT_EQ(points[0], MakeCurvePoint(2, 10000));
    EXPECT_EQ(points[1], MakeCurvePoint(3, 20000));
    EXPECT_EQ(points[2], MakeCurvePoint(1, 40000));
}

TEST_F(NCurveLUTTest, HostileRecordsAreSkipped)
{
    Bytes shortPoint = Point2(5, 6);
    // A point record needs 8 bytes, two 32-bit numbers; this one stops after 7.
    shortPoint.resize(7);
    Bytes longPoint = Point2(7, 8);
    longPoint.resize(40, 0xAA);
    // The records before the first channel have nowhere to go and are dropped. Of the three block
    // counts only the last, 1, is accepted, so the first block 19 is kept and the second is one
    // too many.
    const std::string path = Write("hostile.lut", 1,
                                   {{8, 0, Header8(2)},
                                    {2, 0, Point2(1, 1)},         // before any channel
                                    {18, 0, Blocks18(1, 1.0)},    // before any channel
                                    {19, 0, Block19(2, 1, 2, 3)}, // before any channel
                                    {7, 0, Channel7(1)},
                                    {2, 0, shortPoint},             // shorter than its layout
                                    {2, 0, longPoint},              // longer: read as far as the layout
                                    {18, 0, Blocks18(100000, 9.0)}, // more than the file can hold
                                    {18, 0, Blocks18(-1, 9.0)},
                                    {18, 0, Blocks18(1, 4.0)},
                                    {19, 0, Block19(2, 1, 2, 3)},
                                    {19, 0, Block19(2, 7, 7, 7)}}); // beyond the count
    NCurveLUT map;
    ASSERT_EQ(map.LoadFromFile(path), 0);
    // The header promises 2 channels, but the count follows the channel records, and there is only
    // one.
    ASSERT_EQ(map.Count(), 1);
    const NCurveItem& channel = map.GetChannels()[0];
    ASSERT_EQ(channel.m_points.size(), 1u);
    EXPECT_EQ(channel.m_points[0].GetInput(), 7);
    EXPECT_EQ(channel.m_points[0].GetOutput(), 8);
    ASSERT_EQ(channel.m_blocks.size(), 1u);
    // The refused counts carried 9.0, so 4.0 shows that they did not change the channel value
    // either.
    EXPECT_DOUBLE_EQ(channel.m_blockValue, 4.0);
    EXPECT_DOUBLE_EQ(NCurveItem::BlockValue(channel.m_blocks[0], 1), 2);
    // One block: the derived values come from it without dividing by zero.
    EXPECT_TRUE(map.HasDerivedValues());
    // With one block there is no neighbour to mix with, so its third value comes through
    // unchanged.
    EXPECT_DOUBLE_EQ(map.GetInterpolated(0)[2], 3);
    EXPECT_DOUBLE_EQ(map.GetReference()[0], 100.0);

    // Channel records past the 16th add channels whose records are skipped.
    std::vector<Record> records = {{8, 0, Header8(16)}};
    // 18 channel records against a limit of 16, each followed by one point, so the point shows
    // which channels still take records.
    for (int c = 0; c < 18; ++c) {
        records.push_back({7, 0, Channel7(c)});
        records.push_back({2, 1, Point2(static_cast<uint32_t>(c), 0)});
    }
    NCurveLUT wide;
    ASSERT_EQ(wide.LoadFromFile(Write("wide.lut", 1, records)), 0);
    EXPECT_EQ(wide.Count(), 18);
    EXPECT_EQ(wide.GetChannels()[15].m_points.size(), 1u);
    // Index 16 is the first past the limit: the channel exists but its point was dropped. Index 17
    // likewise has no number, although its record held 17.
    EXPECT_EQ(wide.GetChannels()[16].m_points.size(), 0u);
    EXPECT_EQ(wide.GetCurveName(17), "-1");
}

TEST_F(NCurveLUTTest, DerivedValuesInterpolateTheBlocks)
{
    NCurveLUT map;
    ASSERT_EQ(map.LoadFromFile(Write("blocks.lut", 1,
                                     {{8, 0, Header8(1)},
                                      {11, 0, Channel11(1, 75.0)},
                                      {18, 0, Blocks18(3, 0)},
                                      {19, 0, Block19(2, 150, 10, 20)},
                                      {19, 0, Block19(2, 50, 30, 40)},
                                      {19, 0, Block19(2, 90, 70, 80)}})),
              0);
    // step 50: blocks 1 and 2 at t = 0.5.
    EXPECT_DOUBLE_EQ(map.GetInterpolated(0)[0], 70);
    EXPECT_DOUBLE_EQ(map.GetInterpolated(0)[1], 50);
    // The upper block is the later one of the pair, block 2, whose third value is 80.
    EXPECT_DOUBLE_EQ(map.GetUpper(0)[2], 80);
    // These equal the first two values of block 0. In the single-block test, whose first value is
    // 1, the reference is 100 instead.
    EXPECT_DOUBLE_EQ(map.GetReference()[0], 150);
    EXPECT_DOUBLE_EQ(map.GetReference()[1], 10);
}

TEST(RasterLUTPoints, SixteenBitTables)
{
    std::vector<uint16_t> table(65536, 0);
    // Index and value are both reversed: entry j is 65535 minus the curve read at 65535 - j. For a
    // straight identity the two reversals cancel and entry j is j.
    RasterLUTPoints16(Points({{0, 0}, {65535, 65535}}), table.data(), 0, 1.0);
    for (int j = 0; j < 65536; ++j)
        ASSERT_EQ(table[static_cast<size_t>(j)], j) << j;
    RasterLUTPoints16(Points({{0, 0}, {65535, 65535}}), table.data(), 0, 0.5);
    // Entry 0 reads the curve at 65535, scaled by 0.5 to 32767.5; taken from 65535 it comes out as
    // 32768. The last entry reads 0 and stays at 65535.
    EXPECT_EQ(table[0], 32768);
    EXPECT_EQ(table[65535], 65535);
    // One point leaves the table alone.
    std::vector<uint16_t> untouched(65536, 9);
    RasterLUTPoints16(Points({{100, 100}}), untouched.data(), 1, 1.0);
    EXPECT_EQ(untouched[0], 9);
    // A scale above 1 is held at the table's range.
    RasterLUTPoints16(Points({{0, 0}, {65535, 65535}}), table.data(), 0, 4.0);
    // 65535 * 4 is held at 65535, and reversed that is 0. Without the limit the 16-bit entry would
    // wrap.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[65535], 65535);
    // Smooth through three points: ends held, middle on the curve.
    RasterLUTPoints16(Points({{10000, 5000}, {30000, 40000}, {50000, 45000}}), table.data(), 1, 1.0);
    // Written as 65535 - input, the index names the curve input being read. Input 0 lies before
    // the first point, and the smooth curve holds that point's output, 5000.
    EXPECT_EQ(table[65535 - 0], 65535 - 5000);
    EXPECT_EQ(table[65535 - 65535], 65535 - 45000);
    EXPECT_EQ(table[65535 - 30000], 65535 - 40000);
    // Linear: outside the points the reading is 0.
    RasterLUTPoints16(Points({{10000, 5000}, {50000, 45000}}), table.data(), 1, 1.0);
    EXPECT_EQ(table[65535], 65535);
    // Input 30000 is halfway between the points, so the reading is halfway between 5000 and 45000,
    // which is 25000.
    EXPECT_EQ(table[65535 - 30000], 65535 - 25000);
}

TEST(RasterLUTPoints, EightBitTables)
{
    uint8_t table[256];
    RasterLUTPoints8(Points({{0, 0}, {65535, 65535}}), table, 0, 1.0);
    for (int j = 0; j < 256; ++j)
        ASSERT_EQ(table[j], 255 - j) << j;
    // Values reduce to bytes with v / 257 + 0.5.
    RasterLUTPoints8(Points({{0, 128}, {65535, 128}}), table, 0, 1.0);
    EXPECT_EQ(table[0], 0);
    RasterLUTPoints8(Points({{0, 129}, {65535, 129}}), table, 0, 1.0);
    EXPECT_EQ(table[0], 1);
    RasterLUTPoints8(Points({{0, 0}, {32768, 60000}, {65535, 65535}}), table, 1, 1.0);
    EXPECT_EQ(table[255], 0);
    EXPECT_EQ(table[0], 255);
    // The middle point has output 60000, and 60000 / 257 + 0.5 is 233.96, which is cut to 233.
    EXPECT_EQ(table[255 - 128], 233);
}

TEST(MapChannelNumber, RemapRules)
{
    // The entries after the fourth are zero, as the rest of a partly initialised array is.
    const int32_t table[64] = {4, 9, 11, -1};
    // The last argument limits the remapping: 28 - 27 = 1 is above 0, so the number stays as it
    // is.
    EXPECT_EQ(MapChannelNumber(28, table, 0), 28);
    EXPECT_EQ(MapChannelNumber(9, table, 3), 9);
    // 28 - 27 = 1 is within 3, so the result is entry 1 of the table, 9.
    EXPECT_EQ(MapChannelNumber(28, table, 3), 9);
    EXPECT_EQ(MapChannelNumber(30, table, 3), -1); // 30 - 27 = 3 <= 3
    // 31 - 27 = 4 is just past the limit of 3, and 26 below lies under the remapped range, so both
    // come back unchanged.
    EXPECT_EQ(MapChannelNumber(31, table, 3), 31);
    EXPECT_EQ(MapChannelNumber(26, table, 3), 26);
}
