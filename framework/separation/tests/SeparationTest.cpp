#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationGray.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/SeparationStream.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/RefusedRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Record(const CSeparation& s)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(s.GetStreamSize()), 0xEE);
    int32_t written = -1;
    EXPECT_EQ(s.WriteToStream(bytes.data(), &written), 0);
    EXPECT_EQ(written, s.GetStreamSize());
    return bytes;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

CSeparationItem* AddColored(CSeparation& s, const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    CSeparationItem* item = s.AddItem(nullptr);
    item->SetName(name);
    const uint8_t c[4] = {r, g, b, 0};
    item->SetColor(c, 0);
    return item;
}

std::vector<std::string> Names(const CSeparation& s)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < s.GetCount(); ++i)
        names.push_back(s.GetSepItem(i)->Name());
    return names;
}

// A separation of two items whose second holds one filter of every type.
void FurnishEveryFilter(CSeparation& s, CColorIndexed& palette)
{
    const uint8_t name[] = {5, 'I', 'n', 'k', 's', '1'};
    s.SetName(name);
    AddColored(s, "Navy", 10, 20, 120);
    CSeparationItem* item = AddColored(s, "Rust", 180, 80, 20);
    item->SetContrast(40);
    for (const uint32_t tag :
         {CSepFilterChannel::kType, CSepFilterK::kType, CSepFilterHSB::kType, CSepFilterHSL::kType,
          CSepFilterW::kType, CSepFilterLAB::kType, CSepFilterSeparation::kType, CSepFilterMedian::kType,
          CSepFilterCMY::kType, CSepFilterColorIndexed::kType})
        ASSERT_NE(item->AddNewFilter(tag), nullptr);
    static_cast<CSepFilterSeparation*>(item->GetFilter(6))->SetSourceItem(0);
    auto* cmy = static_cast<CSepFilterCMY*>(item->GetFilter(8));
    cmy->SetCyan(-40);
    cmy->SetYellow(70);
    auto* indexed = static_cast<CSepFilterColorIndexed*>(item->GetFilter(9));
    for (const uint8_t v : {uint8_t(30), uint8_t(90), uint8_t(200)}) {
        const uint8_t c[4] = {v, uint8_t(255 - v), uint8_t(v / 2), 0};
        palette.NewItem(nullptr)->SetColorBytes(c);
    }
    indexed->SetPalette(&palette);
    CColorIndexedItem* chosen = indexed->GetSelectedColors()->NewItem(palette.GetItemAt(1));
    chosen->SetIndex(60);
}

class SeparationTest : public ::testing::Test
{
protected:
    // The record of FurnishEveryFilter's separation and where its two items start.
    struct EveryFilter
    {
        std::vector<uint8_t> record;
        size_t firstItem = 0;
        size_t secondItem = 0;
    };
    EveryFilter EveryFilterRecord()
    {
        CSeparation source(&m_controller);
        CColorIndexed palette(&m_controller);
        FurnishEveryFilter(source, palette);
        const size_t firstItem = CSeparation::kHeaderSize;
        return {Record(source), firstItem,
                firstItem + static_cast<size_t>(source.GetSepItem(0)->GetFlattenedSize())};
    }

    CNewDataController m_controller;
};

TEST_F(SeparationTest, SortByName)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> names;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {"digits weigh by their place in the whole name", {"3B", "A12", "Ink7"}, {"Ink7", "A12", "3B"}},
        {"runs of digits", {"S2", "S10", "S1"}, {"S1", "S2", "S10"}},
        {"a minus sign and a digit sort below names without digits", {"Plain", "-5X"}, {"-5X", "Plain"}},
        {"25 digits do not wrap around",
         {"9999999999999999999999999", "A99"},
         {"A99", "9999999999999999999999999"}},
    };
    for (const Case& c : cases) {
        CSeparation s(&m_controller);
        for (const char* name : c.names)
            AddColored(s, name, 0, 0, 0);
        ASSERT_EQ(s.SortByName(), 0);
        EXPECT_EQ(s.GetSortKey(), 1);
        EXPECT_EQ(Names(s), c.sorted) << c.what;
    }
    CSeparation s(&m_controller);
    AddColored(s, "Red", 0, 0, 0);
    AddColored(s, "Blue", 0, 0, 0);
    s.SortByName();
    EXPECT_EQ(s.Compare(0, 1), 0); // names without digits compare equal
    EXPECT_EQ(s.Compare(0, 7), 0); // a missing item compares equal
    EXPECT_EQ(CSeparation::NameNumber("C12"), 12);
    EXPECT_EQ(CSeparation::NameNumber("1A"), 10);
    EXPECT_EQ(CSeparation::NameNumber("-12"), -12);
    EXPECT_EQ(CSeparation::NameNumber("9999999999999999999999999"), INT64_MAX);
    EXPECT_EQ(CSeparation::NameNumber("-99999999999999999999"), -INT64_MAX);
}

