// Cv_StorkPUB in the host: a document of every mode saved as a PUB file (its options
// dialog answered with Ok on a display of the test's own) and opened again, the file's
// rows and tables read back from the bytes, and damaged files refused.
#include "platform/base/AtomicFile.h"
#include "platform/host/Host.h"
#include "platform/host/modules/FormatCall.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSFormat.h"
#include "plugins/storkcommon/PubRecords.h"
#include "plugins/storkgrt/tests/host/FormatModuleFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace tvrk::host {
namespace {

namespace fs = std::filesystem;
using stork::PubHeader;

class PubModule : public FormatModuleFixture
{
protected:
    PubModule() : FormatModuleFixture(PUB_MODULE, "pub") {}

    int32_t Make(int16_t mode, int depth, int32_t w, int32_t h)
    {
        const int32_t id = m_host->NewDocument(mode, w, h, depth, 300.0);
        Document& doc = *m_host->FindDocument(id)->doc;
        std::vector<uint8_t> row(static_cast<size_t>(w));
        for (size_t c = 0; c < doc.Channels().size(); ++c)
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const int v = x * 37 + y * 11 + int(c) * 90;
                    row[size_t(x)] = depth == 1 ? (v % 3 == 0 ? 0 : 255) : uint8_t(v);
                }
                doc.MutableChannels()[c].plane.WriteRow(y, 0, w, row.data());
            }
        if (mode == Document::kIndexed) {
            std::vector<uint8_t> palette(768);
            for (int i = 0; i < 256; ++i) {
                palette[size_t(i)] = uint8_t(i);
                palette[size_t(256 + i)] = uint8_t(255 - i);
                palette[size_t(512 + i)] = uint8_t(i * 7);
            }
            doc.SetPalette(palette);
        }
        return id;
    }
    static std::vector<uint8_t> Samples(const Document& doc)
    {
        std::vector<uint8_t> all;
        std::vector<uint8_t> row(size_t(doc.Width()));
        for (const auto& c : doc.Channels())
            for (int32_t y = 0; y < doc.Height(); ++y) {
                c.plane.ReadRow(y, 0, doc.Width(), row.data());
                all.insert(all.end(), row.begin(), row.end());
            }
        return all;
    }
};

