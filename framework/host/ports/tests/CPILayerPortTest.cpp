// Layer ports over the host's channel-ports suite: the seven lists, their masks, storage
// for selected channels and the host's failures.

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/ports/tests/PortTestSupport.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// Exercises a layer port, which keeps its channel ports in seven linked lists and gives them
// storage as a group. A ChannelSelection carries one 64-bit mask for each list, and in most tests
// here such masks make, add, remove or select channels by their place in the list. The port's mode
// decides the colour channels and the number at which alpha channels start, while its rectangle
// decides whether a newly added channel gets host storage at once. The tests read the lists back
// through the small helpers below and use the host's call counts and planted failures to see what
// was released or kept.
constexpr int32_t kGray = 1, kRgb = 3, kCmyk = 4, kLab = 9;

// Starts from a zeroed selection, so lists that are not named have an empty mask and the map
// entries are 0. A list named twice keeps the later mask.
ChannelSelection Masks(std::initializer_list<std::pair<int32_t, uint64_t>> masks)
{
    ChannelSelection s{};
    for (const auto& [list, mask] : masks)
        s.mask[list] = mask;
    return s;
}

// Follows GetNext from the head and returns the channels in list order, or an empty vector for a
// null head. The pointers are borrowed: they stay good only while the port keeps those channels.
std::vector<CPIChannelPort*> Channels(CPIChannelPort* head)
{
    std::vector<CPIChannelPort*> out;
    for (CPIChannelPort* c = head; c; c = static_cast<CPIChannelPort*>(c->GetNext()))
        out.push_back(c);
    return out;
}

CPIChannelPort* Head(const CPILayerPort& port, int32_t list)
{
    return port.GetChannelList(list);
}

std::vector<std::string> Names(CPIChannelPort* head)
{
    std::vector<std::string> out;
    for (CPIChannelPort* c : Channels(head))
        out.emplace_back(c->GetName());
    return out;
}

std::vector<int32_t> Indices(CPIChannelPort* head)
{
    std::vector<int32_t> out;
    for (CPIChannelPort* c : Channels(head))
        out.push_back(c->GetChannelIndex());
    return out;
}

class LayerPortTest : public HostPortsFixture
{
};

// SetChannels takes a list's length from the highest set bit, not from the number of bits: 0b1010
// has bit 3 on top and gives four channels. A zero mask empties the list. Alpha stops at 56
// channels, so bit 56 gives the same length as bit 55.
TEST_F(LayerPortTest, ListsEndAtTheHighestSetBit)
{
    struct Case
    {
        int32_t list;
        size_t before;
        uint64_t mask;
        size_t after;
    };
    const Case cases[] = {
        {kChannelListComposite, 0, 4, 3},
        {kChannelListComposite, 5, 1, 1},
        {kChannelListComposite, 5, 0, 0},
        {kChannelListTransparency, 0, 0b1010, 4},
        {kChannelListLayerMask, 2, 0b1000, 4},
        {kChannelListMergedComposite, 3, 0b10, 2},
        {kChannelListMergedTransparency, 1, 0b100, 3},
        {kChannelListAlpha, 0, InheritMask, 56},
        {kChannelListAlpha, 0, uint64_t(1) << 56, 56},
        {kChannelListAlpha, 56, uint64_t(1) << 55, 56},
        {kChannelListAlpha, 9, 0b1, 1},
        {kChannelListSelection, 0, 0b1, 1},
        {kChannelListSelection, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " mask " << c.mask);
        CPILayerPort port(m_suite, kRgb, "Layer", 8);
        // Skipped for an empty start, where before - 1 would wrap and make the shift undefined.
        // For 5 the mask is 1 << 4, a single bit that still makes five channels.
        if (c.before > 0) {
            ASSERT_EQ(port.SetChannels(Masks({{c.list, (uint64_t(1) << (c.before - 1))}})), 0);
        }
        ASSERT_EQ(Channels(Head(port, c.list)).size(), c.before);
        // Remembered so that the comparison below can tell a kept channel from a new one of the
        // same kind.
        CPIChannelPort* kept = Head(port, c.list);
        ASSERT_EQ(port.SetChannels(Masks({{c.list, c.mask}})), 0);
        const auto after = Channels(Head(port, c.list));
        EXPECT_EQ(after.size(), c.after);
        if (c.before > 0 && c.after > 0) {
            EXPECT_EQ(after.front(), kept); // existing channels are kept, not remade
        }
        for (int32_t other = 0; other < kChannelListCount; ++other) {
            if (other != c.list) {
                EXPECT_EQ(Head(port, other), nullptr);
            }
        }
    }
}

