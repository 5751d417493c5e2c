#pragma once
// A rectangle over a preview, shown as four guide lines across the preview, that the
// designer moves by dragging inside it or resizes by dragging an edge or a corner; the
// cursor shows what a drag does. While it is dragged the component broadcasts its first
// code with the new rectangle. The rectangle and its limits are in document pixels.
//
// Codes (remappable with ReplaceMessage; the component broadcasts the first and answers
// the others): 18267 the rectangle while dragged; 18268 a new rectangle (VRect); 18269
// a new top-left corner, 18270 an offset, 18271 a new size (VPoint); 18272 the scale
// (double); 18042 the line colour (_t_ADMRGBColor); 18052 enables or disables the
// component in its owner container. After each, the host layer's views are refreshed.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "libs/geometric/GridRecords.h"
#include "libs/utilities/NRGBColor.h"
#include "plugins/colorations/core/RectTrackerGeometry.h"

#include <array>
#include <cstdint>

class CPIRectComponent : public CPIPreviewComponent
{
public:
    static constexpr std::array<int32_t, 8> kDefaultCodes{18267, 18268, 18269, 18270,
                                                          18271, 18272, 18042, 18052};
    // Cursor pictures are 16 x 16 with their hot spot in the middle.
    static constexpr int32_t kCursorHotSpot = 8;

    CPIRectComponent(const TrackerRect& rect, const TrackerRect& limits, double scale);
    ~CPIRectComponent() override;

    virtual void SetRect(const TrackerRect& rect) { m_rect = rect; }
    virtual void SetLimits(const TrackerRect& limits) { m_limits = limits; }
    virtual void SetColor(const NRGBColor& color) { m_color = color; }
    const TrackerRect& GetRect() const { return m_rect; }
    const TrackerRect& GetLimits() const { return m_limits; }
    double GetScale() const { return m_scale; }
    const NRGBColor& GetColor() const { return m_color; }
    int32_t GetZone() const { return m_zone; }
    bool IsDragging() const { return m_dragging; }

    // Four lines across the visible area at the rectangle's sides; 0.
    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    // Cursor, drag start, drag steps and release; always false with continue left at 1,
    // so the components before this one see the event too. The space bar held does
    // nothing.
    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;
    virtual void ReplaceMessage(int32_t oldCode, int32_t newCode);
    void ListenToMessage(int32_t message, void* parameter) override;

protected:
    // The host layer's views (all of them for -1) announce a change.
    void RefreshHost(int32_t viewId, bool dirty) const { RefreshStage(viewId, dirty); }

private:
    TrackerRect m_rect;
    TrackerRect m_limits;
    double m_scale;
    NRGBColor m_color{0xFFFF, 0xFFFF, 0xFFFF};
    int32_t m_zone = 0;
    Point32 m_last{0, 0};
    TrackerRect m_dragLimits;
    bool m_dragging = false;
    std::array<int32_t, 8> m_codes = kDefaultCodes;
};