TEST_F(SeparationTest, SortByHueAndLightness)
{
    CSeparation s(&m_controller);
    AddColored(s, "blue", 0, 0, 255);  // hue 170
    AddColored(s, "red", 255, 0, 0);   // hue 0
    AddColored(s, "green", 0, 255, 0); // hue 85
    ASSERT_EQ(s.SortByHue(), 0);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(s.FindItemByHue(85), 1);
    EXPECT_EQ(s.FindItemByHue(86), -1);

    CSeparationGray g(&m_controller);
    AddColored(g, "b", 200, 200, 200);
    AddColored(g, "\xC3\xA9", 50, 50, 50);
    AddColored(g, "B", 120, 120, 120);
    AddColored(g, "a", 121, 121, 121);
    ASSERT_EQ(g.SortByLightness(), 0);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"\xC3\xA9", "B", "a", "b"}));
    ASSERT_EQ(g.SortByName(), 0);
    // Unsigned bytes: 0xC3 after every ASCII letter.
    EXPECT_EQ(Names(g), (std::vector<std::string>{"B", "a", "b", "\xC3\xA9"}));
}

TEST_F(SeparationTest, NeighboursWrap)
{
    CSeparation s(&m_controller);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(s.GetNextItemHSL(0, out), -1);
    AddColored(s, "red", 255, 0, 0);
    AddColored(s, "green", 0, 255, 0);
    AddColored(s, "blue", 0, 0, 128);
    EXPECT_EQ(s.GetNextItemHSL(-1, out), -1);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(s.GetNextItemHSL(2, out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 127);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(s.GetPreviousItemHSL(0, out), 2);
    EXPECT_EQ(out[0], 170);
    EXPECT_EQ(out[2], 64);
    EXPECT_EQ(s.GetNextItemHSL(0, out), 1);
    EXPECT_EQ(s.GetPreviousItemHSL(2, out), 1);
    EXPECT_TRUE(CSeparation::IsHueNear(85, 0, 170, 85));
    EXPECT_FALSE(CSeparation::IsHueNear(85, 0, 170, 84));
}

TEST_F(SeparationTest, StreamSizes)
{
    CSeparation s(&m_controller);
    EXPECT_EQ(s.GetStreamSize(), 1032);
    EXPECT_EQ(Record(s).size(), 1032u);
    CColorIndexed palette(&m_controller);
    FurnishEveryFilter(s, palette);
    int64_t items = 0;
    for (int32_t i = 0; i < s.GetCount(); ++i)
        items += s.GetSepItem(i)->GetFlattenedSize();
    EXPECT_EQ(s.GetStreamSize(), 1032 + items);
    const std::vector<uint8_t> bytes = Record(s);
    // Version, the length-prefixed name, the item count after 991 zeros.
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 10), "Inks1");
    EXPECT_EQ(bytes[1031], 2);
}

// A controller whose new handles can be made to fail.
class FailingController : public CNewDataController
{
public:
    MemoryHandle NewHandle(int32_t size) override
    {
        return m_fail ? nullptr : CNewDataController::NewHandle(size);
    }
    bool m_fail = false;
};

