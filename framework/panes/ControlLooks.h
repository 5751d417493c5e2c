#pragma once
// The self-drawn looks of the standard controls: anti-aliased cairo paths in the
// grays of the panel colour table, label text through pango in "Arial". Every
// routine draws on the cairo context behind the drawer (GetPortRef) at the item's
// local rect. Coordinates name pixel centres, so a 1-pixel pen at y covers row y.
// On an offscreen the drawn box keeps the offscreen's straight pixels.

#include "libs/adm/ADMRecords.h"

#include <cairo.h>
#include <cstdint>
#include <string>

class NDrawer;
class wxControl;

// A rectangle as x, y, width, height.
struct LookRect
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
// A rectangle as left, top, right, bottom.
struct LookBox
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

inline int32_t RectLeft(const LookRect& r)
{
    return r.x;
}
inline int32_t RectTop(const LookRect& r)
{
    return r.y;
}
inline int32_t RectRight(const LookRect& r)
{
    return r.x + r.width;
}
inline int32_t RectBottom(const LookRect& r)
{
    return r.y + r.height;
}
inline int32_t RectCenterX(const LookRect& r)
{
    return r.x + r.width / 2;
}
inline int32_t RectCenterY(const LookRect& r)
{
    return r.y + r.height / 2;
}

// A dialog-manager colour from 8-bit channels (each x 257).
_t_ADMRGBColor MakeADMColor8(uint8_t red, uint8_t green, uint8_t blue);

// The four grays and the alpha of one look of a control.
struct LookColors
{
    uint8_t outline;
    uint8_t lowerOutline;
    uint8_t faceTop;
    uint8_t faceBottom;
    uint8_t alpha;
};
// The gray of a panel colour entry: its red channel / 257.
uint8_t PanelGray(uint32_t entry);
// Text gray t of the standard controls (entry 29) and its emboss gray 255 - t.
uint8_t LookTextGray();
LookColors NormalLook();
LookColors PressedLook();
LookColors DisabledLook();

// Paths and fills.
void CreateRoundRectPath(cairo_t* cr, const LookRect& rect, int32_t diameter);
void CreateSliderThumbPath(cairo_t* cr, const LookRect& rect);
void FillPathGradient(cairo_t* cr, const LookRect& rect, uint8_t top, uint8_t bottom, uint8_t alpha);
void FillEllipseGradient(cairo_t* cr, const LookRect& rect, uint8_t top, uint8_t bottom, uint8_t alpha);
void FillEllipseSolid(cairo_t* cr, const LookRect& rect, uint8_t gray, uint8_t alpha);
void DrawPathOutline(cairo_t* cr, uint8_t gray, uint8_t alpha, double width);
void DrawEllipseOutline(cairo_t* cr, const LookRect& rect, uint8_t gray, uint8_t alpha);

// The rounded face of buttons, popups and check boxes and the elliptic face of
// radio buttons; the rect ends as (x, y - 1, w, h - 2).
void DrawControlFace(cairo_t* cr, LookRect& rect, const LookColors& look);
void DrawRadioFace(cairo_t* cr, LookRect& rect, const LookColors& look);
// One line of UTF-8 text of em size em (points at 96 pixels per inch), centred
// vertically in the box; alignment 0 left, 1 centred, 2 right. The box's top and
// bottom become those of the text line. DrawTextFitted shortens the text with
// "..." (whole characters) until it fits the box's width, down to the empty text;
// it measures with the font it draws with. Both answer the text drawn.
std::string DrawTextInBox(cairo_t* cr, const std::string& text, int32_t em, int32_t alignment, LookBox& box,
                          uint8_t gray, uint8_t alpha);
std::string DrawTextFitted(cairo_t* cr, const std::string& text, int32_t em, int32_t alignment, LookBox& box,
                           uint8_t gray, uint8_t alpha);
// The width of the text in that font, in pixels.
double MeasureLookText(cairo_t* cr, const std::string& text, int32_t em);
void DrawPopupArrows(cairo_t* cr, const LookBox& box, uint8_t alpha);
void DrawSliderTrack(cairo_t* cr, const LookRect& rect, uint8_t outline, uint8_t lowerOutline, uint8_t top,
                     uint8_t bottom, uint8_t alpha);
void DrawSliderThumb(cairo_t* cr, LookRect& rect, uint8_t outline, uint8_t lowerOutline, uint8_t top,
                     uint8_t bottom, uint8_t alpha);
// The thumb's left edge: maximum = minimum puts it at the left end.
int32_t SliderThumbOffset(const LookBox& box, int32_t minimum, int32_t maximum, int32_t value);
void DrawSlider(NDrawer* drawer, const LookBox& box, int32_t minimum, int32_t maximum, int32_t value,
                bool withTrack, uint8_t outline, uint8_t lowerOutline, uint8_t trackTop, uint8_t trackBottom,
                uint8_t thumbTop, uint8_t thumbBottom, uint8_t alpha);

// The looks of the standard controls on the item's local rect.
void DrawPushButtonLook(wxControl* item, NDrawer* drawer, const LookColors& look);
void DrawCheckBoxLook(wxControl* item, NDrawer* drawer, const LookColors& look);
void DrawRadioButtonLook(wxControl* item, NDrawer* drawer, const LookColors& look);
void DrawPopupLook(wxControl* item, NDrawer* drawer, const LookColors& look);
void DrawPictureButtonLook(wxControl* item, NDrawer* drawer, int32_t pictureID, const LookColors& look);

void DrawPushButtonDisabled(wxControl* item, NDrawer* drawer);
void DrawPushButtonPressed(wxControl* item, NDrawer* drawer);
void DrawPushButtonNormal(wxControl* item, NDrawer* drawer);
void DrawCheckBoxDisabled(wxControl* item, NDrawer* drawer);
void DrawCheckBoxPressed(wxControl* item, NDrawer* drawer);
void DrawCheckBoxNormal(wxControl* item, NDrawer* drawer);
void DrawRadioButtonDisabled(wxControl* item, NDrawer* drawer);
void DrawRadioButtonPressed(wxControl* item, NDrawer* drawer);
void DrawRadioButtonNormal(wxControl* item, NDrawer* drawer);
void DrawPopupDisabled(wxControl* item, NDrawer* drawer);
void DrawPopupPressed(wxControl* item, NDrawer* drawer);
void DrawPopupNormal(wxControl* item, NDrawer* drawer);
void DrawPictureButtonDisabled(wxControl* item, NDrawer* drawer, int32_t pictureID);
void DrawPictureButtonPressed(wxControl* item, NDrawer* drawer, int32_t pictureID);
void DrawPictureButtonNormal(wxControl* item, NDrawer* drawer, int32_t pictureID);
// The slider thumb alone in an explicit rect, without the track.
void DrawSliderThumbOnly(NDrawer* drawer, const LookBox& box, int32_t minimum, int32_t maximum,
                         int32_t value);
void DrawSliderThumbOnlyDisabled(NDrawer* drawer, const LookBox& box, int32_t minimum, int32_t maximum,
                                 int32_t value);

// The look of an item now: disabled when the item is, else pressed or normal.
LookColors LookForItem(wxControl* item, bool pressed);
