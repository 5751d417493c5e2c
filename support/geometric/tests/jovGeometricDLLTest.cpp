/*
 * Drives the C functions for curve maps through real handles and checks the exact codes, counts
 * and table values they give back. A handle starts from an empty map, XML text or a file, goes
 * through query, edit, raster and save calls, and is freed by a small owner type when its scope
 * ends. Files live at paths supplied by the fixture and are made by saving a map or by writing
 * bytes and records. Points, XML text and raster tables share one pattern: a null data pointer
 * asks for the size, which a second call can take as its capacity.
 */
#include "support/geometric/jovGeometricDLL.h"

#include "libs/geometric/NCurveLUT.h"
#include "libs/geometric/tests/RecordFileFixture.h"
#include "libs/utilities/NString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A handle freed at the end of a test.
struct Handle
{
    // Owned by this object. It may be null after a failed load, and the delete call accepts that.
    NCurve* h;
    explicit Handle(NCurve* handle) : h(handle) {}
    // The delete call takes the address of the handle, not the handle itself.
    ~Handle() { jovGE_DeleteCurveMap(&h); }
    // A copy would hold the same pointer, and the two destructors would delete one map twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// Three points, so a capacity of 2 is one short and 4 has room to spare. The text is already in
// the form the library writes, so it can be compared with its own output.
const char* const kThreePoints = "<Curve>0,0;128,140;255,255</Curve>";

// Makes a raster table of the size the depth needs: 65536 entries for 16, 256 for any other value.
// The -7 filling lies below every level the tests expect, so an entry left unwritten fails its
// check.
std::vector<int> Table(int depth)
{
    return std::vector<int>(depth == 16 ? 65536 : 256, -7);
}

} // namespace

using jovGeometricDLLTest = RecordFileTest;

