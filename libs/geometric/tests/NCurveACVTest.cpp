/*
 * Checks how ACV curves are turned into lookup tables and how they are read from and written to
 * their big-endian image. Curves are built from input and output pairs in 0 to 255 terms, put into
 * an NCurveACV and rastered into tables of 256 or 65,536 entries. Tables are filled with a marker
 * value beforehand, so unwritten entries and writes outside the range show up. The stream tests
 * build images byte by byte, without the writer, so that cut and malformed images can be tried
 * too.
 */
#include "libs/geometric/NCurveACV.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Input comes first here, while the image stores the output first; Image makes the swap.
struct Point
{
    int16_t input;
    int16_t output;
};

NCurvePoints Curve(std::initializer_list<Point> points)
{
    NCurvePoints curve;
    // The input is the first argument for ACV curves. The LUT tests pass the output first.
    for (const Point& p : points)
        curve.push_back(MakeCurvePoint(p.input, p.output));
    return curve;
}

// A big-endian ACV image: version, count, then per curve (count, output, input ...).
std::string Image(int16_t version, const std::vector<std::vector<Point>>& curves)
{
    std::string bytes;
    auto put = [&](int16_t v) {
        // Goes through uint16_t so that a negative value is split by its bit pattern: -1 becomes
        // FF FF.
        bytes.push_back(static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(static_cast<uint16_t>(v) & 0xFF));
    };
    put(version);
    put(static_cast<int16_t>(curves.size()));
    for (const auto& curve : curves) {
        put(static_cast<int16_t>(curve.size()));
        for (const Point& p : curve) {
            put(p.output);
            put(p.input);
        }
    }
    return bytes;
}

// The 8-bit (256 entries) or 16-bit (65,536 entries) table of one curve.
std::vector<int32_t> Raster(const NCurvePoints& points, size_t entries)
{
    NCurveACV map;
    map.PushBack(points);
    // -99 is not a value these curves produce, so an entry the raster skipped stands out in the
    // comparisons.
    std::vector<int32_t> table(entries, -99);
    // The table size selects the raster, so a size other than 256 must be 65,536 or Raster16 would
    // run on a table of the wrong length.
    EXPECT_TRUE(entries == 256 ? map.Raster8(table.data(), 0) : map.Raster16(table.data(), 0));
    return table;
}

std::vector<int32_t> Raster8(const NCurvePoints& points)
{
    return Raster(points, 256);
}

std::vector<int32_t> Raster16(const NCurvePoints& points)
{
    return Raster(points, 65536);
}

} // namespace

TEST(NCurveACV, StraightCurveRasters)
{
    const NCurvePoints identity = Curve({{0, 0}, {255, 255}});
    const std::vector<int32_t> t8 = Raster8(identity);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t8[static_cast<size_t>(i)], i);
    // Single precision: some entries come out one below, the first at 259.
    const std::vector<int32_t> t16 = Raster16(identity);
    int first = -1;
    for (int i = 0; i < 65536; ++i) {
        const int32_t v = t16[static_cast<size_t>(i)];
        // One below is accepted but one above is not, because the value is truncated after a
        // single-precision calculation that can land just short of i.
        ASSERT_TRUE(v == i || v == i - 1) << i << " " << v;
        if (v == i - 1 && first < 0)
            first = i;
    }
    EXPECT_EQ(first, 259);
}

