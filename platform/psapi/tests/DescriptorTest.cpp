// Action descriptors through the descriptor, list, reference and string suites:
// every value type, key order, nesting, the flattened handle form, addresses in
// doubles and the JSON text form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/AliasHandle.h"
#include "platform/psapi/DescriptorBinary.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/ZString.h"

using namespace psapi;

namespace {

// Drives descriptors, lists, references, strings and handles through the suites bound here, then
// checks what survives the flattened and JSON forms. AllTypes pairs a put with a check for each
// value type; one test runs the checks directly, and MakeEveryType feeds the same puts to both
// round-trip tests. Whatever a getter or Make hands out belongs to the test, which frees it
// through the suite it came from. Nested, FlattenedHeader and AppendBigEndian build inputs without
// the suites, to reach depth limits and broken bytes. The references are shared by all the tests
// and hold no test data, so each test makes its own objects.
const PSActionDescriptorSuite5& D = *GetActionDescriptorSuite();
const PSActionListSuite3& L = *GetActionListSuite();
const PSActionReferenceSuite3& R = *GetActionReferenceSuite();
const ASZStringSuite1& Z = *GetZStringSuite();
const PSHandleSuite2& H = *GetHandleSuite();

// One row per value type. The key must be unique within the table, because the test that walks it
// expects HasKey to answer 0 before each put.
struct TypeCase
{
    const char* name;
    DescriptorKeyID key;
    DescriptorTypeID type;
    // Stores the sample value and returns the suite's result, where 0 is success. Temporaries made
    // for the put are freed before it returns, so check works only with what the descriptor kept.
    std::function<SPErr(PIActionDescriptor, DescriptorKeyID)> put;
    // Reads the value back and checks it; returns the getter's result.
    std::function<SPErr(PIActionDescriptor, DescriptorKeyID)> check;
};

// Returns a descriptor the caller must free. The checks rely on its exact shape: four keys for the
// count, and the third argument under 'Btom', so MakeRect(1, 2, 3, 4) reads back 3 there.
PIActionDescriptor MakeRect(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    PIActionDescriptor r = nullptr;
    D.Make(&r);
    D.PutInteger(r, FourCC("Top "), top);
    D.PutInteger(r, FourCC("Left"), left);
    D.PutInteger(r, FourCC("Btom"), bottom);
    D.PutInteger(r, FourCC("Rght"), right);
    return r;
}

// The order of the puts matters: the first one is the form the reference itself reports, and the
// next becomes its container. Here GetForm answers the property form, and GetContainer leads to
// the enumerated target. The caller frees the result.
PIActionReference MakeDocumentPropertyReference()
{
    PIActionReference ref = nullptr;
    R.Make(&ref);
    R.PutProperty(ref, FourCC("Prpr"), FourCC("DocI"));
    R.PutEnumerated(ref, FourCC("Dcmn"), FourCC("Ordn"), FourCC("Trgt"));
    return ref;
}

// The row order is part of the contract: the test expects GetKey(i) to return the key of row i,
// and later uses the float row as index 1. A row inserted before it would break that check.
std::vector<TypeCase> AllTypes()
{
    // Static, so the lambdas can name it without a capture and still find it after this function
    // has returned.
    static const uint8_t kData[] = {0, 1, 2, 0xFF, 0x80, 0x7F};
    return {
        {"integer", FourCC("long"), kTypeInteger, [](auto d, auto k) { return D.PutInteger(d, k, -123456); },
         [](auto d, auto k) {
             int32_t v = 0;
             SPErr e = D.GetInteger(d, k, &v);
             EXPECT_EQ(v, -123456);
             return e;
         }},
        {"float", FourCC("doub"), kTypeFloat, [](auto d, auto k) { return D.PutFloat(d, k, -0.1); },
         [](auto d, auto k) {
             double v = 0;
             SPErr e = D.GetFloat(d, k, &v);
             // Compares bit patterns instead of using ==, which would treat 0.0 and -0.0 as the
             // same value.
             EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(-0.1));
             return e;
         }},
        {"unit float", FourCC("UntF"), kTypeUnitFloat,
         [](auto d, auto k) { return D.PutUnitFloat(d, k, kUnitPixels, 72.5); },
         [](auto d, auto k) {
             DescriptorUnitID unit = 0;
             double v = 0;
             SPErr e = D.GetUnitFloat(d, k, &unit, &v);
             EXPECT_EQ(unit, kUnitPixels);
             EXPECT_EQ(v, 72.5);
             return e;
         }},
        {"boolean", FourCC("bool"), kTypeBoolean, [](auto d, auto k) { return D.PutBoolean(d, k, 7); },
         [](auto d, auto k) {
             uint8_t v = 0;
             SPErr e = D.GetBoolean(d, k, &v);
             // The put passed 7; a boolean reads back as 1 for that non-zero input, not as the
             // number that was given.
             EXPECT_EQ(v, 1);
             return e;
         }},
        {"enumerated", FourCC("enum"), kTypeEnumerated,
         [](auto d, auto k) { return D.PutEnumerated(d, k, FourCC("TCmd"), FourCC("Info")); },
         [](auto d, auto k) {
             DescriptorEnumTypeID t = 0;
             DescriptorEnumID v = 0;
             SPErr e = D.GetEnumerated(d, k, &t, &v);
             EXPECT_EQ(t, FourCC("TCmd"));
             EXPECT_EQ(v, FourCC("Info"));
             return e;
         }},
        {"object", FourCC("Objc"), kTypeObject,
         [](auto d, auto k) {
             PIActionDescriptor r = MakeRect(1, 2, 3, 4);
             SPErr e = D.PutObject(d, k, FourCC("Rctn"), r);
             // Freed before the check runs, so the stored object must not depend on this one
             // staying alive.
             D.Free(r);
             return e;
         },
         [](auto d, auto k) {
             DescriptorClassID c = 0;
             PIActionDescriptor r = nullptr;
             SPErr e = D.GetObject(d, k, &c, &r);
             EXPECT_EQ(c, FourCC("Rctn"));
             int32_t bottom = 0;
             EXPECT_EQ(D.GetInteger(r, FourCC("Btom"), &bottom), 0);
             EXPECT_EQ(bottom, 3);
             D.Free(r);
             return e;
         }},
        {"global object", FourCC("GlbO"), kTypeGlobalObject,
         [](auto d, auto k) {
             PIActionDescriptor r = MakeRect(5, 6, 7, 8);
             SPErr e = D.PutGlobalObject(d, k, FourCC("Pnt "), r);
             D.Free(r);
             return e;
         },
         [](auto d, auto k) {
             DescriptorClassID c = 0;
             PIActionDescriptor r = nullptr;
             SPErr e = D.GetGlobalObject(d, k, &c, &r);
             EXPECT_EQ(c, FourCC("Pnt "));
             uint32_t n = 0;
             D.GetCount(r, &n);
             EXPECT_EQ(n, 4u);
             D.Free(r);
             return e;
         }},
        {"global class", FourCC("GlbC"), kTypeGlobalClass,
         [](auto d, auto k) { return D.PutGlobalClass(d, k, FourCC("Dcmn")); },
         [](auto d, auto k) {
             DescriptorClassID c = 0;
             // There is no separate getter for a global class here: GetClass reads both class
             // types, and only GetType tells the two rows apart.
             SPErr e = D.GetClass(d, k, &c);
             EXPECT_EQ(c, FourCC("Dcmn"));
             return e;
         }},
        {"class", FourCC("type"), kTypeClass, [](auto d, auto k) { return D.PutClass(d, k, FourCC("RGBM")); },
         [](auto d, auto k) {
             DescriptorClassID c = 0;
             SPErr e = D.GetClass(d, k, &c);
             EXPECT_EQ(c, FourCC("RGBM"));
             return e;
         }},
        {"reference", FourCC("obj "), kTypeReference,
         [](auto d, auto k) {
             PIActionReference ref = MakeDocumentPropertyReference();
             SPErr e = D.PutReference(d, k, ref);
             R.Free(ref);
             return e;
         },
         [](auto d, auto k) {
             PIActionReference ref = nullptr;
             SPErr e = D.GetReference(d, k, &ref);
             DescriptorFormID form = 0;
             DescriptorKeyID property = 0;
             EXPECT_EQ(R.GetForm(ref, &form), 0);
             EXPECT_EQ(form, kFormProperty);
             EXPECT_EQ(R.GetProperty(ref, &property), 0);
             EXPECT_EQ(property, FourCC("DocI"));
             PIActionReference container = nullptr;
             EXPECT_EQ(R.GetContainer(ref, &container), 0);
             DescriptorEnumID ordinal = 0;
             EXPECT_EQ(R.GetEnumerated(container, nullptr, &ordinal), 0);
             EXPECT_EQ(ordinal, FourCC("Trgt"));
             // Starts as a non-null pointer on purpose. The null expected below then proves that
             // GetContainer writes null at the end of the chain instead of leaving the output
             // alone.
             PIActionReference none = container; // the container has no container
             EXPECT_EQ(R.GetContainer(container, &none), 0);
             EXPECT_EQ(none, nullptr);
             R.Free(container);
             R.Free(ref);
             return e;
         }},
        {"list", FourCC("VlLs"), kTypeList,
         [](auto d, auto k) {
             PIActionList list = nullptr;
             L.Make(&list);
             L.PutInteger(list, 9);
             L.PutString(list, "zwei");
             PIActionReference ref = MakeDocumentPropertyReference();
             L.PutReference(list, ref);
             R.Free(ref);
             SPErr e = D.PutList(d, k, list);
             L.Free(list);
             return e;
         },
         [](auto d, auto k) {
             PIActionList list = nullptr;
             SPErr e = D.GetList(d, k, &list);
             uint32_t n = 0;
             L.GetCount(list, &n);
             EXPECT_EQ(n, 3u);
             DescriptorTypeID t = 0;
             // Indexes start at zero, so the reference put third is item 2. Index 3 equals the
             // count and is already out of range, as checked below.
             L.GetType(list, 2, &t);
             EXPECT_EQ(t, kTypeReference);
             char text[8] = {};
             EXPECT_EQ(L.GetString(list, 1, text, sizeof text), 0);
             EXPECT_STREQ(text, "zwei");
             EXPECT_EQ(L.GetType(list, 3, &t), kPSIndexRangeErr);
             L.Free(list);
             return e;
         }},
        {"alias", FourCC("alis"), kTypeAlias,
         [](auto d, auto k) {
             PSHandle alias = MakeAliasHandle(u"/tmp/Bäume.psd");
             SPErr e = D.PutAlias(d, k, alias);
             // The put's handle goes away here, so the path read back later must come from the
             // descriptor's own data.
             H.Dispose(alias);
             return e;
         },
         [](auto d, auto k) {
             PSHandle alias = nullptr;
             SPErr e = D.GetAlias(d, k, &alias);
             EXPECT_EQ(AliasHandlePath(alias), u"/tmp/Bäume.psd");
             H.Dispose(alias);
             return e;
         }},
        {"path", FourCC("Pth "), kTypePath,
         [](auto d, auto k) {
             PSHandle alias = MakeAliasHandle(u"/a");
             SPErr e = D.PutPath(d, k, alias);
             H.Dispose(alias);
             return e;
         },
         [](auto d, auto k) {
             PSHandle alias = nullptr;
             SPErr e = D.GetAlias(d, k, &alias); // read like an alias
             EXPECT_EQ(AliasHandlePath(alias), u"/a");
             H.Dispose(alias);
             return e;
         }},
        {"64-bit integer", FourCC("comp"), kTypeLargeInteger,
         [](auto d, auto k) { return D.PutInteger64(d, k, 0x01FFFFFFFFFFFFFFll); },
         [](auto d, auto k) {
             int64_t v = 0;
             SPErr e = D.GetInteger64(d, k, &v);
             // The value is 2^57 - 1, with 57 one bits. A detour through a double, which holds 53
             // significant bits, would round it to 2^57, and a cut to 32 bits would give -1.
             EXPECT_EQ(v, 0x01FFFFFFFFFFFFFFll);
             return e;
         }},
        {"text", FourCC("TEXT"), kTypeText, [](auto d, auto k) { return D.PutString(d, k, "Größe 😀"); },
         [](auto d, auto k) {
             uint32_t n = 0;
             EXPECT_EQ(D.GetStringLength(d, k, &n), 0);
             // The length counts UTF-8 bytes without the terminator: G, r, e and the space take 1
             // each, ö and ß take 2 each, and the emoji takes 4, which makes 12.
             EXPECT_EQ(n, std::strlen("Größe 😀"));
             // One byte more than the reported length, for the terminator. The 'x' filling makes a
             // terminator that was not written show up as an extra character in the comparison.
             std::string s(n + 1, 'x');
             SPErr e = D.GetString(d, k, s.data(), n + 1);
             EXPECT_STREQ(s.c_str(), "Größe 😀");
             ASZString z = nullptr;
             EXPECT_EQ(D.GetZString(d, k, &z), 0);
             size_t units = 0;
             Z.LengthAsUnicodeCString(z, &units);
             EXPECT_EQ(units, 8u); // the emoji takes two UTF-16 units
             Z.Release(z);
             return e;
         }},
        {"raw data", FourCC("tdta"), kTypeRawData,
         [](auto d, auto k) { return D.PutData(d, k, sizeof kData, kData); },
         [](auto d, auto k) {
             // GetData takes no buffer size, so the length has to be asked for first and the
             // buffer made at least that large.
             int32_t n = 0;
             EXPECT_EQ(D.GetDataLength(d, k, &n), 0);
             EXPECT_EQ(n, static_cast<int32_t>(sizeof kData));
             std::vector<uint8_t> bytes(static_cast<size_t>(n));
             SPErr e = D.GetData(d, k, bytes.data());
             EXPECT_EQ(std::memcmp(bytes.data(), kData, sizeof kData), 0);
             return e;
         }},
    };
}