TEST_F(LayerPortTest, NewChannelsTakeTheModesNamesAndTypes)
{
    CPILayerPort rgb(m_suite, kRgb, nullptr, 8);
    ChannelSelection s = Masks({{kChannelListComposite, 4},
                                {kChannelListTransparency, 1},
                                {kChannelListLayerMask, 1},
                                {kChannelListMergedComposite, 8},
                                {kChannelListMergedTransparency, 1},
                                {kChannelListAlpha, 0b111},
                                {kChannelListSelection, 1}});
    // The map gives the types of the alpha channels by position. Entry 2 stays 0, and that channel
    // gets the default type 14.
    s.map[0] = 20;
    s.map[1] = 15;
    ASSERT_EQ(rgb.SetChannels(s), 0);
    EXPECT_EQ(Names(rgb.GetColorChannels()), (std::vector<std::string>{"Red", "Green", "Blue"}));
    // Past the mode's table a colour channel has type 0 and no name.
    const auto merged = Channels(rgb.GetMergedColorChannels());
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[3]->GetChannelType(), 0);
    EXPECT_STREQ(merged[3]->GetName(), "");
    EXPECT_EQ(rgb.GetTransparencyChannels()->GetChannelType(), 16);
    EXPECT_EQ(rgb.GetMergedTransparencyChannels()->GetChannelType(), 16);
    EXPECT_EQ(rgb.GetLayerMaskChannels()->GetChannelType(), 17);
    EXPECT_EQ(rgb.GetSelectionChannels()->GetChannelType(), 19);
    const auto alpha = Channels(rgb.GetAlphaChannels());
    ASSERT_EQ(alpha.size(), 3u);
    EXPECT_EQ(alpha[0]->GetChannelType(), 20);
    EXPECT_EQ(alpha[1]->GetChannelType(), 15);
    EXPECT_EQ(alpha[2]->GetChannelType(), 14);
    EXPECT_EQ(Indices(rgb.GetAlphaChannels()), (std::vector<int32_t>{3, 4, 5}));
    for (CPIChannelPort* c : alpha)
        EXPECT_EQ(c->GetHostPort(), nullptr); // no storage until a rectangle is set

    CPILayerPort gray(m_suite, kGray, nullptr, 16);
    ASSERT_EQ(gray.SetChannels(Masks({{kChannelListAlpha, 4}})), 0);
    // Alpha numbering starts after the colour channels: at 3 for RGB above, at 1 for gray.
    EXPECT_EQ(Indices(gray.GetAlphaChannels()), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(gray.GetAlphaChannels()->GetDepth(), 16);
}