// The contract's edge cases as one table: a call on a fresh handle and the code it returns.
TEST_F(jovGeometricDLLTest, StatusCodesOfTheContract)
{
    // One row of the table: the call runs on a handle of its own and must return exactly the
    // expected number.
    struct Case
    {
        // Printed when the row fails, since all rows share one EXPECT line.
        const char* what;
        std::function<int(NCurve*)> call;
        int expected;
    };
    // These are static because the lambdas capture nothing and can still name static locals. The
    // fourth entry is spare room for the row that passes a capacity of 4.
    static int inputs[4] = {0, 128, 255, 0};
    static int outputs[4] = {0, 140, 255, 0};
    // Large enough for depth 16, so no row can fail for want of room in the table.
    static std::vector<int> table(65536);
    const std::vector<Case> cases = {
        {"points: null arrays ask the count",
         [](NCurve* h) {
             unsigned count = 0;
             // Status and count are folded into one number: status 0 with 3 points gives 0 * 10 +
             // 3 = 3, while status -1 with the same count would give -7.
             return jovGE_GetPointsCurve(h, 0, nullptr, nullptr, &count) * 10 + static_cast<int>(count);
         },
         3},
        {"points: a count one short",
         [](NCurve* h) {
             // With both arrays given, count is their capacity; 2 is too small for the three
             // points.
             unsigned count = 2;
             return jovGE_GetPointsCurve(h, 0, inputs, outputs, &count);
         },
         -109},
        {"points: a missing curve",
         [](NCurve* h) {
             // A capacity of 4 would hold the curve's three points, so -109 here comes from index
             // 5 and not from a lack of room.
             unsigned count = 4;
             return jovGE_GetPointsCurve(h, 5, inputs, outputs, &count);
         },
         -109},
        {"set points: a null array",
         [](NCurve* h) { return jovGE_SetPointsCurve(h, 0, nullptr, outputs, 3); }, -109},
        {"set points: a negative count",
         [](NCurve* h) { return jovGE_SetPointsCurve(h, 0, inputs, outputs, -1); }, -109},
        {"set points: a missing curve",
         [](NCurve* h) { return jovGE_SetPointsCurve(h, 9, inputs, outputs, 3); }, -109},
        {"push back",
         [](NCurve* h) { return jovGE_PushBackCurve(h, inputs, outputs, 3) * 10 + jovGE_CountCurves(h); }, 2},
        {"xml: a missing curve",
         [](NCurve* h) {
             // A missing curve is -3 for the XML text, unlike the -109 that the points and raster
             // calls give for the same mistake.
             unsigned size = 0;
             return jovGE_GetXMLCurve(h, 3, nullptr, &size);
         },
         -3},
        {"raster: depth 12 with a size",
         [](NCurve* h) {
             unsigned size = 0;
             return jovGE_RasterCurve(h, 0, 12, nullptr, &size);
         },
         -109},
        {"raster: depth 12 with a table",
         [](NCurve* h) { return jovGE_RasterCurve(h, 0, 12, table.data(), nullptr); }, -109},
        {"raster: depth 8 size query",
         [](NCurve* h) {
             unsigned size = 0;
             // The factor 100000 is larger than either table size, so a non-zero status can't be
             // mistaken for a size: 0 * 100000 + 256 = 256, but status -1 would give -99744.
             return jovGE_RasterCurve(h, 0, 8, nullptr, &size) * 100000 + static_cast<int>(size);
         },
         256},
        {"raster: depth 16 size query",
         [](NCurve* h) {
             unsigned size = 0;
             return jovGE_RasterCurve(h, 0, 16, nullptr, &size) * 100000 + static_cast<int>(size);
         },
         65536},
        {"raster: a missing curve",
         [](NCurve* h) { return jovGE_RasterCurve(h, 4, 8, table.data(), nullptr); }, -109},
        {"type: point curves", [](NCurve* h) { return jovGE_GetCurveType(h); }, 0},
        {"ids: every point curve is -1",
         [](NCurve* h) {
             // The map has one curve and the array three slots. Only the first slot becomes -1 and
             // the others keep their 5, which gives -100 + 50 + 5 = -45.
             int ids[3] = {5, 5, 5};
             jovGE_GetCurvesID(h, ids, 3);
             return ids[0] * 100 + ids[1] * 10 + ids[2];
         },
         -100 + 50 + 5},
    };
    for (const Case& c : cases) {
        // Each row gets a new map, because the push-back row adds a curve and would change the
        // counts seen by later rows.
        Handle handle(jovGE_LoadCurveMapFromXML(kThreePoints));
        ASSERT_NE(handle.h, nullptr);
        EXPECT_EQ(c.call(handle.h), c.expected) << c.what;
    }

    // A null handle: -1 everywhere, nothing for the IDs, and deletion leaves it null.
    int ids[1] = {42};
    unsigned size = 0;
    NCurve* none = nullptr;
    EXPECT_EQ(jovGE_SaveCurveMapToFile(nullptr, "x.acv"), -1);
    EXPECT_EQ(jovGE_CountCurves(nullptr), -1);
    EXPECT_EQ(jovGE_GetPointsCurve(nullptr, 0, nullptr, nullptr, &size), -1);
    EXPECT_EQ(jovGE_SetPointsCurve(nullptr, 0, inputs, outputs, 1), -1);
    EXPECT_EQ(jovGE_PushBackCurve(nullptr, inputs, outputs, 1), -1);
    EXPECT_EQ(jovGE_GetXMLCurve(nullptr, 0, nullptr, &size), -1);
    EXPECT_EQ(jovGE_RasterCurve(nullptr, 0, 8, nullptr, &size), -1);
    EXPECT_EQ(jovGE_GetCurveType(nullptr), -1);
    // This call returns no status, so the untouched 42 is the only sign that a null handle was
    // ignored.
    jovGE_GetCurvesID(nullptr, ids, 1);
    EXPECT_EQ(ids[0], 42);
    jovGE_DeleteCurveMap(&none);
    EXPECT_EQ(none, nullptr);
    // The address itself may be null too, not just the handle it points to.
    jovGE_DeleteCurveMap(nullptr);
}

TEST_F(jovGeometricDLLTest, PointsTravelAsTwoArraysOfSixteenBitHalves)
{
    Handle handle(jovGE_CreateCurveMap());
    ASSERT_NE(handle.h, nullptr);
    EXPECT_EQ(jovGE_CountCurves(handle.h), 0);
    // The values sit at and beyond the signed 16-bit range. -1 and -32768 fit and come back
    // unchanged, 70000 - 65536 leaves 4464, and 65535 is 0xFFFF, which reads as -1 when signed.
    const int in[3] = {0, 70000, -1};
    const int out[3] = {-32768, 65535, 200};
    ASSERT_EQ(jovGE_PushBackCurve(handle.h, in, out, 3), 0);
    unsigned count = 0;
    // First call of the pair: null arrays, so only the count is filled in. The same variable then
    // serves as the capacity of the second call.
    ASSERT_EQ(jovGE_GetPointsCurve(handle.h, 0, nullptr, nullptr, &count), 0);
    ASSERT_EQ(count, 3u);
    int gotIn[3] = {};
    int gotOut[3] = {};
    ASSERT_EQ(jovGE_GetPointsCurve(handle.h, 0, gotIn, gotOut, &count), 0);
    EXPECT_EQ(count, 3u);
    // 70,000 keeps its low 16 bits (4,464); 65,535 comes back sign-extended.
    EXPECT_EQ(std::vector<int>(gotIn, gotIn + 3), (std::vector<int>{0, 4464, -1}));
    EXPECT_EQ(std::vector<int>(gotOut, gotOut + 3), (std::vector<int>{-32768, -1, 200}));

    const int in2[2] = {10, 20};
    const int out2[2] = {30, 40};
    // Setting points replaces the whole curve, here three points by two, and does not merge them.
    ASSERT_EQ(jovGE_SetPointsCurve(handle.h, 0, in2, out2, 2), 0);
    // A capacity equal to the number of points is enough. Had the old third point survived, 2
    // would be one short and the call would return -109.
    unsigned exact = 2;
    ASSERT_EQ(jovGE_GetPointsCurve(handle.h, 0, gotIn, gotOut, &exact), 0);
    EXPECT_EQ(gotIn[1], 20);
    EXPECT_EQ(gotOut[1], 40);
}

