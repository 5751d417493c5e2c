/*
 * Exercises the transfer of coloration items through a CDataContainer: records are written from an
 * item or put in by hand, then read into a target item. A read has two routes, a live source found
 * by its address and serial, or else the entries in the container. The tests give these routes
 * different opacities and methods, so the result shows which one was taken. The fixture supplies
 * the targets and the memory for the containers. Ink levels are checked both on their own,
 * reordered and mixed into a preview, and as part of a transfer.
 */
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/TColorationGradient.h"
#include "framework/extensions/CColorationMarked.h"
#include "framework/extensions/ColorationItemTransfer.h"
#include "framework/extensions/tests/coloration/TransferSeeds.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

using transfer::Tag;

namespace {

using Color = std::array<uint8_t, 4>;

// Reads entry 0 alone, which stands for the whole gradient only while the item holds a flat
// colour.
Color FirstColor(const CColorationItem& item)
{
    Color c{};
    std::memcpy(c.data(), item.GetGradient()->entries[0], 4);
    return c;
}

// ASSERT_EQ returns from this helper alone, so a failed add is reported while the calling test
// goes on. The array reference accepts a four-character literal with its terminator and rejects
// other lengths at compile time.
void Put(CDataContainer& c, const char (&tag)[5], const void* data, uint32_t size)
{
    ASSERT_EQ(c.AddRecord(Tag(tag), 0, "test", data, size), 0);
}

TColorationGradient Flat(Color color)
{
    // Value initialisation zeroes whatever the struct holds besides its entries, so no field
    // enters a container unset.
    TColorationGradient g{};
    for (auto& e : g.entries)
        std::memcpy(e, color.data(), 4);
    return g;
}

class ItemTransfer : public ::testing::Test
{
protected:
    // Gives the target known starting values, chosen by a test to differ from what it expects. An
    // opacity of 20 that is still there after a read, for instance, shows that the read did not
    // set it.
    CColorationItem& NewItem(Color color, int16_t method, int16_t opacity)
    {
        CColorationItem* item = m_coloration.AddItem(nullptr);
        item->SetColor(color.data(), 0, "", true);
        item->SetMethod(method);
        item->SetOpacity(opacity);
        return *item;
    }