TEST(NCurveACV, RasterCases)
{
    // A single point fills both tables.
    for (int32_t v : Raster8(Curve({{128, 200}})))
        ASSERT_EQ(v, 200);
    // A curve value v becomes v * 257 in the 16-bit table, which takes 255 to exactly 65535.
    for (int32_t v : Raster16(Curve({{128, 200}})))
        ASSERT_EQ(v, 200 * 257);

    // A straight rise between two points, constant outside.
    const std::vector<int32_t> rise = Raster8(Curve({{64, 0}, {192, 255}}));
    for (int i = 0; i <= 64; ++i)
        EXPECT_EQ(rise[static_cast<size_t>(i)], 0) << i;
    for (int i = 192; i < 256; ++i)
        EXPECT_EQ(rise[static_cast<size_t>(i)], 255) << i;
    // The expected value repeats the calculation in single precision and truncates: entry 128 is
    // 64 * 255 / 128 = 127.5, giving 127.
    for (int i = 65; i < 192; ++i)
        EXPECT_EQ(rise[static_cast<size_t>(i)],
                  static_cast<int>(static_cast<float>(i - 64) * 255.0f / 128.0f))
            << i;

    const std::vector<int32_t> three = Raster8(Curve({{0, 0}, {128, 200}, {255, 255}}));
    // A straight line to (128, 200) would start 0, 1, 3, 4, 6, 7. The larger values show that
    // three points give a smooth curve bowed above that line.
    const int32_t start[] = {0, 1, 3, 5, 7, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(three[static_cast<size_t>(i)], start[i]) << i;
    const int32_t middle[] = {197, 198, 200, 200, 201};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(three[static_cast<size_t>(126 + i)], middle[i]) << 126 + i;
    // Truncation keeps these entries at 254 as the curve nears 255; only the end point itself
    // reaches it.
    for (int i = 250; i < 255; ++i)
        EXPECT_EQ(three[static_cast<size_t>(i)], 254) << i;
    EXPECT_EQ(three[255], 255);

    // Dipping below 0 after the second point is clamped.
    const std::vector<int32_t> dip = Raster8(Curve({{10, 255}, {50, 0}, {90, 128}, {200, 64}}));
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(dip[static_cast<size_t>(i)], 255) << i;
    for (int i = 50; i <= 57; ++i)
        EXPECT_EQ(dip[static_cast<size_t>(i)], 0) << i;
    for (int i = 200; i < 256; ++i)
        EXPECT_EQ(dip[static_cast<size_t>(i)], 64) << i;
}

TEST(NCurveACV, HostileCurvesStayInsideTheTable)
{
    // Inputs below 0 or above 255, a curve with repeated and descending inputs, and the limits of
    // int16_t. Used unchecked as table positions, such inputs would point outside the table.
    const NCurvePoints cases[] = {
        Curve({{-50, 10}, {100, 300}}),
        Curve({{200, 0}, {400, 255}}),
        Curve({{255, 0}, {0, 255}, {255, 0}, {0, 255}}),
        Curve({{-32768, -32768}, {32767, 32767}}),
    };
    for (const NCurvePoints& points : cases) {
        NCurveACV map;
        map.PushBack(points);
        // The table proper is entries 32 to 287, with 32 guard entries on each side. The value -7
        // lies outside 0 to 255, so it cannot be mistaken for a curve result.
        std::vector<int32_t> guarded(256 + 64, -7);
        EXPECT_TRUE(map.Raster8(guarded.data() + 32, 0));
        std::vector<int32_t> wide(65536 + 64, -7);
        EXPECT_TRUE(map.Raster16(wide.data() + 32, 0));
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(guarded[static_cast<size_t>(i)], -7);
            EXPECT_EQ(guarded[static_cast<size_t>(288 + i)], -7);
            EXPECT_EQ(wide[static_cast<size_t>(i)], -7);
            EXPECT_EQ(wide[static_cast<size_t>(65536 + 32 + i)], -7);
        }
        for (int i = 32; i < 288; ++i) {
            const int32_t v = guarded[static_cast<size_t>(i)];
            // An entry may be left unwritten for such curves, but a written one must lie in the
            // byte range.
            EXPECT_TRUE(v == -7 || (v >= 0 && v <= 255)) << v;
        }
    }
    // A curve without points and a bad index leave the table alone.
    NCurveACV map;
    map.PushBack({});
    std::vector<int32_t> table(256, 5);
    EXPECT_FALSE(map.Raster8(table.data(), 0));
    // The map holds one curve, so index 1 is just past the end.
    EXPECT_FALSE(map.Raster8(table.data(), 1));
    EXPECT_EQ(table[0], 5);
}

