/*
 * Lays out one coloration's colours as a grid that repeats the layout's body, and renders that
 * grid through a layout layer it does not own. Attributes and setters fill the fields, GetGrid
 * turns them and the element count into rows and columns, and both the sizes and the rendering
 * start from that grid. To render, PrepareRender sends the item's settings to the layer,
 * RenderElements has the chain compute the pixels, and RenderToOutput copies them into the target.
 * The item holds a view of its own on the layer's chain, which SetRenderer adds and DropView
 * removes.
 */
#include "plugins/colorations/cards/CLayoutEnvelopItem.h"

#include "framework/extensions/NColorationMarked.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/layout/LoadLayoutFile.h"
#include "libs/color/NColoration.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/core/CPILayerLayout.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kEnvelopeKind = LayoutKind('L', 'L', 'E', ' ');
constexpr uint8_t kChipGrey[4] = {0xC4, 0xC4, 0xC4, 0xFF};

// Gives a terminated copy of a value that is known only by its length, as strtod and the
// comparisons in SetAttribute need.
std::string Value(const char* value, int32_t length)
{
    return value != nullptr && length > 0 ? std::string(value, static_cast<size_t>(length)) : std::string();
}

// "Y" true, "N" false (either case); anything else leaves the flag.
void YesNo(const std::string& text, bool& flag)
{
    // Only a single letter counts, so "YES" leaves the flag as it was. The cast matters because
    // toupper is undefined for negative char values.
    if (text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == 'Y')
        flag = true;
    else if (text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == 'N')
        flag = false;
}

// 7 over 3 gives 3 and 6 over 3 gives 2. m must not be 0; GetGrid calls this only with m above 0.
int32_t Ceiling(int32_t n, int32_t m)
{
    return n / m + (n % m != 0 ? 1 : 0);
}

// The layout layer's colour code of a host image mode, -1 for a mode it cannot render.
int16_t LayerColorCode(int32_t mode)
{
    switch (mode) {
    case 3:
        return 0;
    case 4:
        return 2;
    case 9:
        return 3;
    default:
        return -1;
    }
}

VRect Clip(const VRect& a, const VRect& b)
{
    // Rectangles that merely touch, such as rows 0 to 10 and 10 to 20, share nothing and give the
    // zero rectangle, so no inverted one gets out.
    const VRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                  std::min(a.right, b.right)};
    return r.bottom > r.top && r.right > r.left ? r : VRect{0, 0, 0, 0};
}

bool IsEmpty(const VRect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

} // namespace

CLayoutEnvelopItem::CLayoutEnvelopItem(CMemoryController* controller, CLayoutElement* parent,
                                       Elements elements, CListener* renderer,
                                       CLayoutFillData* colorationStage)
    : CLayout(controller, parent)
{
    InitEnvelope(elements, renderer, colorationStage);
}

CLayoutEnvelopItem::~CLayoutEnvelopItem()
{
    // Deleting the view goes through the renderer, so the renderer has to outlive the item.
    DropView();
}

void CLayoutEnvelopItem::InitEnvelope(Elements elements, CListener* renderer,
                                      CLayoutFillData* colorationStage)
{
    // Must come before SetRenderer, which begins with DropView: any other value would be taken for
    // a view to delete.
    m_viewId = -1;
    CLayout::Reset();
    m_elements = elements;
    m_colorationStage = colorationStage;
    SetRenderer(renderer);
    m_placeholder = false;
    m_chip = std::make_unique<CLayoutFilterColorItem>(m_controller, this);
    m_chip->SetColor8(kChipGrey, 0, nullptr, nullptr, nullptr);
    AddKeys({"RATE=", "PATH=", "ARRANGE=", "MAX_ELEMENTS=", "COMPACT=", "HIDE_BACK="});
}

uint32_t CLayoutEnvelopItem::GetKind() const
{
    return kEnvelopeKind;
}

CLayoutElement* CLayoutEnvelopItem::Clone(CLayoutElement* parent) const
{
    // The constructor and then CopyValues pass the renderer to SetRenderer, so the clone ends up
    // with a view of its own and never shares the source's id.
    auto* clone = new CLayoutEnvelopItem(m_controller, parent, m_elements, m_renderer, m_colorationStage);
    clone->Assign(*this);
    return clone;
}

// Nothing goes to the drawer; the envelope's pixels come from RenderToOutput.
void CLayoutEnvelopItem::Draw(NDrawer*, double) {}

// The size follows from the grid, the header and the rate, so a width or height given from outside
// is ignored.
void CLayoutEnvelopItem::SetWidth(double, double) {}

