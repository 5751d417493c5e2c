// The resources caller in the host: this test program is the calling plug-in, the host
// loads the fake resources helper like a real plug-in, and the document's resources are
// looked at directly. Stored records are compared with byte vectors worked out from the
// record tables. Without a display the helper alert goes to the standard error.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/CResourceMemberSet.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/helpers/tests/HelperTestHost.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NXML.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/RefusedRecord.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The tests call the resources caller's static functions directly, so the test program hands out
// no plug-in object and the factory returns null.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using FrameworkAutoRapport = tvrk::framework::AutoRapport;
using tvrk::host::Host;
using Bytes = std::vector<uint8_t>;

// The type as it travels to the helper: last character first. Documents keep the true
// code (FourCC).
uint32_t Sent(const char (&type)[5])
{
    // Reversing the four bytes turns the code 'Tst1' into '1tsT'. Applying it twice gives the true
    // code back, so one function describes both directions of the trip.
    return __builtin_bswap32(FourCC(type));
}

// Gives each test a fresh host with the fake helpers loaded and one open document. Resource, Count
// and Put go straight to the document and pass by the helper, so what the caller writes or reads
// is checked against an independent view.
class ResourceCaller : public ::testing::Test
{
protected:
    // Also called by tests that want a host without helpers, after TearDown. A fatal failure
    // inside the helper host returns here before m_host is set, so m_host stays null rather than
    // pointing at a half-started host.
    void Start(bool withHelpers)
    {
        ASSERT_NO_FATAL_FAILURE(m_helpers.Start(withHelpers));
        m_host = m_helpers.host.get();
    }
    void SetUp() override { Start(true); }
    // Some tests call this by hand in the middle and gtest calls it again at the end, so each
    // Start is paired with one stop. m_host is a borrowed pointer into the host that Stop destroys
    // and has to be cleared with it.
    void TearDown() override
    {
        m_helpers.Stop();
        m_host = nullptr;
    }

    // Looks the target document up on each call, so the result stays right when a test closes the
    // document and opens another. It needs a started host with a document open.
    tvrk::host::Document& Doc() { return *m_host->TargetDocument()->doc; }
    // The index counts from 1 within one type, so the count of a type is also the index of its
    // last resource. A missing resource gives an empty optional; tests that dereference the result
    // directly rely on the resource being there.
    std::optional<Bytes> Resource(const char (&type)[5], int32_t index = 1)
    {
        const auto* r = Doc().Resources().Find(FourCC(type), index);
        if (!r)
            return std::nullopt;
        return tvrk::host::ImageResourceBlock::PayloadOf(*r);
    }
    int32_t Count(const char (&type)[5]) { return Doc().Resources().Count(FourCC(type)); }
    // Adds a further resource and replaces none: three calls with one type leave three resources.
    // Tests that want a single one clear the type first.
    void Put(const char (&type)[5], const Bytes& bytes) { Doc().Resources().Add(FourCC(type), bytes); }

    helpertest::HelperTestHost m_helpers;
    // Borrowed from m_helpers, which owns the host; valid between Start and TearDown.
    Host* m_host = nullptr;
};

// A golden byte vector: hexadecimal digits (spaces between fields are ignored), then
// zeros up to size.
Bytes Hex(const std::string& digits, size_t size)
{
    Bytes b;
    std::string pair;
    for (char c : digits) {
        if (c == ' ')
            continue;
        pair += c;
        // Two digits make one byte, so a field such as 01E0 becomes 01 then E0, which is how a
        // big-endian record stores 480. A space between the digits of a pair would not break the
        // pair.
        if (pair.size() == 2) {
            b.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
            pair.clear();
        }
    }
    // Fills up with zeros, but also cuts when the digits give more than size bytes, so size must
    // be the full length of the record.
    b.resize(size, 0);
    return b;
}

TEST_F(ResourceCaller, BytesTravelUnderTheReversedTypeAndAreStoredUnderTheTrueOne)
{
    const Bytes data{'a', 'b', 'c'};
    // The last argument is the wish to clear the type first. With false the second write adds a
    // second resource, "ab", beside the first, "abc".
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(data.data(), 3, FourCC("Tst1"), false), 0);
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(data.data(), 2, FourCC("Tst1"), false), 0);
    EXPECT_EQ(Count("Tst1"), 2);
    EXPECT_EQ(Doc().Resources().Count(Sent("Tst1")), 0) << "the document keeps the true code";
    // The newest entry of the host's event log is the request of the write just made. The
    // descriptor holds the type as a signed integer, hence the cast before the comparison.
    const auto& request = m_host->EventLog().back().descriptor;
    EXPECT_EQ(uint32_t(request.Find(FourCC("RsTp"))->integer), Sent("Tst1"));

    char buffer[16];
    // The filler shows where the read stops: after three bytes the fourth is still '#'.
    std::memset(buffer, '#', sizeof buffer);
    int32_t length = sizeof buffer;
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadResource(buffer, &length, FourCC("Tst1"), 1), 0);
    EXPECT_EQ(length, 3) << "a larger buffer gets only the resource's bytes";
    EXPECT_EQ(std::string(buffer, 4), "abc#");
    // The length is the room in the buffer on the way in and the number of bytes delivered on the
    // way out. With room for 1, the two-byte resource is cut to its first byte and the status is
    // still 0.
    length = 1;
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadResource(buffer, &length, FourCC("Tst1"), 2), 0);
    EXPECT_EQ(length, 1);

    // Starts at a value no resource can have, so both results below must have been written by the
    // call: 2 for the second resource, and 0 when the third is not there.
    int32_t size = -5;
    EXPECT_EQ(TvrkRdWrRsrcCaller::GetResourceSize(&size, FourCC("Tst1"), 2), 0);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(TvrkRdWrRsrcCaller::GetResourceSize(&size, FourCC("Tst1"), 3), psapi::kPSNilHandleErr);
    EXPECT_EQ(size, 0);
    // The whole resource in one read; none leaves the bytes empty.
    Bytes whole{'x'};
    EXPECT_EQ(TvrkRdWrRsrcCaller::ReadResourceBytes(whole, FourCC("Tst1"), 2), 0);
    EXPECT_EQ(whole, (Bytes{'a', 'b'}));
    EXPECT_EQ(TvrkRdWrRsrcCaller::ReadResourceBytes(whole, FourCC("Tst1"), 3), psapi::kPSNilHandleErr);
    EXPECT_TRUE(whole.empty());
    length = 16;
    EXPECT_EQ(TvrkRdWrRsrcCaller::ReadResource(buffer, &length, FourCC("None"), 1), psapi::kPSNilHandleErr);

    // Clearing first leaves one.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(data.data(), 1, FourCC("Tst1"), true), 0);
    EXPECT_EQ(Count("Tst1"), 1);
    EXPECT_EQ(*Resource("Tst1"), Bytes{'a'});
    // Resources count from 1, so the index 0 names no single one; after the call the type is
    // empty.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ClearResource(FourCC("Tst1"), 0), 0);
    EXPECT_EQ(Count("Tst1"), 0);
}

