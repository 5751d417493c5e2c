/*
 * Exercises the same kind of transfer for NColorationItem records, whose colours are floats and
 * whose methods are text, and the coding of their colour library data. The fixture tests write or
 * hand-fill a container, read it into a target and compare colour, method and opacity. A read
 * prefers a live source named by address and serial, then falls back on the entries. The
 * ColorLibBlob tests leave the container out and run the encoder and decoder directly on blobs,
 * checking field types, cut-off input and a full round trip.
 */
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/extensions/ColorationItemTransfer.h"
#include "framework/extensions/ColorationRecordTransfer.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/extensions/TransferEntries.h"
#include "framework/extensions/tests/coloration/TransferSeeds.h"
#include "framework/filters/ColorationInfoRecords.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

using transfer::Tag;

namespace {

using Floats = std::array<float, 4>;

// Packs four characters with the first in the highest byte, so "fLab" becomes 0x664C6162. It
// serves tags held as plain pointers in the case tables. Going through uint8_t first stops a
// negative char from spreading its sign over the other bytes.
uint32_t TagOf(const char* t)
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
           (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}

// A failed assertion leaves only this helper, so the calling test continues with the record
// missing.
void Put(CDataContainer& c, const char (&tag)[5], const void* data, uint32_t size)
{
    ASSERT_EQ(c.AddRecord(Tag(tag), 0, "test", data, size), 0);
}

// The "(none)" result keeps a missing key apart from one whose value is an empty text.
std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetUtf8() : std::string("(none)");
}

std::string Info(const NColorLibData& data, const char* key, int32_t* kind = nullptr)
{
    // When the entry exists, kind also reports the type it is stored under; a null pointer means
    // the caller does not ask for it.
    NString value;
    return data.GetInfo(NString(key), value, kind) ? value.GetUtf8() : std::string("(none)");
}

// A 4576-byte table whose 256 entries are one colour, stops at 0 and 255.
std::vector<uint8_t> FullGradient(Floats color)
{
    // The colours fill the first 4096 bytes, 256 entries of four 4-byte floats. The bytes from
    // 4096 on hold one mark per level, and only the first and the last are set.
    std::vector<uint8_t> table(4576);
    auto* entries = reinterpret_cast<float*>(table.data());
    for (int level = 0; level < 256; ++level)
        for (int c = 0; c < 4; ++c)
            entries[level * 4 + c] = color[size_t(c)];
    table[4096] = 255;
    table[4096 + 255] = 255;
    return table;
}

class RecordTransfer : public ::testing::Test
{
protected:
    // The coloration receives the raw pointer and the tests never delete the item. Method and
    // opacity are record values, so Text reads them back as strings, "128" for an opacity of 128.
    NColorationItem& NewItem(NColoration& coloration, Floats rgb, const char* method, int opacity)
    {
        auto* item = new NColorationItem(0, nullptr);
        coloration.AddItem(item, false);
        SetColorationItemColorFloat(*item, rgb.data(), 0, "", false, false);
        item->SetCString("Method", method);
        item->SetInt("Opacity", opacity);
        return *item;
    }

    static Floats ColorOf(NColoration& coloration, NColorationItem& item, int16_t& mode)
    {
        Floats color{};
        std::string profile;
        bool inks = false;
        GetColorationItemColorFloat(&coloration, item, color.data(), mode, profile, inks, false);
        return color;
    }

    // Compares the mode exactly and the first three components within 0.01; the fourth is not
    // checked. The start value -1 keeps a mode that was never filled in from passing as mode 0.
    static void ExpectColor(NColoration& coloration, NColorationItem& item, int16_t mode, Floats want)
    {
        int16_t got = -1;
        const Floats color = ColorOf(coloration, item, got);
        EXPECT_EQ(got, mode);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(color[c], want[c], 0.01) << "component " << c;
    }

    CNewDataController m_memory;
    NColoration m_coloration{0, nullptr};
};

