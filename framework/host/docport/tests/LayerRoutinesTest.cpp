// Layer lists, restoring, targeting and lock routines against the host's documents.

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/docport/tests/DocPortTestSupport.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace docport::test {
namespace {

using tvrk::host::DocColor;
using tvrk::host::Document;
namespace desc = tvrk::host::desc;

// Runs the port's layer routines on small documents whose layer IDs are known, then compares the
// returned lists, the host's layers and the event log. Flat and Grouped store the IDs in one and
// two, so a test must call one of them before it uses either.
class LayerRoutines : public DocPortFixture
{
protected:
    Document& Doc() { return *host().TargetDocument()->doc; }
    size_t Mark() { return host().EventLog().size(); }
    // Events of the given kinds played since the mark.
    size_t Count(size_t mark, std::initializer_list<DescriptorEventID> events)
    {
        // Adds up all listed kinds together: with show and hide in the list, one of each gives 2,
        // so the sum does not tell which was played.
        size_t n = 0;
        for (const auto* e : EventsSince(mark))
            n += std::find(events.begin(), events.end(), e->event) != events.end();
        return n;
    }
    // Background, then "One" and "Two"; returns the document's ID.
    int32_t Flat()
    {
        Document doc(Document::kRGB, 20, 20, 8);
        doc.MakeBackgroundLayer();
        // The IDs are copied now because the document itself is moved into the host below.
        one = doc.AddLayer("One", {0, 0, 5, 5}).id;
        two = doc.AddLayer("Two", {0, 0, 5, 5}).id;
        // "Two" is the only target, which is what the tests of targeting start from and compare
        // with.
        doc.TargetLayerIds() = {two};
        return Add(std::move(doc), "flat");
    }
    // Background and a group "G" holding "L": entries end, L, start from the bottom.
    int32_t Grouped(bool locked, bool startMask)
    {
        Document doc(Document::kRGB, 20, 20, 8);
        doc.MakeBackgroundLayer();
        one = doc.AddLayer("L", {0, 0, 5, 5}).id;
        // Wraps only index 1, the layer above the background, and gives the index of the group's
        // start entry. The list becomes background 0, end 1, "L" 2, start 3, so the lock and the
        // mask land on the start entry.
        const size_t start = doc.WrapInGroup("G", 1, 1);
        doc.MutableLayers()[start].protectAll = locked;
        doc.MutableLayers()[start].mask.present = startMask;
        doc.TargetLayerIds() = {one};
        return Add(std::move(doc), "grouped");
    }
    int32_t one = 0, two = 0;
};

TEST_F(LayerRoutines, ShortReaderListsBackgroundAndLayers)
{
    Flat();
    // Goes in as the number of entries above the background and comes back as the number of layers
    // listed. The list holds one record more, for the background: 2 layers give 3 records.
    int32_t count = 2;
    std::vector<PSLayerInfo> list;
    ASSERT_EQ(PSGetLayerList(count, list), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].isBackground, 1);
    EXPECT_STREQ(list[1].name, "\xEF\xBB\xBFOne");
    EXPECT_EQ(list[2].layerID, two);
    EXPECT_EQ(list[2].targeted, 1);
    EXPECT_EQ(list[1].targeted, 0);
}

TEST_F(LayerRoutines, GroupInBothReaders)
{
    Grouped(false, false);
    // The group's end, "L" and its start make three entries, but this reader drops both group
    // entries: the count falls from 3 to 1, and the list keeps the background and "L".
    int32_t count = 3;
    std::vector<PSLayerInfo> list;
    ASSERT_EQ(PSGetLayerList(count, list), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].layerID, one);

    // The extended reader keeps the group entries, so 3 entries and the background give 4 records.
    // Kind -4 marks the group's end, -1 its start, and 1 both the background and the ordinary
    // layer.
    ASSERT_EQ(PSGetLayerListEx(3, list), 0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, 1);
    EXPECT_EQ(list[1].kind, -4);
    EXPECT_EQ(list[2].kind, 1);
    EXPECT_EQ(list[3].kind, -1);
    EXPECT_EQ(list[3].noPixels, 1); // a group start without a user mask
    EXPECT_EQ(list[2].targeted, 1);
    for (const auto& r : list)
        EXPECT_EQ(r.inLockedGroup, 0);
}

