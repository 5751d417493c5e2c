/*
 * Builds small grey gradients in memory, turns them into GRT bytes through Save and reads them
 * back with ReadGrt, checking both the layout of the bytes and what the reader makes of them. Save
 * shows the order that writing needs: PrepareGrtSave fills the records first, then WriteGrt lays
 * out the file from the document and those records. The helpers at the top give pixels, raw header
 * values and a printable summary to compare. Later tests damage or alter chosen header bytes to
 * see what the reader refuses, drops or carries over into a second save.
 */
#include "plugins/storkgrt/GrtFile.h"

#include "platform/base/FileFormatError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tvrk::stork {
namespace {

// The top byte is widened to unsigned before its shift, because a value of 128 or more shifted by
// 24 would not fit a signed int.
int32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// Going through uint32_t gives negative values their two's complement bytes: -4 is stored as FC FF
// FF FF.
void PutLe32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

// Distinct rows and columns: no transposition or reversal can go unseen.
GrtDocument Gradient(int32_t width, int32_t height, int32_t dpi = 254)
{
    GrtDocument doc;
    doc.width = width;
    doc.height = height;
    // Resolutions are 16.16 fixed point, so 254 dpi becomes 254 * 65536 = 16646144, the number the
    // golden summary prints.
    doc.hRes = doc.vRes = dpi << 16;
    doc.pixels.resize(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            doc.pixels[size_t(y) * width + x] = uint8_t(x * 7 + y * 13 + (x * y) % 5);
    return doc;
}

// The noise source is made anew with its default start on every call. The golden comparison needs
// this, since the noise goes into the split of the data offset and so into the bytes.
std::vector<uint8_t> Save(const GrtDocument& doc)
{
    GrtSaveRecords records;
    PrepareGrtSave(doc, records);
    GrtOffsetNoise noise;
    return WriteGrt(doc, records, noise);
}

// A file that cannot be opened gives an empty vector and no error, so the caller has to check for
// that.
std::vector<uint8_t> Load(const std::string& name)
{
    std::ifstream in(std::string(TVRK_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Checksum(const std::vector<uint8_t>& bytes)
{
    uint32_t a = 1, b = 0; // Adler-32
    for (uint8_t v : bytes) {
        // Reducing at every byte keeps both sums far below 32 bits. A single byte 7 gives a = 8
        // and b = 8, so 0x00080008; b also depends on the order of the bytes.
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// The text is compared literally with the golden one, so its format must not change alone. The
// document must hold an Hgrt resource, as the header is read straight from its bytes.
std::string Describe(const GrtDocument& doc)
{
    std::ostringstream out;
    out << doc.width << "x" << doc.height << " res " << doc.hRes << "/" << doc.vRes << " pixels " << std::hex
        << Checksum(doc.pixels) << std::dec << "\n";
    for (size_t i = 0; i < doc.resources.size(); ++i)
        out << (4000 + i) << " " << doc.resources[i].type << " " << doc.resources[i].bytes.size() << "\n";
    const GrtFileHeader header(doc.Find("Hgrt")->bytes.data());
    out << "lines " << header.LineCount() << "x" << header.LineLength() << " drop " << header.Drop()
        << " data " << header.DataOffset() << " raster " << header.RasterOffset() << " output "
        << header.OutputOffset() << " flags " << header.RasterFlags() << "/" << header.OutputFlags() << "\n";
    return out.str();
}

TEST(GrtFile, LinesAreDocumentColumnsFromTheBottomAndReadBackUnchanged)
{
    const GrtDocument doc = Gradient(100, 200);
    const std::vector<uint8_t> file = Save(doc);
    // 23780 bytes precede the pixels, and the raster and output-data blocks of 256 bytes each
    // follow them: 44292 bytes in all.
    ASSERT_EQ(file.size(), size_t(23780 + 100 * 200 + 256 + 256));
    const GrtFileHeader header(file.data());
    EXPECT_EQ(header.LineCount(), 100);
    EXPECT_EQ(header.LineLength(), 200);
    EXPECT_EQ(header.DataOffset(), 23780);
    EXPECT_EQ(header.RasterOffset(), 23780 + 20000);
    EXPECT_EQ(header.OutputOffset(), 23780 + 20000 + 256);
    // Line x starts at 23780 + x * 200 and runs upwards from the bottom row. For x = 1 and k = 0,
    // byte 23980 must equal pixel 199 * 100 + 1 = 19901.
    for (int32_t x : {0, 1, 99})
        for (int32_t k : {0, 1, 199})
            EXPECT_EQ(file[23780 + size_t(x) * 200 + k], doc.pixels[size_t(199 - k) * 100 + x])
                << x << "," << k;
    // The header's 256 bytes and 22500 more, the size of a 150 by 150 preview, end at 22756; the
    // 1024 bytes from there to the pixel data must be zero.
    for (size_t i = 256 + 22500; i < 23780; ++i)
        ASSERT_EQ(file[i], 0);

    const GrtDocument back = ReadGrt(file.data(), file.size());
    EXPECT_EQ(back.width, 100);
    EXPECT_EQ(back.height, 200);
    EXPECT_EQ(back.pixels, doc.pixels);
    ASSERT_EQ(back.resources.size(), 4u);
    // The order matters because resources are numbered from 4000 by their position.
    const char* order[] = {"Hgrt", "Hrsd", "Hsep", "Rapp"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(back.resources[i].type, order[i]);
    // Reading validated the output data it keeps.
    EXPECT_TRUE(CSTK_SEP_Header(back.Find("Hsep")->bytes.data()).Validated());
}

TEST(GrtFile, GoldenFixtureIsWhatTheWriterMakesAndReadsAsPrinted)
{
    const std::vector<uint8_t> golden = Load("gradient-7x5.grt");
    ASSERT_FALSE(golden.empty());
    // Comparing bytes pins the writer, and the summary below pins the reader, so an error made
    // alike in both still shows. The offsets follow from the size: 23780 + 7 * 5 = 23815, and 256
    // more is 24071.
    EXPECT_EQ(Save(Gradient(7, 5)), golden);
    EXPECT_EQ(Describe(ReadGrt(golden.data(), golden.size())),
              "7x5 res 16646144/16646144 pixels 59bf06a0\n"
              "4000 Hgrt 256\n4001 Hrsd 256\n4002 Hsep 256\n4003 Rapp 32\n"
              "lines 7x5 drop 0 data 23780 raster 23815 output 24071 flags 2/5\n");
}

TEST(GrtFile, ResolutionsAreDotsPerMetre)
{
    // A metre is 1 / 0.0254 inches, so 11811 * 0.0254 = 299.9994. The file holds whole dots per
    // metre, which is why 300 dpi does not come back exactly.
    EXPECT_NEAR(GrtDotsPerMetreToFixedDpi(11811) / 65536.0, 299.9994, 1e-4);
    EXPECT_EQ(GrtFixedDpiToDotsPerMetre(300 << 16), 11811);
    const std::vector<uint8_t> file = Save(Gradient(3, 3, 300));
    EXPECT_EQ(GrtFileHeader(file.data()).ResolutionX(), 11811);
}

TEST(GrtFile, DropAndRepeatRecord)
{
    struct Case
    {
        int32_t height, drop;
        int16_t num, den;
    };
    // Half the height is the fraction 1/2, and no drop or a full height is 1/1. With a denominator
    // of 0 the numerator is the offset itself, counted from the other end: drop 250 gives 1000 -
    // 250 = 750. Drop 1250 is first reduced to 250 and gives the same record.
    for (const Case c : {Case{1000, 0, 1, 1}, Case{1000, 500, 1, 2}, Case{1000, 250, 750, 0},
                         Case{1000, 1000, 1, 1}, Case{1000, 1250, 750, 0}}) {
        SCOPED_TRACE(c.drop);
        const Rapport r = GrtDropToRapport(10, c.height, c.drop);
        EXPECT_EQ(r.offsetNum, c.num);
        EXPECT_EQ(r.offsetDen, c.den);
        EXPECT_EQ(r.tileType, 0);
        EXPECT_EQ(r.extentV, c.height);
        EXPECT_EQ(r.extentH, 10);
        const auto back = GrtRapportFromBytes(GrtRapportBytes(r));
        ASSERT_TRUE(back);
        EXPECT_EQ(GrtDropFromRapport(*back, c.height), c.drop % c.height);
    }
    Rapport quarter = GrtDropToRapport(10, 1000, 0);
    // The record now says 1/4, an offset of 250 rows, and the drop is the remainder: 1000 - 250 =
    // 750.
    quarter.offsetDen = 4;
    EXPECT_EQ(GrtDropFromRapport(quarter, 1000), 750);
    // The fraction counts only for tile type 0; with type 1 the same record gives no drop.
    quarter.tileType = 1;
    EXPECT_EQ(GrtDropFromRapport(quarter, 1000), 0);

    // A drop set through the document's record comes back from the file.
    GrtDocument doc = Gradient(8, 1000);
    Rapport half = GrtDropToRapport(8, 1000, 0);
    half.offsetDen = 2;
    doc.resources.push_back({"Rapp", GrtRapportBytes(half)});
    const std::vector<uint8_t> file = Save(doc);
    EXPECT_EQ(GrtFileHeader(file.data()).Drop(), 500);
    const GrtDocument back = ReadGrt(file.data(), file.size());
    EXPECT_EQ(CSTK_SEP_Header(back.Find("Hsep")->bytes.data()).Drop(), 500);
    const auto rapp = GrtRapportFromBytes(back.Find("Rapp")->bytes);
    EXPECT_EQ(rapp->offsetNum, 1);
    EXPECT_EQ(rapp->offsetDen, 2);
}

TEST(GrtFile, WithoutOptionalBlocksOnlyTheHeaderAndRepeatAreKept)
{
    std::vector<uint8_t> file = Save(Gradient(4, 6));
    // With these four header bytes zero, the reader leaves out Hrsd and Hsep although their blocks
    // are still in the file.
    file[30] = file[31] = file[34] = file[35] = 0;
    const GrtDocument doc = ReadGrt(file.data(), file.size());
    ASSERT_EQ(doc.resources.size(), 2u);
    EXPECT_EQ(doc.resources[0].type, "Hgrt");
    EXPECT_EQ(doc.resources[1].type, "Rapp");
}

TEST(GrtFile, ASecondSaveKeepsTheHeaderBytesTheWriterDoesNotOwn)
{
    std::vector<uint8_t> file = Save(Gradient(5, 9));
    std::vector<size_t> foreign;
    // Left out are the bytes the writer sets anew: sizes and offsets in 0 to 23 and 100 to 115,
    // and the four that decide whether the optional blocks are read.
    for (size_t i = 24; i < 100; ++i)
        if (i != 30 && i != 31 && i != 34 && i != 35)
            foreign.push_back(i);
    for (size_t i = 116; i < 256; ++i)
        foreign.push_back(i);
    for (size_t i : foreign)
        file[i] = uint8_t(i * 31 + 7);
    const GrtDocument doc = ReadGrt(file.data(), file.size());
    // The altered bytes travel in the Hgrt resource that ReadGrt kept, from which the second save
    // takes its header.
    const std::vector<uint8_t> again = Save(doc);
    for (size_t i : foreign)
        ASSERT_EQ(again[i], file[i]) << i;
    EXPECT_EQ(ReadGrt(again.data(), again.size()).pixels, doc.pixels);
}

TEST(GrtFile, BrokenFilesFailCleanlyNamingWhatIsWrong)
{
    const std::vector<uint8_t> good = Save(Gradient(3, 4));
    // Every truncation: the output-data block ends the file.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(ReadGrt(good.data(), n), base::FileFormatError) << n;

    struct Case
    {
        const char* name;
        size_t at;
        int32_t value;
        const char* says;
    };
    // Each value replaces four header bytes: 4 is the line count, 8 the line length, 108 and 112
    // the block offsets, and a change at 0 moves the data offset. An offset of size - 255 leaves
    // the 256-byte raster block one byte short.
    const Case cases[] = {
        {"no lines", 4, 0, "line count 0"},
        {"too many lines", 4, 40000, "line count 40000"},
        {"negative line length", 8, -1, "line length -1"},
        {"raster past the end", 108, int32_t(good.size()) - 255, "raster block"},
        {"negative output offset", 112, -4, "output-data block"},
        {"data past the end", 0, 0x7FFF0000, "pixel lines"},
        {"data before the file", 0, -100000, "pixel lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        PutLe32(bad, c.at, c.value);
        // A plain try block is used because the message is checked too: it must name the damaged
        // part.
        try {
            ReadGrt(bad.data(), bad.size());
            ADD_FAILURE() << "read";
        } catch (const base::FileFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Le32(good, 4), 3);
}

TEST(GrtFile, PreviewIsUprightAndTakesASampleEachWayHoweverThin)
{
    const GrtDocument square = Gradient(150, 150);
    const auto same = MakeGrtPreview(square);
    EXPECT_TRUE(std::equal(same.begin(), same.end(), square.pixels.begin()));

    const GrtDocument wide = Gradient(300, 100);
    const auto half = MakeGrtPreview(wide);
    // 300 columns fit into 150 with a step of 2, used both ways, so preview column 20, row 10
    // comes from column 40, row 20. The 100 rows fill only 50, which leaves row 60 black.
    EXPECT_EQ(half[10 * 150 + 20], wide.pixels[20 * 300 + 40]);
    EXPECT_EQ(half[60 * 150 + 20], 0); // below the image: black

    GrtDocument thin = Gradient(400, 2);
    const auto strip = MakeGrtPreview(thin);
    // Here the step of 2 leaves a single row, and column 5 comes from column 10.
    EXPECT_EQ(strip[0 * 150 + 5], thin.pixels[5 * 2]);
    EXPECT_EQ(strip[1 * 150 + 5], 0);

    const std::vector<uint8_t> file = Save(thin);
    EXPECT_EQ(ReadGrt(file.data(), file.size()).pixels, thin.pixels);
}

TEST(GrtFile, WriterRefusesSizesItCannotStore)
{
    GrtDocument doc = Gradient(2, 2);
    doc.width = 40000;
    GrtSaveRecords records;
    // This call stands outside the EXPECT_THROW: preparing must accept the size, and the refusal
    // belongs to WriteGrt.
    PrepareGrtSave(doc, records);
    GrtOffsetNoise noise;
    EXPECT_THROW(WriteGrt(doc, records, noise), std::invalid_argument);
}

TEST(GrtFileHeader, SplitDataOffsetSumsToTheOffset)
{
    // Each round draws new noise, so the parts may differ, but their sum must stay 23780.
    GrtOffsetNoise noise(7);
    for (int i = 0; i < 50; ++i) {
        GrtFileHeader h;
        h.SplitDataOffset(23780, noise);
        EXPECT_EQ(h.DataOffset(), 23780);
    }
    // Two sources with the same seed must run in step, within 0 to 32767, or saved files could not
    // be reproduced.
    GrtOffsetNoise a(3), b(3);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = a.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        ASSERT_EQ(v, b.Next());
    }
}

} // namespace
} // namespace tvrk::stork