// A colour without 'cOpt' sets the opacity to 255. The methods "Disable" and "Texture" become
// "Multiply" when a colour arrives, whereas "Pigment" and "Normal" are kept.
TEST_F(RecordTransfer, ContainersSetTheTargetFromTheirEntries)
{
    struct Case
    {
        const char* what;
        std::function<void(CDataContainer&)> fill;
        const char* targetMethod;
        int16_t mode;
        Floats color;
        const char* method;
        int opacity;
        int32_t flags;
    };
    // A flat colour takes 16 bytes here, four floats, where the other item type uses four single
    // bytes.
    const Floats lab{60, 20, -30, 0};
    const Case cases[] = {
        {"only a flat Lab colour", [&](CDataContainer& c) { Put(c, "fLab", lab.data(), 16); }, "Disable", 3,
         lab, "Multiply", 255, 0},
        {"a flat colour keeps an enabled method", [&](CDataContainer& c) { Put(c, "fLab", lab.data(), 16); },
         "Pigment", 3, lab, "Pigment", 255, 0},
        {"RGB and CMY gradients: RGB wins",
         [](CDataContainer& c) {
             // CMY goes in first, so the RGB result cannot come from the order of the records.
             const auto cmy = FullGradient({0.1f, 0.2f, 0.3f, 0.4f}),
                        rgb = FullGradient({0.25f, 0.5f, 0.75f, 0});
             Put(c, "gCMY", cmy.data(), 4576);
             Put(c, "gRGB", rgb.data(), 4576);
             const int32_t opacity = 90;
             Put(c, "cOpt", &opacity, 4);
         },
         "Texture",
         0,
         {0.25f, 0.5f, 0.75f, 0},
         "Multiply",
         90,
         0},
        {"a framework-sized gradient is not the record's",
         [&](CDataContainer& c) {
             // A gradient of this record has 4576 bytes. One of 1504 is passed over, so the flat
             // Lab colour decides.
             const std::vector<uint8_t> small(1504);
             Put(c, "gRGB", small.data(), 1504);
             Put(c, "fLab", lab.data(), 16);
         },
         "Disable", 3, lab, "Multiply", 255, 0},
        {"a dead or foreign address is ignored",
         [&](CDataContainer& c) {
             // The same made-up number stands under all three address tags with no serial, so none
             // of them may be followed.
             const uint64_t address = 0x1000;
             Put(c, "fvOb", &address, 8);
             Put(c, "gPTR", &address, 8);
             Put(c, "cPTR", &address, 8);
             Put(c, "fLab", lab.data(), 16);
         },
         "Disable", 3, lab, "Multiply", 255, 0},
        {"transparency read as opacity",
         [](CDataContainer& c) {
             // The flag makes 'gPrL' count instead of 'cOpt': 255 - 55 = 200. The grey of the
             // target stays because no colour is in the container.
             const int32_t transparency = 55, opacity = 10;
             Put(c, "gPrL", &transparency, 4);
             Put(c, "cOpt", &opacity, 4);
         },
         "Normal",
         0,
         {0.5f, 0.5f, 0.5f, 0},
         "Normal",
         200,
         transfer::kOpacityAsTransparency},
        {"a transparency beyond the range is held",
         [](CDataContainer& c) {
             // Subtracting this value from 255 would overflow a 32-bit integer, so it has to be
             // limited first. Held at 0, it gives opacity 255.
             const int32_t transparency = INT32_MIN;
             Put(c, "gPrL", &transparency, 4);
         },
         "Normal",
         0,
         {0.5f, 0.5f, 0.5f, 0},
         "Normal",
         255,
         transfer::kOpacityAsTransparency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataContainer container(&m_memory);
        c.fill(container);
        KeepAsSeed(container, std::string("record-case-") + std::to_string(&c - cases));
        // Grey and opacity 20 mark an untouched target; the cases without a colour expect the grey
        // to remain.
        NColorationItem& target = NewItem(m_coloration, {0.5f, 0.5f, 0.5f, 0}, c.targetMethod, 20);
        EXPECT_TRUE(CanReadColorationItem(container));
        EXPECT_EQ(ReadColorationItem(target, container, c.flags), 0);
        ExpectColor(m_coloration, target, c.mode, c.color);
        EXPECT_EQ(Text(target, "Method"), c.method);
        EXPECT_EQ(Text(target, "Opacity"), std::to_string(c.opacity));
    }
}

// The method decides the kind: a "Texture" item writes its path and none of the colour entries.
// The transparency flag leaves out the library blob even though the item has a name to put in it.
TEST_F(RecordTransfer, WritingPutsTheEntriesOfTheItemsKind)
{
    NColorationItem& plain = NewItem(m_coloration, {1, 0, 0, 0}, "Multiply", 128);
    plain.GetColorLibData().SetInfo(NString("Name"), NString("Gold"), 19);
    NColorationItem& textured = NewItem(m_coloration, {0, 0, 0, 0}, "Texture", 255);
    textured.GetTexture().SetCString("Path", "/tmp/texture.tif");
    // Never added to a coloration, which is why writing it fails with -1 and adds no 'fvOb'.
    NColorationItem orphan;

    struct Case
    {
        const char* what;
        NColorationItem* item;
        int32_t flags;
        int16_t status;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"a coloured item", &plain, 0, 0, {"fvOb", "gXML", "gRGB", "fvPf", "cOpt", "fvBO"}, {"path", "fIkL"}},
        {"without the library blob",
         &plain,
         transfer::kOpacityAsTransparency,
         0,
         {"fvOb", "gRGB", "cOpt"},
         {"fvBO"}},
        {"a texture item", &textured, 0, 0, {"fvOb", "path"}, {"gXML", "gRGB", "cOpt", "fvBO"}},
        {"an item without a coloration", &orphan, 0, -1, {}, {"fvOb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataContainer container(&m_memory);
        EXPECT_EQ(WriteColorationItem(*c.item, container, c.flags), c.status);
        for (const char* tag : c.present)
            EXPECT_TRUE(transfer::Has(container, TagOf(tag))) << tag;
        for (const char* tag : c.absent)
            EXPECT_FALSE(transfer::Has(container, TagOf(tag))) << tag;
        KeepAsSeed(container, std::string("record-written-") + std::to_string(&c - cases));
    }
    CDataContainer container(&m_memory);
    EXPECT_EQ(ReadColorationItem(orphan, container, 0), -1);
}

// The live source shows as opacity 66 and method "Pigment", the entries as 77 and "Multiply". The
// library code "871" has to arrive by both routes.
TEST_F(RecordTransfer, ALiveSourceIsCopiedAndItsEntriesServeAfterItIsGone)
{
    NColorationItem& target = NewItem(m_coloration, {0, 0, 0, 0}, "Disable", 255);
    CDataContainer container(&m_memory);
    NColoration other(0, nullptr);
    NColorationItem& source = NewItem(other, {0.2f, 0.4f, 0.6f, 0}, "Pigment", 77);
    source.GetColorLibData().SetInfo(NString("Code"), NString("871"), 19);
    ASSERT_EQ(WriteColorationItem(source, container, 0), 0);
    KeepAsSeed(container, "record-live");
    // The source changes after writing: a live source is read, not the entries.
    source.SetInt("Opacity", 66);
    ASSERT_EQ(ReadColorationItem(target, container, 0), 0);
    ExpectColor(m_coloration, target, 0, {0.2f, 0.4f, 0.6f, 0});
    EXPECT_EQ(Text(target, "Opacity"), "66");
    EXPECT_EQ(Text(target, "Method"), "Pigment") << "a disabled target takes the source's method";
    EXPECT_EQ(Info(target.GetColorLibData(), "Code"), "871");

    // 'gPTR' names the gradient of a live item with that item's serial beside it; the
    // address alone names none, and the container's colour serves.
    const uint64_t gradient = reinterpret_cast<uintptr_t>(&source.GetGradient());
    // The serial written beside 'fvOb' is that of the source item, so it can also vouch for the
    // gradient address when put under 'gPSn'.
    uint64_t serial = 0;
    uint32_t length = sizeof serial;
    ASSERT_EQ(container.GetRecordData(Tag("fvSn"), 0, 1, &serial, &length), 0);
    const Floats lab{60, 20, -30, 0};
    // The two possible colours differ in mode as well: the gradient of the source gives mode 0,
    // the flat Lab colour mode 3. 'fLab' is present each time, so a refused address still leaves a
    // colour to read.
    auto readGradient = [&](bool withSerial) -> NColorationItem& {
        CDataContainer named(&m_memory);
        Put(named, "gPTR", &gradient, 8);
        if (withSerial)
            Put(named, "gPSn", &serial, 8);
        Put(named, "fLab", lab.data(), 16);
        NColorationItem& item = NewItem(m_coloration, {0, 0, 0, 0}, "Normal", 255);
        EXPECT_EQ(ReadColorationItem(item, named, 0), 0);
        return item;
    };
    ExpectColor(m_coloration, readGradient(true), 0, {0.2f, 0.4f, 0.6f, 0});
    ExpectColor(m_coloration, readGradient(false), 3, lab);

    // The source is gone and the next item is made at its address, which is only a
    // number now.
    source.~NColorationItem();
    // Reusing the storage makes the old address lead to a live item again. Colour 0.9 or opacity 5
    // in a target would mean that the address was trusted without comparing the serial.
    auto* successor = new (&source) NColorationItem(0, &other);
    SetColorationItemColorFloat(*successor, Floats{0.9f, 0.9f, 0.9f, 0}.data(), 0, "", false, false);
    successor->SetInt("Opacity", 5);
    // The address and serial are those that worked before; the serial now belongs to no living
    // item, so the Lab colour is used.
    ExpectColor(m_coloration, readGradient(true), 3, lab);
    NColorationItem& second = NewItem(m_coloration, {0, 0, 0, 0}, "Disable", 1);
    ASSERT_EQ(ReadColorationItem(second, container, 0), 0);
    ExpectColor(m_coloration, second, 0, {0.2f, 0.4f, 0.6f, 0});
    EXPECT_EQ(Text(second, "Opacity"), "77");
    EXPECT_EQ(Text(second, "Method"), "Multiply");
    EXPECT_EQ(Info(second.GetColorLibData(), "Code"), "871");
    EXPECT_EQ(Info(second.GetColorLibData(), "Channel"), "(none)") << "the blob's own fields stay out";
    EXPECT_EQ(Info(second.GetColorLibData(), "Color"), "(none)");

    CDataContainer without(&m_memory);
    const Floats red{1, 0, 0, 0};
    Put(without, "fRGB", red.data(), 16);
    ASSERT_EQ(ReadColorationItem(second, without, 0), 0);
    EXPECT_EQ(second.GetColorLibData().GetCount(), 0u) << "no blob clears the library data";
}

// The view passes drops on to items by position. Item 0 keeps opacity 40 and method "Disable",
// which a read from its own entries would have turned into "Multiply".
TEST_F(RecordTransfer, DroppingAnItemOnItselfChangesNothingThroughTheView)
{
    NewItem(m_coloration, {0.1f, 0.1f, 0.1f, 0}, "Disable", 40);
    NewItem(m_coloration, {0.9f, 0.9f, 0.9f, 0}, "Normal", 80);
    NColorationMarked marked(&m_coloration);
    CDataContainer drag(&m_memory);
    ASSERT_EQ(marked.AddDragData(0, drag), 0);
    EXPECT_TRUE(marked.CanAcceptDrop(0, drag, 0));
    EXPECT_EQ(marked.ReceiveDrop(0, drag, 0), 0);
    EXPECT_EQ(Text(*m_coloration.GetItemAt(0), "Opacity"), "40");
    EXPECT_EQ(Text(*m_coloration.GetItemAt(0), "Method"), "Disable");
    // Only the colour of item 0 is checked to arrive; the enabled method "Normal" stays.
    EXPECT_EQ(marked.ReceiveDrop(1, drag, 0), 0);
    ExpectColor(m_coloration, *m_coloration.GetItemAt(1), 0, {0.1f, 0.1f, 0.1f, 0});
    EXPECT_EQ(Text(*m_coloration.GetItemAt(1), "Method"), "Normal");
    // Position 9 is past the two items, and both calls still report 0.
    EXPECT_EQ(marked.AddDragData(9, drag), 0);
    EXPECT_EQ(marked.ReceiveDrop(9, drag, 0), 0);

    CDataContainer other(&m_memory);
    EXPECT_FALSE(marked.CanAcceptDrop(0, other, 0));
    const char xml[] = "<Gradient/>";
    Put(other, "gXML", xml, sizeof xml);
    EXPECT_TRUE(marked.CanAcceptDrop(0, other, 0));
    // The container was accepted just above, so the refusal comes from the missing coloration
    // alone.
    EXPECT_FALSE(NColorationMarked(nullptr).CanAcceptDrop(0, other, 0));
}

// A blob of fields as the writer lays them out.
std::vector<uint8_t> Blob(const std::vector<std::tuple<uint8_t, std::string, std::string>>& fields)
{
    // The order matters: the block is started, the fields are appended and FinishInfoBlock comes
    // last, once no more bytes will be added.
    std::string block = NewInfoBlock();
    for (const auto& [type, name, data] : fields)
        AppendInfoRecord(block, type, name, data.data(), static_cast<uint32_t>(data.size()));
    FinishInfoBlock(block);
    return std::vector<uint8_t>(block.begin(), block.end());
}

// Each case decodes a blob with a single field. Old type 6 is stored as 8, and type 10 is told
// apart by length: 8 bytes make a number, 5 bytes a text of type 19. A gradient is skipped only
// when type, name and size all match.
TEST(ColorLibBlob, FieldsAreRenumberedSkippedAndStored)
{
    struct Case
    {
        const char* what;
        uint8_t type;
        std::string name;
        std::string data;
        std::string suffix;
        std::string value; // "(none)": not stored
        int32_t kind;
    };
    // The explicit length keeps the last zero byte, at which a plain literal would end. The bytes
    // are 0x11170 in little-endian order, which is 70000.
    const std::string le70000("\x70\x11\x01\x00", 4);
    const Case cases[] = {
        {"old type 6 of 2 bytes is a 32-bit number", 6, "Count", std::string("\x05\x00", 2), "", "", 8},
        {"old type 6 of 4 bytes", 6, "Count", le70000, "", "70000", 8},
        {"a framework gradient of its size is skipped", 107, "Gradient", std::string(1504, '\0'), "",
         "(none)", 0},
        {"the same type under another name is kept", 107, "Ramp", std::string(1504, '\0'), "", "", 107},
        {"a gradient of another size is kept", 107, "Gradient", std::string(10, '\0'), "", "", 107},
        {"the profile field is skipped", 90, "Profile", std::string(256, '\0'), "", "(none)", 0},
        {"type 10 of 8 bytes is a number", 10, "Big", le70000 + std::string(4, '\0'), "", "70000", 10},
        {"old type 10 of 5 bytes is text", 10, "Book", std::string("Gold\0", 5), "", "Gold", 19},
        {"a name takes the suffix", 19, "Name", std::string("Gold\0", 5), "copy", "Gold-copy", 19},
        {"other texts do not", 19, "Code", std::string("871\0", 4), "copy", "871", 19},
        {"a boolean", 2, "Metallic", std::string("\x01", 1), "", "Y", 2},
        {"a short number is empty", 4, "Level", std::string("\x01", 1), "", "", 4},
        {"a signed 16-bit number", 4, "Level", std::string("\xFE\xFF", 2), "", "-2", 4},
        {"a double with two decimals", 13, "Density", std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8), "",
         "1.50", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto blob = Blob({{c.type, c.name, c.data}});
        NColorLibData target;
        // Decoding must succeed even when its only field is skipped; a skipped field is not an
        // error.
        ASSERT_TRUE(DecodeColorLibData(blob.data(), blob.size(), c.suffix, target));
        int32_t kind = 0;
        EXPECT_EQ(Info(target, c.name.c_str(), &kind), c.value);
        // A field that was not stored has no type to compare.
        if (c.value != "(none)") {
            EXPECT_EQ(kind, c.kind);
        }
    }
}

// The decoder has to check all lengths before it stores anything. With a cut inside "Code", the
// "Name" field is still complete, and storing it early would raise the count from 1 to 2.
TEST(ColorLibBlob, ABlobWhoseLengthsDoNotHoldChangesNothing)
{
    const auto whole = Blob({{19, "Name", std::string("Gold\0", 5)}, {19, "Code", std::string("1\0", 2)}});
    NColorLibData target;
    target.SetInfo(NString("Kept"), NString("yes"), 19);
    // Runs from an empty blob to one that lacks just its last byte, so each boundary inside and
    // between the fields is hit.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        // A total length that claims the whole blob.
        EXPECT_FALSE(DecodeColorLibData(bytes.data(), bytes.size(), {}, target));
    }
    EXPECT_EQ(target.GetCount(), 1u);
    EXPECT_FALSE(DecodeColorLibData(nullptr, 0, {}, target));
}

TEST(ColorLibBlob, AnItemsEntriesSurviveTheBlob)
{
    NColoration coloration(0, nullptr);
    auto* item = new NColorationItem(0, nullptr);
    coloration.AddItem(item, false);
    item->SetCString("ChannelName", "Spot 1");
    // Covers texts, a boolean, signed and unsigned numbers and a double. The values are already in
    // the form the decoder produces, such as "1.50" with two decimals, so they can be compared as
    // text.
    const std::vector<std::tuple<const char*, const char*, int32_t>> entries = {
        {"Name", "Gold 871", 19}, {"Metallic", "Y", 2}, {"Level", "-12", 4},   {"Steps", "65000", 5},
        {"Count", "70000", 8},    {"Id", "-5", 9},      {"Big", "123456", 10}, {"Density", "1.50", 13},
    };
    for (const auto& [key, value, kind] : entries)
        item->GetColorLibData().SetInfo(NString(key), NString(value), kind);
    // Takes the whole item rather than its library data, since the blob also carries the colour,
    // gradient, profile and channel name.
    const std::vector<uint8_t> blob = EncodeColorLibData(*item);
    std::vector<ColorationInfoRecord> fields;
    ASSERT_EQ(ReadInfoRecords(blob.data(), blob.size(), fields), 0);
    // Eight entries and four fields of the item make 12. The assertion also has to come before
    // fields.back(), which needs a list that is not empty.
    ASSERT_EQ(fields.size(), entries.size() + 4) << "the entries, Color, Gradient, Profile, Channel";
    EXPECT_EQ(fields.back().key, "Channel");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fields.back().data)), "Spot 1");
    // The channel field has a fixed length: "Spot 1" and its terminator would need only 7 bytes.
    EXPECT_EQ(fields.back().length, 33u);

    NColorLibData back;
    ASSERT_TRUE(DecodeColorLibData(blob.data(), blob.size(), {}, back));
    for (const auto& [key, value, kind] : entries) {
        int32_t got = 0;
        EXPECT_EQ(Info(back, key, &got), value) << key;
        EXPECT_EQ(got, kind) << key;
    }
    // Equality shows that the four added fields were left out on decoding; otherwise a second
    // encoding would carry them twice.
    EXPECT_EQ(back.GetCount(), entries.size());
}

} // namespace
