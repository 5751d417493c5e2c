/*
 * Keeps the picture of a moving view in two images and redraws as little as it can. RenderAll and
 * BeginRender build the new picture in the back image, starting from the overlapping part of the
 * front one, and then swap. RenderAll fills the missing strips before the swap; BeginRender leaves
 * them in m_pending, and RenderNextPart draws them tile by tile straight into the front image.
 * m_lastSource and m_lastView tell what the front picture shows, so they change together with the
 * swap. Old pixels are copied unscaled, so a change of zoom needs SetMapping and force.
 */
#include "framework/layout/CPIDrawerSwapGW.h"

#include "framework/layout/CPIDrawerGW.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/geometric/ZoomSteps.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

VRect Shifted(const VRect& r, int32_t dv, int32_t dh)
{
    return VRect{r.top + dv, r.left + dh, r.bottom + dv, r.right + dh};
}

bool SameSize(const VRect& a, const VRect& b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// A drawer on an image for the life of a scope.
class ImageDrawer
{
public:
    // Get answers null when no drawer could be opened; callers test it before drawing, and the
    // destructor then has nothing to end.
    explicit ImageDrawer(NOffscreen* image)
        : m_image(image), m_drawer(jovADMImageSuite2().BeginADMDrawer(image))
    {
    }
    ~ImageDrawer()
    {
        if (m_drawer)
            jovADMImageSuite2().EndADMDrawer(m_image);
    }
    ImageDrawer(const ImageDrawer&) = delete;
    ImageDrawer& operator=(const ImageDrawer&) = delete;
    NDrawer* Get() const { return m_drawer; }

private:
    NOffscreen* m_image;
    NDrawer* m_drawer;
};

} // namespace

CPIDrawerSwapGW::CPIDrawerSwapGW(int32_t withBorder) : m_withBorder(withBorder) {}

CPIDrawerSwapGW::~CPIDrawerSwapGW()
{
    jovADMImageSuite2 images;
    if (m_front)
        images.Destroy(m_front);
    if (m_back)
        images.Destroy(m_back);
}

void CPIDrawerSwapGW::SetMapping(const VRect& source, const VRect& view)
{
    m_mapping.SetRects(source, view);
    m_mappingSet = true;
}

VRect CPIDrawerSwapGW::Intersection(const VRect& a, const VRect& b)
{
    const VRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                  std::min(a.right, b.right)};
    // Rectangles that do not overlap would give crossed edges; they become all zeros instead.
    return VRectIsEmpty(r) ? VRect{} : r;
}

VRect CPIDrawerSwapGW::BoundingUnion(const VRect& a, const VRect& b)
{
    if (VRectIsEmpty(a))
        return b;
    if (VRectIsEmpty(b))
        return a;
    return VRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                 std::max(a.right, b.right)};
}

std::array<VRect, CPIDrawerSwapGW::kStripCount> CPIDrawerSwapGW::StripsAround(const VRect& source,
                                                                              const VRect& kept)
{
    std::array<VRect, kStripCount> strips{};
    if (VRectIsEmpty(kept)) {
        strips[kBelow] = source;
        return strips;
    }
    // Kept has to lie inside source. The strips above and below take the full width, the side ones
    // only the kept rows, so no corner is drawn twice. Scrolling from (0, 0, 100, 100) to (20, 10,
    // 120, 110) keeps (20, 10, 100, 100) and leaves (20, 100, 100, 110) on the right and (100, 10,
    // 120, 110) below.
    const VRect candidates[kStripCount] = {
        {source.top, source.left, kept.top, source.right},
        {kept.top, source.left, kept.bottom, kept.left},
        {kept.top, kept.right, kept.bottom, source.right},
        {kept.bottom, source.left, source.bottom, source.right},
    };
    for (size_t i = 0; i < strips.size(); ++i)
        strips[i] = VRectIsEmpty(candidates[i]) ? VRect{} : candidates[i];
    return strips;
}

