// The drawer suite: a thin adapter over NDrawer. Dialog-manager rects are
// (left, top, right, bottom) and points (h, v); the drawer takes (top, left,
// bottom, right) and (v, h). Every value passes unchanged, only the order
// differs.
#include "libs/adm/jovADMDrawerSuite5.h"

#include "libs/adm/ADMConversions.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <wx/dcclient.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace {

// Text wrapped in a rect: 0 left, 1 centred, -1 right.
constexpr int32_t kJustifyLeft = 0;
// The three values go straight to NDrawer::DrawStringInRect as its last argument.
constexpr int32_t kJustifyCenter = 1;
constexpr int32_t kJustifyRight = -1;

// The drawer's font table: every ADMFont draws in "Arial Narrow".
constexpr const char* kDrawerFontFace = "Arial Narrow";
constexpr int32_t kStylePlain = 0;
constexpr int32_t kStyleBold = 1;
constexpr int32_t kStyleItalic = 2;

// The size and style that SetFont applies together, filled in by LookUpDrawerFont.
struct DrawerFont
{
    int32_t size;
    int32_t style;
};

// Values -1 to 13; others leave the drawer's font alone.
bool LookUpDrawerFont(int32_t font, DrawerFont& out)
{
    // The values fall into five pairs of size 12 or 9 with plain, bold or italic. For example 8
    // gives size 9 plain, 10 gives size 12 italic and 12 gives size 12 bold.
    switch (font) {
    case -1:
    case 0:
    case 1:
    case 7:
    case 9:
    case 11:
    case 13:
        out = {12, kStylePlain};
        return true;
    case 2:
    case 8:
        out = {9, kStylePlain};
        return true;
    case 3:
    case 10:
        out = {12, kStyleItalic};
        return true;
    case 4:
        out = {9, kStyleItalic};
        return true;
    case 5:
    case 12:
        out = {12, kStyleBold};
        return true;
    case 6:
        out = {9, kStyleBold};
        return true;
    // Here out is left unwritten, so a caller must test the result before using it.
    default:
        return false;
    }
}

// The native window behind a handle: searched among the top-level windows
// and their descendants.
wxWindow* FindWindowByNativeHandle(wxWindow* root, WXWidget handle)
{
    // Depth first, with the window itself tested before its children, so the outermost window wins
    // if a parent and a child report the same handle.
    if (root->GetHandle() == handle)
        return root;
    for (wxWindow* child : root->GetChildren()) {
        if (wxWindow* found = FindWindowByNativeHandle(child, handle))
            return found;
    }
    return nullptr;
}

// Starts the search at each top-level window in turn and stops at the first match. Null means that
// no wxWindow in those trees has the handle.
wxWindow* FindWindowByNativeHandle(WXWidget handle)
{
    for (wxWindow* top : wxTopLevelWindows) {
        if (wxWindow* found = FindWindowByNativeHandle(top, handle))
            return found;
    }
    return nullptr;
}

// The client DCs handed out by GetADMWindowPort, by their cairo context.
// Never destroyed: a port a plug-in did not release must not be freed at
// process exit, after the toolkit has gone.
std::map<cairo_t*, std::unique_ptr<wxClientDC>>& WindowPorts()
{
    // The map is built on the first call. Only the pointer is static, so no destructor of the map
    // runs at exit.
    static auto* ports = new std::map<cairo_t*, std::unique_ptr<wxClientDC>>();
    return *ports;
}

