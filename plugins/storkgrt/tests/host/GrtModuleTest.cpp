// Cv_StorkGRT in the host: GRT files opened and saved through the format module, with
// its options dialog answered the way tvrk's --answer answers it, on a display of the
// test's own.
#include "platform/base/AtomicFile.h"
#include "platform/host/Host.h"
#include "platform/host/modules/FormatCall.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSFormat.h"
#include "plugins/storkgrt/GrtFile.h"
#include "plugins/storkgrt/tests/host/FormatModuleFixture.h"
#include "plugins/storkgrt/tests/host/StorkExamples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tvrk::host {
namespace {

namespace fs = std::filesystem;
using stork::GrtDocument;

// Packs the first four characters with the first one highest: "Rapp" becomes 0x52617070. The cast
// to uint8_t keeps characters above 127 from spreading their sign over the other bytes. The string
// must have at least four characters.
uint32_t CodeOf(const std::string& type)
{
    return uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
           uint32_t(uint8_t(type[2])) << 8 | uint32_t(uint8_t(type[3]));
}

// The tests compare the module, as the host drives it, with the plain reader. Pixels returns rows
// from the top without gaps, the layout of GrtDocument::pixels, so the two vectors can be compared
// directly.
class GrtModule : public FormatModuleFixture
{
protected:
    GrtModule() : FormatModuleFixture(GRT_MODULE, "grt") {}

    // A grey document whose every pixel tells its row and column apart.
    int32_t Distinct(int32_t width, int32_t height)
    {
        // 254 dpi is exactly 10000 dots per metre, so the file's whole number loses nothing.
        const int32_t id = m_host->NewDocument(Document::kGrayscale, width, height, 8, 254.0);
        Document& doc = *m_host->FindDocument(id)->doc;
        std::vector<uint8_t> row(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            // The product term keeps rows from being mere shifts of each other. At x = 10, y = 3
            // the value is 70 + 93 + 6 = 169; larger sums wrap at 256.
            for (int32_t x = 0; x < width; ++x)
                row[size_t(x)] = uint8_t(x * 7 + y * 31 + (x * y) / 5);
            doc.MutableChannels()[0].plane.WriteRow(y, 0, width, row.data());
        }
        return id;
    }

