/*
 * Carries the sheet layout's per-cell calls over to the items of a coloration card. A grid
 * position is an index into two parallel lists, the card's filter items (the pictures) and its
 * envelope items (the colour samples), which AddCellPair grows together. The accessors look their
 * item up through Picture or Samples, so a position without an item is ignored or answered with a
 * neutral value. New cells take their sources and samples layout from members, so SetSamplesLayout
 * has to come before AddCellPair if the new envelopes are to use that layout.
 */
#include "plugins/colorations/dialogs/MulticolorationSheetCard.h"

#include "framework/layout/CLayout.h"

#include <cmath>

MulticolorationSheetCard::MulticolorationSheetCard(CMemoryController* controller, NColorations* colorations,
                                                   const SheetCardSources& sources)
    : m_card(controller, colorations, nullptr), m_sources(sources)
{
}

MulticolorationSheetCard::~MulticolorationSheetCard() = default;

// Keeps the pointer, not a copy, so the layout has to stay alive for as long as cells are still
// added. A null layout is remembered too, but the present cells then stay as they are.
void MulticolorationSheetCard::SetSamplesLayout(const CLayout* layout, bool applyToCells)
{
    m_samplesLayout = layout;
    if (!applyToCells || !layout)
        return;
    for (const auto& envelope : m_card.GetEnvelopeItems()) {
        // The copy brings the layout's own data index: the cell keeps its coloration.
        const int32_t coloration = envelope->GetDataIndex();
        envelope->CopyLayout(*layout, false);
        envelope->SetDataIndex(coloration);
    }
}

// Gives null for a negative position or one past the last item, for instance position 6 on a sheet
// of six cells. Callers test the pointer instead of checking the range themselves.
CLayoutFilterRectItem* MulticolorationSheetCard::Picture(int32_t position) const
{
    const auto& items = m_card.GetFilterItems();
    return position >= 0 && size_t(position) < items.size() ? items[size_t(position)].get() : nullptr;
}

CLayoutEnvelopItem* MulticolorationSheetCard::Samples(int32_t position) const
{
    const auto& items = m_card.GetEnvelopeItems();
    return position >= 0 && size_t(position) < items.size() ? items[size_t(position)].get() : nullptr;
}

void MulticolorationSheetCard::RemoveAllCells()
{
    m_card.DeleteAllItems();
}

// Adds one picture and one envelope under the same coloration index, which keeps the two lists
// aligned by position. Adding only one of them would pair later pictures with the wrong samples.
void MulticolorationSheetCard::AddCellPair(int32_t coloration)
{
    CLayoutFilterRectItem* picture =
        m_card.AddFilterItem(m_sources.sourceTable, m_sources.chain, m_sources.stageIndex);
    picture->SetRateMode(0);
    picture->SetFillRepeat(true);
    picture->SetItemDataIndex(coloration);
    CLayoutEnvelopItem* samples = m_card.AddEnvelopeItem(m_samplesLayout, m_sources.elements,
                                                         m_sources.renderer, m_sources.colorationStage);
    samples->SetDataIndex(coloration);
}

// Counting the pictures is enough, because each is added together with its envelope.
int32_t MulticolorationSheetCard::CountCellPairs() const
{
    return int32_t(m_card.GetFilterItems().size());
}

void MulticolorationSheetCard::AttachToView()
{
    if (m_attach)
        m_attach();
}

// The picture answers for the pair. A result of -1 does not prove that the position is missing:
// the generation run also stores -1 in cells that have no coloration left to show.
int32_t MulticolorationSheetCard::GetCellColoration(int32_t position) const
{
    const CLayoutFilterRectItem* picture = Picture(position);
    return picture ? picture->GetDataIndex() : -1;
}

