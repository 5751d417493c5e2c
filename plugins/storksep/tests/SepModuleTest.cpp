// Cv_StorkSEP in the host: SEP files saved through the format module (its options
// dialog answered with Ok on a display of the test's own) and opened again, their line
// table and lines read back from the bytes, and damaged files refused.
#include "platform/base/AtomicFile.h"
#include "platform/host/Host.h"
#include "platform/host/modules/FormatCall.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "plugins/storkcommon/SepLines.h"
#include "plugins/storkcommon/StorkHeader.h"
#include "plugins/storkgrt/tests/host/FormatModuleFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace tvrk::host {
namespace {

namespace fs = std::filesystem;

// Pattern adds its 256-byte header block under the first type, and the round-trip test looks for
// both types again after opening.
constexpr uint32_t kHsep = 0x48736570; // 'Hsep'
constexpr uint32_t kRapp = 0x52617070; // 'Rapp'

// Each test builds its input with Pattern or NewDocument and goes through the host's own save and
// open. Entry reads the raw file, Pixels the opened document, so the bytes and the picture are
// checked apart from each other.
class SepModule : public FormatModuleFixture
{
protected:
    SepModule() : FormatModuleFixture(SEP_MODULE, "sep") {}

    // A bitmap document: column 0 blank, the others a pattern of their own.
    int32_t Pattern(int32_t width, int32_t height, bool compress, bool preview)
    {
        const int32_t id = m_host->NewDocument(Document::kBitmap, width, height, 1, 300.0);
        Document& doc = *m_host->FindDocument(id)->doc;
        std::vector<uint8_t> row(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            // Column 0 stays 255, which makes the first line of the file blank. In column 1, row 0
            // gives 3 % 7 = 3 and stays 255, while row 1 gives 8 % 7 = 1 and becomes 0.
            for (int32_t x = 0; x < width; ++x)
                row[size_t(x)] = x != 0 && ((x * 3 + y * 5) % 7 < 3 || x == y) ? 0 : 255;
            doc.MutableChannels()[0].plane.WriteRow(y, 0, width, row.data());
        }
        // The header takes the resolution per millimetre: 300 / 25.4 is about 11.81.
        stork::CSTK_SEP_Header header(width, height, 0, 300 / 25.4f, 300 / 25.4f);
        header.SetCompressLines(compress);
        header.SetWritePreview(preview);
        std::vector<uint8_t> block(256);
        header.GetBlock(block.data());
        // The compress and preview choices travel with the document in this resource, as
        // SaveDocument is given nothing but the id and the path.
        doc.Resources().Add(kHsep, block);
        return id;
    }
    // Rows are packed one after another without padding, so two documents of one size compare with
    // a single ==.
    static std::vector<uint8_t> Pixels(const Document& doc)
    {
        std::vector<uint8_t> pixels(size_t(doc.Width()) * size_t(doc.Height()));
        for (int32_t y = 0; y < doc.Height(); ++y)
            doc.Channels()[0].plane.ReadRow(y, 0, doc.Width(),
                                            pixels.data() + size_t(y) * size_t(doc.Width()));
        return pixels;
    }
    static int16_t Entry(const std::vector<uint8_t>& file, int32_t line)
    {
        return int16_t(file[256 + size_t(line) * 2] | file[257 + size_t(line) * 2] << 8);
    }
};

TEST_F(SepModule, SavedFilesOpenAgainPixelForPixel)
{
    // None of the heights is a multiple of 8, and 1 x 1 consists of the blank column alone.
    for (const auto& [w, h] : {std::pair{70, 10}, std::pair{9, 131}, std::pair{1, 1}, std::pair{300, 77}}) {
        for (const bool compress : {false, true}) {
            for (const bool preview : {false, true}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (compress ? " coded" : " raw") +
                             (preview ? " with preview" : ""));
                const int32_t id = Pattern(w, h, compress, preview);
                const std::vector<uint8_t> before = Pixels(*m_host->FindDocument(id)->doc);
                const std::string path = Path("pattern.sep");
                // The answer has to be ready before the save, which brings up the options dialog.
                AnswerOk();
                m_host->SaveDocument(id, path);
                const std::vector<uint8_t> file = base::AtomicFile::ReadAll(path);
                const stork::CSTK_SEP_Header header(file.data());
                EXPECT_EQ(header.SizeX(), w);
                EXPECT_EQ(header.SizeY(), h);
                // Each column of the picture is one line with a two-byte table entry, so a width
                // of 70 puts the data at 256 + 140 = 396.
                EXPECT_EQ(header.DataOffset(), 256 + 2 * w);
                EXPECT_EQ(Entry(file, 0), 0) << "a blank line is stored as entry 0";
                const int32_t raw = stork::SepLineBytes(h);
                // The table holds lengths, not positions: adding them to the data offset gives the
                // end of the lines, and a blank line adds nothing.
                size_t end = size_t(header.DataOffset());
                for (int32_t i = 0; i < w; ++i) {
                    const int16_t entry = Entry(file, i);
                    // With compression on, an entry equal to the raw length is still accepted, but
                    // none may be longer.
                    EXPECT_TRUE(entry == 0 || entry == raw || (compress && entry < raw)) << i;
                    end += size_t(entry);
                }
                // The preview follows directly after the last line; an offset of 0 means there is
                // none.
                EXPECT_EQ(header.PreviewOffset(), preview ? int32_t(end) : 0);
                EXPECT_EQ(file.size(), end + (preview ? 22500 : 0)) << "the file ends after its last part";
                const int32_t again = m_host->OpenDocument(path);
                const Document& doc = *m_host->FindDocument(again)->doc;
                EXPECT_EQ(doc.Mode(), Document::kBitmap);
                EXPECT_EQ(Pixels(doc), before);
                // The document regains its header resource and also carries one that Pattern did
                // not add.
                EXPECT_NE(doc.Resources().Find(kHsep, 1), nullptr);
                EXPECT_NE(doc.Resources().Find(kRapp, 1), nullptr);
                m_host->CloseDocument(again);
                m_host->CloseDocument(id);
            }
        }
    }
}