TEST_F(jovGeometricDLLTest, XMLTextWithItsSizeQuery)
{
    Handle handle(jovGE_LoadCurveMapFromXML(kThreePoints));
    ASSERT_NE(handle.h, nullptr);
    unsigned size = 0;
    ASSERT_EQ(jovGE_GetXMLCurve(handle.h, 0, nullptr, &size), 0);
    const std::string expected = "<Curve>0,0;128,140;255,255</Curve>";
    // The size includes the terminating zero: the text has 34 characters, so 35 is reported.
    ASSERT_EQ(size, expected.size() + 1);
    // Filled with 'x' so that the final zero can only come from the call.
    std::vector<char> exact(size, 'x');
    ASSERT_EQ(jovGE_GetXMLCurve(handle.h, 0, exact.data(), &size), 0);
    EXPECT_EQ(std::string(exact.data()), expected);
    EXPECT_EQ(exact.back(), '\0');
    // One byte short is refused as a whole: the first character is still 'x', so no cut-off text
    // was written.
    std::vector<char> shortBuffer(size - 1, 'x');
    unsigned shortSize = size - 1;
    EXPECT_EQ(jovGE_GetXMLCurve(handle.h, 0, shortBuffer.data(), &shortSize), -109);
    EXPECT_EQ(shortBuffer[0], 'x');

    // The text reads back as the same curve; a set of curves counts each one.
    Handle again(jovGE_LoadCurveMapFromXML(exact.data()));
    // The handle is not checked for null first, as a failed load would show here as a count of -1.
    EXPECT_EQ(jovGE_CountCurves(again.h), 1);
    Handle set(jovGE_LoadCurveMapFromXML("<Set><Curves><A>0,0;255,255</A><B>0,255;255,0</B></Curves></Set>"));
    EXPECT_EQ(jovGE_CountCurves(set.h), 2);

    // Not XML at all: null. XML without points: a handle with one empty curve.
    EXPECT_EQ(jovGE_LoadCurveMapFromXML("not < xml"), nullptr);
    EXPECT_EQ(jovGE_LoadCurveMapFromXML(nullptr), nullptr);
}

TEST_F(jovGeometricDLLTest, RasterTablesOfBothDepths)
{
    // The points start at 64 and end at 192, which leaves table entries on both sides that no pair
    // of points covers.
    Handle handle(jovGE_LoadCurveMapFromXML("<Curve>64,10;192,250</Curve>"));
    std::vector<int> t8 = Table(8);
    ASSERT_EQ(jovGE_RasterCurve(handle.h, 0, 8, t8.data(), nullptr), 0);
    // Held at the first point's output below it and the last point's above it.
    EXPECT_EQ(t8[0], 10);
    // 63 is the last entry before the first point at 64.
    EXPECT_EQ(t8[63], 10);
    EXPECT_EQ(t8[255], 250);
    // 128 lies halfway between the two points. Only the open range is checked, so the test does
    // not fix the shape of the curve between them.
    EXPECT_GT(t8[128], 10);
    EXPECT_LT(t8[128], 250);
    std::vector<int> t16 = Table(16);
    unsigned size = 0;
    // Table and size may be passed together: the table is filled and the size is reported in the
    // same call.
    ASSERT_EQ(jovGE_RasterCurve(handle.h, 0, 16, t16.data(), &size), 0);
    EXPECT_EQ(size, 65536u);
    // Levels scaled by 257 at depth 16.
    EXPECT_EQ(t16[0], 10 * 257);
    // The factor 257 maps the full 8-bit range on the full 16-bit one, as 255 * 257 = 65535; here
    // 250 gives 64250.
    EXPECT_EQ(t16[65535], 250 * 257);
}

