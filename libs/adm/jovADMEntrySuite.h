#pragma once
// jovADMEntrySuite: the entries of a list. The suite has no state of its own: everything it works on
// is in its handles. Its operations are added beside this header.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

class JOVADM_API jovADMEntrySuite
{
public:
    jovADMEntrySuite() = default;
    jovADMEntrySuite(const jovADMEntrySuite&) = default;
    jovADMEntrySuite(jovADMEntrySuite&&) = default;
    ~jovADMEntrySuite() = default;
    // Exported; they return the object itself.
    jovADMEntrySuite& operator=(const jovADMEntrySuite& other);
    jovADMEntrySuite& operator=(jovADMEntrySuite&& other) noexcept;

    // The entry's own operations (0 or null for a null entry).
    void Select(jovADMEntry* entry, int32_t flag);
    int32_t IsSelected(jovADMEntry* entry);
    void Check(jovADMEntry* entry, int32_t flag);
    int32_t IsChecked(jovADMEntry* entry);
    void Enable(jovADMEntry* entry, int32_t flag);
    int32_t IsEnabled(jovADMEntry* entry);
    void MakeSeparator(jovADMEntry* entry, int32_t flag);
    int32_t IsSeparator(jovADMEntry* entry);
    void SetText(jovADMEntry* entry, const char* text);
    void GetText(jovADMEntry* entry, char* buffer, int32_t length);
    int32_t GetTextLength(jovADMEntry* entry);
    void SetID(jovADMEntry* entry, int32_t id);
    // Both answer the entry's index (a menu entry's identifier).
    int32_t GetID(jovADMEntry* entry);
    int32_t GetIndex(jovADMEntry* entry);
    jovADMList* GetList(jovADMEntry* entry);
    void SetPictureID(jovADMEntry* entry, SPPlugin* plugin, int32_t pictureID, float scaleX, float scaleY);

    // Kept for the interface with fixed answers.
    int32_t IsActive(jovADMEntry* entry);
    int32_t DefaultTrack(jovADMEntry* entry, jovADMTracker* tracker);
    jovADMEntry* Create(jovADMList* list);
    void* GetUserData(jovADMEntry* entry);
    void Activate(jovADMEntry* entry, int32_t flag);
    void Destroy(jovADMEntry* entry);
    void DefaultDraw(jovADMEntry* entry, NDrawer* drawer);
    void DefaultNotify(jovADMEntry* entry, jovADMNotifier* notifier);
    void SendNotify(jovADMEntry* entry, const char* type);
    void SetUserData(jovADMEntry* entry, void* data);
};