TEST_F(SeparationTest, UndoAndRedo)
{
    FailingController controller;
    CSeparation s(&controller);
    EXPECT_FALSE(s.CanUndo());
    EXPECT_EQ(s.Undo(), 1);
    EXPECT_EQ(s.Redo(), 1);
    AddColored(s, "one", 255, 0, 0);
    const std::vector<uint8_t> before = Record(s);
    ASSERT_EQ(s.SaveUndoState(true), 0);
    AddColored(s, "two", 0, 255, 0);
    s.GetSepItem(0)->AddNewFilter(CSepFilterCMY::kType);
    const std::vector<uint8_t> after = Record(s);

    // No memory for the current state: nothing moves.
    controller.m_fail = true;
    EXPECT_EQ(s.Undo(), -108);
    EXPECT_EQ(s.SaveUndoState(false), -108);
    controller.m_fail = false;
    EXPECT_TRUE(s.CanUndo());
    EXPECT_EQ(Record(s), after);

    EXPECT_EQ(s.Undo(), 0);
    EXPECT_EQ(Record(s), before);
    EXPECT_FALSE(s.CanUndo());
    EXPECT_TRUE(s.CanRedo());
    EXPECT_EQ(s.GetSepItem(0)->GetSeparation(), &s);
    EXPECT_EQ(s.Redo(), 0);
    EXPECT_EQ(Record(s), after);
    EXPECT_TRUE(s.CanUndo());

    // DropUndoState discards the newest state; ClearRedo empties the redo side.
    ASSERT_EQ(s.SaveUndoState(false), 0);
    s.DropUndoState();
    EXPECT_EQ(s.Undo(), 0);
    EXPECT_EQ(Record(s), before);
    s.ClearRedo();
    EXPECT_FALSE(s.CanRedo());
}

TEST_F(SeparationTest, UndoAndRedoKeepAutomaticItemsAndMarks)
{
    // The items of an automatic separation stay automatic through a history step,
    // so that the next automatic separation still replaces them; the marks (the
    // list's selection) come back as they were.
    CSeparation s(&m_controller);
    AddColored(s, "found", 200, 40, 40)->SetAutomatic(true);
    AddColored(s, "mine", 40, 40, 200)->AddMarks(1);
    const std::vector<uint8_t> before = Record(s);
    ASSERT_EQ(s.SaveUndoState(true), 0);
    s.GetSepItem(1)->SetName("renamed");
    ASSERT_EQ(s.SaveUndoState(true), 0);
    s.GetSepItem(0)->SetAutomatic(false);
    const std::vector<uint8_t> after = Record(s);

    ASSERT_EQ(s.Undo(), 0);
    EXPECT_TRUE(s.GetSepItem(0)->IsAutomatic());
    ASSERT_EQ(s.Undo(), 0);
    EXPECT_EQ(Record(s), before);
    EXPECT_TRUE(s.GetSepItem(0)->IsAutomatic());
    EXPECT_FALSE(s.GetSepItem(1)->IsAutomatic());
    EXPECT_EQ(s.GetSepItem(1)->GetMarks(), 3);
    ASSERT_EQ(s.Redo(), 0);
    ASSERT_EQ(s.Redo(), 0);
    EXPECT_EQ(Record(s), after);
    EXPECT_FALSE(s.GetSepItem(0)->IsAutomatic());

    // A stored file of the current version still reads as before: not automatic.
    CSeparation loaded(&m_controller);
    const std::vector<uint8_t> stored = before;
    ASSERT_EQ(loaded.ReadFromStream(stored.data(), static_cast<int32_t>(stored.size()), nullptr), 0);
    EXPECT_FALSE(loaded.GetSepItem(0)->IsAutomatic());
}

TEST_F(SeparationTest, UndoKeepsForty)
{
    CSeparation s(&m_controller);
    for (int32_t i = 0; i < 45; ++i) {
        ASSERT_EQ(s.SaveUndoState(true), 0);
        AddColored(s, "x", 0, 0, 0);
    }
    int32_t undone = 0;
    while (s.Undo() == 0)
        ++undone;
    EXPECT_EQ(undone, 40);
    EXPECT_EQ(s.GetCount(), 5);
}