TEST_F(jovGeometricDLLTest, PointCurvesSavedAndReloaded)
{
    Handle handle(
        jovGE_LoadCurveMapFromXML("<S><Curves><C>0,0;100,120;255,255</C><C>0,255;255,0</C></Curves></S>"));
    ASSERT_EQ(jovGE_CountCurves(handle.h), 2);
    const std::string path = PathOf("two.acv");
    ASSERT_EQ(jovGE_SaveCurveMapToFile(handle.h, path.c_str()), 0);
    Handle back(jovGE_LoadCurveMapFromFile(path.c_str()));
    ASSERT_NE(back.h, nullptr);
    ASSERT_EQ(jovGE_CountCurves(back.h), 2);
    for (int c = 0; c < 2; ++c) {
        // Eight slots are more than the longest curve's three points. The arrays are not
        // initialised, so only the first count entries may be compared.
        int a[8];
        int b[8];
        int x[8];
        int y[8];
        unsigned n = 8;
        unsigned m = 8;
        unsigned count = 0;
        // The count is asked of the reloaded map, and it bounds the comparisons below.
        ASSERT_EQ(jovGE_GetPointsCurve(back.h, c, nullptr, nullptr, &count), 0);
        ASSERT_EQ(jovGE_GetPointsCurve(handle.h, c, a, b, &n), 0);
        ASSERT_EQ(jovGE_GetPointsCurve(back.h, c, x, y, &m), 0);
        EXPECT_EQ(std::vector<int>(a, a + count), std::vector<int>(x, x + count)) << c;
        EXPECT_EQ(std::vector<int>(b, b + count), std::vector<int>(y, y + count)) << c;
    }
    EXPECT_EQ(jovGE_CurvesCount(path.c_str()), 2);
    std::vector<int> table = Table(16);
    // Curve numbers start at 0, so 1 is the falling curve, whose first entry is the top level
    // 65535. Number 2 is past the end and gives -1. The table has 65536 entries, as this call
    // takes no depth.
    EXPECT_EQ(jovGE_ReadCurve(path.c_str(), 1, table.data()), 0);
    EXPECT_EQ(table[0], 255 * 257);
    EXPECT_EQ(jovGE_ReadCurve(path.c_str(), 2, table.data()), -1);

    // Extensions: ".lut" is another kind (-3); ".xml" writes nothing (0).
    EXPECT_EQ(jovGE_SaveCurveMapToFile(handle.h, PathOf("two.lut").c_str()), -3);
    EXPECT_EQ(jovGE_SaveCurveMapToFile(handle.h, PathOf("two.xml").c_str()), 0);
    // The return code alone does not prove that a file was written: the .xml save gave 0.
    EXPECT_FALSE(std::filesystem::exists(PathOf("two.xml")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("two.lut")));
}

TEST_F(jovGeometricDLLTest, FilesOfNoKindAndMissingFiles)
{
    const std::string text = PathOf("notes.txt");
    Put(text, {'a', 'b'});
    Handle handle(jovGE_LoadCurveMapFromFile(text.c_str()));
    // Content that isn't recognised still gives a handle, unlike a missing file, which gives null.
    ASSERT_NE(handle.h, nullptr);
    EXPECT_EQ(jovGE_CountCurves(handle.h), 0);
    // Type -1 is also the answer for a null handle. The curve count tells them apart: 0 here, -1
    // for null.
    EXPECT_EQ(jovGE_GetCurveType(handle.h), -1);
    EXPECT_EQ(jovGE_SaveCurveMapToFile(handle.h, PathOf("out.acv").c_str()), -2);
    std::vector<int> table = Table(8);
    EXPECT_EQ(jovGE_RasterCurve(handle.h, 0, 8, table.data(), nullptr), -109);
    unsigned size = 0;
    EXPECT_EQ(jovGE_GetXMLCurve(handle.h, 0, nullptr, &size), -2);
    // The count by path makes the same distinction: 0 for a file of no known kind, -1 for one that
    // can't be opened.
    EXPECT_EQ(jovGE_CurvesCount(text.c_str()), 0);

    const std::string missing = PathOf("missing.acv");
    EXPECT_EQ(jovGE_LoadCurveMapFromFile(missing.c_str()), nullptr);
    EXPECT_EQ(jovGE_ReadCurve(missing.c_str(), 0, table.data()), -1);
    EXPECT_EQ(jovGE_CurvesCount(missing.c_str()), -1);
}

