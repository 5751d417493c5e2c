#pragma once
// The grid creator of the model view: the user draws the outline of a new panel point
// by point, side after side: the top left to right (a double click ends it), the right
// side top to bottom (a double click ends it), the bottom right to left until it has as
// many points as the top, the left side bottom to top until it has one point fewer than
// the right, and the outline closes on the top's first point. The four sides (corners
// repeated) are broadcast with the creator's message; Escape broadcasts -128; Backspace
// or Delete takes the last point back. Shift keeps a new segment horizontal or vertical.
//
// The receiver reads the side lists during the broadcast and copies what it keeps: the
// creator empties them right after.
//
// Heard: its own message from another broadcaster resets it; 18042 sets the colour.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "libs/adm/ADMRecords.h"
#include "libs/geometric/GridRecords.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CList.h"

#include <cstdint>
#include <memory>

class CNewDataController;
struct SPPlugin;

// What the creator broadcasts: status 0 for a finished outline, -128 for a cancelled
// one, then the sides top, right, bottom, left; each a CList of PointF (v, h) in image
// coordinates, not rounded.
struct DrapescopeCreatorResult
{
    int16_t status = 0;
    CList* sides[4] = {};
};

class CPIGridCreatorComponent : public CPIPreviewComponent, public CCommander
{
public:
    static constexpr int32_t kColorMessage = 18042;
    enum Side { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3, kClosed = 4 };

    CPIGridCreatorComponent(SPPlugin* plugin, CNewDataController* controller);
    ~CPIGridCreatorComponent() override;

    void SetColor(const _t_ADMRGBColor& color) { m_color = color; }
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);
    int32_t GetMessage() const { return m_message; }
    int32_t GetSide() const { return m_side; }
    const CList& SideList(int32_t side) const { return *m_lists[side]; }

    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // Backspace (8), Delete (127) and Escape (27) in the high 16 bits, while the creator
    // is enabled in its container.
    bool ObeyCommand(uint32_t command, void* parameter) override;

    // Side 0, status 0, the lists emptied, no last point.
    void Reset();

private:
    int32_t Count(int32_t side) const { return m_lists[side]->GetCount(); }
    void Append(int32_t side, PointF point);
    void RemoveLast(int32_t side);
    void Broadcast(int16_t status);
    bool Enabled() const;

    SPPlugin* m_plugin;
    std::unique_ptr<CList> m_lists[4];
    DrapescopeCreatorResult m_result;
    _t_ADMRGBColor m_color{0xFFFF, 0xFFFF, 0xFFFF};
    int32_t m_side = kTop;
    VPoint m_pointer{};
    VPoint m_last{-1, -1};
    bool m_hasLast = false;
    bool m_pressed = false;
    bool m_active = true;
    int32_t m_message = 18053;
};