TEST_F(PubModule, EveryModeSavesAndOpensAgain)
{
    struct Case
    {
        const char* name;
        int16_t mode;
        int depth;
        int16_t format;
    };
    const Case cases[] = {
        {"grey as GRT", Document::kGrayscale, 8, 1},
        {"indexed as C08", Document::kIndexed, 8, 2},
        {"bitmap of odd width as SEP", Document::kBitmap, 1, 3},
        {"RGB as C24", Document::kRGB, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = Make(c.mode, c.depth, 13, 7);
        const Document& before = *m_host->FindDocument(id)->doc;
        const std::string path = Path("out.pub");
        AnswerOk();
        m_host->SaveDocument(id, path);
        const std::vector<uint8_t> file = base::AtomicFile::ReadAll(path);
        const PubHeader header(file.data());
        EXPECT_EQ(header.Format(), c.format);
        EXPECT_EQ(header.LineCount(), 13u) << "file rows are document columns";
        EXPECT_EQ(header.LineLength(), 7u);
        EXPECT_EQ(header.OutputOffset(), file.size() - 704) << "the output block at the end";
        const int32_t again = m_host->OpenDocument(path);
        const Document& doc = *m_host->FindDocument(again)->doc;
        EXPECT_EQ(doc.Mode(), c.mode);
        EXPECT_EQ(doc.Width(), 13);
        EXPECT_EQ(doc.Height(), 7);
        if (c.mode == Document::kIndexed) {
            std::vector<uint8_t> palette = before.Palette();
            for (int i = 240; i < 256; ++i)
                palette[size_t(i)] = palette[size_t(256 + i)] = palette[size_t(512 + i)] = 0;
            EXPECT_EQ(doc.Palette(), palette) << "entries 240 to 255 come back black";
        }
        EXPECT_EQ(Samples(doc), Samples(before));
        for (const char* type : {"Hpub", "Rapp", "Hout"})
            EXPECT_NE(doc.Resources().Find(uint32_t(type[0]) << 24 | uint32_t(type[1]) << 16 |
                                               uint32_t(type[2]) << 8 | uint32_t(type[3]),
                                           1),
                      nullptr)
                << type;
        m_host->CloseDocument(again);
        m_host->CloseDocument(id);
    }
}

TEST_F(PubModule, FirstFileRowIsTheFirstColumnMirrored)
{
    const int32_t id = Make(Document::kGrayscale, 8, 300, 200);
    const std::string path = Path("columns.pub");
    AnswerOk();
    m_host->SaveDocument(id, path);
    const std::vector<uint8_t> file = base::AtomicFile::ReadAll(path);
    const Document& doc = *m_host->FindDocument(id)->doc;
    for (int32_t y : {0, 1, 199}) {
        uint8_t v = 0;
        doc.Channels()[0].plane.ReadRow(y, 0, 1, &v);
        EXPECT_EQ(file[100 + size_t(199 - y)], v) << y;
    }
}

TEST_F(PubModule, C15KeepsTheTopFiveBits)
{
    // A C15 file written by hand: one row of two pixels.
    std::vector<uint8_t> file(100, 0);
    file[4] = 1;  // lineCount
    file[8] = 2;  // lineLength
    file[16] = 1; // resolutions
    file[20] = 1;
    file[32] = 0; // C15
    const uint16_t words[2] = {uint16_t(31 | 0 << 5 | 16 << 10), uint16_t(1 | 2 << 5 | 3 << 10)};
    for (uint16_t w : {words[0], words[1]}) {
        file.push_back(uint8_t(w));
        file.push_back(uint8_t(w >> 8));
    }
    base::AtomicFile::Write(Path("c15.pub"), file);
    const int32_t id = m_host->OpenDocument(Path("c15.pub"));
    const Document& doc = *m_host->FindDocument(id)->doc;
    ASSERT_EQ(doc.Mode(), Document::kRGB);
    // One file row is one document column; its pixels mirrored: pixel 0 is the last word.
    const uint8_t expected[3][2] = {{8, 248}, {16, 0}, {24, 128}};
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 0; y < 2; ++y) {
            uint8_t v = 0;
            doc.Channels()[size_t(c)].plane.ReadRow(y, 0, 1, &v);
            EXPECT_EQ(v, expected[c][y]) << c << "," << y;
        }
}

TEST_F(PubModule, DamagedFilesAreRefused)
{
    const int32_t id = Make(Document::kGrayscale, 8, 5, 4);
    AnswerOk();
    m_host->SaveDocument(id, Path("good.pub"));
    const std::vector<uint8_t> good = base::AtomicFile::ReadAll(Path("good.pub"));
    struct Case
    {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"format 5", 32, {5, 0}},
        {"format -1", 32, {0xFF, 0xFF}},
        {"lineCount 0", 4, {0, 0, 0, 0}},
        {"lineLength beyond 32767", 8, {0x00, 0x80, 0, 0}},
        {"output block past the end", 28, {0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + std::ptrdiff_t(c.at));
        base::AtomicFile::Write(Path("bad.pub"), bad);
        EXPECT_THROW(m_host->OpenDocument(Path("bad.pub")), FormatModuleError) << c.name;
    }
    for (size_t cut : {size_t(0), size_t(99), size_t(110), good.size() - 1}) {
        base::AtomicFile::Write(Path("cut.pub"), good.data(), cut);
        EXPECT_THROW(m_host->OpenDocument(Path("cut.pub")), FormatModuleError) << cut;
    }
    const int32_t cmyk = m_host->NewDocument(Document::kCMYK, 4, 4, 8, 72.0);
    EXPECT_THROW(m_host->SaveDocument(cmyk, Path("cmyk.pub")), FormatModuleError);
}

