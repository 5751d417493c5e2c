// Fill data: the clear / fill / store walk, the separation item's keys with their
// types and colour conversions, the filter source, and the field-type functions.
#include "framework/cms/CStConvertColor.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillFromSepItem.h"
#include "framework/layout/CLayoutFillFromSeparation.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// "Separacion.lyt": a colour chip and the separation's name.
const char kSeparacion[] =
    "<TITLE STRING=\"Separacion\">"
    "<BODY WIDTH=\"136\" HEIGHT=\"31\""
    "  <FILTERCOLOR NAME=\"ColorBase\" TOP=\"5\" LEFT=\"4\" WIDTH=\"22\" HEIGHT=\"22\">"
    "  <FIELD NAME=\"Name\" TOP=\"9\" LEFT=\"32\" WIDTH=\"100\" HEIGHT=\"14\">"
    ">";

// Records each conversion and answers a colour that shows it happened.
class RecordingConverter : public CStConvertColor
{
public:
    // Owns copies of the profile names, because the arguments hold plain pointers that need not
    // outlive the conversion that passed them.
    struct Call
    {
        int16_t from, to;
        std::string fromProfile, toProfile;
    };
    // Answers 1,2,3,4 whatever colour comes in, so the bytes alone prove that an exchange went
    // through here. A call with neither profile name goes to the base class and leaves no record,
    // so calls counts the named conversions and nothing else.
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override
    {
        // The items' ramps convert without profile names; only the exchange names them.
        if (!args.m_sourceProfile && !args.m_destinationProfile)
            return CStConvertColor::Convert8BitColor(color, args);
        // A null name is recorded as an empty string, since a std::string must not be built from a
        // null pointer. One of the two may be null here; both being null was dealt with above.
        calls.push_back({args.m_sourceType, args.m_destinationType,
                         args.m_sourceProfile ? args.m_sourceProfile : "",
                         args.m_destinationProfile ? args.m_destinationProfile : ""});
        const uint8_t converted[4] = {1, 2, 3, 4};
        std::memcpy(color, converted, 4);
        return true;
    }
    std::vector<Call> calls;
};

// A separation of the working type and profile, and the source that counts the
// children it is handed.
class CountingSource : public CLayoutFillFromSeparation
{
public:
    // The source keeps working on the separation it is given, so a test can add items or change
    // them through its own reference.
    CountingSource(CSeparation* separation) : CLayoutFillFromSeparation(separation) {}
    // Counts before delegating, so a child that the base refuses is counted too. The past-the-end
    // test depends on this: it expects one call together with a result of false.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override
    {
        ++calls;
        return CLayoutFillFromSeparation::FillItem(record, child, direction, index);
    }
    int calls = 0;
};

// The controller is declared before the separation, which takes its address, so it is built first
// and destroyed last. No test hands the converter to a source; having it as a member is all the
// wiring done here.
class LayoutFillData : public ::testing::Test
{
protected:
    // The check on the parse result does not stop the test, so a layout comes back even after a
    // failed parse. Tests therefore assert the child count, or the child itself, before they rely
    // on the body's contents.
    std::unique_ptr<CLayout> Parse(const std::string& text)
    {
        auto layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(layout->ParseTemplate(text, nullptr), 0);
        return layout;
    }
    // Works on the fixture's single separation and returns a reference to it, not a new one. Items
    // are appended, so a second call within one test would add to the first call's items; each
    // test calls it once.
    CSeparation& Separation(int16_t type, const char* profile, int items)
    {
        separation.SetColorSpace(type, profile);
        for (int i = 0; i < items; ++i)
            separation.AddItem(nullptr);
        return separation;
    }
    CNewDataController controller;
    RecordingConverter converter;
    CSeparation separation{&controller};
};

// Gives the four components as text such as "10,20,30,0", so one comparison covers them all and a
// failure prints readable values. The space and the profile name are handed out only to callers
// that pass a pointer for them.
std::string ColorOf(const CLayoutFilterColorItem& item, int16_t* space = nullptr, std::string* name = nullptr)
{
    uint8_t c[4];
    int16_t s = 0;
    char n[256];
    item.GetColor8(c, s, n, sizeof n);
    if (space)
        *space = s;
    if (name)
        *name = n;
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
           std::to_string(c[3]);
}

} // namespace

