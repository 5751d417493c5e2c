/*
 * Paints a card preview straight into a view's port, tile by tile, with no source pixels behind
 * it. Messages and setters store the mode, card, profile and colour options; ProcessViewRect
 * copies them into a TileFilter, walks the dirty tiles and has CPSLayerProcs run the filter on
 * each, so paper and card land in the tile one after the other. Calls about views go to the bound
 * card as well as to the base class, and the order of the two matters. The card is borrowed and
 * may be null, which leaves plain paper.
 */
#include "plugins/colorations/core/CPILayerCard.h"

#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/Boundary.h"
#include "plugins/colorations/core/CardCalls.h"
#include "plugins/colorations/core/PaperModes.h"

#include <cstring>

namespace {

constexpr int16_t kModeRGB = tvrk::colorations::kPaperModeRGB;
constexpr int16_t kModeCMYK = tvrk::colorations::kPaperModeCMYK;
constexpr int16_t kModeLab = tvrk::colorations::kPaperModeLab;

// Depth is read only from Kind 3 up; a record of a lower Kind counts as 8 bits whatever its Depth
// holds.
int32_t DepthOf(const TImageRect& image)
{
    return image.Kind >= 3 ? image.Depth : 8;
}

} // namespace

// Every depth but 16 gets the 8-bit scale here; SetCardPaperColor is the one that turns other
// depths away.
std::vector<uint16_t> CardPaperColor(int16_t mode, int32_t depth)
{
    const bool sixteen = depth == 16;
    const uint16_t full = sixteen ? 32768 : 255;
    switch (mode) {
    case kModeRGB:
        return {full, full, full, 0};
    case kModeCMYK:
        return {full, full, full, full, 0};
    // The host's 16-bit Lab keeps a and b's middle at 16320, not at half of 32768.
    case kModeLab:
        return {full, uint16_t(sixteen ? 16320 : 128), uint16_t(sixteen ? 16320 : 128), 0};
    default:
        return {};
    }
}

// The mode and depth are checked before the block is touched, so a refusal leaves the filter's
// earlier colour in place.
bool SetCardPaperColor(CFillColorIF& fill, int16_t mode, int32_t depth)
{
    const std::vector<uint16_t> paper = CardPaperColor(mode, depth);
    if (paper.empty() || (depth != 8 && depth != 16))
        return false;
    auto* block = static_cast<uint8_t*>(fill.GetParameters());
    // A mode with fewer channels would otherwise keep the tail of the one before: CMYK writes five
    // values, RGB only four.
    std::memset(block, 0, CFillColorIF::kBlockBytes);
    for (size_t j = 0; j < paper.size(); ++j) {
        if (depth == 8) {
            block[j] = static_cast<uint8_t>(paper[j]);
        } else {
            const uint16_t value = paper[j];
            // Value j goes to byte 2 * j: 16-bit RGB fills bytes 0 to 7, with 32768 three times
            // and then 0. The copy avoids writing 16-bit values through a byte pointer.
            std::memcpy(block + 2 * j, &value, sizeof value);
        }
    }
    return true;
}

// One tile: the paper, then the card. The card's drawing is not safe on parallel bands.
class CPILayerCard::TileFilter : public CImageFilter
{
public:
    // The state of the layer and view, gathered once per ProcessViewRect call. Its pointers, the
    // profile text included, refer to the layer's own members or the bound card, so a filter must
    // not outlive that call.
    struct Setting
    {
        CFillColorIF* fill = nullptr;
        CardCalls* card = nullptr;
        int16_t mode = 0;
        VRect drawRect{};
        int32_t viewMode = 0;
        int32_t viewIndex = 0;
        double zoom = 1.0;
        const char* profileName = "";
        int32_t intent = -1;
        uint8_t blackPoint = 255;
    };
    explicit TileFilter(const Setting& setting) : m_setting(setting) {}
    bool CanFilterInBands() override { return false; }
    // Ends with the first nonzero code, so a failed fill keeps the card from drawing. A mode or
    // depth without a paper colour is no failure: the fill is skipped and the card still draws.
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* destinationArea) override
    {
        if (!destination || !destinationArea)
            return -1;
        const Setting& s = m_setting;
        if (SetCardPaperColor(*s.fill, s.mode, DepthOf(*destination)))
            if (const int16_t filled = s.fill->FilterTile(nullptr, destination, nullptr, destinationArea))
                return filled;
        if (!s.card)
            return 0;
        // drawRect is the view's whole request rectangle, not this tile's area; the tile reaches
        // the card through the destination record.
        return s.card->DrawCard(s.drawRect, *destination, s.viewMode, s.viewIndex, s.zoom, s.profileName, 0,
                                s.intent, s.blackPoint);
    }

private:
    Setting m_setting;
};

CPILayerCard::CPILayerCard(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr)
{
}

CPILayerCard::~CPILayerCard() = default;

// The base class goes first because its return value is the id that the card must be told, which
// need not be the one asked for.
int32_t CPILayerCard::AddView(CListener* listener, int32_t id)
{
    const int32_t added = CPILayerFilterItem::AddView(listener, id);
    if (m_card)
        m_card->ViewAdded(listener, added);
    return added;
}

// The reverse of AddView: the card hears of the removal before the base class carries it out.
void CPILayerCard::DeleteView(int32_t id)
{
    if (m_card)
        m_card->ViewRemoved(id);
    CPILayerFilterItem::DeleteView(id);
}

void CPILayerCard::PurgeView(int32_t id)
{
    if (m_card)
        m_card->ViewReset(id);
    CPILayerFilterItem::PurgeView(id);
}

void CPILayerCard::BroadcastViewChanged(int32_t id, bool flag)
{
    if (m_card)
        m_card->ViewRefreshed(id, flag);
    CPILayerFilterItem::BroadcastViewChanged(id, flag);
}