// The common path of the picture methods below: the picture is fetched as a "png" resource named
// by its decimal ID, drawn with its top-left at the given point, and released.
void DrawPluginPicture(NDrawer* drawer, SPPlugin* plugin, int32_t pictureID, const _t_ADMPoint& at)
{
    // The picture follows the drawer's scale, not its shear or offset.
    float transform[6];
    // The array is ordered a, b, c, d, tx, ty, so elements 0 and 3 are the horizontal and vertical
    // scale. With {2, 0, 0, 2, 10, 10} the picture is requested at scale 2 by 2.
    drawer->GetTransform(transform);
    jovADMBasicSuite4 basic;
    cairo_surface_t* const bitmap =
        basic.GetImageResource(plugin, std::to_string(pictureID).c_str(), "png", transform[0], transform[3]);
    if (!bitmap)
        return; // a missing or unreadable picture leaves the drawer unchanged
    drawer->DrawBitmap(bitmap, DrawerPointFromADMPoint(at));
    // The release comes after the drawing, which still needs the surface. It pairs with the
    // successful GetImageResource above; the null case has returned before it.
    basic.ReleaseImageResource(bitmap);
}

} // namespace

// The caller owns the new drawer and hands it back through Destroy. The font and the last argument
// are ignored. A missing port or rect, or a constructor that throws, gives null, so the result has
// to be tested.
NDrawer* jovADMDrawerSuite5::Create(cairo_t* portRef, const _t_ADMRect* boundsRect, ADMFont, int32_t)
{
    if (!portRef || !boundsRect)
        return nullptr;
    try {
        // Only the size of the rect is used, not its position: left 10, top 20, right 110, bottom
        // 70 gives a drawer 100 wide and 50 high. Both are narrowed to 16 bits, so they must not
        // exceed 32767.
        return new NDrawer(portRef, static_cast<int16_t>(boundsRect->right - boundsRect->left),
                           static_cast<int16_t>(boundsRect->bottom - boundsRect->top));
    } catch (...) {
        // Any exception ends here, so the caller sees a null drawer instead of an unwinding stack.
        return nullptr;
    }
}

// Ends the life of a drawer made by Create; the pointer must not be used afterwards. Deleting null
// does nothing.
void jovADMDrawerSuite5::Destroy(NDrawer* drawer)
{
    delete drawer;
}

// The drawer is dereferenced without a test, here and in the other methods that use it, so it must
// be a live one.
void jovADMDrawerSuite5::Clear(NDrawer* drawer)
{
    drawer->Erase();
}

void jovADMDrawerSuite5::ClearRect(NDrawer* drawer, const _t_ADMRect* rect)
{
    // The rect is dereferenced untested too; this holds for the rect, point, colour and matrix
    // arguments of the other forwarding methods.
    drawer->EraseRect(DrawerRectFromADMRect(*rect));
}

// The float and the unsigned long are ignored. The drawer gets 0 as its last argument whatever the
// caller passes.
void jovADMDrawerSuite5::DrawLine(NDrawer* drawer, const _t_ADMPoint* startPoint, const _t_ADMPoint* endPoint,
                                  float, unsigned long)
{
    drawer->DrawLine(DrawerPointFromADMPoint(*startPoint), DrawerPointFromADMPoint(*endPoint), 0);
}

// Draws the outline only, where FillRect paints the inside. The float and the unsigned long have
// no effect.
void jovADMDrawerSuite5::DrawRect(NDrawer* drawer, const _t_ADMRect* rect, float, unsigned long)
{
    drawer->FrameRect(DrawerRectFromADMRect(*rect));
}

void jovADMDrawerSuite5::DrawOval(NDrawer* drawer, const _t_ADMRect* rect, float, unsigned long)
{
    drawer->FrameOval(DrawerRectFromADMRect(*rect));
}

void jovADMDrawerSuite5::DrawPolygon(NDrawer*, const _t_ADMPoint*, int32_t, float, unsigned long) {}

void jovADMDrawerSuite5::DrawCurve(NDrawer*, const _t_ADMPoint*, int32_t, float, unsigned long) {}

void jovADMDrawerSuite5::FillRect(NDrawer* drawer, const _t_ADMRect* rect)
{
    drawer->PaintRect(DrawerRectFromADMRect(*rect));
}

void jovADMDrawerSuite5::FillOval(NDrawer* drawer, const _t_ADMRect* rect)
{
    drawer->PaintOval(DrawerRectFromADMRect(*rect));
}

