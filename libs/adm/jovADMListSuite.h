#pragma once
// jovADMListSuite: lists of entries (choices, combo boxes, pop-up lists, menus). The suite has no state of its own: everything it works on
// is in its handles. Its operations are added beside this header.

#include "adm/ADMExport.h"
#include "adm/ADMRecords.h"
#include "adm/ADMTypes.h"

class JOVADM_API jovADMListSuite {
public:
    jovADMListSuite() = default;
    jovADMListSuite(const jovADMListSuite&) = default;
    jovADMListSuite(jovADMListSuite&&) = default;
    ~jovADMListSuite() = default;
    // Exported; they return the object itself.
    jovADMListSuite& operator=(const jovADMListSuite& other);
    jovADMListSuite& operator=(jovADMListSuite&& other) noexcept;
};
