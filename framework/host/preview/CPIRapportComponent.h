#pragma once
// The preview component that shows the document's repeat tile and lets the user move the
// tile's position by dragging it: the tile's edges are drawn over the preview, a button
// down inside the tile starts a drag, and each move or the button up that changes the
// position (in whole document pixels) moves the position and broadcasts the message code
// (17102 unless replaced) with the new position (vertical, horizontal: two 32-bit values).
//
// Heard: 17100 (a VRapport) replaces the description, 17102 (a position) the tile
// position, 18042 (three 16-bit values) the line colour; each makes the stage's views
// announce a change. The component hears nothing of its own broadcasts.
//
// Dialog thread only.

#include "framework/host/preview/CPIRepeatTileComponent.h"

#include <cstdint>

class CPIRapportComponent : public CPIRepeatTileComponent
{
public:
    static constexpr int32_t kTilePosition = 17102;

    explicit CPIRapportComponent(const VRapport& description);
    ~CPIRapportComponent() override;

    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;

    bool IsDragging() const { return m_dragging; }

    void ListenToMessage(int32_t message, void* parameter) override;

private:
    VPoint m_anchor{0, 0};
    bool m_dragging = false;
};