// The points are converted into a temporary array, because the drawer expects v before h in each
// point. The array lives only until the call returns.
void jovADMDrawerSuite5::FillPolygon(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints)
{
    // This test has to precede the allocation: a negative count cast to size_t would become an
    // enormous length.
    if (!points || numPoints <= 0)
        return;
    std::vector<NDrawerPoint> converted(static_cast<size_t>(numPoints));
    for (int32_t i = 0; i < numPoints; ++i)
        converted[static_cast<size_t>(i)] = DrawerPointFromADMPoint(points[i]);
    drawer->FillPolygon(converted.data(), numPoints);
}

// The text is passed on as it comes, with no decoding in this method.
void jovADMDrawerSuite5::DrawText(NDrawer* drawer, const char* text, const _t_ADMPoint* point)
{
    drawer->DrawString(text, DrawerPointFromADMPoint(*point));
}

// Does the same as DrawText.
void jovADMDrawerSuite5::DrawTextA(NDrawer* drawer, const char* text, const _t_ADMPoint* point)
{
    drawer->DrawString(text, DrawerPointFromADMPoint(*point));
}

void jovADMDrawerSuite5::DrawTextLeft(NDrawer* drawer, const char* text, const _t_ADMRect* rect)
{
    drawer->DrawStringInRect(text, DrawerRectFromADMRect(*rect), kJustifyLeft);
}

void jovADMDrawerSuite5::DrawTextCentered(NDrawer* drawer, const char* text, const _t_ADMRect* rect)
{
    drawer->DrawStringInRect(text, DrawerRectFromADMRect(*rect), kJustifyCenter);
}

void jovADMDrawerSuite5::DrawTextRight(NDrawer* drawer, const char* text, const _t_ADMRect* rect)
{
    drawer->DrawStringInRect(text, DrawerRectFromADMRect(*rect), kJustifyRight);
}

// Same result as DrawTextCentered; only the order of the rect and text arguments differs.
void jovADMDrawerSuite5::DrawTextInABox(NDrawer* drawer, const _t_ADMRect* rect, const char* text)
{
    drawer->DrawStringInRect(text, DrawerRectFromADMRect(*rect), kJustifyCenter);
}

int32_t jovADMDrawerSuite5::GetTextWidth(NDrawer* drawer, const char* text)
{
    return drawer->GetStringWidth(text);
}

// Translates the font value into face, style and size. For example 4 selects Arial Narrow, italic,
// size 9.
void jovADMDrawerSuite5::SetFont(NDrawer* drawer, ADMFont font)
{
    DrawerFont entry{};
    // An unknown value returns before either call, so face, style and size stay together as they
    // were.
    if (!LookUpDrawerFont(static_cast<int32_t>(font), entry))
        return;
    drawer->SetFont(kDrawerFontFace, entry.style);
    drawer->SetFontSize(entry.size);
}

void jovADMDrawerSuite5::SetFontName(NDrawer* drawer, const char* faceName, int32_t size)
{
    // The style goes back to plain, so bold or italic from an earlier SetFont does not carry over
    // to the named face.
    drawer->SetFont(faceName, kStylePlain);
    drawer->SetFontSize(size);
}

void jovADMDrawerSuite5::SetFontSize(NDrawer* drawer, int32_t size)
{
    drawer->SetFontSize(size);
}

// Reads the metrics of the drawer's current font into a local record and converts each field to an
// integer.
void jovADMDrawerSuite5::GetFontInfo(NDrawer* drawer, ADMFontInfo* fontInfo)
{
    NDrawerFontMetrics metrics;
    drawer->GetFontMetrics(metrics);
    fontInfo->height = static_cast<int32_t>(metrics.height);
    fontInfo->ascent = static_cast<int32_t>(metrics.ascent);
    fontInfo->descent = static_cast<int32_t>(metrics.descent);
    // The leading comes from the external leading of the metrics.
    fontInfo->leading = static_cast<int32_t>(metrics.externalLeading);
    fontInfo->widestChar = static_cast<int32_t>(metrics.maxCharWidth);
}

