// TIFF save and open, the PNG of the composite, and saves that fail without harm.

#include "platform/host/tests/TestDocuments.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/tests/ComparedPaths.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/TiffReader.h"
#include "platform/host/io/TiffWriter.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <bit>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace tvrk::host {
namespace {

using base::AtomicFile;
using base::FileFormatError;

// One combination of depth, byte order and compression. The name becomes the suffix of the test's
// name, so it must be unique and made of letters, digits and underscores.
struct TiffCase
{
    const char* name;
    int depth;
    bool macByteOrder;
    bool lzw;
};

class TiffSave : public ::testing::TestWithParam<TiffCase>
{
};

// Saves the rich document and looks at the result twice: first through libtiff, for the tags that
// other programs depend on, then through the host's own reader, for everything that should survive
// the round trip.
TEST_P(TiffSave, KeepsCompositeChannelsAndResources)
{
    const TiffCase& c = GetParam();
    Document doc = test::MakeRichDocument(c.depth);
    test::TempDir dir;
    const std::string path = dir.Path("doc.tif");
    DocumentFile::SaveAsTIFF(doc, path, c.macByteOrder, c.lzw);
    // A successful save makes the file the document's own: path and title follow it and the dirty
    // mark goes.
    EXPECT_EQ(doc.FilePath(), path);
    EXPECT_EQ(doc.Title(), "doc.tif");
    EXPECT_FALSE(doc.IsDirty());
    {
        TIFF* t = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(t, nullptr);
        // Big-endian is the Mac order. libtiff reports the order of the file, not of the machine.
        EXPECT_EQ(TIFFIsBigEndian(t) != 0, c.macByteOrder);
        uint16_t compression = 0, spp = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
        EXPECT_EQ(compression, c.lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
        // Three colours, the alpha and the spot channel, interleaved in each pixel.
        EXPECT_EQ(spp, 5);
        TIFFClose(t);
    }
    const auto back = DocumentFile::Open(path);
    EXPECT_EQ(back->Depth(), c.depth);
    EXPECT_DOUBLE_EQ(back->Resolution(), 150.0);
    ASSERT_EQ(back->Channels().size(), doc.Channels().size());
    for (size_t i = 0; i < doc.Channels().size(); ++i)
        EXPECT_TRUE(back->Channels()[i] == doc.Channels()[i]) << i;
    // The typed plug-in resources come back as equal records, the two of type 'Colo' included.
    EXPECT_TRUE(back->Resources() == doc.Resources());
    EXPECT_EQ(back->Xmp(), doc.Xmp());
    EXPECT_EQ(back->IccProfile(), doc.IccProfile());
    EXPECT_EQ(back->Guides(), doc.Guides());
    ASSERT_EQ(back->Layers().size(), 1u); // TIFF holds the merged image only
    EXPECT_TRUE(back->HasBackground());
}

INSTANTIATE_TEST_SUITE_P(Cases, TiffSave,
                         ::testing::Values(TiffCase{"intel_plain8", 8, false, false},
                                           TiffCase{"mac_lzw8", 8, true, true},
                                           TiffCase{"mac_lzw16", 16, true, true},
                                           TiffCase{"intel_lzw32", 32, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the stored bytes as well as the round trip, because a writer and reader that both forgot
// to invert the inks would still agree with each other.
TEST(TiffSave, CmykIsStoredAsInkAndBitmapAsBits)
{
    test::TempDir dir;
    Document cmyk(Document::kCMYK, 3, 2, 8);
    cmyk.MutableChannels()[0].plane.Set(1, 0, 55); // host: 255 = no ink
    DocumentFile::SaveAsTIFF(cmyk, dir.Path("c.tif"), false, false);
    {
        TIFF* t = TIFFOpen(dir.Path("c.tif").c_str(), "r");
        ASSERT_NE(t, nullptr);
        std::vector<uint8_t> line(size_t(TIFFScanlineSize(t)));
        TIFFReadScanline(t, line.data(), 0, 0);
        // Four interleaved samples per pixel put pixel 1's cyan at byte 4, and 255 - 55 = 200.
        // Pixel 0 was never set and holds no ink.
        EXPECT_EQ(line[4], 200); // cyan ink of pixel 1
        EXPECT_EQ(line[0], 0);
        TIFFClose(t);
    }
    const auto back = DocumentFile::Open(dir.Path("c.tif"));
    EXPECT_EQ(back->Mode(), Document::kCMYK);
    EXPECT_EQ(back->Channels()[0].plane.Get(1, 0), 55u);

    // Ten pixels need two bytes per row, so the black pixel at column 9 sits in the partly used
    // second byte.
    Document bits(Document::kBitmap, 10, 2, 1);
    bits.MutableChannels()[0].plane.Set(9, 1, 0); // black
    DocumentFile::SaveAsTIFF(bits, dir.Path("b.tif"), true, true);
    const auto b = DocumentFile::Open(dir.Path("b.tif"));
    EXPECT_EQ(b->Mode(), Document::kBitmap);
    EXPECT_TRUE(b->Channels()[0] == bits.Channels()[0]);
}

// Every form of the row interleave this processor runs gives the scalar form's bytes, for
// one to four channels, rows that end inside and outside a vector, and flipped channels.
TEST(TiffSave, EveryInterleavePathGivesTheScalarBytes)
{
    for (size_t n = 1; n <= 4; ++n) {
        // The first entry is the scalar form, which serves as the reference for the rest.
        const auto paths = TiffInterleaveRowPaths(n);
        const std::string kernel = "tiff row interleave " + std::to_string(n);
        base::NoteComparedPaths(kernel.c_str(), paths);
        for (uint32_t w : {1u, 15u, 16u, 17u, 63u, 100u}) {
            std::vector<uint8_t> planes(size_t(w) * n);
            // The planes lie one after the other, w bytes each. The step of 37 is odd, so 256
            // neighbouring bytes are all different and a misplaced one shows.
            for (size_t i = 0; i < planes.size(); ++i)
                planes[i] = uint8_t(i * 37 + w);
            // The mask is XORed into each sample: 255 inverts a channel, 0 leaves it as it is.
            const uint8_t flip[4] = {255, 0, 255, 0};
            std::vector<uint8_t> want(planes.size()), got(planes.size());
            // The reference is itself checked against the definition before anything is compared
            // with it. With three channels and a width of 16, output byte 2 * 3 + 1 = 7 must be
            // plane byte 16 + 2 = 18, not inverted.
            paths.front().run(planes.data(), w, flip, want.data());
            for (size_t x = 0; x < w; ++x)
                for (size_t c = 0; c < n; ++c)
                    ASSERT_EQ(want[x * n + c], uint8_t(planes[c * w + x] ^ flip[c])) << x << " " << c;
            for (const auto& p : paths) {
                // Refilled before each run, so that a byte one form fails to write cannot pass
                // with the value the form before it left there.
                std::fill(got.begin(), got.end(), uint8_t(7));
                p.run(planes.data(), w, flip, got.data());
                EXPECT_EQ(got, want) << p.Name() << " width " << w << " samples " << n;
            }
        }
    }
}

// A document of several bands of rows (the writer interleaves a band at a time, ahead of
// the file) stores every sample where and as the TIFF says: read back by libtiff, row by
// row, for each depth, byte order, compression and channel count, inks inverted.
TEST(TiffSave, EveryRowOfEveryBandIsStoredAsTheFileSaysIt)
{
    struct Case
    {
        const char* name;
        int16_t mode;
        int depth;
        int extra; // alpha channels beyond the colour ones
        bool macByteOrder, lzw;
    };
    // Between them the cases take both byte orders, with and without LZW, one to five samples per
    // pixel and each depth; the ones with extra channels show that inversion stops at the inks.
    const Case cases[] = {
        {"rgb 8 mac", Document::kRGB, 8, 0, true, false},
        {"rgb 8 lzw", Document::kRGB, 8, 0, false, true},
        {"rgb + 2 alphas 8", Document::kRGB, 8, 2, false, false},
        {"grey 8", Document::kGrayscale, 8, 0, true, false},
        {"grey + alpha 8", Document::kGrayscale, 8, 1, false, false},
        {"cmyk 8 mac", Document::kCMYK, 8, 0, true, false},
        {"cmyk + alpha 8", Document::kCMYK, 8, 1, false, false},
        {"rgb 16 mac", Document::kRGB, 16, 0, true, false},
        {"cmyk 16 intel", Document::kCMYK, 16, 0, false, false},
        {"cmyk 16 lzw mac", Document::kCMYK, 16, 0, true, true},
        {"rgb 32 mac", Document::kRGB, 32, 1, true, false},
        {"grey 32 lzw", Document::kGrayscale, 32, 0, false, true},
        {"bitmap", Document::kBitmap, 1, 0, true, false},
    };
    // Rows of half a KiB to 8 KiB: each document but the bitmap holds several bands, the
    // last one short; the width leaves a remainder past whole vectors.
    const int32_t w = 529, h = 2100;
    // The 529 columns are 33 times 16 and one more; as a bitmap they take 67 bytes, the last
    // holding a single pixel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(c.mode, w, h, c.depth, 72);
        for (int i = 0; i < c.extra; ++i)
            doc.AddChannel("Alpha " + std::to_string(i), FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
        auto& channels = doc.MutableChannels();
        // The bitmap's plane keeps a byte per pixel in memory, so it gets the 8-bit pattern, which
        // the writer has to turn into black and white. The seeds differ by channel, so exchanged
        // channels do not compare equal.
        for (size_t k = 0; k < channels.size(); ++k)
            test::FillPattern(channels[k].plane, c.depth == 1 ? 8 : c.depth, int(k) * 3 + 1);
        test::TempDir dir;
        const std::string path = dir.Path("bands.tif");
        DocumentFile::SaveAsTIFF(doc, path, c.macByteOrder, c.lzw);
        TIFF* t = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(TIFFIsBigEndian(t) != 0, c.macByteOrder);
        const size_t spp = c.depth == 1 ? 1 : channels.size();
        const bool ink = c.mode == Document::kCMYK;
        // The plane's row has room for four bytes per sample, the widest depth here.
        std::vector<uint8_t> line(size_t(TIFFScanlineSize(t))), plane(size_t(w) * 4);
        for (int32_t y = 0; y < h; ++y) {
            // Rows are taken strictly in order, since LZW data can only be decoded forwards.
            // libtiff also swaps the samples to the machine's order, so the comparisons below are
            // the same for both byte orders.
            ASSERT_GE(TIFFReadScanline(t, line.data(), uint32_t(y), 0), 0) << y;
            for (size_t k = 0; k < spp; ++k) {
                channels[k].plane.ReadRow(y, 0, w, plane.data());
                for (int32_t x = 0; x < w; ++x) {
                    const size_t at = size_t(x) * spp + k;
                    if (c.depth == 1) {
                        // The first pixel is the top bit of its byte and a set bit is black:
                        // column 9 is bit 6 of byte 1. In memory, values under 128 count as black.
                        const bool black = (line[size_t(x) / 8] >> (7 - x % 8) & 1) != 0;
                        ASSERT_EQ(black, plane[size_t(x)] < 128) << x << "," << y;
                    } else if (c.depth == 8) {
                        const uint8_t v = plane[size_t(x)];
                        // Inks are the first four samples; an alpha after them is stored as it is
                        // in memory.
                        ASSERT_EQ(line[at], ink && k < 4 ? 255 - v : v) << x << "," << y << " sample " << k;
                    } else if (c.depth == 16) {
                        uint16_t v, got;
                        std::memcpy(&v, plane.data() + 2 * x, 2);
                        std::memcpy(&got, line.data() + 2 * at, 2);
                        // The host's 0 to 32768 is stretched to the file's 0 to 65535 first, and
                        // the ink is inverted on the file's scale.
                        const uint16_t file = ScaleHostToFile16(v);
                        ASSERT_EQ(got, ink && k < 4 ? 65535 - file : file)
                            << x << "," << y << " sample " << k;
                    } else {
                        float v, got;
                        std::memcpy(&v, plane.data() + 4 * x, 4);
                        std::memcpy(&got, line.data() + 4 * at, 4);
                        // Compared as bits, because float equality would accept a zero of the
                        // wrong sign.
                        ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(v))
                            << x << "," << y << " sample " << k;
                    }
                }
            }
        }
        TIFFClose(t);
    }
}

// A save whose file stops growing half-way (here the file size limit, as a full disk
// would) fails with the file's own error and leaves the old file as it was and no
// temporary file, uncompressed or compressed.
TEST(TiffSave, ASaveThatFailsHalfWayLeavesTheOldFile)
{
    // Noise, which LZW cannot make smaller than the limit.
    Document doc(Document::kRGB, 1200, 1000, 8, 72);
    // A fixed seed gives the same noise on each run. The multiplication wraps at 32 bits, and the
    // top byte is used because the low bits of such a generator repeat quickly.
    uint32_t seed = 1;
    std::vector<uint8_t> row(1200);
    for (size_t k = 0; k < 3; ++k)
        for (int32_t y = 0; y < 1000; ++y) {
            for (uint8_t& v : row)
                v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
            doc.MutableChannels()[k].plane.WriteRow(y, 0, 1200, row.data());
        }
    for (const bool lzw : {false, true}) {
        SCOPED_TRACE(lzw ? "lzw" : "uncompressed");
        test::TempDir dir;
        const std::string path = dir.Path("keep.tif");
        // The temporary stream closes at the end of the statement, so the old content is on disk
        // before the limit drops.
        std::ofstream(path, std::ios::binary) << "old content";
        struct rlimit old = {};
        getrlimit(RLIMIT_FSIZE, &old);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error code that the save can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, since a process without privileges could not raise the
        // hard one again. The samples take 3,600,000 bytes and the limit is 1,048,576.
        small.rlim_cur = 1 << 20; // a third of the file
        setrlimit(RLIMIT_FSIZE, &small);
        std::string error;
        // Caught by hand so that the limit and the signal are put back before any check runs; a
        // check that fails may itself have to write to a file.
        try {
            DocumentFile::SaveAsTIFF(doc, path, !lzw, lzw);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The limit goes back before the signal's handler, so there is no moment at which a write
        // could end the process. Both belong to the whole process and would otherwise affect later
        // tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        // The message has to name the file and carry the system's own reason.
        EXPECT_NE(error.find("keep.tif"), std::string::npos) << error;
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
        // The listing holds the old file alone, which shows that the partly written temporary is
        // gone.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.tif"});
        const auto bytes = AtomicFile::ReadAll(path);
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == "old content") << bytes.size() << " bytes";
        // The document does not take on a path where it was not saved.
        EXPECT_EQ(doc.FilePath(), "");
    }
}

TEST(TiffOpen, ReadsCompressedPlanesStoredOneAfterTheOther)
{
    // Each sample's plane in a single LZW strip: such strips can only be decoded
    // from their start, so the reader must take the planes one after the other.
    test::TempDir dir;
    const std::string path = dir.Path("planes.tif");
    const uint32_t w = 5, h = 4;
    // Each plane has its own values. The sum wraps at a byte: column 4, row 3, sample 2 gives 160
    // + 21 + 120 = 301, stored as 45.
    auto value = [](uint32_t x, uint32_t y, uint16_t s) { return uint8_t(x * 40 + y * 7 + s * 60); };
    {
        TIFF* t = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // As many rows per strip as the image has makes one strip per plane.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        std::vector<uint8_t> row(w);
        // Planes outside, rows inside: a compressed strip has to be written from its first row on,
        // one strip at a time.
        for (uint16_t s = 0; s < 3; ++s)
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x)
                    row[x] = value(x, y, s);
                ASSERT_GE(TIFFWriteScanline(t, row.data(), y, s), 0);
            }
        TIFFClose(t);
    }
    // A reader that went row by row across the three planes would have to jump back into strips it
    // had already passed, which LZW does not allow.
    const auto doc = DocumentFile::Open(path);
    ASSERT_EQ(doc->Mode(), Document::kRGB);
    for (uint16_t s = 0; s < 3; ++s)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(doc->Channels()[s].plane.Get(int32_t(x), int32_t(y)), value(x, y, s))
                    << x << "," << y << " sample " << s;
}

// Stored samples that mean something else on the host's scale: signed Lab, inks and
// white-is-zero grey, each at 8 and 16 bits and from interleaved and separate planes.
TEST(TiffOpen, SignedLabInksAndWhiteIsZeroComeToTheHostScale)
{
    struct Case
    {
        const char* name;
        uint16_t photometric, spp, bits, planar;
        int16_t mode;
        // Written in the file's own terms: a signed Lab value appears as its unsigned bits, so 228
        // stands for -28 and 64536 for -1000.
        std::vector<uint16_t> stored; // one pixel's samples
        // Inks and white-is-zero grey are the full value less the stored one: 255 - 55 = 200 and
        // 255 - 30 = 225. The spot sample after the four inks stays 40.
        std::vector<uint32_t> host;
    };
    // Signed Lab moves its a and b up by half the range, so -28 becomes 100 and 20 becomes 148,
    // while L stays. ICC Lab is stored with that offset already and comes through unchanged. At 16
    // bits the offset is 32768, and the result is then brought to the host's scale: -1000 gives
    // 31768 before scaling.
    const Case cases[] = {
        {"lab8",
         PHOTOMETRIC_CIELAB,
         3,
         8,
         PLANARCONFIG_CONTIG,
         Document::kLab,
         {200, 228, 20},
         {200, 100, 148}},
        {"lab16_planar",
         PHOTOMETRIC_CIELAB,
         3,
         16,
         PLANARCONFIG_SEPARATE,
         Document::kLab,
         {65535, 64536, 1000},
         {32768, ScaleFileToHost16(31768), ScaleFileToHost16(33768)}},
        {"icclab8",
         PHOTOMETRIC_ICCLAB,
         3,
         8,
         PLANARCONFIG_CONTIG,
         Document::kLab,
         {200, 28, 140},
         {200, 28, 140}},
        {"cmyk8_spot",
         PHOTOMETRIC_SEPARATED,
         5,
         8,
         PLANARCONFIG_CONTIG,
         Document::kCMYK,
         {0, 55, 255, 10, 40},
         {255, 200, 0, 245, 40}},
        {"cmyk16",
         PHOTOMETRIC_SEPARATED,
         4,
         16,
         PLANARCONFIG_CONTIG,
         Document::kCMYK,
         {0, 1000, 65535, 30000},
         {32768, ScaleFileToHost16(64535), 0, ScaleFileToHost16(35535)}},
        {"white_is_zero8",
         PHOTOMETRIC_MINISWHITE,
         1,
         8,
         PLANARCONFIG_CONTIG,
         Document::kGrayscale,
         {30},
         {225}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path(std::string(c.name) + ".tif");
        const uint32_t w = 3, h = 2;
        {
            TIFF* t = TIFFOpen(path.c_str(), "w");
            ASSERT_NE(t, nullptr);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.spp);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, c.planar);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
            // Samples beyond the colour model's own have to be declared as extra. Here that is the
            // fifth one of the spot case.
            if (c.spp > Document::ComponentCount(c.mode)) {
                const uint16_t extra[] = {EXTRASAMPLE_UNSPECIFIED};
                TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
            }
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
            const bool separate = c.planar == PLANARCONFIG_SEPARATE;
            const size_t bytes = c.bits / 8;
            std::vector<uint8_t> row(size_t(w) * c.spp * bytes);
            // Interleaved data needs one pass over the rows, separate planes one pass per sample.
            // The row buffer is sized for the interleaved case, so a plane's row fills just its
            // start.
            for (uint16_t s = 0; s < (separate ? c.spp : 1); ++s)
                for (uint32_t y = 0; y < h; ++y) {
                    size_t at = 0;
                    for (uint32_t x = 0; x < w; ++x)
                        for (uint16_t k = 0; k < c.spp; ++k) {
                            // The write position advances for packed samples only, so a separate
                            // plane's row comes out without gaps.
                            if (separate && k != s)
                                continue;
                            // The pixel's samples at column 1, zero elsewhere.
                            const uint16_t v = x == 1 ? c.stored[k] : 0;
                            // At 8 bits one byte is copied, which is the value's low byte in this
                            // memory order.
                            std::memcpy(row.data() + at, &v, bytes); // little-endian machine
                            at += bytes;
                        }
                    ASSERT_GE(TIFFWriteScanline(t, row.data(), y, s), 0);
                }
            TIFFClose(t);
        }
        const auto doc = DocumentFile::Open(path);
        ASSERT_EQ(doc->Mode(), c.mode);
        // The count takes in the spot channel, so an extra sample that was dropped would be
        // noticed.
        ASSERT_EQ(doc->Channels().size(), c.host.size());
        // Only column 1 holds the case's values, so a sample read from a neighbouring pixel would
        // differ.
        for (size_t k = 0; k < c.host.size(); ++k)
            for (int32_t y = 0; y < int32_t(h); ++y)
                EXPECT_EQ(doc->Channels()[k].plane.Get(1, y), c.host[k]) << "sample " << k << " row " << y;
    }
}

// Every form of the row split this processor runs gives the scalar form's bytes, for both
// widths, rows that end inside and outside a vector, and the adds the vector form takes.
TEST(TiffOpen, EveryRowSplitPathGivesTheScalarBytes)
{
    for (size_t n : {size_t(3), size_t(4)}) {
        // As with the interleave, the first entry is the scalar form, and the others must match it
        // byte for byte.
        const auto paths = TiffSplitRowPaths(n);
        base::NoteComparedPaths(n == 3 ? "tiff row split 3" : "tiff row split 4", paths);
        for (uint32_t w : {1u, 15u, 16u, 17u, 63u, 100u}) {
            std::vector<uint8_t> src(size_t(w) * n);
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = uint8_t(i * 37 + w);
            // The four channels take the four combinations in turn: unchanged, offset by 128,
            // inverted, and both. With three samples the last pair is not used.
            const uint8_t add[4] = {0, 128, 0, 128}, flip[4] = {0, 0, 255, 255};
            std::vector<uint8_t> want(src.size()), got(src.size());
            paths.front().run(src.data(), w, add, flip, want.data());
            for (const auto& p : paths) {
                // Overwritten before each run, so that untouched bytes cannot keep a correct
                // result from the run before.
                std::fill(got.begin(), got.end(), uint8_t(7));
                p.run(src.data(), w, add, flip, got.data());
                EXPECT_EQ(got, want) << p.Name() << " width " << w << " samples " << n;
            }
        }
    }
}

// Where the StripOffsets entry (tag 273) of a little-endian classic TIFF keeps its
// values.
size_t StripOffsetsAt(const std::vector<uint8_t>& bytes)
{
    // Both readers go through at(), so a damaged offset throws instead of reading outside the
    // buffer.
    auto u16 = [&](size_t at) { return uint16_t(bytes.at(at) | bytes.at(at + 1) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    // The header holds the directory's position at byte 4. The directory is a 16-bit count
    // followed by entries of 12 bytes: tag, type, number of values, and the value or its position.
    const size_t ifd = u32(4);
    for (uint16_t i = 0; i < u16(ifd); ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        // Type 4 is a 32-bit integer, the width the caller overwrites. The last field is a
        // position only when the values do not fit in its four bytes, so the file must have at
        // least two strips.
        if (u16(e) == 273 && u16(e + 2) == 4)
            return u32(e + 8);
    }
    ADD_FAILURE() << "no 32-bit strip offsets";
    return 0;
}

// Large files are decoded on several threads straight into the document's tiles: every
// sample still comes to its place and scale as one thread reading row after row puts it,
// whether the strips or tiles tile the document's bands or cross them (a band then filled
// by two threads), are compressed or read in place, interleaved or a plane per sample, 8
// or 16 bits; a file without its last strips, or whose last strip runs past its end, says
// which and why.
TEST(TiffOpen, LargeFilesComeWholeAndInPlace)
{
    struct Case
    {
        const char* name;
        uint16_t photometric, spp, compression, bits, planar;
        // One number serves both layouts, so tiles here are square.
        uint32_t rowsPerStrip; // or the tiles' height (and width) when tiled
        bool tiled;
        int16_t mode;
    };
    const uint16_t contig = PLANARCONFIG_CONTIG, separate = PLANARCONFIG_SEPARATE;
    // The list mixes the reader's ways through a file: heights that fit the bands or cross them,
    // compressed or not, interleaved or separate, 8 or 16 bits, and each change of scale.
    const Case cases[] = {
        {"rgb, strips within the bands", PHOTOMETRIC_RGB, 3, COMPRESSION_NONE, 8, contig, 64, false,
         Document::kRGB},
        {"rgb, strips across the bands", PHOTOMETRIC_RGB, 3, COMPRESSION_NONE, 8, contig, 100, false,
         Document::kRGB},
        {"cmyk inks", PHOTOMETRIC_SEPARATED, 4, COMPRESSION_NONE, 8, contig, 32, false, Document::kCMYK},
        {"signed lab, lzw", PHOTOMETRIC_CIELAB, 3, COMPRESSION_LZW, 8, contig, 16, false, Document::kLab},
        {"rgb, lzw strips across the bands", PHOTOMETRIC_RGB, 3, COMPRESSION_LZW, 8, contig, 300, false,
         Document::kRGB},
        {"rgb planes, deflate", PHOTOMETRIC_RGB, 3, COMPRESSION_ADOBE_DEFLATE, 8, separate, 100, false,
         Document::kRGB},
        {"grey and alpha planes, uncompressed", PHOTOMETRIC_MINISBLACK, 2, COMPRESSION_NONE, 8, separate, 40,
         false, Document::kGrayscale},
        {"cmyk 16 bits, packbits", PHOTOMETRIC_SEPARATED, 4, COMPRESSION_PACKBITS, 16, contig, 48, false,
         Document::kCMYK},
        {"rgb 16 bits, uncompressed", PHOTOMETRIC_RGB, 3, COMPRESSION_NONE, 16, contig, 64, false,
         Document::kRGB},
        {"white-is-zero, lzw tiles", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_LZW, 8, contig, 128, true,
         Document::kGrayscale},
        {"rgb planes, tiles across the bands", PHOTOMETRIC_RGB, 3, COMPRESSION_ADOBE_DEFLATE, 8, separate, 96,
         true, Document::kRGB},
    };
    // Wide enough for whole blocks of pixels and a remainder in each row.
    const uint32_t w = 1037, h = 1100;
    // The x * y term keeps rows from being shifted copies of one another, so a misplaced row or
    // block shows. Column 100, row 10, sample 1 gives 700 + 130 + 50 + 31 = 911, which is 143 as a
    // byte.
    auto stored = [](uint32_t x, uint32_t y, uint16_t s, uint16_t bits) -> uint32_t {
        const uint32_t v = uint8_t(x * 7 + y * 13 + s * 50 + (x * y >> 5));
        // At 16 bits the low byte varies on its own: 143 * 257 + 100 = 36851. The sum can pass
        // 65535; the writer's two-byte copy and the uint16_t cast in the expected value drop the
        // same carry, so they still agree.
        return bits == 16 ? v * 257 + (x & 0xFF) : v;
    };
    // The file of the case, with rows [0, rows) written: strips and tiles never written
    // have no data.
    auto write = [&](const Case& c, const std::string& path, uint32_t rows) {
        TIFF* t = TIFFOpen(path.c_str(), "w");
        // Fatal checks in here leave the lambda and not the test, which is why it returns nothing
        // and the caller goes on.
        ASSERT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.spp);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, c.planar);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
        if (c.spp > Document::ComponentCount(c.mode)) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        const bool planes = c.planar == separate;
        // perPixel is the number of samples lying side by side: one in a separate plane, all of
        // them when interleaved.
        const size_t bytes = c.bits / 8, perPixel = planes ? 1 : c.spp;
        auto pack = [&](uint8_t* out, uint32_t x0, uint32_t y, uint32_t count, uint16_t plane) {
            for (uint32_t x = 0; x < count; ++x)
                for (uint16_t k = 0; k < perPixel; ++k) {
                    const uint16_t s = planes ? plane : k;
                    // Columns past the right edge repeat the last one. Tiles of 128 need this: the
                    // one that starts at column 1024 has 13 real columns.
                    const uint32_t v = stored(std::min(x0 + x, w - 1), y, s, c.bits);
                    std::memcpy(out + (size_t(x) * perPixel + k) * bytes, &v, bytes); // little-endian machine
                }
        };
        if (c.tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, c.rowsPerStrip);
            TIFFSetField(t, TIFFTAG_TILELENGTH, c.rowsPerStrip);
            std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
            // The distance between a tile's rows comes from libtiff, which knows the tile's width,
            // depth and interleave.
            const size_t tileRow = size_t(TIFFTileRowSize(t));
            // A tile is written whole once its first row lies below the given count: with 900 rows
            // and tiles of 128, the tiles at row 896 are written and those at 1024 are not.
            for (uint16_t p = 0; p < (planes ? c.spp : 1); ++p)
                for (uint32_t y0 = 0; y0 < rows; y0 += c.rowsPerStrip)
                    for (uint32_t x0 = 0; x0 < w; x0 += c.rowsPerStrip) {
                        // Below the last row the padding repeats that row, as the columns do on
                        // the right.
                        for (uint32_t r = 0; r < c.rowsPerStrip; ++r)
                            pack(tile.data() + r * tileRow, x0, std::min(y0 + r, h - 1), c.rowsPerStrip, p);
                        ASSERT_GE(TIFFWriteTile(t, tile.data(), x0, y0, 0, p), 0);
                    }
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
            std::vector<uint8_t> row(size_t(w) * perPixel * bytes);
            // Plane by plane, so that each compressed strip is written from its start without
            // going back.
            for (uint16_t p = 0; p < (planes ? c.spp : 1); ++p)
                for (uint32_t y = 0; y < rows; ++y) {
                    pack(row.data(), 0, y, w, p);
                    ASSERT_GE(TIFFWriteScanline(t, row.data(), y, p), 0);
                }
        }
        TIFFClose(t);
    };
    // Returns the reader's message. A file that opens is recorded as a failure and gives an empty
    // text, which then fails the searches as well; an exception of another kind passes through.
    auto refused = [](const std::string& path) {
        try {
            DocumentFile::Open(path);
            ADD_FAILURE() << "opened";
        } catch (const FileFormatError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.Path("large.tif");
        write(c, path, h);
        // Works out the expected sample from the formula alone, apart from the reader: inversion
        // first, then the Lab offset, then the host's scale.
        auto host = [&](uint32_t x, uint32_t y, uint16_t s) -> uint32_t {
            const uint32_t v = stored(x, y, s, c.bits), full = c.bits == 16 ? 65535 : 255;
            // An alpha after the inks or the grey keeps its stored value.
            const bool inverted =
                (c.mode == Document::kCMYK && s < 4) || (c.photometric == PHOTOMETRIC_MINISWHITE && s == 0);
            uint32_t out = inverted ? full - v : v;
            // Adds half the range and wraps: 228 gives (228 + 128) & 255 = 100.
            if (c.mode == Document::kLab && s > 0)
                out = (out + (full + 1) / 2) & full;
            // Scaling comes last because the inversion and the offset are defined on the file's
            // full range.
            return c.bits == 16 ? ScaleFileToHost16(uint16_t(out)) : out;
        };
        const auto doc = DocumentFile::Open(path);
        ASSERT_EQ(doc->Mode(), c.mode);
        ASSERT_EQ(doc->Channels().size(), c.spp);
        for (uint16_t s = 0; s < c.spp; ++s) {
            const TiledPlane& plane = doc->Channels()[s].plane;
            std::vector<uint8_t> row(size_t(w) * (c.bits / 8));
            for (uint32_t y = 0; y < h; ++y) {
                plane.ReadRow(int32_t(y), 0, int32_t(w), row.data());
                for (uint32_t x = 0; x < w; ++x) {
                    uint32_t got = row[x];
                    if (c.bits == 16) {
                        uint16_t v;
                        std::memcpy(&v, row.data() + 2 * x, 2);
                        got = v;
                    }
                    // Stops at the first wrong sample; a plane has 1,140,700 of them, and a
                    // misplaced block would otherwise flood the log.
                    ASSERT_EQ(got, host(x, y, s)) << x << "," << y << " sample " << s;
                }
            }
        }
        const std::string section = c.tiled ? "tile data" : "strip data";
        // The rows from 900 on, in the fourth band, were never stored.
        const std::string cut = dir.Path("cut.tif");
        write(c, cut, 900);
        const std::string missing = refused(cut);
        EXPECT_NE(missing.find(section), std::string::npos) << missing;
        // Tiled files keep their positions under another tag, and separate planes have a strip
        // table that runs over all samples, so the index computed below fits interleaved strips
        // only.
        if (c.tiled || c.planar == separate)
            continue;
        // The last strip moved to the last bytes of the file: its bytes run past the end.
        std::vector<uint8_t> bytes = base::AtomicFile::ReadAll(path);
        // The strip count is rounded up and the last index is one less. With 64 rows per strip,
        // (1100 + 63) / 64 = 18 strips, so the last entry lies 4 * 17 = 68 bytes into the table.
        const size_t last = StripOffsetsAt(bytes) + 4 * ((h + c.rowsPerStrip - 1) / c.rowsPerStrip - 1);
        // Leaves 16 bytes between the strip's new start and the end of the file, which is the
        // number the codec's message reports.
        const uint32_t nearEnd = uint32_t(bytes.size() - 16);
        std::memcpy(bytes.data() + last, &nearEnd, 4);
        AtomicFile::Write(path, bytes);
        const std::string past = refused(path);
        // The first row of the last strip, by which the message names it: 1099 / 64 = 17, times 64
        // is 1088.
        const uint32_t lastRow = (h - 1) / c.rowsPerStrip * c.rowsPerStrip;
        EXPECT_NE(past.find("strip data"), std::string::npos) << past;
        EXPECT_NE(past.find("the strip of row " + std::to_string(lastRow) + ":"), std::string::npos) << past;
        // Uncompressed 8-bit rows are read in place, the others through libtiff's codec,
        // which says how many bytes came.
        EXPECT_NE(
            past.find(c.compression == COMPRESSION_NONE && c.bits == 8 ? "the file ends at" : "got 16 bytes"),
            std::string::npos)
            << past;
    }
}

TEST(PngExport, WritesTheCompositeAsRgb)
{
    Document doc = test::MakeRichDocument(16);
    test::TempDir dir;
    const std::string path = dir.Path("preview.png");
    DocumentFile::ExportPNG(doc, path);
    png_image img;
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    EXPECT_EQ(img.width, 40u);
    EXPECT_EQ(img.height, 30u);
    // The output format is chosen after the header is read and before the buffer is sized, because
    // PNG_IMAGE_SIZE depends on it.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    // The first pixel, one inside and the last one, so that a shifted or shortened image is
    // caught.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{12, 9}, std::pair{39, 29}})
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = doc.Channels()[size_t(c)].plane.Get(x, y);
            // Brings 0 to 32768 down to a byte, rounding to the nearest: 32768 gives 255 and 16384
            // gives 128.
            EXPECT_EQ(px[(size_t(y) * 40 + size_t(x)) * 3 + size_t(c)], (v * 255 + 16384) / 32768)
                << x << "," << y;
        }
    // An export is a copy: unlike a save, it does not become the document's own file.
    EXPECT_FALSE(doc.FilePath() == path);
}