    static std::vector<uint8_t> Pixels(const Document& doc)
    {
        std::vector<uint8_t> pixels(size_t(doc.Width()) * size_t(doc.Height()));
        for (int32_t y = 0; y < doc.Height(); ++y)
            doc.Channels()[0].plane.ReadRow(y, 0, doc.Width(),
                                            pixels.data() + size_t(y) * size_t(doc.Width()));
        return pixels;
    }
};

TEST_F(GrtModule, PropertiesNameTheExtensionAndTheLargestImage)
{
    const PluginInfo& info = m_module->Info();
    EXPECT_EQ(info.name, "Cv Stork GRT...");
    EXPECT_EQ(info.readExtensions, std::vector<std::string>{"grt"});
    EXPECT_EQ(info.writeExtensions, std::vector<std::string>{"grt"});
    // 32767 is the largest signed 16-bit number, the limit the module declares to the host for
    // both sides.
    EXPECT_EQ(info.maxRows, 32767);
    EXPECT_EQ(info.maxColumns, 32767);
    // The look-up must accept a leading dot and capitals, as they occur in file names.
    EXPECT_EQ(m_host->Modules().FindFormat(".GRT", false), m_module);
    EXPECT_EQ(m_host->Modules().FindFormat("psd", false), nullptr);
}

TEST_F(GrtModule, OpensTheGoldenFileWithItsResources)
{
    const std::string path = std::string(TVRK_TEST_DATA) + "/gradient-7x5.grt";
    const std::vector<uint8_t> bytes = base::AtomicFile::ReadAll(path);
    // Reading the same bytes without the host gives the expected values, so a difference below
    // comes from the module or the host and not from the format code.
    const GrtDocument expected = stork::ReadGrt(bytes.data(), bytes.size());
    const int32_t id = m_host->OpenDocument(path);
    const Document& doc = *m_host->FindDocument(id)->doc;
    EXPECT_EQ(doc.Mode(), Document::kGrayscale);
    EXPECT_EQ(doc.Width(), expected.width);
    EXPECT_EQ(doc.Height(), expected.height);
    EXPECT_EQ(Pixels(doc), expected.pixels);
    // The reader's 16.16 fixed-point value is divided by 65536 to get the dpi the host keeps.
    EXPECT_NEAR(doc.Resolution(), expected.hRes / 65536.0, 1e-9);
    // The ids must follow the reader's order without gaps, so Hgrt is 4000 and Rapp 4003.
    int16_t id4000 = 4000;
    for (const auto& r : expected.resources) {
        const ImageResource* found = doc.Resources().Find(CodeOf(r.type), 1);
        ASSERT_NE(found, nullptr) << r.type;
        EXPECT_EQ(found->id, id4000++) << r.type;
        EXPECT_EQ(ImageResourceBlock::PayloadOf(*found), r.bytes) << r.type;
    }
    EXPECT_EQ(doc.Title(), "gradient-7x5.grt");
}

TEST_F(GrtModule, SavedAndOpenedAgainKeepsEveryPixelAndTheResources)
{
    // Odd sizes and more than one band of turned columns each way.
    for (const auto& [w, h] : {std::pair{100, 200}, std::pair{131, 67}, std::pair{1, 1}}) {
        const int32_t id = Distinct(w, h);
        const std::vector<uint8_t> before = Pixels(*m_host->FindDocument(id)->doc);
        const std::string path = Path("distinct-" + std::to_string(w) + "x" + std::to_string(h) + ".grt");
        // Every save runs the options dialog once and uses up one answer, so the answer is given
        // anew in each round; without it the save would be cancelled.
        AnswerOk();
        m_host->SaveDocument(id, path);
        const std::vector<uint8_t> file = base::AtomicFile::ReadAll(path);
        // The file is first read without the host. If this passes and the reopened document
        // differs, the fault lies in opening and not in saving.
        const GrtDocument read = stork::ReadGrt(file.data(), file.size());
        EXPECT_EQ(read.width, w);
        EXPECT_EQ(read.height, h);
        EXPECT_EQ(read.pixels, before) << "the file's lines are the document's columns";
        const int32_t again = m_host->OpenDocument(path);
        const Document& doc = *m_host->FindDocument(again)->doc;
        EXPECT_EQ(Pixels(doc), before);
        EXPECT_NEAR(doc.Resolution(), 254.0, 0.01);
        for (const char* type : {"Hgrt", "Hrsd", "Hsep", "Rapp"})
            EXPECT_NE(doc.Resources().Find(CodeOf(type), 1), nullptr) << type;
    }
}

TEST_F(GrtModule, DropSetThroughTheRepeatRecordComesBack)
{
    const int32_t id = Distinct(40, 1000);
    Document& doc = *m_host->FindDocument(id)->doc;
    // A quarter of the height: the file stores the drop 750.
    Rapport quarter = stork::GrtDropToRapport(40, 1000, 750);
    // The drop reaches the file only through this resource, which the module must pick up from the
    // document when it saves.
    doc.Resources().Add(FourCC("Rapp"), stork::GrtRapportBytes(quarter));
    const std::string path = Path("drop.grt");
    AnswerOk();
    m_host->SaveDocument(id, path);
    const std::vector<uint8_t> file = base::AtomicFile::ReadAll(path);
    EXPECT_EQ(stork::GrtFileHeader(file.data()).Drop(), 750);
    const int32_t again = m_host->OpenDocument(path);
    const ImageResource* rapp = m_host->FindDocument(again)->doc->Resources().Find(FourCC("Rapp"), 1);
    ASSERT_NE(rapp, nullptr);
    const auto record = stork::GrtRapportFromBytes(ImageResourceBlock::PayloadOf(*rapp));
    ASSERT_TRUE(record);
    // The file holds only the number 750. On opening, the record is built again from it: 1000 -
    // 750 = 250 rows, which is 1/4 of the height.
    EXPECT_EQ(record->offsetNum, 1);
    EXPECT_EQ(record->offsetDen, 4);
}

TEST_F(GrtModule, CancelledOrRefusedSaveLeavesTheTargetAsItWas)
{
    const std::string path = Path("kept.grt");
    // The old content is not a GRT file but a known text, so any write to the target would show at
    // the end.
    base::AtomicFile::Write(path, std::string_view("a good file"));
    const int32_t grey = Distinct(10, 10);
    // No answer: the hook cancels the options dialog.
    try {
        m_host->SaveDocument(grey, path);
        ADD_FAILURE() << "a cancelled save succeeded";
    } catch (const FormatModuleError& e) {
        // The code must be the user's cancel and not a general error, so that a caller can tell
        // the two apart.
        EXPECT_EQ(e.Code(), psapi::kPSUserCanceledErr);
    }
    const int32_t rgb = m_host->NewDocument(Document::kRGB, 10, 10, 8, 72.0);
    EXPECT_THROW(m_host->SaveDocument(rgb, path), FormatModuleError) << "GRT files are greyscale";
    const std::vector<uint8_t> kept = base::AtomicFile::ReadAll(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "a good file");
    // Only kept.grt may be in the folder. A save that left its temporary file would make the count
    // 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "no temporary file stays behind";
}

TEST_F(GrtModule, BrokenFilesAreRefusedWithoutADocument)
{
    const std::string golden = std::string(TVRK_TEST_DATA) + "/gradient-7x5.grt";
    const std::vector<uint8_t> bytes = base::AtomicFile::ReadAll(golden);
    // The lengths stand for an empty file, a cut inside the header, a bare header of 256 bytes,
    // and a file whose last block lacks one byte.
    for (size_t cut : {size_t(0), size_t(100), size_t(256), bytes.size() - 1}) {
        const std::string path = Path("cut-" + std::to_string(cut) + ".grt");
        base::AtomicFile::Write(path, bytes.data(), cut);
        const size_t before = m_host->DocumentCount();
        EXPECT_THROW(m_host->OpenDocument(path), FormatModuleError) << cut;
        // A failed open must not leave a half-filled document in the host.
        EXPECT_EQ(m_host->DocumentCount(), before);
    }
    // A file that does not exist is a system error and not a format error, so it arrives as
    // another exception type.
    EXPECT_THROW(m_host->OpenDocument(Path("missing.grt")), std::system_error);
}

TEST_F(GrtModule, TwoHundredOpensAndSavesInOneProcess)
{
    const std::string path = Path("many.grt");
    const int32_t first = Distinct(33, 17);
    const std::vector<uint8_t> pixels = Pixels(*m_host->FindDocument(first)->doc);
    // One answer for each save: the first one before the loop and 199 inside it.
    AnswerOk(200);
    m_host->SaveDocument(first, path);
    // Every round opens what the round before wrote and saves over it, so a loss in a single pass
    // would add up and show in the final comparison. The document is closed each time to keep the
    // host from filling up.
    for (int i = 1; i < 200; ++i) {
        const int32_t id = m_host->OpenDocument(path);
        m_host->SaveDocument(id, path);
        m_host->CloseDocument(id);
    }
    const int32_t id = m_host->OpenDocument(path);
    EXPECT_EQ(Pixels(*m_host->FindDocument(id)->doc), pixels);
    EXPECT_EQ(m_host->AcquireCount("SP Plug-ins Suite"), 0) << "every call released its suites";
}

// The shell, called directly: about shows nothing, an unknown selector is refused after
// the suites came and went, and the globals are made once per document.
TEST_F(GrtModule, ShellAnswersAboutAndUnknownSelectorsAndKeepsItsGlobals)
{
    // The record is zeroed and then given only the fields set here. No document stands behind
    // these calls, so the test itself plays the host and keeps the data value between them.
    FormatRecord r{};
    r.version = kFormatRecordVersion;
    r.handleProcs = psapi::GetHandleProcs();
    r.bufferProcs = psapi::GetBufferProcs();
    r.sSPBasic = m_host->BasicSuite();
    r.plugInRef = m_module->Ref();
    intptr_t data = 0;
    // Starts at a value other than 0, so that the 0 expected after the call proves the module
    // wrote it.
    int16_t result = 7;
    m_module->FilterEntry()(kFormatSelectorAbout, &r, &data, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(data, 0) << "about makes no globals";

    // Selector 18 is refused with -30500, but only after the start of the call has run: the
    // globals exist afterwards, and both suites are released again.
    m_module->FilterEntry()(18, &r, &data, &result);
    EXPECT_EQ(result, -30500);
    EXPECT_EQ(m_host->AcquireCount("SP Plug-ins Suite"), 0);
    EXPECT_EQ(m_host->AcquireCount("Photoshop Buffer Suite for Plug-ins"), 0);
    ASSERT_NE(data, 0);
    const intptr_t globals = data;
    // The same data value goes in again; a module that made its globals on every call would put a
    // new one there.
    m_module->FilterEntry()(kFormatSelectorReadPrepare, &r, &data, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(data, globals) << "the second call finds the globals";
    EXPECT_FALSE(reinterpret_cast<PSHandle>(data)->IsLocked()) << "unlocked at the end of every call";
    // The data value is a handle, and with no host document to free it the test has to dispose of
    // it itself.
    psapi::HostHandle::Dispose(reinterpret_cast<PSHandle>(data));
}

TEST_F(GrtModule, BundledExampleIsWhatItsHelperMakes)
{
    const std::string made = Path("motif.psd");
    stork::examples::WriteGreyMotif(made);
    // The helper and the bundled file are tied byte for byte: a change to what the helper writes
    // also needs a new motif.psd.
    EXPECT_EQ(base::AtomicFile::ReadAll(made),
              base::AtomicFile::ReadAll(std::string(TVRK_EXAMPLES) + "/motif.psd"));
    const int32_t id = m_host->OpenDocument(made);
    const Document& doc = *m_host->FindDocument(id)->doc;
    EXPECT_EQ(doc.Width(), 512);
    EXPECT_EQ(doc.Height(), 400);
    EXPECT_NEAR(doc.Resolution(), 254.0, 1e-6);
    const ImageResource* rapp = doc.Resources().Find(CodeOf("Rapp"), 1);
    ASSERT_NE(rapp, nullptr);
    const auto record = stork::GrtRapportFromBytes(ImageResourceBlock::PayloadOf(*rapp));
    ASSERT_TRUE(record);
    // With 400 rows, 1/2 means an offset of 200 rows.
    EXPECT_EQ(record->offsetNum, 1);
    EXPECT_EQ(record->offsetDen, 2) << "a drop of half the height";
}

} // namespace
} // namespace tvrk::host