void CLayoutEnvelopItem::SetHeight(double, double) {}

double CLayoutEnvelopItem::GetWidth(double scale) const
{
    int32_t rows = 0, columns = 0;
    GetGrid(rows, columns);
    LayoutBounds bounds;
    // The rate multiplies the caller's scale: scale 2 at a rate of 0.5 measures the grid at 1.
    GetBounds(bounds, m_includeHeader, rows, columns, scale * m_rate);
    return bounds.right - bounds.left;
}

double CLayoutEnvelopItem::GetHeight(double scale) const
{
    int32_t rows = 0, columns = 0;
    GetGrid(rows, columns);
    LayoutBounds bounds;
    GetBounds(bounds, m_includeHeader, rows, columns, scale * m_rate);
    return bounds.bottom - bounds.top;
}

// Turns colon and backslash paths into slash paths: ":cards:a.txt" becomes "cards/a.txt" and
// "C:\a\b" becomes "C:/a/b". The colon in second place is kept so that SetAttribute can recognise
// a drive letter and skip the path.
std::string CLayoutEnvelopItem::TemplatePath(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ':' && i == 0)
            continue;
        if (c == ':' && i == 1)
            out += c;
        else if (c == ':' || c == '\\')
            out += '/';
        else
            out += c;
    }
    return out;
}

bool CLayoutEnvelopItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                      const char* baseFolder)
{
    const std::string text = Value(value, length);
    if (key == "RATE=") {
        // The template gives a percentage, so "50" stores a rate of 0.5.
        SetRate(std::strtod(text.c_str(), nullptr) / 100.0);
        return true;
    }
    if (key == "ARRANGE=") {
        if (text == "H" || text == "h")
            SetHorizontal(true);
        else if (text == "V" || text == "v")
            SetHorizontal(false);
        // Any other letter leaves the arrangement alone, yet the key counts as handled.
        return true;
    }
    if (key == "MAX_ELEMENTS=") {
        // A negative count becomes 0, which GetGrid reads as no limit.
        SetMaxElements(std::max(0, LayoutValueToInt(value, length)));
        return true;
    }
    if (key == "COMPACT=") {
        bool flag = m_compact;
        YesNo(text, flag);
        SetCompact(flag);
        return true;
    }
    if (key == "HIDE_BACK=") {
        bool flag = m_hideBack;
        YesNo(text, flag);
        SetHideBack(flag);
        return true;
    }
    if (key == "PATH=") {
        const std::string path = TemplatePath(text);
        // A drive letter names nothing here; a relative path needs the card's folder.
        if (path.empty() || (path.size() >= 2 && path[1] == ':'))
            return true;
        std::string resolved = path;
        if (path[0] != '/') {
            const std::string folder = baseFolder != nullptr ? baseFolder : "";
            if (folder.empty())
                return true;
            // Folder "/cards" and path "a.txt" give "/cards/a.txt"; a folder that already ends in
            // a slash gets no second one.
            resolved = folder + (folder.back() == '/' ? "" : "/") + path;
        }
        if (LoadLayoutFile(m_controller, this, NPath(resolved)) == 0)
            InvalidateItem(true);
        // The key is answered as handled whether or not the file loaded, and the load's status is
        // not passed on.
        return true;
    }
    // Swallowed here so that the base class never sees a fixed size for an item whose size is
    // computed.
    if (key == "WIDTH=" || key == "HEIGHT=")
        return true;
    return CLayout::SetAttribute(key, value, length, baseFolder);
}

void CLayoutEnvelopItem::Reset()
{
    CLayout::Reset();
    // The renderer, elements and stage stay, but the view is gone until SetRenderer adds another;
    // without one RenderElements answers -50. The fields below are set directly, as there is no
    // view left to invalidate.
    DropView();
    m_rate = 1.0;
    m_horizontal = false;
    m_compact = false;
    m_hideBack = false;
    m_maxElements = 0;
    m_includeHeader = true;
}

void CLayoutEnvelopItem::Assign(const CLayoutEnvelopItem& source)
{
    if (&source != this)
        CopyValues(source);
}

void CLayoutEnvelopItem::CopyValues(const CLayoutEnvelopItem& source)
{
    CopyLayout(source, true);
    // Adds a view on the source's chain for this item; the source's view id is deliberately not
    // among the values copied.
    SetRenderer(source.m_renderer);
    m_rate = source.m_rate;
    m_horizontal = source.m_horizontal;
    m_compact = source.m_compact;
    m_hideBack = source.m_hideBack;
    m_maxElements = source.m_maxElements;
    m_includeHeader = source.m_includeHeader;
    m_elements = source.m_elements;
    m_colorationStage = source.m_colorationStage;
    m_placeholder = source.m_placeholder;
}