VRect CPIDrawerSwapGW::MapToImage(const VRect& source, const VRect& origin) const
{
    VRect mapped{};
    m_mapping.MapRect(mapped, source);
    return Shifted(mapped, -origin.top, -origin.left);
}

void CPIDrawerSwapGW::PrepareBack(const VRect& source, const VRect& view, const VRect& area)
{
    // A render takes the mapping from its own rectangles only when none was set; it then stays
    // until SetMapping is called, so scrolling leaves the scale alone.
    if (!m_mappingSet)
        SetMapping(source, view);
    // With a largest zoom of 16, an area 200 wide would get an image 232 wide.
    const int32_t border = m_withBorder ? 2 * int32_t(std::lround(GetMaxZoomFactor())) : 0;
    const int32_t width = std::max(0, area.right - area.left) + border;
    const int32_t height = std::max(0, area.bottom - area.top) + border;
    jovADMImageSuite2 images;
    if (m_back && (width != m_backWidth || height != m_backHeight)) {
        images.Destroy(m_back);
        m_back = nullptr;
    }
    if (!m_back) {
        m_back = images.Create(width, height, 0);
        if (!m_back)
            throw std::bad_alloc();
        m_backWidth = width;
        m_backHeight = height;
    }
    const ImageDrawer drawer(m_back);
    if (!drawer.Get())
        throw std::bad_alloc();
    // A reused back image still holds an older picture, which would show wherever nothing new is
    // drawn.
    jovADMDrawerSuite5().Clear(drawer.Get());
}

void CPIDrawerSwapGW::CopyFrontToBack(int32_t h, int32_t v)
{
    const ImageDrawer drawer(m_back);
    if (!drawer.Get())
        throw std::bad_alloc();
    const _t_ADMPoint at{h, v};
    jovADMDrawerSuite5().DrawADMImage(drawer.Get(), m_front, &at);
}

int16_t CPIDrawerSwapGW::DrawSourceRect(const VRect& source, const VRect& view, NOffscreen* image,
                                        const void* params)
{
    const VRect target = MapToImage(source, view);
    // The pixels are made ready before the drawer is opened, so a failing PrepareRect leaves the
    // image untouched.
    if (const int16_t code = PrepareRect(source, target, params))
        return code;
    const ImageDrawer drawer(image);
    if (!drawer.Get())
        return -108;
    return DrawRect(source, target, drawer.Get(), params);
}

void CPIDrawerSwapGW::SwapImages()
{
    // The sizes travel with the images, since PrepareBack compares them to decide whether the back
    // image can be reused.
    std::swap(m_front, m_back);
    std::swap(m_frontWidth, m_backWidth);
    std::swap(m_frontHeight, m_backHeight);
}

int16_t CPIDrawerSwapGW::RenderAll(const VRect& source, const VRect& view, const VRect& area, bool force,
                                   const void* params)
{
    try {
        PrepareBack(source, view, area);
        const VRect kept = Intersection(m_lastSource, source);
        if (force || !m_front || VRectIsEmpty(kept)) {
            if (const int16_t code = DrawSourceRect(source, view, m_back, params))
                return code;
        } else {
            // When the view's top moves from 0 to 40, the old picture is placed at v = -40, so
            // what stays visible moves up.
            CopyFrontToBack(m_lastView.left - view.left, m_lastView.top - view.top);
            for (const VRect& strip : StripsAround(source, kept)) {
                if (VRectIsEmpty(strip))
                    continue;
                if (const int16_t code = DrawSourceRect(strip, view, m_back, params))
                    return code;
            }
        }
        // Reached only when all drawing succeeded; an earlier return leaves the front image and
        // its rectangles as they were.
        m_lastSource = source;
        m_lastView = view;
        SwapImages();
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CPIDrawerSwapGW::RenderAll");
        return -108;
    }
}

