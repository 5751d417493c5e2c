#pragma once
// The multicoloration sheet as a coloration card: each grid position is a picture of the
// design in one coloration (a filter-rectangle item whose data index is the coloration)
// and, as its partner, an envelope with that coloration's colour samples. The layout
// (MulticolorationSheetLayout) places them through the SheetCard calls; the card layer
// renders the card into the preview and into the sheet's documents.

#include "framework/layout/CLayoutFilterRectItem.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/cards/CLayoutEnvelopItem.h"
#include "plugins/colorations/dialogs/MulticolorationSheetLayout.h"

#include <cstdint>
#include <functional>

class CLayout;
class CMemoryController;
class NColorations;

// The cells are made with the card's template sources: the pictures' source table,
// chain and stage (the chain's coloration stage takes a row's coloration from the table
// by data index), and the envelopes' marked colorations, renderer and coloration stage.
// Any may be null: a cell without them draws its placeholder.
using SheetCardSources = CardTemplateSources;

class MulticolorationSheetCard : public SheetCard
{
public:
    MulticolorationSheetCard(CMemoryController* controller, NColorations* colorations,
                             const SheetCardSources& sources);
    ~MulticolorationSheetCard() override;

    CCardColorations& Card() { return m_card; }
    const CCardColorations& Card() const { return m_card; }
    // The layout the colour samples are drawn with (copied into every new envelope and,
    // when asked, into the present ones).
    void SetSamplesLayout(const CLayout* layout, bool applyToCells);
    // The marked colorations the colour-samples cells made from now on list.
    void SetElements(CLayoutEnvelopItem::Elements elements) { m_sources.elements = elements; }
    // What attaching to the preview's view does (the dialog's preview hands it in).
    void SetAttach(std::function<void()> attach) { m_attach = std::move(attach); }

    void RemoveAllCells() override;
    void AddCellPair(int32_t coloration) override;
    int32_t CountCellPairs() const override;
    void AttachToView() override;
    int32_t GetCellColoration(int32_t position) const override;
    void SetCellColoration(int32_t position, int32_t coloration) override;
    void SetCellFrame(int32_t position, double left, double top, double width, double height) override;
    void SetCellResolution(int32_t position, double resolution) override;
    void SetCellDesign(int32_t position, int32_t originH, int32_t originV, double scale) override;
    void SetSamplesArrangement(int32_t position, Arrangement arrangement) override;
    void SetSamplesFlags(int32_t position, bool hideInactiveChannels, bool hideBackgroundChannel) override;
    void SetSamplesResolution(int32_t position, double resolution) override;
    double GetSamplesScale(int32_t position) const override;
    void SetSamplesScale(int32_t position, double scale) override;
    void GetSamplesPixelSize(int32_t position, double resolution, int32_t& width,
                             int32_t& height) const override;
    void GetSamplesSize(int32_t position, double& width, double& height) const override;
    void SetSamplesLeft(int32_t position, double left) override;
    void SetSamplesTop(int32_t position, double top) override;

private:
    CLayoutFilterRectItem* Picture(int32_t position) const;
    CLayoutEnvelopItem* Samples(int32_t position) const;

    CCardColorations m_card;
    SheetCardSources m_sources;
    const CLayout* m_samplesLayout = nullptr;
    std::function<void()> m_attach;
};