// With 6 items, one of them (not item 0) switched off, compact gives 5, and compact with the back
// hidden gives 4. Hiding the back without compact also gives 5, because items switched off keep
// their cells.
int32_t CLayoutEnvelopItem::GetElementCount() const
{
    if (m_elements == nullptr)
        return 0;
    const int32_t index = GetDataIndex();
    // An item not bound to an element is measured with the first one, and then all of that one's
    // items count whatever the compact and hide settings. Any other index has to lie within the
    // table.
    const NColorationMarked* element = m_elements[index == -1 ? 0 : index];
    if (element == nullptr || element->GetColoration() == nullptr)
        return 0;
    const auto items = static_cast<int32_t>(element->GetColoration()->GetItemCount());
    if (index == -1)
        return items;
    // An element that carries kHidesExtraItems turns the hiding of the back off for itself.
    const bool hide = m_hideBack && (element->GetUserValue() & NColorationMarked::kHidesExtraItems) == 0;
    int32_t count = items;
    if (m_compact) {
        for (int32_t i = 0; i < items; ++i)
            if (element->IsMarked(i, NColorationMarked::kSwitchedOff))
                --count;
        // If item 0 is switched off, the loop has already taken it out, and it must not be
        // subtracted twice.
        if (hide && items > 0 && !element->IsMarked(0, NColorationMarked::kSwitchedOff))
            --count;
    } else if (hide) {
        --count;
    }
    // Hiding the back of a coloration without items would otherwise give -1.
    return std::max(count, 0);
}

// For 7 elements and a limit of 4, horizontal gives 2 rows of 4 columns and vertical 4 rows of 2
// columns. Without a limit it is 1 by 7 or 7 by 1, and no elements give 0 by 0. A limit fixes the
// full line: 2 elements arranged horizontally still take 4 columns.
void CLayoutEnvelopItem::GetGrid(int32_t& rows, int32_t& columns) const
{
    const int32_t n = GetElementCount();
    const int32_t m = m_maxElements;
    if (m_horizontal) {
        rows = m > 0 ? Ceiling(n, m) : (n > 0 ? 1 : 0);
        columns = m > 0 ? (n > 0 ? m : 0) : n;
    } else {
        rows = m > 0 ? (n > 0 ? m : 0) : n;
        columns = m > 0 ? Ceiling(n, m) : (n > 0 ? 1 : 0);
    }
}

int16_t CLayoutEnvelopItem::PrepareRender()
{
    const int32_t index = GetDataIndex();
    // CCard's list rendering passes over -50, so an envelope that lacks one of these does not stop
    // the items after it.
    if (m_elements == nullptr || m_colorationStage == nullptr || m_renderer == nullptr || index == -1)
        return -50;
    NColorationMarked* element = m_elements[index];
    if (element == nullptr)
        return -50;
    // Envelopes loaded from one template share the stage and the renderer, so the source and all
    // the settings are sent again before each render; whatever another envelope left there would
    // be used otherwise.
    m_colorationStage->SetSource(element->GetColoration());
    int32_t rows = 0, columns = 0;
    GetGrid(rows, columns);
    // The messages carry the addresses of these locals, which are good only until this method
    // returns.
    double rate = m_rate;
    uint8_t horizontal = m_horizontal ? 1 : 0, compact = m_compact ? 1 : 0, hideBack = m_hideBack ? 1 : 0;
    // The layer reads the element as the data set it repeats the body over and this item
    // as the envelope it draws: each is passed as the base the layer reads.
    m_renderer->ListenToMessage(kMessageElement, static_cast<CContainerMarked*>(element));
    m_renderer->ListenToMessage(kMessageRows, &rows);
    m_renderer->ListenToMessage(kMessageColumns, &columns);
    m_renderer->ListenToMessage(kMessageItem, static_cast<LayoutEnvelopeCalls*>(this));
    m_renderer->ListenToMessage(kMessageColorationStage, m_colorationStage);
    m_renderer->ListenToMessage(kMessageRate, &rate);
    m_renderer->ListenToMessage(kMessageHorizontal, &horizontal);
    m_renderer->ListenToMessage(kMessageCompact, &compact);
    m_renderer->ListenToMessage(kMessageHideBack, &hideBack);
    return 0;
}