TEST_F(LayerPortTest, ModesMakeTheirColourChannels)
{
    struct Case
    {
        int32_t mode;
        std::vector<std::string> names;
        // The composite mask that GetChannels reports once the mode is set. The unnamed channels
        // of modes 5 and 6 still count, giving 7.
        uint64_t composite;
        // The index of the first alpha channel. It can differ from the number of colour channels
        // made, as mode 13 shows with none made and a base of 3.
        int32_t base;
    };
    const Case cases[] = {
        {0, {"Bitmap"}, 1, 1},
        {kGray, {"Black"}, 1, 1},
        {2, {"Index"}, 1, 1},
        {kRgb, {"Red", "Green", "Blue"}, 7, 3},
        {kCmyk, {}, 0, 3}, // CMYK makes none and numbers its alpha channels from 3
        {5, {"", "", ""}, 7, 3},
        {6, {"", "", ""}, 7, 3},
        {7, {}, 0, 0},
        {8, {}, 0, 0},
        {kLab, {"L", "A", "B"}, 7, 3},
        {10, {"Black"}, 1, 1},
        {11, {"Red", "Green", "Blue"}, 7, 3},
        {12, {"L", "A", "B"}, 7, 3},
        {13, {}, 0, 3},
        {14, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Starts at -1, which is not in the table, so each SetMode is a real change of mode.
        CPILayerPort port(m_suite, -1, nullptr, 8);
        ASSERT_EQ(port.SetMode(c.mode), 0);
        EXPECT_EQ(port.GetMode(), c.mode);
        EXPECT_EQ(Names(port.GetColorChannels()), c.names);
        ChannelSelection s{};
        port.GetChannels(&s);
        EXPECT_EQ(s.mask[kChannelListComposite], c.composite);
        EXPECT_EQ(port.ColorChannelBase(), c.base);
    }
}

// A colour type that belongs to the mode fixes the bit, whatever the position: type 1 in RGB is
// bit 0 even at position 4. Types 0 and 11 in RGB take the bit from the position, so position 2
// gives 4. The same type can move with the mode, as type 7 is bit 3 in CMYK but bit 0 in gray.
// Alpha types 14 and 20 have no colour bit and give 0.
TEST_F(LayerPortTest, ChannelMaskBitsByModeAndType)
{
    struct Case
    {
        int32_t mode;
        int16_t type;
        int32_t position;
        uint64_t bit;
    };
    const Case cases[] = {
        {kRgb, 0, 5, 32}, {kRgb, 11, 2, 4}, {kRgb, 1, 4, 1},  {kRgb, 2, 0, 2},
        {kRgb, 3, 0, 4},  {kCmyk, 4, 2, 1}, {kCmyk, 5, 0, 2}, {kCmyk, 6, 0, 4},
        {kCmyk, 7, 0, 8}, {13, 7, 1, 8},    {kGray, 7, 2, 1}, {10, 7, 0, 1},
        {kLab, 8, 1, 1},  {kLab, 9, 0, 2},  {kLab, 10, 0, 4}, {2, 12, 3, 1},
        {0, 13, 0, 1},    {kRgb, 14, 0, 0}, {kRgb, 20, 1, 0}, {kRgb, 0, 63, uint64_t(1) << 63},
    };
    // The last row needs a 64-bit shift, since position 63 is the top bit of the mask.
    for (const Case& c : cases) {
        CPILayerPort port(m_suite, c.mode, nullptr, 8);
        EXPECT_EQ(port.ChannelMaskBit(c.type, c.position), c.bit)
            << "mode " << c.mode << " type " << c.type << " position " << c.position;
    }
}

TEST_F(LayerPortTest, GetChannelsWritesTheMasksOnly)
{
    CPILayerPort cmyk(m_suite, kCmyk, nullptr, 8);
    // Types 4 to 7 map to bits 0 to 3, which together make the 15 expected below.
    for (const int16_t type : {4, 5, 6, 7})
        ASSERT_NE(cmyk.AddChannel(type, nullptr, 0), nullptr);
    ASSERT_NE(cmyk.AddChannel(14, "Spot", 3), nullptr);
    ASSERT_NE(cmyk.AddChannel(16, nullptr, -1), nullptr);
    ChannelSelection s;
    // A nonzero pattern makes any write outside the masks visible, even a write of 0.
    std::memset(&s, 0xAB, sizeof s);
    cmyk.GetChannels(&s);
    EXPECT_EQ(s.mask[kChannelListComposite], 15u);
    EXPECT_EQ(s.mask[kChannelListAlpha], 1u);
    EXPECT_EQ(s.mask[kChannelListMergedTransparency], 1u);
    EXPECT_EQ(s.mask[kChannelListTransparency], 0u);
    ChannelSelection untouched;
    std::memset(&untouched, 0xAB, sizeof untouched);
    EXPECT_EQ(s.mode, untouched.mode);
    EXPECT_EQ(s.reserved, untouched.reserved);
    EXPECT_EQ(std::memcmp(s.map, untouched.map, sizeof s.map), 0);

    CPILayerPort gray(m_suite, kGray, nullptr, 8);
    ASSERT_NE(gray.AddChannel(7, "Black", 0), nullptr);
    // Reuses the filled selection, so the composite mask must be replaced, not merged into: it
    // goes from 15 to 1.
    gray.GetChannels(&s);
    EXPECT_EQ(s.mask[kChannelListComposite], 1u);
}

// Type and index together pick the list. For colour and transparency types, index -1 means the
// merged list and 0 the layer's own. Alpha and layer-mask types ignore the sign, as types 15 and
// 18 show with -1. A new channel goes to the end of its list.
TEST_F(LayerPortTest, AddChannelChoosesTheList)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    // With a rectangle already set, AddChannel must fetch storage for the new channel, which is
    // checked for each case.
    ASSERT_EQ(port.SetRect(VRect{0, 0, 10, 10}), 0);
    struct Case
    {
        int16_t type;
        int32_t index;
        int32_t list;
    };
    const Case cases[] = {{16, -1, kChannelListMergedTransparency},
                          {16, 0, kChannelListTransparency},
                          {1, -1, kChannelListMergedComposite},
                          {1, 0, kChannelListComposite},
                          {14, 4, kChannelListAlpha},
                          {15, -1, kChannelListAlpha},
                          {20, 0, kChannelListAlpha},
                          {17, 0, kChannelListLayerMask},
                          {18, -1, kChannelListLayerMask},
                          {19, 0, kChannelListSelection}};
    for (const Case& c : cases) {
        CPIChannelPort* added = port.AddChannel(c.type, "x", c.index);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Channels(Head(port, c.list)).back(), added) << c.type << " " << c.index;
        EXPECT_NE(added->GetHostPort(), nullptr);
    }
    // Outside 1..20 the channel is in no list and belongs to the caller.
    for (const int16_t type : {0, 21, -3}) {
        const size_t before = ChannelPorts::Count();
        // The port will not delete a channel that is in no list, so the test owns it and frees it
        // here.
        std::unique_ptr<CPIChannelPort> loose(port.AddChannel(type, "loose", 0));
        ASSERT_NE(loose, nullptr);
        EXPECT_EQ(ChannelPorts::Count(), before + 1);
        for (int32_t k = 0; k < kChannelListCount; ++k)
            for (CPIChannelPort* c : Channels(Head(port, k)))
                EXPECT_NE(c, loose.get());
    }
}