TEST(PngExport, IndexedPixelsTakeTheirPaletteColours)
{
    Document doc(Document::kIndexed, 3, 2, 8);
    std::vector<uint8_t> palette(768);
    // The palette is stored by component: 256 reds, then the greens, then the blues. Index 200 is
    // therefore red 200, green 55, blue 100.
    for (size_t k = 0; k < 256; ++k) {
        palette[k] = uint8_t(k);
        palette[256 + k] = uint8_t(255 - k);
        palette[512 + k] = uint8_t(k / 2);
    }
    doc.SetPalette(palette);
    // The indices include both ends of the table, 0 and 255.
    const uint8_t indices[2][3] = {{0, 7, 200}, {255, 1, 90}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            doc.MutableChannels()[0].plane.Set(x, y, indices[y][x]);
    test::TempDir dir;
    const std::string path = dir.Path("indexed.png");
    DocumentFile::ExportPNG(doc, path);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < 3; ++x) {
            const size_t k = indices[y][x];
            // The pixels are packed without padding between rows, three bytes each, since the read
            // above was given a row stride of 0.
            const uint8_t* p = px.data() + (y * 3 + x) * 3;
            EXPECT_EQ(p[0], palette[k]) << x << "," << y;
            EXPECT_EQ(p[1], palette[256 + k]) << x << "," << y;
            EXPECT_EQ(p[2], palette[512 + k]) << x << "," << y;
        }
}

