// Resova in the host: requests built and played as a plug-in plays them, the document's
// resources looked at directly, and the framework's resources caller talking to the real
// helper, down to a saved and reopened PSD.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/tvrk/TvrkApp.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSRecords.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using helpertest::Answer;
using helpertest::kResova;
using helpertest::Request;
using Bytes = std::vector<uint8_t>;

// The type as the callers send it: last character first.
constexpr uint32_t Sent(const char* type)
{
    // 'VRap' becomes 'paRV'. The swap is its own inverse, so the helper's swap of the same kind
    // restores the true code.
    return __builtin_bswap32(Request::Code(type));
}

PSHandle HandleOf(const Bytes& bytes)
{
    return psapi::HostHandle::NewCopy(bytes.data(), int32_t(bytes.size()));
}

// A missing handle and an empty one both give no bytes, so a test that must tell them apart also
// looks at the handle. The handle stays the caller's.
Bytes BytesOf(PSHandle h)
{
    return h ? Bytes(h->Data(), h->Data() + h->GetSize()) : Bytes{};
}

class Resova : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({RESOVA_MODULE}));
        // The framework's resources caller, used in this process, reaches the host through this
        // global, so it must be set before a test calls it.
        sSPBasic = m_probe.Host().BasicSuite();
    }
    void TearDown() override
    {
        // The suites are given back while the global and the host are still there; stopping the
        // host first would leave ReleaseShellSuites nothing to return them to.
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_probe.Stop();
    }

    Answer Play(const Request& r) { return m_probe.Play(kResova, r); }
    // Plays and expects 'OK  ' with 'Errr' 0.
    void Run(const Request& r)
    {
        const Answer a = Play(r);
        EXPECT_EQ(a.result, "OK  ");
        EXPECT_EQ(a.error, 0);
    }
    // The document's resources, under their true codes.
    tvrk::host::ImageResourceBlock& Resources() { return m_probe.Doc().Resources(); }
    void Add(const char* type, const Bytes& payload) { Resources().Add(Request::Code(type), payload); }
    int32_t Count(const char* type) { return Resources().Count(Request::Code(type)); }
    Bytes Payload(const char* type, int32_t index)
    {
        const auto* r = Resources().Find(Request::Code(type), index);
        return r ? tvrk::host::ImageResourceBlock::PayloadOf(*r) : Bytes{};
    }

    helpertest::HelperProbe m_probe;
};