TEST_F(ResourceCaller, AvailabilityNeedsTheHelperAndAlertsNobody)
{
    EXPECT_TRUE(TvrkRdWrRsrcCaller::IsAvailable());
    // The check leaves a request of its own in the event log, with 0 in place of a resource type.
    const auto& request = m_host->EventLog().back().descriptor;
    EXPECT_EQ(request.Find(FourCC("RsTp"))->integer, 0);
    // Changes to a host without helpers in the middle of the test. The request reference above
    // points into the old host's log and must not be used past this line.
    TearDown();
    Start(false);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(TvrkRdWrRsrcCaller::IsAvailable());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // A reader asks for the alert.
    ::testing::internal::CaptureStderr();
    // With the helper gone a reader returns -1 and shows the alert, while IsAvailable above wrote
    // nothing to the standard error.
    int32_t size = 0;
    EXPECT_EQ(TvrkRdWrRsrcCaller::GetResourceSize(&size, FourCC("Tst1"), 1), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("\rResova 8.5"), std::string::npos);
}

TEST_F(ResourceCaller, XmlTextsRoundTripAndLoadNoExternalEntity)
{
    NXML out;
    ASSERT_EQ(out.CreateDocument("Settings"), 0);
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteStreamResource(out, FourCC("XmlT")), 0);
    const std::optional<Bytes> stored = Resource("XmlT");
    ASSERT_TRUE(stored);
    const std::string text(stored->begin(), stored->end());
    EXPECT_NE(text.find("<Settings"), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos) << "stored without a terminator";

    NXML in;
    // Reads through the caller into a second, new object, so the root element found in the saved
    // text can have come only from the stored bytes.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadStreamResource(in, FourCC("XmlT")), 0);
    std::ostringstream saved;
    ASSERT_TRUE(in.SaveStream(saved, uint32_t(-1)));
    EXPECT_NE(saved.str().find("<Settings"), std::string::npos);

    NXML none;
    // An absent text is no error here: the status is 0, while ReadResource answers kPSNilHandleErr
    // for an absent resource.
    EXPECT_EQ(TvrkRdWrRsrcCaller::ReadStreamResource(none, FourCC("Nope")), 0);

    // The inner element is still open when the root closes, so the parse fails. The reader reports
    // this with kPSMemFullErr, and a caller that wants the cause passes a string for it.
    const std::string broken = "<Settings><unclosed></Settings>";
    Put("Bad1", Bytes(broken.begin(), broken.end()));
    EXPECT_EQ(TvrkRdWrRsrcCaller::ReadStreamResource(in, FourCC("Bad1")), psapi::kPSMemFullErr);
    std::string reason;
    EXPECT_EQ(TvrkRdWrRsrcCaller::ReadStreamResource(in, FourCC("Bad1"), &reason), psapi::kPSMemFullErr);
    EXPECT_NE(reason.find("line 1"), std::string::npos) << "the parser's reason and place: " << reason;

    // The text file holds a marker and the stored XML names that file as an entity. If the parser
    // followed the entity, the marker would turn up in the tree that is saved below.
    const std::string secret = ::testing::TempDir() + "tvrk_resource_entity.txt";
    std::ofstream(secret) << "SECRET-TEXT";
    const std::string hostile = "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret + "\">]><r>&e;</r>";
    Put("Ent1", Bytes(hostile.begin(), hostile.end()));
    NXML entity;
    // The status is left unchecked on purpose of the comparison below: refusing the text and
    // loading it without the entity's content both pass, as long as the marker is absent.
    TvrkRdWrRsrcCaller::ReadStreamResource(entity, FourCC("Ent1"));
    std::ostringstream loaded;
    entity.SaveStream(loaded, uint32_t(-1));
    EXPECT_EQ(loaded.str().find("SECRET-TEXT"), std::string::npos) << loaded.str();
    std::remove(secret.c_str());
}

// A current record in stored form with recognisable values.
FrameworkAutoRapport Sample()
{
    // Fills a record so that a misplaced field shows. Value k of a slot is slot x 10 + k + 0.5, so
    // slot 2 holds 20.5, 21.5 and so on, and no two slots share a value.
    FrameworkAutoRapport r;
    tvrk::framework::ResetAutoRapport(r);
    r.flag = 7;
    std::strcpy(r.text1, "first");
    std::strcpy(r.text2, "second");
    for (int slot = 0; slot < FrameworkAutoRapport::kSlots; ++slot) {
        for (int k = 0; k < FrameworkAutoRapport::kValuesPerSlot; ++k)
            r.values[slot][k] = slot * 10 + k + 0.5;
        // Each third slot, starting at 0, is free with the id -1; the others get 1000 + slot. Slot
        // 1 has 1001, which is the 03 E9 looked for in the stored bytes.
        r.layerIds[slot] = slot % 3 == 0 ? -1 : 1000 + slot;
    }
    // The round trip compares the whole record with memcmp, so these bytes need a known value too.
    std::memset(r.reserved, 0, sizeof r.reserved);
    return r;
}

// A stored older record: tag, flag, texts (second one in a field of text2Size), then for
// 0x20 and 0x30 128 slots of values and ids and 512 bytes.
Bytes OlderRecord(int32_t tag, size_t size, size_t text2Size)
{
    // The sizes follow from the fields. Tag 4, flag 1 and texts 256 + 19 make 280; 128 x 6 doubles
    // add 6144, 128 ids add 512 and the tail 512, in all 7448. A 0x10 record ends after its texts:
    // 4 + 1 + 256 + 255 = 516.
    tvrk::base::ByteWriter out(tvrk::base::ByteOrder::Big);
    out.U32(uint32_t(tag));
    out.U8(9);
    Bytes text1(256, 0), text2(text2Size, 0);
    std::memcpy(text1.data(), "old first", 9);
    std::memset(text2.data(), 'x', text2Size); // no terminator: cut to the field
    out.Raw(text1);
    out.Raw(text2);
    if (tag != 0x10) {
        // Negative values and ids from 1 differ from what Sample puts in the same slots, so a slot
        // that was not converted is told from one that was.
        for (int slot = 0; slot < 128; ++slot)
            for (int k = 0; k < 6; ++k)
                out.F64(-(slot * 10 + k));
        for (int slot = 0; slot < 128; ++slot)
            out.U32(uint32_t(slot + 1));
        out.Zeros(512);
    }
    Bytes b = out.Bytes();
    // Does nothing when size fits the tag. The malformed cases use it: 7447 cuts the last byte
    // off, and 7448 with the tag 0x10 pads a 516-byte record with zeros.
    b.resize(size, 0);
    return b;
}