void CPILayerCard::NotifyCard(int32_t a, int32_t b, int32_t c)
{
    if (m_card)
        m_card->Notify(a, b, c);
}

// The zero byte counts towards the capacity: a 10-byte name needs 11, and with 10 the caller gets
// an empty text. A capacity of zero or less leaves the buffer untouched.
bool CPILayerCard::GetOutputProfileName(char* text, int32_t capacity) const
{
    if (!text)
        return true;
    const size_t length = std::strlen(m_profileName);
    if (capacity > 0 && length + 1 <= static_cast<size_t>(capacity))
        std::memcpy(text, m_profileName, length + 1);
    else if (capacity > 0)
        text[0] = 0;
    return true;
}

// Only stores the mode. The message path calls Changed afterwards; a direct call leaves the views
// as they are.
void CPILayerCard::SetMode(int16_t mode)
{
    m_mode = mode;
}

void CPILayerCard::SetProfileName(const char* name)
{
    const size_t length = name ? strnlen(name, kProfileNameBytes) : 0;
    // A name is stored whole or not at all: 256 bytes fit with the zero byte, while at 257 strnlen
    // reaches its limit and the stored name is emptied instead of cut.
    if (length >= kProfileNameBytes) {
        m_profileName[0] = 0;
        return;
    }
    std::memcpy(m_profileName, name, length);
    m_profileName[length] = 0;
}

int16_t CPILayerCard::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                     int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                     const VRect& rect, const ChannelSelection&, int32_t, double scale,
                                     const ChannelSelection&, int32_t)
{
    DescribeNoSource(sourceRect, sourceSelection, sourceMode, sourceScale, pixelCount, rect, scale);
    return 0;
}

// The caller's selection and mode are ignored. The request is built from m_mode, so that the
// planes asked for agree with the values CardPaperColor supplies.
int16_t CPILayerCard::PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection&,
                                 int32_t, double scale, const ChannelSelection* defaults, int32_t depth,
                                 bool* changed, int32_t id)
{
    const ChannelSelection request = tvrk::colorations::PaperRequest(m_mode, 0);
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, request, request.mode, scale, defaults,
                                          depth, changed, id);
}

int16_t CPILayerCard::ProcessViewRect(CPILayerPort*, const VRect& rect, const ChannelSelection*,
                                      bool* computed, double* progressCount, double* progressTotal,
                                      int32_t id)
{
    // Set before anything can fail, so an early return does not leave the caller's old value
    // standing.
    if (computed)
        *computed = false;
    try {
        CPILayerView* view = nullptr;
        if (const int16_t checked = CheckedView(id, view))
            return checked;
        CPILayerPort* port = view->GetLayerPort();
        TileFilter::Setting setting;
        setting.fill = &m_fill;
        setting.card = m_card;
        setting.mode = m_mode;
        setting.drawRect = view->GetRequestRect();
        setting.viewMode = view->GetMode();
        // The card knows its views by the id that AddView reported to it, so the same id is passed
        // here.
        setting.viewIndex = id;
        setting.zoom = view->GetScale();
        setting.profileName = m_profileName;
        setting.intent = m_intent;
        setting.blackPoint = m_blackPoint;
        TileFilter tiles(setting);
        const ChannelSelection selection = *view->GetSelection();
        // Done tiles are neither painted nor counted: the progress goes after painted ones.
        return WalkDirtyTiles(*view, rect, computed, nullptr, nullptr,
                              [&](const VRect& tile, int32_t column, int32_t row) -> int16_t {
                                  if (const int16_t written = CPSLayerProcs::FilterLayerInPlace(
                                          GetPortsSuite(), GetController(), *port, selection, tile,
                                          IsDestinationInterleaved(), tiles))
                                      return written;
                                  // Cleared only after the write succeeded; a tile that failed
                                  // stays dirty and is painted again on the next call.
                                  view->SetTileDirty(false, column, row);
                                  // The sides are widened before they are multiplied, as the
                                  // product of two large 32-bit sides could overflow.
                                  const double area =
                                      double(tile.bottom - tile.top) * double(tile.right - tile.left);
                                  // A cancel stops the walk after this tile, which is already
                                  // written and marked done, so a later call carries on with the
                                  // remaining ones.
                                  return AdvanceProgress(area, progressCount, progressTotal) ? -108 : 0;
                              });
    } catch (...) {
        // No exception leaves this method. The caller sees the same -108 as for a cancel; the
        // report made here is what tells them apart.
        tvrk::TellCurrentFailure("CPILayerCard::ProcessViewRect");
        return -108;
    }
}

// The views are marked first, so that a listener which redraws on the notice finds its tiles
// dirty.
void CPILayerCard::Changed()
{
    InvalidateViews(true, nullptr);
    StageMessages::NotifyChanged(*this);
}

void CPILayerCard::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case card_messages::kSetMode:
        if (parameter) {
            SetMode(*static_cast<const int16_t*>(parameter));
            Changed();
        }
        return;
    case card_messages::kSetCard: {
        auto* card = static_cast<CardCalls*>(parameter);
        // Null is a valid value here and unbinds the card, unlike in the other two cases, where it
        // means no argument and is ignored. Binding the same card again costs no redraw.
        if (card != m_card) {
            m_card = card;
            Changed();
        }
        return;
    }
    case card_messages::kRefreshView:
        if (parameter) {
            // Marks the one view named by the parameter; Changed would put every view out of date.
            SetViewRectDirty(true, *static_cast<const int32_t*>(parameter), nullptr);
            StageMessages::NotifyChanged(*this);
        }
        return;
    default:
        CPILayerFilterItem::ListenToMessage(message, parameter);
    }
}
