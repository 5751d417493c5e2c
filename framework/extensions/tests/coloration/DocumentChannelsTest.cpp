/*
 * Checks how colorations are built from a document's channels and then follow it when channels are
 * added, removed, renamed or renumbered. Describe creates a document on the fixture's host and
 * returns its channel records with masks for composite and alpha channels. A typical test
 * describes one state, builds and tags items from it, describes a second state and reconciles; the
 * tags then show which item was kept for which channel. NColoration and CColoration items are
 * matched by exact name first, then by a channel number that no name match has claimed.
 */
#include "framework/extensions/DocumentChannels.h"
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationEXT.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/CColorationItemEXT.h"
#include "framework/colorfilters/ColorationChannels.h"
#include "framework/extensions/ExtensionChannels.h"
#include "framework/extensions/FrameworkChannels.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using tvrk::host::DocColor;
using tvrk::host::Document;

// The two parts belong together: the masks count composite and alpha channels separately, while
// records lists both kinds in one sequence.
struct Channels
{
    ChannelSelection selection{};
    std::vector<PSChannelInfo> records;
};

// One row of expected or actual state. For an NColoration, method is the stored text; for a
// framework coloration it is "Disable" or the method's number as text.
struct Item
{
    std::string name;
    int channel;
    std::string method;
    int opacity;
    bool operator==(const Item&) const = default;
};

// GoogleTest prints rows through this operator, so a failed comparison shows readable values.
std::ostream& operator<<(std::ostream& out, const Item& i)
{
    return out << "{" << i.name << " " << i.channel << " " << i.method << " " << i.opacity << "}";
}

std::vector<Item> Items(const NColoration& coloration)
{
    std::vector<Item> items;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
        NString name, method;
        (*it)->GetString("ChannelName", name);
        (*it)->GetString("Method", method);
        int opacity = 0;
        (*it)->GetInt("Opacity", opacity);
        items.push_back({name.GetStdString(), (*it)->GetChannelNumber(), method.GetStdString(), opacity});
    }
    return items;
}

class DocumentChannels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        sSPBasic = m_host->BasicSuite();
    }
    // The order runs from user to owner: the suites are released while the host and sSPBasic still
    // exist, then the global is cleared, then the host is destroyed. With the host gone first,
    // sSPBasic would be left pointing into a dead object.
    void TearDown() override
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_host.reset();
    }

    // A document of the mode with the spot channels, as the host describes it.
    Channels Describe(int16_t mode, const std::vector<std::string>& spots,
                      const std::vector<std::pair<int, std::string>>& renames = {})
    {
        // Spots come behind the mode's own channels, so the first spot is number 3 in RGB and 4 in
        // CMYK. Renames use the same index: {1, "Vert"} renames the green channel.
        auto doc = std::make_unique<Document>(mode, 8, 8, 8);
        for (const std::string& spot : spots)
            doc->AddChannel(spot, FourCC("Spot"), DocColor{2, {0, 65535, 65535, 65535}}, 100);
        for (const auto& [index, name] : renames)
            doc->MutableChannels()[size_t(index)].name = name;
        // Each call adds another document and makes it the target, so a second Describe in a test
        // is a new document in the role of the changed one.
        const int32_t id = m_host->AddDocument(std::move(doc));
        m_host->SetTargetDocument(id);
        PSDocumentInfo info;
        EXPECT_EQ(PSReadDocumentInfo(info), 0);
        Channels c;
        EXPECT_EQ(PSGetChannelList(info.channelCount, c.records), 0);
        c.selection.mode = mode;
        // Bits are numbered within their own kind: RGB with Gold gives composite 0b111 and alpha
        // 0b1, although Gold is record 3. The shift works on a 64-bit one, so either count has to
        // stay below 64.
        for (size_t i = 0, alpha = 0, composite = 0; i < c.records.size(); ++i)
            if (c.records[i].isAlpha != 0)
                c.selection.mask[kChannelListAlpha] |= uint64_t{1} << alpha++;
            else
                c.selection.mask[kChannelListComposite] |= uint64_t{1} << composite++;
        return c;
    }

    std::unique_ptr<tvrk::host::Host> m_host;
};

