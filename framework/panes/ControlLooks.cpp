/*
 * Paints push buttons, check boxes, radio buttons, pop-ups, picture buttons and sliders in grays
 * taken from the panel colours. A state function such as DrawCheckBoxPressed picks a set of grays
 * and hands it to the control's shared routine, which opens a LookGraphics on the drawer, draws
 * the face and then the mark, text or picture. The small routines work on a cairo path that
 * filling or stroking uses up, so a path is built again for each pass. Several of them change the
 * box or rectangle passed in. Grays are read at each call and not kept.
 */
#include "framework/panes/ControlLooks.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/utilities/gui/DrawerPixels.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <pango/pangocairo.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The device resolution the look code sizes its text for.
constexpr double kLookDeviceResolution = 96.0;

jovADMDrawerSuite5 sDrawers;

void SetGray(cairo_t* cr, uint8_t gray, uint8_t alpha)
{
    const double g = gray / 255.0;
    cairo_set_source_rgba(cr, g, g, g, alpha / 255.0);
}

// One drawing routine on the drawer's context: the context's state is kept, the
// coordinates name pixel centres, and on an offscreen the box is kept straight.
class LookGraphics
{
public:
    LookGraphics(NDrawer* drawer, const LookBox& box) : m_cr(sDrawers.GetPortRef(drawer))
    {
        if (NOffscreen* offscreen = drawer->GetOffscreen()) {
            // The region is the box with 2 more on each side, for strokes that reach past it: with
            // an unscaled drawer a box from 10 to 50 gives 8 to 52. Both corners go through the
            // transform and are sorted afterwards, since a transform may swap them.
            double x0 = box.left - 2, y0 = box.top - 2, x1 = box.right + 2, y1 = box.bottom + 2;
            cairo_user_to_device(m_cr, &x0, &y0);
            cairo_user_to_device(m_cr, &x1, &y1);
            // The edges are rounded outwards so that partly covered pixels belong to the region,
            // then held inside the surface.
            const int32_t left =
                std::clamp(static_cast<int32_t>(std::floor(std::min(x0, x1))), 0, offscreen->GetWidth());
            const int32_t top =
                std::clamp(static_cast<int32_t>(std::floor(std::min(y0, y1))), 0, offscreen->GetHeight());
            const int32_t right =
                std::clamp(static_cast<int32_t>(std::ceil(std::max(x0, x1))), 0, offscreen->GetWidth());
            const int32_t bottom =
                std::clamp(static_cast<int32_t>(std::ceil(std::max(y0, y1))), 0, offscreen->GetHeight());
            m_straight = std::make_unique<drawer_pixels::StraightRegion>(offscreen->GetSurface(), left, top,
                                                                         right, bottom);
        }
        cairo_save(m_cr);
        // With the half-pixel shift a line of width 1 on a whole coordinate fills one row of
        // pixels; without it the line would be smeared over two rows at half strength.
        cairo_translate(m_cr, 0.5, 0.5);
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    }
    // The context is restored before m_straight is destroyed, because members go after the
    // destructor's body. Line caps, joins and shifts set while the object lives end here too.
    ~LookGraphics() { cairo_restore(m_cr); }
    LookGraphics(const LookGraphics&) = delete;
    LookGraphics& operator=(const LookGraphics&) = delete;
    cairo_t* get() const { return m_cr; }

private:
    std::unique_ptr<drawer_pixels::StraightRegion> m_straight;
    cairo_t* m_cr;
};

LookBox LocalBox(wxControl* item)
{
    _t_ADMRect r{};
    sADMItem.GetLocalRect(item, &r);
    return LookBox{r.left, r.top, r.right, r.bottom};
}

// em = point size x the drawer's vertical scale x 96 / the device resolution.
int32_t LookEmSize(wxControl* item, NDrawer* drawer)
{
    _t_ADMRealMatrix m{};
    sDrawers.GetTransform(drawer, &m);
    const float points = static_cast<float>(jovADMItemSuite::GetFontPointSize(item));
    // The fraction is cut off, not rounded: 9 points at a scale of 1.5 give 13. At a device
    // resolution of 96 the last factor is 1.
    return static_cast<int32_t>(points * (m.d * 96.0f / static_cast<float>(kLookDeviceResolution)));
}

