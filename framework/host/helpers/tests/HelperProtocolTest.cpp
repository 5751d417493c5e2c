// The helper callers in the host: this test program is the calling plug-in (its shell
// reaches the host through the basic suite), and the host loads the fake channel-pixels
// helper and the fake panel event center like real plug-ins, so their unique strings
// resolve through StringIDToTypeID. Requests and answers are read from the host's event
// log; alerts from the headless dialog hook's text.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/ReportHelperFailure.h"
#include "framework/host/helpers/TvrkPvnaCaller.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/tests/HelperTestHost.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/ports/HelperKeys.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// These tests call the helper classes' static functions directly, so the program has no
// application object to hand out and answers null.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using tvrk::host::Host;

// Turns a four-character code into text, high byte first, so that failures print readable keys:
// 0x436D6420 gives 'C', 'm', 'd', ' '. The trailing space is part of the code, so expected strings
// have to spell it out.
std::string Code(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Keeps the order in which the descriptor lists its entries. Comparing the result with a vector
// therefore checks the order of the keys as well as their presence, and catches a key too many.
std::vector<std::string> Keys(const psapi::ActionDescriptor& d)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : d.Entries())
        keys.push_back(Code(key));
    return keys;
}

// The inverse of Code for four characters. Shorter text is not padded: "T" gives 0x54, while the
// key is "T   ", 0x54202020. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended over the characters already shifted in.
uint32_t Key(std::string_view text)
{
    uint32_t code = 0;
    for (char c : text)
        code = (code << 8) | uint8_t(c);
    return code;
}

// A missing key gives a shared default value instead of a null pointer, so a test fails on its
// expectation and does not crash. Check the keys or the value's type as well where a default value
// could pass for the expected one.
const psapi::ActionValue& Value(const psapi::ActionDescriptor& d, std::string_view key)
{
    static const psapi::ActionValue none;
    const psapi::ActionValue* v = d.Find(Key(key));
    return v ? *v : none;
}

// A layer port whose operations the fake helper calls: it records what arrives,
// answers a chosen code and can run something inside the helper's call.
class ProbeLayerPort : public CPILayerPort
{
public:
    ProbeLayerPort() : CPILayerPort(nullptr, psapi::kImageModeRGB, "probe", 8) {}

    // The arguments are recorded before the hook runs, so a transfer nested in the hook comes
    // after this one is noted. The answer is read last, which lets the hook change it.
    int16_t SetSelectedRect(const VRect& rect, const ChannelSelection& selection) override
    {
        rects.push_back(rect);
        selections.push_back(selection);
        if (inside)
            inside();
        return answer;
    }

    // The name is recorded but not compared: whatever is asked for, the answer is the channel in
    // known, or null when a test has set none. The port keeps ownership of the channel. names is
    // mutable because this override is const.
    CPIChannelPort* FindChannelByName(const char* name, int32_t) const override
    {
        names.emplace_back(name);
        return known ? known.get() : nullptr;
    }

    std::vector<VRect> rects;
    std::vector<ChannelSelection> selections;
    mutable std::vector<std::string> names;
    // Runs while the helper is still inside its call, which is how a test makes a second call
    // before the first has returned.
    std::function<void()> inside;
    int16_t answer = 0;
    std::unique_ptr<CPIChannelPort> known;
};

// Each group has a different value, so two masks put under each other's keys show up. The
// selection mask sets bits 63 and 0: cut to 32 bits it would become 1, and a double, with 53
// significant bits, would lose the low one.
struct Masks
{
    uint64_t composite = 0x7, layerMask = 0x100, transparency = 0x20, mergedComposite = 0x3,
             mergedTransparency = 0x4000, alpha = 0x1FFFFFFFFFFFFFF, selection = 0x8000000000000001;
};

// Gives each test a fresh toolkit, host and pair of fake helpers. The toolkit starts first and
// stops last, because the host runs on it and its alerts go into m_alerts.
class HelperCallers : public ::testing::Test
{
protected:
    // A fatal assertion returns from this function alone, so the helpers' start is wrapped to stop
    // here too; m_host then stays null. In SetUp such a failure makes the test framework skip the
    // test's body but still run TearDown.
    void Start(bool withHelpers)
    {
        ASSERT_TRUE(tvrk::host::HostToolkit::Start(false, &m_alerts));
        ASSERT_NO_FATAL_FAILURE(m_helpers.Start(withHelpers));
        m_host = m_helpers.host.get();
    }