TEST_F(ResourceCaller, AutomaticRepeatRecordsOfEveryVersion)
{
    // No resource: the defaults.
    FrameworkAutoRapport r = Sample();
    // r starts out as the sample, so the defaults checked below must have been written by the read
    // and cannot be left over.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRapL(r), 0);
    EXPECT_EQ(r.version, 0x40);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.text1[0], 0);
    EXPECT_EQ(r.layerIds[255], -1);
    EXPECT_EQ(r.values[0][0], 0.0);

    // Write and read back; the stored form is big-endian.
    const FrameworkAutoRapport sample = Sample();
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRapL(sample), 0);
    ASSERT_TRUE(Resource("RapL"));
    const Bytes stored = *Resource("RapL");
    // The current record has 256 slots: 280 bytes of tag, flag and texts, 256 x 6 x 8 = 12288 of
    // values, 256 x 4 = 1024 of ids and 512 reserved give 14104. The ids therefore begin at 280 +
    // 12288 = 12568, and slot 1's id lies 4 bytes further.
    ASSERT_EQ(stored.size(), 14104u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 5), (Bytes{0, 0, 0, 0x40, 7}));
    EXPECT_EQ(Bytes(stored.begin() + 12568 + 4, stored.begin() + 12568 + 8), (Bytes{0, 0, 0x03, 0xE9}))
        << "slot 1's id 1001";
    FrameworkAutoRapport back;
    // Fills the target with a pattern first, so that a byte the read leaves out shows in the
    // memcmp against the sample.
    std::memset(&back, 0x5A, sizeof back);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRapL(back), 0);
    EXPECT_EQ(std::memcmp(&back, &sample, sizeof back), 0);

    struct Case
    {
        const char* what;
        Bytes stored;
        bool converted;
        int32_t slotsKept;
        std::string text2;
    };
    // A record is converted when its tag and its exact size belong together. A known tag in a
    // wrong size leaves the caller's record untouched with status 0; an unknown tag leaves it
    // untouched as well, but with the version error.
    const Case cases[] = {
        {"0x30: 128 slots kept, 128 free", OlderRecord(0x30, 7448, 19), true, 128, std::string(18, 'x')},
        {"0x20: texts kept, all free", OlderRecord(0x20, 7448, 19), true, 0, std::string(18, 'x')},
        {"0x10: texts kept, all free", OlderRecord(0x10, 516, 255), true, 0, std::string(18, 'x')},
        {"an unknown tag (a later version's record: refused)", OlderRecord(0x50, 7448, 19), false, 0, ""},
        {"0x30 one byte short", OlderRecord(0x30, 7447, 19), false, 0, ""},
        {"0x10 in the size of 0x30", OlderRecord(0x10, 7448, 255), false, 0, ""},
        {"0x40 cut short", Bytes(stored.begin(), stored.end() - 1), false, 0, ""},
        {"three bytes", Bytes{0, 0, 0}, false, 0, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(TvrkRdWrRsrcCaller::ClearRapL(), 0);
        Put("RapL", c.stored);
        FrameworkAutoRapport record = Sample();
        // A mark in the reserved bytes shows whether a conversion touches them. The older records
        // carry 512 bytes at their end too, and these must not replace the caller's.
        std::memset(record.reserved, 0xAB, sizeof record.reserved);
        const FrameworkAutoRapport before = record;
        // The tag is big-endian, so its low byte is the fourth. The size is tested first because
        // the three-byte case has no fourth byte.
        const bool later = c.stored.size() >= 4 && c.stored[3] == 0x50;
        ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRapL(record), later ? int32_t(psapi::kPSRecordVersionErr) : 0)
            << c.what;
        if (!c.converted) {
            EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << c.what << ": the record stays";
            continue;
        }
        EXPECT_EQ(record.version, 0x40) << c.what;
        EXPECT_EQ(record.flag, 9) << c.what;
        EXPECT_STREQ(record.text1, "old first") << c.what;
        EXPECT_EQ(record.text2, c.text2) << c.what;
        for (int slot = 0; slot < FrameworkAutoRapport::kSlots; ++slot) {
            // Kept slots carry what OlderRecord wrote: slot 127 has the id 128 and the last value
            // -1275. From slotsKept on, slots are free, with id -1 and values 0. For 0x20 that
            // holds from slot 0, although the stored record has slots.
            const bool kept = slot < c.slotsKept;
            ASSERT_EQ(record.layerIds[slot], kept ? slot + 1 : -1) << c.what << " slot " << slot;
            ASSERT_EQ(record.values[slot][5], kept ? -(slot * 10 + 5) : 0.0) << c.what << " slot " << slot;
        }
        EXPECT_EQ(record.reserved[0], 0xAB) << c.what << ": the caller's last 512 bytes stay";
        EXPECT_EQ(record.reserved[511], 0xAB) << c.what;
    }
}

// The defaults for 640 x 480 with maximum 300000, as the record table gives them.
const Bytes kResetVRap = Hex("01 000000 00000001 00000001 80 00 0000 00000000 00000000 000001E0 00000280 "
                             "00000000 00000000 00000000 00000000 000005A0 00000780",
                             520);
// The same description in 16-bit fields: 01E0 and 0280 are the height 480 and the width 640, and
// 05A0 and 0780 are three times these, 1440 and 1920. The digits fill 28 bytes; the position in
// the last four is zero.
const Bytes kResetRapp = Hex("01 00 0001 0001 80 00 0000 0000 01E0 0280 0000 0000 0000 0000 05A0 0780", 32);

