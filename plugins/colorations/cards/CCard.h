#pragma once
// A coloration card: a printable sheet of colorations of the design side by side, each
// cell a picture of the design in one coloration (a filter-rectangle item) and an
// envelope listing that coloration's colours (CLayoutEnvelopItem). Cards are loaded from
// a card template (spans between '<' and '>': "TITLE" the card's own attributes, "FILTER"
// a filter rectangle, "LFILE" an envelope) or built cell by cell, drawn on screen and
// rendered into pixel targets. Kind 'Card'; CCardColorations, whose envelopes show the
// colorations of one set, 'CrdC'.

#include "framework/layout/CLayoutElement.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "plugins/colorations/cards/CLayoutEnvelopItem.h"
#include "plugins/colorations/core/CardCalls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLayoutFillData;
class CListener;
class CPILayerFilterCTNR;
class NColorations;
class NPath;

// What items are made with while a template loads.
struct CardTemplateSources
{
    CLayoutFilterRectItem::SourceTable sourceTable = nullptr;
    CPILayerFilterCTNR* chain = nullptr;
    int32_t stageIndex = -1;
    CLayoutEnvelopItem::Elements elements = nullptr;
    CListener* renderer = nullptr;
    CLayoutFillData* colorationStage = nullptr;
    double resolution = 72.0;
    VRect area{0, 0, 0, 0};
};

// The card layer (CPILayerCard) and the card selector reach a card through CardCalls:
// the layer's views become the filter items' views, a tile is rendered as above, and
// elements are found and framed by their pixel boxes at the card's resolution.
class CCard : public CLayoutElement, public CardCalls
{
public:
    static constexpr uint32_t kKind = LayoutKind('C', 'a', 'r', 'd');

    CCard(CMemoryController* controller, CLayoutElement* parent);
    CCard(const CCard& source, bool keepIndices);
    ~CCard() override;