// Each item's opacity is its old position + 10, so a kept item shows where it came from.
void BuildAndTag(NColoration& coloration, const Channels& before, bool composites)
{
    // "Paper" names the extra item that comes first, on channel -2. With composites false the
    // process channels are left out, and the spots still keep their document numbers.
    LoadColorationChannelList(coloration, before.selection, before.records, "Paper", composites, 0);
    int n = 10;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        (*it)->SetInt("Opacity", n++);
}

TEST_F(DocumentChannels, ColorationsFollowTheDocumentsChannels)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        std::vector<std::string> spotsBefore;
        bool composites;
        std::vector<std::string> spotsAfter;
        std::vector<std::pair<int, std::string>> renamesAfter;
        std::vector<Item> expected;
        bool compositesFromNowOn = false; // the coloration was made without them
    };
    // In the second row Gold is 11 on channel 4 and Silver 12 on channel 5. Afterwards Silver is
    // channel 4: the name match wins, so the item with 12 moves to 4 and Gold goes, although it
    // held that number. In the third row no item is called Copper, but Gold's number 3 is
    // unclaimed, so its item takes the new name and keeps 11.
    const Case cases[] = {
        {"CMYK, composites, nothing changed",
         Document::kCMYK,
         {"Gold"},
         true,
         {"Gold"},
         {},
         {{"Paper", -2, "Disable", 10},
          {"Cyan", 0, "Multiply", 11},
          {"Magenta", 1, "Multiply", 12},
          {"Yellow", 2, "Multiply", 13},
          {"Black", 3, "Multiply", 14},
          {"Gold", 4, "Multiply", 15}}},
        {"CMYK without composites: a spot moves to a new number by name",
         Document::kCMYK,
         {"Gold", "Silver"},
         false,
         {"Silver"},
         {},
         {{"Paper", -2, "Disable", 10}, {"Silver", 4, "Multiply", 12}}},
        {"RGB: a renamed spot keeps its colours by its free number",
         Document::kRGB,
         {"Gold"},
         false,
         {"Copper"},
         {},
         {{"Paper", -2, "Disable", 10}, {"Copper", 3, "Multiply", 11}}},
        {"RGB: names match case-sensitively, so a renamed-case spot also goes by number",
         Document::kRGB,
         {"Gold", "Silver"},
         false,
         {"gold"},
         {},
         {{"Paper", -2, "Disable", 10}, {"gold", 3, "Multiply", 11}}},
        {"RGB: a new spot is appended disabled",
         Document::kRGB,
         {"Gold"},
         false,
         {"Gold", "Blue"},
         {},
         {{"Paper", -2, "Disable", 10}, {"Gold", 3, "Multiply", 11}, {"Blue", 4, "Disable", 255}}},
        {"CMYK: new composite channels go to their places, enabled",
         Document::kCMYK,
         {"Gold"},
         false,
         {"Gold"},
         {},
         {{"Paper", -2, "Disable", 10},
          {"Cyan", 0, "Multiply", 255},
          {"Magenta", 1, "Multiply", 255},
          {"Yellow", 2, "Multiply", 255},
          {"Black", 3, "Multiply", 255},
          {"Gold", 4, "Multiply", 11}},
         true},
        {"RGB, composites: a vanished spot goes, the extra channel stays",
         Document::kRGB,
         {"Gold"},
         true,
         {},
         {},
         {{"Paper", -2, "Disable", 10},
          {"Red", 0, "Multiply", 11},
          {"Green", 1, "Multiply", 12},
          {"Blue", 2, "Multiply", 13}}},
        {"RGB, composites: a renamed composite channel keeps its place",
         Document::kRGB,
         {},
         true,
         {},
         {{1, "Vert"}},
         {{"Paper", -2, "Disable", 10},
          {"Red", 0, "Multiply", 11},
          {"Vert", 1, "Multiply", 12},
          {"Blue", 2, "Multiply", 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Channels before = Describe(c.mode, c.spotsBefore);
        NColoration coloration(0, nullptr);
        BuildAndTag(coloration, before, c.composites);
        // Channels get a method other than "Disable", so a kept spot differs from a new one in
        // method as well as in opacity. The paper on -2 is left as it was built.
        for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
            if ((*it)->GetChannelNumber() >= 0)
                (*it)->SetString("Method", NString("Multiply"));
        const Channels after = Describe(c.mode, c.spotsAfter, c.renamesAfter);
        // Composites may be switched on between building and applying: the row with
        // compositesFromNowOn starts as Paper and Gold and then gets the four CMYK channels
        // between them, enabled and at opacity 255.
        const bool composites = c.composites || c.compositesFromNowOn;
        ApplyDocumentChannels(coloration, after.selection, after.records, "Paper", composites, 0, "", 0);
        EXPECT_EQ(Items(coloration), c.expected);
    }
}

TEST_F(DocumentChannels, ASetFollowsTheDocumentOrGetsItsFirstColoration)
{
    const Channels doc = Describe(Document::kCMYK, {"Gold"});
    // An empty set gets one coloration under the name passed, with the paper and five channels. A
    // set that already has colorations gets no further one, which is why the second call passes
    // "unused".
    NColorations empty(0);
    EXPECT_EQ(
        ApplyDocumentChannelsToColorations(empty, doc.selection, doc.records, "Paper", "First", true, 0), 0);
    ASSERT_EQ(empty.GetColorationCount(), 1u);
    NColoration* made = empty.GetColorationAt(0);
    NString name;
    made->GetString("Name", name);
    EXPECT_EQ(name.GetStdString(), "First");
    ASSERT_EQ(made->GetItemCount(), 6u);
    EXPECT_EQ((*made->ItemsBegin())->GetChannelNumber(), -2);

    NColorations set(0);
    for (int i = 0; i < 2; ++i) {
        auto* coloration = new NColoration(0, nullptr);
        // These start as Paper and Gold with everything hidden, so a "Y" found later was set while
        // following the document.
        LoadColorationChannelList(*coloration, doc.selection, doc.records, "Paper", false, 0);
        for (auto it = coloration->ItemsBegin(); it != coloration->ItemsEnd(); ++it)
            (*it)->SetString("Visible", NString("N"));
        set.AddColoration(coloration, false);
    }
    const Channels more = Describe(Document::kCMYK, {"Gold", "Silver"});
    EXPECT_EQ(
        ApplyDocumentChannelsToColorations(set, more.selection, more.records, "Paper", "unused", false, 0),
        0);
    ASSERT_EQ(set.GetColorationCount(), 2u);
    for (int c = 0; c < 2; ++c) {
        const NColoration& coloration = *set.GetColorationAt(c);
        const std::vector<Item> items = Items(coloration);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[2].name, "Silver");
        EXPECT_EQ(items[2].method, "Disable");
        // The items are Paper, Gold and Silver. In the first coloration Gold and Silver turn
        // visible and the paper stays hidden; in the second Silver alone is visible.
        int i = 0;
        for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it, ++i) {
            NString visible;
            (*it)->GetString("Visible", visible);
            // The new channel starts visible; the first coloration shows all its channels.
            const bool shown = (c == 0 && i >= 1) || i == 2;
            EXPECT_EQ(visible.GetStdString(), shown ? "Y" : "N") << c << " " << i;
        }
    }
}

