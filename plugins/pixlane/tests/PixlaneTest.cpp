// Pixlane in the host: requests built and played as a plug-in plays them, 'Info' through
// the framework's channel-pixels caller, and 'Info' on channel lists made by hand at the
// limits of its record.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/HostHandle.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>

// Gives no object: the tests reach Pixlane through the probe's host, and none of them asks for a
// plug-in object.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using helpertest::Answer;
using helpertest::kPixlane;
using helpertest::Request;

// Top, left, bottom, right: a square of 8 x 8. Transfer passes it both as the source and as the
// destination, so these requests ask for no scaling.
constexpr VRect kFrom{0, 0, 8, 8};

// Builds a transfer request with its keys in place; the cases then take keys away or give them
// another type, so each differs from a complete request only by the fault it names. The mask 0x7
// has bits 0 to 2 set, one for each of the three colour channels.
Request Transfer(const char* command, const void* pointer)
{
    return helpertest::TransferRequest(command, pointer, nullptr, nullptr, kFrom, kFrom, 0x7);
}

// Starts a host with the Pixlane module for each test and points the framework's global sSPBasic
// at that host. Requests then reach the module in two ways: Play hands one to the host by hand,
// and the framework's caller finds the host through sSPBasic.
class Pixlane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed start returns from SetUp here, before the probe is asked for a host.
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({PIXLANE_MODULE}));
        sSPBasic = m_probe.Host().BasicSuite();
    }
    void TearDown() override
    {
        // The order matters: the framework gives its suites back through sSPBasic, so the pointer
        // has to be valid here, and the host it belongs to has to be running until that is done.
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_probe.Stop();
    }
    Answer Play(const Request& r) { return m_probe.Play(kPixlane, r); }

    helpertest::HelperProbe m_probe;
};

// Each case plays one faulty request and compares the code and the error of the answer. Two cases
// lack two keys at once and so pin the order of reading: 'Rapp' is missed before 'RapD', though it
// is erased last, and 'DOff' before 'CMLM'.
TEST_F(Pixlane, RequestsAreRefusedAtTheirFirstMissingKey)
{
    // Larger than a whole 'Info' record: 64 bytes of mode, padding and masks and 56 types of two
    // bytes make 176. It starts as zeros, which the check after the loop relies on.
    std::array<uint8_t, 200> record{};
    int port = 0; // 'RdWr' reads its address but never uses it: the transfers refuse first or are not run
    struct Case
    {
        const char* what;
        Request request;
        // The four-character result code as text.
        const char* result;
        // Tells two kinds of refusal with the same code apart: 0 when a key is missing or its
        // address is null, kPSWrongTypeErr when the key is there with a value of another type.
        // 'Info' gives "NoPt" for both, and only the error differs.
        int32_t error;
    };
    const Case cases[] = {
        {"no command", Request().Address("Pntr", &record), "NoCd", 0},
        {"unknown command", Request("Rddd").Address("Pntr", &record), "Unkn", 0},
        {"a command only other pieces list", Transfer("RdWD", &port), "Unkn", 0},
        {"the other one", Transfer("WriD", &port), "Unkn", 0},
        {"Info without Pntr", Request("Info"), "NoPt", 0},
        {"Info with Pntr 0", Request("Info").Address("Pntr", nullptr), "NoPt", 0},
        {"Info with Pntr as an integer", Request("Info").Integer("Pntr", 5), "NoPt", psapi::kPSWrongTypeErr},
        {"Read with Pntr 0", Transfer("Read", nullptr), "NoPt", 0},
        {"Writ with Pntr 0", Transfer("Writ", nullptr), "NoPt", 0},
        {"Read without Rapp", Transfer("Read", &port).Erase("Rapp"), "NoRp", 0},
        {"Read without Rapp or RapD: the first counts", Transfer("Read", &port).Erase("RapD").Erase("Rapp"),
         "NoRp", 0},
        {"Read without RapD", Transfer("Read", &port).Erase("RapD"), "NoTo", 0},
        {"Read with Prgs as a flag", Transfer("Read", &port).Boolean("Prgs", true), "NoPt",
         psapi::kPSWrongTypeErr},
        {"Read without From", Transfer("Read", &port).Erase("From"), "NoTo", 0},
        {"Read without T", Transfer("Read", &port).Erase("T   "), "NoTo", 0},
        {"From as an integer", Transfer("Read", &port).Erase("From").Integer("From", 1), "NoTo",
         psapi::kPSWrongTypeErr},
        {"From with a side as text",
         Transfer("Read", &port)
             .Erase("From")
             .Object("From", "Rctn",
                     Request().Integer("Top ", 0).String("Left", "0").Integer("Btom", 8).Integer("Rght", 8)),
         "NoTo", psapi::kPSWrongTypeErr},
        {"From without its bottom", Transfer("Read", &port).Point("From", 1, 2), "NoTo", 0},
        {"Writ without DOff", Transfer("Writ", &port).Erase("DOff"), "NoOf", 0},
        {"DOff with a text", Transfer("Writ", &port).Erase("DOff").String("DOff", "0"), "NoOf",
         psapi::kPSWrongTypeErr},
        {"RdWr without CMCm", Transfer("RdWr", &port).Erase("CMCm"), "NoTC", 0},
        {"RdWr without CMAC", Transfer("RdWr", &port).Erase("CMAC"), "NoTC", 0},
        {"RdWr without CMSl", Transfer("RdWr", &port).Erase("CMSl"), "NoTC", 0},
        {"a mask as a 32-bit integer", Transfer("RdWr", &port).Erase("CMTr").Integer("CMTr", 1), "NoTC",
         psapi::kPSWrongTypeErr},
        {"DOff missing before a mask", Transfer("RdWr", &port).Erase("CMLM").Erase("DOff"), "NoOf", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = Play(c.request);
        // A refusal is no failure of the call itself: playing succeeds, an answer comes back, and
        // the reason is read from its result and error.
        EXPECT_EQ(a.played, 0);
        EXPECT_TRUE(a.answered);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.error, c.error);
    }
    // Only the first two cases carry the address of the record, so this check speaks for a missing
    // and for an unknown command.
    EXPECT_EQ(record, (std::array<uint8_t, 200>{})) << "a refused request writes nothing";
}