TEST_F(ResourceCaller, RepeatRecordsAreStoredAsTheTablesSay)
{
    VRapport r{};
    rapport::ResetVRapport(&r, 640, 480, 300000);
    // One call stores the description twice, as 'VRap' with 32-bit fields and as the older 'Rapp'
    // with 16-bit ones.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&r), 0);
    EXPECT_EQ(*Resource("VRap"), kResetVRap);
    EXPECT_EQ(*Resource("Rapp"), kResetRapp);

    // Negative fields: a pixel offset of -1, origin -2 / -3, position -5 / -300.
    r.offsetNum = -1;
    r.offsetDen = 0;
    r.secondBottom = -2;
    r.secondRight = -3;
    r.originV = -5;
    r.originH = -300;
    // The second write replaces both resources, so each count stays 1. Negative values are kept in
    // two's complement at both widths: -300 is FFFFFED4 in 'VRap' and FED4 in 'Rapp'.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&r), 0);
    EXPECT_EQ(Count("VRap"), 1);
    EXPECT_EQ(Count("Rapp"), 1);
    EXPECT_EQ(*Resource("VRap"),
              Hex("01 000000 FFFFFFFF 00000000 80 00 0000 00000000 00000000 000001E0 00000280 "
                  "00000000 00000000 FFFFFFFE FFFFFFFD 000005A0 00000780 FFFFFFFB FFFFFED4",
                  520));
    EXPECT_EQ(*Resource("Rapp"),
              Hex("01 00 FFFF 0000 80 00 0000 0000 01E0 0280 0000 0000 FFFE FFFD 05A0 0780 FFFB FED4", 32));

    Repeat d{};
    // The defaults follow the resolution: 200 gives the lengths 200 and 50, the second a quarter
    // of the first, and the percentages 100 and 25 that belong to them.
    rapport::ResetRepeat(&d, 200.0);
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatDisplay(&d), 0);
    const Bytes display = Hex("00000010 0000 0000 0000 0000 FFFFFF00 01 000000 4E726D6C "
                              "4069000000000000 4049000000000000 " // 200.0, 50.0
                              "4059000000000000 4039000000000000", // 100.0, 25.0
                              56);
    EXPECT_EQ(*Resource("RapD"), display);
}

TEST_F(ResourceCaller, ADescriptionWrittenHereSurvivesADocumentFile)
{
    VRapport r{};
    rapport::ResetVRapport(&r, 64, 48, 30000);
    r.offsetNum = 1;
    r.offsetDen = 3;
    r.tileType = 0;
    r.originH = -7;
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&r), 0);
    const std::string path = ::testing::TempDir() + "tvrk_repeat_description.psd";
    // The id is taken while the document is open, since saving and closing both go by it. After
    // closing and opening again, the description can have come only from the file.
    const int32_t id = m_host->TargetDocument()->doc->Id();
    m_host->SaveDocument(id, path);
    m_host->CloseDocument(id);
    m_host->OpenDocument(path);
    VRapport back{};
    bool found = false;
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&back, 64, 48, 30000, false, &found), 0);
    EXPECT_TRUE(found);
    // The size matches and scaling is off, so the record must return byte for byte, with the
    // fraction 1/3 and the negative position intact.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    std::remove(path.c_str());
}

TEST_F(ResourceCaller, TheOlderRecordIsWrittenOnlyWhenEveryFieldFits)
{
    struct Case
    {
        const char* what;
        // A pointer to member lets each case change one field of a fresh default record, so the
        // outcome depends on that field alone.
        int32_t VRapport::*field;
        int32_t value;
        bool legacy;
    };
    // The limit is 30000 in either direction and includes 30000 itself; 30001 or -30001 in a
    // checked field leaves 'VRap' alone in the document.
    const Case cases[] = {
        {"size at 30000", &VRapport::extentH, 30000, true},
        {"origin at -30000", &VRapport::secondBottom, -30000, true},
        {"size at 30001", &VRapport::extentV, 30001, false},
        {"position at -30001", &VRapport::originH, -30001, false},
        {"the value at 32 is not checked", &VRapport::secondTop, 40000, true},
    };
    for (const Case& c : cases) {
        // Zeros stand for an older record already there. When the fields fit it must be replaced,
        // so the stored bytes are no longer zeros; when they do not, it must go, or the document
        // would hold two descriptions that disagree.
        Put("Rapp", Bytes(32, 0)); // an old one to be replaced or removed
        VRapport r{};
        rapport::ResetVRapport(&r, 640, 480, 300000);
        r.*c.field = c.value;
        ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&r), 0) << c.what;
        EXPECT_EQ(Count("VRap"), 1) << c.what;
        EXPECT_EQ(Count("Rapp"), c.legacy ? 1 : 0) << c.what;
        if (c.legacy) {
            EXPECT_NE(*Resource("Rapp"), Bytes(32, 0)) << c.what;
        }
    }
}

TEST_F(ResourceCaller, ReadingTheDescriptionFallsBackFromVRapToRapp)
{
    // Only an older record, with negative fields: they widen with their sign.
    Bytes legacy = kResetRapp;
    // Big-endian 16-bit fields: bytes 2 and 3 as FF FE are -2, and bytes 28 and 29 as 80 00 are
    // -32768. Read without their sign they would become 65534 and 32768.
    legacy[2] = 0xFF, legacy[3] = 0xFE;   // numerator -2
    legacy[28] = 0x80, legacy[29] = 0x00; // position vertical -32768
    Put("Rapp", legacy);
    VRapport r{};
    bool found = false;
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&r, 640, 480, 300000, false, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(r.offsetNum, -2);
    EXPECT_EQ(r.originV, -32768);
    EXPECT_EQ(r.extentH, 1920);

    // A description of 519 bytes counts as not found, and the older one is not tried.
    Put("VRap", Bytes(kResetVRap.begin(), kResetVRap.end() - 1));
    // Overwrites the result of the read before, so the defaults below are known to be written
    // anew. The 'Rapp' from above is still in the document, and its numerator of -2 must not
    // appear.
    std::memset(&r, 0x11, sizeof r);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&r, 100, 50, 300000, false, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(r.offsetNum, 1) << "the defaults";
    EXPECT_EQ(r.tileRight, 100);

    // A whole one is read, and scaled to the document when asked.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ClearRepeatInfo(), 0);
    EXPECT_EQ(Count("Rapp"), 0);
    Bytes current = kResetVRap;
    // The position is the last pair of used fields, vertical at byte 56 and horizontal at byte 60;
    // byte 63 is the low byte of the horizontal one.
    current[63] = 10; // position horizontal 10
    Put("VRap", current);
    // The stored tile is 640 wide and the document 1280, so horizontal fields double: the position
    // goes from 10 to 20 and the size from 1920 to 3840.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&r, 1280, 480, 300000, true, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(r.tileRight, 1280);
    EXPECT_EQ(r.originH, 20);
    EXPECT_EQ(r.extentH, 3840);
}