void jovADMDrawerSuite5::SetRGBColor(NDrawer* drawer, const _t_ADMRGBColor* color)
{
    drawer->SetForeColor(NRGBColorFromADMColor(*color));
}

void jovADMDrawerSuite5::GetRGBColor(NDrawer* drawer, _t_ADMRGBColor* color)
{
    NRGBColor c;
    drawer->GetForeColor(c);
    *color = ADMColorFromNRGBColor(c);
}

// Reduces the colour values to black or white: 0 is black; -1, 1 to 19 and 254 are white. Thus 7
// sets white, while 20 returns early and keeps the current colour.
void jovADMDrawerSuite5::SetADMColor(NDrawer* drawer, ADMColor color)
{
    const int32_t value = static_cast<int32_t>(color);
    NRGBColor c;
    if (value == 0) {
        c = NRGBColor{0, 0, 0};
    } else if (value == -1 || (value >= 1 && value <= 19) || value == 254) {
        // The channels are 16 bits wide, so 0xFFFF is full intensity.
        c = NRGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    } else {
        return;
    }
    drawer->SetForeColor(c);
}

// The answer is 254 whatever colour is set. GetRGBColor is the method that reads the colour from
// the drawer.
ADMColor jovADMDrawerSuite5::GetADMColor(NDrawer*)
{
    return static_cast<ADMColor>(254);
}

void jovADMDrawerSuite5::SetClipRect(NDrawer* drawer, const _t_ADMRect* rect)
{
    drawer->SetClipRect(DrawerRectFromADMRect(*rect));
}

void jovADMDrawerSuite5::GetClipRect(NDrawer* drawer, _t_ADMRect* rect)
{
    // The drawer fills a rect in its own field order, so it needs a local one that is converted
    // before it reaches the caller.
    NDrawerRect clip;
    drawer->GetClipRect(clip);
    *rect = ADMRectFromDrawerRect(clip);
}

void jovADMDrawerSuite5::GetBoundsRect(NDrawer* drawer, _t_ADMRect* rect)
{
    NDrawerRect bounds;
    drawer->GetBounds(bounds);
    *rect = ADMRectFromDrawerRect(bounds);
}

void jovADMDrawerSuite5::SetOrigin(NDrawer* drawer, const _t_ADMPoint* origin)
{
    drawer->SetOrigin(DrawerPointFromADMPoint(*origin));
}

void jovADMDrawerSuite5::GetOrigin(NDrawer* drawer, _t_ADMPoint* origin)
{
    NDrawerPoint point;
    drawer->GetOrigin(point);
    *origin = ADMPointFromDrawerPoint(point);
}

void jovADMDrawerSuite5::SetTransform(NDrawer* drawer, const _t_ADMRealMatrix* matrix)
{
    // The order a, b, c, d, tx, ty must match GetTransform and the elements that DrawPluginPicture
    // reads as scales.
    const float values[6] = {matrix->a, matrix->b, matrix->c, matrix->d, matrix->tx, matrix->ty};
    drawer->SetTransform(values);
}

void jovADMDrawerSuite5::GetTransform(NDrawer* drawer, _t_ADMRealMatrix* matrix)
{
    float values[6];
    drawer->GetTransform(values);
    matrix->a = values[0];
    matrix->b = values[1];
    matrix->c = values[2];
    matrix->d = values[3];
    matrix->tx = values[4];
    matrix->ty = values[5];
}

void jovADMDrawerSuite5::ResetTransform(NDrawer* drawer)
{
    // Scale 1 in a and d, with no shear and no offset.
    static const float identity[6] = {1, 0, 0, 1, 0, 0};
    drawer->SetTransform(identity);
}