    // Must stay declared before m_coloration, which takes its address on construction. Members are
    // destroyed in reverse order, so the controller also outlives the coloration.
    CNewDataController m_memory;
    CColoration m_coloration{&m_memory, nullptr, 0, "", NPath()};
};

// The expected values spell out how entries set a target: a colour without 'cOpt' brings opacity
// 255, and a target of method 1 ends with 3. Method 7 is kept, while method 6 gives way to 3 when
// a gradient arrives.
TEST_F(ItemTransfer, ContainersSetTheTargetFromTheirEntries)
{
    struct Case
    {
        const char* what;
        std::function<void(CDataContainer&)> fill;
        int16_t targetMethod;
        int16_t space;
        Color color;
        int16_t method;
        int16_t opacity;
    };
    const Color lab{200, 100, 150, 0};
    const Case cases[] = {
        {"only a flat Lab colour", [&](CDataContainer& c) { Put(c, "fLab", lab.data(), 4); }, 1, 3, lab, 3,
         255},
        {"a flat colour keeps an enabled method", [&](CDataContainer& c) { Put(c, "fLab", lab.data(), 4); },
         7, 3, lab, 7, 255},
        {"RGB and CMY gradients: RGB wins",
         [](CDataContainer& c) {
             // CMY is added first, so a reader that took the first gradient it met would yield {1,
             // 2, 3, 4} instead of {9, 8, 7, 0}.
             const TColorationGradient cmy = Flat({1, 2, 3, 4}), rgb = Flat({9, 8, 7, 0});
             Put(c, "gCMY", &cmy, sizeof cmy);
             Put(c, "gRGB", &rgb, sizeof rgb);
             const int32_t opacity = 90;
             Put(c, "cOpt", &opacity, 4);
         },
         6,
         0,
         {9, 8, 7, 0},
         3,
         90},
        {"a gradient of the wrong size is not one",
         [&](CDataContainer& c) {
             // The size decides whether the entry counts as a gradient. These 100 bytes are passed
             // over, and the flat Lab colour sets the target instead of zeros.
             const uint8_t cut[100] = {};
             Put(c, "gRGB", cut, sizeof cut);
             Put(c, "fLab", lab.data(), 4);
         },
         1, 3, lab, 3, 255},
        {"a dead or foreign address is ignored",
         [&](CDataContainer& c) {
             // The number comes from no item and has no serial beside it, so the reader must not
             // follow it and has to go on to 'fLab'.
             const uint64_t address = 0x1000;
             Put(c, "fvOb", &address, 8);
             Put(c, "fLab", lab.data(), 4);
         },
         1, 3, lab, 3, 255},
        {"transparency read as opacity",
         [](CDataContainer& c) {
             // Transparency wins over the opacity beside it: 255 - 55 = 200, and the 10 is not
             // used. With no colour among the entries, the target keeps its colour and method.
             const int32_t transparency = 55, opacity = 10;
             Put(c, "gPrL", &transparency, 4);
             Put(c, "cOpt", &opacity, 4);
         },
         7,
         0,
         {50, 60, 70, 0},
         7,
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataContainer container(&m_memory);
        c.fill(container);
        // The pointer difference is the index of the case, so the names run from case-0 to case-5
        // and change when cases are reordered.
        KeepAsSeed(container, std::string("case-") + std::to_string(&c - cases));
        CColorationItem& target = NewItem({50, 60, 70, 0}, c.targetMethod, 20);
        EXPECT_TRUE(CanReadCColorationItem(container));
        // The flag is derived from the expected opacity, so any new case that expects 200 is also
        // read with transparency.
        const int32_t flags = c.opacity == 200 ? transfer::kOpacityAsTransparency : 0;
        EXPECT_EQ(ReadCColorationItem(target, container, flags), 0);
        EXPECT_EQ(target.GetColorSpace(), c.space);
        EXPECT_EQ(FirstColor(target), c.color);
        EXPECT_EQ(target.GetMethod(), c.method);
        EXPECT_EQ(target.GetOpacity(), c.opacity);
    }
}

// Two values tell the routes apart. The live source gives opacity 66 and method 4; the entries
// give the opacity at the time of writing, 77, and method 3 for a disabled target.
TEST_F(ItemTransfer, ASourceInThisProcessIsCopiedWhileItLivesAndItsEntriesServeAfter)
{
    CColorationItem& target = NewItem({0, 0, 0, 0}, 1, 255);
    CDataContainer container(&m_memory);
    CColoration other(&m_memory, nullptr, 0, "", NPath());
    CColorationItem* source = other.AddItem(nullptr);
    source->SetColor(std::array<uint8_t, 4>{10, 20, 30, 0}.data(), 0, "", true);
    source->SetMethod(4);
    source->SetOpacity(77);
    ASSERT_EQ(WriteCColorationItem(*source, container, 0), 0);
    KeepAsSeed(container, "written");
    // The same source changes after writing: a live source is read, not the entries.
    source->SetOpacity(66);
    ASSERT_EQ(ReadCColorationItem(target, container, 0), 0);
    EXPECT_EQ(FirstColor(target), (Color{10, 20, 30, 0}));
    EXPECT_EQ(target.GetOpacity(), 66);
    EXPECT_EQ(target.GetMethod(), 4) << "a disabled target takes the source's method";

    auto expectEntries = [&](CDataContainer& from) {
        CColorationItem& second = NewItem({0, 0, 0, 0}, 1, 1);
        ASSERT_EQ(ReadCColorationItem(second, from, 0), 0);
        EXPECT_EQ(FirstColor(second), (Color{10, 20, 30, 0}));
        EXPECT_EQ(second.GetOpacity(), 77);
        EXPECT_EQ(second.GetMethod(), 3);
    };
    // The address without its serial (a peer that sends only the address), or with
    // another, does not name the live source.
    const struct
    {
        const char* what;
        bool keep;
        uint64_t change;
    } names[] = {{"the address alone", false, 0}, {"another serial", true, 1}};
    for (const auto& name : names) {
        SCOPED_TRACE(name.what);
        CDataContainer copy(&m_memory);
        // The previous round left 66, so 77 is restored before writing and replaced right after
        // it. Otherwise the entries and the live source would agree and the check would prove
        // nothing.
        source->SetOpacity(77);
        ASSERT_EQ(WriteCColorationItem(*source, copy, 0), 0);
        source->SetOpacity(66);
        uint64_t serial = 0;
        uint32_t length = sizeof serial;
        ASSERT_EQ(copy.GetRecordData(Tag("fvSn"), 0, 1, &serial, &length), 0);
        // Adding 1 gives a serial that no longer matches the source. In the first round the change
        // is 0 and the record is removed anyway.
        serial += name.change;
        ASSERT_EQ(name.keep ? copy.ReplaceRecord(Tag("fvSn"), 0, "Serial", &serial, 8, 1)
                            : copy.RemoveRecord(Tag("fvSn"), 0, 1),
                  0);
        expectEntries(copy);
    }

    // The source is gone and the next item is made at its address, which is only a
    // number now.
    source->~CColorationItem();
    // The address in the container now leads to a live item, and only the serial tells it from the
    // old one. Reading the successor by mistake would show colour 90 and opacity 5.
    CColorationItem* successor = new (source) CColorationItem(&m_memory, 0, nullptr, &other, NPath());
    successor->SetColor(std::array<uint8_t, 4>{90, 90, 90, 0}.data(), 0, "", true);
    successor->SetOpacity(5);
    expectEntries(container);
}

TEST_F(ItemTransfer, ColourLibraryDataComesWithTheColourOrGoes)
{
    CColorationItem& source = NewItem({1, 2, 3, 0}, 3, 255);
    // The length 9 counts the eight characters and the terminator, which nameOf needs because it
    // builds its string up to the first zero byte.
    ASSERT_EQ(source.SetInfoRecord("Gold 871\0", 9, "Name", 19), 0);
    CDataContainer written(&m_memory);
    ASSERT_EQ(WriteCColorationItem(source, written, 0), 0);
    // A null address keeps the reader from finding the source, which is still alive, and so forces
    // it to use the entries.
    const uint64_t nobody = 0;
    ASSERT_EQ(written.ReplaceRecord(Tag("fvOb"), 0, "DataObject", &nobody, 8, 1), 0)
        << "as from another process";
    KeepAsSeed(written, "with-library-data");

    auto nameOf = [](const CColorationItem& item) {
        uint32_t length = 0;
        uint8_t type = 0;
        const uint8_t* data = item.FindInfoRecord("Name", length, type);
        return data != nullptr ? std::string(reinterpret_cast<const char*>(data)) : std::string("(none)");
    };
    CColorationItem& target = NewItem({0, 0, 0, 0}, 3, 255);
    ASSERT_EQ(ReadCColorationItem(target, written, 0), 0);
    EXPECT_EQ(nameOf(target), "Gold 871");

    // The target still carries "Gold 871" from the read above. A new colour that brings no library
    // data must clear it, or the name would describe the wrong colour.
    CDataContainer without(&m_memory);
    const Color red{255, 0, 0, 0};
    Put(without, "fRGB", red.data(), 4);
    ASSERT_EQ(ReadCColorationItem(target, without, 0), 0);
    EXPECT_EQ(nameOf(target), "(none)");

    CDataContainer broken(&m_memory);
    Put(broken, "fRGB", red.data(), 4);
    const uint8_t garbage[7] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    Put(broken, "fvBO", garbage, sizeof garbage);
    KeepAsSeed(broken, "broken-library-data");
    // The source serves as the target here because it still has a name to lose. Library data that
    // cannot be read does not fail the transfer: the status is 0 and the old name goes.
    ASSERT_EQ(ReadCColorationItem(source, broken, 0), 0);
    EXPECT_EQ(nameOf(source), "(none)");
}

TEST_F(ItemTransfer, DroppingAnItemOnItselfChangesNothingAndOnlyKnownEntriesCanDrop)
{
    NewItem({5, 5, 5, 0}, 1, 40);
    NewItem({9, 9, 9, 0}, 7, 80);
    CColorationMarked marked(&m_coloration);
    CDataContainer drag(&m_memory);
    ASSERT_EQ(marked.AddDragData(0, drag), 0);
    EXPECT_TRUE(marked.CanAcceptDrop(0, drag, 0));
    EXPECT_EQ(marked.ReceiveDrop(0, drag, 0), 0);
    EXPECT_EQ(m_coloration.GetItemAt(0)->GetOpacity(), 40);
    EXPECT_EQ(m_coloration.GetItemAt(0)->GetMethod(), 1);
    // A drop on another item transfers the colour, but its enabled method 7 stays.
    EXPECT_EQ(marked.ReceiveDrop(1, drag, 0), 0);
    EXPECT_EQ(FirstColor(*m_coloration.GetItemAt(1)), (Color{5, 5, 5, 0}));
    EXPECT_EQ(m_coloration.GetItemAt(1)->GetMethod(), 7);
    // Position 9 lies past the two items; dragging from it and dropping on it both report 0 rather
    // than an error.
    EXPECT_EQ(marked.AddDragData(9, drag), 0);
    EXPECT_EQ(marked.ReceiveDrop(9, drag, 0), 0);

    CDataContainer other(&m_memory);
    EXPECT_FALSE(CanReadCColorationItem(other));
    const int32_t value = 1;
    other.AddRecord(Tag("zzzz"), 0, "x", &value, 4);
    EXPECT_FALSE(CanReadCColorationItem(other));
    // One known tag is enough, even next to an unknown one.
    other.AddRecord(Tag("gPrS"), 0, "x", &value, 4);
    EXPECT_TRUE(CanReadCColorationItem(other));
}

TEST(InkLevels, AreReorderedToTheInkSetAndMixedIntoAPreview)
{
    const uint8_t ids[3] = {7, 2, 9};
    const char names[3][4] = {"C", "M", "Y"};
    const uint8_t colors[3][4] = {{0, 255, 255, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}};
    const TRipInkSet set{3, 0, ids, names, colors};
    struct Case
    {
        const char* what;
        TInkLevelBlock levels;
        std::array<uint8_t, 3> wantLevels;
        Color preview;
    };
    // The count is set apart from the entries, so a case can place entries beyond it. Unused slots
    // hold identifier 0xFF and level 0.
    auto block = [](uint16_t count, std::vector<std::pair<uint8_t, uint8_t>> entries) {
        TInkLevelBlock b{};
        b.count = count;
        for (int k = 0; k < 32; ++k) {
            b.ids[k] = 0xFF;
            b.levels[k] = 0;
        }
        for (size_t k = 0; k < entries.size(); ++k) {
            b.ids[k] = entries[k].first;
            b.levels[k] = entries[k].second;
        }
        return b;
    };
    // Each ink darkens the channels its colour lacks, in proportion to its level. Ink 7 at 128
    // takes red from 255 to 127, and ink 9 at 255 takes blue to 0, which gives {127, 255, 0, 0}.
    const Case cases[] = {
        {"other order", block(2, {{9, 255}, {7, 128}}), {128, 0, 255}, {127, 255, 0, 0}},
        {"entries past the count are not looked at",
         block(1, {{2, 255}, {7, 255}}),
         {0, 255, 0},
         {255, 0, 255, 0}},
        {"an identifier the set lacks is dropped",
         block(2, {{40, 255}, {2, 64}}),
         {0, 64, 0},
         {255, 191, 255, 0}},
        {"no inks: white", block(0, {}), {0, 0, 0}, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TInkLevelBlock ordered = transfer::ReorderInkLevels(c.levels, set);
        // The result has the count of the set, not of the input; inks that the input does not name
        // get level 0.
        EXPECT_EQ(ordered.count, 3);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(ordered.ids[k], ids[k]);
            EXPECT_EQ(ordered.levels[k], c.wantLevels[k]) << k;
        }
        EXPECT_EQ(ordered.ids[3], 0xFF);
        EXPECT_EQ(ordered.levels[3], 0);
        Color preview{};
        transfer::MixInkPreview(ordered, set, preview.data());
        EXPECT_EQ(preview, c.preview);
    }
}

TEST_F(ItemTransfer, InkLevelsTravelAndAreDroppedWhereNoInkSetIsKnown)
{
    CColorationItem& source = NewItem({1, 2, 3, 0}, 3, 255);
    source.SetRipFlag(1);
    TInkLevelBlock levels{};
    levels.count = 1;
    levels.ids[0] = 4;
    levels.levels[0] = 200;
    source.SetInkLevels(levels);
    CDataContainer written(&m_memory);
    ASSERT_EQ(WriteCColorationItem(source, written, 0), 0);
    const uint64_t nobody = 0;
    ASSERT_EQ(written.ReplaceRecord(Tag("fvOb"), 0, "DataObject", &nobody, 8, 1), 0);
    KeepAsSeed(written, "ink-levels");
    unsigned char name[256];
    int32_t size = 0;
    ASSERT_EQ(written.GetRecordInfo(Tag("fIkL"), 0, 1, name, &size), 0);
    // The 66 bytes are a two-byte count, 32 identifiers and 32 levels.
    EXPECT_EQ(size, 66);

    CColorationItem& target = NewItem({0, 0, 0, 0}, 3, 255);
    // Set beforehand, so that the 0 expected below can only come from the read.
    target.SetRipFlag(1);
    ASSERT_EQ(ReadCColorationItem(target, written, 0), 0);
    EXPECT_EQ(target.GetRipFlag(), 0) << "the target's coloration names no ink set";
    EXPECT_EQ(FirstColor(target), (Color{1, 2, 3, 0}));
}

} // namespace