// The counterpart of the refusals: requests that lack only what may be lacking. A channel name
// stands in for all seven mask keys, and 'Prgs', 'DOrg' and 'CrCh' may be absent. Optional does
// not mean unchecked: a 'Prgs' of the wrong type is refused in the test above.
TEST_F(Pixlane, CompleteTransferRequestsAreUnderstood)
{
    int port = 0; // 'RdWr' reads its address but never uses it
    struct Case
    {
        const char* what;
        Request request;
        int32_t error;
    };
    const Case cases[] = {
        {"every key", Transfer("RdWr", &port), 0},
        {"a channel name instead of the masks",
         Transfer("Writ", &port)
             .Erase("CMCm")
             .Erase("CMLM")
             .Erase("CMTr")
             .Erase("CMMC")
             .Erase("CMMT")
             .Erase("CMAC")
             .Erase("CMSl")
             .String("ChnN", "Alpha 1"),
         0},
        {"without the optional keys", Transfer("RdWr", &port).Erase("Prgs").Erase("DOrg").Erase("CrCh"), 0},
        {"RdWr never uses its address", Transfer("RdWr", nullptr), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = Play(c.request);
        // Codes have four characters, so "OK" is padded with two spaces.
        EXPECT_EQ(a.result, "OK  ");
        EXPECT_EQ(a.error, c.error);
    }
}

TEST_F(Pixlane, InfoThroughTheCaller)
{
    // These two follow the three colour channels of the RGB document and so become channels 3 and
    // 4. Both count as alpha channels, the spot channel too, which gives the alpha mask 0x3 below.
    m_probe.Doc().AddChannel("Alpha 1", FourCC("MskA"), {}, 50);
    m_probe.Doc().AddChannel("Spot 1", FourCC("Spot"), {}, 100);
    // The record inside a larger buffer: nothing past its end may change.
    std::array<uint8_t, sizeof(ChannelSelection) + 8> buffer;
    buffer.fill(0xAB);
    auto* selection = reinterpret_cast<ChannelSelection*>(buffer.data());
    // No valid mode, so the RGB mode expected below can only have come from the call.
    selection->mode = -1;
    EXPECT_EQ(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, selection), 0);
    EXPECT_EQ(selection->mode, psapi::kImageModeRGB);
    EXPECT_EQ(selection->reserved, int32_t(0xABABABAB)) << "the padding is left as it is";
    EXPECT_EQ(selection->mask[kChannelListComposite], 0x7u);
    EXPECT_EQ(selection->mask[kChannelListMergedComposite], 0x7u);
    EXPECT_EQ(selection->mask[kChannelListAlpha], 0x3u);
    EXPECT_EQ(selection->mask[kChannelListTransparency], 0u);
    EXPECT_EQ(selection->mask[kChannelListSelection], 0u);
    const auto& channels = m_probe.Doc().Channels();
    EXPECT_EQ(selection->map[0], channels[3].channelType);
    EXPECT_EQ(selection->map[1], channels[4].channelType);
    // The buffer held 0xAB here, so a zero shows that the unused entries of the map are cleared
    // and not just skipped.
    EXPECT_EQ(selection->map[2], 0);
    for (size_t i = sizeof(ChannelSelection); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xAB) << i;
}