TEST_F(Resova, RefusedRequestsAnswerTheirCodeAndTouchNothing)
{
    // The slot, the count and the list are shared by the cases below: a refused command that still
    // ran would leave a trace in one of them.
    PSHandle slot = nullptr;
    int64_t count = 0;
    CNewDataController controller;
    CList list(&controller, int32_t(sizeof(PSHandle)));
    Add("Tst1", {1, 2});
    // Names the resource that exists, at index 1, so a command that ran in spite of its refusal
    // would find something to read.
    const auto full = [&](const char* command, const void* pointer) {
        return Request(command)
            .Address("Pntr", pointer)
            .Integer("RsTp", int32_t(Sent("Tst1")))
            .Integer("RsId", 1);
    };
    struct Case
    {
        const char* what;
        Request request;
        const char* result;
        int32_t error;
    };
    // A missing key and a key of the wrong type give the same result code; the error tells them
    // apart, 0 for missing and kPSWrongTypeErr for the wrong type. An address of 0 counts as
    // missing.
    const Case cases[] = {
        {"no command", Request().Integer("RsTp", 1), "NoCd", 0},
        {"a command of another type", Request().Integer("Cmd ", 1), "NoCd", psapi::kPSWrongTypeErr},
        {"unknown command", full("Cmnt", &slot), "Unkn", 0},
        {"the pixel helper's command", full("Info", &slot), "Unkn", 0},
        {"Read without Pntr", full("Read", &slot).Erase("Pntr"), "NoPt", 0},
        {"Read with Pntr 0", full("Read", nullptr), "NoPt", 0},
        {"Read with Pntr as an integer", full("Read", &slot).Erase("Pntr").Integer("Pntr", 1), "NoPt",
         psapi::kPSWrongTypeErr},
        {"Read without RsTp: the first missing key counts", full("Read", nullptr).Erase("RsTp"), "NoPt", 0},
        {"Read without RsTp", full("Read", &slot).Erase("RsTp"), "NoTC", 0},
        {"Read without RsId", full("Read", &slot).Erase("RsId"), "NoTC", 0},
        {"Read with RsTp as text", full("Read", &slot).Erase("RsTp").String("RsTp", "Tst1"), "NoTC",
         psapi::kPSWrongTypeErr},
        {"Writ with Pntr 0", full("Writ", nullptr), "NoPt", 0},
        {"Writ without RsId", full("Writ", &slot).Erase("RsId"), "NoTC", 0},
        {"Clen without RsTp", Request("Clen").Integer("RsId", 1), "NoTC", 0},
        {"Clen with RsId as a flag",
         Request("Clen").Integer("RsTp", int32_t(Sent("Tst1"))).Boolean("RsId", true), "NoTC",
         psapi::kPSWrongTypeErr},
        {"Cont with Pntr 0", full("Cont", nullptr), "NoPt", 0},
        {"Cont without RsTp", full("Cont", &count).Erase("RsTp"), "NoTC", 0},
        {"RdIC without Pntr", Request("RdIC"), "NoPt", 0},
        {"RdIC with Pntr 0", Request("RdIC").Address("Pntr", nullptr), "NoPt", 0},
        {"RdLs with Pntr 0", full("RdLs", nullptr), "NoPt", 0},
        {"RdLs without RsId", full("RdLs", &list).Erase("RsId"), "NoTC", 0},
        {"WrLs without RsTp", full("WrLs", &list).Erase("RsTp"), "NoTC", 0},
        {"WrLs without RsId", full("WrLs", &list).Erase("RsId"), "NoTC", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = Play(c.request);
        EXPECT_EQ(a.played, 0) << c.what;
        EXPECT_TRUE(a.answered) << c.what;
        EXPECT_EQ(a.result, c.result) << c.what;
        EXPECT_EQ(a.error, c.error) << c.what;
        EXPECT_EQ(slot, nullptr) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(list.GetCount(), 0) << c.what;
        EXPECT_EQ(Count("Tst1"), 1) << c.what;
    }
}

TEST_F(Resova, ReadWriteAndCount)
{
    // Starts at -1 so that the 0 expected below must have been written by the helper.
    int64_t count = -1;
    const auto countRequest = Request("Cont").Address("Pntr", &count).Integer("RsTp", int32_t(Sent("Tst1")));
    Run(countRequest);
    EXPECT_EQ(count, 0) << "a type without resources";

    for (uint8_t n = 1; n <= 3; ++n) {
        PSHandle h = HandleOf({n, uint8_t(n * 10)});
        Run(Request("Writ").Address("Pntr", &h).Integer("RsTp", int32_t(Sent("Tst1"))).Integer("RsId", 0));
        // The handle is disposed straight after the write, and the payload is still right below:
        // the document keeps its own copy.
        psapi::HostHandle::Dispose(h);
    }
    Run(countRequest);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Payload("Tst1", 2), (Bytes{2, 20}));
    EXPECT_EQ(Count("1tsT"), 0) << "the document keeps the true code, not the one on the wire";

    struct ReadCase
    {
        int32_t index;
        Bytes bytes;
    };
    // Three resources exist, so 4 is one past the end, and 0 and -1 are below the first. 65537
    // would become 1 if cut to 16 bits and would wrongly read {1, 10}.
    for (const ReadCase& c : {ReadCase{1, {1, 10}}, ReadCase{3, {3, 30}}, ReadCase{4, {}}, ReadCase{0, {}},
                              ReadCase{-1, {}}, ReadCase{65537, {}}}) {
        // The slot starts with a real handle, so a null afterwards was written by the helper. h
        // keeps the handle for disposal, since the helper overwrites the slot.
        PSHandle h = HandleOf({9});
        PSHandle slot = h;
        Run(Request("Read")
                .Address("Pntr", &slot)
                .Integer("RsTp", int32_t(Sent("Tst1")))
                .Integer("RsId", c.index));
        EXPECT_EQ(BytesOf(slot), c.bytes) << c.index;
        EXPECT_EQ(slot == nullptr, c.bytes.empty()) << c.index;
        psapi::HostHandle::Dispose(slot);
        psapi::HostHandle::Dispose(h);
    }
}

