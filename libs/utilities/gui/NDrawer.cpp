/*
 * Draws shapes, pictures and text through a cairo context, on a plain device or on an offscreen
 * whose pixels have straight alpha. The context's matrix is the caller's base matrix plus the
 * viewport origin; the transform in the state is kept out of it and affects only offscreen
 * pictures and the font size. Shapes use an opaque colour without antialiasing, and opaque pixels
 * are the same in both alpha forms, so they go straight to cairo. Pictures and text can leave
 * partly transparent pixels, so on an offscreen they run inside a StraightRegion limited to the
 * box they can reach, or use the direct blending kernel. One saved cairo state lies under
 * everything: Init pushes it, SetClipRect renews it and the destructor pops it.
 */
#include "libs/utilities/gui/NDrawer.h"

#include "libs/utilities/gui/DrawerPixels.h"
#include "libs/utilities/gui/NDrawerFont.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Device boxes are half-open: [left, right) x [top, bottom).
struct Box
{
    int32_t left, top, right, bottom;
    // Intersecting boxes that do not meet gives left beyond right, such as [20, 10), so crossed
    // edges count as empty as well as equal ones.
    bool Empty() const { return left >= right || top >= bottom; }
};

Box Intersect(const Box& a, const Box& b)
{
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// Converting a double outside the int range is undefined in C++, so the limits are tested first.
// The negated comparison also catches NaN, which becomes INT_MIN.
int32_t ClampToInt(double v)
{
    if (!(v > INT_MIN))
        return INT_MIN;
    if (v >= INT_MAX)
        return INT_MAX;
    return static_cast<int32_t>(v);
}

// A cairo state saved for the length of one operation.
class SavedState
{
public:
    // Locals are destroyed in reverse order, so where this is declared after a StraightRegion the
    // cairo state is restored first and the pixels are converted back afterwards.
    explicit SavedState(cairo_t* cr) : m_cr(cr) { cairo_save(cr); }
    ~SavedState() { cairo_restore(m_cr); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    cairo_t* m_cr;
};

struct LayoutDeleter
{
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A layout of the text in the drawer's font, as every text operation uses it.
LayoutPtr MakeLayout(cairo_t* cr, const NDrawerState& state, const char* text)
{
    LayoutPtr layout(pango_cairo_create_layout(cr));
    const NDrawerFont font = NDrawerFont::Select(state.fontName, state.fontStyle, state.fontSize);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.face.c_str());
    // An absolute size is in device units, so no resolution enters into it; 12 pixels are passed
    // as 12 * 1024 = 12288 Pango units.
    pango_font_description_set_absolute_size(description, static_cast<double>(font.pixelSize) * PANGO_SCALE);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(font.weight));
    pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout.get(), description);
    // The layout made its own copy of the description, and further down it holds its own reference
    // to the attributes and its own copy of the text, so the local ones are released at once.
    pango_font_description_free(description);
    if (font.underline) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    // Invalid UTF-8 is drawn with replacement characters instead of being refused.
    gchar* valid = g_utf8_make_valid(text ? text : "", -1);
    pango_layout_set_text(layout.get(), valid, -1);
    g_free(valid);
    return layout;
}

} // namespace

NDrawer::NDrawer(cairo_t* deviceContext, int16_t width, int16_t height)
    : m_state(NDrawerState::ForSurface(deviceContext, width, height))
{
    Init();
}

// The pixel guards convert the offscreen's surface while cairo draws through the state's context,
// so the two must refer to the same pixels.
NDrawer::NDrawer(NOffscreen* offscreen, const NDrawerState& state) : m_offscreen(offscreen), m_state(state)
{
    Init();
}

void NDrawer::Init()
{
    // Without a context the drawer stays usable but inert: the drawing methods return early and
    // the setters only record their values.
    cairo_t* cr = m_state.deviceContext;
    if (!cr)
        return;
    // This reference keeps the context alive until the destructor, even if the caller lets go of
    // it earlier.
    cairo_reference(cr);
    cairo_get_matrix(cr, &m_baseMatrix);
    // The caller's state (its clip and matrix) is the base that the drawer's
    // clip and origin are applied to, and it is restored when the drawer ends.
    cairo_save(cr);
    m_viewportH = 0;
    m_viewportV = 0;
    ApplyViewport();
}