// The caller owns the returned layout and must unref it. DrawTextLine and MeasureLookText both
// build theirs here, so a measured width holds for the text as drawn.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, int32_t em)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Arial");
    // The size is in pixels times PANGO_SCALE: an em of 9 is 9 x 96 / 72 = 12 pixels. Being
    // absolute, it doesn't depend on the resolution set for the font map.
    pango_font_description_set_absolute_size(font, em * kLookDeviceResolution / 72.0 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // The layout keeps its own copy of the description, so this one can go at once.
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

// Draws one line centred vertically in the box and returns the text as drawn, which may be
// shortened when fitted is set. On return the box's top and bottom are those of the text line, so
// a caller that still needs the full box passes a copy.
std::string DrawTextLine(cairo_t* cr, const std::string& text, int32_t em, int32_t alignment, LookBox& box,
                         uint8_t gray, uint8_t alpha, bool fitted)
{
    std::string drawn = text;
    const double room = box.right - box.left;
    if (fitted && !drawn.empty() && MeasureLookText(cr, drawn, em) > room) {
        // Whole characters are dropped from the end, "..." added, until it fits.
        const std::vector<size_t> offsets = CharacterOffsets(text);
        drawn.clear();
        for (size_t k = offsets.size() - 1; k-- > 0;) {
            // At least one character must stay in front of the dots. If even that is too wide,
            // drawn is still empty from the clear above and no text appears, not a bare "...".
            if (k == 0)
                break;
            const std::string candidate = text.substr(0, offsets[k]) + "...";
            if (MeasureLookText(cr, candidate, em) <= room) {
                drawn = candidate;
                break;
            }
        }
    }
    PangoLayout* layout = MakeLayout(cr, drawn, em);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    const double h = static_cast<double>(logical.height) / PANGO_SCALE;
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    // In a box from 0 to 20 with text 13.6 high, half the box is 10 and half the text is cut to 6,
    // so the top is 4; the height rounds to 14 and the box becomes 4 to 18.
    const int32_t top =
        box.top + static_cast<int32_t>(std::floor((box.bottom - box.top) * 0.5 - std::floor(h * 0.5) + 0.5));
    const int32_t height = static_cast<int32_t>(std::floor(h + 0.5));
    box.top = top;
    box.bottom = top + height;
    // Alignment 1 centres, 2 sets to the right and any other value to the left. Text wider than
    // the room starts left of the box when centred or set right, and the clip below cuts it.
    double x = box.left;
    if (alignment == 1)
        x = box.left + (room - width) / 2;
    else if (alignment == 2)
        x = box.right - width;
    cairo_save(cr);
    // Takes back the half-pixel shift of LookGraphics, so that the clip's edges fall between
    // pixels and don't leave half-covered columns. The context must have no open path at this
    // point, because the clip takes the whole current path.
    cairo_translate(cr, -0.5, -0.5);
    cairo_rectangle(cr, box.left, box.top, room, height);
    cairo_clip(cr);
    SetGray(cr, gray, alpha);
    cairo_move_to(cr, x, box.top);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    return drawn;
}

void FillTriangle(cairo_t* cr, const double (&p)[3][2], double dy, uint8_t gray, uint8_t alpha)
{
    cairo_new_path(cr);
    cairo_move_to(cr, p[0][0], p[0][1] + dy);
    cairo_line_to(cr, p[1][0], p[1][1] + dy);
    cairo_line_to(cr, p[2][0], p[2][1] + dy);
    cairo_close_path(cr);
    SetGray(cr, gray, alpha);
    cairo_fill(cr);
}

void EllipsePath(cairo_t* cr, const LookRect& rect)
{
    cairo_new_path(cr);
    // An empty rectangle leaves an empty path, so the fill or stroke that follows does nothing.
    // Going on would scale by zero, which puts the context into an error state that stops later
    // drawing.
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // The unit circle is stretched into the ellipse, and the scale is undone before the caller
    // strokes. Otherwise the pen would be stretched as well and the outline would be thicker along
    // one axis.
    cairo_save(cr);
    cairo_translate(cr, rect.x + rect.width / 2.0, rect.y + rect.height / 2.0);
    cairo_scale(cr, rect.width / 2.0, rect.height / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_close_path(cr);
}

void SetVerticalGradient(cairo_t* cr, const LookRect& rect, uint8_t top, uint8_t bottom, uint8_t alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, rect.y, 0, rect.y + rect.height);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top / 255.0, top / 255.0, top / 255.0, alpha / 255.0);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom / 255.0, bottom / 255.0, bottom / 255.0,
                                      alpha / 255.0);
    // Outside the rectangle's height the gradient starts over, so a pixel just below the bottom
    // edge takes the top gray.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern after cairo_set_source.
    cairo_pattern_destroy(pattern);
}

} // namespace