// Both partners change together, otherwise the samples would list another coloration than the one
// pictured.
void MulticolorationSheetCard::SetCellColoration(int32_t position, int32_t coloration)
{
    if (CLayoutFilterRectItem* picture = Picture(position))
        picture->SetItemDataIndex(coloration);
    if (CLayoutEnvelopItem* samples = Samples(position))
        samples->SetDataIndex(coloration);
}

void MulticolorationSheetCard::SetCellFrame(int32_t position, double left, double top, double width,
                                            double height)
{
    if (CLayoutFilterRectItem* picture = Picture(position)) {
        picture->SetLeft(left, 1.0);
        picture->SetTop(top, 1.0);
        picture->SetWidth(width, 1.0);
        picture->SetHeight(height, 1.0);
    }
}

void MulticolorationSheetCard::SetCellResolution(int32_t position, double resolution)
{
    if (CLayoutFilterRectItem* picture = Picture(position))
        picture->SetItemResolution(resolution);
}

void MulticolorationSheetCard::SetCellDesign(int32_t position, int32_t originH, int32_t originV, double scale)
{
    if (CLayoutFilterRectItem* picture = Picture(position)) {
        picture->SetOriginHFromSelection(0);
        picture->SetOriginVFromSelection(0);
        picture->SetOriginH(originH, 1.0);
        picture->SetOriginV(originV, 1.0);
        picture->SetRateMode(0);
        picture->SetRate(scale);
    }
}

void MulticolorationSheetCard::SetSamplesArrangement(int32_t position, Arrangement arrangement)
{
    if (CLayoutEnvelopItem* samples = Samples(position))
        samples->SetHorizontal(arrangement == Arrangement::kRow);
}

void MulticolorationSheetCard::SetSamplesFlags(int32_t position, bool hideInactiveChannels,
                                               bool hideBackgroundChannel)
{
    if (CLayoutEnvelopItem* samples = Samples(position)) {
        samples->SetCompact(hideInactiveChannels);
        samples->SetHideBack(hideBackgroundChannel);
    }
}

void MulticolorationSheetCard::SetSamplesResolution(int32_t position, double resolution)
{
    if (CLayoutEnvelopItem* samples = Samples(position))
        samples->SetResolution(resolution);
}

// The fallback of 1.0 leaves a caller's multiplication or division by the scale unchanged.
double MulticolorationSheetCard::GetSamplesScale(int32_t position) const
{
    const CLayoutEnvelopItem* samples = Samples(position);
    return samples ? samples->GetRate() : 1.0;
}

void MulticolorationSheetCard::SetSamplesScale(int32_t position, double scale)
{
    if (CLayoutEnvelopItem* samples = Samples(position))
        samples->SetRate(scale);
}

void MulticolorationSheetCard::GetSamplesPixelSize(int32_t position, double resolution, int32_t& width,
                                                   int32_t& height) const
{
    // Cleared first, so that a position without an envelope reports 0 by 0 instead of leaving the
    // caller's variables unset.
    width = height = 0;
    if (const CLayoutEnvelopItem* samples = Samples(position)) {
        LayoutPixelBounds bounds;
        samples->GetPixelExtent(bounds, resolution, 1.0);
        // The size is the distance between the edges, as the extent need not start at 0: a left
        // edge of 10 and a right edge of 130 give 120.
        width = bounds.right - bounds.left;
        height = bounds.bottom - bounds.top;
    }
}

void MulticolorationSheetCard::GetSamplesSize(int32_t position, double& width, double& height) const
{
    width = height = 0;
    if (const CLayoutEnvelopItem* samples = Samples(position)) {
        width = samples->GetWidth(1.0);
        height = samples->GetHeight(1.0);
    }
}

void MulticolorationSheetCard::SetSamplesLeft(int32_t position, double left)
{
    if (CLayoutEnvelopItem* samples = Samples(position))
        samples->SetLeft(left, 1.0);
}

void MulticolorationSheetCard::SetSamplesTop(int32_t position, double top)
{
    if (CLayoutEnvelopItem* samples = Samples(position))
        samples->SetTop(top, 1.0);
}