CPILayerLayout* CLayoutEnvelopItem::Layer() const
{
    // Gives null for no renderer and for one of another class; Chain then gives null too, and the
    // item has no view.
    return dynamic_cast<CPILayerLayout*>(m_renderer);
}

CPILayerFilterCTNR* CLayoutEnvelopItem::Chain() const
{
    CPILayerLayout* layer = Layer();
    return layer != nullptr ? layer->GetContainer() : nullptr;
}

void CLayoutEnvelopItem::DropView()
{
    if (m_viewId == -1)
        return;
    if (CPILayerFilterCTNR* chain = Chain())
        chain->DeleteView(m_viewId);
    // Cleared even when no chain was reached, so a second call does nothing.
    m_viewId = -1;
}

void CLayoutEnvelopItem::SetRenderer(CListener* renderer)
{
    // Has to come before the new renderer is stored: Chain goes through m_renderer, and the old
    // view must be deleted from the old chain.
    DropView();
    m_renderer = renderer;
    if (CPILayerFilterCTNR* chain = Chain())
        m_viewId = chain->AddView(nullptr, -2);
}

void CLayoutEnvelopItem::InvalidateItem(bool flag)
{
    if (m_viewId == -1)
        return;
    if (CPILayerFilterCTNR* chain = Chain())
        chain->SetViewRectDirty(flag, m_viewId, nullptr);
}

