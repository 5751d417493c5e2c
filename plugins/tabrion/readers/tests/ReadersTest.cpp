/*
 * Runs the PSD and TIFF readers over small files made in a temporary folder and compares header
 * values, palettes and rows with the image the file was made from. Reading follows one sequence:
 * open, read the header, prepare, fetch rows, finish. Refusals are checked by their codes: -50 for
 * a row, channel, key or size that does not fit, -36 for a file that cannot be opened or holds
 * broken data, -1 for something absent from the file, -4 for an unsupported colour mode. The TIFF
 * write side is tested by reading its output back.
 */
#include "plugins/tabrion/readers/CRWPSDFile.h"
#include "plugins/tabrion/readers/CRWTiffFile.h"
#include "plugins/tabrion/readers/fixtures/TabrionFixtures.h"

#include "libs/rapport/RepeatRecords.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace tvrk::tabrion {
namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// Gives a test its own folder, named by process id and test name, so that tests run in parallel
// processes cannot overwrite each other's files. The folder and whatever the test left in it go
// away in TearDown.
class TabrionReaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("tabrion-readers-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

// Every row of channel 0 against the image's indices (unpacking 4-bit samples).
void ExpectRows(CRWImageFile& reader, const IndexedImage& image, int bits, int16_t channel = 0)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller carries
    // on with its next check.
    ASSERT_EQ(reader.PrepareRead(), 0);
    for (int32_t r = 0; r < image.rows; ++r) {
        const uint8_t* row = nullptr;
        int32_t length = 0;
        ASSERT_EQ(reader.ReadRow(r, channel, &row, &length), 0) << "row " << r;
        // Rows are packed and rounded up to a byte: 17 columns of 4 bits give (68 + 7) / 8 = 9
        // bytes, the last one half used.
        ASSERT_EQ(length, (image.columns * bits + 7) / 8);
        for (int32_t c = 0; c < image.columns; ++c) {
            // Even columns sit in the high nibble and odd ones in the low nibble, so column 5 is
            // the low half of byte 2. The expected index is cut to 4 bits as well.
            const uint8_t v = bits == 8 ? row[c] : uint8_t((row[c / 2] >> (c % 2 == 0 ? 4 : 0)) & 15);
            ASSERT_EQ(v, image.index[size_t(r) * size_t(image.columns) + size_t(c)] & (bits == 8 ? 255 : 15))
                << r << "," << c;
        }
    }
    EXPECT_EQ(reader.FinishRead(), 0);
}

// Reads one fixed-size property. The size passed is that of T, so T has to match what the key
// holds: int16_t for "Chnl", int32_t for "Rows", double for "HRes". The key parameter takes
// exactly four characters and the terminator. On failure the test is marked failed and the code
// goes on with whatever value holds, zero unless the reader wrote to it.
template <class T> T Get(CRWImageFile& reader, const char (&key)[5])
{
    T value{};
    EXPECT_EQ(reader.GetProperty(FourCC(key), &value, int32_t(sizeof value)), 0) << key;
    return value;
}

