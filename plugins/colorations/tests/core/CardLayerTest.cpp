// The card layer without a host: the paper colour of each mode and depth written by its
// fill, the profile name around its size limit, the card bound and the mode set by
// messages (the same card twice marking nothing), the card told of the layer's views,
// and the source request of a layer without a source.
#include "framework/colorfilters/CFillColorIF.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/CardCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests drive a CPILayerCard built with a null first argument and a memory controller, so what
// it does is read from its answers and from two recorders. RecordingCard turns the calls that
// reach the card into lines of text, kept in the order they came. CountingCardLayer stands between
// the caller and the real layer and counts the requests to mark views. The paper colour is checked
// twice: as the list of plane values, and as the bytes a fill leaves in a small image.
class RecordingCard : public CardCalls
{
public:
    void ViewAdded(CListener*, int32_t index) override { heard.push_back("added " + std::to_string(index)); }
    void ViewRemoved(int32_t index) override { heard.push_back("removed " + std::to_string(index)); }
    void ViewReset(int32_t index) override { heard.push_back("reset " + std::to_string(index)); }
    // The flag is dropped from the entry, so the test fixes the order and the view number but not
    // what the flag held.
    void ViewRefreshed(int32_t index, bool) override
    {
        heard.push_back("refreshed " + std::to_string(index));
    }
    void Notify(int32_t a, int32_t b, int32_t c) override
    {
        // The numbers are joined with nothing between them, so 1, 2, 3 gives "notify 123". Values
        // of more than one digit would be ambiguous: 1, 23, 4 and 12, 3, 4 read the same.
        heard.push_back("notify " + std::to_string(a) + std::to_string(b) + std::to_string(c));
    }
    int16_t DrawCard(const VRect&, const TImageRect&, int32_t, int32_t, double, const char*, int32_t, int32_t,
                     uint8_t) override
    {
        return 0;
    }
    std::vector<std::string> heard;
};

// Counts the times every view is marked out of date.
class CountingCardLayer : public CPILayerCard
{
public:
    using CPILayerCard::CPILayerCard;
    void InvalidateViews(bool dirty, const VRect* rect) override
    {
        // Counted before the base class acts, so a request counts even when no view exists to be
        // marked. The base call keeps the layer's own behaviour.
        ++invalidations;
        CPILayerCard::InvalidateViews(dirty, rect);
    }
    int invalidations = 0;
};

class Listener : public CListener
{
public:
    explicit Listener(CMemoryController* controller) : CListener(controller) {}
    void ListenToMessage(int32_t, void*) override {}
};

TEST(CardLayer, PaperColourOfEachModeAndDepthAsTheFillWritesIt)
{
    struct Case
    {
        int16_t mode;
        int32_t depth;
        // One value for each plane in memory order; empty means the mode has no paper colour.
        std::vector<uint16_t> paper;
    } cases[] = {
        {0, 8, {255, 255, 255, 0}},
        {0, 16, {32768, 32768, 32768, 0}},
        {2, 8, {255, 255, 255, 255, 0}},
        {2, 16, {32768, 32768, 32768, 32768, 0}},
        {3, 8, {255, 128, 128, 0}},
        {3, 16, {32768, 16320, 16320, 0}}, // 16320, not 16384
        {1, 8, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardPaperColor(c.mode, c.depth), c.paper) << c.mode << " at " << c.depth;
        CFillColorIF fill;
        // The result has to agree with the list: true when there is a colour, false for mode 1,
        // whose row then ends here because nothing was set to fill with.
        ASSERT_EQ(SetCardPaperColor(fill, c.mode, c.depth), !c.paper.empty());
        if (c.paper.empty())
            continue;
        // Two interleaved pixels of as many planes, filled.
        const int32_t planes = static_cast<int32_t>(c.paper.size());
        const int32_t bytes = c.depth / 8;
        // The starting bytes read as 51 at 8 bits and 13107 at 16, and neither is an expected
        // value, so a plane the fill leaves out shows up as a mismatch.
        std::vector<uint8_t> data(size_t(2) * planes * bytes, 0x33);
        TImageRect image{};
        image.Kind = 3;
        image.Bounds = VRect{0, 0, 1, 2};
        image.LastChannel = static_cast<int16_t>(planes - 1);
        // The steps are in bytes. Mode 2 at 16 bits has 5 planes of 2 bytes: the planes are 2
        // apart, the pixels 10 and the rows 20, which is the whole buffer.
        image.ColumnStep = planes * bytes;
        image.RowStep = 2 * planes * bytes;
        image.PlaneStep = bytes;
        // Each plane maps to itself, so the values lie in the same order as in the expected list.
        for (int16_t k = 0; k < planes; ++k)
            image.ChannelTable[k] = k;
        image.Data = data.data();
        image.Depth = static_cast<int16_t>(c.depth);
        const VRect area{0, 0, 1, 2};
        ASSERT_EQ(fill.FilterTile(nullptr, &image, nullptr, &area), 0);
        for (int32_t x = 0; x < 2; ++x)
            for (int32_t k = 0; k < planes; ++k) {
                // Zeroed for each plane because at 8 bits only one byte is copied in. The
                // comparison relies on that byte being the low one, as on little-endian machines.
                uint16_t value = 0;
                std::memcpy(&value, data.data() + size_t(x) * planes * bytes + size_t(k) * bytes,
                            size_t(bytes));
                EXPECT_EQ(value, c.paper[size_t(k)]) << c.mode << " at " << c.depth << ", plane " << k;
            }
    }
}