NDrawer::~NDrawer()
{
    // The restore has to come first, because the destroy may drop the last reference to the
    // context.
    if (cairo_t* cr = m_state.deviceContext) {
        cairo_restore(cr);
        cairo_destroy(cr);
    }
}

// Starts from the base matrix each time, so origins replace one another instead of adding up:
// origin 10 followed by origin 15 shifts by 15, not 25.
void NDrawer::ApplyViewport()
{
    cairo_t* cr = m_state.deviceContext;
    cairo_set_matrix(cr, &m_baseMatrix);
    cairo_translate(cr, m_viewportH, m_viewportV);
}

// Changes the source of the context itself, so callers hold a SavedState around it. Dividing by
// 255 maps the byte 255 to exactly 1.0.
void NDrawer::SetSourceForeColor() const
{
    const NRGBColor& c = m_state.foreColor;
    cairo_set_source_rgb(m_state.deviceContext, NRGBColor::HighByte(c.red) / 255.0,
                         NRGBColor::HighByte(c.green) / 255.0, NRGBColor::HighByte(c.blue) / 255.0);
}

// The box that direct pixel access must stay within, since writes that bypass cairo do not see
// cairo's clip. A clip from -5 to 700 on an offscreen 640 wide becomes 0 to 640. The result can be
// empty, which callers test after intersecting it with their own box.
NDrawer::DeviceBox NDrawer::DeviceClip() const
{
    DeviceBox box{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    if (m_hasClip)
        box = m_deviceClip;
    if (m_offscreen) {
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, m_offscreen->GetWidth());
        box.bottom = std::min(box.bottom, m_offscreen->GetHeight());
    }
    return box;
}

// ---- erasing and shapes -------------------------------------------------

void NDrawer::Erase()
{
    // An offscreen is cleared to transparent black as a whole, row padding included and whatever
    // the clip. A plain device is painted white instead, within its clip.
    if (m_offscreen) {
        uint8_t* pixels = m_offscreen->LockPixels();
        if (pixels)
            std::memset(pixels, 0,
                        static_cast<size_t>(m_offscreen->GetRowBytes()) * m_offscreen->GetHeight());
        m_offscreen->UnlockPixels();
        return;
    }
    cairo_t* cr = m_state.deviceContext;
    if (!cr)
        return;
    SavedState saved(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The source operator replaces what is there, alpha included, instead of blending over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
}

void NDrawer::EraseRect(const NDrawerRect& rect)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr)
        return;
    SavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The subtraction is done in double because the difference of two 32-bit edges can exceed the
    // int range. Edges given in reverse order still describe an area here, unlike in PaintRect.
    cairo_rectangle(cr, rect.left, rect.top, static_cast<double>(rect.right) - rect.left,
                    static_cast<double>(rect.bottom) - rect.top);
    cairo_fill(cr);
}

void NDrawer::DrawLine(const NDrawerPoint& from, const NDrawerPoint& to, int32_t /*width*/)
{
    cairo_t* cr = m_state.deviceContext;
    // Equal points would make length zero and divide by it below.
    if (!cr || from == to)
        return;
    SavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceForeColor();
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Through the pixel centres, ending half a pixel short of the last point,
    // so that the last pixel is not drawn. The rasteriser takes a pixel whose
    // centre lies inside the stroke, so the stroke begins a quarter pixel before
    // the first centre: a line running up or left keeps its first pixel.
    const double x0 = from.h + 0.5, y0 = from.v + 0.5;
    const double dx = static_cast<double>(to.h) - from.h, dy = static_cast<double>(to.v) - from.v;
    const double length = std::max(std::fabs(dx), std::fabs(dy));
    // From h = 0 to h = 4, length is 4 and keep is 0.875: the stroke runs from 0.25 to 4.0, which
    // takes the centres 0.5 to 3.5, that is pixels 0 to 3. Using the longer axis as the length
    // makes the same margins hold for sloping lines.
    const double keep = (length - 0.5) / length;
    cairo_move_to(cr, x0 - dx / length * 0.25, y0 - dy / length * 0.25);
    cairo_line_to(cr, x0 + dx * keep, y0 + dy * keep);
    cairo_stroke(cr);
}

