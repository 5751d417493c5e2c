#pragma once
// jovADMNotifierSuite2: the notifier records handed to notify procs. The suite has no state of its own:
// everything it works on is in its handles. Its operations are added beside this header.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

class JOVADM_API jovADMNotifierSuite2
{
public:
    jovADMNotifierSuite2() = default;
    jovADMNotifierSuite2(const jovADMNotifierSuite2&) = default;
    jovADMNotifierSuite2(jovADMNotifierSuite2&&) = default;
    ~jovADMNotifierSuite2() = default;
    // Exported; they return the object itself.
    jovADMNotifierSuite2& operator=(const jovADMNotifierSuite2& other);
    jovADMNotifierSuite2& operator=(jovADMNotifierSuite2&& other) noexcept;

    wxControl* GetItem(jovADMNotifier* notifier);
    wxDialog* GetDialog(jovADMNotifier* notifier);
    void GetNotifierType(jovADMNotifier* notifier, char* buffer, unsigned long length);
    int32_t IsNotifierType(jovADMNotifier* notifier, const char* type);
};