TEST_F(SeparationTest, HeaderAndColourSpace)
{
    CSeparation s(&m_controller);
    const std::string p256(256, 'p');
    s.SetColorSpace(2, p256.c_str());
    char buffer[300];
    EXPECT_TRUE(s.GetProfileName(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), p256);
    EXPECT_EQ(s.GetColorSpaceType(), 2);
    s.GetProfileName(buffer, 256); // too small: empty
    EXPECT_EQ(std::string(buffer), "");
    const std::string p257(257, 'p');
    s.SetColorSpace(3, p257.c_str());
    s.GetProfileName(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "");
    s.SetColorSpace(3, nullptr);
    EXPECT_TRUE(s.GetProfileName(nullptr, 10));

    uint8_t name[40] = {35};
    for (int32_t i = 1; i <= 35; ++i)
        name[i] = static_cast<uint8_t>('a' + i % 26);
    s.SetName(name);
    EXPECT_EQ(s.Name().size(), 32u);
    s.SetColorSpace(1, "sRGB");
    s.ResetHeader();
    EXPECT_EQ(s.Name(), "");
    EXPECT_EQ(s.GetColorSpaceType(), 0);

    CSeparation other(&m_controller);
    other.SetName(name);
    AddColored(other, "A", 1, 2, 3);
    other.SortByName();
    AddColored(s, "kept", 0, 0, 0);
    s.CopyFrom(other);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"kept", "A"}));
    EXPECT_EQ(s.GetSortKey(), 1);
    EXPECT_EQ(s.GetSepItem(1)->GetSeparation(), &s);
    s.SetDisplayFlagAll(false);
    EXPECT_FALSE(s.GetSepItem(0)->GetDisplayFlag());
    CSeparationItem* taken = s.GetSepItem(0);
    s.RemoveItem(taken);
    delete taken;
    EXPECT_EQ(s.GetCount(), 1);
}

TEST_F(SeparationTest, LoadingRebindsChannelsAndResetsForwardLinks)
{
    CSeparation s(&m_controller);
    CSeparationItem* first = AddColored(s, "a", 0, 0, 0);
    AddColored(s, "b", 0, 0, 0);
    CSeparationItem* third = AddColored(s, "c", 0, 0, 0);
    struct Bind
    {
        const char* name;
        int32_t index;
        int32_t expected;
        const char* expectedName;
    };
    const Bind binds[] = {
        {"Spot A", 5, 1, "Spot A"}, // found by name
        {"Gone", 0, 0, "Gone"},     // name missing, index exists: kept
        {"Gone", 7, -1, ""},        // neither
        {"", 0, -1, ""},            // no name
        {"Cyan", -1, -1, ""},       // no index
    };
    for (const Bind& b : binds) {
        auto* channel = static_cast<CSepFilterChannel*>(first->AddNewFilter(CSepFilterChannel::kType));
        uint8_t field[64] = {static_cast<uint8_t>(std::string(b.name).size())};
        std::memcpy(field + 1, b.name, field[0]);
        channel->SetChannelName(field);
        channel->SetChannel(b.index);
    }
    for (const int32_t link : {2, 3, 0}) {
        auto* driven = static_cast<CSepFilterSeparation*>(third->AddNewFilter(CSepFilterSeparation::kType));
        driven->SetSourceItem(link);
    }
    const std::vector<uint8_t> bytes = Record(s);

    CSeparation loaded(&m_controller);
    ASSERT_EQ(loaded.LoadFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), {"Cyan", "Spot A"}, -1),
              0);
    for (size_t i = 0; i < std::size(binds); ++i) {
        auto* channel =
            static_cast<CSepFilterChannel*>(loaded.GetSepItem(0)->GetFilter(static_cast<int32_t>(i)));
        uint8_t field[256] = {};
        channel->GetChannelName(field);
        EXPECT_EQ(channel->GetChannel(), binds[i].expected) << i;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), field[0]), binds[i].expectedName) << i;
    }
    const CSeparationItem* loadedThird = loaded.GetSepItem(2);
    EXPECT_EQ(static_cast<CSepFilterSeparation*>(loadedThird->GetFilter(0))->GetSourceItem(), -1);
    EXPECT_EQ(static_cast<CSepFilterSeparation*>(loadedThird->GetFilter(1))->GetSourceItem(), -1);
    EXPECT_EQ(static_cast<CSepFilterSeparation*>(loadedThird->GetFilter(2))->GetSourceItem(), 0);

    // Numbers pass over the skip index.
    const std::vector<std::string> names{"a", "b", "c"};
    EXPECT_EQ(CSeparation::FindChannelIndex("c", names, 1), 3);
    EXPECT_EQ(CSeparation::FindChannelIndex("a", names, 1), 0);
    EXPECT_EQ(CSeparation::FindChannelIndex("d", names, 1), -1);
    EXPECT_FALSE(CSeparation::ChannelIndexExists(1, names, 1));
    EXPECT_TRUE(CSeparation::ChannelIndexExists(3, names, 1));
    EXPECT_FALSE(CSeparation::ChannelIndexExists(3, names, -1));
}