TEST_F(ResourceCaller, WithoutTheHelperTheDescriptionComesFromXmpAfterTwoAlerts)
{
    TearDown();
    Start(false);
    Doc().SetXmp(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:textile=\"http://ns.tvrk.test/textile/1.0/\"><textile:PatternProp rdf:parseType=\"Resource\">"
        "<textile:BrickOffset>5</textile:BrickOffset><textile:TileType>2</textile:TileType>"
        "</textile:PatternProp></rdf:Description></rdf:RDF></x:xmpmeta>");
    ::testing::internal::CaptureStderr();
    VRapport r{};
    bool found = false;
    // The status and the found flag answer different questions. The status is -1 because the
    // helper could not be reached, while the record is still filled from the metadata: code 5
    // gives 3/4 and type 2 gives tileType 0.
    EXPECT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&r, 640, 480, 30000, false, &found), -1);
    const std::string alerts = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(found);
    EXPECT_EQ(r.offsetNum, 3);
    EXPECT_EQ(r.offsetDen, 4);
    EXPECT_EQ(r.tileType, 0);
    // The second search starts one character past the first hit, so it succeeds only when the
    // alert text is there twice.
    const size_t first = alerts.find("\rResova 8.5");
    ASSERT_NE(first, std::string::npos) << alerts;
    EXPECT_NE(alerts.find("\rResova 8.5", first + 1), std::string::npos) << "one for 'VRap', one for 'Rapp'";
}

Bytes StoredDisplay(int32_t version, int16_t space, std::array<uint8_t, 4> color, double length1,
                    double length2, double percent1, double percent2)
{
    // Builds the 56 bytes by hand: version 4, four 16-bit values 8, colour 4, one byte and three
    // zeros 4, tag 4, and four doubles 32. The fixed 3, 4 and 5 let a test tell a stored record
    // from the defaults.
    tvrk::base::ByteWriter out(tvrk::base::ByteOrder::Big);
    out.U32(uint32_t(version));
    for (int16_t value : {int16_t(3), int16_t(4), int16_t(5), space})
        out.U16(uint16_t(value));
    out.Raw(color.data(), color.size());
    out.U8(1);
    out.Zeros(3);
    out.Tag("Nrml");
    for (double length : {length1, length2, percent1, percent2})
        out.F64(length);
    return out.Bytes();
}

TEST_F(ResourceCaller, DisplaySettingsFollowTheResolutionAndTheMode)
{
    Repeat d{};
    // Nothing stored: the defaults for the resolution.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 300.0, FourCC("RGBC"), true), 0);
    EXPECT_EQ(d.length1, 300.0);
    EXPECT_EQ(d.length2, 75.0);

    // A version above 16 (a later version's settings) gives the defaults and is refused,
    // named as the thread's refused record.
    Put("RapD", StoredDisplay(17, 0, {1, 2, 3, 0}, 9, 9, 0, 0));
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("RGBC"), true),
              int32_t(psapi::kPSRecordVersionErr));
    EXPECT_EQ(tvrk::base::LastRefusedRecord().version, 17u);
    EXPECT_EQ(d.version, 16);
    EXPECT_EQ(d.value1, 0);
    EXPECT_EQ(d.color[0], 255);
    EXPECT_EQ(d.length1, 200.0);
    // Without the update flag it is kept as stored.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("RGBC"), false), 0);
    EXPECT_EQ(d.version, 17);
    EXPECT_EQ(d.length1, 9.0);

    // Zero percentages: the lengths, cut to r and r x 0.5, give them.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ClearRepeatDisplay(), 0);
    // At 200 the first length is cut from 500 to 200, which is 100 percent. The second is cut from
    // 150 to 200 x 0.5 = 100, which is 50 percent. Percentages of 0 mark a record that has only
    // lengths.
    Put("RapD", StoredDisplay(16, 0, {1, 2, 3, 0}, 500, 150, 0, 0));
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("RGBC"), true), 0);
    EXPECT_EQ(d.length1, 200.0);
    EXPECT_EQ(d.percent1, 100.0);
    EXPECT_EQ(d.length2, 100.0);
    EXPECT_EQ(d.percent2, 50.0);
    EXPECT_EQ(d.value3, 5);
    // A resolution of 0 keeps what is stored.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 0.0, FourCC("RGBC"), true), 0);
    EXPECT_EQ(d.length1, 500.0);
    EXPECT_EQ(d.percent1, 0.0);

    // Modes without a colour space of their own.
    for (const char* mode : {"Btmp", "Indl", "RGBF"}) {
        // The mode is a plain character pointer here, so the code is put together byte by byte,
        // with the first character in the highest place.
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i)
            code = (code << 8) | uint8_t(mode[i]);
        EXPECT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, code, true), int32_t(psapi::kErrParm))
            << mode;
    }
    // A mode outside the table keeps the colour.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("Zzzz"), true), 0);
    EXPECT_EQ(d.colorSpace, 0);
}

TEST_F(ResourceCaller, DisplaySettingsOfAnotherSizeOrSpaceAreNotTaken)
{
    // A record a byte longer or shorter than the 56 of the settings is not taken: the
    // defaults for the resolution.
    Repeat d{};
    const Bytes stored = StoredDisplay(16, 0, {1, 2, 3, 0}, 90, 40, 0, 0);
    ASSERT_EQ(stored.size(), sizeof(Repeat));
    // One byte off in either direction is enough for the record to be passed over: the length must
    // be the default 200 and not the stored 90.
    for (const size_t size : {sizeof(Repeat) - 1, sizeof(Repeat) + 1}) {
        Bytes other = stored;
        other.resize(size, 0);
        Put("RapD", other);
        ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("RGBC"), true), 0) << size;
        EXPECT_EQ(d.length1, 200.0) << size;
        EXPECT_EQ(d.color[0], 255) << size;
        // Put adds resources, so without this the next round would still find the earlier record
        // first.
        ASSERT_EQ(TvrkRdWrRsrcCaller::ClearRepeatDisplay(), 0);
    }
    // A colour stored in another space is taken into the document's.
    Put("RapD", StoredDisplay(16, 4, {128, 0, 0, 0}, 90, 40, 0, 0));
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("RGBC"), true), 0);
    EXPECT_EQ(d.colorSpace, 0) << "grey into an RGB document";
    ASSERT_EQ(TvrkRdWrRsrcCaller::ClearRepeatDisplay(), 0);
    // A stored space past the six the settings know keeps its colour bytes as they are.
    for (const int16_t space : {int16_t(6), int16_t(-1)}) {
        Put("RapD", StoredDisplay(16, space, {1, 2, 3, 4}, 90, 40, 0, 0));
        ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("RGBC"), true), 0) << space;
        EXPECT_EQ(d.colorSpace, space);
        EXPECT_EQ(std::vector<uint8_t>(d.color, d.color + 4), (std::vector<uint8_t>{1, 2, 3, 4})) << space;
        ASSERT_EQ(TvrkRdWrRsrcCaller::ClearRepeatDisplay(), 0);
    }
}

