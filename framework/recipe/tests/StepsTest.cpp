// The four per-pixel steps on channel arrays of exactly `channels` values, so
// that a channel number outside them shows under AddressSanitizer.
#include "framework/recipe/CChromux.h"
#include "framework/recipe/CChromuxChannelContactItem.h"
#include "framework/recipe/CChromuxMaskItem.h"
#include "framework/recipe/CChromuxMaskLightItem.h"
#include "framework/recipe/CChromuxSecondColorItem.h"
#include "framework/recipe/tests/RecipeTestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A recipe read from one text or two (base and extra parameters).
std::unique_ptr<CChromux> Recipe(const std::string& text, const std::string& extra = "")
{
    auto recipe = std::make_unique<CChromux>();
    EXPECT_EQ(ParseText(*recipe, text), 0) << text;
    if (!extra.empty()) {
        EXPECT_EQ(ParseText(*recipe, extra), 0) << extra;
    }
    return recipe;
}

TEST(HueMasks, StoredHues)
{
    struct Case
    {
        const char* text;
        int32_t channel;
        int32_t hues[4];
    };
    const Case cases[] = {
        {"HUEMASK00=60,120,240,300;", 0, {60, 120, 240, 300}},
        {"HUEMASK01=180,240,0,60;", 1, {180, 240, 360, 420}},
        {"HUEMASK02=300,0,120,180;", 2, {300, 360, 480, 540}},
        // Each point set raises the hues below their predecessor once more.
        {"HUEMASK03=800,0,0,0;", 3, {800, 1080, 720, 360}},
        {"HUEMASK04= 10, +20,abc,-30;", 4, {10, 20, 360, 330}},
    };
    for (const Case& c : cases) {
        auto recipe = Recipe(c.text);
        auto* item = static_cast<CChromuxMaskItem*>(recipe->GetMasks()->Find(c.channel));
        ASSERT_NE(item, nullptr) << c.text;
        CChromuxMaskItem::Point p[4];
        item->GetPoint0(p[0]);
        item->GetPoint1(p[1]);
        item->GetPoint2(p[2]);
        item->GetPoint3(p[3]);
        const int32_t levels[4] = {0, 65535, 65535, 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p[i].hue, c.hues[i]) << c.text << " point " << i;
            EXPECT_EQ(p[i].level, levels[i]) << c.text << " point " << i;
            EXPECT_EQ(item->GetOutlineHues()[i], c.hues[i]);
        }
        EXPECT_EQ(item->GetOutlineHues()[4], c.hues[0]);
        EXPECT_EQ(item->GetOutlineLevels()[1], 65535);
        EXPECT_EQ(item->GetChannel(), c.channel);
        EXPECT_EQ(item->GetSegment(3), nullptr);
        double x0, y0, x1, y1;
        item->GetSegment(2)->GetEndpoints(&x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, c.hues[2]);
        EXPECT_EQ(x1, c.hues[3]);
    }
}

TEST(HueMasks, Step)
{
    struct Case
    {
        const char* mask;
        double hue;
        double lightness;
        uint16_t value;
    };
    const Case cases[] = {
        // On the rising edge: level 32767.5, half of it at lightness 0.5.
        {"60,120,240,300", 90, 0.5, 32768},
        {"60,120,240,300", 90, 0.25, 16384},
        {"60,120,240,300", 180, 0.5, 0},
        {"60,120,240,300", 180, 0.25, 0},
        {"60,120,240,300", 180, 0.75, 32768},
        {"60,120,240,300", 180, 1.0, 65535},
        {"60,120,240,300", 30, 0.0, 65535},
        {"60,120,240,300", 300, 0.0, 65535},
        {"60,120,240,300", 60, 0.0, 65535},
        // Across 360 degrees (stored 180, 240, 360, 420): hue 30 is found on the
        // third edge only after it has been raised to 390.
        {"180,240,0,60", 30, 0.5, 32768},
        {"180,240,0,60", 0, 0.5, 0},
        {"180,240,0,60", 360, 0.5, 0},
        {"180,240,0,60", 300, 0.5, 0},
        {"180,240,0,60", 90, 0.0, 65535},
        {"300,0,120,180", 150, 0.5, 32768},
        {"300,0,120,180", 330, 0.5, 32768},
        // A vertical edge gives no level.
        {"60,60,240,300", 60, 0.0, 65535},
        {"60,60,240,300", 61, 0.5, 0},
        // Angles far outside a turn are read without harm.
        {"-100,1000,5000,99999", 200, 0.5, 47662},
        {"2147483647,-2147483648,0,99", 10, 0.5, 6620},
    };
    for (const Case& c : cases) {
        auto recipe = Recipe(std::string("HUEMASK01=") + c.mask + ";");
        std::vector<uint16_t> out = {111, 222, 333};
        recipe->GetMasks()->ApplyStep(c.hue, c.lightness, out.data(), static_cast<int>(out.size()));
        EXPECT_EQ(out[1], c.value) << c.mask << " at " << c.hue << ", lightness " << c.lightness;
        // Only the mask's own channel is written.
        EXPECT_EQ(out[0], 111);
        EXPECT_EQ(out[2], 333);
    }
}

