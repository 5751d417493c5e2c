#pragma once
// jovADMTrackerSuite: the tracker records handed to track procs. The suite has no state of its own:
// everything it works on is in its handles. Its operations are added beside this header.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

class JOVADM_API jovADMTrackerSuite
{
public:
    jovADMTrackerSuite() = default;
    jovADMTrackerSuite(const jovADMTrackerSuite&) = default;
    jovADMTrackerSuite(jovADMTrackerSuite&&) = default;
    ~jovADMTrackerSuite() = default;
    // Exported; they return the object itself.
    jovADMTrackerSuite& operator=(const jovADMTrackerSuite& other);
    jovADMTrackerSuite& operator=(jovADMTrackerSuite&& other) noexcept;

    void GetPoint(jovADMTracker* tracker, _t_ADMPoint* point);
    ADMAction GetAction(jovADMTracker* tracker);
    int32_t TestAction(jovADMTracker* tracker, ADMAction action);
    uint32_t GetModifiers(jovADMTracker* tracker);
    int32_t TestModifier(jovADMTracker* tracker, uint32_t modifiers);
    uint32_t GetTime(jovADMTracker* tracker);
    void Abort(jovADMTracker* tracker);
    ADMMouseState GetMouseState(jovADMTracker* tracker);
    uint16_t GetVirtualKey(jovADMTracker* tracker);
    uint16_t GetCharacter(jovADMTracker* tracker);
};