TEST_F(Resova, FailedWritesAreReported)
{
    PSHandle none = nullptr;
    // The slot's address is good and what it holds is null, so the request is accepted and the
    // error comes from the write itself.
    const Answer nil = Play(
        Request("Writ").Address("Pntr", &none).Integer("RsTp", int32_t(Sent("Tst1"))).Integer("RsId", 0));
    EXPECT_EQ(nil.result, "OK  ");
    EXPECT_EQ(nil.error, psapi::kPSNilHandleErr);

    // Plain resources belong to the host: the suite refuses them.
    PSHandle h = HandleOf({1});
    const Answer plain =
        Play(Request("Writ").Address("Pntr", &h).Integer("RsTp", int32_t(Sent("8BIM"))).Integer("RsId", 0));
    EXPECT_EQ(plain.result, "OK  ");
    EXPECT_EQ(plain.error, psapi::kPSParamErr);

    CNewDataController controller;
    CList list(&controller, int32_t(sizeof(PSHandle)));
    // The first item is already refused, and WriteList stops at the first error, so the null and
    // the second handle are not reached.
    PSHandle items[] = {h, nullptr, h};
    list.AddItems(items, 3);
    const Answer listed = Play(
        Request("WrLs").Address("Pntr", &list).Integer("RsTp", int32_t(Sent("8BIM"))).Integer("RsId", 0));
    EXPECT_EQ(listed.result, "OK  ");
    EXPECT_EQ(listed.error, psapi::kPSParamErr);

    // Items of one byte cannot hold a handle, so ReadList must give up before it appends anything.
    CList bytes(&controller, 1);
    const Answer wrongItems = Play(
        Request("RdLs").Address("Pntr", &bytes).Integer("RsTp", int32_t(Sent("Tst1"))).Integer("RsId", 0));
    EXPECT_EQ(wrongItems.error, psapi::kPSParamErr) << "a list of other items than handles";
    EXPECT_EQ(bytes.GetCount(), 0);
    psapi::HostHandle::Dispose(h);
}

TEST_F(Resova, CleanAllOrOne)
{
    for (uint8_t n = 1; n <= 3; ++n)
        Add("Tst1", {n});
    Add("Othr", {7});
    // Deleting the middle one of three moves the third down: {3} is found at index 2 afterwards.
    Run(Request("Clen").Integer("RsTp", int32_t(Sent("Tst1"))).Integer("RsId", 2));
    ASSERT_EQ(Count("Tst1"), 2);
    EXPECT_EQ(Payload("Tst1", 1), Bytes{1});
    EXPECT_EQ(Payload("Tst1", 2), Bytes{3});
    Run(Request("Clen").Integer("RsTp", int32_t(Sent("Tst1"))).Integer("RsId", 5));
    EXPECT_EQ(Count("Tst1"), 2) << "an index without a resource deletes nothing";
    Run(Request("Clen").Integer("RsTp", int32_t(Sent("Tst1"))).Integer("RsId", 1));
    ASSERT_EQ(Count("Tst1"), 1) << "index 1 is one resource, not all of them";
    EXPECT_EQ(Payload("Tst1", 1), Bytes{3});
    // Brings the type back to two resources, so that the request without 'RsId' has more than one
    // to delete.
    Add("Tst1", {4});
    Run(Request("Clen").Integer("RsTp", int32_t(Sent("Tst1"))));
    EXPECT_EQ(Count("Tst1"), 0) << "without RsId every resource of the type goes";
    EXPECT_EQ(Count("Othr"), 1);
}