TEST(HueMasks, LightnessOneGivesNoInkInEveryChannel)
{
    auto recipe = Recipe("HUEMASK00=60,120,240,300;HUEMASK01=180,240,0,60;HUEMASK02=300,0,120,180;");
    for (const double hue : {0.0, 45.0, 120.0, 200.0, 359.0}) {
        std::vector<uint16_t> out(3, 7);
        recipe->GetMasks()->ApplyStep(hue, 1.0, out.data(), 3);
        EXPECT_EQ(out, std::vector<uint16_t>(3, 65535)) << hue;
    }
}

TEST(HueMasks, BlackChannelAndChannelsOutsideThePixel)
{
    // The black channel's mask stays inactive: its entry sets the points only.
    auto recipe =
        Recipe("CHANNELS=4;BLACKMASK=3;HUEMASK03=0,0,360,360;HUEMASK00=0,0,360,360;HUEMASK15=0,0,360,360;");
    auto* black = static_cast<CChromuxMaskItem*>(recipe->GetMasks()->Find(3));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->GetActive(), 0);
    EXPECT_TRUE(black->IsEnabled());
    CChromuxMaskItem::Point p;
    black->GetPoint2(p);
    EXPECT_EQ(p.hue, 360);
    std::vector<uint16_t> out(4, 1000);
    recipe->GetMasks()->ApplyStep(180, 0.0, out.data(), 4);
    EXPECT_EQ(out, (std::vector<uint16_t>{0, 1000, 1000, 1000}));
    // A negative black channel has an item no entry can reach.
    auto negative = Recipe("BLACKMASK=-2;");
    EXPECT_TRUE(negative->GetMasks()->Contains(-2));
    negative->GetMasks()->ApplyStep(180, 0.0, out.data(), 4);
}

TEST(LightMasks, Step)
{
    // p1 50, p2 66: knee 75.
    auto recipe = Recipe("HUEMASK_LIGHT00=1,50,66,Y;");
    auto* item = recipe->GetMasksLight()->FindByIndex(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Table1At(65535), 65535);
    EXPECT_EQ(item->Table1At(32768), 65535);
    // The steep ramp keeps the last point of its first column.
    EXPECT_EQ(item->Table1At(16384), 1);
    EXPECT_EQ(item->Table1At(16383), 0);
    EXPECT_EQ(item->Table1At(0), 0);
    EXPECT_EQ(item->Table2At(0), 22282);
    EXPECT_EQ(item->Table2At(32768), 22282);
    EXPECT_EQ(item->Table2At(65535), 65535);
    struct Case
    {
        uint16_t source;
        uint16_t source2, light;
    };
    const Case cases[] = {
        // No ink: both channels stay without ink.
        {65535, 65535, 65535},
        // Full ink: the source keeps it, no light ink.
        {0, 0, 65535},
        // At most p1 percent ink: the source loses it all to the light channel,
        // which carries table 2's ink: p2 percent at p1, less below.
        {32768, 65535, 22282},
        {40000, 65535, 31829},
        {49151, 65535, 43908},
        // Between p1 and knee(p1) percent ink both carry some.
        {24576, 30977, 43907},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> out = {c.source, 1234};
        recipe->GetMasksLight()->ApplyStep(out.data(), 2);
        EXPECT_EQ(out[0], c.source2) << c.source;
        // The light channel is replaced, not combined.
        EXPECT_EQ(out[1], c.light) << c.source;
    }
}

