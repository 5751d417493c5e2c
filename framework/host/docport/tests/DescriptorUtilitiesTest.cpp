// The command pattern's shared routines against the host: the select routines and the
// two application commands as the host logs them, the typed reader and both getters,
// the result message and the plug-in suite table.

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/tests/DocPortTestSupport.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/psapi/AliasHandle.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace docport::test {
namespace {

using tvrk::host::Document;

// Every test here starts with two open documents of different colour modes. Their host ids are
// kept in first and second, so a selection or a property read can be checked against the document
// it should have reached.
class DescriptorUtilities : public DocPortFixture
{
protected:
    // The order of the two calls matters. First.psd becomes document index 1 and Second.psd index
    // 2, and the one added last is the target, which the later "Trgt" reads rely on without
    // selecting anything.
    void SetUp() override
    {
        first = Add(Document(Document::kRGB, 20, 10, 8), "First.psd");
        second = Add(Document(Document::kGrayscale, 20, 10, 8), "Second.psd");
    }
    // These three helpers turn the references given by the Require functions into the pointers
    // that the routines under test take, which is also what lets a test pass nullptr in place of
    // one.
    const PSActionControlSuite6* control() { return &RequireActionControlSuite(); }
    const PSActionDescriptorSuite5* descriptors() { return &RequireDescriptorSuite(); }
    const PSActionReferenceSuite3* references() { return &RequireReferenceSuite(); }
    int32_t first = 0, second = 0;
};

// Plays each row twice, plain and extending, so seven rows make fourteen plays. A row passes when
// its play adds exactly one log entry with the expected event, silent dialog option, keys and
// target.
TEST_F(DescriptorUtilities, PlayedEventsAsTheHostLogsThem)
{
    struct Case
    {
        const char* what;
        // The purge and reset rows ignore the flag, so both of their plays must log the same
        // thing.
        std::function<SPErr(bool extend)> play;
        DescriptorEventID event;
        DescriptorFormID form; // of the 'null' reference; 0 when there is none
        // Holds the keys of the plain play in logged order. The extending play of a select adds
        // one more below.
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"class",
         [&](bool x) { return PSSelectClass(control(), descriptors(), references(), FourCC("Dcmn"), x); },
         FourCC("slct"),
         psapi::kFormClass,
         {"null"}},
        {"enumerated",
         [&](bool x) {
             return PSSelectByEnum(control(), descriptors(), references(), FourCC("Dcmn"), FourCC("Ordn"),
                                   FourCC("Frst"), x);
         },
         FourCC("slct"),
         psapi::kFormEnumerated,
         {"null"}},
        {"ID",
         [&](bool x) {
             return PSSelectByID(control(), descriptors(), references(), FourCC("Dcmn"), uint32_t(first), x);
         },
         FourCC("slct"),
         psapi::kFormIdentifier,
         {"null"}},
        {"index",
         [&](bool x) {
             return PSSelectByIndex(control(), descriptors(), references(), FourCC("Dcmn"), 2, x);
         },
         FourCC("slct"),
         psapi::kFormIndex,
         {"null"}},
        {"name",
         [&](bool x) {
             return PSSelectByName(control(), descriptors(), references(), FourCC("Dcmn"), "First.psd", x);
         },
         FourCC("slct"),
         psapi::kFormName,
         {"null"}},
        {"purge", [&](bool) { return PSPurgeAll(control(), descriptors()); }, FourCC("Prge"), 0, {"null"}},
        {"reset colours",
         [&](bool) { return PSResetColors(control(), descriptors(), references()); },
         FourCC("Rset"),
         psapi::kFormProperty,
         {"null"}},
    };
    for (const Case& c : cases)
        for (const bool extend : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (extend ? " extending" : ""));
            // Taken before the play, so that entries from earlier rows stay out of the comparison.
            const size_t mark = host().EventLog().size();
            c.play(extend);
            const auto events = EventsSince(mark);
            // Fatal because events[0] is read next. A failure here ends the whole test, so the
            // remaining rows are not played.
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0]->event, c.event);
            EXPECT_EQ(events[0]->dialogOption, psapi::kDialogSilent);
            std::vector<std::string> keys = c.keys;
            // Only select events carry the flag. It goes at the end because the comparison is
            // ordered: an extending select must log "null" and then "Extd".
            if (extend && c.event == FourCC("slct"))
                keys.push_back("Extd");
            EXPECT_EQ(Keys(events[0]->descriptor), keys);
            if (extend && c.event == FourCC("slct")) {
                // The fallback of false makes an absent flag fail in the same way as one stored as
                // false.
                EXPECT_TRUE(tvrk::host::desc::OptBool(events[0]->descriptor, FourCC("Extd")).value_or(false));
            }
            // Form 0 marks the purge row, whose 'null' key holds an enumerated value instead of a
            // reference, so the two kinds need different readers.
            if (c.form) {
                const psapi::ActionReference& r =
                    tvrk::host::desc::GetReference(events[0]->descriptor, FourCC("null"));
                // Guards At(0) against an empty reference.
                ASSERT_GE(r.GetCount(), 1u);
                EXPECT_EQ(r.At(0)->form, c.form);
            } else {
                EXPECT_EQ(tvrk::host::desc::GetEnum(events[0]->descriptor, FourCC("null")), FourCC("Al  "));
            }
        }
}