// A descriptor with one key of every type, in the table's order.
PIActionDescriptor MakeEveryType()
{
    PIActionDescriptor d = nullptr;
    D.Make(&d);
    for (const TypeCase& c : AllTypes()) {
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed put is
        // recorded under its case name and the remaining types are still added.
        EXPECT_EQ(c.put(d, c.key), 0) << c.name;
    }
    return d;
}

} // namespace

// Runs the table twice: first every put, then every check. Each value is thus read back with all
// the other types present, and a put that disturbed an earlier key would show.
TEST(Descriptor, EveryTypePutTypedGotAndOrdered)
{
    PIActionDescriptor d = nullptr;
    ASSERT_EQ(D.Make(&d), 0);
    const std::vector<TypeCase> cases = AllTypes();
    for (const TypeCase& c : cases) {
        // Starts at the opposite of the expected answer, so a HasKey that wrote nothing would
        // fail. The second loop starts from 0 for the same reason.
        uint8_t has = 1;
        EXPECT_EQ(D.HasKey(d, c.key, &has), 0);
        EXPECT_EQ(has, 0) << c.name;
        ASSERT_EQ(c.put(d, c.key), 0) << c.name;
    }
    uint32_t count = 0;
    D.GetCount(d, &count);
    ASSERT_EQ(count, cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const TypeCase& c = cases[i];
        SCOPED_TRACE(c.name);
        uint8_t has = 0;
        D.HasKey(d, c.key, &has);
        EXPECT_EQ(has, 1);
        DescriptorTypeID type = 0;
        EXPECT_EQ(D.GetType(d, c.key, &type), 0);
        EXPECT_EQ(type, c.type);
        DescriptorKeyID key = 0;
        // Reads the key by position and not by name, which pins down that keys keep the order in
        // which they were put.
        EXPECT_EQ(D.GetKey(d, static_cast<uint32_t>(i), &key), 0);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(c.check(d, c.key), 0);
    }
    // Reading a key as another type fails without touching the output.
    int32_t v = 77;
    EXPECT_EQ(D.GetInteger(d, FourCC("doub"), &v), kPSWrongTypeErr);
    EXPECT_EQ(v, 77);
    // A missing key, a key of another type and a null output each have their own error code, so a
    // caller can tell an absent key from a mistyped one.
    EXPECT_EQ(D.GetInteger(d, FourCC("none"), &v), kPSKeyNotFoundErr);
    EXPECT_EQ(D.GetInteger(d, FourCC("long"), nullptr), kErrParm);

    // Putting an existing key replaces its value in place.
    D.PutInteger(d, FourCC("doub"), 5);
    // Index 1 is where the float row was put. The key must still be there after the put of an
    // integer, and must now read as an integer, so both the value and its type were replaced.
    DescriptorKeyID second = 0;
    D.GetKey(d, 1, &second);
    EXPECT_EQ(second, FourCC("doub"));
    EXPECT_EQ(D.GetInteger(d, FourCC("doub"), &v), 0);
    EXPECT_EQ(v, 5);

    // Clear empties the descriptor but does not free it: it still answers GetCount and GetKey, and
    // index 0 is out of range once there are no keys.
    EXPECT_EQ(D.Clear(d), 0);
    D.GetCount(d, &count);
    EXPECT_EQ(count, 0u);
    DescriptorKeyID key = 0;
    EXPECT_EQ(D.GetKey(d, 0, &key), kPSIndexRangeErr);
    D.Free(d);
}