// One image stored in several layouts has to read back the same, whichever sections precede the
// pixels and however the rows are coded.
TEST_F(TabrionReaders, PsdHeaderPaletteAndRowsRawAndRunLength)
{
    const IndexedImage image = Pattern(7, 13, 8);
    struct Case
    {
        const char* name;
        PsdOptions options;
        double resolution;
    };
    // With empty resources the header is still accepted and the resolution reads as 0. A colour
    // section of 800 bytes is longer than the 768 a palette of 256 RGB entries takes, so the
    // reader has to skip by the stored length to find what follows.
    const Case cases[] = {
        {"raw", {}, 150},
        {"run length", {.runLength = true}, 150},
        {"layers", {.runLength = true, .layerSection = true}, 150},
        {"empty resources", {.emptyResources = true}, 0},
        {"long colour section", {.colourModeLength = 800}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("a.psd"), WritePsd(image, c.options));
        CRWPSDFile psd(Path("a.psd"));
        ASSERT_EQ(psd.Open(1), 0);
        ASSERT_EQ(psd.ReadHeader(), 0);
        EXPECT_EQ(psd.Mode(), kModeIndexed);
        EXPECT_EQ(psd.Rows(), 7);
        EXPECT_EQ(psd.Columns(), 13);
        EXPECT_EQ(psd.Depth(), 8);
        EXPECT_EQ(psd.Channels(), 1);
        EXPECT_EQ(Get<int16_t>(psd, "Chnl"), 0); // the file's count stays the reader's own
        EXPECT_EQ(Get<double>(psd, "HRes"), c.resolution);
        EXPECT_EQ(psd.ClassOf(0), CRWPSDFile::ChannelClass::Color);
        // The green table is compared with palette[1]: the palette is stored as one table of 256
        // bytes per component.
        uint8_t lut[256];
        ASSERT_EQ(psd.GetProperty(FourCC("gLUT"), lut, 256), 0);
        EXPECT_EQ(0, std::memcmp(lut, image.palette[1], 256));
        ExpectRows(psd, image, 8);
    }
}

// Run-length rows of all channels share one sequence, channel after channel. With 5 rows, row 3 of
// channel 1 is scanline 5 + 3 = 8. The extra channel is expected to hold 255 throughout, so
// landing in channel 0 by mistake would show.
TEST_F(TabrionReaders, PsdRunLengthRowOfChannelOneIsScanlineRowsPlusR)
{
    IndexedImage image = Pattern(5, 9, 4);
    WriteFile(Path("b.psd"), WritePsd(image, {.runLength = true, .extraChannels = 1}));
    CRWPSDFile psd(Path("b.psd"));
    ASSERT_EQ(psd.Open(1), 0);
    ASSERT_EQ(psd.ReadHeader(), 0);
    EXPECT_EQ(psd.ClassOf(1), CRWPSDFile::ChannelClass::Extra);
    ASSERT_EQ(psd.PrepareRead(), 0);
    const uint8_t* row = nullptr;
    int32_t length = 0;
    ASSERT_EQ(psd.ReadRow(3, 1, &row, &length), 0);
    for (int32_t i = 0; i < length; ++i)
        EXPECT_EQ(row[i], 255);
    // Going back to channel 0 after channel 1 checks that rows need not be asked for in file
    // order. Row 3 starts at index 3 * 9 = 27.
    ASSERT_EQ(psd.ReadRow(3, 0, &row, &length), 0);
    EXPECT_EQ(0, std::memcmp(row, image.index.data() + 3 * 9, 9));
    // Row 5 of 5 and channel 2 of 2 are the first values past the end; both count from 0.
    EXPECT_EQ(psd.ReadRow(5, 0, &row, &length), -50);
    EXPECT_EQ(psd.ReadRow(0, 2, &row, &length), -50);
}