    uint32_t GetKind() const override { return kKind; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    // The filter items, then the envelope items (those shown and visible), each told the
    // placeholder flag, between the hooks.
    void Draw(NDrawer* drawer, double scale) override;
    // The same order into pixels: an item's -50 (nothing to render) counts as success;
    // the first other failure ends its list, and a failure of the filter items is
    // answered before any envelope renders.
    int16_t RenderToOutput(const LayoutRenderPass& pass) override;
    // "STRING=": the title.
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    // WIDTH / HEIGHT when set, else the span of the card's own edge and every item's box.
    double GetWidth(double scale) const override;
    double GetHeight(double scale) const override;

    void Assign(const CCard& source);
    virtual void CopyValues(const CCard& source, bool keepIndices);

    double GetCardResolution() const { return m_cardResolution; }
    void SetCardResolution(double resolution);

    // Reads the template file and loads it: -43 when it cannot be opened, -36 when it
    // cannot be read whole, else LoadTemplateText's result.
    int16_t LoadTemplate(const NPath& path, const CardTemplateSources& sources = {});
    // Deletes every item, then makes the items of the text's spans (folder: where
    // relative envelope paths start); 0 or the first item's parse status (the items made
    // before it stay). Never reads outside the text.
    int16_t LoadTemplateText(const std::string& text, const std::string& folder = "",
                             const CardTemplateSources& sources = {});

    // Copies the title with its terminating zero when it fits in size; otherwise the
    // buffer is left as it was. The title's length, or -1 when it did not fit.
    int32_t GetTitle(char* buffer, size_t size) const;
    const std::string& GetTitleText() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    bool IsRotated() const { return m_rotated; }
    void SetRotated(bool rotated) { m_rotated = rotated; }
    const std::vector<std::unique_ptr<CLayoutFilterRectItem>>& GetFilterItems() const
    {
        return m_filterItems;
    }
    const std::vector<std::unique_ptr<CLayoutEnvelopItem>>& GetEnvelopeItems() const
    {
        return m_envelopeItems;
    }
    void SetPlaceholders(bool flag) { m_placeholders = flag; }
    bool GetPlaceholders() const { return m_placeholders; }
    void SetShowFilterItems(bool flag) { m_showFilterItems = flag; }
    void SetShowEnvelopeItems(bool flag) { m_showEnvelopeItems = flag; }
    bool GetShowFilterItems() const { return m_showFilterItems; }
    bool GetShowEnvelopeItems() const { return m_showEnvelopeItems; }

    virtual void BeginFilterItems() {}
    virtual void BeginEnvelopeItems() {}
    virtual void EndFilterItems() {}
    virtual void EndEnvelopeItems() {}

    // The item whose pixel box at the resolution strictly holds the point (an edge does
    // not hit): envelopes from the last to the first, then filter rectangles likewise,
    // each list only when it is shown; null when none.
    CLayoutElement* FindItemAt(int32_t x, int32_t y, double resolution) const;
    void DeleteAllItems();
    // The flag goes to the chain of every filter item that has one and to every
    // envelope's renderer that is a stage (what they do with it is theirs).
    void SetRenderersFlag(bool flag);
    // When the chain's stage at stageIndex combines outputs (StageOutputCombiner), the
    // first filter item on that chain gives the reference view for key (its own, or one
    // added with context) and every later item on the chain is given a view for key
    // served from it; items on other chains are left alone.
    void ShareViews(CPILayerFilterCTNR* chain, int32_t stageIndex, uint64_t context, int32_t key);

    void ViewAdded(CListener* view, int32_t index) override;
    void ViewRemoved(int32_t index) override;
    void ViewReset(int32_t index) override;
    void ViewRefreshed(int32_t index, bool flag) override;
    void Notify(int32_t, int32_t, int32_t) override {}
    int16_t DrawCard(const VRect& drawRect, const TImageRect& tile, int32_t mode, int32_t viewIndex,
                     double zoom, const char* profileName, int32_t flag, int32_t intent,
                     uint8_t blackPoint) override;
    void* ElementAt(int32_t h, int32_t v) override;
    bool ElementBounds(const void* element, VRect& bounds) override;

    CLayoutFilterRectItem* AddFilterItem(CLayoutFilterRectItem::SourceTable table, CPILayerFilterCTNR* chain,
                                         int32_t stageIndex);
    CLayoutEnvelopItem* AddEnvelopeItem(const CLayout* layout, CLayoutEnvelopItem::Elements elements,
                                        CListener* renderer, CLayoutFillData* colorationStage);

private:
    using Edge = double (CLayoutElement::*)(double) const;

    void Init();
    void LinkByDataIndex();
    // From the lowest start (the card's own and every item's) to the highest end.
    double Span(double scale, Edge start, Edge size) const;

    std::string m_title;
    double m_cardResolution = 72.0;
    bool m_rotated = false;
    std::vector<std::unique_ptr<CLayoutFilterRectItem>> m_filterItems;
    std::vector<std::unique_ptr<CLayoutEnvelopItem>> m_envelopeItems;
    bool m_placeholders = false;
    bool m_showFilterItems = true;
    bool m_showEnvelopeItems = true;
};

// A card whose colorations come from one set: while the filter items draw, every
// coloration of the set carries bit 0x10 in its flag word, while the envelopes draw bit
// 0x20, so that a colour switched off shows in one view and not the other. Without a set
// it draws like a card.
class CCardColorations : public CCard
{
public:
    static constexpr uint32_t kKind = LayoutKind('C', 'r', 'd', 'C');
    static constexpr int32_t kFilterView = 0x10;
    static constexpr int32_t kEnvelopeView = 0x20;

    CCardColorations(CMemoryController* controller, NColorations* set, CLayoutElement* parent);
    ~CCardColorations() override;

    uint32_t GetKind() const override { return kKind; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    void BeginFilterItems() override;
    void BeginEnvelopeItems() override;
    void EndFilterItems() override;
    void EndEnvelopeItems() override;
    void CopyValues(const CCard& source, bool keepIndices) override;

    NColorations* GetColorations() const { return m_set; }
    void SetColorations(NColorations* set) { m_set = set; }

private:
    void ChangeFlags(int32_t set, int32_t clear);

    NColorations* m_set;
};