using Numbered = std::vector<std::pair<int, std::string>>;

Numbered ExtensionItems(const CColorationEXT& extension)
{
    Numbered items;
    for (int32_t i = 0; i < extension.GetCount(); ++i) {
        unsigned char name[33];
        extension.GetItemAt(i)->GetName(name);
        items.emplace_back(extension.GetItemAt(i)->GetChannelNumber(),
                           std::string(reinterpret_cast<char*>(name) + 1, name[0]));
    }
    return items;
}

TEST_F(DocumentChannels, ExtensionItemsFollowTheDocumentByNameThenNumber)
{
    // built is the list made from the first state and reconciled the list after the second. The
    // rows hold numbers and names but no tags, so they do not show which old item was kept: in the
    // Silver row the survivor on channel 4 could be either of the two spots.
    struct Case
    {
        const char* what;
        int16_t mode;
        std::vector<std::string> spotsBefore;
        bool composites;
        std::vector<std::string> spotsAfter;
        Numbered built, reconciled;
    };
    const Case cases[] = {
        {"CMYK with composites",
         Document::kCMYK,
         {"Gold"},
         true,
         {"Gold"},
         {{-2, "Paper"}, {0, "Cyan"}, {1, "Magenta"}, {2, "Yellow"}, {3, "Black"}, {4, "Gold"}},
         {{-2, "Paper"}, {0, "Cyan"}, {1, "Magenta"}, {2, "Yellow"}, {3, "Black"}, {4, "Gold"}}},
        {"a vanished name gives its number to the next channel, and the first item takes it",
         Document::kCMYK,
         {"Gold", "Silver"},
         false,
         {"Silver"},
         {{-2, "Paper"}, {4, "Gold"}, {5, "Silver"}},
         {{-2, "Paper"}, {4, "Silver"}}},
        {"a new spot is appended",
         Document::kRGB,
         {"Gold"},
         false,
         {"Gold", "Blue"},
         {{-2, "Paper"}, {3, "Gold"}},
         {{-2, "Paper"}, {3, "Gold"}, {4, "Blue"}}},
        {"names differing in case match by number only",
         Document::kRGB,
         {"Gold", "Red"},
         false,
         {"gold"},
         {{-2, "Paper"}, {3, "Gold"}, {4, "Red"}},
         {{-2, "Paper"}, {3, "gold"}}},
    };
    CNewDataController memory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Channels before = Describe(c.mode, c.spotsBefore);
        CColorationEXT extension(&memory, nullptr, 0, "", NPath(), NPath());
        BuildExtensionItemsFromChannels(extension, before.selection, before.records, "Paper", c.composites);
        EXPECT_EQ(ExtensionItems(extension), c.built);
        const Channels after = Describe(c.mode, c.spotsAfter);
        ReconcileExtensionWithDocument(extension, after.selection, after.records, "Paper", c.composites);
        EXPECT_EQ(ExtensionItems(extension), c.reconciled);
    }

    // Masks naming more channels than there are records change nothing.
    Channels broken = Describe(Document::kRGB, {"Gold"});
    CColorationEXT extension(&memory, nullptr, 0, "", NPath(), NPath());
    BuildExtensionItemsFromChannels(extension, broken.selection, broken.records, "Paper", false);
    // Mask 0xFF names eight alpha channels where the document has one, with four records in total.
    // The different paper name "Other" is there to reveal a partial update: the expected list
    // still says "Paper".
    broken.selection.mask[kChannelListAlpha] = 0xFF;
    ReconcileExtensionWithDocument(extension, broken.selection, broken.records, "Other", false);
    EXPECT_EQ(ExtensionItems(extension), (Numbered{{-2, "Paper"}, {3, "Gold"}}));
}