TEST(LightMasks, EntriesAndLimits)
{
    // Three fields, as in the built-in sets without the disabling "*".
    CChromux three;
    EXPECT_EQ(ParseText(three, "HUEMASK_LIGHT00=6,50,66;"), -1);
    EXPECT_TRUE(three.GetMasksLight()->IsEmpty());

    auto recipe = Recipe("#_P=50;\r\n#_OFF=N;\r\nHUEMASK_LIGHT00=1,_P,66,Y;HUEMASK_LIGHT01=2,-20,150,_OFF;"
                         "HUEMASK_LIGHT02=15,50,66,Y;HUEMASK_LIGHT15=0,50,66,Y;");
    auto* first = recipe->GetMasksLight()->FindByIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetValue1(), 50);
    EXPECT_TRUE(first->IsEnabled());
    auto* clamped = recipe->GetMasksLight()->FindByIndex(1);
    ASSERT_NE(clamped, nullptr);
    EXPECT_EQ(clamped->GetValue1(), 0);
    EXPECT_EQ(clamped->GetValue2(), 100);
    EXPECT_FALSE(clamped->IsEnabled());
    // Channels 15 (light channel of entry 02, source of entry 15) lie outside
    // four channels: a read gives no ink, a write is dropped.
    std::vector<uint16_t> out = {65535, 65535, 0, 5};
    recipe->GetMasksLight()->ApplyStep(out.data(), 4);
    EXPECT_EQ(out, (std::vector<uint16_t>{65535, 65535, 0, 5}));
}

TEST(SecondColors, Step)
{
    struct Case
    {
        const char* entry;
        uint16_t source;
        uint16_t target;
    };
    const Case cases[] = {
        // A copy of the source.
        {"SECOND_COLOR00=1,0,0,Y;", 0, 0},
        {"SECOND_COLOR00=1,0,0,Y;", 1234, 1234},
        {"SECOND_COLOR00=1,0,0,Y;", 65535, 65535},
        // Up to 20 percent source ink no ink; at full ink about 50 percent, squared.
        {"SECOND_COLOR00=1,20,50,Y;", 0, 32766},
        {"SECOND_COLOR00=1,20,50,Y;", 52428, 65535},
        {"SECOND_COLOR00=1,20,50,Y;", 65535, 65535},
        // p1 0 without copy: not squared, about 71 percent ink.
        {"SECOND_COLOR00=1,0,50,Y;", 0, 19194},
        // Disabled: the target keeps its value.
        {"SECOND_COLOR00=1,30,60,N;", 0, 777},
        // Percentages held to 0..100: a negative p2 is 0, so no ink.
        {"SECOND_COLOR00=1,20,-50,Y;", 0, 65535},
        {"SECOND_COLOR00=1,-20,500,Y;", 0, 0},
    };
    for (const Case& c : cases) {
        auto recipe = Recipe(c.entry);
        std::vector<uint16_t> out = {c.source, 777};
        recipe->GetSecondColors()->ApplyStep(out.data(), 2);
        EXPECT_EQ(out[0], c.source) << c.entry;
        EXPECT_EQ(out[1], c.target) << c.entry << " source " << c.source;
    }
}

TEST(SecondColors, CopyTableAndFlag)
{
    auto recipe = Recipe("SECOND_COLOR03=5,0,0,Y;");
    auto* copy = recipe->GetSecondColors()->FindByIndex(3);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsCopy());
    EXPECT_EQ(copy->GetValue2(), 100);
    for (uint32_t v = 0; v <= 65535; ++v)
        ASSERT_EQ(copy->Table3At(static_cast<uint16_t>(v)), v);

    // A later entry never clears the copy flag: no squaring.
    auto again = Recipe("SECOND_COLOR02=6,0,0,Y;", "SECOND_COLOR02=6,30,60,Y;");
    auto* item = again->GetSecondColors()->FindByIndex(2);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsCopy());
    std::vector<uint16_t> out(7, 65535);
    out[2] = 0;
    again->GetSecondColors()->ApplyStep(out.data(), 7);
    EXPECT_EQ(out[6], 14771);

    CChromux shortEntry;
    EXPECT_EQ(ParseText(shortEntry, "SECOND_COLOR00=4,20"), -1);
    EXPECT_TRUE(shortEntry.GetSecondColors()->IsEmpty());
}

TEST(SecondColors, ChannelsOutsideThePixel)
{
    auto recipe =
        Recipe("#_T=15;\r\nSECOND_COLOR00=_T,0,0,Y;SECOND_COLOR15=0,0,0,Y;SECOND_COLOR01=-3,0,0,Y;");
    std::vector<uint16_t> out = {100, 200, 300, 400};
    recipe->GetSecondColors()->ApplyStep(out.data(), 4);
    // Entry 15 reads its missing source as no ink and copies that to channel 0.
    EXPECT_EQ(out, (std::vector<uint16_t>{65535, 200, 300, 400}));
}