TEST(LayoutFieldTypes, DepthAndSpaceOverTheWholeRange)
{
    // Types 100 to 141 form three blocks of 14, one per depth, each with seven colour types
    // followed by seven gradient types. The loop starts two below and ends two above, so both
    // outer edges are covered.
    for (int32_t type = 98; type <= 143; ++type) {
        const bool inRange = type >= 100 && type <= 141;
        // The remainder means nothing outside the range: 98 gives -2 and 142 gives 0, and both
        // would pass block < 7. That is why every expectation below tests inRange as well. For 135
        // it is 35 % 14 = 7, the first gradient type of the last block.
        const int32_t block = (type - 100) % 14;
        EXPECT_EQ(IsColorFieldType(type), inRange && block < 7) << type;
        EXPECT_EQ(IsGradientFieldType(type), inRange && block >= 7) << type;
        EXPECT_EQ(FieldTypeSpaceIndex(type), inRange ? (type - 100) % 7 : -1) << type;
        // Differs from the line above for gradient types only: 107 has space index 0 there and -1
        // here.
        EXPECT_EQ(ColorFieldTypeSpaceIndex(type), inRange && block < 7 ? (type - 100) % 7 : -1) << type;
    }
    // Holds both ends of each depth block and the neighbours outside, plus 19, a field type that
    // has no depth at all.
    const struct
    {
        int32_t type, depth;
    } depths[] = {{99, -1},  {100, 8},  {113, 8},  {114, 16}, {127, 16},
                  {128, 32}, {141, 32}, {142, -1}, {19, -1}};
    for (const auto& d : depths)
        EXPECT_EQ(FieldTypeDepth(d.type), d.depth) << d.type;
    EXPECT_TRUE(IsGradientFieldType(107));
    EXPECT_TRUE(IsColorFieldType(134));
    EXPECT_TRUE(IsGradientFieldType(135));
}

TEST_F(LayoutFillData, SeparacionShowsTheItemsColourConvertedAndItsName)
{
    auto layout = Parse(kSeparacion);
    CLayoutBody* body = layout->GetBody();
    // Must hold before the children are fetched, because the static casts below check neither that
    // a child exists nor what class it has.
    ASSERT_EQ(body->GetChildCount(), 2);
    CSeparation& sep = Separation(0, "sRGB", 2);
    CSeparationItem& lab = *sep.GetSepItem(0);
    CSeparationItem& rgb = *sep.GetSepItem(1);
    const uint8_t labColor[4] = {50, 128, 128, 0}, rgbColor[4] = {10, 20, 30, 0};
    // The first item's colour is in space 3 while the separation works in space 0, so showing it
    // needs a conversion. The second item is already in space 0 and needs none.
    lab.SetColor(labColor, 3);
    lab.SetName("Tinta");
    rgb.SetColor(rgbColor, 0);
    rgb.SetName("Azul");
    // Drops whatever the setup may have recorded, so the counts below cover the fills alone.
    converter.calls.clear();
    CLayoutFillFromSeparation source(&sep);
    auto* chip = static_cast<CLayoutFilterColorItem*>(body->GetChild(0));
    auto* name = static_cast<CLayoutFieldItem*>(body->GetChild(1));

    // The record is the position of the separation item, and direction 0 carries data from the
    // item to the elements.
    ASSERT_TRUE(source.FillContainer(0, body, 0));
    int16_t space = -1;
    std::string profile;
    EXPECT_EQ(ColorOf(*chip, &space, &profile), "1,2,3,4") << "converted to the working type";
    EXPECT_EQ(space, 0);
    EXPECT_EQ(profile, "sRGB");
    // The chip takes the type of the colour it was given: 100 is depth 8 with space index 0.
    EXPECT_EQ(chip->GetFieldType(), 100);
    ASSERT_EQ(converter.calls.size(), 1u);
    EXPECT_EQ(converter.calls[0].from, 3);
    EXPECT_EQ(converter.calls[0].to, 0);
    EXPECT_EQ(converter.calls[0].toProfile, "sRGB");
    EXPECT_EQ(name->GetTextUTF8(), "Tinta");

    // Fills the same two elements again, so the second item's values must replace the first's. The
    // call count staying at 1 shows that the exchange was skipped, not merely that it gave the
    // same bytes.
    ASSERT_TRUE(source.FillContainer(1, body, 0));
    EXPECT_EQ(ColorOf(*chip), "10,20,30,0") << "already of the working type: not converted";
    EXPECT_EQ(converter.calls.size(), 1u);
    EXPECT_EQ(name->GetTextUTF8(), "Azul");
}

