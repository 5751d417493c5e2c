#pragma once
// jovADMEntrySuite: the entries of a list. The suite has no state of its own: everything it works on
// is in its handles. Its operations are added beside this header.

#include "adm/ADMExport.h"
#include "adm/ADMRecords.h"
#include "adm/ADMTypes.h"

class JOVADM_API jovADMEntrySuite {
public:
    jovADMEntrySuite() = default;
    jovADMEntrySuite(const jovADMEntrySuite&) = default;
    jovADMEntrySuite(jovADMEntrySuite&&) = default;
    ~jovADMEntrySuite() = default;
    // Exported; they return the object itself.
    jovADMEntrySuite& operator=(const jovADMEntrySuite& other);
    jovADMEntrySuite& operator=(jovADMEntrySuite&& other) noexcept;
};