_t_ADMRGBColor MakeADMColor8(uint8_t red, uint8_t green, uint8_t blue)
{
    // 257 spreads a byte over the full 16-bit range: 255 becomes 65535 and 128 becomes 32896.
    return _t_ADMRGBColor{static_cast<uint16_t>(red * 257), static_cast<uint16_t>(green * 257),
                          static_cast<uint16_t>(blue * 257)};
}

uint8_t PanelGray(uint32_t entry)
{
    // Undoes the factor 257 of MakeADMColor8 and looks at red alone, so an entry that isn't gray
    // is taken by its red part.
    return static_cast<uint8_t>(GetPanelColor(entry)->red / 257);
}

uint8_t LookTextGray()
{
    // The high byte equals the division by 257 for grays made from a byte: 32896 gives 128 both
    // ways. Other values may differ, as 65534 gives 255 here and 254 there.
    return static_cast<uint8_t>(GetPanelColor(29)->red >> 8);
}

// The normal look takes panel entries 21 to 24 and the pressed one 25 to 28, both at full alpha.
// The disabled look is the normal one at alpha 128, about half, so whatever lies behind the
// control shows through.
LookColors NormalLook()
{
    return LookColors{PanelGray(21), PanelGray(22), PanelGray(23), PanelGray(24), 255};
}

LookColors PressedLook()
{
    return LookColors{PanelGray(25), PanelGray(26), PanelGray(27), PanelGray(28), 255};
}

LookColors DisabledLook()
{
    LookColors look = NormalLook();
    look.alpha = 128;
    return look;
}

// Takes the corners' diameter, so the 6 used in this code means a radius of 3. Each cairo_arc
// joins itself to the one before with a straight line, which makes the sides. Width and height
// must be at least the diameter, or the arcs cross.
void CreateRoundRectPath(cairo_t* cr, const LookRect& rect, int32_t diameter)
{
    const double r = diameter / 2.0;
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    cairo_new_path(cr);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_arc(cr, x + w - r, y + r, r, 1.5 * kPi, 2 * kPi);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 0.5 * kPi);
    cairo_arc(cr, x + r, y + h - r, r, 0.5 * kPi, kPi);
    cairo_close_path(cr);
}

// A five-cornered shape with its point at the top middle and upright sides along the lowest 4
// units. For a rectangle 10 wide and 15 high at 0, 0 the point is at 5, 0 and the shoulders are at
// height 11.
void CreateSliderThumbPath(cairo_t* cr, const LookRect& rect)
{
    const int32_t cx = rect.x + rect.width / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, rect.y);
    cairo_line_to(cr, rect.x + rect.width, rect.y + rect.height - 4);
    cairo_line_to(cr, rect.x + rect.width, rect.y + rect.height);
    cairo_line_to(cr, rect.x, rect.y + rect.height);
    cairo_line_to(cr, rect.x, rect.y + rect.height - 4);
    cairo_close_path(cr);
}

void FillPathGradient(cairo_t* cr, const LookRect& rect, uint8_t top, uint8_t bottom, uint8_t alpha)
{
    // The rectangle sets only where the gradient starts and ends; the area filled is the current
    // path, which is gone afterwards.
    SetVerticalGradient(cr, rect, top, bottom, alpha);
    cairo_fill(cr);
}

void FillEllipseGradient(cairo_t* cr, const LookRect& rect, uint8_t top, uint8_t bottom, uint8_t alpha)
{
    EllipsePath(cr, rect);
    FillPathGradient(cr, rect, top, bottom, alpha);
}