TEST_F(LayerPortTest, AddChannelFailingStorageGivesNothing)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    ASSERT_EQ(port.SetRect(VRect{0, 0, 10, 10}), 0);
    const size_t before = ChannelPorts::Count();
    // The port had no channels when its rectangle was set, so no New call has been made and the
    // next one is call 1.
    ChannelPorts::FailCall("New", 1, psapi::kPSMemFullErr);
    EXPECT_EQ(port.AddChannel(14, "Alpha", 3), nullptr);
    // The attempt above failed at New and never reached the grid, so the first grid call belongs
    // to this second attempt.
    ChannelPorts::FailCall("GetTilingGrid", 1, psapi::kPSParamErr);
    EXPECT_EQ(port.AddChannel(14, "Alpha", 3), nullptr);
    EXPECT_EQ(port.GetAlphaChannels(), nullptr);
    EXPECT_EQ(ChannelPorts::Count(), before); // the second attempt's handle went back too
    // A planted failure hits one call number, so the third attempt goes through and shows that the
    // port is still usable.
    EXPECT_NE(port.AddChannel(14, "Alpha", 3), nullptr);
}

TEST_F(LayerPortTest, AddAndRemoveChannelsRenumberAlpha)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    const VRect rect{0, 0, 20, 20};
    ASSERT_EQ(port.SetRect(rect), 0);
    // The odd indices 40 and 41 show that AddChannels later renumbers the whole alpha list from 3,
    // not just the channels it adds.
    ASSERT_NE(port.AddChannel(14, "a", 40), nullptr);
    ASSERT_NE(port.AddChannel(20, "b", 41), nullptr);
    // Existing channels keep their place; bit 3 past the list's end adds one channel.
    ASSERT_EQ(port.AddChannels(Masks({{kChannelListAlpha, 0b1001}, {kChannelListComposite, 0b10}})), 0);
    EXPECT_EQ(Names(port.GetAlphaChannels()), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(Indices(port.GetAlphaChannels()), (std::vector<int32_t>{3, 4, 5}));
    // AddChannels adds one channel for each set bit past the end, where SetChannels would fill up
    // to the highest. Bit 1 alone on an empty list therefore makes one channel, and it is named
    // for the place it lands in, Red, not for its bit.
    EXPECT_EQ(Names(port.GetColorChannels()), (std::vector<std::string>{"Red"}));
    for (CPIChannelPort* c : Channels(port.GetAlphaChannels()))
        EXPECT_NE(c->GetHostPort(), nullptr);

    // Bits here are places in the list as it stands now. Bit 0 removes "a", after which "b" moves
    // up to place 0 and index 3.
    ASSERT_EQ(port.RemoveChannels(Masks({{kChannelListAlpha, 0b001}})), 0);
    EXPECT_EQ(Names(port.GetAlphaChannels()), (std::vector<std::string>{"b", ""}));
    EXPECT_EQ(Indices(port.GetAlphaChannels()), (std::vector<int32_t>{3, 4}));
    ASSERT_EQ(port.RemoveChannels(Masks({{kChannelListAlpha, 0b11}, {kChannelListComposite, 1}})), 0);
    EXPECT_EQ(port.GetAlphaChannels(), nullptr);
    EXPECT_EQ(port.GetColorChannels(), nullptr);
}