TEST_F(SeparationTest, HostileRecords)
{
    const auto [good, firstItem, secondItem] = EveryFilterRecord();
    const size_t firstFilterSize = secondItem + CSeparationItem::kRecordSize + 4;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int16_t code;
        int32_t itemsAfter; // -1: the separation kept its former items
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, -36, -1});
    cases.push_back({"inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 500), -36, -1});
    cases.push_back({"truncated inside the second item",
                     std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(secondItem + 3000)),
                     -36, 1});
    std::vector<uint8_t> count = good;
    PutInt32(count, 1028, 100000);
    cases.push_back({"an item count beyond the bytes left", count, -36, -1});
    std::vector<uint8_t> oneMore = good;
    PutInt32(oneMore, 1028, 3);
    cases.push_back({"one item more than stored", oneMore, -36, 2});
    std::vector<uint8_t> negative = good;
    PutInt32(negative, 1028, -1);
    cases.push_back({"a negative item count", negative, -36, -1});
    std::vector<uint8_t> small = good;
    PutInt32(small, firstFilterSize, 100);
    cases.push_back({"a filter size smaller than its reader consumes", small, -36, 1});
    std::vector<uint8_t> large = good;
    PutInt32(large, firstFilterSize, 0x7FFFFFF0);
    cases.push_back({"a filter size beyond the record", large, -36, 1});

    for (const Case& c : cases) {
        CSeparation s(&m_controller);
        AddColored(s, "old", 1, 2, 3);
        // An exact copy, so a read past the end is seen by the sanitizers.
        const std::vector<uint8_t> bytes = c.bytes;
        const int16_t code = s.LoadFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), {}, -1);
        EXPECT_EQ(code, c.code) << c.what;
        if (c.itemsAfter < 0) {
            ASSERT_EQ(s.GetCount(), 1) << c.what;
            EXPECT_EQ(s.GetSepItem(0)->Name(), "old") << c.what;
        } else {
            EXPECT_EQ(s.GetCount(), c.itemsAfter) << c.what;
            EXPECT_EQ(s.GetSepItem(0)->Name(), "Navy") << c.what;
        }
    }
}