void FillEllipseSolid(cairo_t* cr, const LookRect& rect, uint8_t gray, uint8_t alpha)
{
    EllipsePath(cr, rect);
    SetGray(cr, gray, alpha);
    cairo_fill(cr);
}

void DrawPathOutline(cairo_t* cr, uint8_t gray, uint8_t alpha, double width)
{
    SetGray(cr, gray, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void DrawEllipseOutline(cairo_t* cr, const LookRect& rect, uint8_t gray, uint8_t alpha)
{
    EllipsePath(cr, rect);
    DrawPathOutline(cr, gray, alpha, 1.0);
}

// Changes the caller's rectangle to that of the final outline. A face at y 1 with height 20 is
// filled from 1 to 21, gets its lower outline from 1 to 19 and its outline from 0 to 18. The upper
// outline is drawn last, so of the lower one mainly the bottom edge stays visible.
void DrawControlFace(cairo_t* cr, LookRect& rect, const LookColors& look)
{
    CreateRoundRectPath(cr, rect, 6);
    FillPathGradient(cr, rect, look.faceTop, look.faceBottom, look.alpha);
    rect.height -= 2;
    CreateRoundRectPath(cr, rect, 6);
    DrawPathOutline(cr, look.lowerOutline, look.alpha, 1.0);
    rect.y -= 1;
    CreateRoundRectPath(cr, rect, 6);
    DrawPathOutline(cr, look.outline, look.alpha, 1.0);
}

// The same steps as DrawControlFace with ellipses. The 13 x 15 rectangle of a radio button shrinks
// to 13 x 13 before the outlines, so these are circles although the fill is taller.
void DrawRadioFace(cairo_t* cr, LookRect& rect, const LookColors& look)
{
    FillEllipseGradient(cr, rect, look.faceTop, look.faceBottom, look.alpha);
    rect.height -= 2;
    DrawEllipseOutline(cr, rect, look.lowerOutline, look.alpha);
    rect.y -= 1;
    DrawEllipseOutline(cr, rect, look.outline, look.alpha);
}

// Gives the advance width of the text, not the width of its ink, in the context's units. A layout
// is built and freed on each call, and fitted text calls this once for each shortened candidate.
double MeasureLookText(cairo_t* cr, const std::string& text, int32_t em)
{
    PangoLayout* layout = MakeLayout(cr, text, em);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

std::string DrawTextInBox(cairo_t* cr, const std::string& text, int32_t em, int32_t alignment, LookBox& box,
                          uint8_t gray, uint8_t alpha)
{
    return DrawTextLine(cr, text, em, alignment, box, gray, alpha, false);
}

std::string DrawTextFitted(cairo_t* cr, const std::string& text, int32_t em, int32_t alignment, LookBox& box,
                           uint8_t gray, uint8_t alpha)
{
    return DrawTextLine(cr, text, em, alignment, box, gray, alpha, true);
}

void DrawPopupArrows(cairo_t* cr, const LookBox& box, uint8_t alpha)
{
    if (GetPanelBrightness() < 0 || GetPanelBrightness() > 3)
        return;
    const double r = box.right;
    // Whole-number division: a box 19 high gives 9, which keeps the corners on whole coordinates.
    // With a height of 20 and the right edge at 100, the upper arrow has its point at 93, 4 and
    // its base at 7; the lower one has its base at 9 and its point at 12.
    const double m = (box.bottom - box.top) / 2;
    const uint8_t t = LookTextGray();
    const double up[3][2] = {{r - 7, m - 6}, {r - 9, m - 3}, {r - 5, m - 3}};
    const double down[3][2] = {{r - 7, m + 2}, {r - 9, m - 1}, {r - 5, m - 1}};
    for (const auto* arrow : {&up, &down}) {
        // The inverse gray goes down first and the text gray one unit lower over it, which leaves
        // a thin contrasting rim along the top of each arrow.
        FillTriangle(cr, *arrow, 0, static_cast<uint8_t>(255 - t), alpha);
        FillTriangle(cr, *arrow, 1, t, alpha);
    }
}

void DrawSliderTrack(cairo_t* cr, const LookRect& rect, uint8_t outline, uint8_t lowerOutline, uint8_t top,
                     uint8_t bottom, uint8_t alpha)
{
    // The lower line is drawn first, one unit down and at half the alpha (255 gives 127), so the
    // fill and the outline cover it except along the bottom.
    CreateRoundRectPath(cr, LookRect{rect.x, rect.y + 1, rect.width, rect.height}, 6);
    DrawPathOutline(cr, lowerOutline, static_cast<uint8_t>(alpha / 2), 1.0);
    CreateRoundRectPath(cr, rect, 6);
    FillPathGradient(cr, rect, top, bottom, alpha);
    CreateRoundRectPath(cr, rect, 6);
    DrawPathOutline(cr, outline, alpha, 1.0);
}

void DrawSliderThumb(cairo_t* cr, LookRect& rect, uint8_t outline, uint8_t lowerOutline, uint8_t top,
                     uint8_t bottom, uint8_t alpha)
{
    CreateSliderThumbPath(cr, rect);
    FillPathGradient(cr, rect, top, bottom, alpha);
    // The fill uses the full height, the two outlines 2 less. Unlike DrawControlFace this leaves y
    // as it was: at height 19 the lower outline runs from 1 to 18 and the upper one from 0 to 17.
    // The caller's rectangle keeps the reduced height.
    rect.height -= 2;
    CreateSliderThumbPath(cr, LookRect{rect.x, rect.y + 1, rect.width, rect.height});
    DrawPathOutline(cr, lowerOutline, alpha, 1.0);
    CreateSliderThumbPath(cr, rect);
    DrawPathOutline(cr, outline, alpha, 1.0);
}

int32_t SliderThumbOffset(const LookBox& box, int32_t minimum, int32_t maximum, int32_t value)
{
    if (maximum == minimum)
        return 0; // no range: the thumb rests at the left end
    // The thumb's travel is the box width less 11. In a box 111 wide with a range of 0 to 200 the
    // step is 0.5, so value 50 gives 25 and value 51, at 25.5, gives 26. The differences are taken
    // in 64 bits, since a wide range would overflow 32. A value outside the range isn't held back
    // and puts the thumb beyond the travel.
    const float span = static_cast<float>(box.right - box.left - 11);
    const float step = span / static_cast<float>(static_cast<int64_t>(maximum) - minimum);
    const float along = step * static_cast<float>(static_cast<int64_t>(value) - minimum);
    return static_cast<int32_t>(std::floor(along + 0.5f));
}

void DrawSlider(NDrawer* drawer, const LookBox& box, int32_t minimum, int32_t maximum, int32_t value,
                bool withTrack, uint8_t outline, uint8_t lowerOutline, uint8_t trackTop, uint8_t trackBottom,
                uint8_t thumbTop, uint8_t thumbBottom, uint8_t alpha)
{
    LookGraphics g(drawer, box);
    if (withTrack)
        DrawSliderTrack(g.get(), LookRect{box.left + 5, box.top + 2, box.right - box.left - 11, 5}, outline,
                        lowerOutline, trackTop, trackBottom, alpha);
    const int32_t p = SliderThumbOffset(box, minimum, maximum, value);
    LookRect thumb{box.left + p, box.top, 10, box.bottom - box.top};
    DrawSliderThumb(g.get(), thumb, outline, lowerOutline, thumbTop, thumbBottom, alpha);
}

void DrawPushButtonLook(wxControl* item, NDrawer* drawer, const LookColors& look)
{
    const LookBox local = LocalBox(item);
    const int32_t em = LookEmSize(item, drawer);
    LookGraphics g(drawer, local);
    LookRect face{local.left + 1, local.top + 1, local.right - local.left - 2, local.bottom - local.top};
    DrawControlFace(g.get(), face, look);
    // A copy, because DrawTextInBox changes the box it gets. The label is centred and clipped at
    // the item's sides, not shortened with dots.
    LookBox text = local;
    DrawTextInBox(g.get(), GetItemTextUTF8(item), em, 1, text, LookTextGray(), look.alpha);
}

void DrawCheckBoxLook(wxControl* item, NDrawer* drawer, const LookColors& look)
{
    const LookBox local = LocalBox(item);
    const int32_t em = LookEmSize(item, drawer);
    LookGraphics g(drawer, local);
    cairo_t* cr = g.get();
    // Centres the box on the item: with a height of 20 it starts at 4, and after DrawControlFace
    // the outline runs from 3 to 16.
    const int32_t boxTop = local.top + (local.bottom - local.top) / 2 - 6;
    LookRect box{local.left + 1, boxTop, 14, 15};
    DrawControlFace(cr, box, look);
    const uint8_t t = LookTextGray();
    if (sADMItem.GetBooleanValue(item)) {
        const double x = local.left + 4, y = boxTop - 2;
        cairo_set_line_width(cr, 2.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        // The tick is stroked twice, first in the inverse of the text gray and then one unit
        // higher in the text gray, so a contrasting edge remains below it.
        for (int pass = 0; pass < 2; ++pass) {
            const double dy = pass == 0 ? 0 : -1;
            cairo_new_path(cr);
            cairo_move_to(cr, x, y + 7 + dy);
            cairo_line_to(cr, x + 3, y + 11 + dy);
            cairo_line_to(cr, x + 10, y + 2 + dy);
            SetGray(cr, pass == 0 ? static_cast<uint8_t>(255 - t) : t, look.alpha);
            cairo_stroke(cr);
        }
    }
    // The label starts 20 from the left, clear of the box, and is shortened with dots when the
    // item is too narrow.
    LookBox text{local.left + 20, local.top, local.right, local.bottom};
    DrawTextFitted(cr, GetItemTextUTF8(item), em, 0, text, t, look.alpha);
}

void DrawRadioButtonLook(wxControl* item, NDrawer* drawer, const LookColors& look)
{
    const LookBox local = LocalBox(item);
    const int32_t em = LookEmSize(item, drawer);
    LookGraphics g(drawer, local);
    cairo_t* cr = g.get();
    const int32_t boxTop = local.top + (local.bottom - local.top) / 2 - 6;
    LookRect box{local.left + 1, boxTop, 13, 15};
    DrawRadioFace(cr, box, look);
    const uint8_t t = LookTextGray();
    if (sADMItem.GetBooleanValue(item)) {
        // As with the tick, the contrasting dot lies one unit below the text-gray one. The upper
        // dot shares its centre with the outline: in an item 20 high at 0, 0 both are centred on
        // 7.5, 9.5.
        FillEllipseSolid(cr, LookRect{local.left + 5, boxTop + 4, 5, 5}, static_cast<uint8_t>(255 - t),
                         look.alpha);
        FillEllipseSolid(cr, LookRect{local.left + 5, boxTop + 3, 5, 5}, t, look.alpha);
    }
    LookBox text{local.left + 20, local.top, local.right, local.bottom};
    DrawTextFitted(cr, GetItemTextUTF8(item), em, 0, text, t, look.alpha);
}

void DrawPopupLook(wxControl* item, NDrawer* drawer, const LookColors& look)
{
    const LookBox local = LocalBox(item);
    const int32_t em = LookEmSize(item, drawer);
    LookGraphics g(drawer, local);
    LookRect face{local.left + 1, local.top + 1, local.right - local.left - 2, local.bottom - local.top};
    DrawControlFace(g.get(), face, look);
    DrawPopupArrows(g.get(), local, look.alpha);
    jovADMListSuite lists;
    jovADMList* list = sADMItem.GetList(item);
    // A list with entries but none chosen shows no text.
    if (list && lists.NumberOfEntries(list) > 0)
        if (jovADMEntry* active = lists.GetActiveEntry(list)) {
            // The 12 kept free on the right hold the arrows, which reach from 9 to 5 units before
            // the right edge.
            LookBox text{local.left + 6, local.top, local.right - 12, local.bottom};
            DrawTextFitted(g.get(), GetEntryTextUTF8(active), em, 0, text, LookTextGray(), look.alpha);
        }
}

void DrawPictureButtonLook(wxControl* item, NDrawer* drawer, int32_t pictureID, const LookColors& look)
{
    const LookBox local = LocalBox(item);
    {
        // The inner block ends LookGraphics before the picture is drawn. The half-unit shift and
        // the region on an offscreen must be finished before the drawer gets another transform.
        LookGraphics g(drawer, local);
        LookRect face{local.left + 1, local.top + 1, local.right - local.left - 2, local.bottom - local.top};
        DrawControlFace(g.get(), face, look);
    }
    const _t_ADMRealMatrix matrix = GetPanelMatrix();
    // The picture is placed under the panel's matrix, which ResetTransform then removes. The look
    // reaches only the face, so the picture itself isn't dimmed when the button is disabled.
    sDrawers.SetTransform(drawer, &matrix);
    const _t_ADMPoint at{local.left + 2, local.top + 1};
    sDrawers.DrawRecoloredResPicture(drawer, sADMItem.GetPluginRef(item), pictureID, &at, ADMRecolorStyle(0));
    sDrawers.ResetTransform(drawer);
}

void DrawPushButtonDisabled(wxControl* item, NDrawer* drawer)
{
    DrawPushButtonLook(item, drawer, DisabledLook());
}
void DrawPushButtonPressed(wxControl* item, NDrawer* drawer)
{
    DrawPushButtonLook(item, drawer, PressedLook());
}
void DrawPushButtonNormal(wxControl* item, NDrawer* drawer)
{
    DrawPushButtonLook(item, drawer, NormalLook());
}
void DrawCheckBoxDisabled(wxControl* item, NDrawer* drawer)
{
    DrawCheckBoxLook(item, drawer, DisabledLook());
}
void DrawCheckBoxPressed(wxControl* item, NDrawer* drawer)
{
    DrawCheckBoxLook(item, drawer, PressedLook());
}
void DrawCheckBoxNormal(wxControl* item, NDrawer* drawer)
{
    DrawCheckBoxLook(item, drawer, NormalLook());
}
void DrawRadioButtonDisabled(wxControl* item, NDrawer* drawer)
{
    DrawRadioButtonLook(item, drawer, DisabledLook());
}
void DrawRadioButtonPressed(wxControl* item, NDrawer* drawer)
{
    DrawRadioButtonLook(item, drawer, PressedLook());
}
void DrawRadioButtonNormal(wxControl* item, NDrawer* drawer)
{
    DrawRadioButtonLook(item, drawer, NormalLook());
}
void DrawPopupDisabled(wxControl* item, NDrawer* drawer)
{
    DrawPopupLook(item, drawer, DisabledLook());
}
void DrawPopupPressed(wxControl* item, NDrawer* drawer)
{
    DrawPopupLook(item, drawer, PressedLook());
}
void DrawPopupNormal(wxControl* item, NDrawer* drawer)
{
    DrawPopupLook(item, drawer, NormalLook());
}

void DrawPictureButtonDisabled(wxControl* item, NDrawer* drawer, int32_t pictureID)
{
    DrawPictureButtonLook(item, drawer, pictureID, DisabledLook());
}

void DrawPictureButtonPressed(wxControl* item, NDrawer* drawer, int32_t pictureID)
{
    DrawPictureButtonLook(item, drawer, pictureID, PressedLook());
}

void DrawPictureButtonNormal(wxControl* item, NDrawer* drawer, int32_t pictureID)
{
    DrawPictureButtonLook(item, drawer, pictureID, NormalLook());
}

void DrawSliderThumbOnly(NDrawer* drawer, const LookBox& box, int32_t minimum, int32_t maximum, int32_t value)
{
    // Without a track the entries 17 and 18 passed for it aren't drawn. The disabled variant below
    // takes the same grays and differs only in its alpha of 128.
    DrawSlider(drawer, box, minimum, maximum, value, false, PanelGray(21), PanelGray(22), PanelGray(17),
               PanelGray(18), PanelGray(23), PanelGray(24), 255);
}

void DrawSliderThumbOnlyDisabled(NDrawer* drawer, const LookBox& box, int32_t minimum, int32_t maximum,
                                 int32_t value)
{
    DrawSlider(drawer, box, minimum, maximum, value, false, PanelGray(21), PanelGray(22), PanelGray(17),
               PanelGray(18), PanelGray(23), PanelGray(24), 128);
}

LookColors LookForItem(wxControl* item, bool pressed)
{
    // Being disabled comes before being pressed, so a disabled item looks the same whatever the
    // caller passes.
    if (!sADMItem.IsEnabled(item))
        return DisabledLook();
    return pressed ? PressedLook() : NormalLook();
}
