#pragma once
// jovADMDrawerSuite5: drawing into an item's or an image's drawer (an NDrawer). The suite has no state of its own: everything it works on
// is in its handles. Its operations are added beside this header.

#include "adm/ADMExport.h"
#include "adm/ADMRecords.h"
#include "adm/ADMTypes.h"

class JOVADM_API jovADMDrawerSuite5 {
public:
    jovADMDrawerSuite5() = default;
    jovADMDrawerSuite5(const jovADMDrawerSuite5&) = default;
    jovADMDrawerSuite5(jovADMDrawerSuite5&&) = default;
    ~jovADMDrawerSuite5() = default;
    // Exported; they return the object itself.
    jovADMDrawerSuite5& operator=(const jovADMDrawerSuite5& other);
    jovADMDrawerSuite5& operator=(jovADMDrawerSuite5&& other) noexcept;
};
