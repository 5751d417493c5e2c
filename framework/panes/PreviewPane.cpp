/*
 * Shows a zoomed, scrollable part of a document, rendered through a filter chain. Messages, keys,
 * the context menu and the mouse change m_zoom and m_view, a rectangle in zoomed document pixels,
 * mostly through ZoomTo and ScrollBy, which ask UpdateLayerPreview for pixels and then tell the
 * listeners. UpdateLayerPreview fills m_request; a step copies it to m_working and renders it, at
 * once or in parts from a timer, and DrawPreview composes the picture. Init has to run before the
 * first drawing; a zoom or position that arrives earlier is held for it.
 */
#include "framework/panes/PreviewPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/StdContextualPopup.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/ZoomSteps.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NLog.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The pane that last had a mouse button pressed in it, or null. It decides which of several
// previews answers the zoom keys; while it is null, whichever is asked first does.
PreviewPane* sCurrentPreview = nullptr;

// The space bar held while the mouse moves also arrives as this action.
constexpr ADMAction kSpaceAction = ADMAction(9);
constexpr uint16_t kPlusKey = 237;
constexpr uint16_t kMinusKey = 236;
// A marquee this small (either side) zooms one step, like a click.
constexpr int32_t kSmallMarquee = 5;

bool operator==(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A name that does not fit with its terminator is dropped, not cut: 255 characters are kept, 256
// leave the field empty. A null name gives an empty field too.
void CopyName(char (&field)[256], const char* name)
{
    field[0] = 0;
    if (name && std::strlen(name) < sizeof field)
        std::strcpy(field, name);
}

// Copies the bytes, so the sender's address need not be aligned for an int32_t.
int32_t ReadInt(const void* parameter)
{
    int32_t value = 0;
    std::memcpy(&value, parameter, sizeof value);
    return value;
}

// The fields are compared one by one, so padding inside the record cannot make equal descriptions
// differ and start a needless render.
bool SameViewData(const ChannelSelection& a, const ChannelSelection& b)
{
    return a.mode == b.mode && std::memcmp(a.mask, b.mask, sizeof a.mask) == 0 &&
           std::memcmp(a.map, b.map, sizeof a.map) == 0;
}

} // namespace

PreviewPane::PreviewPane(wxControl* item, const VRect& document, const ChannelSelection& viewData,
                         int32_t displayMode, const char* profileName, int32_t documentWidth,
                         int32_t documentHeight, double resolution, const ChannelSelection& tileState,
                         CPIPixelDisplay* colourDrawer, CPILayerFilterCTNR* chain,
                         CPIPreviewComponentCTNR* tool, void* userData)
    // Without a chain the pane's commander still needs a controller: the first commander
    // makes the command chain's list with its own, and one without a controller left
    // every later commander (the dialog's key commands among them) out of the chain.
    : ItemADMPane(item, userData),
      CCommander(chain && chain->GetController() ? chain->GetController() : GetGlobalDataController()),
      m_colourDrawer(colourDrawer), m_chain(chain), m_tool(tool), m_document(document), m_viewData(viewData),
      m_displayMode(displayMode), m_documentWidth(documentWidth), m_documentHeight(documentHeight),
      m_resolution(resolution), m_tileState(tileState)
{
    // A new pane leaves no preview current until the next mouse press in one of them.
    sCurrentPreview = nullptr;
    if (m_tool)
        m_tool->SetPreviewPane(this);
    if (m_chain) {
        // The number returned here names this view in later calls to the chain and the tool, and
        // the destructor hands it back. The swap object is built from the chain's suite and
        // controller, so without a chain it stays null and UpdateLayerPreview renders nothing.
        m_clientID = m_chain->AddView(this, CPILayerFilter::kFreshView);
        m_swap = std::make_unique<CPILayerFilterDrawerSwapGW>(m_chain->GetPortsSuite(), m_colourDrawer,
                                                              m_chain->GetController(), 1);
    }
    CopyName(m_profileName, profileName);
    RecomputeReduced();
    if (m_item) {
        sADMItem.SetMask(m_item, -1);
        // The timer procedures are static and find their pane through this pointer.
        sADMItem.SetCustomData(m_item, this);
    }
}

PreviewPane::~PreviewPane()
{
    // The timer goes first, so that no step runs on a pane being taken apart. Clearing the custom
    // data further down makes a timer procedure that still gets called find null and return 0.
    if (m_timer && m_item)
        sADMItem.AbortTimer(m_item, m_timer);
    m_timer = nullptr;
    if (m_chain && m_clientID >= 0)
        m_chain->DeleteView(m_clientID);
    if (m_tool)
        m_tool->SetPreviewPane(nullptr);
    m_swap.reset();
    if (m_image)
        jovADMImageSuite2().Destroy(m_image);
    if (m_item)
        sADMItem.SetCustomData(m_item, nullptr);
    // No later pane is compared with this one.
    if (sCurrentPreview == this)
        sCurrentPreview = nullptr;
}

PreviewPane* PreviewPane::GetCurrentPreview()
{
    return sCurrentPreview;
}

wxControl* PreviewPane::GetPreviewItem() const
{
    return m_item;
}

ItemPane* PreviewPane::Clone()
{
    // The current zoom and view are not handed over; the clone works out its own in Init. The
    // constructor also points a shared tool at the clone and clears the current preview.
    auto* pane = new PreviewPane(CloneADMItem(), m_document, m_viewData, m_displayMode, m_profileName,
                                 GetDocumentWidth(), GetDocumentHeight(), m_resolution, m_tileState,
                                 m_colourDrawer, m_chain, m_tool, nullptr);
    // These three have no constructor argument, so they are copied by hand. A new setting of this
    // kind has to be added here or clones lose it.
    pane->m_override = m_override;
    pane->m_drawTile = m_drawTile;
    pane->m_repeatTile = m_repeatTile;
    return pane;
}

// --- geometry ---

void PreviewPane::GetViewArea(_t_ADMRect& area)
{
    // The area inside the margins, in the dialog's coordinates. GetLocalViewArea gives the same
    // area counted from the item's own corner; mixing the two shifts the result by the item's
    // position.
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(m_item, &bounds);
    area = _t_ADMRect{bounds.left + m_marginLeft, bounds.top + m_marginTop, bounds.right - m_marginRight,
                      bounds.bottom - m_marginBottom};
}

void PreviewPane::GetLocalViewArea(_t_ADMRect& area)
{
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    area = _t_ADMRect{m_marginLeft, m_marginTop, local.right - local.left - m_marginRight,
                      local.bottom - local.top - m_marginBottom};
}

int32_t PreviewPane::AreaWidth()
{
    _t_ADMRect a{};
    GetViewArea(a);
    return a.right - a.left;
}

int32_t PreviewPane::AreaHeight()
{
    _t_ADMRect a{};
    GetViewArea(a);
    return a.bottom - a.top;
}

