#pragma once
// jovADMTrackerSuite: the tracker records handed to track procs. The suite has no state of its own: everything it works on
// is in its handles. Its operations are added beside this header.

#include "adm/ADMExport.h"
#include "adm/ADMRecords.h"
#include "adm/ADMTypes.h"

class JOVADM_API jovADMTrackerSuite {
public:
    jovADMTrackerSuite() = default;
    jovADMTrackerSuite(const jovADMTrackerSuite&) = default;
    jovADMTrackerSuite(jovADMTrackerSuite&&) = default;
    ~jovADMTrackerSuite() = default;
    // Exported; they return the object itself.
    jovADMTrackerSuite& operator=(const jovADMTrackerSuite& other);
    jovADMTrackerSuite& operator=(jovADMTrackerSuite&& other) noexcept;
};