// Checks the effect on the host and not just the log. Selecting index 1 moves the target from
// Second.psd to First.psd, and selecting by name moves it back, so each call has to change
// something to pass.
TEST_F(DescriptorUtilities, SelectionsReachTheHost)
{
    ASSERT_EQ(PSSelectByIndex(control(), descriptors(), references(), FourCC("Dcmn"), 1, false), 0);
    EXPECT_EQ(host().TargetDocument()->doc->Id(), first);
    ASSERT_EQ(PSSelectByName(control(), descriptors(), references(), FourCC("Dcmn"), "Second.psd", false), 0);
    EXPECT_EQ(host().TargetDocument()->doc->Id(), second);
    // No name, or no suite: nothing is played.
    const size_t mark = host().EventLog().size();
    // A missing name and a missing suite are refused with differently named codes, kErrPARM here
    // and kErrParm below, so the two must not be merged.
    EXPECT_EQ(PSSelectByName(control(), descriptors(), references(), FourCC("Dcmn"), nullptr, false),
              psapi::kErrPARM);
    EXPECT_EQ(PSSelectByIndex(nullptr, descriptors(), references(), FourCC("Dcmn"), 1, false),
              psapi::kErrParm);
    // An unchanged log length shows that both calls were refused before anything was played.
    EXPECT_EQ(host().EventLog().size(), mark);
}

TEST_F(DescriptorUtilities, InteractiveEventWithoutResultIsACancel)
{
    // Without dialogs the host's open dialog answers as a user who cancelled.
    PSHeldDescriptor descriptor(descriptors());
    ASSERT_EQ(descriptors()->Make(descriptor.Out()), 0);
    PSHeldDescriptor result(descriptors());
    // The dialog option is what sets this play apart from the silent ones. With no result
    // descriptor coming back, the caller gets kErrStop and its holder stays empty.
    EXPECT_EQ(PSPlayEvent(control(), FourCC("Opn "), descriptor.Get(), psapi::kDialogDisplay, result.Out()),
              psapi::kErrStop);
    EXPECT_FALSE(result);
}