TEST_F(LayerPortTest, AddChannelsFailureKeepsEveryChannel)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    ASSERT_EQ(port.SetRect(VRect{0, 0, 8, 8}), 0);
    ASSERT_NE(port.AddChannel(14, "a", 3), nullptr);
    // The first new channel gets storage (call 2), the second does not (call 3).
    ChannelPorts::FailCall("New", 3, psapi::kPSMemFullErr);
    EXPECT_EQ(port.AddChannels(Masks({{kChannelListAlpha, 0b111}})), psapi::kPSMemFullErr);
    // The new channel that got its storage stays in the list, and the one whose New failed is not
    // added. A caller that sees the error must therefore not assume the list is unchanged.
    EXPECT_EQ(Names(port.GetAlphaChannels()), (std::vector<std::string>{"a", ""}));
}

TEST_F(LayerPortTest, SelectedRectGivesAndReleasesStorage)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 16);
    ASSERT_EQ(port.SetChannels(Masks({{kChannelListComposite, 4}, {kChannelListAlpha, 2}})), 0);
    const VRect rect{5, 5, 60, 70};
    // Selects colour places 0 and 2 and alpha place 1, three handles in all. Channels outside the
    // masks get none.
    ASSERT_EQ(port.SetSelectedRect(rect, Masks({{kChannelListComposite, 0b101}, {kChannelListAlpha, 0b10}})),
              0);
    const auto color = Channels(port.GetColorChannels());
    EXPECT_NE(color[0]->GetHostPort(), nullptr);
    EXPECT_EQ(color[1]->GetHostPort(), nullptr);
    EXPECT_NE(color[2]->GetHostPort(), nullptr);
    EXPECT_EQ(port.GetAlphaChannelAt(0)->GetHostPort(), nullptr);
    EXPECT_NE(port.GetAlphaChannelAt(1)->GetHostPort(), nullptr);

    // Selecting nothing is how storage is released while the channels themselves stay in their
    // lists.
    ASSERT_EQ(port.SetSelectedRect(rect, ChannelSelection{}), 0);
    for (int32_t k = 0; k < kChannelListCount; ++k)
        for (CPIChannelPort* c : Channels(Head(port, k)))
            EXPECT_EQ(c->GetHostPort(), nullptr);
    EXPECT_EQ(Calls("Dispose"), 3);

    // A failure part-way leaves the port's rectangle as it was.
    const VRect before = port.GetRect();
    // Calls 1 to 3 served the first selection. Here call 4 serves the first colour channel and
    // call 5 fails on the second.
    ChannelPorts::FailCall("New", 5, psapi::kPSMemFullErr);
    EXPECT_EQ(port.SetSelectedRect(VRect{0, 0, 9, 9}, Masks({{kChannelListComposite, 7}})),
              psapi::kPSMemFullErr);
    EXPECT_EQ(port.GetRect().bottom, before.bottom);
    EXPECT_EQ(port.GetRect().right, before.right);
}