    void SetUp() override { Start(true); }

    // Undoes Start in reverse order. A test may call it and then Start again, as the one without
    // helpers does; the framework's own call afterwards then pairs with the second Start.
    void TearDown() override
    {
        m_helpers.Stop();
        m_host = nullptr;
        tvrk::host::HostToolkit::Stop();
    }

    // A transfer with fixed geometry, of which a test changes only what it is about. The eight
    // rectangle sides all differ, so a swapped side or rectangle is seen in the request.
    int32_t Transfer(ProbeLayerPort* port, const Masks& m = {}, DescriptorEnumID command = FourCC("Read"),
                     VRapport* repeat = nullptr, Repeat* display = nullptr, void* progress = nullptr)
    {
        // The layer mask goes before the transparency here, the reverse of their order among the
        // request's keys ("CMTr", then "CMLM" would be wrong: the keys run "CMLM", "CMTr"). All
        // the masks are uint64_t, so the compiler does not notice two that are exchanged.
        return TvrkRdWrChnlPixCaller::TransferPixels(command, port, repeat, display, VRect{1, 2, 3, 4},
                                                     VRect{5, 6, 7, 8}, true, m.composite, m.layerMask,
                                                     m.transparency, m.mergedComposite, m.mergedTransparency,
                                                     m.alpha, m.selection, false, progress);
    }

    // The plays of one helper's event, in the order they ended.
    std::vector<const tvrk::host::EventLogEntry*> Plays(const char* uniqueString) const
    {
        // The event's number is given out by the running host, so it is looked up on each call.
        // The entries returned belong to that host's log and must not be used after TearDown.
        const DescriptorEventID id = m_host->Strings().ToId(uniqueString);
        std::vector<const tvrk::host::EventLogEntry*> plays;
        for (const auto& e : m_host->EventLog())
            if (e.event == id)
                plays.push_back(&e);
        return plays;
    }

    // Throws when nothing was played, since back() on an empty vector is undefined. A fatal
    // assertion cannot be used here because the function returns a value; the test framework
    // reports the exception as a failure of the test.
    const tvrk::host::EventLogEntry& LastPlay(const char* uniqueString) const
    {
        const auto plays = Plays(uniqueString);
        if (plays.empty())
            throw std::runtime_error(std::string("no play of ") + uniqueString);
        return *plays.back();
    }

    // Everything shown since the stream was last emptied, so a test that checks several alerts in
    // turn clears m_alerts between them.
    std::string Alerts() const { return m_alerts.str(); }

    // The toolkit holds this stream's address from Start on, so the stream has to live until
    // HostToolkit::Stop.
    std::ostringstream m_alerts;
    helpertest::HelperTestHost m_helpers;
    // Borrowed from m_helpers, which owns the host.
    Host* m_host = nullptr;
};

const char* const kPixels = TvrkRdWrChnlPixCaller::kUniqueString;
const char* const kPanels = TvrkPvnaCaller::kUniqueString;