TEST(NCurveACV, ImagesAppendAndCutImagesKeepCompleteCurves)
{
    NCurveACV map;
    map.PushBack(Curve({{0, 0}, {255, 255}}));
    map.PushBack(Curve({{0, 255}, {255, 0}}));
    std::istringstream image(Image(1, {{{0, 10}, {255, 20}}}));
    // Loading adds to what the map holds: two curves are already there, so the one from the image
    // becomes index 2.
    EXPECT_EQ(map.LoadFromStream(image), 0);
    ASSERT_EQ(map.Count(), 3);
    NCurvePoints points;
    EXPECT_EQ(map.GetPoints(0, points), 0);
    EXPECT_EQ(points, Curve({{0, 0}, {255, 255}}));
    // Cleared before each reuse, so the comparison does not rest on whether GetPoints replaces or
    // appends.
    points.clear();
    EXPECT_EQ(map.GetPoints(2, points), 0);
    EXPECT_EQ(points, Curve({{0, 10}, {255, 20}}));
    EXPECT_EQ(map.GetPoints(-1, points), -1);
    EXPECT_EQ(map.GetPoints(3, points), -1);
    EXPECT_EQ(map.SetPoints(3, points), -1);

    // Every cut of a two-curve image: -1 and only the complete curves.
    const std::string full = Image(4, {{{0, 0}, {255, 255}}, {{0, 5}, {128, 9}, {255, 7}}});
    for (size_t cut = 0; cut < full.size(); ++cut) {
        NCurveACV partial;
        std::istringstream in(full.substr(0, cut));
        EXPECT_EQ(partial.LoadFromStream(in), -1) << cut;
        // The image header takes 4 bytes and the first curve 2 + 2 * 4 = 10, so that curve is
        // complete from 14 bytes on. The second ends only at byte 28, the full length, which the
        // loop does not reach.
        EXPECT_EQ(partial.Count(), cut >= 14 ? 1 : 0) << cut;
    }
    // A negative count is refused.
    NCurveACV negative;
    // Keeps the two version bytes and puts FF FF, a count of -1, in place of the real count.
    std::istringstream in(Image(4, {}).substr(0, 2) + std::string("\xFF\xFF", 2));
    EXPECT_EQ(negative.LoadFromStream(in), -1);
}

TEST(NCurveACV, FileRoundTripAndEquality)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tvrk-acv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    NCurveACV map;
    map.PushBack(Curve({{0, 0}, {64, 80}, {255, 255}}));
    map.PushBack(Curve({{10, -3}}));
    const std::string path = (dir / "curves.acv").string();
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before SaveToFile opens the same path. The image saved is only 4 + 14 + 6 = 24 bytes, so
        // leftovers of the old 100 would show in the file size.
        std::ofstream(path) << std::string(100, 'x'); // a longer old file is replaced whole
    }
    EXPECT_EQ(map.SaveToFile(path), 0);
    std::ostringstream expected;
    map.WriteStream(expected);
    EXPECT_EQ(std::filesystem::file_size(path), expected.str().size());
    // Version 4, then two curves. The explicit length is needed because the text starts with a
    // zero byte, which would otherwise end it.
    EXPECT_EQ(expected.str().substr(0, 4), std::string("\x00\x04\x00\x02", 4));

    NCurveACV read;
    EXPECT_EQ(read.LoadFromFile(path), 0);
    EXPECT_TRUE(read.IsEqual(map));
    EXPECT_FALSE(read.IsNotEqual(map));
    // Differs from the saved curve by one in a single output, the smallest change that equality
    // has to notice.
    read.SetPoints(1, Curve({{10, -4}}));
    EXPECT_FALSE(read.IsEqual(map));
    NCurveACV copy;
    copy.Assign(map);
    EXPECT_TRUE(copy.IsEqual(map));
    EXPECT_EQ(read.LoadFromFile((dir / "missing.acv").string()), -1);
    // The folder is not created on the way: saving into a missing one fails.
    EXPECT_EQ(map.SaveToFile((dir / "no-folder" / "x.acv").string()), -1);
    std::filesystem::remove_all(dir);
}