// A typed resource record: "8BIM", id, empty name, size, the type, then the payload.
std::vector<uint8_t> Typed(const char* type, int16_t id, const std::vector<uint8_t>& payload)
{
    // The id is big-endian. The two zeros after it are the empty name: a length byte of 0 and one
    // byte to make the field even.
    std::vector<uint8_t> r = {'8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id), 0, 0};
    // The size covers the four type characters as well as the payload, so a 10-byte payload is
    // stored as 14.
    const uint32_t size = uint32_t(4 + payload.size());
    for (int shift : {24, 16, 8, 0})
        r.push_back(uint8_t(size >> shift));
    r.insert(r.end(), type, type + 4);
    r.insert(r.end(), payload.begin(), payload.end());
    // Resource records start at even offsets. The padding byte is not counted in the size above.
    if (r.size() % 2)
        r.push_back(0);
    return r;
}

// The description can be stored as a 16-bit "Rapp" record or a wide "VRap" one; callers get the
// wide form from either. When both are present the wide one has to win.
TEST_F(TabrionReaders, PsdRepeatDescriptionFromVRapOrRapp)
{
    const IndexedImage image = Pattern(4, 4, 2);
    // The 16-bit record, big-endian: tile 0,0 .. 40,60 and origin (-3, 5).
    Rapport rapp{};
    rapp.tileType = 1;
    rapp.tileBottom = 40;
    rapp.tileRight = 60;
    rapp.originV = -3;
    rapp.originH = 5;
    VRapport wide{};
    // Widening comes before the byte swap: EndianRapport changes rapp in place, and the conversion
    // needs the fields in host order.
    rapport::Rapport2VRapport(&wide, &rapp);
    rapport::EndianRapport(&rapp);
    std::vector<uint8_t> rappBytes(sizeof rapp);
    std::memcpy(rappBytes.data(), &rapp, sizeof rapp);
    // Copied before swapping, so that wide keeps its host order and only the stored record becomes
    // big-endian.
    VRapport stored = wide;
    stored.tileRight = 61; // told apart from the widened one
    rapport::EndianVRapport(&stored);
    std::vector<uint8_t> vrapBytes(sizeof stored);
    std::memcpy(vrapBytes.data(), &stored, sizeof stored);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> resources;
        int16_t code;
        int32_t right;
    };
    std::vector<uint8_t> both = Typed("Rapp", 4000, rappBytes);
    const std::vector<uint8_t> vrap = Typed("VRap", 4000, vrapBytes);
    both.insert(both.end(), vrap.begin(), vrap.end());
    // In the second case the Rapp record stands ahead of the VRap one in the file, yet the
    // expected right edge is 61 from VRap, not 60. The choice therefore goes by type and not by
    // position.
    const Case cases[] = {
        {"Rapp only", Typed("Rapp", 4000, rappBytes), 0, 60},
        {"VRap first", both, 0, 61},
        {"none", {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("r.psd"), WritePsd(image, {.extraResources = c.resources}));
        CRWPSDFile psd(Path("r.psd"));
        ASSERT_EQ(psd.Open(1), 0);
        ASSERT_EQ(psd.ReadHeader(), 0);
        // First call with no buffer: it only reports the size needed, which the later call passes
        // back in.
        int32_t size = 0;
        ASSERT_EQ(psd.GetRepeatDescription(nullptr, &size), c.code);
        if (c.code != 0)
            continue;
        EXPECT_EQ(size, 520);
        VRapport got{};
        // One byte less than the 520 needed has to be refused with -108 instead of filling part of
        // the record.
        int32_t small = 519;
        EXPECT_EQ(psd.GetRepeatDescription(&got, &small), -108);
        ASSERT_EQ(psd.GetRepeatDescription(&got, &size), 0);
        EXPECT_EQ(got.tileRight, c.right);
        EXPECT_EQ(got.tileBottom, 40);
        EXPECT_EQ(got.originV, -3);
    }
}

// Covers a thumbnail that fits its resource, one whose stated size runs past it, and a file that
// has none; the last two give different codes.
TEST_F(TabrionReaders, PsdThumbnailIsReadWithinItsResource)
{
    const IndexedImage image = Pattern(4, 4, 2);
    // format 1, 8 x 6, row bytes 24, total 144, 3 compressed bytes, 24 bits, 1 plane.
    std::vector<uint8_t> body;
    // The numbers agree with each other: 8 pixels of 3 bytes make 24 to a row, and 6 rows make
    // 144. Six big-endian 32-bit values fill 24 bytes.
    for (uint32_t v : {1u, 8u, 6u, 24u, 144u, 3u})
        for (int shift : {24, 16, 8, 0})
            body.push_back(uint8_t(v >> shift));
    // Two 16-bit values, 24 and 1, then the three data bytes. The body comes to 24 + 4 + 3 = 31
    // bytes.
    body.insert(body.end(), {0, 24, 0, 1, 0xFF, 0xD8, 0xFF});
    // The id bytes 0x04, 0x0C make 1036, the thumbnail resource. Only the lowest size byte is
    // filled in, which is enough while the body stays below 256 bytes.
    std::vector<uint8_t> record = {'8', 'B', 'I', 'M', 0x04, 0x0C, 0, 0, 0, 0, 0, uint8_t(body.size())};
    record.insert(record.end(), body.begin(), body.end());
    if (record.size() % 2)
        record.push_back(0);
    WriteFile(Path("t.psd"), WritePsd(image, {.extraResources = record}));
    CRWPSDFile psd(Path("t.psd"));
    ASSERT_EQ(psd.Open(1), 0);
    ASSERT_EQ(psd.ReadHeader(), 0);
    CRWPSDFile::Thumbnail t;
    ASSERT_EQ(psd.GetThumbnail(t), 0);
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.bitsPerPixel, 24);
    EXPECT_EQ(t.data, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF}));

    // A compressed size past the resource's end is refused, not read beyond it.
    record[11 + 4 * 5 + 4] = 200;
    // The record header takes 12 bytes and the compressed size is the sixth 32-bit value, at
    // offsets 32 to 35. Byte 35 is its lowest, so the size goes from 3 to 200 while 3 data bytes
    // are there.
    WriteFile(Path("t.psd"), WritePsd(image, {.extraResources = record}));
    CRWPSDFile cut(Path("t.psd"));
    ASSERT_EQ(cut.Open(1), 0);
    ASSERT_EQ(cut.ReadHeader(), 0);
    EXPECT_EQ(cut.GetThumbnail(t), -36);

    // No thumbnail at all is -1, which lets a caller tell absence from the damaged resource above
    // (-36).
    WriteFile(Path("n.psd"), WritePsd(image));
    CRWPSDFile none(Path("n.psd"));
    ASSERT_EQ(none.Open(1), 0);
    ASSERT_EQ(none.ReadHeader(), 0);
    EXPECT_EQ(none.GetThumbnail(t), -1);
}