TEST(Descriptor, NestedDescriptorSurvivesTheHandleRoundTrip)
{
    // Wrapping the full set in an object makes the flattened form carry each type one level down,
    // next to an ordinary key on the outer level.
    PIActionDescriptor d = MakeEveryType();
    PIActionDescriptor outer = nullptr;
    D.Make(&outer);
    D.PutObject(outer, FourCC("Nstd"), FourCC("Evry"), d);
    D.PutEnumerated(outer, FourCC("Rslt"), kEnumTypeHelperResult, kHelperResultOK);

    PSHandle h = nullptr;
    ASSERT_EQ(D.AsHandle(outer, &h), 0);
    PIActionDescriptor back = nullptr;
    ASSERT_EQ(D.HandleToDescriptor(h, &back), 0);
    uint8_t equal = 0;
    EXPECT_EQ(D.IsEqual(outer, back, &equal), 0);
    EXPECT_EQ(equal, 1);

    // Every proper prefix of the flattened bytes is refused, as is a trailing byte.
    const int32_t size = H.GetSize(h);
    // Starts at 0, so an empty handle is refused too. Each prefix gets a handle of its own with
    // exactly that size, so the reader sees the cut as the real end of the data.
    for (int32_t cut = 0; cut < size; ++cut) {
        PSHandle partial = HostHandle::NewCopy(h->Data(), cut);
        PIActionDescriptor none = nullptr;
        EXPECT_EQ(D.HandleToDescriptor(partial, &none), kPSBadDataErr) << cut;
        // A refused handle leaves the output null, so there is no descriptor to free in this loop.
        EXPECT_EQ(none, nullptr);
        H.Dispose(partial);
    }
    // The complete descriptor is still at the front of the handle. Only a reader that insists on
    // using up all the bytes notices the extra one.
    ASSERT_EQ(H.SetSize(h, size + 1), 0);
    PIActionDescriptor none = nullptr;
    EXPECT_EQ(D.HandleToDescriptor(h, &none), kPSBadDataErr);

    H.Dispose(h);
    D.Free(back);
    D.Free(outer);
    D.Free(d);
}