TEST_F(ResourceCaller, ACmykDocumentGetsTheDefaultWhiteInCmyk)
{
    // What the host's colour-space suite makes of white, packed as it takes RGB.
    PSColor8 white{{0, 255, 255, 255}};
    // Converts white from space 0, RGB, to space 2, CMYK, through the host itself. The test
    // compares with that result and so does not depend on how the host computes the colour.
    ASSERT_EQ(RequireColorSpaceSuite().Convert8(0, 2, &white, 1), 0);
    Repeat d{};
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("ECMY"), true), 0);
    EXPECT_EQ(d.colorSpace, 2);
    EXPECT_EQ(std::vector<uint8_t>(d.color, d.color + 4), std::vector<uint8_t>(white.c, white.c + 4));

    // Grey keeps its byte in the first place.
    PSColor8 grey{{0, 255, 255, 255}};
    ASSERT_EQ(RequireColorSpaceSuite().Convert8(0, 4, &grey, 1), 0);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&d, 200.0, FourCC("Grys"), true), 0);
    EXPECT_EQ(d.colorSpace, 4);
    // The suite returns a grey in the last of its four bytes, while the settings keep it in the
    // first and zero in the next, so the reader must move the byte and cannot copy the four as
    // they are.
    EXPECT_EQ(d.color[0], grey.c[3]);
    EXPECT_EQ(d.color[1], 0);
}

// A list of 4-byte items holding the given values.
std::unique_ptr<CList> ListOf(CMemoryController* controller, std::initializer_list<int32_t> values)
{
    // The list works with the controller it is given, so the controller has to outlive the
    // returned list; the tests declare it first.
    auto list = std::make_unique<CList>(controller, 4);
    for (int32_t v : values)
        list->AddItems(&v, 1);
    return list;
}

std::vector<int32_t> Items(const CList& list)
{
    std::vector<int32_t> items;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        int32_t v = 0;
        list.GetItem(i, &v);
        items.push_back(v);
    }
    return items;
}

Bytes StreamOf(const CList& list)
{
    // Flatten is given no length, so the buffer must have exactly the size the list reports
    // beforehand.
    Bytes b(size_t(list.GetFlattenedSize()));
    list.Flatten(b.data());
    return b;
}

TEST_F(ResourceCaller, ListStreamsReplaceOnlyTheirIndexAndRefuseWhatDoesNotFit)
{
    CNewDataController controller;
    // Puts three streams directly into the document: {10, 11}, {20, 21} and {30, 31}.
    for (int32_t first : {10, 20, 30})
        Put("Colo", StreamOf(*ListOf(&controller, {first, first + 1})));
    // n = 1 replaces the second 'Colo' only; the new one goes to the end.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteColo(*ListOf(&controller, {7, 8, 9}), 1), 0);
    ASSERT_EQ(Count("Colo"), 3);
    CList back(&controller, 4);
    std::vector<std::vector<int32_t>> stored;
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_EQ(TvrkRdWrRsrcCaller::ReadColo(back, n), 0);
        stored.push_back(Items(back));
    }
    EXPECT_EQ(stored, (std::vector<std::vector<int32_t>>{{10, 11}, {30, 31}, {7, 8, 9}}));

    // The other list resources, written whole.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteTrap(*ListOf(&controller, {5})), 0);
    // The second write shows the replacement: one 'Trap' stays, and it holds 6 and not 5.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteTrap(*ListOf(&controller, {6})), 0);
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteHtSc(*ListOf(&controller, {4, 4})), 0);
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteClxo(*ListOf(&controller, {3}), 0), 0);
    EXPECT_EQ(Count("Trap"), 1);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadTrap(back), 0);
    EXPECT_EQ(Items(back), std::vector<int32_t>{6});
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadHtSc(back), 0);
    EXPECT_EQ(Items(back), (std::vector<int32_t>{4, 4}));
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadClxo(back, 0), 0);
    EXPECT_EQ(Items(back), std::vector<int32_t>{3});
    ASSERT_EQ(TvrkRdWrRsrcCaller::ClearTrap(), 0);
    // The list still holds the 3 from the read before, so an absent resource neither fails nor
    // empties the target.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadTrap(back), 0) << "nothing stored: nothing to read";
    EXPECT_EQ(Items(back), std::vector<int32_t>{3});

    // Every cut of a stored stream, and counts beyond the bytes, are refused and leave
    // the list as it was.
    const Bytes whole = StreamOf(*ListOf(&controller, {1, 2, 3, 4}));
    struct Hostile
    {
        Bytes stream;
        bool mustRefuse;
    };
    std::vector<Hostile> hostile;
    // Takes each shorter length from 0 to one byte less than the whole, the empty stream included.
    // All of these lack data and must be refused.
    for (size_t n = 0; n < whole.size(); ++n)
        hostile.push_back({Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n)), true});
    // Goes through the first four 4-byte fields and changes the first byte of one at a time. Such
    // a stream may still read, so the case allows either outcome, but a refusal has to meet the
    // same demands as for the cut streams.
    for (size_t at = 0; at + 4 <= whole.size() && at < 16; at += 4) {
        Bytes big = whole; // one header field at a time made huge: refused or harmless
        big[at] = 0x7F;
        hostile.push_back({big, false});
    }
    for (const Hostile& h : hostile) {
        ASSERT_EQ(TvrkRdWrRsrcCaller::ClearResource(FourCC("HtSc"), 0), 0);
        Put("HtSc", h.stream);
        CList target(&controller, 4);
        const int32_t seven = 7;
        // The 7 in the list shows whether a refused read has begun to change it: the list must
        // come back with that one item.
        target.AddItems(&seven, 1);
        const int32_t status = TvrkRdWrRsrcCaller::ReadHtSc(target);
        if (h.mustRefuse || status != 0) {
            EXPECT_EQ(status, psapi::kPSMemFullErr) << h.stream.size() << " bytes";
            EXPECT_EQ(Items(target), std::vector<int32_t>{7}) << h.stream.size() << " bytes";
        }
    }
}