TEST_F(Resova, ListsReadAndWrite)
{
    Add("Tst1", {1});
    Add("Tst1", {2});
    CNewDataController controller;
    // Each call reads into a new list. The handles in it belong to the caller, so they are
    // disposed here once their bytes are copied.
    const auto read = [&](int32_t index) {
        CList list(&controller, int32_t(sizeof(PSHandle)));
        Run(Request("RdLs")
                .Address("Pntr", &list)
                .Integer("RsTp", int32_t(Sent("Tst1")))
                .Integer("RsId", index));
        std::vector<Bytes> items;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            PSHandle h = nullptr;
            list.GetItem(i, &h);
            items.push_back(BytesOf(h));
            psapi::HostHandle::Dispose(h);
        }
        return items;
    };
    // 0 asks for the whole type and 2 for that one resource. 3 has none: the list stays empty and,
    // as Run checks, without an error.
    EXPECT_EQ(read(0), (std::vector<Bytes>{{1}, {2}}));
    EXPECT_EQ(read(2), (std::vector<Bytes>{{2}}));
    EXPECT_EQ(read(3), (std::vector<Bytes>{}));

    // A list of wider items is refused: a handle copied into one would leave the rest
    // of each item to be read from past the handle.
    CList wide(&controller, int32_t(2 * sizeof(PSHandle)));
    const Answer refused = Play(
        Request("RdLs").Address("Pntr", &wide).Integer("RsTp", int32_t(Sent("Tst1"))).Integer("RsId", 0));
    EXPECT_EQ(refused.error, psapi::kPSParamErr);
    EXPECT_EQ(wide.GetCount(), 0);

    // The list carries handle values and the vector keeps the same ones, so they are disposed
    // through the vector after the play.
    const auto write = [&](std::initializer_list<uint8_t> items, int32_t index) {
        CList list(&controller, int32_t(sizeof(PSHandle)));
        std::vector<PSHandle> handles;
        for (uint8_t b : items)
            handles.push_back(HandleOf({b}));
        for (PSHandle& h : handles)
            list.AddItems(&h, 1);
        Run(Request("WrLs")
                .Address("Pntr", &list)
                .Integer("RsTp", int32_t(Sent("Wrt1")))
                .Integer("RsId", index));
        for (PSHandle h : handles)
            psapi::HostHandle::Dispose(h);
    };
    write({}, 0);
    EXPECT_EQ(Count("Wrt1"), 0) << "an empty list adds nothing";
    // For 'WrLs' the index is a 0-based position in the list, unlike the 1-based resource index of
    // 'RdLs': 1 picks the 6 out of 5, 6, 7.
    write({5, 6, 7}, 1);
    ASSERT_EQ(Count("Wrt1"), 1);
    EXPECT_EQ(Payload("Wrt1", 1), Bytes{6}) << "only list item 1, the second";
    // Adds both items behind the {6} already there, which makes {9} the third.
    write({8, 9}, 0);
    ASSERT_EQ(Count("Wrt1"), 3);
    EXPECT_EQ(Payload("Wrt1", 3), Bytes{9});
}

TEST_F(Resova, ProfileCopiesBelongToTheCaller)
{
    // The slot is not empty at first, so the null shows that the helper clears it even without a
    // profile; before keeps the handle for disposal.
    PSHandle slot = HandleOf({1});
    PSHandle before = slot;
    Run(Request("RdIC").Address("Pntr", &slot));
    EXPECT_EQ(slot, nullptr) << "a document without a profile";
    psapi::HostHandle::Dispose(before);

    const Bytes profile = {'a', 'c', 's', 'p', 0, 1, 2, 3, 4};
    m_probe.Doc().SetIccProfile(profile);
    Run(Request("RdIC").Address("Pntr", &slot));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(BytesOf(slot), profile);
    psapi::HostHandle::Dispose(slot); // the host's copy went with the call; this one is ours
}