void PreviewPane::GetImageOffset(_t_ADMPoint& point)
{
    _t_ADMRect a{};
    GetViewArea(a);
    // Centres the view in the area. An area 300 wide starting at 10 with a view 200 wide gives 150
    // + 10 - 100 = 60; when the view fills the area, the result is the area's own left edge.
    point.h = (a.right - a.left) / 2 + a.left - (m_view.right - m_view.left) / 2;
    point.v = (a.bottom - a.top) / 2 + a.top - (m_view.bottom - m_view.top) / 2;
}

void PreviewPane::GetImageOrigin(_t_ADMPoint& point)
{
    GetImageOffset(point);
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(m_item, &bounds);
    // Taking off the item's corner gives local coordinates, the ones the tracker's points and the
    // off-screen image use.
    point.h -= bounds.left;
    point.v -= bounds.top;
}

VRect PreviewPane::ZoomedDocument(double zoom) const
{
    VRect z = m_document;
    ScaleRectChecked(z, zoom);
    return z;
}

void PreviewPane::RecomputeReduced()
{
    // The chain is never asked for more than full size: at zoom 0.25 the scale is 0.25, at zoom 3
    // it stays 1.0 and the swap object enlarges. This has to be called after each change of m_zoom
    // or m_document.
    m_reducedScale = std::min(m_zoom, 1.0);
    m_reducedDocument = ZoomedDocument(m_reducedScale);
}

void PreviewPane::ClampView(VRect& rect, double zoom)
{
    // Pushes the rectangle back inside the zoomed document, keeping its size where that fits. In a
    // document from 0 to 1000, a view from 900 to 1200 becomes 700 to 1000. In a document from 0
    // to 100, a view from -20 to 180 shrinks to 0 to 100. The zoom is a parameter because ZoomTo
    // clamps before it stores the new one.
    const VRect z = ZoomedDocument(zoom);
    if (rect.left < z.left) {
        const int32_t width = rect.right - rect.left;
        rect.left = z.left;
        rect.right = std::min(z.right, z.left + width);
    }
    if (rect.top < z.top) {
        const int32_t height = rect.bottom - rect.top;
        rect.top = z.top;
        rect.bottom = std::min(z.bottom, z.top + height);
    }
    if (rect.right > z.right) {
        const int32_t width = rect.right - rect.left;
        rect.right = z.right;
        rect.left = std::max(z.left, z.right - width);
    }
    if (rect.bottom > z.bottom) {
        const int32_t height = rect.bottom - rect.top;
        rect.bottom = z.bottom;
        rect.top = std::max(z.top, z.bottom - height);
    }
}

VRect PreviewPane::VisibleRect()
{
    _t_ADMRect local{};
    GetLocalViewArea(local);
    _t_ADMPoint o{};
    GetImageOrigin(o);
    // The distance from local to zoomed document coordinates. With a view starting at 0 and drawn
    // at local 50, an area from 0 to 300 becomes -50 to 250, so the result may reach beyond the
    // document.
    const int32_t dh = m_view.left - o.h;
    const int32_t dv = m_view.top - o.v;
    return VRect{local.top + dv, local.left + dh, local.bottom + dv, local.right + dh};
}

double PreviewPane::FitZoom(double areaWidth, double areaHeight, double documentWidth, double documentHeight)
{
    // A document without width or height would divide by zero.
    if (!(documentWidth > 0) || !(documentHeight > 0))
        return 1.0;
    // The tighter side decides. Rounding down to four decimals keeps the document within the area:
    // 500 over 1500 becomes 0.3333, which is 499.95 pixels, while rounding up could overshoot. The
    // limits of the zoom factor are applied last and may override the fit.
    double zoom = std::min(areaWidth / documentWidth, areaHeight / documentHeight);
    zoom = std::floor(zoom * 10000.0) / 10000.0;
    ClampZoomFactor(zoom);
    return zoom;
}

void PreviewPane::RecreateImage()
{
    jovADMImageSuite2 images;
    if (m_image)
        images.Destroy(m_image);
    // Cleared before the size test, so an item without width or height is left with no image
    // instead of a pointer to the destroyed one. DrawPreview tries again later.
    m_image = nullptr;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    const int32_t width = local.right - local.left, height = local.bottom - local.top;
    if (width > 0 && height > 0)
        m_image = images.Create(width, height, 0);
}

// --- state ---

int32_t PreviewPane::Init()
{
    // Lowered at the start, so that zoom and scroll messages from now on act on the view instead
    // of being stored as pending.
    m_initPending = false;
    const double width = m_document.right - m_document.left;
    const double height = m_document.bottom - m_document.top;
    if (m_pendingZoom != 0) {
        // Cut to four decimals; a zoom that already has four (another preview's) keeps
        // them, though its binary value may lie a hair below them.
        m_zoom = std::floor(m_pendingZoom * 10000.0 + 1e-6) / 10000.0;
        ClampZoomFactor(m_zoom);
    } else {
        m_zoom = FitZoom(AreaWidth(), AreaHeight(), width, height);
    }
    RecomputeReduced();
    // The value -1 stands for a position not received. Both coordinates have to be there; one
    // alone is ignored and the view is centred.
    if (m_pendingLeft != -1 && m_pendingTop != -1) {
        m_view = VRect{m_pendingTop, m_pendingLeft, m_pendingTop + AreaHeight(), m_pendingLeft + AreaWidth()};
        ClampView(m_view, m_zoom);
    } else {
        // The whole zoomed document; where it is larger than the view area, the area's
        // size about its centre (a view larger than the area would have the chain compute
        // what is never shown).
        const VRect z = ZoomedDocument(m_zoom);
        m_view = z;
        const int32_t areaWidth = AreaWidth(), areaHeight = AreaHeight();
        // A zoomed document 1000 wide in an area of 300 shows 350 to 650. Each direction is cut on
        // its own, so a wide, low document keeps its full height.
        if (z.right - z.left > areaWidth) {
            m_view.left = z.left + (z.right - z.left - areaWidth) / 2;
            m_view.right = m_view.left + areaWidth;
        }
        if (z.bottom - z.top > areaHeight) {
            m_view.top = z.top + (z.bottom - z.top - areaHeight) / 2;
            m_view.bottom = m_view.top + areaHeight;
        }
    }
    RecreateImage();
    // The first view always reaches this preview's own zoom field, bars and rulers; a
    // preview that is not to announce it keeps it from the other previews listening.
    const PreviewPane* const outer = s_followersOnly;
    if (!m_announceOnInit)
        s_followersOnly = this;
    BroadcastQuietly(kPreviewZoom, &m_zoom);
    // The bars send positions themselves, so listening is off while they get their new ranges.
    // Each caller of UpdateScrollBars does this and then turns it on again.
    listening = false;
    UpdateScrollBars();
    listening = true;
    // Put back to the former value rather than to null, since another preview may be in the middle
    // of its own announcement.
    s_followersOnly = outer;
    return 0;
}