namespace {

// A descriptor whose key 'in  ' holds `levels` objects (or lists) one inside the other.
ActionDescriptor Nested(int levels, bool lists)
{
    // Built from the inside out: the integer is the core, and each turn wraps the value so far.
    // With two levels of objects, d holds an object that holds an object that holds the integer.
    // The descriptor d itself is not counted as a level.
    ActionValue inner(kTypeInteger);
    for (int i = 0; i < levels; ++i) {
        if (lists) {
            ActionValue list(kTypeList);
            list.list = std::make_unique<ActionList>();
            // The value so far must be moved into the new list before the list is moved back into
            // inner; the other order would lose what was already built.
            list.list->Append(std::move(inner));
            inner = std::move(list);
        } else {
            ActionValue object(kTypeObject);
            // For an object value, code carries the class of the object; the nested descriptor is
            // held separately.
            object.code = FourCC("Nest");
            object.object = std::make_unique<ActionDescriptor>();
            object.object->Put(FourCC("in  "), std::move(inner));
            inner = std::move(object);
        }
    }
    ActionDescriptor d;
    d.Put(FourCC("in  "), std::move(inner));
    return d;
}

// The header of a flattened descriptor (magic, version, no flags) and its key count.
std::vector<uint8_t> FlattenedHeader(uint32_t count)
{
    // Writes four words of 4 bytes, so the first key starts at byte 16. The count is taken as
    // given and nothing checks it against the entries appended later, which lets the tests write
    // inputs that do not add up.
    std::vector<uint8_t> b;
    // A braced list in a loop needs a single element type, hence the u suffixes next to the
    // uint32_t count.
    for (uint32_t word : {FourCC("TvDs"), 1u, 0u, count}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    return b;
}

// The shifts run 24, 16, 8, 0, so the highest byte goes first: 3 is appended as 00 00 00 03. The
// result does not depend on the byte order of the machine.
void AppendBigEndian(std::vector<uint8_t>& b, uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<uint8_t>(word >> shift));
    }
}

} // namespace