TEST(HelperFailureText, StraightensQuotesAndKeepsLetters)
{
    struct Case
    {
        const char* what;
        std::string message;
        std::string text;
    };
    // The text is the message, a carriage return, then the helper's name and version. Bytes D2 and
    // D3 are quotes only when the whole message is not valid UTF-8: D2 90 is one letter and stays,
    // while D2 before 'S' cannot be a sequence and becomes a straight quote. In the last case E2
    // and 80 become C3 A2 and C2 80, one letter each. Single curly quotes are left as they are.
    const Case cases[] = {
        {"UTF-8 curly quotes", "Channel \xE2\x80\x9CSpot\xE2\x80\x9D is missing",
         "Channel \"Spot\" is missing\rPixlane 8.5"},
        {"UTF-8 letters starting with D2 and D3 stay", "\xD2\x90 and \xD3\x81 \xE2\x80\x99",
         "\xD2\x90 and \xD3\x81 \xE2\x80\x99\rPixlane 8.5"},
        {"Mac Roman quotes", "Channel \xD2Spot\xD3 is missing", "Channel \"Spot\" is missing\rPixlane 8.5"},
        {"other bytes of a text that is not UTF-8 read as Latin-1", "caf\xE9 \xD2x\xD3",
         "caf\xC3\xA9 \"x\"\rPixlane 8.5"},
        {"a cut UTF-8 sequence makes the text Latin-1", "\xE2\x80 \xD2", "\xC3\xA2\xC2\x80 \"\rPixlane 8.5"},
        {"empty message", "", "\rPixlane 8.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelperFailureText(c.message, "Pixlane", "8.5"), c.text) << c.what;
}

TEST_F(HelperCallers, InfoFillsTheCallersSelection)
{
    ChannelSelection selection = EmptyChannelSelection();
    // A value the helper has to overwrite: finding 0 afterwards shows that the whole selection was
    // filled in, not just the groups that have channels.
    selection.mask[kChannelListAlpha] = 0xFF;
    EXPECT_EQ(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &selection), 0);
    EXPECT_EQ(selection.mode, psapi::kImageModeRGB);
    EXPECT_EQ(selection.mask[kChannelListComposite], 0x7u);
    EXPECT_EQ(selection.mask[kChannelListAlpha], 0u);

    const auto& play = LastPlay(kPixels);
    EXPECT_EQ(Keys(play.descriptor), (std::vector<std::string>{"Cmd ", "Pntr"}));
    EXPECT_EQ(play.dialogOption, psapi::kDialogSilent);
    const psapi::ActionValue& command = Value(play.descriptor, "Cmd ");
    EXPECT_EQ(command.type, psapi::kTypeEnumerated);
    EXPECT_EQ(Code(command.code), "TCmd");
    EXPECT_EQ(Code(command.enumValue), "Info");
    EXPECT_EQ(Alerts(), "");
}

TEST_F(HelperCallers, TransferPixelsPutsItsKeysInOrderAndTheMasksInTheirGroups)
{
    ProbeLayerPort port;
    const Masks m;
    ASSERT_EQ(Transfer(&port, m), 0);
    const auto& play = LastPlay(kPixels);
    // The repeat, display and progress arguments are null in this call, yet their keys are in the
    // request: a null address is sent as a value, not left out.
    EXPECT_EQ(Keys(play.descriptor), (std::vector<std::string>{"Cmd ", "Pntr", "Rapp", "RapD", "Prgs", "From",
                                                               "T   ", "DOrg", "CrCh", "DOff", "CMCm", "CMLM",
                                                               "CMTr", "CMMC", "CMMT", "CMAC", "CMSl"}));
    struct Rect
    {
        const char* key;
        std::vector<int64_t> sides;
    };
    for (const Rect& r : {Rect{"From", {1, 2, 3, 4}}, Rect{"T   ", {5, 6, 7, 8}}}) {
        const psapi::ActionValue& v = Value(play.descriptor, r.key);
        ASSERT_EQ(v.type, psapi::kTypeObject) << r.key;
        EXPECT_EQ(Code(v.code), "Rctn");
        EXPECT_EQ(Keys(*v.object), (std::vector<std::string>{"Top ", "Left", "Btom", "Rght"}));
        std::vector<int64_t> sides;
        // The names were compared in order just above, so the numbers can be collected by
        // position: the first belongs to "Top ", the last to "Rght".
        for (const auto& [key, side] : v.object->Entries())
            sides.push_back(side.integer);
        EXPECT_EQ(sides, r.sides) << r.key;
    }
    const psapi::ActionValue& offset = Value(play.descriptor, "DOff");
    ASSERT_EQ(offset.type, psapi::kTypeObject);
    EXPECT_EQ(Code(offset.code), "Pnt ");
    EXPECT_EQ(Value(*offset.object, "Hrzn").integer, 0);
    EXPECT_EQ(Value(*offset.object, "Vrtc").integer, 0);
    EXPECT_EQ(Value(play.descriptor, "DOrg").integer, 1);
    EXPECT_EQ(Value(play.descriptor, "CrCh").integer, 0);
    EXPECT_EQ(Value(play.descriptor, "CMSl").type, psapi::kTypeLargeInteger);
    // With bit 63 set the stored integer is negative, so it is cast back to unsigned before the
    // comparison with the mask.
    EXPECT_EQ(uint64_t(Value(play.descriptor, "CMSl").integer), m.selection) << "all 64 bits travel";

    // The helper rebuilt the selection from the keys: transparency and layer mask,
    // which the arguments give in the other order, land in their own groups.
    ASSERT_EQ(port.selections.size(), 1u);
    const ChannelSelection& s = port.selections[0];
    EXPECT_EQ(s.mask[kChannelListComposite], m.composite);
    EXPECT_EQ(s.mask[kChannelListTransparency], m.transparency);
    EXPECT_EQ(s.mask[kChannelListLayerMask], m.layerMask);
    EXPECT_EQ(s.mask[kChannelListMergedComposite], m.mergedComposite);
    EXPECT_EQ(s.mask[kChannelListMergedTransparency], m.mergedTransparency);
    EXPECT_EQ(s.mask[kChannelListAlpha], m.alpha);
    EXPECT_EQ(s.mask[kChannelListSelection], m.selection);
    // The port gets the rectangle sent under "T   ", whose top is 5 and right is 8; the one under
    // "From" would give 1 and 4.
    EXPECT_EQ(port.rects[0].top, 5);
    EXPECT_EQ(port.rects[0].right, 8);
    EXPECT_EQ(Alerts(), "");
}

TEST_F(HelperCallers, TransferChannelNamesOneChannelInPlaceOfTheMasks)
{
    ProbeLayerPort port;
    // The fake helper looks the channel up through the port, so the port must have one to return;
    // without it the call ends with -30912, as a later test shows.
    port.known = std::make_unique<CPIChannelPort>(nullptr, int16_t(4), "Spot 1", 8, VPoint{0, 0}, 0);
    ASSERT_EQ(TvrkRdWrChnlPixCaller::TransferChannel(TvrkRdWrChnlPixCaller::kWrite, &port, nullptr, nullptr,
                                                     VRect{0, 0, 6, 8}, VRect{0, 0, 6, 8}, false, "Spot 1",
                                                     true, nullptr),
              0);
    const auto& play = LastPlay(kPixels);
    EXPECT_EQ(Keys(play.descriptor), (std::vector<std::string>{"Cmd ", "Pntr", "Rapp", "RapD", "Prgs", "From",
                                                               "T   ", "DOrg", "CrCh", "DOff", "ChnN"}));
    EXPECT_EQ(Code(Value(play.descriptor, "Cmd ").enumValue), "Writ");
    EXPECT_EQ(Value(play.descriptor, "CrCh").integer, 1);
    EXPECT_EQ(port.names, (std::vector<std::string>{"Spot 1"}));
    // An empty list shows that a transfer by name does not go through SetSelectedRect, the path
    // the masks take.
    EXPECT_TRUE(port.selections.empty());
}

// An address travels as the bit pattern of a floating-point value. Handling it as a number could
// alter it, since a signalling NaN such as 0x7FF0000000000001 may be quieted to
// 0x7FF8000000000001. The checks compare bits, because a NaN does not even equal itself.
TEST_F(HelperCallers, AddressesComeBackBitForBit)
{
    auto heap = std::make_unique<int64_t>(0);
    const uint64_t signallingNaN = 0x7FF0000000000001ull;
    const uint64_t negativeQuietNaN = 0xFFF8000000000123ull;
    struct Case
    {
        const char* what;
        const void* address;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"a heap address (a denormal as a double)", heap.get()},
        {"a signalling-NaN pattern", reinterpret_cast<const void*>(uintptr_t(signallingNaN))},
    };
    for (const Case& c : cases) {
        // 'Echo' never follows the address.
        ASSERT_EQ(TvrkRdWrChnlPixCaller::CallHelper(FourCC("Echo"), const_cast<void*>(c.address)), 0)
            << c.what;
        const auto& play = LastPlay(kPixels);
        ASSERT_TRUE(play.answer) << c.what;
        // The request shows what the caller sent and the answer what the helper gave back, so a
        // failure tells on which leg the bits changed.
        EXPECT_EQ(Value(play.descriptor, "Pntr").floatBits, uint64_t(uintptr_t(c.address))) << c.what;
        EXPECT_EQ(Value(*play.answer, "Pntr").floatBits, uint64_t(uintptr_t(c.address))) << c.what;
    }

    // All four address keys of a transfer, through the helper and back.
    ProbeLayerPort port;
    // These two pointers are bare bit patterns with no object behind them, so nothing on the way
    // may follow them. The port is the real object of this call.
    auto* display = reinterpret_cast<Repeat*>(uintptr_t(signallingNaN));
    void* progress = reinterpret_cast<void*>(uintptr_t(negativeQuietNaN));
    ASSERT_EQ(Transfer(&port, {}, FourCC("Read"), nullptr, display, progress), 0);
    const auto& play = LastPlay(kPixels);
    ASSERT_TRUE(play.answer);
    EXPECT_EQ(Value(*play.answer, "Pntr").floatBits, uint64_t(uintptr_t(&port)));
    EXPECT_EQ(Value(*play.answer, "Rapp").type, psapi::kTypeFloat);
    // Null arrives as a float whose bits are all zero; the type check before it shows that the key
    // is really there.
    EXPECT_EQ(Value(*play.answer, "Rapp").floatBits, 0u);
    EXPECT_EQ(Value(*play.answer, "RapD").floatBits, signallingNaN);
    EXPECT_EQ(Value(*play.answer, "Prgs").floatBits, negativeQuietNaN);
    EXPECT_EQ(port.selections.size(), 1u) << "the helper reached the port at 'Pntr'";
}