// Files the PSD reader has to turn down, with the code expected at the step where each one fails.
TEST_F(TabrionReaders, PsdRefusals)
{
    const IndexedImage image = Pattern(4, 4, 2);
    // Unlike the empty resource block accepted earlier, this file fails in ReadHeader. Rows() then
    // gives -1, so no size from a refused header can be taken for a real one.
    WriteFile(Path("nores.psd"), WritePsd(image, {.resolution = false}));
    CRWPSDFile noResolution(Path("nores.psd"));
    ASSERT_EQ(noResolution.Open(1), 0);
    EXPECT_EQ(noResolution.ReadHeader(), -1);
    EXPECT_EQ(noResolution.Rows(), -1);

    // The constructor does not report a missing file; Open does. ReadRow on a reader that never
    // opened gives -50 and needs no valid state.
    CRWPSDFile missing(Path("none.psd"));
    EXPECT_EQ(missing.Open(1), -36);
    const uint8_t* row = nullptr;
    int32_t length = 0;
    EXPECT_EQ(missing.ReadRow(0, 0, &row, &length), -50);

    // A run-length count larger than a packed row can be, with the file long enough to
    // hold it: the row fails, the buffer is never passed.
    std::vector<uint8_t> bytes = WritePsd(image, {.runLength = true});
    // The file ends with four 2-byte row counts and then the four coded rows, 8 bytes each part,
    // so the count table starts 16 bytes before the end.
    const size_t table = bytes.size() - 4 * 2 - 4 * 2; // four rows of 2 coded bytes each
    bytes[table] = 0;
    bytes[table + 1] = 200;
    // These 200 extra bytes mean that the end of the file cannot be what makes the row fail; only
    // the count itself can.
    bytes.insert(bytes.end(), 200, 0);
    WriteFile(Path("count.psd"), bytes);
    CRWPSDFile badCount(Path("count.psd"));
    ASSERT_EQ(badCount.Open(1), 0);
    ASSERT_EQ(badCount.ReadHeader(), 0);
    ASSERT_EQ(badCount.PrepareRead(), 0);
    EXPECT_EQ(badCount.ReadRow(0, 0, &row, &length), -36);
}