// A record a later build wrote, at every level (the separation, each item, each filter's
// base and own part): refused with the code of its own, never read as an empty or default
// record, and named with its version for the user's alert. The separation keeps its items
// when the separation's own version is refused, and the items read before the refused
// one otherwise.
TEST_F(SeparationTest, RecordsOfAVersionItDoesNotKnowAreRefusedAndNamed)
{
    const auto [good, firstItem, secondItem] = EveryFilterRecord();

    struct Case
    {
        std::string what;
        size_t at; // the version word
        int32_t version;
        const char* record;
        int32_t itemsAfter; // -1: the separation kept its former items
    };
    std::vector<Case> cases = {
        {"the separation", 0, 0x20000, "separation", -1},
        {"the separation, all bits set", 0, -1, "separation", -1},
        {"the first item", firstItem, 0x40000, "separation item", 0},
        {"the second item", secondItem, 0x40000, "separation item", 1},
    };
    const std::map<uint32_t, const char*> ownRecord = {
        {CSepFilterChannel::kType, "channel filter"},
        {CSepFilterK::kType, "black filter"},
        {CSepFilterHSB::kType, "hue filter"},
        {CSepFilterHSL::kType, "hue filter"},
        {CSepFilterW::kType, "white filter"},
        {CSepFilterLAB::kType, "Lab filter"},
        {CSepFilterSeparation::kType, "separation-driven filter"},
        {CSepFilterMedian::kType, "median filter"},
        {CSepFilterCMY::kType, "CMY filter"},
        {CSepFilterColorIndexed::kType, "indexed-colour filter"},
    };
    // The second item's filters, to the record's end: tag, size and record, one after the other.
    for (size_t at = secondItem + CSeparationItem::kRecordSize; at < good.size();) {
        const uint32_t tag = GetInt32(good, at);
        const size_t body = at + 8;
        ASSERT_TRUE(ownRecord.count(tag)) << at;
        const std::string name = ownRecord.at(tag);
        cases.push_back({name + " (its base record)", body, 0x30000, "filter", 1});
        cases.push_back({name + " (its own record)", body + CSeparationFilter::kBaseRecordSize, 0x7F0000,
                         ownRecord.at(tag), 1});
        at = body + static_cast<size_t>(GetInt32(good, at + 4));
    }
    ASSERT_EQ(cases.size(), 4u + 2 * ownRecord.size()) << "every filter of the second item";

    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutInt32(bytes, c.at, c.version);
        CSeparation s(&m_controller);
        AddColored(s, "old", 1, 2, 3);
        EXPECT_EQ(s.LoadFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), {}, -1),
                  kSepStreamUnknownVersion)
            << c.what;
        const tvrk::base::RefusedRecord refused = tvrk::base::LastRefusedRecord();
        EXPECT_STREQ(refused.record, c.record) << c.what;
        EXPECT_EQ(refused.version, uint32_t(c.version)) << c.what;
        if (c.itemsAfter < 0) {
            ASSERT_EQ(s.GetCount(), 1) << c.what;
            EXPECT_EQ(s.GetSepItem(0)->Name(), "old") << c.what;
        } else {
            EXPECT_EQ(s.GetCount(), c.itemsAfter) << c.what;
        }
    }
}

TEST_F(SeparationTest, FilesRoundTripEveryFilter)
{
    CSeparation s(&m_controller);
    CColorIndexed palette(&m_controller);
    FurnishEveryFilter(s, palette);
    const std::string path = ::testing::TempDir() + "every-filter.spt";
    ASSERT_EQ(s.SaveToFile(path.c_str()), 0);
    const std::vector<uint8_t> first = FileBytes(path);
    EXPECT_EQ(first, Record(s));

    CSeparation loaded(&m_controller);
    ASSERT_EQ(loaded.LoadFromFile(path.c_str(), {}, -1), 0);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetSepItem(1)->GetCount(), 10);
    const std::string again = ::testing::TempDir() + "every-filter-again.spt";
    ASSERT_EQ(loaded.SaveToFile(again.c_str()), 0);
    EXPECT_EQ(FileBytes(again), first);
    // Undo through every filter type as well.
    ASSERT_EQ(loaded.SaveUndoState(true), 0);
    loaded.DeleteAllItems();
    ASSERT_EQ(loaded.Undo(), 0);
    EXPECT_EQ(Record(loaded), first);

    // A failed save leaves the old file; a missing file is an error.
    EXPECT_EQ(s.SaveToFile((::testing::TempDir() + "missing-folder/x.spt").c_str()), -1);
    EXPECT_EQ(loaded.LoadFromFile((::testing::TempDir() + "missing.spt").c_str(), {}, -1), -1);
    EXPECT_EQ(loaded.GetCount(), 2);
    // Files that are no separation (another version, too short for one) are refused and
    // leave the separation as it was.
    const std::string other = ::testing::TempDir() + "not-a-separation.spt";
    for (const auto& [bytes, code] :
         {std::pair{std::string("\x00\x00\x00\x07 not a separation", 22), kSepStreamUnknownVersion},
          std::pair{std::string("ab"), kSepStreamRefused}}) {
        std::ofstream(other, std::ios::binary) << bytes;
        EXPECT_EQ(loaded.LoadFromFile(other.c_str(), {}, -1), code) << bytes.size();
        EXPECT_EQ(loaded.GetCount(), 2);
    }
    std::remove(other.c_str());
    std::remove(path.c_str());
    std::remove(again.c_str());
}

TEST_F(SeparationTest, SampleFilesReadAndWriteBack)
{
    for (const char* name : {"every-filter.spt", "empty.spt"}) {
        const std::string path = std::string(TVRK_TEST_DATA) + "/" + name;
        const std::vector<uint8_t> stored = FileBytes(path);
        ASSERT_FALSE(stored.empty()) << name;
        CSeparation s(&m_controller);
        ASSERT_EQ(s.LoadFromFile(path.c_str(), {}, -1), 0) << name;
        EXPECT_EQ(Record(s), stored) << name;
    }
}