const char* PreviewPane::GetProfileName(char* buffer, int32_t size) const
{
    // The return value is the pane's own field in either case and changes with the next
    // SetProfileName. A buffer gets the name only when it fits whole with its terminator,
    // otherwise an empty text.
    if (!buffer || size <= 0)
        return m_profileName;
    if (int32_t(std::strlen(m_profileName)) < size)
        std::strcpy(buffer, m_profileName);
    else
        buffer[0] = 0;
    return m_profileName;
}

void PreviewPane::SetDocumentRect(const VRect& rect)
{
    if (VRectEquals(rect, m_document))
        return;
    m_document = rect;
    RecomputeReduced();
    const int32_t areaWidth = AreaWidth(), areaHeight = AreaHeight();
    // The view takes the area's size about its old centre. A view from 100 to 300 in an area 400
    // wide moves by 100 - 200 and becomes 0 to 400, still centred on 200.
    m_view.left += (m_view.right - m_view.left) / 2 - areaWidth / 2;
    m_view.right = m_view.left + areaWidth;
    m_view.top += (m_view.bottom - m_view.top) / 2 - areaHeight / 2;
    m_view.bottom = m_view.top + areaHeight;
    ClampView(m_view, m_zoom);
    // The view and zoom may come out the same as before, so the flag is what makes
    // UpdateLayerPreview render the new document.
    m_dirty = true;
    sADMItem.Invalidate(m_item);
    listening = false;
    UpdateScrollBars();
    listening = true;
}

void PreviewPane::SetViewDescription(const ChannelSelection& record)
{
    if (SameViewData(record, m_viewData))
        return;
    m_viewData = record;
    m_dirty = true;
    sADMItem.Invalidate(m_item);
}

void PreviewPane::SetOverrideFlag(bool flag)
{
    if (flag == m_override)
        return;
    m_override = flag;
    m_dirty = true;
    sADMItem.Invalidate(m_item);
}

void PreviewPane::SetDrawTile(bool on)
{
    if (on == m_drawTile)
        return;
    m_drawTile = on;
    // The outlines are drawn over the finished picture in DrawPreview, so a repaint is enough and
    // m_dirty stays as it is.
    sADMItem.Invalidate(m_item);
}

void PreviewPane::SetRepeatTile(const VRect& tile)
{
    if (tile.top == m_repeatTile.top && tile.left == m_repeatTile.left &&
        tile.bottom == m_repeatTile.bottom && tile.right == m_repeatTile.right)
        return;
    m_repeatTile = tile;
    if (m_drawTile)
        sADMItem.Invalidate(m_item);
}

void PreviewPane::DrawTileOutlines(NDrawer* drawer)
{
    // An empty repeat rectangle means that the whole document is the tile. The sizes are taken in
    // 64 bits, because the difference of two 32-bit edges can overflow.
    const VRect tile = VRectIsEmpty(m_repeatTile) ? m_document : m_repeatTile;
    const int64_t tileWidth = int64_t(tile.right) - tile.left;
    const int64_t tileHeight = int64_t(tile.bottom) - tile.top;
    cairo_t* cr = drawer ? jovADMDrawerSuite5().GetPortRef(drawer) : nullptr;
    if (!cr || tileWidth <= 0 || tileHeight <= 0 || m_zoom <= 0)
        return;
    // The lines are made by changing pixels in memory, which only an image surface offers; on
    // another kind no outlines appear.
    cairo_surface_t* surface = cairo_get_target(cr);
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    // The picture's place in the pane's image: zoomed document x lies at o.h + x - V.left.
    _t_ADMPoint o{};
    GetImageOrigin(o);
    // The lines are kept to the part of the picture that lies on the surface, so the direct writes
    // below stay inside its memory.
    const int32_t left = std::max(o.h, 0);
    const int32_t top = std::max(o.v, 0);
    const int32_t right =
        std::min(o.h + (m_view.right - m_view.left), cairo_image_surface_get_width(surface));
    const int32_t bottom =
        std::min(o.v + (m_view.bottom - m_view.top), cairo_image_surface_get_height(surface));
    if (left >= right || top >= bottom)
        return;
    // Cairo has to finish its own drawing before the pixels are touched, and has to be told
    // afterwards, through the mark_dirty call at the end, that they changed.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int32_t stride = cairo_image_surface_get_stride(surface);
    const auto invert = [&](int32_t x, int32_t y) {
        // Four bytes a pixel; the first three are inverted and the fourth is left alone.
        uint8_t* px = data + ptrdiff_t(y) * stride + ptrdiff_t(x) * 4;
        px[0] = uint8_t(~px[0]);
        px[1] = uint8_t(~px[1]);
        px[2] = uint8_t(~px[2]);
    };
    // The image column of the repeat edge at or left of the image column c (document
    // coordinates through the zoom), then each following edge: the tile's grid.
    const auto edges = [&](int32_t first, int32_t last, int32_t origin, int32_t viewStart, int64_t start,
                           int64_t step, auto&& line) {
        // With zoom 2, first and origin 10, view start 300 and tiles of 100 from 0, this gives
        // 150, so k starts at 1. That edge falls at 200 - 300 + 10 = -90 and is skipped; the next
        // ones fall at 110 and 210. Each edge is computed from k and not from the last one, so
        // rounding errors do not add up.
        const double documentAt = (double(first) - origin + viewStart) / m_zoom;
        int64_t k = int64_t(std::floor((documentAt - double(start)) / double(step)));
        for (;; ++k) {
            const double edge = double(start + k * step) * m_zoom;
            const int64_t at = int64_t(std::llround(edge)) - viewStart + origin;
            if (at >= last)
                break;
            if (at >= first)
                line(int32_t(at));
        }
    };
    // Where a vertical and a horizontal line cross, the pixel is inverted twice and shows its own
    // colour again.
    edges(left, right, o.h, m_view.left, tile.left, tileWidth, [&](int32_t x) {
        for (int32_t y = top; y < bottom; ++y)
            invert(x, y);
    });
    edges(top, bottom, o.v, m_view.top, tile.top, tileHeight, [&](int32_t y) {
        for (int32_t x = left; x < right; ++x)
            invert(x, y);
    });
    cairo_surface_mark_dirty(surface);
}

void PreviewPane::SetDisplayMode(int32_t mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    m_dirty = true;
    sADMItem.Invalidate(m_item);
}

void PreviewPane::SetProfileName(const char* name)
{
    // The name goes through the same length rule before the comparison, so a name too long for the
    // field counts as empty, and sending it again causes no new render.
    char field[256] = {};
    CopyName(field, name);
    if (std::strcmp(field, m_profileName) == 0)
        return;
    std::memcpy(m_profileName, field, sizeof field);
    m_dirty = true;
    sADMItem.Invalidate(m_item);
}