TEST_F(HelperCallers, AnswersGiveTheStatusAndTheAlert)
{
    static const char kUtf8Quoted[] = "Layer \xE2\x80\x9C\xD2\x90\xE2\x80\x9D cannot be read";
    struct Case
    {
        const char* what;
        DescriptorEnumID command;
        // Passed on as the helper's address argument; for 'Mesg' it points to the text that comes
        // back as the message.
        const void* address;
        int32_t status;
        std::string alert; // the alert's text after the dialog's title, or none
    };
    const Case cases[] = {
        {"'OK  '", FourCC("Echo"), nullptr, 0, ""},
        {"an answer other than 'OK  '", FourCC("Zzzz"), nullptr, -1,
         "Pixlane does not know this command.\rPixlane 8.5"},
        {"a result without 'Rslt'", FourCC("NoRs"), nullptr, -1, "The answer has no result.\rPixlane 8.5"},
        {"a result without 'Msge' (the request handed back)", FourCC("None"), nullptr, -1, ""},
        {"a UTF-8 message keeps its letters, its quotes straightened", FourCC("Mesg"), kUtf8Quoted, -1,
         "Layer \"\xD2\x90\" cannot be read\rPixlane 8.5"},
    };
    for (const Case& c : cases) {
        // Empties the stream so that an alert from an earlier case cannot satisfy this one.
        m_alerts.str("");
        EXPECT_EQ(TvrkRdWrChnlPixCaller::CallHelper(c.command, const_cast<void*>(c.address)), c.status)
            << c.what;
        // The dialog's title comes before the colon, and the closing newline makes sure nothing
        // follows the expected text. A result without 'Msge' still fails with -1 but shows no
        // alert.
        if (c.alert.empty())
            EXPECT_EQ(Alerts(), "") << c.what;
        else
            EXPECT_NE(Alerts().find(": " + c.alert + "\n"), std::string::npos) << c.what << ": " << Alerts();
    }
}

