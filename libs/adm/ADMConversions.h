#pragma once
// Conversions between the dialog-manager records and the toolkit's and the
// drawer's forms. A toolkit colour channel c (0..255) becomes c x 257, so 255
// reads back as 65535; a 16-bit channel shows as its high byte.

#include "libs/adm/ADMRecords.h"
#include "libs/utilities/NRGBColor.h"
#include "libs/utilities/gui/NDrawerState.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

constexpr uint16_t ADMChannelFromToolkit(uint8_t channel)
{
    return static_cast<uint16_t>(channel * 257);
}
constexpr uint8_t ToolkitChannelFromADM(uint16_t channel)
{
    return static_cast<uint8_t>(channel >> 8);
}

inline _t_ADMRGBColor ADMColorFromWxColour(const wxColour& colour)
{
    return _t_ADMRGBColor{ADMChannelFromToolkit(colour.Red()), ADMChannelFromToolkit(colour.Green()),
                          ADMChannelFromToolkit(colour.Blue())};
}

inline wxColour WxColourFromADMColor(const _t_ADMRGBColor& color)
{
    return wxColour(ToolkitChannelFromADM(color.red), ToolkitChannelFromADM(color.green),
                    ToolkitChannelFromADM(color.blue));
}

inline NRGBColor NRGBColorFromADMColor(const _t_ADMRGBColor& color)
{
    return NRGBColor{color.red, color.green, color.blue};
}
inline _t_ADMRGBColor ADMColorFromNRGBColor(const NRGBColor& color)
{
    return _t_ADMRGBColor{color.red, color.green, color.blue};
}

// wxRect (x, y, width, height) <-> (left, top, right, bottom).
inline wxRect ADMRectToWxRect(const _t_ADMRect& rect)
{
    return wxRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}
inline _t_ADMRect WxRectToADMRect(const wxRect& rect)
{
    return _t_ADMRect{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// The drawer's order: (top, left, bottom, right) and (v, h); values unchanged.
inline NDrawerRect DrawerRectFromADMRect(const _t_ADMRect& r)
{
    return NDrawerRect{r.top, r.left, r.bottom, r.right};
}
inline _t_ADMRect ADMRectFromDrawerRect(const NDrawerRect& r)
{
    return _t_ADMRect{r.left, r.top, r.right, r.bottom};
}
inline NDrawerPoint DrawerPointFromADMPoint(const _t_ADMPoint& p)
{
    return NDrawerPoint{p.v, p.h};
}
inline _t_ADMPoint ADMPointFromDrawerPoint(const NDrawerPoint& p)
{
    return _t_ADMPoint{p.h, p.v};
}