// This setter and those after it, down to SetDataIndex, mark the item's view dirty because each
// changes what its pixels should show. They do so even when the value is the same as before.
void CLayoutEnvelopItem::SetRate(double rate)
{
    m_rate = rate;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetIncludeHeader(bool flag)
{
    m_includeHeader = flag;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetHorizontal(bool flag)
{
    m_horizontal = flag;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetMaxElements(int32_t count)
{
    m_maxElements = count;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetCompact(bool flag)
{
    m_compact = flag;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetHideBack(bool flag)
{
    m_hideBack = flag;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetElements(Elements elements)
{
    // The table is borrowed and read again on each count and render, so it must stay valid while
    // the item holds it.
    m_elements = elements;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetColorationStage(CLayoutFillData* stage)
{
    m_colorationStage = stage;
    InvalidateItem(true);
}

void CLayoutEnvelopItem::SetDataIndex(int32_t index)
{
    CLayoutElement::SetDataIndex(index);
    InvalidateItem(true);
}

CLayoutContainer* CLayoutEnvelopItem::GetCellTemplate() const
{
    return GetBody();
}

// Uses the same grid, header and rate as GetWidth and GetHeight, so the pixel box agrees with the
// size the card lays out.
void CLayoutEnvelopItem::GetPixelExtent(LayoutPixelBounds& bounds, double resolution, double scale) const
{
    int32_t rows = 0, columns = 0;
    GetGrid(rows, columns);
    GetBoundsPixels(bounds, m_includeHeader, rows, columns, resolution, scale * m_rate);
}

// area is in the item's own pixels, with 0, 0 at its top left corner. PrepareRender must have run
// before, since it tells the layer which element and grid to draw.
int16_t CLayoutEnvelopItem::RenderElements(const VRect& area, int32_t depth, int32_t mode, double resolution,
                                           double scale, const char* profileName, uint8_t storedFlag,
                                           int32_t intent, uint8_t blackPoint)
{
    // An unsupported mode is turned away before the layer or its chain is touched.
    const int16_t code = LayerColorCode(mode);
    if (code < 0)
        return -36;
    return tvrk::AtBoundary("CLayoutEnvelopItem::RenderElements", -108, [&]() -> int16_t {
        CPILayerLayout* layer = Layer();
        CPILayerFilterCTNR* chain = Chain();
        if (layer == nullptr || chain == nullptr || m_viewId == -1)
            return -50;
        LayoutPixelBounds extent{};
        GetPixelExtent(extent, resolution, scale);
        const VRect whole{0, 0, extent.bottom - extent.top, extent.right - extent.left};
        // The mode is sent only when it differs from what the layer already puts out.
        if (layer->GetOutputColorType() != code) {
            int16_t value = code;
            layer->ListenToMessage(layout_messages::kSetMode, &value);
        }
        const NString profile(profileName != nullptr ? profileName : "");
        NString held;
        layer->GetProfileName(held);
        // The comparison has to come before the setters below, which overwrite the values it looks
        // at. Views are invalidated only on a difference, so a run of tiles with the same settings
        // does not do it each time.
        const bool changed = !(held == profile) || layer->GetStoredFlag() != storedFlag ||
                             layer->GetRenderingIntent() != intent || layer->GetBlackPoint() != blackPoint ||
                             layer->ShowsHeader() != m_includeHeader;
        layer->SetProfileName(profile);
        layer->SetStoredFlag(storedFlag);
        layer->SetRenderingIntent(intent);
        layer->SetBlackPoint(blackPoint);
        layer->SetShowHeader(m_includeHeader);
        if (changed)
            layer->InvalidateViews(true, nullptr);
        ChannelSelection request = EmptyChannelSelection();
        request.mode = mode;
        request.mask[kChannelListComposite] = InheritMask;
        request.mask[kChannelListTransparency] = InheritMask;
        bool pulledChange = false, computed = false;
        // The pull covers the whole item, while the processing after it is limited to the part of
        // area that lies inside.
        if (const int16_t pulled = chain->PullPixels(whole, whole, request, mode, scale, nullptr, depth,
                                                     &pulledChange, m_viewId))
            return pulled;
        return chain->ProcessViewRect(nullptr, Clip(area, whole), nullptr, &computed, nullptr, nullptr,
                                      m_viewId);
    });
}

int16_t CLayoutEnvelopItem::RenderToOutput(const LayoutRenderPass& pass)
{
    const double r = GetResolution();
    if (GetDataIndex() == -1) {
        // An unbound envelope shows only the grey chip, and only when placeholders are on; without
        // them it renders nothing and succeeds.
        if (!m_placeholder || !m_chip)
            return 0;
        m_chip->SetResolution(r);
        // The chip is one pixel smaller on each side: an item at left 10 with width 50 gets a chip
        // at 11 with width 48, ending at 59 where the item ends at 60.
        m_chip->SetTopPixels(r, PlaceTopPixels(r, pass.scale) + 1, pass.scale);
        m_chip->SetLeftPixels(r, PlaceLeftPixels(r, pass.scale) + 1, pass.scale);
        m_chip->SetWidthPixels(r, GetWidthPixels(r, pass.scale, 0) - 2, pass.scale);
        m_chip->SetHeightPixels(r, GetHeightPixels(r, pass.scale, 0) - 2, pass.scale);
        m_chip->RenderToOutput(pass);
        return 0;
    }
    const auto* target = static_cast<const TImageRect*>(pass.destination);
    // Without a target only the layer is set up, and no pixels are computed or copied.
    if (target == nullptr)
        return PrepareRender();
    return tvrk::AtBoundary("CLayoutEnvelopItem::RenderToOutput", -108, [&]() -> int16_t {
        const int32_t depth = target->Kind < 3 ? 8 : target->Depth;
        LayoutPixelBounds extent{};
        GetPixelExtent(extent, r, pass.scale);
        const int32_t top = PlaceTopPixels(r, pass.scale), left = PlaceLeftPixels(r, pass.scale);
        // The box is in the target's coordinates. Its size comes from GetPixelExtent with the same
        // resolution and scale that RenderElements uses, so both mean the same pixels.
        const VRect box{top, left, top + (extent.bottom - extent.top), left + (extent.right - extent.left)};
        const VRect visible = Clip(box, target->Bounds);
        // An item outside this tile is done before the layer is given any work.
        if (IsEmpty(visible))
            return 0;
        if (const int16_t prepared = PrepareRender())
            return prepared;
        // Moves the visible part into the item's pixels. For an item at rows 100 to 200 and a tile
        // at 128 to 256, rows 128 to 200 are visible, which are 28 to 100 in the item and start at
        // row 0 of the tile.
        const VRect inItem{visible.top - box.top, visible.left - box.left, visible.bottom - box.top,
                           visible.right - box.left};
        if (const int16_t rendered =
                RenderElements(inItem, depth, pass.mode, r, pass.scale, pass.profileName, 0, -1, 255))
            return rendered;
        CPILayerLayout* layer = Layer();
        CPILayerFilterCTNR* chain = Chain();
        CPILayerPort* port = chain != nullptr ? chain->GetViewPort(m_viewId) : nullptr;
        const CPILayerView* view = layer != nullptr ? layer->GetViewList()->GetView(m_viewId) : nullptr;
        // Without a port or a view there is nothing to copy from, and the item counts as rendered.
        if (port == nullptr || view == nullptr)
            return 0;
        // The last two values say where in the tile the copy starts. They cannot be negative,
        // because visible was clipped to the target's bounds.
        return CPSLayerProcs::ReadPortPixelsTiled(
            chain->GetPortsSuite(), chain->GetController(), *port, *view->GetSelection(), *target, inItem,
            visible.left - target->Bounds.left, visible.top - target->Bounds.top);
    });
}