TEST_F(HelperCallers, AHelperErrorInsideAnOkAnswerBecomesTheStatus)
{
    // The helper answers 'OK  ' after a failed transfer and says so in 'Errr'.
    ProbeLayerPort port;
    port.answer = -108;
    EXPECT_EQ(Transfer(&port), -108);
    EXPECT_EQ(Code(Value(*LastPlay(kPixels).answer, "Rslt").enumValue), "OK  ");
    EXPECT_EQ(Value(*LastPlay(kPixels).answer, "Errr").integer, -108);
    port.answer = 0;
    EXPECT_EQ(Transfer(&port), 0);
    EXPECT_FALSE(LastPlay(kPixels).answer->HasKey(FourCC("Errr"))) << "an answer without 'Errr' succeeds";

    // This port has no known channel, so the look-up by name gives null and the helper's error
    // becomes the status, again without an alert.
    ProbeLayerPort named;
    EXPECT_EQ(TvrkRdWrChnlPixCaller::TransferChannel(FourCC("Read"), &named, nullptr, nullptr, {}, {}, false,
                                                     "Nowhere", false, nullptr),
              -30912);
    EXPECT_EQ(Alerts(), "");
}

TEST_F(HelperCallers, ANestedCallOfTheSameClassIsRefusedAndAnotherClassProceeds)
{
    ProbeLayerPort port;
    // The results start at 1, so the expected 0 of the panel call cannot be met by a hook that did
    // not run.
    int32_t nested = 1;
    int32_t nestedInfo = 1;
    int32_t panels = 1;
    // Runs from SetSelectedRect, while the outer transfer still holds its class's guard. Both a
    // transfer and a plain CallHelper are refused there, so the guard covers the class and not one
    // function; the panel caller is not held up by it.
    port.inside = [&] {
        ProbeLayerPort other;
        nested = Transfer(&other);
        ChannelSelection s = EmptyChannelSelection();
        nestedInfo = TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &s);
        panels = TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStop, nullptr, -1, nullptr, nullptr, nullptr);
    };
    const size_t before = m_host->EventLog().size();
    EXPECT_EQ(Transfer(&port), 0);
    EXPECT_EQ(nested, psapi::kPSBusyErr);
    EXPECT_EQ(nestedInfo, psapi::kPSBusyErr);
    EXPECT_EQ(panels, 0);
    EXPECT_EQ(Alerts(), "");
    // The two plays are the outer transfer and the panel call.
    EXPECT_EQ(m_host->EventLog().size(), before + 2) << "the refused calls played nothing";
    EXPECT_EQ(Plays(kPanels).size(), 1u);

    // The guard was cleared on the way out.
    port.inside = nullptr;
    EXPECT_EQ(Transfer(&port), 0);
}

