#pragma once
// The numbered messages with which panes and their owners talk
// (CBroadcaster::BroadcastMessage (message, param)). Each pane keeps the numbers
// it obeys and sends in fields set to these defaults; owners renumber them.

#include <algorithm>
#include <cstdint>

constexpr int32_t kPaneSetValueQuietly = 18030;    // param: int32 value
constexpr int32_t kPaneSetCheckedQuietly = 18031;  // param: byte 0 or 1
constexpr int32_t kPaneCheckedChanged = 18037;     // param: byte 0 or 1
constexpr int32_t kPaneSetText = 18041;            // param: zero-terminated text
constexpr int32_t kPaneSetMinimum = 18044;         // param: int32
constexpr int32_t kPaneSetMaximum = 18045;         // param: int32
constexpr int32_t kPaneValueChanged = 18053;       // param: int32 value
constexpr int32_t kPaneMoveBy = 18101;             // param: PanePoint
constexpr int32_t kPaneResizeBy = 18102;           // param: PanePoint
constexpr int32_t kPaneEnable = 18103;             // param: byte 0 or 1
constexpr int32_t kPaneClicked = 18150;            // param: null
constexpr int32_t kPaneSelectEntryQuietly = 18200; // param: int32 index
constexpr int32_t kPaneEntryChosen = 18201;        // param: int32 index
constexpr int32_t kPaneSetMenuID = 18265;          // param: int32 id
constexpr int32_t kPaneSetTabs = 18263;            // param: TabPaneInfo*
constexpr int32_t kPaneTabPane = 18264;            // param: ItemPane* of the current tab, or null
constexpr int32_t kPaneFillMenu = 18266;           // param: int32, MakeMenuRange (a tab's value)
// The colour picker's messages.
constexpr int32_t kPaneSliderTracking = 18060;   // param: int32 value while the button is held
constexpr int32_t kPaneSpectrumPoint = 18300;    // param: PanePoint (v = row, h = column, 0..255)
constexpr int32_t kPaneColorChanged = 18301;     // param: ColorSpec[2], the live colour and the display
constexpr int32_t kPaneColorChosen = 18302;      // param: ColorSpec, the chosen colour
constexpr int32_t kPaneSpectrumReleased = 18303; // param: null

// The param of the move and resize messages: read as one 32-bit value, v in the
// low and h in the high 16 bits.
struct PanePoint
{
    int16_t v;
    int16_t h;
};
static_assert(sizeof(PanePoint) == 4);

// The h and v of a move or resize param, each sign-extended from 16 bits.
inline void ReadPanePoint(const void* parameter, int32_t& h, int32_t& v)
{
    const auto* bytes = static_cast<const uint8_t*>(parameter);
    const uint32_t packed = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    v = static_cast<int16_t>(packed & 0xFFFF);
    h = static_cast<int16_t>(packed >> 16);
}

// A point packed for the move and resize messages and the drag hooks: v in the low
// and h in the high 16 bits.
inline int32_t PackPanePoint(int32_t h, int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(v)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16);
}

// Pane bounds: 16-bit top, left, bottom, right.
struct PaneRect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(PaneRect) == 8);

// Grows sum to take in r; while first is set, r becomes the sum (and first is cleared).
inline void UnitePaneRect(PaneRect& sum, const PaneRect& r, bool& first)
{
    if (first) {
        sum = r;
        first = false;
        return;
    }
    sum.top = std::min(sum.top, r.top);
    sum.left = std::min(sum.left, r.left);
    sum.bottom = std::max(sum.bottom, r.bottom);
    sum.right = std::max(sum.right, r.right);
}

// A message field renumbered by an owner: old becomes new.
inline void RenumberMessage(int32_t& field, int32_t oldMessage, int32_t newMessage)
{
    if (field == oldMessage)
        field = newMessage;
}

// The param of the fill-menu message: first string id in the low 16 bits, last in
// the high 16 bits, both signed.
inline int32_t MakeMenuRange(int16_t first, int16_t last)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(last)) << 16);
}
inline void SplitMenuRange(int32_t range, int16_t& first, int16_t& last)
{
    first = static_cast<int16_t>(static_cast<uint32_t>(range) & 0xFFFF);
    last = static_cast<int16_t>(static_cast<uint32_t>(range) >> 16);
}

// The tone-curve editors (CurvePane and its kinds).
constexpr int32_t kPaneCurve = 18260;         // param: CCurveBezier* to edit, or null; sent when an edit ends
constexpr int32_t kPaneCurveInput = 18261;    // param: int32 input read-out
constexpr int32_t kPaneCurveOutput = 18262;   // param: int32 output read-out
constexpr int32_t kPaneCurveHueShift = 18081; // param: int32 hue steps the hue curve is scrolled by
constexpr int32_t kPaneCurveRedLevel = 18083; // param: int32 input level of the red marker
constexpr int32_t kPaneCurveGreenLevel = 18085; // param: int32 input level of the green marker (-1 none)
constexpr int32_t kPaneCurveBlueLevel = 18087;  // param: int32 input level of the blue marker (-1 none)
constexpr int32_t kPaneCurveMarkerHue = 18085;  // param: int32 hue of the hue curve's marker (-1 none)