TEST(ChannelContact, Step)
{
    struct Case
    {
        int weight, black;
        uint16_t c, a, b;
        uint16_t result;
    };
    const Case cases[] = {
        // Ink-limit weight 0 (MAXINK 300) changes nothing.
        {0, 65535, 0, 0, 0, 0},
        {0, 65535, 20000, 0, 0, 20000},
        // Full ink beside a full contact and an empty one: half ink.
        {32767, 65535, 0, 0, 65535, 32767},
        {6553, 65535, 0, 0, 0, 12451},
        // A channel without ink is unchanged.
        {32767, 65535, 65535, 0, 0, 65535},
        // Black weight 0 changes nothing.
        {32767, 0, 0, 0, 0, 0},
        // Weights beyond their ranges are held to them.
        {99999, 70000, 0, 0, 65535, 32767},
        {-5, -5, 0, 0, 0, 0},
    };
    auto recipe = Recipe("CHANNEL_CONTACT00=1,2;");
    for (const Case& c : cases) {
        const std::vector<uint16_t> snapshot = {c.c, c.a, c.b};
        std::vector<uint16_t> out = snapshot;
        recipe->GetChannelsContact()->ApplyStep(snapshot.data(), out.data(), 3, c.weight, c.black);
        EXPECT_EQ(out[0], c.result) << c.weight << " " << c.black << " " << c.c << " " << c.a << " " << c.b;
        EXPECT_EQ(out[1], c.a);
        EXPECT_EQ(out[2], c.b);
    }
}

TEST(ChannelContact, ItemsWorkFromTheSnapshot)
{
    // Two items for channel 0: both start from the snapshot, the second stands.
    auto recipe = Recipe("CHANNEL_CONTACT00=1,2;", "CHANNEL_CONTACT00=3,3;");
    ASSERT_EQ(recipe->GetChannelsContact()->GetCount(), 2);
    // The step does not look at the enabled flag.
    recipe->GetChannelsContact()->GetAt(1)->SetEnabled(0);
    const std::vector<uint16_t> snapshot = {0, 0, 65535, 65535};
    std::vector<uint16_t> out = snapshot;
    recipe->GetChannelsContact()->ApplyStep(snapshot.data(), out.data(), 4, 32767, 65535);
    EXPECT_EQ(out[0], 0);

    // Channels outside the pixel: contacts read as no ink, the write is dropped;
    // contact numbers keep their low 8 bits (-1 is 255, 300 is 44).
    auto outside = Recipe("CHANNEL_CONTACT00=15,-1;CHANNEL_CONTACT15=0,300;CHANNEL_CONTACT01=256,0;");
    const std::vector<uint16_t> pixel = {0, 0, 0, 0};
    std::vector<uint16_t> result = pixel;
    outside->GetChannelsContact()->ApplyStep(pixel.data(), result.data(), 4, 32767, 65535);
    EXPECT_EQ(result, (std::vector<uint16_t>{0, 32767 + 16384, 0, 0}));
}

// The per-pixel entries keep what they prepared from the items between calls; a
// change made from outside between two calls must show in the second.
const double kStepHues[] = {10, 100, 140, 165, 185, 210, 250, 300, 355};

