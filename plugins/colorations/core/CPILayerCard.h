#pragma once
// A source-less layer stage that renders a coloration card into a preview: every tile
// not yet done is painted with the paper colour of the layer's colour mode and depth
// (CardPaperColor), then the card draws into it, and the tile is written to the view's
// port. A card is bound by message 17850; 17700 sets the mode, 17851 refreshes one view.
// The card hears of the layer's views (added, removed, reset, refreshed).
//
// Modes: 0 RGB, 2 CMYK, 3 Lab (host modes 3, 4 and 9); the profile name, rendering intent
// (-1 unset) and black point (255 unset) are handed to the card.

#include "framework/colorfilters/CFillColorIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CardCalls;

namespace card_messages {
constexpr int32_t kSetMode = 17700;     // param: int16 mode
constexpr int32_t kSetCard = 17850;     // param: CardCalls*
constexpr int32_t kRefreshView = 17851; // param: int32 view index
} // namespace card_messages

// The paper colour's channel values (colours, then transparency) of a mode at a depth:
// 8-bit RGB 255 255 255 0, CMYK 255 x 4 then 0, Lab 255 128 128 0; 16-bit the host's
// scale, 32768 for 255 and 16320 (not 16384) for Lab's 128. Empty for another mode.
std::vector<uint16_t> CardPaperColor(int16_t mode, int32_t depth);
// Writes the paper colour into a fill filter's block (bytes at 8 bits, 16-bit values at
// 16); false for another mode or depth.
bool SetCardPaperColor(CFillColorIF& fill, int16_t mode, int32_t depth);

class CPILayerCard : public CPILayerFilterItem
{
public:
    static constexpr size_t kProfileNameBytes = 257;

    CPILayerCard(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerCard() override;

    int32_t AddView(CListener* listener, int32_t id) override;
    void DeleteView(int32_t id) override;
    void PurgeView(int32_t id) override;
    void BroadcastViewChanged(int32_t id, bool flag) override;
    int16_t GetOutputColorType() const override { return m_mode; }
    // The name when it fits with its zero byte, else the empty text; nothing without a
    // buffer; always true.
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    // No source: an empty rectangle and selection, mode -1; the work is the area asked for.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Asks for the colour channels of the layer's mode with transparency (RGB and Lab:
    // host mode 3 or 9, mask 7; CMYK: 4, mask 15); another mode asks for nothing.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    // Paints and draws the tiles not yet done; only those count in the progress. 0, -109
    // (no view), -2036 (an empty view), a fill's, the card's or the write's code, -108 for
    // a cancel or an exception.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual CardCalls* GetCard() const { return m_card; }
    virtual void SetMode(int16_t mode);
    // Copied when at most 256 bytes long, else the name becomes empty.
    virtual void SetProfileName(const char* name);
    virtual int32_t GetRenderingIntent() const { return m_intent; }
    virtual void SetRenderingIntent(int32_t intent) { m_intent = intent; }
    virtual void ResetRenderingIntent() { m_intent = -1; }
    virtual uint8_t GetBlackPoint() const { return m_blackPoint; }
    virtual void SetBlackPoint(uint8_t blackPoint) { m_blackPoint = blackPoint; }
    virtual void ResetBlackPoint() { m_blackPoint = 255; }
    // Forwards to the card; nothing without one.
    virtual void NotifyCard(int32_t a, int32_t b, int32_t c);

private:
    class TileFilter;
    // Every view out of date, and the chain told.
    void Changed();

    CFillColorIF m_fill;
    CardCalls* m_card = nullptr;
    int16_t m_mode = 0;
    char m_profileName[kProfileNameBytes] = {};
    int32_t m_intent = -1;
    uint8_t m_blackPoint = 255;
};
