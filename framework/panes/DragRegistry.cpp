/*
 * Holds what drag panes share: a list of pane pointers, one drag data container and a set of live
 * item addresses. The first registration makes the list and the container, and the removal that
 * empties the list deletes both. Items pass through RegisterDragItem before GetDragItem will hand
 * them out, and DeleteDragItems takes them out of the set as it frees them.
 */
#include "framework/panes/DragRegistry.h"

#include "framework/host/module/GlobalDataController.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CListLock.h"

#include <cstring>
#include <unordered_set>

namespace {

CList* sRegistry = nullptr;
CDataContainer* sDragData = nullptr;
CMemoryController* sController = nullptr;

// The nested containers of drag items made in this process and not deleted yet: the
// only addresses a drag item record is taken for.
std::unordered_set<const CDataContainer*>& LiveItems()
{
    static std::unordered_set<const CDataContainer*> items;
    return items;
}

DragAndDropADMPane* PaneAt(int32_t index)
{
    DragAndDropADMPane* pane = nullptr;
    sRegistry->GetItem(index, &pane);
    return pane;
}

} // namespace

CList* GetDragPaneRegistry()
{
    return sRegistry;
}

CDataContainer* GetDragData()
{
    return sDragData;
}

CDataContainer* GetDragItem(CDataContainer* dragData, int32_t n)
{
    if (!dragData || n < 1)
        return nullptr;
    CDataContainer* item = nullptr;
    uint32_t length = sizeof item;
    // The read must succeed and yield exactly one pointer's worth of bytes, since a record of
    // another size holds no address.
    if (dragData->GetRecordData(kDragItemType, 0, n, &item, &length) != 0 || length != sizeof item)
        return nullptr;
    // Drag data of another module or a stale drag holds addresses that are no item here.
    return LiveItems().count(item) ? item : nullptr;
}

void RegisterDragItem(CDataContainer* item)
{
    if (item)
        LiveItems().insert(item);
}

void SetDragDataController(CMemoryController* controller)
{
    sController = controller;
}

CMemoryController* GetDragDataController()
{
    return sController ? sController : GetGlobalDataController();
}

void RegisterDragPane(DragAndDropADMPane* pane)
{
    // The controller is looked up at creation, so setting another one later leaves an existing
    // registry where it is.
    if (!sRegistry)
        sRegistry = new CList(GetDragDataController(), int32_t(sizeof(DragAndDropADMPane*)));
    if (!sDragData)
        sDragData = new CDataContainer(GetDragDataController(), kDragDataName);
    sRegistry->AddItems(&pane, 1);
}

void UnregisterDragPane(DragAndDropADMPane* pane)
{
    if (!sRegistry)
        return;
    sRegistry->RemoveItem(&pane);
    if (sRegistry->GetCount() > 0)
        return;
    delete sRegistry;
    sRegistry = nullptr;
    if (sDragData) {
        // The nested items go first, because their addresses are read from the records of the
        // container deleted next.
        DeleteDragItems(sDragData);
        delete sDragData;
        sDragData = nullptr;
    }
}

bool IsDragPaneRegistered(DragAndDropADMPane* pane)
{
    return sRegistry && sRegistry->IndexOf(&pane) >= 0;
}

int32_t CountDragPanes()
{
    return sRegistry ? sRegistry->GetCount() : 0;
}

int32_t CopyDragPanes(DragAndDropADMPane** panes, int32_t room)
{
    if (!sRegistry)
        return 0;
    const CListLock lock(*sRegistry);
    int32_t n = 0;
    // With 5 panes and room for 3 this copies the first 3 and returns 3.
    for (; n < sRegistry->GetCount() && n < room; ++n)
        panes[n] = PaneAt(n);
    return n;
}

void DeleteDragItems(CDataContainer* dragData)
{
    if (!dragData)
        return;
    const int32_t count = dragData->CountRecords(kDragItemType, 0);
    for (int32_t n = 1; n <= count; ++n)
        if (CDataContainer* item = GetDragItem(dragData, n)) {
            // Erasing before the delete means a second record with the same address gets null from
            // GetDragItem and is not freed twice.
            LiveItems().erase(item);
            delete item;
        }
    dragData->Clear();
}