void PreviewPane::SetResolution(double value)
{
    // The resolution serves the print size zoom and the listeners, not the rendering, so nothing
    // is marked dirty or repainted here.
    m_resolution = value;
    BroadcastQuietly(kPreviewResolution, &m_resolution);
}

void PreviewPane::ResizeBy(int32_t dw, int32_t dh)
{
    // The base class resizes the item first, because the area sizes below are read from the item's
    // bounds. The view keeps its top-left corner and grows or shrinks at the right and bottom,
    // then is clamped. The off-screen image has the item's size and is made anew.
    ItemADMPane::ResizeBy(dw, dh);
    m_view.right = m_view.left + AreaWidth();
    m_view.bottom = m_view.top + AreaHeight();
    ClampView(m_view, m_zoom);
    RecreateImage();
    listening = false;
    UpdateScrollBars();
    listening = true;
}

// --- scrolling and zoom ---

void PreviewPane::UpdateScrollBars()
{
    const int32_t areaWidth = AreaWidth(), areaHeight = AreaHeight();
    _t_ADMPoint o{};
    GetImageOrigin(o);
    const VRect z = ZoomedDocument(m_zoom);
    int32_t step = static_cast<int32_t>(std::ceil(10.0 * m_zoom));
    // The maximum is the largest left edge the view can have, not the document's edge. A document
    // of 1000 at zoom 0.5 in an area of 300 gives 500 - 300 = 200 and a step of 5. A document
    // narrower than the area gives a maximum below the minimum. The last value is the zoomed
    // document position under the area's left edge. The order matches the message table below.
    int32_t values[] = {z.left, z.right - areaWidth, step, areaWidth, m_view.left - (o.h - m_marginLeft)};
    const int32_t horizontal[] = {kPreviewMinimumH, kPreviewMaximumH, kPreviewStepH, kPreviewPageH,
                                  kPreviewRulerOffsetH};
    for (size_t i = 0; i < std::size(values); ++i)
        BroadcastMessage(horizontal[i], &values[i]);
    int32_t vertical[] = {z.top, z.bottom - areaHeight, step, areaHeight, m_view.top - (o.v - m_marginTop)};
    const int32_t verticalMessages[] = {kPreviewMinimumV, kPreviewMaximumV, kPreviewStepV, kPreviewPageV,
                                        kPreviewRulerOffsetV};
    for (size_t i = 0; i < std::size(vertical); ++i)
        BroadcastMessage(verticalMessages[i], &vertical[i]);
    BroadcastMessage(kPreviewViewRect, &m_view);
}

bool PreviewPane::ScrollBy(int32_t dh, int32_t dv)
{
    VRect moved{m_view.top + dv, m_view.left + dh, m_view.bottom + dv, m_view.right + dh};
    // The clamped result is compared and not the distance asked for, so pushing against the
    // document's edge returns false and sends nothing.
    ClampView(moved, m_zoom);
    if (VRectEquals(moved, m_view))
        return false;
    m_view = moved;
    UpdateLayerPreview();
    sADMItem.Invalidate(m_item);
    _t_ADMPoint o{};
    GetImageOrigin(o);
    int32_t offsetH = m_view.left - (o.h - m_marginLeft);
    int32_t offsetV = m_view.top - (o.v - m_marginTop);
    // A scroll changes neither ranges nor page sizes, so only the view and the two ruler offsets
    // are announced.
    BroadcastQuietly(kPreviewViewRect, &m_view);
    BroadcastQuietly(kPreviewRulerOffsetH, &offsetH);
    BroadcastQuietly(kPreviewRulerOffsetV, &offsetV);
    return true;
}

bool PreviewPane::ZoomTo(int32_t h, int32_t v, double zoom, bool documentPoint)
{
    _t_ADMPoint o{};
    GetImageOrigin(o);
    const int32_t areaWidth = AreaWidth(), areaHeight = AreaHeight();
    // Point32 and VRect both begin with the vertical value. With documentPoint the point is
    // already in document pixels at the current zoom; otherwise it is local, and a point left of
    // or above the picture counts as lying on its edge.
    Point32 p{v, h};
    if (!documentPoint) {
        p.h = std::max(h, o.h) - o.h + m_view.left;
        p.v = std::max(v, o.v) - o.v + m_view.top;
    }
    // Goes back to unzoomed document coordinates and up to the new zoom, so the chosen spot lands
    // in the middle. At zoom 1, a view starting at 100 and drawn at 0 puts local 150 at 250; zoom
    // 2 makes it 500, and an area of 300 then shows 350 to 650.
    DividePointChecked(p, m_zoom);
    ScalePointChecked(p, zoom);
    VRect view{p.v - areaHeight / 2, p.h - areaWidth / 2, 0, 0};
    view.right = view.left + areaWidth;
    view.bottom = view.top + areaHeight;
    ClampView(view, zoom);
    if (VRectEquals(view, m_view) && zoom == m_zoom)
        return false;
    // Zoom, view and reduced document have to be set together before UpdateLayerPreview, which
    // builds its request from all three.
    m_zoom = zoom;
    m_view = view;
    RecomputeReduced();
    UpdateLayerPreview();
    sADMItem.Invalidate(m_item);
    BroadcastQuietly(kPreviewZoom, &m_zoom);
    listening = false;
    UpdateScrollBars();
    listening = true;
    return true;
}

void PreviewPane::ZoomToNext(bool in, int32_t h, int32_t v)
{
    double zoom = m_zoom;
    // The step functions change zoom in place and tell whether there was a further step; at the
    // limit nothing happens.
    if (in ? NextZoomIn(zoom) : NextZoomOut(zoom))
        ZoomTo(h, v, zoom, false);
}