// Fills one descriptor with a key for each value type, then reads every key back through the same
// routine. The caller must supply an output that fits the stored type, which is why the variables
// below differ in width.
TEST_F(DescriptorUtilities, TypedReaderReadsEachType)
{
    const PSActionDescriptorSuite5& d = *descriptors();
    PSHeldDescriptor item(d), object(d);
    PSHeldReference reference(references());
    PSHeldList list(RequireListSuite());
    PSHeldHandle alias(RequireHandleSuite());
    ASSERT_EQ(d.Make(item.Out()), 0);
    ASSERT_EQ(d.Make(object.Out()), 0);
    ASSERT_EQ(references()->Make(reference.Out()), 0);
    ASSERT_EQ(references()->PutIndex(reference.Get(), FourCC("Lyr "), 3), 0);
    ASSERT_EQ(RequireListSuite().Make(list.Out()), 0);
    *alias.Out() = psapi::MakeAliasHandle(u"/a.psd");
    // Filled before it is put into item, so the nested value is there whether the host copies the
    // object or shares it.
    d.PutInteger(object.Get(), FourCC("Inn "), 5);
    d.PutInteger(item.Get(), FourCC("long"), -7);
    d.PutFloat(item.Get(), FourCC("doub"), 2.5);
    d.PutUnitFloat(item.Get(), FourCC("UntF"), psapi::kUnitPercent, 33.0);
    d.PutBoolean(item.Get(), FourCC("bool"), 1);
    d.PutEnumerated(item.Get(), FourCC("enum"), FourCC("Md  "), FourCC("RGBC"));
    d.PutObject(item.Get(), FourCC("Objc"), FourCC("Clss"), object.Get());
    d.PutClass(item.Get(), FourCC("type"), FourCC("Lyr "));
    d.PutReference(item.Get(), FourCC("obj "), reference.Get());
    d.PutList(item.Get(), FourCC("VlLs"), list.Get());
    d.PutAlias(item.Get(), FourCC("alis"), alias.Get());
    // Two to the fortieth has nothing but zeros in its low 32 bits, so a read cut to 32 bits would
    // give 0 and fail.
    d.PutInteger64(item.Get(), FourCC("comp"), int64_t(1) << 40);
    d.PutData(item.Get(), FourCC("tdta"), 3, "abc");

    int32_t i = 0;
    double f = 0;
    uint8_t b = 0;
    uint32_t value = 0, extra = 0;
    int64_t big = 0;
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("long"), &i, nullptr), 0);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("doub"), &f, nullptr), 0);
    EXPECT_EQ(f, 2.5);
    // The fourth argument receives the second half of a two-part value: the unit here, the
    // enumeration's type below, and the class of a nested object further on.
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("UntF"), &f, &extra), 0);
    EXPECT_EQ(f, 33.0);
    EXPECT_EQ(extra, psapi::kUnitPercent);
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("bool"), &b, nullptr), 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("enum"), &value, &extra), 0);
    EXPECT_EQ(value, FourCC("RGBC"));
    EXPECT_EQ(extra, FourCC("Md  "));
    // A class value comes back through the main output, whereas the class of a nested object comes
    // through the extra one.
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("type"), &value, nullptr), 0);
    EXPECT_EQ(value, FourCC("Lyr "));
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("comp"), &big, nullptr), 0);
    EXPECT_EQ(big, int64_t(1) << 40);
    {
        PSHeldDescriptor read(d);
        EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("Objc"), read.Out(), &extra), 0);
        EXPECT_EQ(extra, FourCC("Clss"));
        ASSERT_TRUE(read);
        // Reading the inner key proves that the returned object has its contents. The variable
        // last held -7, so 5 can only come from this call.
        EXPECT_EQ(d.GetInteger(read.Get(), FourCC("Inn "), &i), 0);
        EXPECT_EQ(i, 5);
    }
    {
        PSHeldReference read(references());
        EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("obj "), read.Out(), nullptr), 0);
        ASSERT_TRUE(read);
        EXPECT_EQ(references()->GetIndex(read.Get(), &value), 0);
        EXPECT_EQ(value, 3u);
    }
    {
        PSHeldList read(RequireListSuite());
        EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("VlLs"), read.Out(), nullptr), 0);
        // The stored list has no items, so the check is only that a list came back.
        EXPECT_TRUE(read);
    }
    {
        PSHeldHandle read(RequireHandleSuite());
        EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("alis"), read.Out(), nullptr), 0);
        EXPECT_EQ(psapi::AliasHandlePath(read.Get()), u"/a.psd");
    }
    // Raw data is present but has no reader, and it gets an error of its own. An absent key
    // answers 0 instead, so a caller can tell the two apart.
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("tdta"), &value, nullptr), psapi::kErrNotImplemented);
    // An absent key answers 0 and leaves the output; a null output is refused.
    i = 99;
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("none"), &i, nullptr), 0);
    EXPECT_EQ(i, 99);
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("long"), nullptr, nullptr), psapi::kErrParm);
}

