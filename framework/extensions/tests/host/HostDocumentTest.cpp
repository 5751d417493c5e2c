// The extensions over a host in process: the properties snapshot of a document the test
// makes, and a resource block made by the controller going through the resources helper
// into a host document, saved as PSD, and coming back to the controller twice: from the
// file's image-resource section and, after reopening, through the helper again.
#include "framework/cms/ColorManagementSetting.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/CPSRsrcController.h"
#include "framework/extensions/DocumentColorations.h"
#include "framework/extensions/records/tests/BinaryColorationWriter.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Runs framework code against a host created inside the test process, with no user interface. The
// fixture loads one module, opens a small document and publishes the host's basic suite through
// the global sSPBasic, so the helper calls need no host argument and a document must be open
// before they run. Records then travel from controllers or fixture writers through
// TvrkRdWrRsrcCaller into that document, and the tests read them back as raw bytes, as colorations
// or as a properties snapshot. Teardown undoes the global state before the host goes away.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    // The tests call the framework functions directly and never go through a plug-in object.
    return nullptr;
}

namespace {

using Bytes = std::vector<uint8_t>;

// The caller must make sure that four bytes exist from at onwards, since the indexing is
// unchecked. The bytes 00 00 01 02 give 258.
uint32_t BigEndian32(const Bytes& b, size_t at)
{
    // Each byte is widened before the shift; a plain uint8_t would promote to signed int, and 0x80
    // or more shifted by 24 would reach the sign bit.
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}

// The image-resource section of a PSD file: after the 26-byte header and the colour
// mode data, a 32-bit length and the block.
Bytes ResourceSection(const std::string& path)
{
    // A file that can't be opened yields no bytes, so the first size check below returns an empty
    // section.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The
    // stream-buffer iterators read each byte as it is, without skipping white space.
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 26;
    if (file.size() < at + 4) {
        return {};
    }
    // Steps over the colour mode length and its data; with a length of 0 the next length field is
    // at 30.
    at += 4 + BigEndian32(file, at);
    if (file.size() < at + 4) {
        return {};
    }
    const size_t length = BigEndian32(file, at);
    at += 4;
    // The check above guarantees that at is no greater than the file size, so this subtraction
    // can't wrap. A block that claims more bytes than remain counts as no section.
    if (file.size() - at < length) {
        return {};
    }
    return Bytes(file.begin() + long(at), file.begin() + long(at + length));
}

// The record's data as the controller hands it out (the block locked around the read).
Bytes DataOf(CPSRsrcController& c, ResType type, int16_t index)
{
    // Stays empty when the lock or the look-up fails, so callers can't tell a failure from a
    // record without data.
    Bytes out;
    if (c.Lock() == nullptr) {
        return out;
    }
    int32_t size = 0;
    void* data = nullptr;
    if (c.GetResource(type, index, nullptr, &size, &data) == 0) {
        // The bytes are copied while the lock is held, so the result doesn't depend on the
        // handed-out pointer after Unlock.
        out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    c.Unlock();
    return out;
}

// Each test gets its own host with the module loaded and a 16 by 8 RGB document of depth 8 already
// open.
class HostDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        // A fatal failure here makes the framework skip the test body, but TearDown still runs.
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
        m_host->NewDocument(tvrk::host::Document::kRGB, 16, 8, 8, 72.0, "round trip");
        sSPBasic = m_host->BasicSuite();
    }
    void TearDown() override
    {
        // The suites are released while the host and its basic suite are still in place. The
        // global is cleared before the host is destroyed, so it never points at a dead one.
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_host->Modules().UnloadAll();
        m_host.reset();
    }

    std::unique_ptr<tvrk::host::Host> m_host;
};