// A set whose own stream is a list and whose members are lists.
class TestSet : public CResourceMemberSet
{
public:
    explicit TestSet(CMemoryController* controller) : m_controller(controller), m_own(controller, 4) {}
    int32_t GetSetStreamSize() const override { return m_own.GetFlattenedSize(); }
    // Writes as many bytes as GetSetStreamSize reports, since both go to the same list. The two
    // must stay in step, because the buffer is handed in without a length.
    int16_t WriteSetStream(void* buffer) const override { return m_own.Flatten(buffer); }
    int16_t ReadSetStream(const void* buffer, int32_t length) override
    {
        int32_t read = 0;
        // The number of bytes read is not needed here; the status alone tells whether the stream
        // was accepted.
        return m_own.Unflatten(buffer, length, &read);
    }
    CList* NewMember() override
    {
        // A null result is the set's way to decline a member, and the reader then has to pass over
        // the stored stream.
        if (m_refuse)
            return nullptr;
        // The set keeps ownership and hands out a plain pointer. Each list is allocated on its
        // own, so earlier pointers stay valid when the vector grows.
        m_members.push_back(std::make_unique<CList>(m_controller, 4));
        return m_members.back().get();
    }
    int32_t CountMembers() const override { return int32_t(m_members.size()); }
    // Does not check the index, which must be from 0 to CountMembers() - 1.
    const CList* GetMember(int32_t index) const override { return m_members[size_t(index)].get(); }

    CMemoryController* m_controller;
    CList m_own;
    std::vector<std::unique_ptr<CList>> m_members;
    bool m_refuse = false;
};

TEST_F(ResourceCaller, SetsGoAsTheirOwnStreamAndOneStreamPerMember)
{
    CNewDataController controller;
    TestSet set(&controller);
    const int32_t name = 42;
    set.m_own.AddItems(&name, 1);
    // Makes the members {1, 2, 3} and {5, 6, 7}; the set's own list holds 42.
    for (int32_t first : {1, 5}) {
        CList* member = set.NewMember();
        for (int32_t v = first; v < first + 3; ++v)
            member->AddItems(&v, 1);
    }
    Put("Colo", Bytes{1, 2, 3}); // an old member, replaced
    // The count of 'Colo' is 2 afterwards and not 3, so a write of the set removes the old members
    // before it adds its own.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteCols(&controller, set), 0);
    EXPECT_EQ(Count("Cols"), 1);
    EXPECT_EQ(Count("Colo"), 2);

    TestSet back(&controller);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadCols(&controller, back), 0);
    EXPECT_EQ(Items(back.m_own), std::vector<int32_t>{42});
    ASSERT_EQ(back.CountMembers(), 2);
    EXPECT_EQ(Items(*back.GetMember(0)), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Items(*back.GetMember(1)), (std::vector<int32_t>{5, 6, 7}));

    // A set that makes no member skips the stored ones.
    TestSet refusing(&controller);
    refusing.m_refuse = true;
    // A set that declines each member still reads successfully; the stored streams are passed over
    // and cause no error.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadCols(&controller, refusing), 0);
    EXPECT_EQ(refusing.CountMembers(), 0);

    // The extended pair under its own types.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteClxs(&controller, set), 0);
    EXPECT_EQ(Count("Clxs"), 1);
    EXPECT_EQ(Count("Clxo"), 2);
    TestSet ext(&controller);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadClxs(&controller, ext), 0);
    EXPECT_EQ(ext.CountMembers(), 2);

    // The set's own resource that cannot be deleted raises; a member resource that
    // cannot be deleted returns its status.
    const uint32_t setType = FourCC("Cols");
    Put("NoCl",
        Bytes(reinterpret_cast<const uint8_t*>(&setType), reinterpret_cast<const uint8_t*>(&setType) + 4));
    try {
        TvrkRdWrRsrcCaller::WriteCols(&controller, set);
        // Reached only when the write returns, which would otherwise let the test pass without an
        // exception.
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(e.GetCode(), -30912);
    }
    // Lifts the block on 'Cols' first, so that the next write gets past the set's own resource and
    // fails at its members.
    ASSERT_EQ(TvrkRdWrRsrcCaller::ClearResource(FourCC("NoCl"), 0), 0);
    const uint32_t memberType = FourCC("Colo");
    Put("NoCl", Bytes(reinterpret_cast<const uint8_t*>(&memberType),
                      reinterpret_cast<const uint8_t*>(&memberType) + 4));
    // The same number as in the exception above, this time as the return value, so a caller of
    // WriteCols has to handle both ways.
    EXPECT_EQ(TvrkRdWrRsrcCaller::WriteCols(&controller, set), -30912);
}

TEST_F(ResourceCaller, PanelsGoOnePerResource)
{
    CNewDataController controller;
    CDrapescopeData panels(&controller, 800, 600, 300);
    // One panel with a given rectangle and one without, with different names, so that a change of
    // order or a mixed-up panel shows.
    panels.AddPanelWithRect({0, 0, 100, 200})->SetName("front");
    panels.AddPanel(nullptr)->SetName("back");
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteISPn(&controller, panels), 0);
    EXPECT_EQ(Count("ISPn"), 2);

    CDrapescopeData back(&controller, 800, 600, 300);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadISPn(&controller, back), 0);
    ASSERT_EQ(back.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        char name[32] = {};
        back.GetPanel(i)->GetName(name, sizeof name);
        EXPECT_STREQ(name, i == 0 ? "front" : "back");
        // Compares the flattened panels, which covers more than the names; vectors of different
        // sizes also count as unequal.
        Bytes a(size_t(panels.GetPanel(i)->GetFlatSize())), b(size_t(back.GetPanel(i)->GetFlatSize()));
        panels.GetPanel(i)->Flatten(a.data());
        back.GetPanel(i)->Flatten(b.data());
        EXPECT_EQ(a, b) << "panel " << i;
    }
}