TEST_F(SeparationTest, AutomaticAdjustment)
{
    CSeparation s(&m_controller);
    CSeparationItem* red = AddColored(s, "red", 255, 0, 0);
    CSeparationItem* green = AddColored(s, "green", 0, 255, 0);
    AddColored(s, "blue", 0, 0, 128);
    red->SetAutomatic(true);
    red->AddNewFilter(CSepFilterHSL::kType)->SetName("Auto");
    auto* automatic = static_cast<CSepFilterHSL*>(green->AddNewFilter(CSepFilterHSL::kType));
    automatic->SetName("My Auto 1");
    auto* manual = static_cast<CSepFilterHSL*>(green->AddNewFilter(CSepFilterHSL::kType));
    manual->SetName("Manual");
    const std::vector<uint8_t> redBefore = ItemRecord(*red);
    const std::vector<uint8_t> manualBefore = FilterRecord(*manual);

    // Both neighbours (hues 0 and 170) farther than 10 from 85: preset 4 with
    // the window (85, 63, 107, 42, 129), lightness curve untouched.
    CCurveHue256 expectedHue(*automatic->GetHueCurve());
    expectedHue.SetPreset(4, CurvePresetParameters{85, 63, 107, 42, 129});
    int32_t samples[256];
    SampleCurve(expectedHue, 256, 100, samples);
    const CCurveLight lightBefore(*automatic->GetLightCurve());
    s.AutoAdjustFilters(10);
    EXPECT_TRUE(automatic->GetHueCurve()->IsEqual(expectedHue));
    EXPECT_TRUE(automatic->GetLightCurve()->IsEqual(lightBefore));
    EXPECT_EQ(green->GetContrast(), 127);
    EXPECT_EQ(ItemRecord(*red), redBefore);
    EXPECT_EQ(FilterRecord(*manual), manualBefore);

    // Near neighbours of other lightness: preset 4 again and the lightness curve
    // preset 5 around L.
    CCurveLight expectedLight(*automatic->GetLightCurve());
    expectedLight.SetPreset(5, CurvePresetParameters{127, 126, 128, 126, 128});
    SampleCurve(expectedLight, 256, 100, samples);
    s.AutoAdjustFilters(100);
    EXPECT_TRUE(automatic->GetHueCurve()->IsEqual(expectedHue));
    EXPECT_TRUE(automatic->GetLightCurve()->IsEqual(expectedLight));
    EXPECT_EQ(ItemRecord(*red), redBefore);
}

TEST_F(SeparationTest, GreyLevelsAndBlackAdjustment)
{
    CSeparationGray g(&m_controller);
    AddColored(g, "mid", 120, 120, 120);
    AddColored(g, "dark", 50, 50, 50);
    CSeparationItem* light = AddColored(g, "light", 200, 200, 200);
    EXPECT_EQ(g.GetLighterLevel(200), 255);
    EXPECT_EQ(g.GetDarkerLevel(50), 0);
    EXPECT_EQ(g.GetDarkerLevel(120), 50);
    EXPECT_EQ(g.GetLighterLevel(120), 200);
    EXPECT_EQ(g.GetLighterLevel(50), 120);

    auto* black = static_cast<CSepFilterK*>(g.GetSepItem(0)->AddNewFilter(CSepFilterK::kType));
    auto* lightBlack = static_cast<CSepFilterK*>(light->AddNewFilter(CSepFilterK::kType));
    light->SetAutomatic(true);
    const std::vector<uint8_t> lightBefore = FilterRecord(*lightBlack);
    CCurveLight expected(*black->GetLightCurve());
    expected.SetPreset(5, CurvePresetParameters{120, 85, 160, 50, 200});
    int32_t samples[256];
    SampleCurve(expected, 256, 100, samples);
    g.AutoAdjustBlackFilters();
    EXPECT_TRUE(black->GetLightCurve()->IsEqual(expected));
    EXPECT_EQ(FilterRecord(*lightBlack), lightBefore);
}

} // namespace