// Both readers take objects and lists nested as deep as the limit and refuse one more.
TEST(Descriptor, ReadersTakeNestingUpToTheLimit)
{
    // Objects and lists each get both depths, since a reader that counted only one kind of nesting
    // would pass half of these cases.
    for (const bool lists : {false, true}) {
        for (const int levels : {kMaxDescriptorDepth, kMaxDescriptorDepth + 1}) {
            SCOPED_TRACE(std::to_string(levels) + (lists ? " lists" : " objects"));
            const ActionDescriptor d = Nested(levels, lists);
            const bool accepted = levels <= kMaxDescriptorDepth;
            const std::vector<uint8_t> bytes = FlattenDescriptor(d);
            ActionDescriptor back;
            std::string error;
            EXPECT_EQ(UnflattenDescriptor(bytes.data(), bytes.size(), back, &error), accepted) << error;
            ActionDescriptor fromText;
            std::string textError;
            EXPECT_EQ(DescriptorFromJson(DescriptorToJson(d), fromText, &textError), accepted) << textError;
            if (accepted) {
                // The binary result is compared as a whole, whereas the text result only has its
                // one top-level key counted.
                EXPECT_TRUE(back == d);
                EXPECT_EQ(fromText.GetCount(), 1u);
            } else {
                // The limit is spelled out in these two strings, apart from kMaxDescriptorDepth,
                // so a change to the constant or the wording has to be followed here.
                EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
                EXPECT_NE(textError.find("nested deeper than 64"), std::string::npos) << textError;
            }
        }
    }
}

TEST(Descriptor, FlattenedFormRefusesBrokenValues)
{
    ActionDescriptor back;
    std::string error;

    ActionDescriptor one;
    one.Put(FourCC("abcd"), ActionValue(kTypeInteger));
    std::vector<uint8_t> bytes = FlattenDescriptor(one);
    // The header fills bytes 0 to 15 and the key 16 to 19, so byte 20 is the first character of
    // the value type.
    bytes[20] = 'X'; // the value type 'long' becomes 'Xong'
    EXPECT_FALSE(UnflattenDescriptor(bytes.data(), bytes.size(), back, &error));
    EXPECT_NE(error.find("unknown value type 'Xong'"), std::string::npos) << error;

    // A key written twice.
    bytes = FlattenedHeader(2);
    for (uint32_t value : {1u, 2u}) {
        AppendBigEndian(bytes, FourCC("Abcd"));
        AppendBigEndian(bytes, kTypeInteger);
        AppendBigEndian(bytes, value);
    }
    EXPECT_FALSE(UnflattenDescriptor(bytes.data(), bytes.size(), back, &error));
    EXPECT_NE(error.find("key 'Abcd' appears twice"), std::string::npos) << error;
    // The first of the two entries was valid, yet nothing of it may remain in the output after the
    // failure.
    EXPECT_EQ(back.GetCount(), 0u);

    // Text counts 2-byte units: three characters in six bytes; a length of four is one too many.
    for (const uint32_t length : {3u, 4u}) {
        bytes = FlattenedHeader(1);
        AppendBigEndian(bytes, FourCC("Nm  "));
        AppendBigEndian(bytes, kTypeText);
        AppendBigEndian(bytes, length);
        // The range over the literal includes its terminating zero, which is skipped to leave
        // exactly 6 bytes. A length of 3 uses them up; a length of 4 would need 8 bytes.
        for (char16_t c : u"abc") {
            if (c != 0) {
                bytes.push_back(0);
                bytes.push_back(static_cast<uint8_t>(c));
            }
        }
        error.clear();
        const bool ok = UnflattenDescriptor(bytes.data(), bytes.size(), back, &error);
        EXPECT_EQ(ok, length == 3) << length << ": " << error;
        if (ok) {
            EXPECT_EQ(back.Find(FourCC("Nm  "))->text, u"abc");
        } else {
            EXPECT_NE(error.find("needs 4 UTF-16 units, 6 bytes remain"), std::string::npos) << error;
        }
    }
}