// Covers the two ways text comes back. The marked form puts a three-byte UTF-8 mark first and
// counts the terminator in the size, while the plain form has no mark and leaves the terminator
// out of the count.
TEST_F(DescriptorUtilities, TextReadsAtTheirLimits)
{
    const PSActionDescriptorSuite5& d = *descriptors();
    PSHeldDescriptor item(d);
    ASSERT_EQ(d.Make(item.Out()), 0);
    d.PutString(item.Get(), FourCC("Nm  "), "abcd");
    // Marked form: 3 + 4 bytes need a buffer of 8 with the terminator.
    char buffer[16];
    // The filler shows whether a refused read wrote anything, since an untouched buffer still
    // begins with 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    uint32_t size = 7;
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("Nm  "), buffer, &size), psapi::kErrPARM);
    EXPECT_EQ(buffer[0], 'x');
    size = 8;
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("Nm  "), buffer, &size), 0);
    // The literal is split because a hex escape takes in every hex digit that follows. Joined up,
    // the letters of "abcd" would become part of the last escape.
    EXPECT_STREQ(buffer, "\xEF\xBB\xBF"
                         "abcd");
    // Text cannot be read without a size, although the numeric reads above accept a null extra
    // argument.
    EXPECT_EQ(PSGetDescriptorItem(item.Get(), FourCC("Nm  "), buffer, nullptr), psapi::kErrParm);

    // The ordinal getter's plain form: the count excludes the terminator and comes back
    // as the text's length.
    char title[16] = {};
    // Ten characters fit a count of ten, but the array must hold at least eleven bytes for the
    // terminator that the count leaves out.
    uint32_t room = 10; // "Second.psd"
    EXPECT_EQ(PSGetPropertyByOrdinal(FourCC("Dcmn"), FourCC("Ttl "), FourCC("Trgt"), title, &room), 0);
    EXPECT_STREQ(title, "Second.psd");
    EXPECT_EQ(room, 10u);
    // One short of the length is refused, yet the count still comes back as 10, which tells the
    // caller how much room the text needs.
    room = 9;
    EXPECT_EQ(PSGetPropertyByOrdinal(FourCC("Dcmn"), FourCC("Ttl "), FourCC("Trgt"), title, &room),
              psapi::kErrParm);
    EXPECT_EQ(room, 10u);
    // The index getter's marked form.
    char marked[32] = {};
    // Here the size is the whole array, terminator included. The title needs 3 + 9 + 1 = 13 of the
    // 32 bytes.
    size = sizeof marked;
    EXPECT_EQ(PSGetPropertyByIndex(1, FourCC("Dcmn"), FourCC("Ttl "), marked, &size), 0);
    EXPECT_STREQ(marked, "\xEF\xBB\xBF"
                         "First.psd");
}

TEST_F(DescriptorUtilities, GettersByKeyAndWhole)
{
    int32_t id = 0;
    EXPECT_EQ(PSGetPropertyByIndex(2, FourCC("Dcmn"), FourCC("DocI"), &id, nullptr), 0);
    EXPECT_EQ(id, second);
    // Key 0: the whole object, which the caller frees.
    PSHeldDescriptor whole(descriptors());
    EXPECT_EQ(PSGetPropertyByIndex(1, FourCC("Dcmn"), 0, whole.Out(), nullptr), 0);
    ASSERT_TRUE(whole);
    uint8_t has = 0;
    EXPECT_EQ(descriptors()->HasKey(whole.Get(), FourCC("Ttl "), &has), 0);
    EXPECT_EQ(has, 1);
    // No such object: 0 with the output unchanged.
    id = 77;
    EXPECT_EQ(PSGetPropertyByIndex(9, FourCC("Dcmn"), FourCC("DocI"), &id, nullptr), 0);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(PSGetPropertyByOrdinal(FourCC("Dcmn"), FourCC("DocI"), FourCC("Trgt"), nullptr, nullptr),
              psapi::kErrParm);
}