TEST_F(SepModule, DamagedFilesAreRefused)
{
    // Twenty columns without a preview: the table fills bytes 256 to 295 and the lines run from
    // 296 to the end.
    const int32_t id = Pattern(20, 30, true, false);
    const std::string path = Path("good.sep");
    AnswerOk();
    m_host->SaveDocument(id, path);
    const std::vector<uint8_t> good = base::AtomicFile::ReadAll(path);
    // The bytes overwrite the good file from offset "at" on, leaving its length unchanged.
    struct Case
    {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"negative table entry", 256 + 2 * 3, {0xFF, 0xFF}},
        {"entry beyond the coded buffer", 256 + 2 * 3, {0x21, 0x00}}, // 33 > 8 x 4
        {"sizeX 0", 48, {0, 0, 0, 0}},
        {"sizeY beyond 32767", 52, {0x00, 0x80, 0, 0}},
        {"dataOffset past the file", 0, {0xFF, 0xFF, 0, 0}},
    };
    // Starting from a fresh copy leaves one damage per file, so a refusal can be put down to that
    // case.
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + std::ptrdiff_t(c.at));
        const std::string badPath = Path("bad.sep");
        base::AtomicFile::Write(badPath, bad);
        EXPECT_THROW(m_host->OpenDocument(badPath), FormatModuleError) << c.name;
    }
    // The cuts leave an empty file, part of the header, the header without a table, 7 of the 20
    // table entries, and lines lacking their last byte. Column 19 has a black pixel at row 19, so
    // that byte belongs to a stored line.
    for (size_t cut : {size_t(0), size_t(100), size_t(256), size_t(270), good.size() - 1}) {
        base::AtomicFile::Write(Path("cut.sep"), good.data(), cut);
        EXPECT_THROW(m_host->OpenDocument(Path("cut.sep")), FormatModuleError) << cut;
    }
}

TEST_F(SepModule, OnlyBitmapDocumentsAreSaved)
{
    const int32_t grey = m_host->NewDocument(Document::kGrayscale, 8, 8, 8, 72.0);
    EXPECT_THROW(m_host->SaveDocument(grey, Path("grey.sep")), FormatModuleError);
    // A refused save must not leave a file at the path either.
    EXPECT_FALSE(fs::exists(Path("grey.sep")));
}

} // namespace
} // namespace tvrk::host