TEST_F(LayoutFillData, KeysActOnlyForTheirTypeAndIgnoreCase)
{
    // The keys are written in mixed case on purpose. The first field has a matching name but type
    // 8, which that key does not serve.
    auto layout =
        Parse("<BODY <FIELD NAME=\"Name\" TYPE=\"8\" STRING=\"old\"><FIELD NAME=\"visible\" TYPE=\"2\">"
              "<FIELD NAME=\"OPACITY\" TYPE=\"8\"><TEXT STRING=\"label\">>");
    CLayoutBody* body = layout->GetBody();
    ASSERT_EQ(body->GetChildCount(), 4);
    CSeparationItem& item = *Separation(0, "", 1).GetSepItem(0);
    item.SetName("Rojo");
    item.SetOpacity(77);
    item.SetEnabled(true);
    CountingSource source(&separation);
    // Succeeds although two of the four children receive nothing: a child whose key or type does
    // not match is passed over and does not end the walk.
    ASSERT_TRUE(source.FillContainer(0, body, 0));
    EXPECT_EQ(source.calls, 4) << "the TEXT child is handed over too";
    auto field = [&](int i) { return static_cast<CLayoutFieldItem*>(body->GetChild(i)); };
    EXPECT_EQ(field(0)->GetLong(), 0) << "Name serves only type 19; the field was cleared";
    EXPECT_TRUE(field(1)->GetBoolean());
    EXPECT_EQ(field(2)->GetLong(), 77);
    EXPECT_EQ(static_cast<CLayoutTextItem*>(body->GetChild(3))->GetTextUTF8(), "label");

    field(1)->SetBoolean(false);
    field(2)->SetLong(12);
    // Direction 1 carries the elements' values into the item. The walk must not clear the fields
    // first here, or the 12 set above would be lost before it was read. The name stays "Rojo"
    // because its field has type 8 in this direction too.
    ASSERT_TRUE(source.FillContainer(0, body, 1));
    EXPECT_FALSE(item.IsEnabled());
    EXPECT_EQ(item.GetOpacity(), 12);
    EXPECT_EQ(item.Name(), "Rojo");
}

TEST_F(LayoutFillData, StoringConvertsOnlyAColourOfAnotherTypeOrProfile)
{
    auto layout = Parse(kSeparacion);
    CLayoutBody* body = layout->GetBody();
    auto* chip = static_cast<CLayoutFilterColorItem*>(body->GetChild(0));
    static_cast<CLayoutFieldItem*>(body->GetChild(1))->SetCString("Nuevo");
    // The working space is 2 with profile "Coated"; every colour stored into the item has to end
    // up in that pair.
    CSeparationItem& item = *Separation(2, "Coated", 1).GetSepItem(0);
    CLayoutFillFromSeparation source(&separation);
    converter.calls.clear();
    const uint8_t cmyk[4] = {9, 8, 7, 6};
    uint8_t stored[4];

    // Space and profile both match the separation's, so the bytes must arrive untouched and
    // without any recorded call.
    chip->SetColor8(cmyk, 2, "Coated", nullptr, nullptr);
    ASSERT_TRUE(source.FillContainer(0, body, 1));
    item.GetColor(stored);
    EXPECT_EQ(std::memcmp(stored, cmyk, 4), 0);
    EXPECT_EQ(item.GetColorType(), 2);
    EXPECT_TRUE(converter.calls.empty());
    EXPECT_EQ(item.Name(), "Nuevo");

    // Each pair differs from the working pair in one half only, first the profile and then the
    // space. Either difference alone must bring about the conversion.
    const std::pair<int16_t, const char*> others[] = {{2, "Uncoated"}, {0, "Coated"}};
    for (const auto& [space, profile] : others) {
        converter.calls.clear();
        chip->SetColor8(cmyk, space, profile, nullptr, nullptr);
        ASSERT_TRUE(source.FillContainer(0, body, 1));
        item.GetColor(stored);
        // The 1 is the first byte of the converter's fixed answer, so the converted colour was
        // stored and not the chip's own 9.
        EXPECT_EQ(stored[0], 1) << profile;
        EXPECT_EQ(item.GetColorType(), 2);
        ASSERT_EQ(converter.calls.size(), 1u);
        EXPECT_EQ(converter.calls[0].fromProfile, profile);
        EXPECT_EQ(converter.calls[0].toProfile, "Coated");
    }
}