TEST(CardLayer, TheProfileNameIsKeptAndGivenOnlyWhenItFits)
{
    CNewDataController controller;
    CPILayerCard layer(nullptr, &controller);
    // The longest name kept and one character more. With its NUL the first needs 257 bytes, which
    // is why a capacity of 256 gets an empty answer.
    const std::string fits(256, 'p'), tooLong(257, 'q');
    layer.SetProfileName(fits.c_str());
    char buffer[300];
    const struct
    {
        int32_t capacity;
        std::string answer;
    } queries[] = {{256, ""}, {257, fits}, {300, fits}, {1, ""}};
    for (const auto& q : queries) {
        // Filled without a NUL, so reading back an empty string proves that the terminator was
        // written even when the name did not fit.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_TRUE(layer.GetOutputProfileName(buffer, q.capacity));
        EXPECT_EQ(std::string(buffer), q.answer) << "capacity " << q.capacity;
    }
    EXPECT_TRUE(layer.GetOutputProfileName(nullptr, 10)) << "no buffer: nothing written, still true";
    layer.SetProfileName(tooLong.c_str());
    ASSERT_TRUE(layer.GetOutputProfileName(buffer, 300));
    EXPECT_STREQ(buffer, "") << "257 bytes do not fit: the name is empty";
}

TEST(CardLayer, MessagesBindTheCardAndSetTheModeAndTheCardHearsOfViews)
{
    CNewDataController controller;
    CountingCardLayer layer(nullptr, &controller);
    RecordingCard card;
    EXPECT_EQ(layer.GetCard(), nullptr);
    layer.NotifyCard(1, 2, 3); // without a card: nothing
    layer.ListenToMessage(card_messages::kSetCard, &card);
    EXPECT_EQ(layer.GetCard(), &card);
    EXPECT_EQ(layer.invalidations, 1);
    layer.ListenToMessage(card_messages::kSetCard, &card);
    EXPECT_EQ(layer.invalidations, 1) << "the same card again marks nothing";
    // A message carries its value as an untyped address, so the variable's type must be the one
    // the layer reads through it.
    int16_t cmyk = 2;
    layer.ListenToMessage(card_messages::kSetMode, &cmyk);
    EXPECT_EQ(layer.GetOutputColorType(), 2);
    layer.ListenToMessage(card_messages::kSetMode, &cmyk);
    // One for binding the card and one for each of the two mode messages.
    EXPECT_EQ(layer.invalidations, 3) << "the mode marks the views even when it is the same";

    Listener client(&controller);
    const int32_t id = layer.AddView(&client, 7);
    layer.BroadcastViewChanged(id, true);
    layer.PurgeView(id);
    layer.DeleteView(id);
    layer.NotifyCard(1, 2, 3);
    // The whole list is compared, so one missing, extra or reordered call fails. The view number
    // comes from AddView and is not assumed.
    EXPECT_EQ(card.heard, (std::vector<std::string>{
                              "added " + std::to_string(id), "refreshed " + std::to_string(id),
                              "reset " + std::to_string(id), "removed " + std::to_string(id), "notify 123"}));
    EXPECT_EQ(layer.GetRenderingIntent(), -1);
    EXPECT_EQ(layer.GetBlackPoint(), 255);
    // Both values differ from the defaults read above, so the resets have something to undo.
    layer.SetRenderingIntent(1);
    layer.SetBlackPoint(0);
    layer.ResetRenderingIntent();
    layer.ResetBlackPoint();
    EXPECT_EQ(layer.GetRenderingIntent(), -1);
    EXPECT_EQ(layer.GetBlackPoint(), 255);
}

TEST(CardLayer, ItHasNoSourceAndNoViewGivesMinus109)
{
    CNewDataController controller;
    CPILayerCard layer(nullptr, &controller);
    // The outputs start with contents (a 4 x 4 rectangle, a channel mask, mode 3), so the empty
    // values found below must have been written by the call.
    VRect sourceRect{1, 1, 5, 5};
    ChannelSelection sourceSelection{};
    sourceSelection.mask[0] = 7;
    int32_t sourceMode = 3;
    double sourceScale = 0, pixels = 0;
    ASSERT_EQ(layer.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &sourceScale, &pixels,
                                   VRect{0, 0, 30, 40}, EmptyChannelSelection(), 3, 0.5,
                                   EmptyChannelSelection(), 1),
              0);
    EXPECT_TRUE(VRectIsEmpty(sourceRect));
    EXPECT_EQ(sourceMode, -1);
    EXPECT_EQ(sourceSelection.mode, -1);
    EXPECT_FALSE(ChannelSelectionIsSet(sourceSelection));
    // 30 x 40 is 1200: the 0.5 passed along does not reduce it.
    EXPECT_EQ(pixels, 1200) << "the work is the area asked for";
    // Starts true so that the false below can only come from the call. No view was ever added, so
    // 12345 names none.
    bool computed = true;
    EXPECT_EQ(
        layer.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, nullptr, nullptr, 12345),
        -109);
    EXPECT_FALSE(computed);
}

} // namespace