// If an exception left the guard set, the calls after the suite is restored would return
// kPSBusyErr instead of 0. The last two lines check this for both caller classes.
TEST_F(HelperCallers, TheGuardIsClearedWhenASuiteCannotBeAcquired)
{
    ProbeLayerPort port;
    // Suites already acquired have to be given back first; otherwise the shell could go on using
    // them and the missing basic suite would go unnoticed.
    ReleaseShellSuites();
    const SPBasicSuite* basic = sSPBasic;
    sSPBasic = nullptr;
    try {
        Transfer(&port);
        ADD_FAILURE() << "no suite, no call";
    } catch (const tvrk::HostStatusError& e) {
        EXPECT_EQ(e.GetCode(), psapi::kErrParm);
    }
    EXPECT_THROW(TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStop, nullptr, -1, nullptr, nullptr, nullptr),
                 tvrk::HostStatusError);
    sSPBasic = basic;
    EXPECT_EQ(Transfer(&port), 0);
    EXPECT_EQ(TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStop, nullptr, -1, nullptr, nullptr, nullptr), 0);
}

// A basic suite that hands out the host's suites with one function made to fail.
struct FailingSuites
{
    // The state is static because the suite's entries are plain function pointers, which cannot
    // carry an object with them.
    static inline SPBasicSuite* host = nullptr;
    static inline PSActionDescriptorSuite5 descriptors{};
    static inline PSActionControlSuite6 control{};
    static inline SPErr code = 0;

    static SPErr Acquire(const char* name, int32_t version, const void** suite)
    {
        // The real suite is acquired first and then copied, so just the one function is replaced
        // and the host's own table stays untouched. The copies are static because the caller keeps
        // the pointer after this returns.
        const SPErr err = host->AcquireSuite(name, version, suite);
        if (err == 0 && std::strcmp(name, kPSActionDescriptorSuite) == 0) {
            descriptors = *static_cast<const PSActionDescriptorSuite5*>(*suite);
            descriptors.PutObject = [](PIActionDescriptor, DescriptorKeyID, DescriptorClassID,
                                       PIActionDescriptor) { return code; };
            *suite = &descriptors;
        } else if (err == 0 && std::strcmp(name, kPSActionControlSuite) == 0) {
            control = *static_cast<const PSActionControlSuite6*>(*suite);
            // PutObject is enough to break a transfer, which puts rectangles, but a panel call
            // puts no objects; it fails here, at the look-up of its event.
            control.StringIDToTypeID = [](const char*, DescriptorTypeID*) { return code; };
            *suite = &control;
        }
        return err;
    }
};

