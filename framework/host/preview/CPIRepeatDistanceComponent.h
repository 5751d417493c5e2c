#pragma once
// The preview component that only shows the document's repeat tile: its edges are drawn
// over the preview and it takes no part in tracking (its Track leaves continue at 1 and
// answers false, so the components added before it track).
//
// Heard, besides the description and the line colour: 17107 (the repeat overlay changed)
// stores nothing and makes the stage's views announce a change.
//
// Dialog thread only.

#include "framework/host/preview/CPIRepeatTileComponent.h"

#include <cstdint>

class CPIRepeatDistanceComponent : public CPIRepeatTileComponent
{
public:
    static constexpr int32_t kRepeatOverlay = 17107;

    explicit CPIRepeatDistanceComponent(const VRapport& description);
    ~CPIRepeatDistanceComponent() override;

    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;

    void ListenToMessage(int32_t message, void* parameter) override;
};