// Older documents: one 'TvPn' panel record per resource, appended to the panels there;
// a record that does not read adds no panel.
TEST_F(ResourceCaller, OlderPanelResourcesAppend)
{
    CNewDataController controller;
    CDrapescopeData source(&controller, 800, 600, 300);
    source.AddPanelWithRect({0, 0, 100, 200})->SetName("front");
    source.AddPanel(nullptr)->SetName("back");
    for (int32_t i = 0; i < 2; ++i) {
        Bytes record(size_t(source.GetPanel(i)->GetFlatSize()));
        source.GetPanel(i)->Flatten(record.data());
        Put("TvPn", record);
        // Puts a record cut to 40 bytes between the two whole ones. The second whole panel must
        // still arrive, so the reader goes on after one that does not read.
        if (i == 0)
            Put("TvPn", Bytes(record.begin(), record.begin() + 40));
    }
    CDrapescopeData panels(&controller, 800, 600, 300);
    panels.AddPanel(nullptr)->SetName("there");
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadPanelResources(&controller, panels), 0);
    // The panel already there, then the two whole records in stored order; the cut one adds
    // nothing.
    ASSERT_EQ(panels.GetCount(), 3);
    const char* names[] = {"there", "front", "back"};
    for (int32_t i = 0; i < 3; ++i) {
        char name[32] = {};
        panels.GetPanel(i)->GetName(name, sizeof name);
        EXPECT_STREQ(name, names[i]);
    }
    // Without resources nothing changes.
    CDrapescopeData none(&controller, 800, 600, 300);
    // Index 0 removes the resources of the type together, the cut one included, so the read below
    // finds none.
    Doc().Resources().Remove(FourCC("TvPn"), 0);
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadPanelResources(&controller, none), 0);
    EXPECT_EQ(none.GetCount(), 0);
}

// A basic suite that hands out the host's suites, with a handle suite that gives no
// handle.
struct NoHandles
{
    // A suite's functions are plain function pointers and carry no state, so the real suite is
    // kept in a static. It must be set before Acquire is called.
    static inline SPBasicSuite* host = nullptr;
    static inline PSHandleSuite2 handles{};

    static SPErr Acquire(const char* name, int32_t version, const void** suite)
    {
        // Requests go to the host first and its answer is passed on; a failed request or another
        // suite is left as the host gave it.
        const SPErr err = host->AcquireSuite(name, version, suite);
        if (err == 0 && std::strcmp(name, kPSHandleSuite) == 0) {
            // Works on a copy, so the host's own handle suite keeps its New. The copy is static
            // because the caller goes on using the pointer after this function has returned.
            handles = *static_cast<const PSHandleSuite2*>(*suite);
            handles.New = [](int32_t) -> PSHandle { return nullptr; };
            *suite = &handles;
        }
        return err;
    }
};

TEST_F(ResourceCaller, AWriteWithoutAHandleFailsAndKeepsWhatWasStored)
{
    // Each writer replaces what the document holds; a handle the host cannot give must
    // neither pass for success nor cost the stored resource.
    CNewDataController controller;
    const Bytes old{'o', 'l', 'd'};
    NXML xml;
    ASSERT_EQ(xml.CreateDocument("Settings"), 0);
    const FrameworkAutoRapport autoRepeat = Sample();
    VRapport repeat{};
    rapport::ResetVRapport(&repeat, 64, 48, 300000);
    Repeat display{};
    rapport::ResetRepeat(&display, 72.0);
    const auto list = ListOf(&controller, {1, 2});
    TestSet set(&controller);
    // One member is enough to make the set write a 'Colo' stream; the value itself, the tile width
    // 64, does not matter.
    set.NewMember()->AddItems(&repeat.tileRight, 1);
    CDrapescopeData panels(&controller, 800, 600, 300);
    panels.AddPanel(nullptr)->SetName("front");
    struct Case
    {
        // The resource that must survive the failed write, which need not be the first the writer
        // touches: 'Colo' stands once for the list writer and once for the members of a set.
        char type[5];
        std::function<int32_t()> write;
    };
    // The functions capture by reference, so the records, lists and panels above must live as long
    // as this table.
    const Case cases[] = {
        {"Tst1", [&] { return TvrkRdWrRsrcCaller::WriteResource(old.data(), 3, FourCC("Tst1"), true); }},
        {"XmlT", [&] { return TvrkRdWrRsrcCaller::WriteStreamResource(xml, FourCC("XmlT")); }},
        {"RapL", [&] { return TvrkRdWrRsrcCaller::WriteRapL(autoRepeat); }},
        {"VRap", [&] { return TvrkRdWrRsrcCaller::WriteRepeatInfo(&repeat); }},
        {"RapD", [&] { return TvrkRdWrRsrcCaller::WriteRepeatDisplay(&display); }},
        {"Colo", [&] { return TvrkRdWrRsrcCaller::WriteColo(*list, 0); }},
        {"HtSc", [&] { return TvrkRdWrRsrcCaller::WriteHtSc(*list); }},
        {"Trap", [&] { return TvrkRdWrRsrcCaller::WriteTrap(*list); }},
        {"Cols", [&] { return TvrkRdWrRsrcCaller::WriteCols(&controller, set); }},
        {"Colo", [&] { return TvrkRdWrRsrcCaller::WriteCols(&controller, set); }},
        {"ISPn", [&] { return TvrkRdWrRsrcCaller::WriteISPn(&controller, panels); }},
    };
    // A copy of the host's basic suite in which one function is exchanged; the other functions
    // still go to the host.
    SPBasicSuite wrapper = *m_host->BasicSuite();
    NoHandles::host = m_host->BasicSuite();
    wrapper.AcquireSuite = NoHandles::Acquire;
    // Lets go of the suites the shell already holds. Otherwise it could go on using the host's
    // real handle suite and never ask the wrapper for one.
    ReleaseShellSuites();
    sSPBasic = &wrapper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Put(c.type, old);
        // Counted after Put, because earlier cases may have left resources of the same type: the
        // second 'Colo' case starts with two. The count is also the index of the newest, whose
        // bytes are compared below.
        const int32_t stored = Count(c.type);
        EXPECT_EQ(c.write(), psapi::kPSMemFullErr);
        EXPECT_EQ(Count(c.type), stored);
        EXPECT_EQ(Resource(c.type, stored), old);
    }
    // The wrapper is a local variable, so the shell must drop what it got through it and return to
    // the host's suite before the test ends; TearDown releases suites again after that.
    ReleaseShellSuites();
    sSPBasic = m_host->BasicSuite();
}

} // namespace