// Cuts a PSD and a TIFF at every length from 0 to one byte short of the whole, so each field and
// each row is at some point the place where the data stops.
TEST_F(TabrionReaders, EveryTruncationFailsWithACode)
{
    const IndexedImage image = Pattern(6, 10, 8);
    const std::vector<uint8_t> psd = WritePsd(image, {.runLength = true, .layerSection = true});
    ASSERT_TRUE(WriteTiff(Path("full.tif"), image, {.compression = COMPRESSION_LZW, .rowsPerStrip = 2}));
    const std::vector<uint8_t> tif = ReadFile(Path("full.tif"));
    for (size_t n = 0; n < psd.size(); ++n) {
        WriteFile(Path("cut.psd"), std::vector<uint8_t>(psd.begin(), psd.begin() + std::ptrdiff_t(n)));
        CRWPSDFile reader(Path("cut.psd"));
        // Open only has to find the file: it succeeds even for the empty one at n = 0, and the
        // damage shows in later calls.
        ASSERT_EQ(reader.Open(1), 0);
        int16_t err = reader.ReadHeader();
        // The first non-zero code ends the loop and is kept for the check below; a header that
        // failed skips the rows altogether.
        for (int32_t r = 0; err == 0 && r < image.rows; ++r) {
            const uint8_t* row = nullptr;
            int32_t length = 0;
            err = reader.ReadRow(r, 0, &row, &length);
        }
        EXPECT_NE(err, 0) << "PSD cut at " << n;
    }
    for (size_t n = 0; n < tif.size(); ++n) {
        WriteFile(Path("cut.tif"), std::vector<uint8_t>(tif.begin(), tif.begin() + std::ptrdiff_t(n)));
        CRWTiffFile reader(Path("cut.tif"));
        // Here even Open may fail, because libtiff reads the file header and the first directory
        // when opening. The steps are chained so that none runs after a failed one.
        int16_t err = reader.Open(1);
        if (err == 0)
            err = reader.ReadHeader();
        if (err == 0)
            err = reader.PrepareRead();
        // Strips cut away read as errors or as zeros: never past the buffer, never a crash.
        for (int32_t r = 0; err == 0 && r < image.rows; ++r) {
            const uint8_t* row = nullptr;
            int32_t length = 0;
            if (reader.ReadRow(r, 0, &row, &length) != 0)
                break;
        }
    }
}