TEST_F(Resova, TheCallersResourcesGoThroughTheHelperIntoTheDocumentFile)
{
    VRapport r{};
    rapport::ResetVRapport(&r, 64, 48, 30000);
    r.offsetNum = 1;
    r.offsetDen = 3;
    r.originH = -7;
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&r), 0);
    EXPECT_EQ(Count("VRap"), 1);

    const std::string path = ::testing::TempDir() + "tvrk_resova_round_trip.psd";
    // The document is saved and closed, so the record read further down must have come from the
    // file.
    const int32_t id = m_probe.Doc().Id();
    m_probe.Host().SaveDocument(id, path);
    m_probe.Host().CloseDocument(id);

    // The file's record carries the true code, never the one on the wire.
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto holds = [&](const char* code) {
        return std::search(file.begin(), file.end(), code, code + 4) != file.end();
    };
    EXPECT_TRUE(holds("VRap")) << "the record's type is in the file";
    EXPECT_FALSE(holds("paRV"));

    m_probe.Host().OpenDocument(path);
    VRapport back{};
    bool found = false;
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&back, 64, 48, 30000, false, &found), 0);
    EXPECT_TRUE(found);
    // Compares the whole record byte for byte, so a field lost or swapped on the way through the
    // file shows.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    std::remove(path.c_str());
}

TEST_F(Resova, ADocumentSavedWithReversedCodesReadsAndSavesTheTrueOnes)
{
    // As an earlier build stored them: the codes last character first.
    VRapport r{};
    rapport::ResetVRapport(&r, 64, 48, 30000);
    r.offsetNum = 1;
    r.offsetDen = 2;
    // The copy is converted to the stored byte order; r stays as it was, as the value the later
    // read must return.
    VRapport stored = r;
    rapport::EndianVRapport(&stored);
    const auto* raw = reinterpret_cast<const uint8_t*>(&stored);
    // Added past the helper, which would have turned the code round before storing it.
    Resources().Add(Sent("VRap"), Bytes(raw, raw + sizeof stored));
    Resources().Add(Sent("Tst1"), {7});
    const std::string path = ::testing::TempDir() + "tvrk_resova_reversed.psd";
    // Reads the file anew on each call, because it is saved twice in this test and both states are
    // looked at.
    const auto fileHolds = [&](const char* code) {
        std::ifstream in(path, std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::search(file.begin(), file.end(), code, code + 4) != file.end();
    };
    const auto saveAndReopen = [&] {
        const int32_t id = m_probe.Doc().Id();
        m_probe.Host().SaveDocument(id, path);
        m_probe.Host().CloseDocument(id);
        m_probe.Host().OpenDocument(path);
    };
    saveAndReopen();
    // The first save still writes the code as it was stored; the correction is expected when the
    // file is opened.
    ASSERT_TRUE(fileHolds("paRV"));

    EXPECT_EQ(Count("VRap"), 1) << "the reversed code is read as the true one";
    EXPECT_EQ(Resources().Count(Sent("VRap")), 0);
    EXPECT_EQ(Resources().Count(Sent("Tst1")), 1) << "a code no plug-in stored reversed stays as it is";
    VRapport back{};
    bool found = false;
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&back, 64, 48, 30000, false, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);

    // Changes one value so that the second write has something new to store. The count of 1 at the
    // end shows that it replaced the record and did not add another.
    back.offsetDen = 3;
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&back), 0);
    saveAndReopen();
    EXPECT_TRUE(fileHolds("VRap"));
    EXPECT_FALSE(fileHolds("paRV")) << "the save writes the true code only";
    EXPECT_EQ(Count("VRap"), 1);
    std::remove(path.c_str());
}