TEST_F(LayerRoutines, LockedGroupsMarkTheirEntries)
{
    Grouped(true, true);
    std::vector<PSLayerInfo> list;
    ASSERT_EQ(PSGetLayerListEx(3, list), 0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].inLockedGroup, 0); // the end marker
    EXPECT_EQ(list[2].inLockedGroup, 1);
    EXPECT_EQ(list[3].inLockedGroup, 1);
    EXPECT_EQ(list[3].noPixels, 0); // a group start with an enabled user mask

    // An unlocked group inside a locked one: all its entries, its end marker too.
    Document doc(Document::kRGB, 20, 20, 8);
    doc.AddLayer("L", {0, 0, 5, 5});
    doc.WrapInGroup("Inner", 0, 0);
    // The inner group's three entries, at 0 to 2, are wrapped again. From the bottom the order is
    // outer end, inner end, "L", inner start, outer start, and the last one gets the lock.
    const size_t outer = doc.WrapInGroup("Outer", 0, 2);
    doc.MutableLayers()[outer].protectAll = true;
    Add(std::move(doc), "nested");
    // There is no background here, so the five entries give exactly five records.
    ASSERT_EQ(PSGetLayerListEx(5, list), 0);
    ASSERT_EQ(list.size(), 5u);
    std::vector<int> marks;
    for (const auto& r : list)
        marks.push_back(r.inLockedGroup);
    // Only the outer end marker, the lowest entry, stays unmarked. The inner group has no lock of
    // its own and takes the mark from the outer one.
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 1, 1, 1}));
}