// Sends each pattern as a double through the flattened form and then through the text form. The
// patterns are ones where ordinary floating-point handling can lose information, such as NaN
// payloads and the sign of zero.
TEST(Descriptor, AddressesComeBackBitForBit)
{
    const uint64_t patterns[] = {
        0,                     // null
        0x7FF8000000000001ull, // quiet NaN with payload
        0x7FF0000000000001ull, // signalling NaN
        0xFFF4000000000000ull, // negative signalling NaN
        0x0000000000000001ull, // smallest denormal
        0x000FFFFFFFFFFFFFull, // largest denormal
        0x8000000000000000ull, // negative zero
        0x00007FFC12345678ull, // a typical user-space address (a denormal)
        0xFFFFFFFFFFFFFFFFull,
    };
    PIActionDescriptor d = nullptr;
    D.Make(&d);
    for (uint64_t bits : patterns) {
        // Goes through uintptr_t, the integer type meant for pointer conversions. The address is
        // only carried and compared, never dereferenced.
        void* address = reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
        ASSERT_EQ(D.PutFloat(d, FourCC("Pntr"), AddressToDouble(address)), 0);

        PSHandle h = nullptr;
        ASSERT_EQ(D.AsHandle(d, &h), 0);
        PIActionDescriptor back = nullptr;
        ASSERT_EQ(D.HandleToDescriptor(h, &back), 0);
        double value = 1;
        ASSERT_EQ(D.GetFloat(back, FourCC("Pntr"), &value), 0);
        // Compares addresses, not doubles: a NaN is unequal even to itself, and negative zero
        // equals zero, so == on the doubles would reject good results and accept wrong ones.
        EXPECT_EQ(DoubleToAddress(value), address) << std::hex << bits;

        ActionDescriptor fromText;
        std::string error;
        ASSERT_TRUE(DescriptorFromJson(DescriptorToJson(*back), fromText, &error)) << error;
        EXPECT_TRUE(fromText.IsFromText());
        // Checks the stored bits directly, without turning them back into a double or an address.
        EXPECT_EQ(fromText.Find(FourCC("Pntr"))->floatBits, bits);

        D.Free(back);
        H.Dispose(h);
    }
    D.Free(d);
}

TEST(Descriptor, JsonRoundTripOfEveryType)
{
    PIActionDescriptor every = MakeEveryType();
    PIActionDescriptor d = nullptr;
    D.Make(&d);
    D.PutObject(d, FourCC("Nstd"), FourCC("Evry"), every);
    // Together with the next two puts this covers what plain JSON text cannot hold directly: a
    // code without printable characters, an infinity, for which JSON has no number, and text whose
    // quotes, backslash and newline need escaping.
    D.PutInteger(d, 0x00000001, 1); // a code that is no text
    D.PutFloat(d, FourCC("Inf "), std::numeric_limits<double>::infinity());
    D.PutString(d, FourCC("Quot"), "\"quoted\"\\ and\nnewline");

    const std::string json = DescriptorToJson(*d);
    ActionDescriptor back;
    std::string error;
    ASSERT_TRUE(DescriptorFromJson(json, back, &error)) << error << "\n" << json;
    // The descriptor read from text carries the from-text mark, and must still compare equal to
    // the one it was written from.
    EXPECT_TRUE(back == *d) << json;
    EXPECT_TRUE(back.IsFromText());
    // The mark has to reach nested descriptors as well, not just the outermost one.
    EXPECT_TRUE(back.Find(FourCC("Nstd"))->object->IsFromText());
    // Writing the result again must give the same characters, so the text form is stable over
    // repeated reads and writes.
    EXPECT_EQ(DescriptorToJson(back), json);
    D.Free(d);
    D.Free(every);
}