void PreviewPane::ListenToMessage(int32_t message, void* parameter)
{
    // While one preview announces its first view for its own companions only, the other previews
    // ignore what they hear.
    if (s_followersOnly && s_followersOnly != this)
        return;
    const int32_t halfWidth = AreaWidth() / 2, halfHeight = AreaHeight() / 2;
    switch (message) {
    case kPreviewZoom: {
        if (!parameter)
            return;
        double zoom = 0;
        std::memcpy(&zoom, parameter, sizeof zoom);
        // Before Init there is no view to zoom about, so the value waits for it.
        if (m_initPending) {
            m_pendingZoom = zoom;
        } else if (static_cast<float>(zoom) != static_cast<float>(m_zoom)) {
            // Zooms that agree in float precision count as equal, so a value that comes back
            // slightly rounded starts no new zoom. The middle of the view is a document point,
            // hence the last argument.
            ZoomTo((m_view.left + m_view.right) / 2, (m_view.top + m_view.bottom) / 2, zoom, true);
        }
        return;
    }
    case kPreviewFit:
        // The fit uses the separately set document width and height, while Init uses the document
        // rectangle; the two can give different zooms.
        ZoomTo(halfWidth, halfHeight, FitZoom(AreaWidth(), AreaHeight(), m_documentWidth, m_documentHeight),
               false);
        return;
    case kPreviewActualPixels:
        ZoomTo(halfWidth, halfHeight, 1.0, false);
        return;
    case kPreviewPrintSize:
        // Without a resolution there is no print size: the zoom stays.
        if (m_resolution > 0)
            ZoomTo(halfWidth, halfHeight, m_screenResolution / m_resolution, false);
        return;
    case kPreviewZoomIn:
    case kPreviewZoomOut:
        ZoomToNext(message == kPreviewZoomIn, halfWidth, halfHeight);
        return;
    default:
        break;
    }
    // The messages above work without a parameter; the ones below read it, so a null ends here,
    // even for a message this pane does not know.
    if (!parameter)
        return;
    switch (message) {
    case kPreviewDocumentRect: {
        VRect rect{};
        std::memcpy(&rect, parameter, sizeof rect);
        SetDocumentRect(rect);
        break;
    }
    case kPreviewViewData: {
        ChannelSelection record{};
        std::memcpy(&record, parameter, sizeof record);
        SetViewDescription(record);
        break;
    }
    case kPreviewDisplayMode:
        SetDisplayMode(ReadInt(parameter));
        break;
    case kPreviewProfileName:
        SetProfileName(static_cast<const char*>(parameter));
        break;
    case kPreviewCentreH:
    case kPreviewScrollH: {
        const int32_t value = ReadInt(parameter);
        if (m_initPending)
            m_pendingLeft = value;
        else if (message == kPreviewCentreH)
            ScrollBy(value - m_view.left - (m_view.right - m_view.left) / 2, 0);
        else
            ScrollBy(value - m_view.left, 0);
        break;
    }
    case kPreviewCentreV:
    case kPreviewScrollV: {
        const int32_t value = ReadInt(parameter);
        if (m_initPending)
            m_pendingTop = value;
        else if (message == kPreviewCentreV)
            ScrollBy(0, value - m_view.top - (m_view.bottom - m_view.top) / 2);
        else
            ScrollBy(0, value - m_view.top);
        break;
    }
    case kPreviewDocumentWidth:
        SetDocumentWidth(ReadInt(parameter));
        break;
    case kPreviewDocumentHeight:
        SetDocumentHeight(ReadInt(parameter));
        break;
    case kPreviewViewRect: {
        VRect r{};
        std::memcpy(&r, parameter, sizeof r);
        // Only the centre of the rectangle counts: the view moves there and keeps its own size and
        // zoom.
        ScrollBy(r.left + (r.right - r.left) / 2 - m_view.left - (m_view.right - m_view.left) / 2,
                 r.top + (r.bottom - r.top) / 2 - m_view.top - (m_view.bottom - m_view.top) / 2);
        break;
    }
    case kPreviewDirty:
        // A zero byte does not take back a flag that is already up, since an earlier change is
        // still waiting to be rendered. The repaint is asked for either way.
        if (!m_dirty)
            m_dirty = *static_cast<const uint8_t*>(parameter) != 0;
        sADMItem.Invalidate(m_item);
        break;
    default:
        ItemPane::ListenToMessage(message, parameter);
        break;
    }
}

bool PreviewPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The key is in the upper 16 bits and the modifiers in the lower 16. The modifiers have to be
    // the control key exactly, so control with shift goes on to the base class.
    const uint16_t key = static_cast<uint16_t>(command >> 16);
    const uint16_t modifiers = static_cast<uint16_t>(command & 0xFFFF);
    if ((key != kPlusKey && key != kMinusKey) || modifiers != kADMControlKeyModifier)
        return CCommander::ObeyCommand(command, parameter);
    // Another preview is current, so the key is left to that one.
    if (sCurrentPreview && sCurrentPreview != this)
        return false;
    ZoomToNext(key == kPlusKey, AreaWidth() / 2, AreaHeight() / 2);
    return true;
}

void PreviewPane::ShowContextMenu(const _t_ADMPoint& dialogPoint)
{
    StdContextualPopup menu(sADMItem.GetDialog(m_item));
    menu.InsertEntryFromString(kMenuFit, 0, nullptr, 0);
    menu.InsertEntryFromString(kMenuActualPixels, 1, nullptr, 0);
    menu.InsertEntryFromString(kMenuPrintSize, 2, nullptr, 0);
    menu.InsertSeparator(3);
    menu.InsertEntryFromString(kMenuZoomIn, 4, nullptr, 0);
    menu.InsertEntryFromString(kMenuZoomOut, 5, nullptr, 0);
    // The place in this table is the entry's number in the menu above, with 0 for the separator.
    // The choice runs through ListenToMessage, so it behaves just like the same message from
    // outside.
    const int32_t messages[] = {kPreviewFit, kPreviewActualPixels, kPreviewPrintSize,
                                0,           kPreviewZoomIn,       kPreviewZoomOut};
    const int32_t chosen = menu.Display(dialogPoint.h, dialogPoint.v);
    if (chosen >= 0 && chosen < int32_t(std::size(messages)) && messages[chosen] != 0)
        ListenToMessage(messages[chosen], nullptr);
}

// --- mouse ---

void PreviewPane::SetModeCursor(Mode mode)
{
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    switch (mode) {
    case Mode::Hand:
        sADMBasic.SetCursor(m_item, plugin, "Cursor_Hand", "png", 8, 8);
        break;
    case Mode::ZoomIn:
        // At the end of the zoom range the cursor shows that a further click will do nothing.
        sADMBasic.SetCursor(m_item, plugin, IsAtMaxZoom(m_zoom) ? "Cursor_ZoomLimit" : "Cursor_ZoomIn", "png",
                            6, 6);
        break;
    case Mode::ZoomOut:
        sADMBasic.SetCursor(m_item, plugin, IsAtMinZoom(m_zoom) ? "Cursor_ZoomLimit" : "Cursor_ZoomOut",
                            "png", 6, 6);
        break;
    case Mode::None:
        sADMBasic.SetCursor(m_item, plugin, "Photoshop Cursor Arrow", "", 0, 0);
        break;
    }
}

void PreviewPane::InvalidateMarqueeChange()
{
    // m_marquee is the newest rectangle and m_drawnMarquee the one last painted; only a difference
    // asks for a repaint.
    if (!(m_marquee == m_drawnMarquee))
        sADMItem.Invalidate(m_item);
}

