#pragma once
// The base of the preview components: objects that draw over a preview pane, follow the
// mouse through the dialog manager's tracker and report what the user did as broadcast
// messages. A component works in preview coordinates: document pixels times the zoom
// factor, plus the pane's scroll origin (vertical, horizontal), which the pane passes with
// every call.
//
// The owner (a container, or the pane itself) is how a component reaches the pane item
// that takes its cursors; owner, pane and stage are not owned. A component without an
// owner, or whose owner shows in no pane, sets no cursor and goes on.
//
// Heard: kViewChanged (the parameter points at a byte flag) makes the stage's views
// broadcast that they changed, when there is a stage.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewOwner.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPILayerFilter;
class CPIPreviewPane;
class NDrawer;
class jovADMTracker;

class CPIPreviewComponent : public CBroadcaster, public CListener, public CPIPreviewOwner
{
public:
    static constexpr int32_t kViewChanged = 18100;
    static constexpr uint32_t kSpaceKey = 0x0200;

    // Broadcaster and listener lists on the module's global data controller.
    CPIPreviewComponent();
    CPIPreviewComponent(const CPIPreviewComponent&) = delete;
    CPIPreviewComponent& operator=(const CPIPreviewComponent&) = delete;
    ~CPIPreviewComponent() override;

    virtual CPIPreviewOwner* GetOwner() const;
    virtual void SetOwner(CPIPreviewOwner* owner);
    CPIPreviewPane* GetPreviewPane() const override;
    virtual void SetPreviewPane(CPIPreviewPane* pane);
    // Draws over the visible rectangle (preview coordinates) of view viewId; the two
    // trailing values belong to the pane and are passed through. 0 or a 16-bit code.
    virtual int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                         void* extra2);
    // One tracker event; continueFlag says whether components added before this one are
    // asked too, cursorFlag whether a cursor was already set in this tracking sequence.
    // True when the event was handled. The base sets continue to 1, the cursor flag to 0
    // and answers false.
    virtual bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                       uint8_t& cursorFlag, jovADMTracker* tracker, void* extra1, void* extra2);

    void SetStage(CPILayerFilter* stage) { m_stage = stage; }
    CPILayerFilter* GetStage() const { return m_stage; }

    void ListenToMessage(int32_t message, void* parameter) override;

protected:
    // The plug-in picture cursor (a "png" of the module) on the owner's pane item; false
    // when there is no owner, pane or item.
    bool SetPaneCursor(const char* name, int32_t hotSpotH, int32_t hotSpotV) const;
    // Broadcasts with listening off, so that the component hears nothing of its own message.
    void BroadcastQuietly(int32_t message, void* parameter);
    // The stage's views announce a change, when there is a stage.
    void RefreshStage(int32_t viewId, bool dirty) const;

private:
    CPIPreviewOwner* m_owner = nullptr;
    CPIPreviewPane* m_pane = nullptr;
    CPILayerFilter* m_stage = nullptr;
};