// Runs 8-bit and 4-bit palette files through the reader. The "Cprs" property has its own
// numbering, separate from libtiff's tag values: 0 for none, 1 for PackBits, 2 for LZW.
TEST_F(TabrionReaders, TiffPaletteRowsEveryCompressionAndDepth)
{
    const IndexedImage image = Pattern(11, 17, 8);
    struct Case
    {
        uint16_t compression;
        int bits;
        int16_t cprs;
    };
    for (const Case c :
         {Case{COMPRESSION_NONE, 8, 0}, Case{COMPRESSION_LZW, 8, 2}, Case{COMPRESSION_PACKBITS, 8, 1},
          Case{COMPRESSION_NONE, 4, 0}, Case{COMPRESSION_LZW, 4, 2}}) {
        SCOPED_TRACE(::testing::Message() << "compression " << c.compression << ", " << c.bits << " bits");
        const IndexedImage shown = c.bits == 4 ? Pattern(11, 17, 5) : image;
        ASSERT_TRUE(WriteTiff(Path("p.tif"), shown, {.bits = c.bits, .compression = c.compression}));
        CRWTiffFile tif(Path("p.tif"));
        ASSERT_EQ(tif.Open(1), 0);
        ASSERT_EQ(tif.ReadHeader(), 0);
        EXPECT_EQ(Get<int16_t>(tif, "Mode"), kModeIndexed);
        EXPECT_EQ(Get<int32_t>(tif, "Rows"), 11);
        EXPECT_EQ(Get<int32_t>(tif, "Cols"), 17);
        EXPECT_EQ(Get<int16_t>(tif, "Dpth"), c.bits);
        EXPECT_EQ(Get<int16_t>(tif, "Cprs"), c.cprs);
        EXPECT_EQ(Get<double>(tif, "VRes"), 150);
        // The table asked for is 256 bytes at every depth, but a 4-bit file has only 1 << 4 = 16
        // entries of its own, so no more than those are compared.
        uint8_t lut[256];
        ASSERT_EQ(tif.GetProperty(FourCC("rLUT"), lut, 256), 0);
        // The high byte of each entry (the writer sets 0x55 in the low one).
        EXPECT_EQ(0, std::memcmp(lut, shown.palette[0], size_t(1) << c.bits));
        // A buffer one byte short of the table and an unknown key both give -50.
        EXPECT_EQ(tif.GetProperty(FourCC("rLUT"), lut, 255), -50);
        EXPECT_EQ(tif.GetProperty(FourCC("Xxxx"), lut, 2), -50);
        ExpectRows(tif, shown, c.bits);
        // Top to bottom loads each strip (3 rows) once.
        EXPECT_EQ(tif.StripsLoaded(), 4u);
    }
}

// Covers how resolution units become pixels per inch and which colour modes the header accepts.
TEST_F(TabrionReaders, TiffHeaderRules)
{
    const IndexedImage image = Pattern(3, 3, 2);
    struct Case
    {
        const char* name;
        TiffOptions options;
        int16_t code;
        double resolution;
    };
    // 100 pixels per centimetre are 100 * 2.54 = 254 per inch. Without a unit the stored 300 has
    // no scale, and 72 is reported in its place.
    const Case cases[] = {
        {"centimetre", {.resolutionUnit = RESUNIT_CENTIMETER, .resolution = 100}, 0, 254},
        {"no unit", {.resolutionUnit = RESUNIT_NONE, .resolution = 300}, 0, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTiff(Path("h.tif"), image, c.options));
        CRWTiffFile tif(Path("h.tif"));
        ASSERT_EQ(tif.Open(1), 0);
        ASSERT_EQ(tif.ReadHeader(), c.code);
        if (c.code == 0) {
            // A tolerance is needed because the value is stored as a TIFF rational and then
            // multiplied by 2.54.
            EXPECT_NEAR(Get<double>(tif, "HRes"), c.resolution, 1e-3);
        }
    }
    // libtiff itself reads an 8-bit palette image without a ColorMap as greyscale: it is
    // never taken for an indexed one.
    ASSERT_TRUE(WriteTiff(Path("nomap.tif"), image, {.colorMap = false}));
    CRWTiffFile noMap(Path("nomap.tif"));
    // Refusing the file is an accepted outcome too; what matters is that a file which does read
    // does not claim to be indexed.
    if (noMap.Open(1) == 0 && noMap.ReadHeader() == 0) {
        EXPECT_NE(Get<int16_t>(noMap, "Mode"), kModeIndexed);
    }
    // Written with libtiff directly, as a small three-sample image in a colour space the reader
    // does not take.
    TIFF* t = TIFFOpen(Path("y.tif").c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    // Subsampling of 1 by 1 keeps all chroma samples, so a row is 2 pixels * 3 samples = 6 bytes,
    // the size of px. libtiff's default of 2 by 2 would lay the data out differently.
    TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0f);
    const uint8_t px[6] = {};
    TIFFWriteScanline(t, const_cast<uint8_t*>(px), 0, 0);
    TIFFWriteScanline(t, const_cast<uint8_t*>(px), 1, 0);
    // Closing writes the directory; before that the file cannot be read back.
    TIFFClose(t);
    CRWTiffFile ycbcr(Path("y.tif"));
    // Opening works, since the file is a valid TIFF. The colour space is judged in ReadHeader,
    // which gives -4.
    ASSERT_EQ(ycbcr.Open(1), 0);
    EXPECT_EQ(ycbcr.ReadHeader(), -4);
}