TEST_F(HostDocument, TheControllersRecordsComeBackFromTheSavedDocument)
{
    // The helper's callers name a type by its code; the document and its file carry the
    // type in reading order, as the controller writes it.
    const ResType kVRap = FourCC("VRap");
    const ResType kRapD = FourCC("RapD");
    CNewDataController memory;
    CPSRsrcController made(&memory);
    const Bytes first = {1, 2, 3};
    const Bytes second = {4, 5, 6, 7, 8};
    const Bytes other = {9};
    // All three records are added with 0 as their number. The two VRap ones then answer to 1 and
    // 2, while RapD starts again at 1, which is what the stored table relies on.
    ASSERT_EQ(made.AddResource(kVRap, 0, nullptr, 3, first.data()), 0);
    ASSERT_EQ(made.AddResource(kVRap, 0, nullptr, 5, second.data()), 0);
    ASSERT_EQ(made.AddResource(kRapD, 0, nullptr, 1, other.data()), 0);

    struct Stored
    {
        ResType type;
        int16_t index;
    };
    const Stored stored[] = {{kVRap, 1}, {kVRap, 2}, {kRapD, 1}};
    for (const Stored& s : stored) {
        const Bytes data = DataOf(made, s.type, s.index);
        ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(data.data(), int32_t(data.size()), s.type, false), 0);
    }

    const std::string path = ::testing::TempDir() + "tvrk_extensions_round_trip.psd";
    const int32_t id = m_host->TargetDocument()->doc->Id();
    m_host->SaveDocument(id, path);
    // Closing the document leaves the file as the only source for both ways back. The id is taken
    // beforehand because the target changes with the close.
    m_host->CloseDocument(id);

    CPSRsrcController fromFile(&memory);
    const Bytes section = ResourceSection(path);
    ASSERT_FALSE(section.empty());
    // This way back bypasses the helper: the controller parses the section's bytes as the host
    // wrote them.
    ASSERT_EQ(fromFile.SetData(section.data(), int32_t(section.size())), 0);
    EXPECT_EQ(fromFile.CountResources(kVRap), 2);
    EXPECT_EQ(fromFile.CountResources(kRapD), 1);
    for (const Stored& s : stored) {
        EXPECT_EQ(DataOf(fromFile, s.type, s.index), DataOf(made, s.type, s.index)) << s.index;
    }

    m_host->OpenDocument(path);
    CPSRsrcController reopened(&memory);
    for (const Stored& s : stored) {
        int32_t size = 0;
        // The size is asked first to allocate the buffer, then passed again to the read as its
        // capacity.
        ASSERT_EQ(TvrkRdWrRsrcCaller::GetResourceSize(&size, s.type, s.index), 0);
        Bytes data(size_t(size), 0);
        ASSERT_EQ(TvrkRdWrRsrcCaller::ReadResource(data.data(), &size, s.type, s.index), 0);
        // Records are added in the order used for the first controller, which the byte-for-byte
        // comparison of the whole blocks below needs.
        ASSERT_EQ(reopened.AddResource(s.type, 0, nullptr, size, data.data()), 0);
    }
    const auto* a = static_cast<const uint8_t*>(made.Lock());
    const auto* b = static_cast<const uint8_t*>(reopened.Lock());
    ASSERT_EQ(reopened.GetSize(), made.GetSize());
    EXPECT_EQ(Bytes(a, a + made.GetSize()), Bytes(b, b + reopened.GetSize()));
    made.Unlock();
    reopened.Unlock();
    std::remove(path.c_str());
}

TEST_F(HostDocument, TheSnapshotOfADocumentAnswersItsModeAndChannels)
{
    // Size and depth differ from those of the fixture's document, so the values read below show
    // which of the two answered.
    auto doc = std::make_unique<tvrk::host::Document>(tvrk::host::Document::kRGB, 20, 10, 16);
    doc->AddChannel("Spot A", FourCC("Spot"), tvrk::host::DocColor{2, {0, 65535, 65535, 65535}}, 100);
    m_host->AddDocument(std::move(doc));

    PSDocumentInfo info;
    ASSERT_EQ(PSReadDocumentInfo(info), 0);
    std::vector<PSChannelInfo> channels;
    // The channel count comes from the document information, so that has to be read first. Three
    // colour channels and the spot channel make 4.
    ASSERT_EQ(PSGetChannelList(info.channelCount, channels), 0);
    ASSERT_EQ(channels.size(), 4u);
    CPSAutomationProperties snapshot("Spots", info, nullptr, &channels, EmptyChannelSelection(), VRapport{});

    // Starts at a value that is no mode, so an output left unwritten can't pass for 3, the RGB
    // mode.
    int32_t mode = -1;
    ASSERT_EQ(snapshot.GetImageMode(mode), 0);
    EXPECT_EQ(mode, 3);
    double width = 0;
    int32_t depth = 0;
    // Or-ing the two statuses gives 0 only if both calls succeed.
    ASSERT_EQ(snapshot.GetWidth(width) | snapshot.GetDepth(depth), 0);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(depth, 16);

    // The host's channel names carry the UTF-8 mark; a look-up compares them as they are.
    const std::string spot = "\xEF\xBB\xBFSpot A";
    // Channel indexes start at 0, so the spot channel follows the colours at 3. The next look-up
    // differs only in the case of one letter and finds nothing.
    EXPECT_EQ(snapshot.FindChannel(spot.c_str()), 3);
    EXPECT_EQ(snapshot.FindChannel("\xEF\xBB\xBFspot A"), -1);
    std::vector<char> name(spot.size() + 1);
    // The name takes 9 bytes, three of them the mark. A capacity of 9 leaves no room for the
    // terminator and is refused; 10 is enough.
    EXPECT_EQ(snapshot.GetChannelName(3, name.data(), int32_t(spot.size())), 0xFFFF);
    ASSERT_EQ(snapshot.GetChannelName(3, name.data(), int32_t(name.size())), 0);
    EXPECT_EQ(std::string(name.data()), spot);
}

} // namespace