int16_t CPIDrawerSwapGW::BeginRender(const VRect& source, const VRect& view, const VRect& area, bool force)
{
    try {
        PrepareBack(source, view, area);
        const VRect kept = Intersection(m_lastSource, source);
        // Strips are kept in source coordinates, so those left over from an earlier call can be
        // joined with the new ones by index and cut to the new source.
        std::array<VRect, kStripCount> fresh{};
        if (force || !m_front) {
            fresh[kBelow] = source;
            // The old picture stays on show until its tiles are replaced.
            if (m_front && SameSize(m_lastSource, source) && SameSize(m_lastView, view))
                CopyFrontToBack(0, 0);
        } else {
            fresh = StripsAround(source, kept);
            if (!VRectIsEmpty(kept))
                CopyFrontToBack(m_lastView.left - view.left, m_lastView.top - view.top);
        }
        // Strips not finished by the last render are blank in the copied picture too.
        for (size_t i = 0; i < m_pending.size(); ++i)
            m_pending[i] = Intersection(BoundingUnion(m_pending[i], fresh[i]), source);
        // An unfinished strip starts over from an empty cursor, since its bounds may have changed.
        m_tileSource = VRect{};
        m_tileView = VRect{};
        m_lastSource = source;
        m_lastView = view;
        m_done = false;
        m_nextStrip = 0;
        SwapImages();
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CPIDrawerSwapGW::BeginRender");
        return -108;
    }
}

int16_t CPIDrawerSwapGW::RenderNextPart(VRect& tileSourceOut, VRect& tileViewOut, bool& doneOut,
                                        const void* params)
{
    tileSourceOut = VRect{};
    tileViewOut = VRect{};
    try {
        if (!m_front) {
            doneOut = m_done;
            return -108;
        }
        int32_t index = m_nextStrip;
        while (index < kStripCount && VRectIsEmpty(m_pending[size_t(index)]))
            ++index;
        if (index >= kStripCount) {
            m_nextStrip = kStripCount;
            m_done = true;
            doneOut = true;
            return 0;
        }
        m_nextStrip = index;
        // A reference, so that clearing it below removes the strip from m_pending.
        VRect& strip = m_pending[size_t(index)];
        const VRect stripView = MapToImage(strip, m_lastView);
        // NextTile works on copies, so a failing call cannot move the stored cursor.
        VRect tileSource = m_tileSource;
        VRect tileView = m_tileView;
        // PrepareRect is not called on this path, so NextTile itself has to make the tile's pixels
        // ready.
        if (const int16_t code = NextTile(strip, stripView, tileSource, tileView, params)) {
            doneOut = m_done;
            return code;
        }
        if (VRectIsEmpty(tileSource)) {
            strip = VRect{};
            m_nextStrip = index + 1;
            m_tileSource = VRect{};
            m_tileView = VRect{};
            // Only the end of the last strip sets done here; after any other strip the next call
            // finds out whether something is left. A caller therefore loops on doneOut, not on an
            // empty tile.
            if (index == kStripCount - 1)
                m_done = true;
            doneOut = m_done;
            return 0;
        }
        {
            const ImageDrawer drawer(m_front);
            if (!drawer.Get()) {
                doneOut = m_done;
                return -108;
            }
            // On a failure the tile is not taken, so the next call asks for it again.
            if (const int16_t code = DrawRect(tileSource, tileView, drawer.Get(), params)) {
                doneOut = m_done;
                return code;
            }
        }
        m_tileSource = tileSource;
        m_tileView = tileView;
        tileSourceOut = tileSource;
        tileViewOut = tileView;
        doneOut = m_done;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CPIDrawerSwapGW::RenderNextPart");
        doneOut = m_done;
        return -108;
    }
}

int16_t CPIDrawerSwapGW::DrawToPort(int16_t h, int16_t v, NDrawer* target)
{
    return PainterDrawImage(m_front, h, v, target);
}
