// Damaged input never crashes a reader: every byte of a valid flattened
// descriptor, property list and image-resource block is replaced by a few
// values and the result read again (the sanitizer build catches overruns).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/AliasHandle.h"
#include "platform/psapi/DescriptorBinary.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/ImageResourceFormat.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PropertyList.h"

using namespace psapi;

namespace {

// Builds valid inputs in memory, changes them in one place at a time and feeds the results back to
// the readers. Sample supplies the descriptor for both the binary and the text test;
// MutateEveryByte drives the three binary formats, while the text test has its own loop with
// characters that matter to JSON. A reader may accept or refuse a changed input, so the checks
// cover what must hold in either case: an accepted flattened descriptor survives a round trip, a
// refused descriptor comes with an error text, and image-resource records stay inside their
// buffer.
const uint8_t kReplacements[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};

// Mixes value kinds and nests a list, a reference and an object, so that changed bytes land in
// type codes, counts, lengths and text at several depths. Children are filled before they are put
// into their parent.
ActionDescriptor Sample()
{
    const PSActionDescriptorSuite5& D = *GetActionDescriptorSuite();
    const PSActionListSuite3& L = *GetActionListSuite();
    const PSActionReferenceSuite3& R = *GetActionReferenceSuite();
    PIActionDescriptor d = nullptr;
    D.Make(&d);
    D.PutInteger(d, FourCC("Top "), 3);
    D.PutString(d, FourCC("Nm  "), "Ebene");
    D.PutUnitFloat(d, FourCC("Opct"), kUnitPercent, 100.0);
    PIActionList list = nullptr;
    L.Make(&list);
    L.PutInteger64(list, -5);
    PIActionReference ref = nullptr;
    R.Make(&ref);
    R.PutName(ref, FourCC("Lyr "), "A");
    R.PutOffset(ref, FourCC("HstS"), -2);
    L.PutReference(list, ref);
    D.PutList(d, FourCC("null"), list);
    PIActionDescriptor inner = nullptr;
    D.Make(&inner);
    D.PutBoolean(inner, FourCC("Extd"), 1);
    D.PutData(inner, FourCC("Data"), 3, "xyz");
    PSHandle alias = MakeAliasHandle(u"/x");
    D.PutAlias(inner, FourCC("FilR"), alias);
    // The handle goes away while inner still holds the alias entry, so the descriptor must not
    // depend on this handle afterwards.
    HostHandle::Dispose(alias);
    D.PutObject(d, FourCC("T   "), FourCC("Rctn"), inner);
    // Taken by value before the frees below; the callers flatten it when d and its parts are
    // already gone.
    ActionDescriptor copy = *d;
    D.Free(inner);
    R.Free(ref);
    L.Free(list);
    D.Free(d);
    return copy;
}

// Calls read five times per byte, with a fresh copy that differs from good in at most one place,
// so damage does not add up. In the top byte of a signed 32-bit length 0x7F gives a huge value and
// 0x80 or 0xFF a negative one. Where the byte already has the replacement value, read gets the
// valid input.
template <class Read> void MutateEveryByte(const std::vector<uint8_t>& good, Read read)
{
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t value : kReplacements) {
            std::vector<uint8_t> bad = good;
            bad[i] = value;
            read(bad);
        }
    }
}

} // namespace

TEST(Mutation, FlattenedDescriptorsNeverCrash)
{
    const std::vector<uint8_t> good = FlattenDescriptor(Sample());
    size_t accepted = 0;
    MutateEveryByte(good, [&](const std::vector<uint8_t>& bad) {
        ActionDescriptor d;
        std::string error;
        if (UnflattenDescriptor(bad.data(), bad.size(), d, &error)) {
            ++accepted;
            // Whatever reads must flatten and read again the same.
            const std::vector<uint8_t> again = FlattenDescriptor(d);
            ActionDescriptor back;
            EXPECT_TRUE(UnflattenDescriptor(again.data(), again.size(), back));
            // Compares the two parsed descriptors, not the bytes of bad and again, so the writer
            // need not reproduce the damaged input's exact encoding.
            EXPECT_TRUE(back == d);
        } else {
            EXPECT_FALSE(error.empty());
            // A refusal deep inside the data must not leave the entries read before it in d.
            EXPECT_EQ(d.GetCount(), 0u);
        }
    });
    EXPECT_GT(accepted, 0u); // changed values (not lengths) still read
}

TEST(Mutation, DescriptorTextNeverCrashes)
{
    const std::string good = DescriptorToJson(Sample());
    // Quotes and a backslash shift where strings end, brackets upset the nesting, and 0 and x
    // alter numbers, keys and literals.
    const char replacements[] = {'"', '{', ']', '0', 'x', '\\'};
    for (size_t i = 0; i < good.size(); ++i) {
        for (char c : replacements) {
            std::string bad = good;
            bad[i] = c;
            ActionDescriptor d;
            std::string error;
            if (!DescriptorFromJson(bad, d, &error)) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(Mutation, PropertyListsAndResourceBlocksNeverCrash)
{
    PropertyList list;
    list.AddCode(FourCC("kind"), FourCC("8BFM"));
    list.AddPascalString(FourCC("name"), "Pixlane_8.5");
    Terminology term;
    term.classID = FourCC("Tvrk");
    term.eventID = FourCC("ChPx");
    term.terminologyID = 16000;
    term.uniqueString = "TvrkRdWrChannelPixels_UniqueString";
    list.AddTerminology(FourCC("hstm"), term);
    MutateEveryByte(list.Serialize(), [](const std::vector<uint8_t>& bad) {
        PropertyList parsed;
        std::string error;
        if (PropertyList::Parse(bad.data(), bad.size(), "Pixlane.8bf", parsed, error)) {
            std::string text;
            Terminology t;
            // The typed reads run on damaged data that still parsed, where an inner string length
            // may be wrong. Their results are ignored because refusing is as good as reading here.
            parsed.GetPascalString(FourCC("name"), text, error);
            parsed.GetTerminology(FourCC("hstm"), t, error);
        }
    });

    std::vector<uint8_t> block;
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    // The two records differ in what affects padding: five bytes of data with an empty name, then
    // the first four bytes of the same array with a three-letter name.
    AppendImageResourceRecord(block, FourCC("RapD"), 4000, "", data, 5);
    AppendImageResourceRecord(block, kImageResourceSignature, 1039, "icc", data, 4, false);
    MutateEveryByte(block, [](const std::vector<uint8_t>& bad) {
        std::vector<ImageResourceRecord> records;
        for (PadRule rule : {PadRule::Strict, PadRule::MissingPadOk}) {
            if (ParseImageResourceBlock(bad.data(), bad.size(), kImageResourceTypedBase, rule, records)) {
                for (const ImageResourceRecord& r : records) {
                    // Records point into bad, so they are checked while it is alive. A failed
                    // ASSERT leaves just this lambda call, and the next mutation still runs.
                    ASSERT_LE(r.data + r.size, bad.data() + bad.size());
                }
            }
        }
    });
}