void NDrawer::FrameRect(const NDrawerRect& rect)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr)
        return;
    // The path runs through pixel centres, so one is taken off to keep the outline inside the
    // half-open rect: edges 0 and 10 give a path from 0.5 to 9.5, whose stroke covers 0 to 10. A
    // rect one pixel wide gives 0 and is still accepted; an empty one gives -1.
    const double width = static_cast<double>(rect.right) - rect.left - 1;
    const double height = static_cast<double>(rect.bottom) - rect.top - 1;
    if (width < 0 || height < 0)
        return;
    SavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceForeColor();
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(cr, rect.left + 0.5, rect.top + 0.5, width, height);
    cairo_stroke(cr);
}

void NDrawer::FrameOval(const NDrawerRect& rect)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr)
        return;
    const double width = static_cast<double>(rect.right) - rect.left - 1;
    const double height = static_cast<double>(rect.bottom) - rect.top - 1;
    // Zero is refused here, unlike in FrameRect, because scaling by zero puts the cairo context
    // into an error state that stops its later drawing too.
    if (width <= 0 || height <= 0)
        return;
    SavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceForeColor();
    cairo_set_line_width(cr, 1.0);
    cairo_save(cr);
    cairo_translate(cr, rect.left + 0.5 + width / 2, rect.top + 0.5 + height / 2);
    cairo_scale(cr, width / 2, height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore but the scale does not, so the oval is stroked with an even
    // pen. Stroking before the restore would stretch the pen along with the circle.
    cairo_restore(cr);
    cairo_stroke(cr);
}

void NDrawer::PaintRect(const NDrawerRect& rect)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    SavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceForeColor();
    // No half-pixel inset: edges 0 and 10 fill pixels 0 to 9, the same outer limits that
    // FrameRect's outline has.
    cairo_rectangle(cr, rect.left, rect.top, static_cast<double>(rect.right) - rect.left,
                    static_cast<double>(rect.bottom) - rect.top);
    cairo_fill(cr);
}

void NDrawer::PaintOval(const NDrawerRect& rect)
{
    cairo_t* cr = m_state.deviceContext;
    // Uses the full size without FrameOval's reduction by one, because a fill has no pen width to
    // make room for: edges 0 and 10 give centre 5 and radius 5.
    const double width = static_cast<double>(rect.right) - rect.left;
    const double height = static_cast<double>(rect.bottom) - rect.top;
    // An empty or reversed rect stops here, before it could reach cairo_scale as a zero or
    // negative factor.
    if (!cr || width <= 0 || height <= 0)
        return;
    SavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceForeColor();
    cairo_save(cr);
    cairo_translate(cr, rect.left + width / 2, rect.top + height / 2);
    cairo_scale(cr, width / 2, height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
}

void NDrawer::FillPolygon(const NDrawerPoint* points, int32_t count)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr || !points || count <= 0)
        return;
    SavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Areas that the outline encloses an even number of times stay unfilled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetSourceForeColor();
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, points[0].h + 0.5, points[0].v + 0.5);
    for (int32_t i = 1; i < count; ++i)
        cairo_line_to(cr, points[i].h + 0.5, points[i].v + 0.5);
    cairo_close_path(cr);
    // Preserving the path lets the stroke below use it again. The fill alone ends at the pixel
    // centres; the stroke adds the outer half pixel, so a square with corners 0 and 4 covers
    // pixels 0 to 4, the last points included.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void NDrawer::FramePolygon(const NDrawerPoint*, int32_t) {}

// ---- bitmaps and offscreens -------------------------------------------------