TEST(Descriptor, JsonReaderRejectsMalformedText)
{
    struct Case
    {
        const char* text;
        // A fragment the error must contain, not the whole message, so the wording around it may
        // change.
        const char* message;
    };
    // Nearly every row breaks a single rule in otherwise valid text, so the error shows which
    // check fired. In the nested case the message gives the path to the bad value; the space
    // before the colon belongs to the key 'Top '.
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {R"({"format":"other","version":1,"keys":[]})", "format"},
        {R"({"format":"tvrk.descriptor","version":2,"keys":[]})", "version"},
        {R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":"Abc","type":"long","value":1}]})",
         "four characters"},
        {R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":"Abcd","type":"long","value":4294967296}]})",
         "out of range"},
        {R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":"Abcd","type":"Xxxx"}]})",
         "unknown value type"},
        {R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":"Abcd","type":"doub","bits":"12"}]})",
         "16 hexadecimal"},
        {R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":"Abcd","type":"tdta","value":"@@"}]})",
         "Base64"},
        {R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":"Abcd","type":"long","value":1},)"
         R"({"key":"Abcd","type":"long","value":2}]})",
         "twice"},
        {R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":"Abcd","type":"Objc","class":"Rctn",)"
         R"("value":[{"key":"Top ","type":"bool","value":3}]}]})",
         "at /Abcd/Top : \"value\" missing or not true/false"},
        {"{\"format\":", "descriptor text"},
    };
    for (const Case& c : cases) {
        ActionDescriptor d;
        // The output starts with a key in it. The zero count expected after the failure shows that
        // the reader drops old content and does not merely refrain from adding to it.
        d.Put(FourCC("left"), ActionValue(kTypeInteger));
        std::string error;
        EXPECT_FALSE(DescriptorFromJson(c.text, d, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(d.GetCount(), 0u);
    }
}

// Codes written as numbers take every 32-bit value; integers take their type's range.
TEST(Descriptor, JsonReaderTakesNumbersUpToTheirLimits)
{
    struct Case
    {
        const char* entry;
        bool accepted;
    };
    // The rows sit in pairs on both sides of a limit. Codes and the index form run from 0 to
    // 4294967295 (2^32 - 1), integers from -2147483648 to 2147483647, and the next number outside
    // is refused.
    const Case cases[] = {
        {R"({"key":4294967295,"type":"long","value":1})", true},
        {R"({"key":4294967296,"type":"long","value":1})", false},
        {R"({"key":0,"type":"long","value":1})", true},
        {R"({"key":-1,"type":"long","value":1})", false},
        {R"({"key":"Abcd","type":"long","value":2147483647})", true},
        {R"({"key":"Abcd","type":"long","value":2147483648})", false},
        {R"({"key":"Abcd","type":"long","value":-2147483648})", true},
        {R"({"key":"Abcd","type":"long","value":-2147483649})", false},
        {R"({"key":"Abcd","type":"obj ","value":[{"form":"indx","class":"Lyr ","value":4294967295}]})", true},
        {R"({"key":"Abcd","type":"obj ","value":[{"form":"indx","class":"Lyr ","value":4294967296}]})",
         false},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"({"format":"tvrk.descriptor","version":1,"keys":[)") + c.entry + "]}";
        ActionDescriptor d;
        std::string error;
        EXPECT_EQ(DescriptorFromJson(text, d, &error), c.accepted) << c.entry << " -> " << error;
        // Refusal alone is not enough: a row turned down for some other reason, such as a slip in
        // its JSON, would fail here.
        if (!c.accepted) {
            EXPECT_NE(error.find("out of range"), std::string::npos) << c.entry << " -> " << error;
        }
    }
    ActionDescriptor d;
    // Also shows that the error output is optional, as null is passed for it. Both extreme values
    // must arrive exactly, not just be accepted.
    ASSERT_TRUE(DescriptorFromJson(
        R"({"format":"tvrk.descriptor","version":1,"keys":[{"key":4294967295,"type":"long","value":-2147483648}]})",
        d, nullptr));
    ASSERT_TRUE(d.HasKey(0xFFFFFFFFu));
    EXPECT_EQ(d.Find(0xFFFFFFFFu)->integer, INT32_MIN);
}

TEST(Descriptor, StringsAreCutOnCharacterBoundaries)
{
    PIActionDescriptor d = nullptr;
    D.Make(&d);
    D.PutString(d, FourCC("Msge"), "aä€"); // 1 + 2 + 3 bytes
    char buffer[8];
    const struct
    {
        // The size of the buffer in bytes, terminator included. A max of 3 leaves 2 bytes for
        // text: 'a' takes one and 'ä' needs two, so only "a" fits. A max of 6 leaves 5, too few
        // for all 6 bytes, and the result ends after 'ä'.
        uint32_t max;
        const char* expected;
    } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "aä"}, {6, "aä"}, {7, "aä€"}, {8, "aä€"}};
    for (const auto& c : cases) {
        // Refilled for each case, so text or a terminator left from the previous one cannot make a
        // short write look right.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(D.GetString(d, FourCC("Msge"), buffer, c.max), 0);
        EXPECT_STREQ(buffer, c.expected) << c.max;
    }
    // With no room even for the terminator there is no valid string to return, so this is an error
    // and not an empty result.
    EXPECT_EQ(D.GetString(d, FourCC("Msge"), buffer, 0), kErrParm);
    D.Free(d);
}

TEST(Descriptor, UnicodeStringSuiteChecksTheDestinationLength)
{
    ASZString z = nullptr;
    ASSERT_EQ(Z.MakeFromCString("Kalidor", 7, &z), 0);
    size_t n = 0;
    Z.LengthAsUnicodeCString(z, &n);
    ASSERT_EQ(n, 7u);
    // The length passed below leaves out the terminator, yet one is written after the text, so the
    // buffer needs n + 1 units. The 'x' filling proves that the last unit was really set.
    std::u16string buffer(n + 1, u'x');
    EXPECT_EQ(Z.AsUnicodeCString(z, buffer.data(), n, 1), 0);
    EXPECT_EQ(buffer, std::u16string(u"Kalidor") + u'\0');
    // With 1 as the last argument a destination that is too short is refused. With 0, as in the
    // next call, the text is cut to the given length and terminated.
    EXPECT_EQ(Z.AsUnicodeCString(z, buffer.data(), n - 1, 1), kErrParm);
    EXPECT_EQ(Z.AsUnicodeCString(z, buffer.data(), 3, 0), 0);
    EXPECT_EQ(std::u16string(buffer.c_str()), u"Kal");
    // The string starts with one reference, so after AddRef it takes two releases: the first must
    // leave it alive for the second.
    Z.AddRef(z);
    Z.Release(z);
    Z.Release(z); // the last release frees it (checked by the sanitizers)
}

