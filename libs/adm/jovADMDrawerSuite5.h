#pragma once
// jovADMDrawerSuite5: drawing into an item's or an image's drawer (an NDrawer). The suite has no state of its
// own: everything it works on is in its handles. Its operations are added beside this header.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"
#include "libs/utilities/gui/NDrawerState.h" // NNativeBitmap, cairo_t

#include <wx/defs.h> // WXWidget

class JOVADM_API jovADMDrawerSuite5
{
public:
    jovADMDrawerSuite5() = default;
    jovADMDrawerSuite5(const jovADMDrawerSuite5&) = default;
    jovADMDrawerSuite5(jovADMDrawerSuite5&&) = default;
    ~jovADMDrawerSuite5() = default;
    // Exported; they return the object itself.
    jovADMDrawerSuite5& operator=(const jovADMDrawerSuite5& other);
    jovADMDrawerSuite5& operator=(jovADMDrawerSuite5&& other) noexcept;

    // Operations. Rects are (left, top, right, bottom) and points (h, v);
    // they reach the drawer as (top, left, bottom, right) and (v, h).
    NDrawer* Create(cairo_t* portRef, const _t_ADMRect* boundsRect, ADMFont font, int32_t fontStyle);
    void Destroy(NDrawer* drawer);
    void Clear(NDrawer* drawer);
    void ClearRect(NDrawer* drawer, const _t_ADMRect* rect);
    // Width and colour are not used: one pixel in the current colour.
    void DrawLine(NDrawer* drawer, const _t_ADMPoint* startPoint, const _t_ADMPoint* endPoint, float width,
                  unsigned long color);
    void DrawRect(NDrawer* drawer, const _t_ADMRect* rect, float width, unsigned long color);
    void DrawOval(NDrawer* drawer, const _t_ADMRect* rect, float width, unsigned long color);
    // Draw nothing.
    void DrawPolygon(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints, float width,
                     unsigned long color);
    void DrawCurve(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints, float width,
                   unsigned long color);
    void FillRect(NDrawer* drawer, const _t_ADMRect* rect);
    void FillOval(NDrawer* drawer, const _t_ADMRect* rect);
    void FillPolygon(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints);
    // UTF-8 text.
    void DrawText(NDrawer* drawer, const char* text, const _t_ADMPoint* point);
    void DrawTextA(NDrawer* drawer, const char* text, const _t_ADMPoint* point);
    void DrawTextLeft(NDrawer* drawer, const char* text, const _t_ADMRect* rect);
    void DrawTextCentered(NDrawer* drawer, const char* text, const _t_ADMRect* rect);
    void DrawTextRight(NDrawer* drawer, const char* text, const _t_ADMRect* rect);
    void DrawTextInABox(NDrawer* drawer, const _t_ADMRect* rect, const char* text);
    int32_t GetTextWidth(NDrawer* drawer, const char* text);
    // "Arial Narrow" in the size and style of the drawer font table.
    void SetFont(NDrawer* drawer, ADMFont font);
    void SetFontName(NDrawer* drawer, const char* faceName, int32_t size);
    void SetFontSize(NDrawer* drawer, int32_t size);
    void GetFontInfo(NDrawer* drawer, ADMFontInfo* fontInfo);
    void SetRGBColor(NDrawer* drawer, const _t_ADMRGBColor* color);
    void GetRGBColor(NDrawer* drawer, _t_ADMRGBColor* color);
    // 0 black; -1, 1 to 19 and 254 white; other values change nothing.
    void SetADMColor(NDrawer* drawer, ADMColor color);
    // Always 254.
    ADMColor GetADMColor(NDrawer* drawer);
    void SetClipRect(NDrawer* drawer, const _t_ADMRect* rect);
    void GetClipRect(NDrawer* drawer, _t_ADMRect* rect);
    void GetBoundsRect(NDrawer* drawer, _t_ADMRect* rect);
    void SetOrigin(NDrawer* drawer, const _t_ADMPoint* origin);
    void GetOrigin(NDrawer* drawer, _t_ADMPoint* origin);
    void SetTransform(NDrawer* drawer, const _t_ADMRealMatrix* matrix);
    void GetTransform(NDrawer* drawer, _t_ADMRealMatrix* matrix);
    void ResetTransform(NDrawer* drawer);
    cairo_t* GetPortRef(NDrawer* drawer);
    // A drawing context on a native window (the toolkit's client context),
    // valid until ReleaseADMWindowPort; null for a null or unknown window.
    cairo_t* GetADMWindowPort(WXWidget window);
    void ReleaseADMWindowPort(WXWidget window, cairo_t* port);
    void DrawADMImage(NDrawer* drawer, NOffscreen* image, const _t_ADMPoint* topLeftPoint);
    // Stretched into the rect, not centred.
    void DrawADMImageCentered(NDrawer* drawer, NOffscreen* image, const _t_ADMRect* rect);
    void DrawIcon(NDrawer* drawer, NNativeBitmap icon, const _t_ADMPoint* topLeftPoint);
    void DrawRecoloredIcon(NDrawer* drawer, NNativeBitmap icon, const _t_ADMPoint* topLeftPoint,
                           ADMRecolorStyle style);
    void DrawIconCentered(NDrawer* drawer, NNativeBitmap icon, const _t_ADMRect* rect);
    void DrawRecoloredIconCentered(NDrawer* drawer, NNativeBitmap icon, const _t_ADMRect* rect,
                                   ADMRecolorStyle style);
    // The plug-in's picture "<resID>.png", scaled by the drawer's transform;
    // the Centered forms draw it at the rect's top-left corner.
    void DrawResPicture(NDrawer* drawer, SPPlugin* plugin, int32_t resID, const _t_ADMPoint* topLeftPoint);
    void DrawRecoloredResPicture(NDrawer* drawer, SPPlugin* plugin, int32_t resID,
                                 const _t_ADMPoint* topLeftPoint, ADMRecolorStyle style);
    void DrawResPictureCentered(NDrawer* drawer, SPPlugin* plugin, int32_t resID, const _t_ADMRect* rect);
    void DrawRecoloredResPictureCentered(NDrawer* drawer, SPPlugin* plugin, int32_t resID,
                                         const _t_ADMRect* rect, ADMRecolorStyle style);
    // Kept for plug-ins; they draw nothing and leave out-arguments untouched.
    void DrawAGMImage(NDrawer* drawer, const _t_ADMAGMImageRecord* image, const _t_ADMFixedMatrix* matrix,
                      int32_t flags);
    void DrawUpArrow(NDrawer* drawer, const _t_ADMRect* rect);
    void DrawDownArrow(NDrawer* drawer, const _t_ADMRect* rect);
    void DrawLeftArrow(NDrawer* drawer, const _t_ADMRect* rect);
    void DrawRightArrow(NDrawer* drawer, const _t_ADMRect* rect);
    void DrawRaisedRect(NDrawer* drawer, const _t_ADMRect* rect);
    void DrawSunkenRect(NDrawer* drawer, const _t_ADMRect* rect);
    void InvertRect(NDrawer* drawer, const _t_ADMRect* rect);
    void DrawTextW(NDrawer* drawer, const char16_t* text, const _t_ADMPoint* point);
    void DrawTextLeftW(NDrawer* drawer, const char16_t* text, const _t_ADMRect* rect);
    void DrawTextCenteredW(NDrawer* drawer, const char16_t* text, const _t_ADMRect* rect);
    void DrawTextRightW(NDrawer* drawer, const char16_t* text, const _t_ADMRect* rect);
    void DrawTextInABoxW(NDrawer* drawer, const _t_ADMRect* rect, const char16_t* text);
    void SetClipPolygon(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints);
    void IntersectClipRect(NDrawer* drawer, const _t_ADMRect* rect);
    void IntersectClipPolygon(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints);
    void UnionClipRect(NDrawer* drawer, const _t_ADMRect* rect);
    void UnionClipPolygon(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints);
    void SubtractClipRect(NDrawer* drawer, const _t_ADMRect* rect);
    void SubtractClipPolygon(NDrawer* drawer, const _t_ADMPoint* points, int32_t numPoints);
    void SetDrawMode(NDrawer* drawer, ADMDrawMode drawMode);
    void GetThisFontInfo(NDrawer* drawer, ADMFont font, ADMFontInfo* fontInfo);
    void GetUpdateRect(NDrawer* drawer, _t_ADMRect* rect);
    void GetResPictureBounds(NDrawer* drawer, SPPlugin* plugin, int32_t resID, _t_ADMRect* boundsRect);
    // Kept for plug-ins; they answer 0 (null for the port).
    _t_ADMAGMPort* GetAGMPort(NDrawer* drawer);
    ADMDrawMode GetDrawMode(NDrawer* drawer);
    ADMFont GetFont(NDrawer* drawer);
    int32_t GetTextRectHeight(NDrawer* drawer, int32_t width, const char* text);
    int32_t GetTextRectHeightW(NDrawer* drawer, int32_t width, const char16_t* text);
    int32_t GetTextWidthW(NDrawer* drawer, const char16_t* text);
};