// Returns the cairo context the drawer reports. No reference is added here, so the caller does not
// gain one to release.
cairo_t* jovADMDrawerSuite5::GetPortRef(NDrawer* drawer)
{
    return drawer->GetHDC();
}

// Finds the wxWindow behind the handle, opens a client DC on it and returns the cairo context of
// that DC. The DC stays in WindowPorts until ReleaseADMWindowPort gets the same context. A null or
// unknown handle gives null, and nothing is stored.
cairo_t* jovADMDrawerSuite5::GetADMWindowPort(WXWidget window)
{
    if (!window)
        return nullptr;
    wxWindow* const wxWin = FindWindowByNativeHandle(window);
    if (!wxWin)
        return nullptr;
    auto dc = std::make_unique<wxClientDC>(wxWin);
    cairo_t* const context = static_cast<cairo_t*>(dc->GetHandle());
    // The DC is still owned by the local pointer, so it is destroyed on this return.
    if (!context)
        return nullptr;
    // Storing the DC keeps it alive after the return, and the context with it. If the key is
    // already present, the earlier DC is destroyed and replaced.
    WindowPorts()[context] = std::move(dc);
    return context;
}

// The port alone selects the DC; the window is only tested for null. A port that is not in the map
// is ignored. Erasing the entry destroys its DC, so the port must not be used for drawing
// afterwards.
void jovADMDrawerSuite5::ReleaseADMWindowPort(WXWidget window, cairo_t* port)
{
    if (!window)
        return;
    WindowPorts().erase(port);
}

void jovADMDrawerSuite5::DrawADMImage(NDrawer* drawer, NOffscreen* image, const _t_ADMPoint* topLeftPoint)
{
    drawer->DrawOffscreen(image, DrawerPointFromADMPoint(*topLeftPoint));
}

void jovADMDrawerSuite5::DrawADMImageCentered(NDrawer* drawer, NOffscreen* image, const _t_ADMRect* rect)
{
    drawer->DrawOffscreenInRect(image, DrawerRectFromADMRect(*rect));
}

void jovADMDrawerSuite5::DrawIcon(NDrawer* drawer, NNativeBitmap icon, const _t_ADMPoint* topLeftPoint)
{
    drawer->DrawBitmap(icon, DrawerPointFromADMPoint(*topLeftPoint));
}

// The recolour style is ignored, so the result is the same as that of DrawIcon.
void jovADMDrawerSuite5::DrawRecoloredIcon(NDrawer* drawer, NNativeBitmap icon,
                                           const _t_ADMPoint* topLeftPoint, ADMRecolorStyle)
{
    drawer->DrawBitmap(icon, DrawerPointFromADMPoint(*topLeftPoint));
}

void jovADMDrawerSuite5::DrawIconCentered(NDrawer* drawer, NNativeBitmap icon, const _t_ADMRect* rect)
{
    drawer->DrawBitmapInRect(icon, DrawerRectFromADMRect(*rect));
}

// Draws as DrawIconCentered does; the recolour style has no effect.
void jovADMDrawerSuite5::DrawRecoloredIconCentered(NDrawer* drawer, NNativeBitmap icon,
                                                   const _t_ADMRect* rect, ADMRecolorStyle)
{
    drawer->DrawBitmapInRect(icon, DrawerRectFromADMRect(*rect));
}

void jovADMDrawerSuite5::DrawResPicture(NDrawer* drawer, SPPlugin* plugin, int32_t resID,
                                        const _t_ADMPoint* topLeftPoint)
{
    DrawPluginPicture(drawer, plugin, resID, *topLeftPoint);
}

// Takes the same path as DrawResPicture, without recolouring.
void jovADMDrawerSuite5::DrawRecoloredResPicture(NDrawer* drawer, SPPlugin* plugin, int32_t resID,
                                                 const _t_ADMPoint* topLeftPoint, ADMRecolorStyle)
{
    DrawPluginPicture(drawer, plugin, resID, *topLeftPoint);
}