// The hue-mask step at every hue of kStepHues through the per-pixel entry (the
// recipe's own, or the one with a work line of the caller's, meant for threads
// sharing a recipe), or (fresh) from masks prepared from the items there and then.
enum class Through { entry, sharedEntry, fresh };
std::vector<uint16_t> MaskSteps(CChromuxMasksContainer& masks, int channels, Through way)
{
    std::vector<uint16_t> all;
    std::vector<CChromuxMasksContainer::PreparedMask> prepared;
    NLine line;
    for (const double hue : kStepHues) {
        std::vector<uint16_t> out(size_t(channels), 4321);
        if (way == Through::fresh) {
            masks.Prepare(channels, prepared);
            CChromuxMasksContainer::ApplyPrepared(prepared.data(), prepared.size(), hue, 0.6, out.data());
        } else if (way == Through::sharedEntry) {
            std::as_const(masks).ApplyStep(hue, 0.6, out.data(), channels, line);
        } else {
            masks.ApplyStep(hue, 0.6, out.data(), channels);
        }
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

// Steps through the entry before and after `change`, each time against steps fresh
// from the items; the change must alter the values, so that records kept from
// before it would show.
template <typename Steps>
void ExpectChangeSeen(const char* what, Steps steps, const std::function<void()>& change)
{
    const std::vector<uint16_t> before = steps(Through::entry);
    ASSERT_EQ(before, steps(Through::fresh)) << what;
    change();
    const std::vector<uint16_t> expected = steps(Through::fresh);
    ASSERT_NE(expected, before) << what << " changes nothing here";
    EXPECT_EQ(steps(Through::entry), expected) << what;
}

// A mask the recipe of the test holds.
CChromuxMaskItem& Mask(CChromux& recipe, int32_t channel)
{
    return static_cast<CChromuxMaskItem&>(*recipe.GetMasks()->Find(channel));
}

TEST(StepRecords, HueMaskChangesBetweenCallsAreSeen)
{
    struct Case
    {
        const char* what;
        std::function<void(CChromux&)> change;
    };
    const Case cases[] = {
        {"a point moved",
         [](CChromux& r) {
             Mask(r, 1).SetPoint1({65535, 200});
         }},
        {"a mask made inactive", [](CChromux& r) { Mask(r, 0).SetActive(0); }},
        {"an inactive mask made active", [](CChromux& r) { Mask(r, 3).SetActive(1); }},
        {"a mask moved to another channel", [](CChromux& r) { Mask(r, 1).SetChannel(2); }},
        {"a mask reset", [](CChromux& r) { Mask(r, 1).Reset(); }},
        {"an entry read into the section",
         [](CChromux& r) {
             const ExactText more("HUEMASK02=200,240,300,340;");
             EXPECT_EQ(r.GetMasks()->ParseMasks(more.data(), more.size()), 0);
         }},
        {"an item inserted",
         [](CChromux& r) {
             std::unique_ptr<CChromuxItem> item = std::make_unique<CChromuxMaskItem>();
             static_cast<CChromuxMaskItem&>(*item).SetChannel(2);
             EXPECT_TRUE(r.GetMasks()->Insert(2, item));
         }},
        {"the section emptied", [](CChromux& r) { r.GetMasks()->Clear(); }},
    };
    for (const Case& c : cases) {
        auto recipe = Recipe("BLACKMASK=3;HUEMASK00=120,150,200,220;HUEMASK01=150,170,190,210;"
                             "HUEMASK03=0,90,270,359;");
        CChromuxMasksContainer& masks = *recipe->GetMasks();
        ExpectChangeSeen(
            c.what, [&](Through way) { return MaskSteps(masks, 4, way); }, [&] { c.change(*recipe); });
    }
}

TEST(StepRecords, HueMaskSectionsAndChannelCountsKeepTheirOwn)
{
    // Two recipes stepped in turn, a pixel width changed between calls, and a recipe
    // made after another is gone (perhaps at the same address).
    auto first = Recipe("HUEMASK00=120,150,200,220;HUEMASK02=300,0,60,90;");
    auto second = Recipe("HUEMASK00=0,30,60,90;HUEMASK01=100,130,160,190;");
    for (int round = 0; round < 2; ++round) {
        for (const int channels : {3, 1, 2}) {
            EXPECT_EQ(MaskSteps(*first->GetMasks(), channels, Through::entry),
                      MaskSteps(*first->GetMasks(), channels, Through::fresh))
                << channels;
            EXPECT_EQ(MaskSteps(*second->GetMasks(), channels, Through::entry),
                      MaskSteps(*second->GetMasks(), channels, Through::fresh))
                << channels;
        }
    }
    const std::vector<uint16_t> old = MaskSteps(*first->GetMasks(), 3, Through::entry);
    first.reset();
    auto next = std::make_unique<CChromux>();
    EXPECT_NE(MaskSteps(*next->GetMasks(), 3, Through::entry), old);
    EXPECT_EQ(MaskSteps(*next->GetMasks(), 3, Through::entry),
              MaskSteps(*next->GetMasks(), 3, Through::fresh));
}

// The contact step through the per-pixel entry (one only: it takes no work line),
// or (fresh) from contacts prepared from the items there and then, on a few pixels.
std::vector<uint16_t> ContactSteps(const CChromuxChannelsContactContainer& contacts, int channels,
                                   Through way)
{
    const uint16_t pixels[][8] = {{0, 0, 0, 0, 0, 0, 0, 0},
                                  {20000, 65535, 0, 40000, 1, 2, 3, 4},
                                  {60000, 1000, 30000, 0, 65535, 9000, 0, 65535}};
    std::vector<uint16_t> all;
    std::vector<CChromuxChannelsContactContainer::PreparedContact> prepared;
    for (const auto& pixel : pixels) {
        std::vector<uint16_t> out(pixel, pixel + channels);
        if (way == Through::fresh) {
            uint16_t snapshot[CChromuxChannelsContactContainer::kSnapshotSlots];
            std::copy(pixel, pixel + channels, snapshot);
            snapshot[CChromuxChannelsContactContainer::kNoInkSlot] = 65535;
            contacts.Prepare(channels, prepared);
            CChromuxChannelsContactContainer::ApplyPrepared(prepared.data(), prepared.size(), snapshot,
                                                            out.data(), 30000, 50000);
        } else {
            contacts.ApplyStep(pixel, out.data(), channels, 30000, 50000);
        }
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

TEST(StepRecords, ChannelContactChangesBetweenCallsAreSeen)
{
    auto contact = [](CChromux& r, int32_t position) -> CChromuxChannelContactItem& {
        return static_cast<CChromuxChannelContactItem&>(*r.GetChannelsContact()->GetAt(position));
    };
    struct Case
    {
        const char* what;
        std::function<void(CChromux&)> change;
    };
    const Case cases[] = {
        {"a contact changed", [&](CChromux& r) { contact(r, 0).SetContacts(3, 2); }},
        {"an item moved to another channel", [&](CChromux& r) { contact(r, 1).SetIndex(2); }},
        {"an item reset", [&](CChromux& r) { contact(r, 0).Reset(); }},
        {"an entry read into the section",
         [](CChromux& r) {
             const ExactText more("CHANNEL_CONTACT03=0,1;");
             EXPECT_EQ(r.GetChannelsContact()->Parse(more.data(), more.size()), 0);
         }},
        {"the section emptied", [](CChromux& r) { r.GetChannelsContact()->Init(); }},
    };
    for (const Case& c : cases) {
        auto recipe = Recipe("CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=0,3;");
        ASSERT_EQ(recipe->GetChannelsContact()->GetCount(), 2);
        const CChromuxChannelsContactContainer& contacts = *recipe->GetChannelsContact();
        ExpectChangeSeen(
            c.what, [&](Through way) { return ContactSteps(contacts, 4, way); }, [&] { c.change(*recipe); });
        // A narrower pixel reads its own contacts, not the wider one's.
        EXPECT_EQ(ContactSteps(contacts, 2, Through::entry), ContactSteps(contacts, 2, Through::fresh))
            << c.what;
    }
}

TEST(StepRecords, ChannelContactInPlaceReadsThePixelAsItStood)
{
    // Item 1 reads channel 0, which item 0 writes; contact 9 lies outside the pixel.
    for (const char* text :
         {"CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=0,3;", "CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT01=0,9;"}) {
        auto recipe = Recipe(text);
        std::vector<uint16_t> pixel = {20000, 10000, 0, 40000};
        std::vector<uint16_t> out = pixel;
        recipe->GetChannelsContact()->ApplyStep(pixel.data(), out.data(), 4, 30000, 50000);
        ASSERT_NE(out, pixel) << text;
        recipe->GetChannelsContact()->ApplyStep(pixel.data(), pixel.data(), 4, 30000, 50000);
        EXPECT_EQ(pixel, out) << text;
    }
}

TEST(StepRecords, ThreadsShareARecipeAtTheirOwnWidths)
{
    auto recipe = Recipe("HUEMASK00=120,150,200,220;HUEMASK01=150,170,190,210;HUEMASK02=300,0,60,90;"
                         "HUEMASK05=0,90,270,359;CHANNEL_CONTACT00=1,2;CHANNEL_CONTACT05=0,1;");
    const int widths[] = {1, 3, 6, 8};
    std::vector<std::vector<uint16_t>> masked, contacted;
    for (const int channels : widths) {
        masked.push_back(MaskSteps(*recipe->GetMasks(), channels, Through::fresh));
        contacted.push_back(ContactSteps(*recipe->GetChannelsContact(), channels, Through::fresh));
    }
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const int channels = widths[t];
            for (int i = 0; i < 200; ++i) {
                wrong[t] += MaskSteps(*recipe->GetMasks(), channels, Through::sharedEntry) != masked[t];
                wrong[t] += ContactSteps(*recipe->GetChannelsContact(), channels, Through::sharedEntry) !=
                            contacted[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