TEST(Descriptor, ReferenceFormsAndAccessors)
{
    PIActionReference ref = nullptr;
    R.Make(&ref);
    DescriptorFormID form = 0;
    // A reference without any part has no form to report and answers with the range error, not
    // with a form of zero.
    EXPECT_EQ(R.GetForm(ref, &form), kPSIndexRangeErr);
    ASZString z = nullptr;
    Z.MakeFromUnicode(u"Ebene 1", 7, &z);
    R.PutNameZString(ref, FourCC("Lyr "), z);
    // Released right after the put, while the name is read further down, so the reference must not
    // rely on this caller's hold on the string.
    Z.Release(z);
    R.PutIndex(ref, FourCC("Dcmn"), 2);
    R.PutIdentifier(ref, FourCC("Chnl"), 17);
    R.PutOffset(ref, FourCC("HstS"), -1);
    R.PutClass(ref, FourCC("capp"));

    uint32_t len = 0;
    EXPECT_EQ(R.GetNameLength(ref, &len), 0);
    EXPECT_EQ(len, 7u);
    char name[16];
    EXPECT_EQ(R.GetName(ref, name, sizeof name), 0);
    EXPECT_STREQ(name, "Ebene 1");
    uint32_t index = 0;
    // The accessors look only at the first part, which is a name here. The index put second is
    // reached through GetContainer, as the loop below does.
    EXPECT_EQ(R.GetIndex(ref, &index), kPSWrongTypeErr);

    // In the same order as the puts above: each GetContainer step moves on to the part that was
    // put next.
    const DescriptorFormID forms[] = {kFormName, kFormIndex, kFormIdentifier, kFormOffset, kFormClass};
    PIActionReference part = ref;
    for (DescriptorFormID expected : forms) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(R.GetForm(part, &form), 0);
        EXPECT_EQ(form, expected);
        PIActionReference next = nullptr;
        EXPECT_EQ(R.GetContainer(part, &next), 0);
        if (expected == kFormIndex) {
            EXPECT_EQ(R.GetIndex(part, &index), 0);
            EXPECT_EQ(index, 2u);
        }
        if (expected == kFormOffset) {
            int32_t offset = 0;
            EXPECT_EQ(R.GetOffset(part, &offset), 0);
            EXPECT_EQ(offset, -1);
        }
        // Each container is a reference of its own that has to be freed, but the first part is ref
        // itself, which is freed after the loop. The next part is fetched before this one is
        // freed, so it must not depend on it.
        if (part != ref) {
            R.Free(part);
        }
        part = next;
    }
    // After the fifth part the chain ends in null, which shows that no part was added or lost.
    EXPECT_EQ(part, nullptr);
    R.Free(ref);
}

// The text form is stored in recorded parameters: its layout must not drift.
TEST(Descriptor, JsonTextMatchesTheGoldenFile)
{
    PIActionDescriptor d = nullptr;
    D.Make(&d);
    D.PutUnitFloat(d, FourCC("Wdth"), kUnitPixels, 12.5);
    D.PutEnumerated(d, FourCC("Cmd "), kEnumTypeHelperCommand, FourCC("Info"));
    PIActionReference r = nullptr;
    R.Make(&r);
    R.PutIndex(r, FourCC("Dcmn"), 2);
    D.PutReference(d, FourCC("null"), r);
    D.PutFloat(d, FourCC("Pntr"), 0.1);

    // Opened in binary mode so that line ends are compared as stored. If the file cannot be
    // opened, golden stays empty and the comparison below fails.
    std::ifstream in(std::string(TVRK_TEST_DATA) + "/descriptor_golden.json", std::ios::binary);
    std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only newlines at the very end are forgiven; any other difference in spacing or key order
    // fails.
    while (!golden.empty() && golden.back() == '\n') {
        golden.pop_back();
    }
    EXPECT_EQ(DescriptorToJson(*d), golden);
    R.Free(r);
    D.Free(d);
}

TEST(Descriptor, TheLiveCountFollowsMakeCopyAndFree)
{
    // All later counts are relative to this one, so descriptors that are alive for other reasons
    // do not disturb the test.
    const int64_t before = ActionDescriptor::LiveCount();
    PIActionDescriptor outer = nullptr;
    PIActionDescriptor inner = nullptr;
    D.Make(&outer);
    D.Make(&inner);
    D.PutInteger(inner, FourCC("Nmbr"), 1);
    D.PutObject(outer, FourCC("Nstd"), FourCC("Obj "), inner); // a copy of inner
    // The three are outer, inner and the copy stored in outer. GetObject then hands out one more
    // copy, which makes four.
    EXPECT_EQ(ActionDescriptor::LiveCount(), before + 3);
    PIActionDescriptor got = nullptr;
    DescriptorClassID cls = 0;
    D.GetObject(outer, FourCC("Nstd"), &cls, &got);
    EXPECT_EQ(ActionDescriptor::LiveCount(), before + 4);
    PSHandle h = nullptr;
    D.AsHandle(outer, &h);
    PIActionDescriptor back = nullptr;
    D.HandleToDescriptor(h, &back);
    // The handle holds only flattened bytes, so disposing of it does not change the count. The two
    // added since the last check come from back.
    HostHandle::Dispose(h);
    EXPECT_EQ(ActionDescriptor::LiveCount(), before + 6) << "the read-back descriptor and its object";
    for (PIActionDescriptor d : {outer, inner, got, back})
        D.Free(d);
    // Four frees undo six descriptors: freeing outer and back also takes the object nested in
    // each.
    EXPECT_EQ(ActionDescriptor::LiveCount(), before);
}