bool PreviewPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    const auto defaultTrack = [&] { return sADMItem.DefaultTrack(m_item, tracker) != 0; };
    // Scrolling or zooming would start a render on a chain that is already at work, so the item's
    // default handling is all that happens.
    if (IsBusy())
        return defaultTrack();
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    const ADMAction action = trackers.GetAction(tracker);
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    if (modifiers & kADMButtonDownModifier)
        sCurrentPreview = this;
    if (action == kADMRightButtonUpAction) {
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(m_item, &bounds);
        // The tracker's point is local, while the menu wants dialog coordinates, so the item's
        // corner is added.
        ShowContextMenu(_t_ADMPoint{point.h + bounds.left, point.v + bounds.top});
        return defaultTrack();
    }
    bool handled = false;
    if (m_tool && m_tool->HasTrackingComponent()) {
        _t_ADMPoint o{};
        GetImageOrigin(o);
        uint8_t continueFlag = 1, cursorFlag = 0;
        // The tool comes before the pane's own hand and zoom modes. The first argument is what has
        // to be added to a local point to get zoomed document coordinates.
        handled = m_tool->Track(VPoint{m_view.top - o.v, m_view.left - o.h}, m_zoom, m_clientID, continueFlag,
                                cursorFlag, tracker, m_item, nullptr);
        if (handled) {
            // The repaint is asked for before both rectangles are reset; afterwards they would be
            // equal and a visible marquee would stay on the screen.
            InvalidateMarqueeChange();
            m_marquee = _t_ADMRect{};
            m_drawnMarquee = _t_ADMRect{};
            return defaultTrack();
        }
    }
    Mode mode = Mode::None;
    // Without the space bar there is no mode. With it, alt zooms out, control zooms in and neither
    // drags; with both keys held, alt wins.
    if ((modifiers & kADMSpaceKeyModifier) || action == kSpaceAction) {
        if (modifiers & kADMAltKeyModifier)
            mode = Mode::ZoomOut;
        else if (modifiers & kADMControlKeyModifier)
            mode = Mode::ZoomIn;
        else
            mode = Mode::Hand;
    }
    if (mode == Mode::None) {
        if (!handled)
            SetModeCursor(mode);
        return defaultTrack();
    }
    SetModeCursor(mode);
    // Leaves before the press is handled, so a double click starts no second drag.
    if (modifiers & kADMDoubleClickModifier)
        return false;
    if (action == kADMButtonDownAction) {
        m_anchor = m_lastPoint = point;
        m_marquee = m_drawnMarquee = _t_ADMRect{point.h, point.v, point.h, point.v};
    } else if (action == kADMMouseMovedDownAction) {
        if (mode == Mode::Hand) {
            // The view moves against the pointer, so the picture goes along with it. The anchor
            // follows only after a real move; left behind, it would count the same distance again
            // with the next event.
            if (ScrollBy(m_anchor.h - point.h, m_anchor.v - point.v))
                m_anchor = point;
        } else if (mode == Mode::ZoomIn && m_zoom < GetMaxZoomFactor() &&
                   (point.h != m_lastPoint.h || point.v != m_lastPoint.v)) {
            m_drawnMarquee = m_marquee;
            _t_ADMRect local{};
            GetLocalViewArea(local);
            // The rectangle between anchor and pointer, in whichever direction it was drawn, is
            // cut to the view area. A drag that lies wholly outside gives crossed edges and
            // becomes an empty rectangle.
            _t_ADMRect r{std::max(std::min(m_anchor.h, point.h), local.left),
                         std::max(std::min(m_anchor.v, point.v), local.top),
                         std::min(std::max(m_anchor.h, point.h), local.right),
                         std::min(std::max(m_anchor.v, point.v), local.bottom)};
            if (r.left > r.right || r.top > r.bottom)
                r = _t_ADMRect{};
            m_marquee = r;
            m_lastPoint = point;
            InvalidateMarqueeChange();
        }
    } else if (action == kADMButtonUpAction) {
        double zoom = m_zoom;
        bool zooms = false;
        _t_ADMPoint at = point;
        if (mode == Mode::ZoomIn) {
            const int32_t w = m_marquee.right - m_marquee.left, h = m_marquee.bottom - m_marquee.top;
            if (w <= kSmallMarquee || h <= kSmallMarquee) {
                zooms = NextZoomIn(zoom);
            } else {
                // The marquee is enlarged until its tighter side fills the area. In an area of 300
                // by 200, a marquee of 60 by 50 at zoom 1 gives the smaller of 5 and 4, so zoom 4,
                // centred on the marquee instead of on the pointer.
                zoom = std::min(double(AreaWidth()) / w, double(AreaHeight()) / h) * m_zoom;
                ClampZoomFactor(zoom);
                at = _t_ADMPoint{m_marquee.left + w / 2, m_marquee.top + h / 2};
                zooms = true;
            }
        } else if (mode == Mode::ZoomOut) {
            zooms = NextZoomOut(zoom);
        }
        if (zooms)
            ZoomTo(at.h, at.v, zoom, false);
        m_marquee = m_drawnMarquee = _t_ADMRect{};
    } else {
        InvalidateMarqueeChange();
    }
    return defaultTrack();
}

// --- rendering ---

bool PreviewPane::IsBusy()
{
    // Busy while this pane renders, while the chain works for anyone, or while the host's colour
    // picker is up. The steps return 1 in that case and are tried again later.
    return m_busy || (m_chain && m_chain->IsBusy()) || HostPickerActive;
}

ChannelSelection PreviewPane::DefaultViewData(int32_t colorSpace)
{
    struct Row
    {
        int32_t mode;
        uint64_t mask;
    };
    // The row number is the colour space: 2 gives mode 4 and a mask of 15. A number outside the
    // table gives mode -1 and an empty mask.
    static constexpr Row kRows[] = {{3, 7}, {6, 7}, {4, 15}, {9, 7}, {1, 1}, {5, 7}};
    ChannelSelection s{};
    s.mode = -1;
    if (colorSpace >= 0 && colorSpace < int32_t(std::size(kRows))) {
        s.mode = kRows[colorSpace].mode;
        s.mask[0] = kRows[colorSpace].mask;
    }
    return s;
}

LayerPreviewParams PreviewPane::ParamsOf(const Request& request) const
{
    // The result points into the request and does not copy it, so the request has to outlive the
    // rendering. The steps pass m_working and m_rendered, which are members, not locals.
    LayerPreviewParams params;
    params.chain = m_chain;
    params.output = m_clientID;
    params.viewData = &request.viewData;
    params.mode = request.mode;
    params.profileName = request.profileName;
    params.tileState = &m_tileState;
    return params;
}