namespace {

// A coloration without a name gives an empty string, which then fails the comparison with the
// expected name.
std::string NameOf(const NColoration& coloration)
{
    NString name;
    return coloration.GetString("Name", name) ? name.GetStdString() : std::string();
}

std::vector<uint8_t> NamedRecord(const std::string& name)
{
    fixture::Coloration c;
    c.name = name;
    return fixture::ColorationRecord(c);
}

} // namespace

TEST_F(HostDocument, ColorationsComeFromTheXMLResourceElseFromTheBinaryOnes)
{
    fixture::Extension extension;
    extension.name = "First, extended";
    // Built once and written only in the case that asks for it.
    const std::vector<uint8_t> clxo = fixture::ExtensionRecord(extension);
    struct Case
    {
        const char* what;
        bool xml;
        bool firstExtension;
        // With no extension the walk ends after the first record, though a second is stored. One
        // extension renames the first coloration and lets the second be read under its own name.
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"two records without extensions give one coloration", false, false, {"First"}},
        {"the first extension lets the walk go on", false, true, {"First, extended", "Second"}},
        {"an XML coloration means no binary read", true, true, {"From XML"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case keeps the resources of one case out of the next.
        m_host->NewDocument(tvrk::host::Document::kRGB, 4, 4, 8, 72.0, c.what);
        const std::vector<uint8_t> header = fixture::HeaderRecord("Stored set", true);
        ASSERT_EQ(
            TvrkRdWrRsrcCaller::WriteResource(header.data(), int32_t(header.size()), FourCC("Cols"), false),
            0);
        for (const char* name : {"First", "Second"}) {
            const std::vector<uint8_t> record = NamedRecord(name);
            ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(record.data(), int32_t(record.size()), FourCC("Colo"),
                                                        false),
                      0);
        }
        if (c.firstExtension) {
            ASSERT_EQ(
                TvrkRdWrRsrcCaller::WriteResource(clxo.data(), int32_t(clxo.size()), FourCC("Clxo"), false),
                0);
        }
        // The binary header and both records are already stored here, so getting only the XML
        // coloration proves that it takes precedence.
        if (c.xml) {
            NXML xml;
            const std::string text = "<Colorations><Coloration Name=\"From XML\"/></Colorations>";
            ASSERT_TRUE(NColorBaseXML::ParseText(text.data(), uint32_t(text.size()), xml));
            ASSERT_EQ(TvrkRdWrRsrcCaller::WriteStreamResource(xml, FourCC("XCM ")), 0);
        }
        NColorations set(0);
        EXPECT_EQ(ReadDocumentColorations(set, "sRGB IEC61966-2.1", "", {}), 0);
        // Fatal on a mismatch, because the loop below indexes the set by the expected count.
        ASSERT_EQ(set.GetColorationCount(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(NameOf(*set.GetColorationAt(int32_t(i))), c.names[i]);
        NString name;
        if (!c.xml) {
            set.GetString("Name", name);
            EXPECT_EQ(name.GetStdString(), "Stored set");
        }
        // Checked in every case, so the XML route has to fill the working profiles as well.
        EXPECT_EQ(set.GetWorkingProfiles().size(), 2u);
        m_host->CloseDocument(m_host->TargetDocument()->doc->Id());
    }
}

// A preview's colorations follow the colour-management setting: the set's space, the
// reading mode its colorations are made in (2 at the setting 2, else 0), and the
// document's folder as its path.
TEST_F(HostDocument, PreviewColorationsTakeTheColourSettingAndTheDocumentsFolder)
{
    struct Case
    {
        int32_t setting;
        int32_t readMode;
    } const cases[] = {{0, 0}, {1, 0}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The setting is global and must be in place before the read that depends on it.
        SetColorManagementSetting(c.setting);
        m_host->NewDocument(tvrk::host::Document::kRGB, 4, 4, 8, 72.0, "preview set");
        const std::vector<uint8_t> record = NamedRecord("Stored");
        ASSERT_EQ(
            TvrkRdWrRsrcCaller::WriteResource(record.data(), int32_t(record.size()), FourCC("Colo"), false),
            0);
        NColorations set;
        EXPECT_EQ(ReadPreviewColorations(set, "/srv/designs/spring", "sRGB IEC61966-2.1", ""), 0);
        EXPECT_EQ(set.GetSpace(), c.setting);
        EXPECT_EQ(set.GetFilePath().GetStdString(), "/srv/designs/spring");
        ASSERT_EQ(set.GetColorationCount(), 1);
        // At setting 1 the two values part: the set's space is 1 while its coloration's is 0.
        EXPECT_EQ(set.GetColorationAt(0)->GetSpace(), c.readMode);
        m_host->CloseDocument(m_host->TargetDocument()->doc->Id());
    }
    // Put back to 0, since the setting would otherwise outlast this test.
    SetColorManagementSetting(0);
}