// 'Info' on a filter record made here: lists of any length, reached by calling the
// module's entry point directly, as the host does.
class PixlaneInfo : public Pixlane
{
protected:
    // A list of n channels of the given types (cycled).
    ReadChannelDesc* List(int n, int16_t type)
    {
        // Stays null when n is 0, which is how a case says that the document has no channels of a
        // kind.
        ReadChannelDesc* first = nullptr;
        ReadChannelDesc* last = nullptr;
        for (int i = 0; i < n; ++i) {
            // The entries link to each other by address. A deque keeps its elements in place when
            // it grows at the end; a vector would move them and leave the links dangling. The new
            // entry starts zeroed, so the last one ends the list with a null next.
            ReadChannelDesc& c = m_channels.emplace_back();
            // Neighbours get different types, so an entry of the map in the wrong place shows: a
            // list of type t holds t, t + 1, t + 2, t and so on.
            c.channelType = int16_t(type + i % 3);
            c.name = "c";
            (last ? last->next : first) = &c;
            last = &c;
        }
        return first;
    }

    // Runs 'Info' on the document description and returns the buffer: the record and
    // eight guard bytes after it, all 0xAB before the call.
    std::array<uint8_t, sizeof(ChannelSelection) + 8> Info(ReadImageDocumentDesc& document)
    {
        std::array<uint8_t, sizeof(ChannelSelection) + 8> buffer;
        buffer.fill(0xAB);
        psapi::ActionDescriptor request = Request("Info").Address("Pntr", buffer.data()).Get();
        PSHandle handle = nullptr;
        EXPECT_EQ(psapi::GetActionDescriptorSuite()->AsHandle(&request, &handle), 0);
        PIDescriptorParameters parameters{};
        parameters.descriptor = handle;
        FilterRecord record{};
        // Not the RGB mode the probe's document reports, so the mode found in the buffer must come
        // from this record.
        record.imageMode = psapi::kImageModeMultichannel;
        record.sSPBasic = m_probe.Host().BasicSuite();
        record.descriptorParameters = &parameters;
        record.documentInfo = &document;
        int16_t result = 0;
        m_probe.Host().Modules().FindByUniqueString(kPixlane)->FilterEntry()(kFilterSelectorStart, &record,
                                                                             nullptr, &result);
        // The module puts its answer in place of the request's handle. Both handles then belong to
        // this function, and the comparison below keeps one handle from being disposed of twice if
        // no answer came.
        EXPECT_NE(parameters.descriptor, handle) << "answered";
        psapi::HostHandle::Dispose(handle);
        if (parameters.descriptor != handle)
            psapi::HostHandle::Dispose(parameters.descriptor);
        return buffer;
    }