TEST_F(DescriptorUtilities, ResultMessage)
{
    const PSActionDescriptorSuite5& d = *descriptors();
    // The array starts without a terminator, so the string comparisons below also depend on the
    // routine writing one.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // With no result descriptor, or with one that has no message, the call succeeds and leaves the
    // buffer alone. A caller has to set its own default text beforehand.
    EXPECT_EQ(PSGetResultMessage(&d, nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 'x');
    PSHeldDescriptor result(d);
    ASSERT_EQ(d.Make(result.Out()), 0);
    EXPECT_EQ(PSGetResultMessage(&d, result.Get(), buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 'x');
    // A message longer than the buffer is cut before a whole character.
    d.PutString(result.Get(), FourCC("Msge"), "a\xC3\xA9z");
    // A size of 3 leaves two bytes for text. The second would be half of the two-byte é, so only
    // "a" is kept. A size of 4 leaves three bytes, which hold "a" and the whole é but not the "z".
    EXPECT_EQ(PSGetResultMessage(&d, result.Get(), buffer, 3), 0);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(PSGetResultMessage(&d, result.Get(), buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "a\xC3\xA9");
}

TEST_F(DescriptorUtilities, PluginSuiteTable)
{
    ASSERT_EQ(AcquirePluginSuites(), 0);
    // Copies the pointer values as they are now, so the refused second acquisition can be compared
    // with them.
    const void* held[] = {sPluginColorSpace, sPluginBuffer, sPluginPlugins, sPluginGetFileList,
                          sPluginZString};
    for (const void* s : held)
        EXPECT_NE(s, nullptr);
    // A second acquisition changes nothing.
    EXPECT_EQ(AcquirePluginSuites(), psapi::kErrParm);
    EXPECT_EQ(sPluginColorSpace, held[0]);
    EXPECT_EQ(sPluginZString, held[4]);
    ReleasePluginSuites();
    EXPECT_EQ(sPluginColorSpace, nullptr);
    // The host's own count shows that the suite was given back, and not merely that the pointer
    // was cleared.
    EXPECT_EQ(host().AcquireCount(kPSBufferSuite), 0);

    // A suite the host lacks stops the ones after it; those before stay held.
    Faults().missing = {kSPPluginsSuite};
    // The plug-ins suite comes third, so the first two are already held when it fails and the last
    // two are never set.
    EXPECT_EQ(AcquirePluginSuites(), psapi::kErrSuiteNotFound);
    EXPECT_NE(sPluginColorSpace, nullptr);
    EXPECT_NE(sPluginBuffer, nullptr);
    EXPECT_EQ(sPluginPlugins, nullptr);
    EXPECT_EQ(sPluginGetFileList, nullptr);
    EXPECT_EQ(sPluginZString, nullptr);
    // Release must also work on a half-filled table, returning what is held and passing over the
    // null entries.
    ReleasePluginSuites();
    EXPECT_EQ(sPluginBuffer, nullptr);
    EXPECT_EQ(host().AcquireCount(kPSColorSpaceSuite), 0);
}

TEST_F(DescriptorUtilities, MissingSuiteIsRaised)
{
    // Armed before the getter asks for the reference suite. The refusal arrives as an exception,
    // unlike in AcquirePluginSuites, which returns the code.
    Faults().missing = {kPSActionReferenceSuite};
    int32_t id = 0;
    EXPECT_THROW(PSGetPropertyByIndex(1, FourCC("Dcmn"), FourCC("DocI"), &id, nullptr),
                 tvrk::HostStatusError);
}

} // namespace
} // namespace docport::test