TEST_F(Resova, TvrkRefusesToPlayIt)
{
    m_probe.Stop(); // tvrk runs its own host
    const std::string path = ::testing::TempDir() + "tvrk_resova_refusal.psd";
    std::ostringstream out, err;
    ASSERT_EQ(tvrk::host::cli::RunTvrk({"new", path, "--mode", "rgb", "--size", "8x8"}, out, err), 0)
        << err.str();
    std::ostringstream out2, err2;
    // The document was made without trouble, so exit code 2 and the word 'hidden' belong to the
    // refusal to play this helper.
    EXPECT_EQ(tvrk::host::cli::RunTvrk({"--plugins", TVRK_PLUGIN_FOLDER, "play", path, "--event", kResova},
                                       out2, err2),
              2);
    EXPECT_NE(err2.str().find("hidden"), std::string::npos) << err2.str();
    std::remove(path.c_str());
}

// ---- the helper's entry called with a filter record made here ----------------------------
// The host always hands a profile whose size is its handle's and answers "no resource" for
// any index it has none at; a record made here can say more than its handle holds, and
// its resource suite tells which indexes the helper asked for.

namespace madeup {

// The suites are tables of plain function pointers, which cannot carry state, so the host's suites
// and the record of indexes are globals.
const SPBasicSuite* g_hostBasic = nullptr;
PSResourceSuite3 g_hostResources{};
std::vector<int32_t> g_indexes; // the indexes Get and Delete were called with

// The entries follow the member order of PSResourceSuite3: count, get, delete, add. Get and Delete
// note their index and pass the call on; Count and Add take none and are passed on unrecorded.
const PSResourceSuite3 kCountingResources{
    [](ResType type) { return g_hostResources.Count(type); },
    [](ResType type, int16_t index) {
        g_indexes.push_back(index);
        return g_hostResources.Get(type, index);
    },
    [](ResType type, int16_t index) {
        g_indexes.push_back(index);
        g_hostResources.Delete(type, index);
    },
    [](ResType type, PSHandle data) { return g_hostResources.Add(type, data); },
};

// Swaps in the counting suite for the resource suite and leaves other names to the host. The
// host's own table is acquired first and copied, because the counting functions call through the
// copy.
SPErr Acquire(const char* name, int32_t version, const void** suite)
{
    if (std::strcmp(name, kPSResourceSuite) != 0)
        return g_hostBasic->AcquireSuite(name, version, suite);
    const void* host = nullptr;
    if (const SPErr err = g_hostBasic->AcquireSuite(name, version, &host))
        return err;
    g_hostResources = *static_cast<const PSResourceSuite3*>(host);
    *suite = &kCountingResources;
    return 0;
}

SPErr Release(const char* name, int32_t version)
{
    // The host's suite was really acquired above, so its release must reach the host as well to
    // keep the two in balance.
    return g_hostBasic->ReleaseSuite(name, version);
}

} // namespace madeup