    // Reads by byte offset instead of by the struct's fields, so the tests pin the layout itself:
    // the mode at 0, then seven masks of eight bytes from 8 to 63.
    static uint64_t Mask(const uint8_t* record, size_t offset)
    {
        uint64_t mask = 0;
        std::memcpy(&mask, record + offset, sizeof mask);
        return mask;
    }
    static int16_t Type(const uint8_t* record, int i)
    {
        int16_t type = 0;
        // The types start where the masks end, at 8 + 7 * 8 = 64, and take two bytes each; entry
        // 55, the last one, is at 174.
        std::memcpy(&type, record + 64 + 2 * i, sizeof type);
        return type;
    }

    // Owns the channels of all lists of a case, so it must live unchanged from List until Info has
    // returned.
    std::deque<ReadChannelDesc> m_channels;
};

TEST_F(PixlaneInfo, MasksSitInRecordOrderAndStopAtTheirLimits)
{
    struct Case
    {
        int composite, transparency, layerMask, merged, alpha, selection;
        uint64_t compositeMask, alphaMask;
        // How many entries of the map are filled, at most 56.
        int types;
    };
    // The limits differ: a mask has 64 bits, the map only 56 entries. With 57 alpha channels the
    // mask still gains a bit (0x1FFFFFFFFFFFFFF) while the types stop at 56; from 64 channels on
    // the mask is full and further channels change nothing.
    const Case cases[] = {
        {4, 1, 2, 4, 0, 0, 0x0F, 0, 0},
        {63, 1, 2, 3, 55, 1, 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFF, 55},
        {64, 1, 2, 3, 56, 1, ~0ull, 0xFFFFFFFFFFFFFF, 56},
        {65, 1, 2, 3, 57, 1, ~0ull, 0x1FFFFFFFFFFFFFF, 56},
        {100, 0, 0, 0, 64, 0, ~0ull, ~0ull, 56},
        {101, 0, 0, 0, 65, 0, ~0ull, ~0ull, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.composite << " composite, " << c.alpha << " alpha channels");
        // Frees the channels of the case before; the lists must be built after this line.
        m_channels.clear();
        ReadImageDocumentDesc document{};
        document.targetCompositeChannels = List(c.composite, psapi::kChannelRed);
        document.targetTransparency = List(c.transparency, psapi::kChannelTransparency);
        document.targetLayerMask = List(c.layerMask, psapi::kChannelUserMask);
        document.mergedCompositeChannels = List(c.merged, psapi::kChannelRed);
        document.alphaChannels = List(c.alpha, psapi::kChannelSelectionAlpha);
        document.selection = List(c.selection, psapi::kChannelSelection);
        const auto buffer = Info(document);
        const uint8_t* r = buffer.data();
        int32_t mode = 0;
        std::memcpy(&mode, r, sizeof mode);
        EXPECT_EQ(mode, psapi::kImageModeMultichannel);
        // Shifting a 64-bit value by 64 is undefined in C++, so a full mask is a case of its own.
        // For 2 channels this gives (1 << 2) - 1 = 3.
        const auto bits = [](int n) { return n >= 64 ? ~0ull : (uint64_t(1) << n) - 1; };
        EXPECT_EQ(Mask(r, 8), c.compositeMask);
        EXPECT_EQ(Mask(r, 16), bits(c.transparency)) << "transparency at 16";
        EXPECT_EQ(Mask(r, 24), bits(c.layerMask)) << "layer masks at 24";
        EXPECT_EQ(Mask(r, 32), bits(c.merged));
        EXPECT_EQ(Mask(r, 40), 0u) << "no merged transparency";
        EXPECT_EQ(Mask(r, 48), c.alphaMask);
        EXPECT_EQ(Mask(r, 56), bits(c.selection));
        // Entries past the last type must be 0 although the buffer was filled with 0xAB, and the
        // others repeat the cycle of three that List made.
        for (int i = 0; i < 56; ++i)
            EXPECT_EQ(Type(r, i), i < c.types ? int16_t(psapi::kChannelSelectionAlpha + i % 3) : 0) << i;
        for (size_t i = sizeof(ChannelSelection); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAB) << "byte " << i << " after the record";
    }
}

} // namespace
