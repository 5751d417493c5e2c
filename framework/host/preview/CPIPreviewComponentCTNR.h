#pragma once
// A group of preview components behind one preview pane. Drawing goes to the components
// that draw, first added first; tracking to those that track, last added first, for as
// long as each leaves the continue flag at 1. Disabled entries take part in neither. The
// container owns its entry list, never the components; adding a component makes the
// container its owner, so the component reaches the container's pane.
//
// Every walk of the list holds the list's lock: entries cannot be added meanwhile.
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "libs/utilities/CList.h"

#include <cstdint>
#include <memory>

class CMemoryController;

class CPIPreviewComponentCTNR : public CPIPreviewComponent
{
public:
    static constexpr int32_t kContainerType = 0x5644436E; // 'VDCn'

    explicit CPIPreviewComponentCTNR(CMemoryController* controller);
    ~CPIPreviewComponentCTNR() override;

    // The first non-zero code of a drawing component, or 0; a component that throws
    // ends the walk with -108.
    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    // The answer of the last component asked, false when none was; a component that
    // throws ends the walk with false.
    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;

    virtual int32_t GetType() const;
    // The new entry's index (enabled), or -1 when the list refuses (during a walk, or no
    // memory).
    virtual int32_t AddComponent(CPIPreviewComponent* component, bool draws, bool tracks);
    virtual CPIPreviewComponent* GetComponentAt(int32_t index) const;
    // Every entry of the component.
    virtual void SetComponentEnabled(CPIPreviewComponent* component, bool enabled);
    virtual bool SetComponentEnabledAt(int32_t index, bool enabled);
    // The first entry of the component; false when it has none.
    virtual bool IsComponentEnabled(const CPIPreviewComponent* component) const;
    virtual bool IsComponentEnabledAt(int32_t index) const;
    virtual bool HasDrawingComponent() const;
    virtual bool HasTrackingComponent() const;

private:
    struct Entry;
    // Calls each(entry) over the entries in the given direction under the list's lock
    // until it answers false.
    template <class Each> void Walk(bool backwards, const Each& each) const;
    // A copy of entry index; false when there is none.
    bool EntryAt(int32_t index, Entry& entry) const;

    CMemoryController* m_controller;
    std::unique_ptr<CList> m_entries;
};