TEST_F(LayerPortTest, SetRectStopsAtTheFirstFailure)
{
    CPILayerPort port(m_suite, kLab, nullptr, 8);
    ASSERT_EQ(port.SetMode(kRgb), 0);
    // No rectangle is set yet, so SetMode made no New calls. Call 2 is the second colour channel,
    // and the third is never asked for.
    ChannelPorts::FailCall("New", 2, psapi::kPSMemFullErr);
    EXPECT_EQ(port.SetRect(VRect{0, 0, 4, 4}), psapi::kPSMemFullErr);
    EXPECT_EQ(Calls("New"), 2);
    EXPECT_EQ(port.GetRect().bottom, 0);
    // The failed attempt did not record its rectangle, so the same one can simply be asked for
    // again.
    ASSERT_EQ(port.SetRect(VRect{0, 0, 4, 4}), 0);
    EXPECT_EQ(port.GetRect().bottom, 4);
}

// A change of depth replaces the channels with new ones of the same number. Colour names come back
// from the mode, but what the caller gave is lost: the alpha channel of type 20 named "Spot gold"
// returns as type 14 without a name. Callers that need those details must set them again
// afterwards.
TEST_F(LayerPortTest, SetDepthRecreatesTheChannels)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    const VRect rect{0, 0, 16, 16};
    ASSERT_EQ(port.SetRect(rect), 0);
    ASSERT_EQ(port.SetMode(kLab), 0);
    ASSERT_NE(port.AddChannel(20, "Spot gold", 3), nullptr);
    ASSERT_NE(port.AddChannel(16, "Trans", 0), nullptr);
    port.GetColorChannels()->SetChannelIndex(9);
    EXPECT_EQ(port.SetDepth(8), 0);
    ASSERT_EQ(port.SetDepth(16), 0);
    EXPECT_EQ(port.GetDepth(), 16);
    EXPECT_EQ(Names(port.GetColorChannels()), (std::vector<std::string>{"L", "A", "B"}));
    const auto alpha = Channels(port.GetAlphaChannels());
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0]->GetChannelType(), 14);
    EXPECT_STREQ(alpha[0]->GetName(), "");
    EXPECT_EQ(alpha[0]->GetChannelIndex(), 3);
    EXPECT_STREQ(port.GetTransparencyChannels()->GetName(), "");
    for (int32_t k = 0; k < kChannelListCount; ++k)
        for (CPIChannelPort* c : Channels(Head(port, k))) {
            EXPECT_EQ(c->GetDepth(), 16);
            EXPECT_NE(c->GetHostPort(), nullptr);
        }
}

