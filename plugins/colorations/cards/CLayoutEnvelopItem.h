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

#include "framework/layout/CLayout.h"

#include <cstdint>
#include <memory>
#include <string>

class CLayoutFilterColorItem;
class CListener;
class NColorationMarked;

class CLayoutEnvelopItem : public CLayout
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
                       CListener* renderer = nullptr, void* colorationStage = nullptr);
    ~CLayoutEnvelopItem() override;

    uint32_t GetKind() const override;
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    // Shown only through its pixels.
    void Draw(NDrawer* drawer, double scale) override;
    // An unassigned item renders nothing, or with the placeholder flag the grey chip one
    // pixel inside its box; an assigned one prepares its renderer (-50 when it has
    // nothing to show).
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
    void SetRate(double rate) { m_rate = rate; }
    bool GetIncludeHeader() const { return m_includeHeader; }
    void SetIncludeHeader(bool flag) { m_includeHeader = flag; }
    bool GetHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool flag) { m_horizontal = flag; }
    int32_t GetMaxElements() const { return m_maxElements; }
    void SetMaxElements(int32_t count) { m_maxElements = count; }
    bool GetCompact() const { return m_compact; }
    void SetCompact(bool flag) { m_compact = flag; }
    bool GetHideBack() const { return m_hideBack; }
    void SetHideBack(bool flag) { m_hideBack = flag; }
    CListener* GetRenderer() const { return m_renderer; }
    void SetRenderer(CListener* renderer) { m_renderer = renderer; }
    Elements GetElements() const { return m_elements; }
    void SetElements(Elements elements) { m_elements = elements; }
    void* GetColorationStage() const { return m_colorationStage; }
    void SetColorationStage(void* stage) { m_colorationStage = stage; }
    bool GetPlaceholder() const { return m_placeholder; }
    void SetPlaceholder(bool flag) { m_placeholder = flag; }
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

    // "PATH=" of older templates into a path of this system: a leading ':' dropped, a
    // drive's ':' second kept, every other ':' and every '\' a '/'.
    static std::string TemplatePath(const std::string& value);

private:
    void InitEnvelope(Elements elements, CListener* renderer, void* colorationStage);

    double m_rate = 1.0;
    bool m_horizontal = false;
    bool m_compact = false;
    bool m_hideBack = false;
    int32_t m_maxElements = 0;
    bool m_includeHeader = true;
    CListener* m_renderer = nullptr;
    Elements m_elements = nullptr;
    void* m_colorationStage = nullptr;
    bool m_placeholder = false;
    std::unique_ptr<CLayoutFilterColorItem> m_chip;
};