// A framework coloration's items as (name, channel, method, opacity).
std::vector<Item> FrameworkItems(const CColoration& coloration)
{
    std::vector<Item> items;
    for (int32_t i = 0; i < coloration.GetCount(); ++i) {
        const CColorationItem* item = coloration.GetItemAt(i);
        unsigned char name[33];
        item->GetName(name);
        // Method 1 is shown as "Disable" and others as their number, so the rows fit the same Item
        // type; the method 3 set in a later test appears as "3".
        const std::string method = item->GetMethod() == 1 ? "Disable" : std::to_string(item->GetMethod());
        items.push_back({std::string(reinterpret_cast<const char*>(name) + 1, name[0]),
                         item->GetChannelNumber(), method, item->GetOpacity()});
    }
    return items;
}

using Bytes = std::array<uint8_t, 4>;

TEST_F(DocumentChannels, FrameworkItemsAreBuiltFromTheChannelsWithTheirColours)
{
    const Channels doc = Describe(Document::kCMYK, {"Gold"});
    CNewDataController memory;
    CColoration composites(&memory, nullptr, 2, "", NPath());
    ASSERT_TRUE(BuildColorationItemsFromChannels(composites, doc.selection, doc.records, "Paper", true));
    EXPECT_EQ(FrameworkItems(composites), (std::vector<Item>{{"Paper", -2, "Disable", 255},
                                                             {"Cyan", 0, "Disable", 255},
                                                             {"Magenta", 1, "Disable", 255},
                                                             {"Yellow", 2, "Disable", 255},
                                                             {"Black", 3, "Disable", 255},
                                                             {"Gold", 4, "Disable", 255}}));
    // Colours are stored inverted: 0 is full ink and 255 is none, so cyan is {0, 255, 255, 255},
    // black has its 0 last and the paper has no ink at all. The loop stops before Gold, whose
    // colour is not compared.
    const Bytes expected[] = {
        {255, 255, 255, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 0}};
    for (int i = 0; i < 5; ++i) {
        Bytes color{};
        composites.GetItemAt(i)->GetColor(color.data());
        EXPECT_EQ(color, expected[i]) << "item " << i << ": the paper, then each process ink in full";
    }

    CColoration spots(&memory, nullptr, 2, "", NPath());
    ASSERT_TRUE(BuildColorationItemsFromChannels(spots, doc.selection, doc.records, "Paper", false));
    EXPECT_EQ(FrameworkItems(spots),
              (std::vector<Item>{{"Paper", -2, "Disable", 255}, {"Gold", 4, "Disable", 255}}));

    // A mask with a gap keeps one item per position up to its highest bit.
    Channels gap = Describe(Document::kCMYK, {"Gold", "Silver", "Copper"});
    // Bits 0 and 2 are set and bit 1 is not. The builder goes up to the highest set bit and makes
    // three spot items, so Silver on channel 5 is there although its bit is clear.
    gap.selection.mask[kChannelListAlpha] = 0b101;
    CColoration gapped(&memory, nullptr, 2, "", NPath());
    ASSERT_TRUE(BuildColorationItemsFromChannels(gapped, gap.selection, gap.records, "Paper", false));
    EXPECT_EQ(FrameworkItems(gapped), (std::vector<Item>{{"Paper", -2, "Disable", 255},
                                                         {"Gold", 4, "Disable", 255},
                                                         {"Silver", 5, "Disable", 255},
                                                         {"Copper", 6, "Disable", 255}}));

    Channels cut = doc;
    // Four records are left while the masks still name five channels. The build answers false and
    // adds nothing, not even the paper.
    cut.records.pop_back();
    CColoration none(&memory, nullptr, 2, "", NPath());
    EXPECT_FALSE(BuildColorationItemsFromChannels(none, cut.selection, cut.records, "Paper", false));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(DocumentChannels, FrameworkColorationsKeepTheirColoursWhileFollowingTheDocument)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        std::vector<std::string> spotsBefore;
        std::vector<std::string> spotsAfter;
        std::vector<Item> expected;
    };
    // In the third row Gold is 11 on channel 3 and Silver 12 on 4. Gold now stands on 4 and is
    // matched by name. The new "silver" is on 3, but the item that held 3 is Gold's and already
    // used, so silver is made new and appended: list order is not channel order. In the last row
    // Blue matches no name but finds Silver's unclaimed number 4, so it takes over that item with
    // its 12 and "3"; Green on 5 is new.
    const Case cases[] = {
        {"a spot moves to a new number by name",
         Document::kCMYK,
         {"Gold", "Silver"},
         {"Silver"},
         {{"Paper", -2, "Disable", 10}, {"Silver", 4, "3", 12}}},
        {"a renamed spot keeps its colours by its free number",
         Document::kRGB,
         {"Gold"},
         {"Copper"},
         {{"Paper", -2, "Disable", 10}, {"Copper", 3, "3", 11}}},
        {"names are exact: a number taken by a name match is not given again",
         Document::kRGB,
         {"Gold", "Silver"},
         {"silver", "Gold"},
         {{"Paper", -2, "Disable", 10}, {"Gold", 4, "3", 11}, {"silver", 3, "Disable", 255}}},
        {"a new spot is appended disabled, a vanished one goes",
         Document::kRGB,
         {"Gold", "Silver"},
         {"Gold", "Blue", "Green"},
         {{"Paper", -2, "Disable", 10},
          {"Gold", 3, "3", 11},
          {"Blue", 4, "3", 12},
          {"Green", 5, "Disable", 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNewDataController memory;
        CColoration coloration(&memory, nullptr, 0, "", NPath());
        const Channels before = Describe(c.mode, c.spotsBefore);
        ASSERT_TRUE(
            BuildColorationItemsFromChannels(coloration, before.selection, before.records, "Paper", false));
        for (int32_t i = 0; i < coloration.GetCount(); ++i) {
            CColorationItem* item = coloration.GetItemAt(i);
            // A kept spot shows its old position plus 10 and method 3; a new one shows 255 and
            // "Disable".
            item->SetOpacity(int16_t(10 + i));
            if (item->GetChannelNumber() >= 0)
                item->SetMethod(3);
        }
        const Channels after = Describe(c.mode, c.spotsAfter);
        ASSERT_TRUE(ReconcileColorationWithDocument(coloration, after.selection, after.records, "Paper", 0,
                                                    "", false));
        EXPECT_EQ(FrameworkItems(coloration), c.expected);
    }
}

TEST_F(DocumentChannels, FrameworkItemsSyncByNameWithTheChannelRecords)
{
    const Channels before = Describe(Document::kRGB, {"Gold", "Silver"});
    CNewDataController memory;
    CColoration coloration(&memory, nullptr, 0, "", NPath());
    ASSERT_TRUE(
        BuildColorationItemsFromChannels(coloration, before.selection, before.records, "Paper", false));
    const Channels after = Describe(Document::kRGB, {"Silver", "Copper"});
    // Silver is matched by name and moves from 4 to 3, its new record index; Gold has no record
    // any more and its item goes. Red, Green, Blue and Copper have no item and are appended in
    // record order, the first three because the build above left the composites out.
    SyncColorationItemsWithChannels(coloration, after.selection, after.records);
    const std::vector<Item> items = FrameworkItems(coloration);
    // Every record without an item of its name gets one: the composites too.
    std::vector<std::pair<std::string, int>> numbered;
    for (const Item& item : items)
        numbered.emplace_back(item.name, item.channel);
    EXPECT_EQ(numbered,
              (std::vector<std::pair<std::string, int>>{
                  {"Paper", -2}, {"Silver", 3}, {"Red", 0}, {"Green", 1}, {"Blue", 2}, {"Copper", 4}}))
        << "the record index is the channel number; Gold went";
    // The literal is split because B is a hex digit: "\x04B" would be the one character 0x4B and
    // not the length 4. The same holds for the b in the lower-case name below.
    unsigned char blue[] = "\x04"
                           "Blue";
    // The host's records as they come, their names marked.
    EXPECT_EQ(FindChannelRecordByName(blue, after.records), 2);
    unsigned char lower[] = "\x04"
                            "blue";
    EXPECT_EQ(FindChannelRecordByName(lower, after.records), -1);
}

TEST_F(DocumentChannels, ProfileNamesThatDoNotLoadAreReplaced)
{
    CNewDataController memory;
    CColoration fine(&memory, nullptr, 0, "", NPath());
    fine.AddItem(nullptr);
    // A coloration whose profile names were left empty passes, so an empty name does not count as
    // one that fails to load.
    EXPECT_TRUE(ValidateColorationProfileNames(fine));

    // Three places hold a name that does not load: the coloration, its proof setting and an item.
    // The check answers false and also repairs in place. The coloration's own name is replaced by
    // another, which the test does not pin down, while the proof and item names are emptied.
    CColoration broken(&memory, nullptr, 0, "No Such Profile 1", NPath());
    broken.SetProofProfileName("No Such Profile 2");
    CColorationItem* item = broken.AddItem(nullptr);
    item->SetColorSpace(3, "No Such Profile 3");
    EXPECT_FALSE(ValidateColorationProfileNames(broken));
    char name[65] = {};
    broken.GetProfileName(name, sizeof name);
    EXPECT_STRNE(name, "No Such Profile 1");
    broken.GetProofProfileName(name, sizeof name);
    EXPECT_STREQ(name, "");
    item->GetExtension()->GetProfileName(name, sizeof name);
    EXPECT_STREQ(name, "");
    // The item loses its profile name but keeps colour space 3.
    EXPECT_EQ(item->GetColorSpace(), 3);
}

} // namespace
