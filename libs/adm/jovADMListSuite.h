#pragma once
// jovADMListSuite: lists of entries (choices, combo boxes, pop-up lists, menus). The suite has no state of
// its own: everything it works on is in its handles. Its operations are added beside this header.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

// Entry call-backs of the interface; lists never call them.
using ADMEntryInitProc = int (*)(jovADMEntry* entry);
using ADMEntryDrawProc = void (*)(jovADMEntry* entry, NDrawer* drawer);
using ADMEntryNotifyProc = void (*)(jovADMEntry* entry, jovADMNotifier* notifier);
using ADMEntryTrackProc = int (*)(jovADMEntry* entry, jovADMTracker* tracker);
using ADMEntryDestroyProc = void (*)(jovADMEntry* entry);

class JOVADM_API jovADMListSuite
{
public:
    jovADMListSuite() = default;
    jovADMListSuite(const jovADMListSuite&) = default;
    jovADMListSuite(jovADMListSuite&&) = default;
    ~jovADMListSuite() = default;
    // Exported; they return the object itself.
    jovADMListSuite& operator=(const jovADMListSuite& other);
    jovADMListSuite& operator=(jovADMListSuite&& other) noexcept;

    // The list's own operations (null or 0 for a null list).
    jovADMEntry* InsertEntry(jovADMList* list, int32_t index);
    void RemoveEntry(jovADMList* list, int32_t index);
    jovADMEntry* IndexEntry(jovADMList* list, int32_t index);
    jovADMEntry* FindEntry(jovADMList* list, const char* text);
    jovADMEntry* GetActiveEntry(jovADMList* list);
    int32_t NumberOfEntries(jovADMList* list);

    // Kept for the interface; they answer null or 0, or do nothing.
    jovADMEntry* GetEntry(jovADMList* list, int32_t entryID);
    jovADMEntry* IndexSelectedEntry(jovADMList* list, int32_t selectionIndex);
    wxControl* GetItem(jovADMList* list);
    int32_t GetMenuID(jovADMList* list);
    void* GetUserData(jovADMList* list);
    ADMEntryInitProc GetInitProc(jovADMList* list);
    ADMEntryDrawProc GetDrawProc(jovADMList* list);
    ADMEntryNotifyProc GetNotifyProc(jovADMList* list);
    ADMEntryTrackProc GetTrackProc(jovADMList* list);
    ADMEntryDestroyProc GetDestroyProc(jovADMList* list);
    void SetMenuID(jovADMList* list, int32_t menuID);
    void SetUserData(jovADMList* list, void* data);
    void SetInitProc(jovADMList* list, ADMEntryInitProc proc);
    void SetDrawProc(jovADMList* list, ADMEntryDrawProc proc);
    void SetNotifyProc(jovADMList* list, ADMEntryNotifyProc proc);
    void SetTrackProc(jovADMList* list, ADMEntryTrackProc proc);
    void SetDestroyProc(jovADMList* list, ADMEntryDestroyProc proc);
};