TEST_F(LayoutFillData, GradientsTravelAsTheItemsRampAndMarks)
{
    auto layout = Parse("<BODY <GRADIENT NAME=\"ColorBase\">>");
    auto* gradient = static_cast<CLayoutGradientItem*>(layout->GetBody()->GetChild(0));
    ASSERT_NE(gradient, nullptr);
    // A gradient fresh from the template has type 135, depth 32 with space index 0. After the fill
    // below it is 107, the same space at depth 8.
    EXPECT_EQ(gradient->GetFieldType(), 135);
    CSeparationItem& item = *Separation(0, "", 1).GetSepItem(0);
    const uint8_t green[4] = {0, 200, 0, 0};
    item.SetColor(green, 0);
    CLayoutFillFromSeparation source(&separation);
    ASSERT_TRUE(source.FillContainer(0, layout->GetBody(), 0));
    std::vector<uint8_t> data(kLayoutGradient8Bytes);
    int16_t space = -1;
    char name[256];
    gradient->GetGradient8(data.data(), space, name, sizeof name);
    EXPECT_EQ(std::memcmp(data.data(), item.GetColorData(), data.size()), 0);
    EXPECT_EQ(gradient->GetFieldType(), 107);

    // Changes one byte of the ramp, so the store has something to carry that the item does not
    // hold yet.
    data[4] = 99;
    gradient->SetGradient8(data.data(), 0, nullptr);
    // Copied out before the store, because the item's block is written in place and a pointer
    // would only compare it with itself. The block is longer than the gradient data, and the store
    // may write no more than kLayoutGradient8Bytes.
    const std::vector<uint8_t> tail(item.GetColorData() + kLayoutGradient8Bytes,
                                    item.GetColorData() + CSeparationItem::kColorBlockSize);
    ASSERT_TRUE(source.FillContainer(0, layout->GetBody(), 1));
    EXPECT_EQ(item.GetColorData()[4], 99);
    EXPECT_EQ(std::memcmp(item.GetColorData() + kLayoutGradient8Bytes, tail.data(), tail.size()), 0)
        << "the block's reserved tail stays";
}

TEST_F(LayoutFillData, ARecordPastTheEndStopsAtTheFirstChildAfterClearingIt)
{
    auto layout = Parse(kSeparacion);
    CLayoutBody* body = layout->GetBody();
    auto* name = static_cast<CLayoutFieldItem*>(body->GetChild(1));
    auto* chip = static_cast<CLayoutFilterColorItem*>(body->GetChild(0));
    const uint8_t red[4] = {255, 0, 0, 0};
    // A red chip and a filled name let the checks tell a cleared element from one the walk never
    // reached.
    chip->SetColor8(red, 0, nullptr, nullptr, nullptr);
    name->SetCString("kept");
    Separation(0, "", 1);
    CountingSource source(&separation);
    // There is one item, so record 1 is the first position past the end. Each child is cleared and
    // then handed to the source before the next is touched, so a refusal at the chip leaves the
    // name alone.
    EXPECT_FALSE(source.FillContainer(1, body, 0));
    EXPECT_EQ(source.calls, 1);
    EXPECT_EQ(ColorOf(*chip), "255,255,255,0") << "cleared before the source refused";
    // Clearing resets the type as well: 128 is depth 32 with space index 0.
    EXPECT_EQ(chip->GetFieldType(), 128);
    EXPECT_EQ(name->GetTextUTF8(), "kept");
    EXPECT_FALSE(source.FillContainer(0, nullptr, 0));
    CLayoutFillFromSeparation none;
    EXPECT_FALSE(none.FillContainer(0, body, 0));

    name->SetCString("x");
    // Clearing alone needs no valid record and never asks the source for data.
    source.ClearContainer(body);
    EXPECT_EQ(name->GetTextUTF8(), "");
}

TEST_F(LayoutFillData, FiltersOfASeparationItemByPosition)
{
    auto layout = Parse("<BODY <FIELD NAME=\"enable\" TYPE=\"2\"><FIELD NAME=\"Name\">>");
    CLayoutBody* body = layout->GetBody();
    CSeparationItem item(&controller, nullptr);
    CSeparationFilter* first = item.AddNewFilter(CSepFilterK::kType);
    CSeparationFilter* second = item.AddNewFilter(CSepFilterK::kType);
    ASSERT_TRUE(first && second);
    first->SetName("Negro");
    second->SetName("Fondo");
    second->SetEnabled(false);
    // Here the records are the filters of one separation item, counted from 0, so record 1 is the
    // second filter.
    CLayoutFillFromSepItem source;
    EXPECT_FALSE(source.FillContainer(0, body, 0)) << "no source";
    source.SetSource(&item);
    ASSERT_TRUE(source.FillContainer(1, body, 0));
    auto field = [&](int i) { return static_cast<CLayoutFieldItem*>(body->GetChild(i)); };
    EXPECT_FALSE(field(0)->GetBoolean());
    EXPECT_EQ(field(1)->GetTextUTF8(), "Fondo");
    // Both fields are changed away from what was just shown, so the store below has to write both
    // to pass.
    field(0)->SetBoolean(true);
    field(1)->SetCString("Base");
    ASSERT_TRUE(source.FillContainer(1, body, 1));
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_EQ(second->Name(), "Base");
    EXPECT_FALSE(source.FillContainer(2, body, 0));
}