TEST_F(LayerRoutines, ApplyingVisibility)
{
    Flat();
    int32_t count = 2;
    std::vector<PSLayerInfo> layers;
    ASSERT_EQ(PSGetLayerList(count, layers), 0);
    // The records now differ from the document, where only "Two" is targeted, so that the routines
    // below have two layers to select.
    for (auto& r : layers)
        r.targeted = r.layerID != layers[0].layerID; // "One" and "Two"
    std::vector<PSChannelInfo> channels(1);
    channels[0] = PSChannelInfo{};
    channels[0].itemIndex = 1;
    channels[0].visible = 1;

    size_t mark = Mark();
    // With a layer count of 1 the plain routine plays no show or hide for layers, although the
    // list has three records.
    ASSERT_EQ(PSApplyLayerVisibility(1, layers, channels), 0);
    EXPECT_EQ(Count(mark, {FourCC("Shw "), FourCC("Hd  ")}), 1u); // the channel only
    mark = Mark();
    ASSERT_EQ(PSApplyLayerVisibilityEx(1, true, layers, channels), 0);
    // Three events more than the channel's own, one for each of the three records in the list.
    EXPECT_EQ(Count(mark, {FourCC("Shw "), FourCC("Hd  ")}), 4u);
    EXPECT_EQ(Doc().TargetLayerIds(), (std::vector<int32_t>{two}));

    // A visible alpha channel is selected only when no layer was.
    Doc().AddChannel("Alpha", FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
    // The alpha channel follows the three colour channels of an RGB document, so its index is 4.
    channels[0].itemIndex = 4;
    channels[0].isAlpha = 1;
    mark = Mark();
    ASSERT_EQ(PSApplyLayerVisibility(2, layers, channels), 0);
    EXPECT_EQ(Count(mark, {FourCC("slct")}), 2u); // the two targeted layers
    mark = Mark();
    // A layer count of 0 selects no layer, which leaves the single selection to the alpha channel.
    ASSERT_EQ(PSApplyLayerVisibility(0, layers, channels), 0);
    EXPECT_EQ(Count(mark, {FourCC("slct")}), 1u);

    // One layer and no background: nothing at all.
    mark = Mark();
    ASSERT_EQ(PSRestoreLayerVisibility(1, false, layers, channels), 0);
    EXPECT_EQ(Mark(), mark);
}

TEST_F(LayerRoutines, TargetLayers)
{
    Flat();
    bool multiple = false;
    ASSERT_EQ(PSHasMultipleTargetLayers(multiple), 0);
    EXPECT_FALSE(multiple);
    // An empty target list is reported as multiple too, so a true result does not prove that there
    // are two targets.
    Doc().TargetLayerIds() = {};
    ASSERT_EQ(PSHasMultipleTargetLayers(multiple), 0);
    EXPECT_TRUE(multiple);

    // Capacity n with n targets is full; n + 1 collects them.
    Doc().TargetLayerIds() = {one, two};
    int32_t ids[3] = {};
    int32_t capacity = 2;
    // Two targets in room for two are refused with -148, and the capacity stays as passed in. A
    // caller needs one spare place.
    EXPECT_EQ(PSCollectTargetLayerIDs(ids, capacity), -148);
    EXPECT_EQ(capacity, 2);
    // Sets the targets again so that the second call starts from the same state, whatever the
    // refused one did to them.
    Doc().TargetLayerIds() = {one, two};
    capacity = 3;
    ASSERT_EQ(PSCollectTargetLayerIDs(ids, capacity), 0);
    ASSERT_EQ(capacity, 2);
    std::vector<int32_t> got(ids, ids + 2);
    // Sorted because the test does not fix the order in which the IDs are collected.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{one, two}));
    ASSERT_EQ(PSReselectTargetLayers(ids, capacity), 0);
    EXPECT_EQ(Doc().TargetLayerIds().size(), 2u);
}

TEST_F(LayerRoutines, RetargetOffAGroup)
{
    Grouped(false, false);
    // Index 3 is the group's start entry, above the background, the end marker and "L".
    const int32_t start = Doc().Layers()[3].id;
    Doc().TargetLayerIds() = {start};
    bool group = false;
    ASSERT_EQ(PSIsTargetLayerGroup(group), 0);
    EXPECT_TRUE(group);
    // Moves the target to "L" but leaves the flag true, so the flag still tells that a group was
    // the target. Only a new query, as below, gives the present state.
    ASSERT_EQ(PSRetargetFromGroup(group, true), 0);
    EXPECT_TRUE(group);
    EXPECT_EQ(Doc().TargetLayerIds(), (std::vector<int32_t>{one}));
    ASSERT_EQ(PSIsTargetLayerGroup(group), 0);
    EXPECT_FALSE(group);
}

TEST_F(LayerRoutines, LocksOffAndOn)
{
    Flat();
    auto& layers = Doc().MutableLayers();
    layers[1].protectPosition = true;
    layers[2].protectAll = true;
    int32_t count = 2;
    std::vector<PSLayerInfo> list;
    // The list has to be read before unlocking: its records are what the locks are restored from
    // afterwards.
    ASSERT_EQ(PSGetLayerList(count, list), 0);
    ASSERT_EQ(PSUnlockLayers(list), 0);
    for (const auto& l : Doc().Layers())
        EXPECT_FALSE(l.protectPosition || l.protectAll) << l.name;
    ASSERT_EQ(PSRestoreLayerLocks(list), 0);
    EXPECT_TRUE(Doc().Layers()[1].protectPosition);
    EXPECT_TRUE(Doc().Layers()[2].protectAll);
    EXPECT_EQ(Doc().TargetLayerIds(), (std::vector<int32_t>{two}));

    // One record: no layer is touched.
    const size_t mark = Mark();
    EXPECT_EQ(PSSelectWorkingLayer({list[0]}), 0);
    EXPECT_EQ(Mark(), mark);
    // Starts as true to show that an ID missing from the list is answered with false, not with an
    // error.
    bool pixel = true;
    EXPECT_EQ(PSIsPixelLayer(-5, list, pixel), 0);
    EXPECT_FALSE(pixel);
}

TEST_F(LayerRoutines, GuidesAndOneLayer)
{
    Flat();
    // Two guides with different flags, so that deleting only one sort would leave the other
    // behind.
    Doc().Guides() = {{10.0, false}, {5.0, true}};
    ASSERT_EQ(PSDeleteAllGuides(), 0);
    EXPECT_TRUE(Doc().Guides().empty());

    int32_t count = 2;
    std::vector<PSLayerInfo> list;
    ASSERT_EQ(PSGetLayerList(count, list), 0);
    // Record 1 is "One", at the same index in the document because the background comes first in
    // both.
    ASSERT_EQ(PSSetLayerVisible(list[1], false), 0);
    EXPECT_FALSE(Doc().Layers()[1].visible);
}

} // namespace
} // namespace docport::test
