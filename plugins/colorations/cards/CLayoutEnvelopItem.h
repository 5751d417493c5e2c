#pragma once
// The envelope of a card cell: a layout (its title, header, body and rules from the
// template its "PATH=" names) that lists the elements (colour items) of one coloration,
// each element drawn with the layout's body, in a grid of rows and columns. The card
// places it with "TOP=" and "LEFT=" and picks the coloration with its data index; its
// size always comes from its layout and its elements ("WIDTH=" and "HEIGHT=" change
// nothing). Kind 'LLE '.
//
// Keys after the layout's: "RATE=" (percent), "PATH=", "ARRANGE=" ("H" rows, "V"
// columns), "MAX_ELEMENTS=" (per row or column, 0 no limit), "COMPACT=" and "HIDE_BACK="
// ("Y" / "N").
//
// The pixels come from a layout layer (CPILayerLayout) in a chain of its own: the item
// is one view of that chain, hands the layer its element and arrangement by messages,
// has the view rendered and copies the view's pixels into the card's target. The
// coloration stage is the filler the layer fills the element's cells with; it is handed
// the element's coloration before each render.

#include "framework/layout/CLayout.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"

#include <cstdint>
#include <memory>
#include <string>

class CLayoutFillData;
class CLayoutFilterColorItem;
class CListener;
class CPILayerFilterCTNR;
class CPILayerLayout;
class NColorationMarked;

class CLayoutEnvelopItem : public CLayout, public LayoutEnvelopeCalls
{
public:
    // The marked colorations the card's cells show, indexed by data index (not owned).
    using Elements = NColorationMarked* const*;

    // Parameter messages the renderer hears before it renders the item, in this order.
    static constexpr int32_t kMessageElement = 17800;
    static constexpr int32_t kMessageItem = 17801;
    static constexpr int32_t kMessageColorationStage = 17802;
    static constexpr int32_t kMessageRate = 17803;
    static constexpr int32_t kMessageHorizontal = 17804;
    static constexpr int32_t kMessageCompact = 17805;
    static constexpr int32_t kMessageHideBack = 17806;
    static constexpr int32_t kMessageColumns = 17807;
    static constexpr int32_t kMessageRows = 17808;

    CLayoutEnvelopItem(CMemoryController* controller, CLayoutElement* parent, Elements elements = nullptr,
                       CListener* renderer = nullptr, CLayoutFillData* colorationStage = nullptr);
    ~CLayoutEnvelopItem() override;

    uint32_t GetKind() const override;
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    // Shown only through its pixels.
    void Draw(NDrawer* drawer, double scale) override;
    // Into the pass's pixel target (a TImageRect): the part of the item's box inside the
    // target, 0 when none. An unassigned item renders nothing, or with the placeholder
    // flag the grey chip one pixel inside its box; an assigned one prepares its
    // renderer (-50 when it has nothing to show), renders its elements and copies its
    // view's pixels in at the box's place. A renderer's or a copy's status is passed
    // on, another failure answers -108.
    int16_t RenderToOutput(const LayoutRenderPass& pass) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;
    void SetWidth(double value, double scale) override;
    void SetHeight(double value, double scale) override;
    double GetWidth(double scale) const override;
    double GetHeight(double scale) const override;

    void Assign(const CLayoutEnvelopItem& source);
    void CopyValues(const CLayoutEnvelopItem& source);

    double GetRate() const { return m_rate; }
    void SetRate(double rate);
    bool GetIncludeHeader() const { return m_includeHeader; }
    void SetIncludeHeader(bool flag);
    bool GetHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool flag);
    int32_t GetMaxElements() const { return m_maxElements; }
    void SetMaxElements(int32_t count);
    bool GetCompact() const { return m_compact; }
    void SetCompact(bool flag);
    bool GetHideBack() const { return m_hideBack; }
    void SetHideBack(bool flag);
    CListener* GetRenderer() const { return m_renderer; }
    // Drops the view on the old renderer's chain; when the new one is a layout layer in
    // a chain, a view of that chain becomes the item's.
    void SetRenderer(CListener* renderer);
    int32_t GetViewId() const { return m_viewId; }
    Elements GetElements() const { return m_elements; }
    void SetElements(Elements elements);
    CLayoutFillData* GetColorationStage() const { return m_colorationStage; }
    void SetColorationStage(CLayoutFillData* stage);
    bool GetPlaceholder() const { return m_placeholder; }
    void SetPlaceholder(bool flag) { m_placeholder = flag; }
    void SetDataIndex(int32_t index);
    // The item's view is rendered again on the next request.
    void InvalidateItem(bool flag);
    // The extent at the resolution and scale (rate applied), in pixels, from the item's
    // own corner.
    void GetPixelExtent(LayoutPixelBounds& bounds, double resolution, double scale) const;
    CLayoutFilterColorItem* GetChip() const { return m_chip.get(); }

    // The elements of the coloration at the data index (the first one's without an
    // index): its items, less those switched off when compact, less the background item
    // with hide back (unless the set shows it: state bit 0x1000000). Never below 0.
    int32_t GetElementCount() const;
    // Rows and columns of the elements' grid.
    void GetGrid(int32_t& rows, int32_t& columns) const;
    // Hands the renderer the element and the item's arrangement: 0, or -50 when there is
    // nothing to render (no elements, stage or renderer, no data index or element).
    int16_t PrepareRender();
    // Renders area (in the item's own pixels at the scale) of the item's view at a depth in a host
    // image mode (3 RGB, 4 CMYK, 9 Lab: any other answers -36 and renders nothing) with
    // a profile name and the three conversion settings. 0; -50 when the renderer is not
    // a layout layer in a chain; the layer's status; -108 for another failure.
    int16_t RenderElements(const VRect& area, int32_t depth, int32_t mode, double resolution, double scale,
                           const char* profileName, uint8_t storedFlag, int32_t intent, uint8_t blackPoint);

    // What the layout layer asks of the envelope it draws.
    double GetEnvelopeResolution() const override { return GetResolution(); }
    CLayoutContainer* GetCellTemplate() const override;
    CLayout* GetEnvelopeLayout() const override { return const_cast<CLayoutEnvelopItem*>(this); }

    // "PATH=" of older templates into a path of this system: a leading ':' dropped, a
    // drive's ':' second kept, every other ':' and every '\' a '/'.
    static std::string TemplatePath(const std::string& value);

private:
    void InitEnvelope(Elements elements, CListener* renderer, CLayoutFillData* colorationStage);
    CPILayerLayout* Layer() const;
    CPILayerFilterCTNR* Chain() const;
    void DropView();

    double m_rate = 1.0;
    bool m_horizontal = false;
    bool m_compact = false;
    bool m_hideBack = false;
    int32_t m_maxElements = 0;
    bool m_includeHeader = true;
    CListener* m_renderer = nullptr;
    int32_t m_viewId = -1;
    Elements m_elements = nullptr;
    CLayoutFillData* m_colorationStage = nullptr;
    bool m_placeholder = false;
    std::unique_ptr<CLayoutFilterColorItem> m_chip;
};