TEST_F(HelperCallers, AHostErrorWhileTheRequestIsBuiltIsReturnedWithoutAnAlert)
{
    ProbeLayerPort port;
    SPBasicSuite wrapper = *m_host->BasicSuite();
    FailingSuites::host = m_host->BasicSuite();
    wrapper.AcquireSuite = FailingSuites::Acquire;
    // Makes the shell acquire its suites again, this time through the wrapper.
    ReleaseShellSuites();
    sSPBasic = &wrapper;
    const size_t before = m_host->EventLog().size();
    struct Case
    {
        SPErr code;
        int32_t status;
    };
    // A 32-bit code keeps its low 16 bits, sign-extended: 'Parm' ends in 'rm' (0x726D); one
    // whose low half is 0 is -108, not success.
    for (const Case c : {Case{-108, -108}, Case{-30911, -30911}, Case{psapi::kErrParm, 0x726D},
                         Case{SPErr(0x7A7A0000), -108}}) {
        FailingSuites::code = c.code;
        EXPECT_EQ(Transfer(&port), c.status);
        EXPECT_EQ(TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStop, nullptr, -1, nullptr, nullptr, nullptr),
                  c.status)
            << "the event look-up failed";
    }
    EXPECT_EQ(m_host->EventLog().size(), before) << "nothing was played";
    EXPECT_TRUE(port.selections.empty());
    EXPECT_EQ(Alerts(), "");
    // Releasing before the basic suite is put back drops the altered copies, so TearDown works
    // with the host's own functions. The wrapper is a local and must not stay in sSPBasic after
    // the test.
    ReleaseShellSuites();
    sSPBasic = m_host->BasicSuite();
}

TEST_F(HelperCallers, PanelCallsPutOnlyTheValuesGiven)
{
    struct Case
    {
        const char* type;
        int32_t scope;
        const char* application;
        const char* extension;
        const char* data;
        std::vector<std::string> keys;
    };
    // A scope of -1 and a null string mean "not given" and leave their key out. A scope of 0 and
    // an empty string are values and are sent, as the second and last cases show.
    const Case cases[] = {
        {nullptr, -1, nullptr, nullptr, nullptr, {"Cmd "}},
        {nullptr, 0, nullptr, nullptr, nullptr, {"Cmd ", "Scpe"}},
        {"t", 5, "app", "ext", "data", {"Cmd ", "Type", "Scpe", "ApId", "ExId", "Data"}},
        {nullptr, -1, "app", nullptr, "", {"Cmd ", "ApId", "Data"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStart, c.type, c.scope, c.application,
                                              c.extension, c.data),
                  0);
        const auto& play = LastPlay(kPanels);
        EXPECT_EQ(Keys(play.descriptor), c.keys);
        EXPECT_EQ(Code(Value(play.descriptor, "Cmd ").enumValue), "Strt");
        EXPECT_EQ(play.dialogOption, psapi::kDialogSilent);
        if (c.scope != -1) {
            EXPECT_EQ(Value(play.descriptor, "Scpe").integer, c.scope);
        }
    }
    // A play that succeeds without a result descriptor succeeds.
    EXPECT_EQ(TvrkPvnaCaller::CallPevanta(FourCC("Nons"), nullptr, -1, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(LastPlay(kPanels).hadResult);
    // An unknown command does come back with a result, so unlike the play without one it fails,
    // and the alert names this helper instead of the pixel helper.
    EXPECT_EQ(TvrkPvnaCaller::CallPevanta(FourCC("Zzzz"), nullptr, -1, nullptr, nullptr, nullptr), -1);
    EXPECT_NE(Alerts().find("does not know this command.\rPevanta 8.5\n"), std::string::npos) << Alerts();
}

TEST_F(HelperCallers, AMissingHelperShowsTheHostsMessageAndTheHelpersName)
{
    // SetUp has already started a host with the helpers, so that one is stopped and a host without
    // them takes its place.
    TearDown();
    m_alerts.str("");
    Start(false);
    ChannelSelection selection = EmptyChannelSelection();
    EXPECT_EQ(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &selection), -1);
    // With no helper to supply a message the host's own text is shown, naming the unique string
    // that was not found; the second line still tells the user which helper is missing.
    EXPECT_NE(Alerts().find(": No host event or plug-in answers to \"TvrkRdWrChannelPixels_UniqueString\".\r"
                            "Pixlane 8.5\n"),
              std::string::npos)
        << Alerts();

    m_alerts.str("");
    EXPECT_EQ(TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStop, nullptr, -1, nullptr, nullptr, nullptr), -1);
    EXPECT_NE(Alerts().find("\rPevanta 8.5\n"), std::string::npos) << Alerts();
}

} // namespace
