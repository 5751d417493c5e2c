#pragma once
// jovADMImageSuite2: offscreen images (NOffscreen) and their drawers. The suite has no state of its own: everything it works on
// is in its handles. Its operations are added beside this header.

#include "adm/ADMExport.h"
#include "adm/ADMRecords.h"
#include "adm/ADMTypes.h"

class JOVADM_API jovADMImageSuite2 {
public:
    jovADMImageSuite2() = default;
    jovADMImageSuite2(const jovADMImageSuite2&) = default;
    jovADMImageSuite2(jovADMImageSuite2&&) = default;
    ~jovADMImageSuite2() = default;
    // Exported; they return the object itself.
    jovADMImageSuite2& operator=(const jovADMImageSuite2& other);
    jovADMImageSuite2& operator=(jovADMImageSuite2&& other) noexcept;
};