// Writes an image once for each compression and reads it back with a new reader. The sequence is
// create, open in mode 2, set the properties, write the header, prepare, write the rows, finish
// and close.
TEST_F(TabrionReaders, TiffWriteSideReadsBack)
{
    const IndexedImage image = Pattern(9, 12, 6);
    for (int16_t cprs : {0, 1, 2}) {
        SCOPED_TRACE(cprs);
        {
            CRWTiffFile out(Path("w.tif"));
            ASSERT_EQ(out.Create(), 0);
            ASSERT_EQ(out.Open(2), 0);
            const int32_t rows = image.rows, cols = image.columns;
            // These variables have the exact width of their properties, since the size is passed
            // with each call: 2 bytes here, 4 for rows and columns, 8 for the resolutions.
            const int16_t one = 1, eight = 8, mode = kModeIndexed;
            const double res = 200;
            ASSERT_EQ(out.SetProperty(FourCC("Rows"), &rows, 4), 0);
            ASSERT_EQ(out.SetProperty(FourCC("Cols"), &cols, 4), 0);
            ASSERT_EQ(out.SetProperty(FourCC("Chnl"), &one, 2), 0);
            ASSERT_EQ(out.SetProperty(FourCC("Dpth"), &eight, 2), 0);
            ASSERT_EQ(out.SetProperty(FourCC("Mode"), &mode, 2), 0);
            ASSERT_EQ(out.SetProperty(FourCC("HRes"), &res, 8), 0);
            ASSERT_EQ(out.SetProperty(FourCC("VRes"), &res, 8), 0);
            ASSERT_EQ(out.SetProperty(FourCC("Cprs"), &cprs, 2), 0);
            ASSERT_EQ(out.SetProperty(FourCC("rLUT"), image.palette[0], 256), 0);
            ASSERT_EQ(out.SetProperty(FourCC("gLUT"), image.palette[1], 256), 0);
            ASSERT_EQ(out.SetProperty(FourCC("bLUT"), image.palette[2], 256), 0);
            // The size, mode, compression and palette are all set before this call, because it
            // turns them into the file's tags.
            ASSERT_EQ(out.WriteHeader(), 0);
            ASSERT_EQ(out.PrepareWrite(), 0);
            for (int32_t r = 0; r < rows; ++r)
                ASSERT_EQ(out.WriteRow(r, 0, image.index.data() + size_t(r) * size_t(cols), cols), 0);
            ASSERT_EQ(out.FinishWrite(), 0);
            ASSERT_EQ(out.Close(), 0);
        }
        // The writer has been closed and destroyed at the end of its block, so this reader sees
        // only what reached the file.
        CRWTiffFile in(Path("w.tif"));
        ASSERT_EQ(in.Open(1), 0);
        ASSERT_EQ(in.ReadHeader(), 0);
        EXPECT_EQ(Get<int16_t>(in, "Cprs"), cprs);
        EXPECT_EQ(Get<double>(in, "HRes"), 200);
        ExpectRows(in, image, 8);
    }
    // Mode 3 is refused for the mode itself: the file left by the last round exists and has just
    // been read.
    CRWTiffFile readWrite(Path("w.tif"));
    EXPECT_EQ(readWrite.Open(3), -36);
}