// The channel is taken out and put back so that it ends at place "to", and those between shift by
// one: moving 0 to 2 in 0 1 2 3 gives 1 2 0 3. If either place lies past the end, the list first
// grows with unnamed channels. Three channels with 1 moved to 5 grow to six and end as 0, 2, three
// unnamed ones, 1.
TEST_F(LayerPortTest, MoveAlphaChannelShiftsAndFillsGaps)
{
    struct Case
    {
        size_t count;
        int32_t from, to;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {4, 0, 2, {"1", "2", "0", "3"}},
        {4, 3, 1, {"0", "3", "1", "2"}},
        {3, 1, 5, {"0", "2", "", "", "", "1"}},
        {2, 4, 0, {"", "0", "1", "", ""}},
        {3, 2, 2, {"0", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CPILayerPort port(m_suite, kGray, nullptr, 8);
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_NE(port.AddChannel(14, std::to_string(i).c_str(), int32_t(i) + 1), nullptr);
        ASSERT_EQ(port.MoveAlphaChannel(c.from, c.to), 0);
        EXPECT_EQ(Names(port.GetAlphaChannels()), c.names);
        // After a move the indices run on from 1 without gaps, the gray base, so they follow place
        // and not the moved channel.
        std::vector<int32_t> expect;
        for (size_t i = 0; i < c.names.size(); ++i)
            expect.push_back(int32_t(i) + 1);
        EXPECT_EQ(Indices(port.GetAlphaChannels()), expect);
    }
}

TEST_F(LayerPortTest, MoveAlphaChannelRefusesPositionsOutsideTheTable)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    ASSERT_EQ(port.SetChannels(Masks({{kChannelListAlpha, 0b11}})), 0);
    // Both places must be within 0 to 55. The range is checked even when they are equal, so 70 to
    // 70 is refused, and a refused move does not grow the list.
    for (const auto& [from, to] : {std::pair{-1, 0}, {0, -1}, {56, 0}, {0, 56}, {70, 70}}) {
        EXPECT_EQ(port.MoveAlphaChannel(from, to), psapi::kPSParamErr) << from << " " << to;
        EXPECT_EQ(Channels(port.GetAlphaChannels()).size(), 2u);
    }
    // The largest valid place is 55, which makes the two-channel list grow to the full 56.
    EXPECT_EQ(port.MoveAlphaChannel(55, 0), 0);
    EXPECT_EQ(Channels(port.GetAlphaChannels()).size(), 56u);
}

TEST_F(LayerPortTest, FindsChannelsByNameInTwoOrders)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    CPIChannelPort* layerColor = port.AddChannel(1, "Same", 0);
    CPIChannelPort* mergedColor = port.AddChannel(1, "Same", -1);
    CPIChannelPort* alpha = port.AddChannel(14, "Mask", 3);
    CPIChannelPort* transparency = port.AddChannel(16, "Mask", 0);
    CPIChannelPort* mergedTransparency = port.AddChannel(16, "Only merged", -1);
    CPIChannelPort* selection = port.AddChannel(19, "Sel", 0);
    EXPECT_EQ(port.FindChannelByName("Same", 0), layerColor);
    // A negative index searches the merged lists, while 0 or more, such as 7 below, searches the
    // layer's own. The other side is not tried as a fallback, so "Only merged" is not found with
    // index 0.
    EXPECT_EQ(port.FindChannelByName("Same", -1), mergedColor);
    EXPECT_EQ(port.FindChannelByName("Same", 7), layerColor);
    EXPECT_EQ(port.FindChannelByName("Mask", 0), alpha); // alpha comes before transparency
    EXPECT_EQ(port.FindChannelByName("Only merged", -1), mergedTransparency);
    EXPECT_EQ(port.FindChannelByName("Only merged", 0), nullptr);
    EXPECT_EQ(port.FindChannelByName("Sel", 2), selection);
    // Names must match in full; a leading part is not enough.
    EXPECT_EQ(port.FindChannelByName("Sa", 0), nullptr);
    EXPECT_EQ(port.FindChannelByName(nullptr, 0), nullptr);
    EXPECT_EQ(port.FindChannelByType(16, 0), transparency);
    EXPECT_EQ(port.FindChannelByType(16, -1), mergedTransparency);
    EXPECT_EQ(port.FindChannelByType(0, 0), nullptr);
    // Lookup by index uses the channel's number, here 3, while GetAlphaChannelAt counts places
    // from 0. Both reach the same channel.
    EXPECT_EQ(port.FindAlphaChannelByIndex(3), alpha);
    EXPECT_EQ(port.FindAlphaChannelByIndex(4), nullptr);
    EXPECT_EQ(port.GetAlphaChannelAt(0), alpha);
    EXPECT_EQ(port.GetAlphaChannelAt(1), nullptr);
    // The swap exchanges whole lists, so channel pointers taken earlier stay valid but are now
    // found on the other side.
    EXPECT_EQ(port.SwapLayerAndMerged(), 0);
    EXPECT_EQ(port.GetColorChannels(), mergedColor);
    EXPECT_EQ(port.GetTransparencyChannels(), mergedTransparency);
    EXPECT_EQ(port.GetMergedTransparencyChannels(), transparency);
}