class ResovaEntry : public Resova
{
protected:
    // Calls the helper's entry with the start selector and a record of the host's procs
    // and basic suite (the resource suite counted), the profile handle and size given and
    // the request; the answer's 'Errr'.
    int32_t Call(const Request& request, PSHandle profile = nullptr, int32_t profileSize = 0)
    {
        tvrk::host::PluginModule* module = m_probe.Host().Modules().FindByUniqueString(kResova);
        EXPECT_NE(module, nullptr);
        if (!module)
            return 1;
        // A copy is changed, so the host's own table keeps its functions. The record points to
        // this local, which must therefore live until the entry has returned.
        SPBasicSuite basic = *m_probe.Host().BasicSuite();
        madeup::g_hostBasic = m_probe.Host().BasicSuite();
        basic.AcquireSuite = madeup::Acquire;
        basic.ReleaseSuite = madeup::Release;
        const auto& d = *psapi::GetActionDescriptorSuite();
        PIDescriptorParameters params{};
        params.playInfo = params.recordInfo = int16_t(psapi::kDialogSilent);
        EXPECT_EQ(d.AsHandle(const_cast<psapi::ActionDescriptor*>(&request.Get()), &params.descriptor), 0);
        // The entry may put another handle into params for its answer. Keeping the one that was
        // sent lets both be disposed, each once, at the end.
        PSHandle sent = params.descriptor;
        FilterRecord record{};
        record.version = kFilterRecordVersion;
        record.handleProcs = psapi::GetHandleProcs();
        record.sSPBasic = &basic;
        record.plugInRef = module->Ref();
        record.descriptorParameters = &params;
        record.iCCprofileData = profile;
        record.iCCprofileSize = profileSize;
        int16_t result = 0;
        module->FilterEntry()(kFilterSelectorStart, &record, &module->Data(), &result);
        // Stays 1 when no answer can be read, which matches none of the errors the tests expect.
        int32_t error = 1;
        PIActionDescriptor answer = nullptr;
        if (params.descriptor && d.HandleToDescriptor(params.descriptor, &answer) == 0 && answer) {
            d.GetInteger(answer, helper::kKeyError, &error);
            d.Free(answer);
        }
        if (params.descriptor != sent)
            psapi::HostHandle::Dispose(params.descriptor);
        psapi::HostHandle::Dispose(sent);
        return error;
    }
};

// A profile size the handle does not hold is refused before anything is copied; the size
// the handle holds is copied whole.
TEST_F(ResovaEntry, ProfileSizeMustBeWhatItsHandleHolds)
{
    const Bytes profile = {'a', 'c', 's', 'p', 0, 1, 2, 3, 4};
    const struct
    {
        // The handle holds 9 bytes: 9 fits, 10 asks for one more than there is, and 0 and -1 are
        // not usable sizes. The -50 is the value of kPSParamErr.
        int32_t size;
        int32_t error;
    } cases[] = {{9, 0}, {10, -50}, {0, -50}, {-1, -50}};
    for (const auto& c : cases) {
        PSHandle handle = HandleOf(profile);
        PSHandle slot = nullptr;
        EXPECT_EQ(Call(Request("RdIC").Address("Pntr", &slot), handle, c.size), c.error) << c.size;
        EXPECT_EQ(BytesOf(slot), c.error == 0 ? profile : Bytes{}) << c.size;
        psapi::HostHandle::Dispose(slot);
        psapi::HostHandle::Dispose(handle);
    }
}

// Indexes the host cannot take (below 1, above 32767) never reach the resource suite.
TEST_F(ResovaEntry, IndexesBelowOneNeverReachTheHost)
{
    // A resource exists at index 1, so an index wrongly turned into a valid one would find
    // something to return.
    Add("Tst1", {1});
    // 32768 is the first value past int16_t and would turn into -32768 if it were cut.
    for (const int32_t index : {0, -1, 32768}) {
        madeup::g_indexes.clear();
        PSHandle slot = nullptr;
        EXPECT_EQ(Call(Request("Read")
                           .Address("Pntr", &slot)
                           .Integer("RsTp", int32_t(Sent("Tst1")))
                           .Integer("RsId", index)),
                  0);
        EXPECT_EQ(slot, nullptr) << index;
        CNewDataController controller;
        CList list(&controller, int32_t(sizeof(PSHandle)));
        if (index != 0) { // 0 asks for the whole list
            EXPECT_EQ(Call(Request("RdLs")
                               .Address("Pntr", &list)
                               .Integer("RsTp", int32_t(Sent("Tst1")))
                               .Integer("RsId", index)),
                      0);
        }
        EXPECT_EQ(list.GetCount(), 0) << index;
        EXPECT_EQ(madeup::g_indexes, std::vector<int32_t>{}) << index;
    }
    EXPECT_EQ(Count("Tst1"), 1);
}

} // namespace