bool PreviewPane::UpdateLayerPreview()
{
    // The zoom, the view and the dirty flag together tell whether the last picture still holds, so
    // calling this from each paint costs little.
    if (!m_dirty && m_zoom == m_renderedZoom && VRectEquals(m_view, m_renderedView))
        return false;
    if (!m_chain || !m_swap)
        return false;
    const auto start = std::chrono::steady_clock::now();
    VRect q = m_view, p = m_view;
    if (m_zoom > 1) {
        // Above full size the view is widened to whole document pixels and scaled back. At zoom 3,
        // a view from 100 to 400 gives the source 33 to 134 and the rectangle 99 to 402. The extra
        // pixel at the left is made up for by the offset in DrawPreview.
        DivideRectOutward(q, m_zoom);
        q = CPIDrawerSwapGW::Intersection(q, m_document);
        p = q;
        ScaleRectChecked(p, m_zoom);
        m_swap->SetMapping(m_document, ZoomedDocument(m_zoom));
    } else {
        // At full size or below, the chain delivers pixels already reduced, so source and target
        // share the same coordinates and the view is used as it is.
        m_swap->SetMapping(m_reducedDocument, m_reducedDocument);
    }
    Request& r = m_request;
    r.reducedDocument = m_reducedDocument;
    r.reducedScale = m_reducedScale;
    r.viewData = m_viewData;
    _t_ADMRect local{};
    GetLocalViewArea(local);
    r.localArea = VRect{local.top, local.left, local.bottom, local.right};
    r.mode = m_displayMode;
    const int16_t colorSpace = m_chain->GetOutputColorType();
    if (colorSpace != -1) {
        const ChannelSelection defaults = DefaultViewData(colorSpace);
        r.mode = defaults.mode;
        bool noMasks = true;
        // A description with no mask set in the seven tested words, or with a mode other than the
        // output's, cannot be used with this colour type. It is replaced by the default, and only
        // the second mask word is worked out from the old settings.
        for (int i = 0; i < 7; ++i)
            noMasks = noMasks && r.viewData.mask[i] == 0;
        if (noMasks || static_cast<int16_t>(r.viewData.mode) != static_cast<int16_t>(defaults.mode)) {
            const uint64_t oldThird = r.viewData.mask[1];
            r.viewData = defaults;
            r.viewData.mask[1] = m_override ? 1 : (oldThird != 0 ? m_tileState.mask[1] : 0);
        }
    }
    // The chain's profile name for this view comes first; the pane's own name is the fallback.
    if (!m_chain->GetOutputProfileNameForView(r.profileName, sizeof r.profileName, m_clientID))
        std::memcpy(r.profileName, m_profileName, sizeof r.profileName);
    r.source = q;
    r.view = p;
    // Scrolling alone does not count as a change, so the swap object can tell it from a new zoom
    // or new content.
    r.changed = m_zoom != m_renderedZoom || m_dirty;
    r.visible = m_view;
    r.zoom = m_zoom;
    m_requestPending = true;
    // A running timer picks up the newest request by itself, so no second one is made; a request
    // not yet begun is simply overwritten. An empty view starts nothing.
    if (!m_timer && !VRectIsEmpty(m_view)) {
        if (m_deferred) {
            m_timer = sADMItem.CreateTimer(m_item, uint32_t(m_interval), 0, &PreviewPane::DeferredStepProc,
                                           nullptr);
        } else {
            if (m_initPending && Init() != 0)
                return false;
            // A result other than 0 means that the pane was busy or that a newer request came in
            // meanwhile; a timer then carries on.
            if (ImmediateStep() != 0)
                m_timer = sADMItem.CreateTimer(m_item, 0, 0, &PreviewPane::ImmediateStepProc, nullptr);
        }
    }
    m_dirty = false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count();
    char text[256];
    std::snprintf(text, sizeof text, "PreviewPane::UpdateLayerPreview %llu ns\n",
                  static_cast<unsigned long long>(elapsed));
    NLog::Debug(text);
    return true;
}

int16_t PreviewPane::PullWorking()
{
    bool changed = false;
    // Reads m_working only, so the request has to be copied there first. The callers treat a
    // result other than 0 as failure.
    return m_chain->PullPixels(m_working.source, m_working.reducedDocument, m_working.viewData,
                               m_working.mode, m_working.reducedScale, &m_tileState, 8, &changed, m_clientID);
}

int32_t PreviewPane::PullFailed()
{
    // Not busy for ever and no timer spinning on a chain that keeps failing: the request
    // stays dirty and the next paint asks once more.
    m_busy = false;
    m_timer = nullptr;
    m_dirty = true;
    return 0;
}

void PreviewPane::TakeRenderedState()
{
    // Records what the swap object now holds. UpdateLayerPreview compares with these values to
    // skip needless work, and DrawPreview uses m_renderedP to place the pixels.
    m_rendered = m_working;
    m_renderedView = m_working.visible;
    m_renderedZoom = m_working.zoom;
    m_renderedP = m_working.view;
}

int32_t PreviewPane::ImmediateStep()
{
    if (IsBusy())
        return 1;
    m_busy = true;
    // The step works on a copy because rendering can let a new request in. The pending flag is
    // lowered before the work, so such a request raises it again and is noticed at the end.
    m_working = m_request;
    m_requestPending = false;
    try {
        if (PullWorking() != 0)
            return PullFailed();
        const LayerPreviewParams params = ParamsOf(m_working);
        listening = false;
        m_swap->RenderAll(m_working.source, m_working.view, m_working.localArea, m_working.changed, &params);
        listening = true;
        TakeRenderedState();
        // A step can run from the timer, outside any paint, so it opens its own drawer on the
        // window to show the result.
        if (NDrawer* drawer = OpenWindowDrawer()) {
            DrawPreview(drawer);
            CloseWindowDrawer();
        }
    } catch (...) {
        tvrk::TellCurrentFailure("PreviewPane::ImmediateStep");
        listening = true;
    }
    m_busy = false;
    // Returns 1 while there is work left and 0 when the timer is no longer needed; m_timer is
    // cleared only together with 0, so that a later request can start a new one.
    if (m_requestPending)
        return 1;
    m_timer = nullptr;
    return 0;
}

int32_t PreviewPane::DeferredStep()
{
    if (IsBusy())
        return 1;
    m_busy = true;
    try {
        // Only the first step of a request pulls and begins; the following steps each render one
        // more part. A newer request is taken up here before the next part, so the rest of the
        // outdated picture is not rendered.
        if (m_requestPending) {
            m_working = m_request;
            m_requestPending = false;
            if (PullWorking() != 0)
                return PullFailed();
            m_swap->BeginRender(m_working.source, m_working.view, m_working.localArea, m_working.changed);
            // Recorded at the beginning of the render and not at its end, so the parts finished so
            // far are drawn in the right place.
            TakeRenderedState();
        }
        const LayerPreviewParams params = ParamsOf(m_rendered);
        VRect tileSource{}, tileView{};
        bool done = false;
        const int16_t code = m_swap->RenderNextPart(tileSource, tileView, done, &params);
        if (done) {
            m_timer = nullptr;
            m_busy = false;
            return 0;
        }
        if (code == 0) {
            // Each finished part is shown at once, so the picture builds up on the screen.
            if (NDrawer* drawer = OpenWindowDrawer()) {
                DrawPreview(drawer);
                CloseWindowDrawer();
            }
        }
    } catch (...) {
        tvrk::TellCurrentFailure("PreviewPane::DeferredStep");
    }
    m_busy = false;
    return 1;
}

