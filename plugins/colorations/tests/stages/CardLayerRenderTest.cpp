// The card layer in a chain over the host's channel ports: without a card every tile is paper, with one the
// card draws into each tile after the paper, tiles already done are neither drawn again
// nor counted in the progress, and a card's failure ends the render with its code.
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/CardCalls.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvrk::porttest {
namespace {

constexpr VRect kDocument{0, 0, 130, 140};

// Writes 7 into plane 0 of the tile's first pixel and notes the tiles it is given.
class MarkingCard : public CardCalls
{
public:
    void ViewAdded(CListener*, int32_t) override {}
    void ViewRemoved(int32_t) override {}
    void ViewReset(int32_t) override {}
    void ViewRefreshed(int32_t, bool) override {}
    void Notify(int32_t, int32_t, int32_t) override {}
    int16_t DrawCard(const VRect&, const TImageRect& tile, int32_t, int32_t, double, const char* profile,
                     int32_t, int32_t intent, uint8_t blackPoint) override
    {
        tiles.push_back(tile.Bounds);
        profiles.push_back(profile ? profile : "");
        intents.push_back(intent);
        blackPoints.push_back(blackPoint);
        *At(tile, 0, 0, 0) = 7;
        return fail;
    }
    std::vector<VRect> tiles;
    std::vector<std::string> profiles;
    std::vector<int32_t> intents;
    std::vector<uint8_t> blackPoints;
    int16_t fail = 0;
};

ChannelSelection DocumentRecord()
{
    ChannelSelection s = EmptyChannelSelection();
    s.mode = kRgb;
    s.mask[kChannelListComposite] = 0b111;
    return s;
}

class CardLayerRenderTest : public LayerPortsFixture
{
protected:
    CardLayerRenderTest() : layer(m_suite, &m_controller), chain(m_suite, &m_controller, &defaults)
    {
        EXPECT_EQ(chain.AddStage(&layer), 0);
        view = chain.AddView(nullptr, -2);
    }
    ~CardLayerRenderTest() override { chain.DeleteView(view); }
    int16_t Render(double* done = nullptr, double* total = nullptr)
    {
        bool changed = false, computed = false;
        ChannelSelection request = EmptyChannelSelection();
        request.mode = kRgb;
        request.mask[kChannelListComposite] = InheritMask;
        if (const int16_t result =
                chain.PullPixels(kDocument, kDocument, request, kRgb, 1.0, &defaults, 8, &changed, view))
            return result;
        return chain.ProcessViewRect(nullptr, kDocument, &defaults, &computed, done, total, view);
    }
    CPILayerPort& Port() { return *layer.GetViewPort(view); }

    ChannelSelection defaults = DocumentRecord();
    CPILayerCard layer;
    CPILayerFilterCTNR chain;
    int32_t view = -1;
};

TEST_F(CardLayerRenderTest, WithoutACardEveryTileIsPaper)
{
    ASSERT_GE(view, 0);
    ASSERT_EQ(Render(), 0);
    ASSERT_NE(layer.GetViewPort(view), nullptr);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{139, 0}, std::pair{0, 129}, std::pair{139, 129}})
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(Sample(Port(), x, y, k), 255) << x << "," << y << " plane " << k;
}

TEST_F(CardLayerRenderTest, TheCardDrawsEachTileOnceAfterThePaper)
{
    MarkingCard card;
    layer.ListenToMessage(card_messages::kSetCard, &card);
    layer.SetProfileName("Generic sRGB Profile");
    layer.SetRenderingIntent(1);
    double done = 0, total = double(140) * 130;
    ASSERT_EQ(Render(&done, &total), 0);
    ASSERT_FALSE(card.tiles.empty());
    EXPECT_EQ(done, double(140) * 130) << "every pixel counted once";
    for (const VRect& tile : card.tiles) {
        EXPECT_EQ(Sample(Port(), tile.left, tile.top, 0), 7) << "the card drew after the paper";
        EXPECT_EQ(Sample(Port(), tile.left + 1, tile.top, 0), 255);
    }
    const size_t drawn = card.tiles.size();
    EXPECT_EQ(card.profiles.front(), "Generic sRGB Profile");
    EXPECT_EQ(card.intents.front(), 1);
    EXPECT_EQ(card.blackPoints.front(), 255);

    // Tiles already done: not drawn again, not counted.
    ASSERT_EQ(Render(&done, &total), 0);
    EXPECT_EQ(card.tiles.size(), drawn);
    EXPECT_EQ(done, double(140) * 130);

    // The card's failure ends the render with its code.
    card.fail = 33;
    layer.ListenToMessage(card_messages::kRefreshView, &view);
    EXPECT_EQ(Render(), 33);
    layer.ListenToMessage(card_messages::kSetCard, nullptr); // the card goes before the layer
}

TEST_F(CardLayerRenderTest, ACardFromATemplateDrawsItsPlaceholderChips)
{
    // Two cells without a coloration yet: with placeholders their grey chips are drawn one
    // pixel inside each box, the rest of the page stays paper.
    CCard card(&m_controller, nullptr);
    ASSERT_EQ(card.LoadTemplateText("<FILTER TOP=\"10\" LEFT=\"10\" WIDTH=\"40\" HEIGHT=\"30\">"
                                    "<FILTER TOP=\"60\" LEFT=\"70\" WIDTH=\"50\" HEIGHT=\"40\">"
                                    "<TITLE STRING=\"Cells\">"),
              0);
    card.SetPlaceholders(true);
    layer.ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(&card));
    ASSERT_EQ(Render(), 0);
    struct Probe
    {
        int32_t x, y;
        bool chip;
    };
    const Probe probes[] = {{30, 25, true}, {11, 11, true}, {10, 10, false},   {5, 5, false},
                            {95, 80, true}, {71, 61, true}, {130, 120, false}, {60, 50, false}};
    for (const Probe& p : probes) {
        const int32_t value = Sample(Port(), p.x, p.y, 0);
        if (p.chip)
            EXPECT_LT(value, 255) << p.x << "," << p.y << " inside a chip";
        else
            EXPECT_EQ(value, 255) << p.x << "," << p.y << " paper";
    }
    layer.ListenToMessage(card_messages::kSetCard, nullptr);
}

} // namespace
} // namespace tvrk::porttest