void jovADMDrawerSuite5::DrawResPictureCentered(NDrawer* drawer, SPPlugin* plugin, int32_t resID,
                                                const _t_ADMRect* rect)
{
    // Not centred: the rect's top-left corner is the picture's.
    _t_ADMPoint at;
    // A rect with left 30 and top 40 puts the picture at h 30, v 40. Its right and bottom are not
    // used, so the picture is neither scaled nor cut to the rect here.
    at.h = rect->left;
    at.v = rect->top;
    DrawPluginPicture(drawer, plugin, resID, at);
}

// Goes through DrawResPictureCentered, so the picture is placed by the rect's corner here too.
void jovADMDrawerSuite5::DrawRecoloredResPictureCentered(NDrawer* drawer, SPPlugin* plugin, int32_t resID,
                                                         const _t_ADMRect* rect, ADMRecolorStyle)
{
    DrawResPictureCentered(drawer, plugin, resID, rect);
}

void jovADMDrawerSuite5::DrawAGMImage(NDrawer*, const _t_ADMAGMImageRecord*, const _t_ADMFixedMatrix*,
                                      int32_t)
{
}
// This and the empty methods after it accept their arguments and leave the drawer unchanged.
void jovADMDrawerSuite5::DrawUpArrow(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawDownArrow(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawLeftArrow(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawRightArrow(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawRaisedRect(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawSunkenRect(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::InvertRect(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawTextW(NDrawer*, const char16_t*, const _t_ADMPoint*) {}
void jovADMDrawerSuite5::DrawTextLeftW(NDrawer*, const char16_t*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawTextCenteredW(NDrawer*, const char16_t*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawTextRightW(NDrawer*, const char16_t*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::DrawTextInABoxW(NDrawer*, const _t_ADMRect*, const char16_t*) {}
void jovADMDrawerSuite5::SetClipPolygon(NDrawer*, const _t_ADMPoint*, int32_t) {}
void jovADMDrawerSuite5::IntersectClipRect(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::IntersectClipPolygon(NDrawer*, const _t_ADMPoint*, int32_t) {}
void jovADMDrawerSuite5::UnionClipRect(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::UnionClipPolygon(NDrawer*, const _t_ADMPoint*, int32_t) {}
void jovADMDrawerSuite5::SubtractClipRect(NDrawer*, const _t_ADMRect*) {}
void jovADMDrawerSuite5::SubtractClipPolygon(NDrawer*, const _t_ADMPoint*, int32_t) {}
void jovADMDrawerSuite5::SetDrawMode(NDrawer*, ADMDrawMode) {}
void jovADMDrawerSuite5::GetThisFontInfo(NDrawer*, ADMFont, ADMFontInfo*) {}
void jovADMDrawerSuite5::GetUpdateRect(NDrawer*, _t_ADMRect*) {}
void jovADMDrawerSuite5::GetResPictureBounds(NDrawer*, SPPlugin*, int32_t, _t_ADMRect*) {}

// There is no such port behind a drawer, so callers must expect null.
_t_ADMAGMPort* jovADMDrawerSuite5::GetAGMPort(NDrawer*)
{
    return nullptr;
}

// A fixed 0, independent of what was passed to SetDrawMode.
ADMDrawMode jovADMDrawerSuite5::GetDrawMode(NDrawer*)
{
    return static_cast<ADMDrawMode>(0);
}

// A fixed 0, whichever font is set. In LookUpDrawerFont 0 stands for size 12 plain.
ADMFont jovADMDrawerSuite5::GetFont(NDrawer*)
{
    return static_cast<ADMFont>(0);
}

int32_t jovADMDrawerSuite5::GetTextRectHeight(NDrawer*, int32_t, const char*)
{
    return 0;
}

int32_t jovADMDrawerSuite5::GetTextRectHeightW(NDrawer*, int32_t, const char16_t*)
{
    return 0;
}

int32_t jovADMDrawerSuite5::GetTextWidthW(NDrawer*, const char16_t*)
{
    return 0;
}