int PreviewPane::ImmediateStepProc(wxControl* item, wxTimer*)
{
    auto* pane = item ? static_cast<PreviewPane*>(sADMItem.GetCustomData(item)) : nullptr;
    return pane ? pane->ImmediateStep() : 0;
}

int PreviewPane::DeferredStepProc(wxControl* item, wxTimer*)
{
    auto* pane = item ? static_cast<PreviewPane*>(sADMItem.GetCustomData(item)) : nullptr;
    return pane ? pane->DeferredStep() : 0;
}

NDrawer* PreviewPane::OpenWindowDrawer()
{
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(m_item, &bounds);
    m_window = sADMItem.GetWindowRef(m_item);
    jovADMDrawerSuite5 drawers;
    // Window, port and drawer each depend on the one before. If the chain breaks,
    // CloseWindowDrawer releases what was reached and the caller gets null.
    m_windowPort = m_window ? drawers.GetADMWindowPort(m_window) : nullptr;
    m_windowDrawer = m_windowPort ? drawers.Create(m_windowPort, &bounds, ADMFont(1), 0) : nullptr;
    if (!m_windowDrawer)
        CloseWindowDrawer();
    return m_windowDrawer;
}

void PreviewPane::CloseWindowDrawer()
{
    jovADMDrawerSuite5 drawers;
    // The drawer was made on the port and goes before it. The tests let this clean up a
    // half-finished opening as well.
    if (m_windowDrawer)
        drawers.Destroy(m_windowDrawer);
    if (m_windowPort)
        drawers.ReleaseADMWindowPort(m_window, m_windowPort);
    m_windowDrawer = nullptr;
    m_windowPort = nullptr;
    m_window = nullptr;
}

void PreviewPane::Draw(NDrawer* drawer)
{
    if (m_initPending && Init() != 0)
        return;
    // A step may be drawing at this moment, or this paint may have been entered from within
    // itself; both would use the same image and swap object twice.
    if (!sADMItem.IsVisible(m_item) || m_busy || m_drawing)
        return;
    m_drawing = true;
    try {
        UpdateLayerPreview();
        DrawPreview(drawer);
    } catch (...) {
        tvrk::TellCurrentFailure("PreviewPane::Draw");
    }
    m_drawing = false;
}

void PreviewPane::DrawPreview(NDrawer* drawer)
{
    if (!m_image)
        RecreateImage();
    if (!m_image || !drawer)
        return;
    jovADMImageSuite2 images;
    jovADMDrawerSuite5 drawers;
    // Everything is composed in the off-screen image and copied to the target in one go at the
    // end, so the layers do not flicker.
    NDrawer* image = images.BeginADMDrawer(m_image);
    if (!image)
        return;
    drawers.Clear(image);
    _t_ADMRect r1{};
    GetLocalViewArea(r1);
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    // In local coordinates, r1 is the area inside the margins, r2 the whole item, r3 the picture
    // and r4 the frame one pixel outside the picture.
    const _t_ADMRect r2{0, 0, local.right - local.left, local.bottom - local.top};
    _t_ADMPoint o{};
    GetImageOrigin(o);
    const _t_ADMRect r3{o.h, o.v, o.h + m_view.right - m_view.left, o.v + m_view.bottom - m_view.top};
    const _t_ADMRect r4{r3.left - 1, r3.top - 1, r3.right + 1, r3.bottom + 1};
    _t_ADMRect saved{};
    drawers.GetClipRect(image, &saved);
    drawers.SetClipRect(image, &r1);
    drawers.SetRGBColor(image, GetPanelColor(17));
    drawers.FillRect(image, &r1);
    // The rendered rectangle may be larger than the view, so the clip cuts it to the picture's
    // place.
    drawers.SetClipRect(image, &r3);
    if (m_swap)
        m_swap->DrawToPort(static_cast<int16_t>(o.h + m_renderedP.left - m_view.left),
                           static_cast<int16_t>(o.v + m_renderedP.top - m_view.top), image);
    // The outlines, the tool's drawing and the frames come after the picture and need the full
    // clip; the outer frame would be cut off by the old one.
    drawers.SetClipRect(image, &saved);
    if (m_drawTile)
        DrawTileOutlines(image);
    if (m_tool && m_tool->HasDrawingComponent())
        m_tool->Draw(VisibleRect(), m_zoom, m_clientID, image, m_item, nullptr);
    if (!(m_marquee == m_drawnMarquee))
        DrawMarquee(image);
    drawers.SetRGBColor(image, GetPanelColor(14));
    drawers.DrawRect(image, &r2, 1.0f, 0);
    drawers.SetRGBColor(image, GetPanelColor(11));
    drawers.DrawRect(image, &r4, 1.0f, 0);
    // Drawing into the image has to end before the image itself is drawn.
    images.EndADMDrawer(m_image);
    const _t_ADMPoint at{0, 0};
    drawers.DrawADMImage(drawer, m_image, &at);
}

void PreviewPane::DrawMarquee(NDrawer* drawer)
{
    const _t_ADMRect m = m_marquee;
    // Noted before the early returns, so that an empty marquee also counts as painted and no
    // further repaint is asked for.
    m_drawnMarquee = m;
    if (m.right == m.left && m.bottom == m.top)
        return;
    cairo_t* cr = jovADMDrawerSuite5().GetPortRef(drawer);
    if (!cr)
        return;
    cairo_surface_t* surface = cairo_get_target(cr);
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    _t_ADMRect clip{};
    jovADMDrawerSuite5().GetClipRect(drawer, &clip);
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int32_t stride = cairo_image_surface_get_stride(surface);
    // The loop bounds are cut to the clip and the surface, while the outline test below uses the
    // uncut rectangle. A side that lies outside is therefore left out and not drawn along the
    // clip's edge.
    const int32_t left = std::max({m.left, clip.left, 0});
    const int32_t top = std::max({m.top, clip.top, 0});
    const int32_t right = std::min({m.right, clip.right, cairo_image_surface_get_width(surface)});
    const int32_t bottom = std::min({m.bottom, clip.bottom, cairo_image_surface_get_height(surface)});
    // The one-pixel outline in a one-pixel checkerboard; red, green and blue inverted, so
    // that drawing the same marquee twice gives the picture back.
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            // Right and bottom are exclusive: a marquee from 10 to 20 has its last column at 19.
            const bool outline = x == m.left || x == m.right - 1 || y == m.top || y == m.bottom - 1;
            if (!outline || ((x + y) & 1) == 0)
                continue;
            uint8_t* px = data + ptrdiff_t(y) * stride + ptrdiff_t(x) * 4;
            px[0] = uint8_t(~px[0]);
            px[1] = uint8_t(~px[1]);
            px[2] = uint8_t(~px[2]);
        }
    cairo_surface_mark_dirty(surface);
}