// Reads a file made by another program, so the reader is not only tested against files from the
// project's own writers.
TEST_F(TabrionReaders, TiffFromImageMagick)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // Eight grey levels as a palette image: ImageMagick chooses the palette order.
    const std::string cmd = "convert -size 16x8 gradient:black-white -colors 8 -type Palette -compress LZW "
                            "-density 72 -units PixelsPerInch '" +
                            Path("im.tif") + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    CRWTiffFile tif(Path("im.tif"));
    ASSERT_EQ(tif.Open(1), 0);
    ASSERT_EQ(tif.ReadHeader(), 0);
    EXPECT_EQ(Get<int16_t>(tif, "Mode"), kModeIndexed);
    EXPECT_EQ(Get<int32_t>(tif, "Cols"), 16);
    // Indices cannot be compared with fixed numbers here, because the palette order is not known.
    // Pixels are looked up in the tables and the resulting levels are compared.
    uint8_t red[256], green[256];
    ASSERT_EQ(tif.GetProperty(FourCC("rLUT"), red, 256), 0);
    ASSERT_EQ(tif.GetProperty(FourCC("gLUT"), green, 256), 0);
    ASSERT_EQ(tif.PrepareRead(), 0);
    const uint8_t* row = nullptr;
    int32_t length = 0;
    // Grey in, grey palette out; the top row is darker than the bottom one.
    ASSERT_EQ(tif.ReadRow(0, 0, &row, &length), 0);
    const int bits = Get<int16_t>(tif, "Dpth");
    // The index of the leftmost pixel. Below 8 bits it is in the top bits of the first byte, so at
    // 4 bits 0xA5 gives 0xA5 >> 4 = 10.
    const auto first = [&](const uint8_t* p) { return bits == 8 ? p[0] : uint8_t(p[0] >> (8 - bits)); };
    // Kept as a value, because the next ReadRow changes row.
    const uint8_t top = red[first(row)];
    EXPECT_EQ(red[first(row)], green[first(row)]);
    ASSERT_EQ(tif.ReadRow(7, 0, &row, &length), 0);
    EXPECT_LT(top, red[first(row)]);
}

// Writes the fuzz seeds and the bundled examples when TABRION_WRITE_FIXTURES names a
// folder; skipped otherwise.
TEST_F(TabrionReaders, WriteFixtures)
{
    // With the variable unset, a normal test run writes nothing outside its temporary folder.
    const char* dir = std::getenv("TABRION_WRITE_FIXTURES");
    if (dir == nullptr)
        GTEST_SKIP();
    const fs::path out(dir);
    fs::create_directories(out / "TabrionPsdFuzz");
    fs::create_directories(out / "TabrionTiffFuzz");
    fs::create_directories(out / "examples");
    // The seeds are tiny, 6 rows by 10 columns, which keeps each fuzz run short. Between them they
    // cover raw and run-length PSD rows, a layer section, an extra channel, and LZW and 4-bit
    // PackBits TIFF.
    const IndexedImage small = Pattern(6, 10, 8);
    WriteFile((out / "TabrionPsdFuzz" / "raw.psd").string(), WritePsd(small));
    WriteFile((out / "TabrionPsdFuzz" / "rle-layers.psd").string(),
              WritePsd(small, {.runLength = true, .layerSection = true, .extraChannels = 1}));
    WriteTiff((out / "TabrionTiffFuzz" / "lzw.tif").string(), small, {.compression = COMPRESSION_LZW});
    WriteTiff((out / "TabrionTiffFuzz" / "packbits4.tif").string(), Pattern(6, 10, 5),
              {.bits = 4, .compression = COMPRESSION_PACKBITS});
    // The examples are larger: 64 rows at 8 to a strip give the TIFF 8 strips.
    const IndexedImage example = Pattern(64, 96, 8);
    WriteFile((out / "examples" / "palette.psd").string(), WritePsd(example, {.runLength = true}));
    WriteTiff((out / "examples" / "palette.tif").string(), example,
              {.compression = COMPRESSION_LZW, .rowsPerStrip = 8});
}

} // namespace
} // namespace tvrk::tabrion