// tests/data/grey-4x3.pub, worked out by hand: a greyscale (format 1) file of 4 lines of
// 3 pixels at 1024 dots per metre, its output block at offset 112 (100 + 4 x 3).
// Line x holds the bytes x*16+3, x*16+2, x*16+1: document column x, bottom to top, so
// pixel (x, y) is x*16 + y + 1. The output block is what the writer derives from the
// header: repeat 3 x 2 (truncated thousandths of 4 and 3 over 1024), resolutions 1
// (1024 div 1000), 320 repeats on the circumference of 640 (640 / 2 + 0.5), the focus
// 1250 clamped to 500, and the defaults with the falling tone curve 255 .. 0.
TEST_F(PubModule, GoldenFileOpensAsWorkedOutAndSavesBackByteForByte)
{
    const std::string golden = std::string(TVRK_TEST_DATA) + "/grey-4x3.pub";
    const std::vector<uint8_t> bytes = base::AtomicFile::ReadAll(golden);
    ASSERT_EQ(bytes.size(), 816u);
    const int32_t id = m_host->OpenDocument(golden);
    const Document& doc = *m_host->FindDocument(id)->doc;
    ASSERT_EQ(doc.Mode(), Document::kGrayscale);
    ASSERT_EQ(doc.Width(), 4);
    ASSERT_EQ(doc.Height(), 3);
    for (int32_t y = 0; y < 3; ++y) {
        uint8_t row[4] = {};
        doc.Channels()[0].plane.ReadRow(y, 0, 4, row);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(row[x], x * 16 + y + 1) << x << "," << y;
    }
    EXPECT_NEAR(doc.Resolution(), 1024 * 0.0254, 1e-4);
    const ImageResource* hout = doc.Resources().Find(FourCC("Hout"), 1);
    ASSERT_NE(hout, nullptr);
    const std::vector<uint8_t> output = ImageResourceBlock::PayloadOf(*hout);
    ASSERT_EQ(output.size(), stork::PubOutputData::kSize);
    EXPECT_TRUE(std::equal(output.begin(), output.end(), bytes.begin() + 112));
    const ImageResource* hpub = doc.Resources().Find(FourCC("Hpub"), 1);
    ASSERT_NE(hpub, nullptr);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 100, ImageResourceBlock::PayloadOf(*hpub).begin()));

    AnswerOk();
    m_host->SaveDocument(id, Path("again.pub"));
    EXPECT_EQ(base::AtomicFile::ReadAll(Path("again.pub")), bytes);

    // Every shorter file misses part of the header, a row or the output block.
    const size_t before = m_host->DocumentCount();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        base::AtomicFile::Write(Path("cut.pub"), bytes.data(), cut);
        EXPECT_THROW(m_host->OpenDocument(Path("cut.pub")), FormatModuleError) << cut;
    }
    EXPECT_EQ(m_host->DocumentCount(), before);
}

// The estimate of selector 10 from the record's image size and mode, by hand: bitmap
// (h + 7) x w / 8 + 100, greyscale w x h + 100, indexed w x h + 868 (the colour table),
// RGB 2 x w x h + 100, other modes 0; the largest images stay within 32 bits.
TEST_F(PubModule, EstimatesTheFileSizePerMode)
{
    PluginModule* module = m_module;
    struct Case
    {
        int16_t mode;
        int16_t w, h;
        int32_t bytes;
    };
    const Case cases[] = {
        {psapi::kImageModeBitmap, 13, 7, 122},    {psapi::kImageModeBitmap, 32767, 32767, 134238307},
        {psapi::kImageModeGrayscale, 13, 7, 191}, {psapi::kImageModeIndexed, 13, 7, 959},
        {psapi::kImageModeRGB, 13, 7, 282},       {psapi::kImageModeRGB, 32767, 32767, 2147352678},
        {psapi::kImageModeCMYK, 13, 7, 0},
    };
    static PSErr (*const advance)() = [] { return PSErr(0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        FormatRecord r{};
        r.version = kFormatRecordVersion;
        r.handleProcs = psapi::GetHandleProcs();
        r.bufferProcs = psapi::GetBufferProcs();
        r.sSPBasic = m_host->BasicSuite();
        r.plugInRef = module->Ref();
        r.advanceState = advance;
        r.imageMode = c.mode;
        r.imageSize.h = c.w;
        r.imageSize.v = c.h;
        r.minDataBytes = r.maxDataBytes = -1;
        r.data = &r;
        intptr_t data = 0;
        int16_t result = 7;
        module->FilterEntry()(kFormatSelectorEstimatePrepare, &r, &data, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(r.maxData, 0);
        module->FilterEntry()(kFormatSelectorEstimateStart, &r, &data, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(r.minDataBytes, c.bytes);
        EXPECT_EQ(r.maxDataBytes, c.bytes);
        EXPECT_EQ(r.data, nullptr);
        if (data != 0)
            psapi::HostHandle::Dispose(reinterpret_cast<PSHandle>(data));
    }
}

} // namespace
} // namespace tvrk::host