void NDrawer::DrawSurfaceThroughCairo(cairo_surface_t* premultiplied, int32_t width, int32_t height,
                                      const cairo_matrix_t& toDevice)
{
    // Both callers have already checked the context. toDevice must contain the viewport and the
    // base matrix, because it replaces the context's matrix further down.
    cairo_t* cr = m_state.deviceContext;
    // The device box the picture can reach, for the conversion of straight
    // offscreen pixels around the drawing.
    std::unique_ptr<drawer_pixels::StraightRegion> straight;
    if (m_offscreen) {
        double xs[4] = {0, static_cast<double>(width), 0, static_cast<double>(width)};
        double ys[4] = {0, 0, static_cast<double>(height), static_cast<double>(height)};
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        // Rotation or mirroring can make any corner the outermost one, so all four are mapped
        // before the limits are taken.
        for (int i = 0; i < 4; ++i) {
            double x = xs[i], y = ys[i];
            cairo_matrix_transform_point(&toDevice, &x, &y);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
        const DeviceBox clip = DeviceClip();
        // Rounding outwards keeps partly reached pixels inside the guard. A pixel that cairo
        // touched outside it would have its straight colour mixed as if it were premultiplied.
        const Box box = Intersect(Box{ClampToInt(std::floor(minX)), ClampToInt(std::floor(minY)),
                                      ClampToInt(std::ceil(maxX)), ClampToInt(std::ceil(maxY))},
                                  Box{clip.left, clip.top, clip.right, clip.bottom});
        if (box.Empty())
            return;
        straight = std::make_unique<drawer_pixels::StraightRegion>(m_offscreen->GetSurface(), box.left,
                                                                   box.top, box.right, box.bottom);
    }
    SavedState saved(cr);
    cairo_set_matrix(cr, &toDevice);
    // cairo ties a source to the matrix in force when it is set, so this must follow
    // cairo_set_matrix; otherwise the picture would not line up with the rectangle.
    cairo_set_source_surface(cr, premultiplied, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Nothing is sampled beyond the picture's edge, and the nearest filter mixes no neighbouring
    // pixels when the picture is scaled.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    // Finishes cairo's drawing before the guard, which ends after this, reads the pixels back.
    cairo_surface_flush(cairo_get_target(cr));
}

void NDrawer::DrawBitmap(NNativeBitmap bitmap, const NDrawerPoint& at)
{
    // The size queries below are meaningful only for a valid image surface, so both its status and
    // its type are checked first.
    if (!m_state.deviceContext || !bitmap || cairo_surface_status(bitmap) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(bitmap) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const int32_t width = cairo_image_surface_get_width(bitmap);
    const int32_t height = cairo_image_surface_get_height(bitmap);
    // The rect's fields are in the order top, left, bottom, right, hence v before h. Having the
    // bitmap's own size, it is drawn at scale 1.
    NDrawerRect rect{at.v, at.h, at.v + height, at.h + width};
    DrawBitmapInRect(bitmap, rect);
}

void NDrawer::DrawBitmapInRect(NNativeBitmap bitmap, const NDrawerRect& rect)
{
    if (!m_state.deviceContext || !bitmap || cairo_surface_status(bitmap) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(bitmap) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const int32_t width = cairo_image_surface_get_width(bitmap);
    const int32_t height = cairo_image_surface_get_height(bitmap);
    if (width <= 0 || height <= 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Each call is applied before what the matrix already holds, so a bitmap pixel is scaled, then
    // moved to the rect and the viewport, then mapped by the base. A bitmap 20 wide in a rect from
    // 10 to 50 has scale 2, so its column 5 lands at 20. The state's transform is not applied to
    // bitmaps.
    cairo_matrix_t toDevice = m_baseMatrix;
    cairo_matrix_translate(&toDevice, m_viewportH + static_cast<double>(rect.left),
                           m_viewportV + static_cast<double>(rect.top));
    cairo_matrix_scale(&toDevice, (static_cast<double>(rect.right) - rect.left) / width,
                       (static_cast<double>(rect.bottom) - rect.top) / height);
    DrawSurfaceThroughCairo(bitmap, width, height, toDevice);
}

void NDrawer::DrawOffscreen(NOffscreen* source, const NDrawerPoint& at)
{
    if (!source)
        return;
    // Keeps the source's own size before the transform; a scale in the state still enlarges or
    // shrinks it.
    DrawOffscreenMapped(source, at.h, at.v, static_cast<double>(at.h) + source->GetWidth(),
                        static_cast<double>(at.v) + source->GetHeight());
}

void NDrawer::DrawOffscreenInRect(NOffscreen* source, const NDrawerRect& rect)
{
    if (!source)
        return;
    // Stretches the source to the rect; an empty or reversed rect is turned away by
    // DrawOffscreenMapped.
    DrawOffscreenMapped(source, rect.left, rect.top, rect.right, rect.bottom);
}

// Draws the source into the box (x0, y0)-(x1, y1) of the drawer's
// coordinates, through the transform and then the viewport origin.
void NDrawer::DrawOffscreenMapped(NOffscreen* source, double x0, double y0, double x1, double y1)
{
    cairo_t* cr = m_state.deviceContext;
    const int32_t sw = source->GetWidth();
    const int32_t sh = source->GetHeight();
    // A source that is also the target is refused, since the drawing would change pixels it has
    // yet to read.
    if (!cr || sw <= 0 || sh <= 0 || !(x1 > x0) || !(y1 > y0) || source == m_offscreen)
        return;
    const float* t = m_state.transform;
    cairo_matrix_t world;
    // The order of the six values is cairo's: x' = t[0] * x + t[2] * y + t[4] and y' = t[1] * x +
    // t[3] * y + t[5].
    cairo_matrix_init(&world, t[0], t[1], t[2], t[3], t[4], t[5]);
    cairo_matrix_t viewport;
    cairo_matrix_init_translate(&viewport, m_viewportH, m_viewportV);

    // Without rotation, shear or mirroring, a device column depends only on x and a row only on y,
    // which is what lets two separate index maps describe the whole picture.
    const bool axisAligned = t[1] == 0 && t[2] == 0 && t[0] > 0 && t[3] > 0;
    cairo_matrix_t baseIdentity;
    cairo_matrix_init_identity(&baseIdentity);
    // An exact comparison is enough: a base matrix that differs in any bit takes the general path,
    // which applies it.
    const bool plainBase = std::memcmp(&m_baseMatrix, &baseIdentity, sizeof baseIdentity) == 0;
    if (m_offscreen && axisAligned && plainBase) {
        // Straight pixels onto straight pixels: a direct nearest-neighbour
        // kernel, no conversion to cairo's form and back.
        const double dx0 = t[0] * x0 + t[4] + m_viewportH, dx1 = t[0] * x1 + t[4] + m_viewportH;
        const double dy0 = t[3] * y0 + t[5] + m_viewportV, dy1 = t[3] * y1 + t[5] + m_viewportV;
        // Device pixels whose centres lie inside the box.
        const Box target{ClampToInt(std::ceil(dx0 - 0.5)), ClampToInt(std::ceil(dy0 - 0.5)),
                         ClampToInt(std::ceil(dx1 - 0.5)), ClampToInt(std::ceil(dy1 - 0.5))};
        const DeviceBox clip = DeviceClip();
        const Box box = Intersect(target, Box{clip.left, clip.top, clip.right, clip.bottom});
        // Leaving here also ensures that dx1 > dx0 and dy1 > dy0 for the divisions below, and that
        // the map sizes are positive.
        if (box.Empty())
            return;
        // Source pixels per device pixel. A source 4 wide drawn from 10 to 18 has sx = 0.5: pixel
        // 10 takes column 0 and pixel 17 takes floor(7.5 * 0.5) = 3. Positions are measured from
        // the unclipped edge dx0, so clipping cuts the picture without shifting it: pixel 14 takes
        // column 2 whatever the clip.
        const double sx = sw / (dx1 - dx0), sy = sh / (dy1 - dy0);
        std::vector<int32_t> columns(static_cast<size_t>(box.right - box.left));
        for (int32_t x = box.left; x < box.right; ++x)
            columns[x - box.left] =
                std::clamp(static_cast<int32_t>(std::floor((x + 0.5 - dx0) * sx)), 0, sw - 1);
        // As with the columns, the clamp keeps rounding at the edges from producing an index
        // outside the source, which BlendNearest would not notice.
        std::vector<int32_t> rows(static_cast<size_t>(box.bottom - box.top));
        for (int32_t y = box.top; y < box.bottom; ++y)
            rows[y - box.top] = std::clamp(static_cast<int32_t>(std::floor((y + 0.5 - dy0) * sy)), 0, sh - 1);
        const uint8_t* src = source->LockPixels();
        uint8_t* dst = m_offscreen->LockPixels();
        if (src && dst)
            drawer_pixels::BlendNearest(src, source->GetRowBytes(), dst, m_offscreen->GetRowBytes(), box.left,
                                        box.top, box.right, box.bottom, columns.data(), rows.data());
        // Both are unlocked even when a lock returned null and nothing was drawn.
        m_offscreen->UnlockPixels();
        source->UnlockPixels();
        return;
    }

    const uint8_t* pixels = source->LockPixels();
    cairo_surface_t* premultiplied =
        pixels ? drawer_pixels::CreatePremultipliedCopy(pixels, sw, sh, source->GetRowBytes()) : nullptr;
    // The copy is independent of the source, so the lock can end before any drawing starts.
    source->UnlockPixels();
    if (!premultiplied)
        return;
    // source pixels -> the box -> world transform -> viewport -> base.
    cairo_matrix_t toDevice;
    // cairo_matrix_multiply applies its second argument first and its third afterwards, so the
    // lines below run from source to device. With x0 = 5, a world scale of 2 and a viewport of 3,
    // the left edge lands at 5 * 2 + 3 = 13, as in the direct path.
    cairo_matrix_init(&toDevice, (x1 - x0) / sw, 0, 0, (y1 - y0) / sh, x0, y0);
    cairo_matrix_multiply(&toDevice, &toDevice, &world);
    cairo_matrix_multiply(&toDevice, &toDevice, &viewport);
    cairo_matrix_multiply(&toDevice, &toDevice, &m_baseMatrix);
    DrawSurfaceThroughCairo(premultiplied, sw, sh, toDevice);
    cairo_surface_destroy(premultiplied);
}

// ---- text -----------------------------------------------------------------

void NDrawer::DrawString(const char* text, const NDrawerPoint& at)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr || !text || !*text)
        return;
    // The coordinates are narrowed to 16 bits once, so the guard box and the text position use the
    // same values.
    const int16_t h = static_cast<int16_t>(at.h);
    const int16_t v = static_cast<int16_t>(at.v);
    LayoutPtr layout = MakeLayout(cr, m_state, text);
    std::unique_ptr<drawer_pixels::StraightRegion> straight;
    if (m_offscreen) {
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
        // Glyphs can reach outside their logical box and spaces have no ink, so the union of both
        // is taken, with one more pixel on each side for antialiased edges.
        const int32_t left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
        const int32_t right = std::max(ink.x + ink.width, logical.x + logical.width);
        const int32_t bottom = std::max(ink.y + ink.height, logical.y + logical.height);
        const DeviceBox clip = DeviceClip();
        const Box box = Intersect(Box{h + m_viewportH + left - 1, v + m_viewportV + top - 1,
                                      h + m_viewportH + right + 1, v + m_viewportV + bottom + 1},
                                  Box{clip.left, clip.top, clip.right, clip.bottom});
        if (box.Empty())
            return;
        straight = std::make_unique<drawer_pixels::StraightRegion>(m_offscreen->GetSurface(), box.left,
                                                                   box.top, box.right, box.bottom);
    }
    SavedState saved(cr);
    SetSourceForeColor();
    // Pango places the layout's top left corner at the current point, so the text hangs below v
    // rather than standing on it as a baseline. The transform does not move it.
    cairo_move_to(cr, h, v);
    pango_cairo_show_layout(cr, layout.get());
    cairo_surface_flush(cairo_get_target(cr));
}

void NDrawer::DrawStringInRect(const char* text, const NDrawerRect& rect, int32_t justification)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr || !text || !*text || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    LayoutPtr layout = MakeLayout(cr, m_state, text);
    // Pango wants the width in its own units: a rect 100 wide gives 102400. Setting a width is
    // also what makes the wrapping and the alignment take effect.
    pango_layout_set_width(layout.get(), (rect.right - rect.left) * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    // 1 centres and -1 aligns right; other values align left.
    pango_layout_set_alignment(layout.get(), justification == 1    ? PANGO_ALIGN_CENTER
                                             : justification == -1 ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT);
    std::unique_ptr<drawer_pixels::StraightRegion> straight;
    if (m_offscreen) {
        const DeviceBox clip = DeviceClip();
        // The rect itself is enough as guard box, without measuring the text, because the clip set
        // below keeps the ink inside it.
        const Box box = Intersect(Box{rect.left + m_viewportH, rect.top + m_viewportV,
                                      rect.right + m_viewportH, rect.bottom + m_viewportV},
                                  Box{clip.left, clip.top, clip.right, clip.bottom});
        if (box.Empty())
            return;
        straight = std::make_unique<drawer_pixels::StraightRegion>(m_offscreen->GetSurface(), box.left,
                                                                   box.top, box.right, box.bottom);
    }
    SavedState saved(cr);
    // The text stays inside its rect.
    cairo_rectangle(cr, rect.left, rect.top, static_cast<double>(rect.right) - rect.left,
                    static_cast<double>(rect.bottom) - rect.top);
    // Narrows the existing clip rather than replacing it, and lasts until the saved state is
    // restored. Lines that do not fit the height, or a word wider than the rect, are cut off here.
    cairo_clip(cr);
    SetSourceForeColor();
    cairo_move_to(cr, rect.left, rect.top);
    pango_cairo_show_layout(cr, layout.get());
    cairo_surface_flush(cairo_get_target(cr));
}

int16_t NDrawer::GetStringWidth(const char* text)
{
    cairo_t* cr = m_state.deviceContext;
    if (!cr || !text || !*text)
        return 0;
    // Built by the same function as the drawn text, so the measured and the drawn font agree.
    LayoutPtr layout = MakeLayout(cr, m_state, text);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    // A text wider than 32767 pixels reports 32767 instead of wrapping to a negative width.
    return static_cast<int16_t>(std::clamp(width, 0, static_cast<int>(INT16_MAX)));
}

void NDrawer::GetFontMetrics(NDrawerFontMetrics& metrics)
{
    // Cleared first, so that the early returns leave zeros rather than the caller's old values.
    metrics = NDrawerFontMetrics{};
    cairo_t* cr = m_state.deviceContext;
    if (!cr)
        return;
    LayoutPtr layout = MakeLayout(cr, m_state, "");
    PangoContext* context = pango_layout_get_context(layout.get());
    const PangoFontDescription* description = pango_layout_get_font_description(layout.get());
    PangoFont* font = pango_context_load_font(context, description);
    if (!font)
        return;
    // The scaled font belongs to the Pango font and is not released here; only the loaded font is,
    // at the end.
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    if (scaled) {
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(scaled, &extents);
        metrics.ascent = std::ceil(extents.ascent);
        metrics.descent = std::ceil(extents.descent);
        metrics.height = metrics.ascent + metrics.descent;
        // Rounding ascent and descent up can exceed the font's own line height, hence the floor at
        // zero. Ascent 11.2 and descent 2.9 make 12 + 3 = 15: a line height of 17.3 leaves a
        // leading of 2, one of 14.4 leaves 0.
        metrics.externalLeading = std::max(0.0, std::round(extents.height) - metrics.height);
        metrics.maxCharWidth = std::ceil(extents.max_x_advance);
        metrics.baseline = metrics.ascent;
    }
    g_object_unref(font);
}

// ---- state ----------------------------------------------------------------

void NDrawer::SetFont(const char* name, int32_t style)
{
    const char* text = name ? name : "";
    // Longer names are cut to leave room for the closing zero, and a null name becomes an empty
    // one. The font is looked up only when text is next laid out, so nothing needs refreshing
    // here.
    const size_t length = std::min(std::strlen(text), sizeof m_state.fontName - 1);
    std::memcpy(m_state.fontName, text, length);
    m_state.fontName[length] = '\0';
    m_state.fontStyle = style;
}

void NDrawer::SetFontSize(int32_t size)
{
    // The vertical scale is applied at the moment of the call, so a scale set later does not
    // change the size. Size 13 at scale 1.5 is 19.5 and is stored as 20.
    m_state.fontSize = static_cast<int32_t>(size * static_cast<double>(m_state.transform[3]) + 0.5);
}

void NDrawer::SetFontSizeStyle(int32_t, int32_t) {}

void NDrawer::SetForeColor(const NRGBColor& color)
{
    m_state.foreColor = color;
}

void NDrawer::GetForeColor(NRGBColor& color) const
{
    color = m_state.foreColor;
}

void NDrawer::SetClipRect(const NDrawerRect& rect)
{
    m_state.clip[0] = rect.left;
    m_state.clip[1] = rect.top;
    m_state.clip[2] = rect.right;
    m_state.clip[3] = rect.bottom;
    m_hasClip = true;
    // The origin of this moment is built into the clip: a rect from 0 to 100 with origin 20 clips
    // device columns 20 to 120. The box is also recorded without a context, for DeviceClip.
    m_deviceClip = DeviceBox{rect.left + m_state.originH, rect.top + m_state.originV,
                             rect.right + m_state.originH, rect.bottom + m_state.originV};
    cairo_t* cr = m_state.deviceContext;
    if (!cr)
        return;
    // Back to the caller's base state, which drops the previous clip; the
    // new clip is set in device coordinates, so a later origin leaves it.
    cairo_restore(cr);
    // Puts back the one saved level that the destructor pops. The pair must meet the level pushed
    // by Init, so this method cannot run while a SavedState is alive.
    cairo_save(cr);
    const DeviceBox& c = m_deviceClip;
    // A reversed rect becomes an empty clip, which hides everything; cairo would otherwise accept
    // the negative size as an area.
    cairo_rectangle(cr, c.left, c.top, std::max(0.0, static_cast<double>(c.right) - c.left),
                    std::max(0.0, static_cast<double>(c.bottom) - c.top));
    cairo_clip(cr);
    // The restore above also brought back the caller's matrix, so the viewport has to be applied
    // again.
    ApplyViewport();
}

void NDrawer::GetClipRect(NDrawerRect& rect) const
{
    // Reorders the stored left, top, right, bottom into the rect's top, left, bottom, right. The
    // values are those given to SetClipRect, without the origin.
    rect = NDrawerRect{m_state.clip[1], m_state.clip[0], m_state.clip[3], m_state.clip[2]};
}

void NDrawer::GetBounds(NDrawerRect& rect) const
{
    // The top left corner is zero, whatever the origin; bounds[3] becomes the bottom and bounds[2]
    // the right edge.
    rect = NDrawerRect{0, 0, m_state.bounds[3], m_state.bounds[2]};
}

void NDrawer::SetOrigin(const NDrawerPoint& origin)
{
    // The copy in the state is what SetClipRect adds to its rects, and the viewport is what places
    // drawing, so both are updated together. A clip that is already set stays where it was on the
    // device.
    m_state.originH = origin.h;
    m_state.originV = origin.v;
    m_viewportH = origin.h;
    m_viewportV = origin.v;
    if (m_state.deviceContext)
        ApplyViewport();
}

void NDrawer::GetOrigin(NDrawerPoint& origin) const
{
    // Returns the negated viewport: after SetOrigin with h = 10 and v = 5 this gives h = -10 and v
    // = -5, so the result cannot be handed back to SetOrigin without changing its sign.
    origin = NDrawerPoint{-m_viewportV, -m_viewportH};
}

void NDrawer::SetTransform(const float matrix[6])
{
    // Only stored, never passed to the cairo context: offscreen pictures read it when they are
    // drawn, and SetFontSize when it is called. The caller must supply six values.
    std::copy(matrix, matrix + 6, m_state.transform);
}

void NDrawer::GetTransform(float matrix[6]) const
{
    std::copy(m_state.transform, m_state.transform + 6, matrix);
}

void NDrawer::ResetTransform()
{
    m_state.originH = 0;
    m_state.originV = 0;
    // The identity leaves later offscreen pictures unscaled; a font size that SetFontSize has
    // already scaled keeps its value.
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    SetTransform(identity);
}

void NDrawer::SetScale(double sx, double sy)
{
    // Replaces the two scale factors instead of multiplying them, so 2 followed by 3 gives 3, and
    // leaves the shear and translation values alone. A negative factor mirrors offscreen pictures,
    // which then go through cairo rather than the direct kernel.
    m_state.transform[0] = static_cast<float>(sx);
    m_state.transform[3] = static_cast<float>(sy);
}