TEST_F(LayerPortTest, CollectsHostPortsWithinTheCapacity)
{
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    ASSERT_EQ(port.SetChannels(Masks({{kChannelListComposite, 4},
                                      {kChannelListTransparency, 1},
                                      {kChannelListMergedTransparency, 1},
                                      {kChannelListAlpha, 2}})),
              0);
    ASSERT_EQ(port.SetRect(VRect{0, 0, 8, 8}), 0);
    const ChannelSelection s = Masks({{kChannelListComposite, 0b101},
                                      {kChannelListTransparency, 1},
                                      {kChannelListMergedTransparency, 1},
                                      {kChannelListAlpha, 0b10}});
    // One slot more than the capacity passed below, so a write past the limit would show in
    // ports[5].
    PIChannelPort ports[6] = {};
    // Both start at -5, a value no result uses, so an output that was not written would be
    // noticed.
    int32_t count = -5, transparencyAt = -5;
    ASSERT_EQ(port.CollectHostPorts(s, ports, 5, &count, &transparencyAt), 0);
    EXPECT_EQ(count, 5);
    // The order is two colour ports at 0 and 1, the layer's transparency at 2, the merged one at 3
    // and alpha at 4.
    EXPECT_EQ(transparencyAt, 3); // the merged transparency, the last one named
    EXPECT_EQ(ports[0], port.GetColorChannels()->GetHostPort());
    EXPECT_EQ(ports[2], port.GetTransparencyChannels()->GetHostPort());
    EXPECT_EQ(ports[4], port.GetAlphaChannelAt(1)->GetHostPort());
    EXPECT_EQ(ports[5], nullptr);

    PIChannelPort small[4] = {};
    // Five ports do not fit in four slots. The call then gives no partial result: the count is 0,
    // the transparency position is -1 and the slots are null.
    EXPECT_EQ(port.CollectHostPorts(s, small, 4, &count, &transparencyAt), psapi::kPSMemFullErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(transparencyAt, -1);
    for (PIChannelPort p : small)
        EXPECT_EQ(p, nullptr);
}

TEST_F(LayerPortTest, TileGridOfTheFirstChannelWithStorage)
{
    ChannelPorts::SetTestTileGrid(VPoint{3, 4}, VPoint{256, 256});
    CPILayerPort port(m_suite, kRgb, nullptr, 8);
    ASSERT_EQ(port.SetChannels(Masks({{kChannelListComposite, 4}, {kChannelListAlpha, 1}})), 0);
    // Starts at -1 so that the zeros below must have been written by the call. With no storage in
    // any channel, the answer is origin 0 and size 128.
    VPoint origin{-1, -1}, size{};
    port.GetTileGrid(&origin, &size);
    EXPECT_EQ(origin.v, 0);
    EXPECT_EQ(origin.h, 0);
    EXPECT_EQ(size.v, 128);
    EXPECT_EQ(size.h, 128);
    // Storage goes to the alpha channel alone, so the grid must come from it although the colour
    // channels come first. The corner at 300 gives 3 + 256 = 259 and 4 + 256 = 260.
    ASSERT_EQ(port.SetSelectedRect(VRect{300, 300, 310, 310}, Masks({{kChannelListAlpha, 1}})), 0);
    port.GetTileOrigin(&origin);
    port.GetTileSize(&size);
    EXPECT_EQ(origin.v, 259);
    EXPECT_EQ(origin.h, 260);
    EXPECT_EQ(size.v, 256);
    // The fixed size reaches the existing channels as well, including the colour channels without
    // storage.
    port.SetTileSize(VPoint{32, 64});
    port.GetTileSize(&size);
    EXPECT_EQ(size.h, 64);
    for (CPIChannelPort* c : Channels(port.GetColorChannels())) {
        c->GetTileSize(&size);
        EXPECT_EQ(size.v, 32);
    }
    // Channels made later take the fixed size too.
    CPIChannelPort* added = port.AddChannel(19, nullptr, 0);
    ASSERT_NE(added, nullptr);
    added->GetTileSize(&size);
    EXPECT_EQ(size.h, 64);
}

TEST_F(LayerPortTest, DestructionReleasesAllStorage)
{
    const size_t before = ChannelPorts::Count();
    {
        CPILayerPort port(m_suite, kRgb, "A name", 8, VPoint{64, 64});
        ASSERT_EQ(port.SetChannels(Masks({{kChannelListComposite, 4}, {kChannelListSelection, 1}})), 0);
        ASSERT_EQ(port.SetRect(VRect{0, 0, 30, 30}), 0);
        // Three colour channels, from bit 2 as the highest, and one selection channel make four
        // handles, and the same four are disposed of at the end.
        EXPECT_EQ(ChannelPorts::Count(), before + 4);
        EXPECT_STREQ(port.GetName(), "A name");
        EXPECT_EQ(port.GetPortsSuite(), m_suite);
    }
    EXPECT_EQ(ChannelPorts::Count(), before);
    EXPECT_EQ(Calls("Dispose"), 4);
}

} // namespace
} // namespace tvrk::porttest
