// Properties the host answers Get with: one row per key, against a document built here.

#include "platform/host/tests/HostTestSupport.h"
#include "platform/host/tests/TestDocuments.h"

#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionSuites.h"

#include <functional>

namespace tvrk::host::test {
namespace {

using namespace desc;
using Check = std::function<void(const psapi::ActionDescriptor&)>;

// One read and what to expect of it. The loop at the end of TableOfReads sends the reference
// through Get and passes the descriptor to the check, so a new property needs a new row and no new
// test.
struct Row
{
    const char* what;
    psapi::ActionReference reference;
    Check check; // null: the host answers no descriptor
};

// Opens one known document before each test and keeps the IDs the host and the document gave out,
// because the rows can't write those as constants. Everything else the rows expect, such as 40 by
// 30 pixels at 150 pixels per inch, is a fixed trait of that document.
class HostProperties : public HostFixture
{
protected:
    void SetUp() override
    {
        // The 8 is the depth that the Dpth row reads back. Title, path and dirty flag are set here
        // because the Ttl, FilR and IsDr rows compare against them.
        auto doc = std::make_unique<Document>(MakeRichDocument(8));
        doc->SetTitle("rich.psd");
        doc->SetFilePath("/tmp/tvrk/rich.psd");
        doc->SetDirty(false);
        id = host.AddDocument(std::move(doc));
        // Layer IDs are read through Target() only after AddDocument, since the local pointer has
        // been moved from by then. The list runs from the bottom up: 0 is the background, 1 a
        // group end, 2 and 3 the layers with content to read, 4 the group start.
        lockedId = Target().Layers()[3].id;
        backgroundId = Target().Layers()[0].id;
    }
    int32_t id = 0;
    // The layer at item 3. It is also the target layer and the one layer that item 2 links to, so
    // several rows compare against it.
    int32_t lockedId = 0;
    int32_t backgroundId = 0;
};

// The property comes first and the object that holds it second. The loop in TableOfReads relies on
// that order when it looks at entry 0 of the reference.
psapi::ActionReference DocProp(DescriptorKeyID key)
{
    return Ref({Prop(key), Ordinal(FourCC("Dcmn"))});
}
// Channels count from 1: index 1 is Red, 5 is the spot channel, and 6 is already past the end of
// this document's list.
psapi::ActionReference ChanProp(uint32_t index, DescriptorKeyID key)
{
    return Ref({Prop(key), Index(FourCC("Chnl"), index)});
}
// In this document the item number equals the position in Layers(), because the background takes
// item 0. LayerProp(3, ...) therefore reads the layer whose ID is lockedId.
psapi::ActionReference LayerProp(uint32_t item, DescriptorKeyID key)
{
    return Ref({Prop(key), Index(FourCC("Lyr "), item)});
}
psapi::ActionReference AppProp(DescriptorKeyID key)
{
    return Ref({Prop(key), Ordinal(FourCC("capp"))});
}

// Reads a number and, if a unit is given, checks that too. An expectedUnit of 0 skips the unit
// check, so a wrong unit goes unnoticed in calls that leave it out. Units are compared as text so
// that a failure prints readable codes.
double Num(const psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorUnitID expectedUnit = 0)
{
    DescriptorUnitID unit = 0;
    const double v = GetNumber(d, key, &unit);
    if (expectedUnit) {
        EXPECT_EQ(FourCCText(unit), FourCCText(expectedUnit));
    }
    return v;
}

TEST_F(HostProperties, TableOfReads)
{
    const std::string xmp = Target().Xmp();
    // Local copies for the lambdas to capture by reference. They outlive each use, because the
    // rows are run before this function returns.
    const int32_t docId = id, locked = lockedId, background = backgroundId;
    // Sizes are answered in points, not pixels: a width of 40 pixels at 150 per inch is 40 * 72 /
    // 150 = 19.2 points, and a height of 30 is 14.4. NmbL leaves the background out, so items 0 to
    // 4 give 4.
    const Row rows[] = {
        {"DocI", DocProp(FourCC("DocI")), [&](auto& d) { EXPECT_EQ(GetInt(d, FourCC("DocI")), docId); }},
        {"Md", DocProp(FourCC("Md  ")),
         [](auto& d) { EXPECT_EQ(GetEnum(d, FourCC("Md  ")), FourCC("RGBC")); }},
        {"Dpth", DocProp(FourCC("Dpth")), [](auto& d) { EXPECT_EQ(GetInt(d, FourCC("Dpth")), 8); }},
        {"NmbO", DocProp(FourCC("NmbO")), [](auto& d) { EXPECT_EQ(GetInt(d, FourCC("NmbO")), 5); }},
        {"NmbL without background", DocProp(FourCC("NmbL")),
         [](auto& d) { EXPECT_EQ(GetInt(d, FourCC("NmbL")), 4); }},
        {"NmbP", DocProp(FourCC("NmbP")), [](auto& d) { EXPECT_EQ(GetInt(d, FourCC("NmbP")), 1); }},
        {"IsDr", DocProp(FourCC("IsDr")), [](auto& d) { EXPECT_FALSE(*OptBool(d, FourCC("IsDr"))); }},
        {"Rslt", DocProp(FourCC("Rslt")),
         [](auto& d) { EXPECT_DOUBLE_EQ(Num(d, FourCC("Rslt"), psapi::kUnitDensity), 150.0); }},
        {"Wdth in points", DocProp(FourCC("Wdth")),
         [](auto& d) { EXPECT_DOUBLE_EQ(Num(d, FourCC("Wdth"), psapi::kUnitDistance), 40 * 72.0 / 150.0); }},
        {"Hght in points", DocProp(FourCC("Hght")),
         [](auto& d) { EXPECT_DOUBLE_EQ(Num(d, FourCC("Hght"), psapi::kUnitDistance), 30 * 72.0 / 150.0); }},
        {"FilR", DocProp(FourCC("FilR")),
         [](auto& d) { EXPECT_EQ(*OptAliasPath(d, FourCC("FilR")), "/tmp/tvrk/rich.psd"); }},
        {"Ttl", DocProp(FourCC("Ttl ")), [](auto& d) { EXPECT_EQ(GetText(d, FourCC("Ttl ")), "rich.psd"); }},
        {"targetLayers", DocProp(Sid("targetLayers")),
         [](auto& d) {
             const psapi::ActionList* l = OptList(d, Sid("targetLayers"));
             // An ASSERT inside a check leaves only that lambda. It guards the dereferences below
             // it, and the loop then goes on to the next row.
             ASSERT_TRUE(l);
             ASSERT_EQ(l->GetCount(), 1u);
             // The entry holds an index, not a layer ID, and it is one less than the ItmI of 3
             // that the same layer answers with.
             EXPECT_EQ(l->At(0)->reference->At(0)->value, 2u); // item 3, counted from 0
         }},
        {"XMPMetadataAsUTF8", DocProp(Sid("XMPMetadataAsUTF8")),
         [&](auto& d) { EXPECT_EQ(GetText(d, Sid("XMPMetadataAsUTF8")), xmp); }},
        {"printOptions", DocProp(Sid("printOptions")),
         [](auto& d) {
             const auto& o = GetObject(d, Sid("printOptions"));
             EXPECT_DOUBLE_EQ(Num(GetObject(o, FourCC("PgSt")), FourCC("Scl "), psapi::kUnitPercent), 80.0);
             EXPECT_EQ(OptData(GetObject(o, FourCC("PMps")), FourCC("SstI"))->size(), 6u);
         }},
        {"background layer", Ref({Prop(FourCC("Bckg"), FourCC("BckL")), Ordinal(FourCC("Dcmn"))}),
         [&](auto& d) {
             // This row asks for the background as an object, not for a single key, so one answer
             // carries its ID, name and item number together.
             EXPECT_EQ(GetInt(d, FourCC("LyrI")), background);
             EXPECT_EQ(GetText(d, FourCC("Nm  ")), "Background");
             EXPECT_EQ(GetInt(d, FourCC("ItmI")), 0);
         }},
        {"ChnN", ChanProp(1, FourCC("ChnN")), [](auto& d) { EXPECT_EQ(GetText(d, FourCC("ChnN")), "Red"); }},
        {"channel ItmI", ChanProp(4, FourCC("ItmI")),
         [](auto& d) { EXPECT_EQ(GetInt(d, FourCC("ItmI")), 4); }},
        {"channel Vsbl", ChanProp(5, FourCC("Vsbl")),
         [](auto& d) { EXPECT_TRUE(*OptBool(d, FourCC("Vsbl"))); }},
        {"AChn of a spot channel", ChanProp(5, FourCC("AChn")),
         [](auto& d) {
             const auto& o = GetObject(d, FourCC("AChn"));
             EXPECT_EQ(GetInt(o, FourCC("Opct")), 100);
             EXPECT_EQ(GetEnum(o, FourCC("ClrI")), FourCC("Spot"));
             // Starts at 0 so that the comparison below fails unless GetObject fills in the class
             // of the colour object.
             DescriptorClassID cls = 0;
             const auto& c = GetObject(o, FourCC("Clr "), &cls);
             EXPECT_EQ(FourCCText(cls), "CMYC");
             EXPECT_NEAR(Num(c, FourCC("Cyn ")), 0.0, 1e-9);
             // Ink amounts are percentages scaled from a 16-bit range: 35535 * 100 / 65535 is
             // about 54.22. The tolerance absorbs rounding in that division.
             EXPECT_NEAR(Num(c, FourCC("Mgnt")), 35535 * 100.0 / 65535, 1e-9);
             EXPECT_NEAR(Num(c, FourCC("Ylw ")), 100.0, 1e-9);
         }},
        {"AChn of a component channel", ChanProp(2, FourCC("AChn")), nullptr},
        {"layer Nm", LayerProp(2, FourCC("Nm  ")),
         [](auto& d) { EXPECT_EQ(GetText(d, FourCC("Nm  ")), "Motif \xC4\x8C\xC3\xA1rka \xE2\x9C\x93"); }},
        {"layer ItmI", LayerProp(3, FourCC("ItmI")),
         [](auto& d) { EXPECT_EQ(GetInt(d, FourCC("ItmI")), 3); }},
        {"layer Vsbl", LayerProp(3, FourCC("Vsbl")),
         [](auto& d) { EXPECT_FALSE(*OptBool(d, FourCC("Vsbl"))); }},
        {"LyrI", LayerProp(3, FourCC("LyrI")),
         [&](auto& d) { EXPECT_EQ(GetInt(d, FourCC("LyrI")), locked); }},
        {"UsrM", LayerProp(2, FourCC("UsrM")), [](auto& d) { EXPECT_TRUE(*OptBool(d, FourCC("UsrM"))); }},
        {"Usrs", LayerProp(2, FourCC("Usrs")), [](auto& d) { EXPECT_FALSE(*OptBool(d, FourCC("Usrs"))); }},
        {"layerSection of a group start", LayerProp(4, Sid("layerSection")),
         [](auto& d) { EXPECT_EQ(GetEnum(d, Sid("layerSection")), Sid("layerSectionStart")); }},
        {"layerSection of a group end", LayerProp(1, Sid("layerSection")),
         [](auto& d) { EXPECT_EQ(GetEnum(d, Sid("layerSection")), Sid("layerSectionEnd")); }},
        {"layerSection of a layer", LayerProp(2, Sid("layerSection")),
         [](auto& d) { EXPECT_EQ(GetEnum(d, Sid("layerSection")), Sid("layerSectionContent")); }},
        {"layerKind", LayerProp(2, Sid("layerKind")),
         [](auto& d) { EXPECT_EQ(GetInt(d, Sid("layerKind")), 1); }},
        {"layerLocking", LayerProp(3, Sid("layerLocking")),
         [](auto& d) {
             const auto& o = GetObject(d, Sid("layerLocking"));
             EXPECT_TRUE(*OptBool(o, Sid("protectAll")));
             // A layer locked as a whole reports its position as protected too, yet transparency
             // stays false, so the flags can't be derived from protectAll alone.
             EXPECT_TRUE(*OptBool(o, Sid("protectPosition")));
             EXPECT_FALSE(*OptBool(o, Sid("protectTransparency")));
             EXPECT_FALSE(*OptBool(o, Sid("hasUserMask")));
         }},
        {"mask flags inside layerLocking", LayerProp(2, Sid("layerLocking")),
         [](auto& d) { EXPECT_TRUE(*OptBool(GetObject(d, Sid("layerLocking")), Sid("hasUserMask"))); }},
        {"bounds", LayerProp(2, Sid("bounds")),
         [](auto& d) {
             const auto& b = GetObject(d, Sid("bounds"));
             // Edges are whole pixels and are compared exactly. Right and bottom minus left and
             // top give a layer 26 wide and 20 high.
             EXPECT_EQ(Num(b, FourCC("Top "), psapi::kUnitPixels), 3);
             EXPECT_EQ(Num(b, FourCC("Left")), 4);
             EXPECT_EQ(Num(b, FourCC("Btom")), 23);
             EXPECT_EQ(Num(b, FourCC("Rght")), 30);
         }},
        {"LnkL", LayerProp(2, FourCC("LnkL")),
         [&](auto& d) {
             const psapi::ActionList* l = OptList(d, FourCC("LnkL"));
             ASSERT_TRUE(l);
             ASSERT_EQ(l->GetCount(), 1u);
             // Here the entry's value is a layer ID, unlike in targetLayers, where it is an index.
             // The cast turns the unsigned value into the signed type used for IDs.
             EXPECT_EQ(int32_t(l->At(0)->reference->At(0)->value), locked);
         }},
        {"target layer by ordinal", Ref({Prop(FourCC("LyrI")), Ordinal(FourCC("Lyr "))}),
         [&](auto& d) { EXPECT_EQ(GetInt(d, FourCC("LyrI")), locked); }},
        {"linked layer", Ref({Prop(FourCC("LyrI")), Ordinal(FourCC("Lyr "), FourCC("Lnkd"))}),
         [&](auto& d) { EXPECT_NE(GetInt(d, FourCC("LyrI")), locked); }},
        {"PthN", Ref({Prop(FourCC("PthN")), Index(FourCC("Path"), 1)}),
         [](auto& d) { EXPECT_EQ(GetText(d, FourCC("PthN")), "Outline"); }},
        {"path ItmI", Ref({Prop(FourCC("ItmI")), Index(FourCC("Path"), 1)}),
         [](auto& d) { EXPECT_EQ(GetInt(d, FourCC("ItmI")), 1); }},
        {"PthC", Ref({Prop(FourCC("PthC")), Index(FourCC("Path"), 1)}),
         [](auto& d) {
             const auto& c = GetObject(d, FourCC("PthC"));
             DescriptorKeyID first = 0;
             // The component list is found by position, as the first key of the PthC object, so
             // the row doesn't depend on what that key is called.
             ASSERT_TRUE(c.GetKey(0, first));
             const auto* components = OptList(c, first);
             ASSERT_TRUE(components && components->GetCount() == 1);
             const auto* subpaths = OptList(*components->At(0)->object, FourCC("SbpL"));
             // Each level is checked for null and for its count before At goes one level deeper:
             // component, subpath, point list, anchor. The last step reads the horizontal position
             // of the only point in the second subpath.
             ASSERT_TRUE(subpaths && subpaths->GetCount() == 2);
             const auto* points = OptList(*subpaths->At(1)->object, FourCC("Pts "));
             ASSERT_TRUE(points && points->GetCount() == 1);
             const auto* anchors = OptList(*points->At(0)->object, FourCC("Anch"));
             ASSERT_TRUE(anchors && anchors->GetCount() == 1);
             EXPECT_EQ(Num(*anchors->At(0)->object, FourCC("Hrzn"), psapi::kUnitPixels), 21);
         }},
        {"HstN", AppProp(FourCC("HstN")),
         [](auto& d) { EXPECT_EQ(GetText(d, FourCC("HstN")), "Tvrk Test Host"); }},
        {"HstV", AppProp(FourCC("HstV")),
         [](auto& d) {
             const auto& v = GetObject(d, FourCC("HstV"));
             // Packs the three version parts into one number so that a single comparison covers
             // them: 0x130105 is major 19, minor 1, fix 5.
             EXPECT_EQ(GetInt(v, FourCC("VrsM")) * 65536 + GetInt(v, FourCC("VrsN")) * 256 +
                           GetInt(v, FourCC("VrsF")),
                       0x130105);
         }},
        {"RlrU of millimetres", AppProp(FourCC("RlrU")),
         [](auto& d) { EXPECT_EQ(GetEnum(d, FourCC("RlrU")), Sid("rulerMm")); }},
        {"interfacePrefs", AppProp(Sid("interfacePrefs")),
         [](auto& d) {
             EXPECT_EQ(GetEnum(GetObject(d, Sid("interfacePrefs")), Sid("kuiBrightnessLevel")),
                       Sid("kPanelBrightnessLightGray"));
         }},
        {"colorSettings", AppProp(Sid("colorSettings")),
         [](auto& d) {
             const auto& c = GetObject(d, Sid("colorSettings"));
             // Only the presence of a profile name is checked, not which profile it is.
             EXPECT_FALSE(GetText(c, Sid("workingRGB")).empty());
             EXPECT_FALSE(GetText(c, Sid("workingCMYK")).empty());
         }},
        {"a second document that is not open", Ref({Prop(FourCC("DocI")), Index(FourCC("Dcmn"), 2)}),
         nullptr},
        {"a channel beyond the list", ChanProp(6, FourCC("ChnN")), nullptr},
        {"a layer ID that is not there", Ref({Prop(FourCC("Nm  ")), Ident(FourCC("Lyr "), 9999)}), nullptr},
        {"a property the object lacks", DocProp(FourCC("Xyzw")), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts at a value other than 0, so the check below also proves that Get wrote a result
        // code.
        SPErr err = -1;
        auto d = Get(row.reference, &err);
        EXPECT_EQ(err, 0);
        // A property, channel, layer or document that isn't there is no error: the code stays 0
        // and only the descriptor is missing.
        if (!row.check) {
            EXPECT_FALSE(d);
            continue;
        }
        // This ASSERT is in the test body, so a missing descriptor ends the whole table and later
        // rows don't run.
        ASSERT_TRUE(d);
        // The background layer row names another class in its first entry and reads three keys, so
        // the one-key rule must not apply to it.
        if (row.reference.At(0)->desiredClass == FourCC("Prpr")) {
            EXPECT_EQ(d->GetCount(), 1u) << "a property read answers with that key alone";
        }
        // A getter that throws on a missing key or wrong type fails its own row here, and the
        // remaining rows still run.
        try {
            row.check(*d);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Unlike the empty answers in the table, these references can't be resolved at all, so each gives
// its own error code: an unknown class, an offset form where an index or ID would do, and a
// reference with no entries.
TEST_F(HostProperties, ReferencesThatNameNothingAreRefusedWithoutAThrow)
{
    SPErr err = 0;
    EXPECT_FALSE(Get(Ref({Prop(FourCC("Nm  ")), Index(FourCC("Xyzw"), 1)}), &err));
    EXPECT_EQ(err, psapi::kPSNotImplementedErr);
    EXPECT_FALSE(Get(Ref({Prop(FourCC("Nm  ")), desc::Part(psapi::kFormOffset, FourCC("Lyr "), 1)}), &err));
    EXPECT_EQ(err, psapi::kPSWrongTypeErr);
    EXPECT_FALSE(Get(psapi::ActionReference(), &err));
    EXPECT_EQ(err, psapi::kPSIndexRangeErr);
}

TEST_F(HostProperties, ThroughTheSuitesOfTheBasicSuite)
{
    SPBasicSuite* basic = host.BasicSuite();
    const PSActionControlSuite6* control = nullptr;
    ASSERT_EQ(basic->AcquireSuite(kPSActionControlSuite, kPSActionControlSuiteVersion,
                                  reinterpret_cast<const void**>(&control)),
              0);
    // A non-null start value shows that a refused request clears the caller's pointer. The count
    // of 1 checked below shows that it isn't counted as an acquire either.
    const void* wrong = reinterpret_cast<const void*>(1);
    EXPECT_EQ(basic->AcquireSuite(kPSActionControlSuite, 5, &wrong), psapi::kErrSuiteNotFound);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(host.AcquireCount(kPSActionControlSuite), 1);
    const PSActionReferenceSuite3* refs = nullptr;
    const PSActionDescriptorSuite5* descs = nullptr;
    ASSERT_EQ(basic->AcquireSuite(kPSActionReferenceSuite, 3, reinterpret_cast<const void**>(&refs)), 0);
    ASSERT_EQ(basic->AcquireSuite(kPSActionDescriptorSuite, 5, reinterpret_cast<const void**>(&descs)), 0);

    PIActionReference r = nullptr;
    refs->Make(&r);
    // The same DocI read as the first row of the table, but built through the suite's function
    // pointers as a plug-in would do it.
    refs->PutProperty(r, FourCC("Prpr"), FourCC("DocI"));
    refs->PutEnumerated(r, FourCC("Dcmn"), FourCC("Ordn"), FourCC("Trgt"));
    PIActionDescriptor d = nullptr;
    ASSERT_EQ(control->Get(&d, r), 0);
    int32_t value = 0;
    EXPECT_EQ(descs->GetInteger(d, FourCC("DocI"), &value), 0);
    EXPECT_EQ(value, id);
    // The caller owns both handles: the descriptor that Get returned and the reference it made
    // itself. Get doesn't take over the reference.
    descs->Free(d);
    refs->Free(r);

    DescriptorTypeID t = 0;
    EXPECT_EQ(control->StringIDToTypeID("rulerPixels", &t), 0);
    // A string ID can map to a four-character code; both spellings then name the same type.
    EXPECT_EQ(t, FourCC("RrPx"));
    char text[32];
    EXPECT_EQ(control->TypeIDToStringID(Sid("kPanelBrightnessDarkGray"), text, sizeof text), 0);
    EXPECT_STREQ(text, "kPanelBrightnessDarkGray");
    // The name has 24 characters and needs 25 bytes with its terminator. It fits the 32-byte
    // buffer above, but a size of 8 must be refused.
    EXPECT_NE(control->TypeIDToStringID(Sid("kPanelBrightnessDarkGray"), text, 8), 0);
    EXPECT_NE(control->TypeIDToStringID(0x0FFFFFFF, text, sizeof text), 0);

    for (const char* name : {kPSActionControlSuite, kPSActionReferenceSuite, kPSActionDescriptorSuite}) {
        // Each release names the version the suite was acquired with. Names are compared as
        // std::string, since comparing the pointers would not compare the text.
        int32_t version = std::string(name) == kPSActionControlSuite     ? 6
                          : std::string(name) == kPSActionReferenceSuite ? 3
                                                                         : 5;
        EXPECT_EQ(basic->ReleaseSuite(name, version), 0);
        EXPECT_EQ(host.AcquireCount(name), 0);
    }
    EXPECT_NE(basic->ReleaseSuite(kPSActionControlSuite, 6), 0) << "released more often than acquired";
}

TEST_F(HostProperties, EverySuiteOfTheInterfaceIsHandedOut)
{
    // Each suite is paired with the version requested for it. A version raised in the host has to
    // be raised here too.
    const std::pair<const char*, int32_t> suites[] = {
        {kSPPluginsSuite, 5},          {kPSChannelPortsSuite, 3},    {kPSActionControlSuite, 6},
        {kPSActionDescriptorSuite, 5}, {kPSActionReferenceSuite, 3}, {kPSActionListSuite, 3},
        {kASZStringSuite, 1},          {kPSHandleSuite, 2},          {kPSColorSpaceSuite, 1},
        {kPSBufferSuite, 1},           {kPSGetFileListSuite, 4},     {kPSAliasSuite, 1},
        {kPSUIHooksSuite, 1},          {kPSResourceSuite, 3}};
    for (auto [name, version] : suites) {
        const void* s = nullptr;
        EXPECT_EQ(host.BasicSuite()->AcquireSuite(name, version, &s), 0) << name;
        EXPECT_NE(s, nullptr) << name;
        EXPECT_EQ(host.BasicSuite()->ReleaseSuite(name, version), 0) << name;
    }
}

// The host's own limits hold at their last value and refuse the next one: a tile side
// from 16 to 4096 pixels, a document side of at most 300000 pixels.
TEST(HostLimits, TileAndDocumentSidesStopAtTheirLastValue)
{
    // Each refused size breaks the limit on one side only, by one pixel, so a check missing for
    // either width or height makes a row fail.
    const struct
    {
        int32_t tileWidth, tileHeight;
        bool accepted;
    } tiles[] = {{16, 16, true},  {4096, 4096, true}, {15, 16, false},
                 {16, 15, false}, {4097, 16, false},  {16, 4097, false}};
    for (const auto& t : tiles) {
        SCOPED_TRACE(std::to_string(t.tileWidth) + "x" + std::to_string(t.tileHeight));
        HostSettings s;
        s.tileWidth = t.tileWidth;
        s.tileHeight = t.tileHeight;
        // The braces in Host{s} matter. Written as a statement, Host(s); would declare a new
        // default-built Host named s, and the settings would never be tested.
        if (t.accepted)
            EXPECT_NO_THROW(Host{s});
        else
            EXPECT_THROW(Host{s}, std::invalid_argument);
    }
    const struct
    {
        // The other side is 1 pixel, so a document at the limit holds only 300000 pixels and stays
        // cheap to create.
        int32_t width, height;
        bool accepted;
    } sides[] = {{300000, 1, true}, {1, 300000, true}, {300001, 1, false}, {1, 300001, false}};
    for (const auto& d : sides) {
        SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height));
        Host host;
        if (d.accepted) {
            const int32_t id = host.NewDocument(Document::kGrayscale, d.width, d.height, 8, 72.0, "side");
            // Must be an ASSERT, because the next line dereferences the result.
            ASSERT_NE(host.FindDocument(id), nullptr);
            EXPECT_EQ(host.FindDocument(id)->doc->Width(), d.width);
        } else {
            EXPECT_THROW(host.NewDocument(Document::kGrayscale, d.width, d.height, 8, 72.0, "side"),
                         std::invalid_argument);
        }
    }
}

} // namespace
} // namespace tvrk::host::test