TEST_F(jovGeometricDLLTest, LookupTableMapsFromRecordFiles)
{
    const auto header = RecordData().Name("Press").I32(0).F64(250.0).I32(2);
    // The number written first in the channel record is what comes back later as the curve's ID.
    const auto channel = [](int32_t number) { return RecordData().I32(number).Zeros(20).F64(100.0); };
    const auto point = [](uint32_t in, uint32_t out) {
        return RecordData().I32(static_cast<int32_t>(in)).I32(static_cast<int32_t>(out));
    };
    // The points after each channel record belong to that channel. The first curve rises and the
    // second falls, so swapped curves would not pass the comparison below.
    const std::string path = Write("press.LUT", 1,
                                   {{8, 0, header},
                                    {7, 0, channel(1)},
                                    {2, 1, point(0, 0)},
                                    {2, 1, point(65535, 65535)},
                                    {7, 0, channel(2)},
                                    {2, 1, point(0, 65535)},
                                    {2, 1, point(65535, 0)}});
    Handle handle(jovGE_LoadCurveMapFromFile(path.c_str()));
    ASSERT_NE(handle.h, nullptr);
    EXPECT_EQ(jovGE_GetCurveType(handle.h), 1);
    ASSERT_EQ(jovGE_CountCurves(handle.h), 2);
    // Three slots for two curves: the last must keep its 9, as the call fills no more entries than
    // there are curves.
    int ids[3] = {9, 9, 9};
    jovGE_GetCurvesID(handle.h, ids, 3);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 9);
    // The tables are the lookup-table map's own.
    NCurveLUT map;
    ASSERT_EQ(map.LoadFromFile(path), 0);
    for (int c = 0; c < 2; ++c) {
        std::vector<int> table = Table(16);
        std::vector<int32_t> own(65536, -7);
        // Both sides rasterise the same file at 16 bits, one through the handle and one through
        // the class, and must agree in every entry.
        ASSERT_EQ(jovGE_RasterCurve(handle.h, c, 16, table.data(), nullptr), 0);
        ASSERT_TRUE(map.Raster16(own.data(), c));
        EXPECT_EQ(table, std::vector<int>(own.begin(), own.end())) << c;
    }
    // Edits are accepted and change nothing; a lookup-table map is never written.
    const int in[2] = {0, 1};
    EXPECT_EQ(jovGE_PushBackCurve(handle.h, in, in, 2), 0);
    // The push reported 0, so the unchanged count is what shows that nothing was added.
    EXPECT_EQ(jovGE_CountCurves(handle.h), 2);
    EXPECT_EQ(jovGE_SaveCurveMapToFile(handle.h, PathOf("copy.lut").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf("copy.lut")));
    // The reverse of a point-curve map, which accepts .acv and answers -3 to .lut.
    EXPECT_EQ(jovGE_SaveCurveMapToFile(handle.h, PathOf("copy.acv").c_str()), -3);
}

// A path's first bytes say how to read it: the UTF-8 mark, the UTF-16LE mark FF FE,
// or neither (plain UTF-8 here).
TEST_F(jovGeometricDLLTest, PathsWithAndWithoutByteOrderMarks)
{
    Handle source(jovGE_LoadCurveMapFromXML(kThreePoints));
    // The name holds a two-byte UTF-8 character, so a path decoded in the wrong encoding would
    // name a different file and fail to load.
    const std::string path = PathOf("t\xC3\xA9st.acv");
    ASSERT_EQ(jovGE_SaveCurveMapToFile(source.h, path.c_str()), 0);

    const std::string utf8Marked = "\xEF\xBB\xBF" + path;
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit : NString(path, NString::kEncodingUTF8).GetWString()) {
        // Low byte first, as UTF-16LE requires: the unit 0x00E9 becomes E9 00.
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    // A 16-bit string ends with two zero bytes, and std::string promises only one after its
    // contents.
    utf16.append(2, '\0');
    // The three spellings name one file, so each must load the same single curve.
    for (const std::string& bytes : {path, utf8Marked, utf16}) {
        Handle handle(jovGE_LoadCurveMapFromFile(bytes.c_str()));
        ASSERT_NE(handle.h, nullptr);
        EXPECT_EQ(jovGE_CountCurves(handle.h), 1);
        std::vector<int> table = Table(16);
        EXPECT_EQ(jovGE_ReadCurve(bytes.c_str(), 0, table.data()), 0);
    }
    // The count takes its path as UTF-8 text.
    EXPECT_EQ(jovGE_CurvesCount(path.c_str()), 1);
}