// Three failures against one existing file: a mode TIFF cannot take, a size PSD cannot hold, and a
// writer that throws with half its data out. The file must come through them unchanged and alone
// in its folder.
TEST(AtomicSave, FailedSavesLeaveTheOldFileAndNoTemporary)
{
    test::TempDir dir;
    const std::string path = dir.Path("keep.psd");
    {
        std::ofstream f(path, std::ios::binary);
        f << "old content";
    }
    Document duotone(Document::kDuotone, 2, 2, 8);
    EXPECT_THROW(DocumentFile::SaveAsTIFF(duotone, path, false, true), NotSupportedError);
    // One column more than the 30000 that a PSD allows.
    Document wide(Document::kGrayscale, 30001, 1, 8);
    EXPECT_THROW(DocumentFile::SaveAsPSD(wide, path), NotSupportedError);
    EXPECT_THROW(AtomicFile::WriteWith(path,
                                       [](const std::string& temp) {
                                           std::ofstream(temp, std::ios::binary) << "half";
                                           throw std::runtime_error("disk full");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.psd"});
    const auto bytes = AtomicFile::ReadAll(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old content");
    EXPECT_EQ(wide.FilePath(), "");

    EXPECT_THROW(DocumentFile::SaveAsPSD(duotone, dir.Path("missing/x.psd")), std::runtime_error);
    // The old text is still under the .psd name, and opening it fails on its content; the next
    // line fails because there is no file.
    EXPECT_THROW(DocumentFile::Open(path), FileFormatError);
    EXPECT_THROW(DocumentFile::Open(dir.Path("none.psd")), std::runtime_error);
}

TEST(AtomicSave, AWrittenFileThatCannotBeCompletedDoesNotReplaceTheOldOne)
{
    // The temporary file is synced before it takes the old one's place; when that
    // fails (here: the writer left a link to nothing) the save fails.
    test::TempDir dir;
    const std::string path = dir.Path("keep.tif");
    std::ofstream(path, std::ios::binary) << "old content";
    EXPECT_THROW(AtomicFile::WriteWith(path,
                                       [&](const std::string& temp) {
                                           // Swaps the temporary file for a link whose target does
                                           // not exist, so the writer returns normally and the
                                           // failure comes afterwards.
                                           std::remove(temp.c_str());
                                           ASSERT_EQ(symlink(dir.Path("gone").c_str(), temp.c_str()), 0);
                                       }),
                 std::runtime_error);
    // The link is cleared away too, and nothing has been created at its target.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.tif"});
    const auto bytes = AtomicFile::ReadAll(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old content");
}

TEST(DocumentFileSave, SavesToItsOwnPathInTheFormatOfTheExtension)
{
    test::TempDir dir;
    Document doc = test::MakeRichDocument(8, 8, 6);
    // The extension is in capitals, so choosing the format must not depend on case.
    doc.SetFilePath(dir.Path("a.PSB"));
    // Set by hand, so that the check after the save shows it being cleared.
    doc.SetDirty(true);
    DocumentFile::Save(doc);
    EXPECT_FALSE(doc.IsDirty());
    const auto bytes = AtomicFile::ReadAll(dir.Path("a.PSB"));
    ASSERT_GE(bytes.size(), 6u);
    // The version is a big-endian 16-bit number after the four-byte signature, so its low byte is
    // byte 5.
    EXPECT_EQ(bytes[5], 2); // version 2: large document
    const auto back = DocumentFile::Open(dir.Path("a.PSB"));
    EXPECT_EQ(back->Title(), "a.PSB");
    EXPECT_EQ(back->Layers().size(), doc.Layers().size());
}

} // namespace
} // namespace tvrk::host
