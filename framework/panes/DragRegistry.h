#pragma once
// What every drag-and-drop pane of the module shares, made by the first pane and
// freed with the last: the registry of live panes in creation order, the drag
// data, and the drag frame panes with their user counts.
//
// Drag data layout: each dragged item is a nested CDataContainer named
// "DataContainerREG", stored in the drag data as one record of type 'sREG', id 0,
// name "DataContainerREG", whose 8 bytes are the nested container's in-process
// address (the drag data never leaves the process). Items are numbered from 1 in
// the order they were added; the drag data owns them.

#include <cstdint>

class CDataContainer;
class CList;
class CMemoryController;

constexpr uint32_t kDragItemType = 0x73524547u; // 'sREG'
constexpr char kDragDataName[] = "DataContainerREG";

// Null until the first pane is made and after the last has gone.
CList* GetDragPaneRegistry();
CDataContainer* GetDragData();
// The nested container of drag item n (from 1), or null, also when the record names no
// live drag item of this process (foreign or stale drag data is never dereferenced).
CDataContainer* GetDragItem(CDataContainer* dragData, int32_t n);
// Makes a new drag item's nested container live (the panes' NewDragItem does it).
void RegisterDragItem(CDataContainer* item);
// The controller the registry and the drag data are made on when the first pane
// appears (the module's data controller unless set; null restores it).
void SetDragDataController(CMemoryController* controller);
CMemoryController* GetDragDataController();

class DragAndDropADMPane;

// Appends the pane, making the registry and the drag data first when needed.
void RegisterDragPane(DragAndDropADMPane* pane);
// Removes the pane; the last one frees the registry and the drag data with its
// nested items.
void UnregisterDragPane(DragAndDropADMPane* pane);
// Whether the pane is still registered (a hook may destroy a pane during a walk).
bool IsDragPaneRegistered(DragAndDropADMPane* pane);
// The registered panes in creation order, copied under the registry's lock.
int32_t CopyDragPanes(DragAndDropADMPane** panes, int32_t room);
int32_t CountDragPanes();
// Deletes the nested containers of the 'sREG' records and empties the drag data.
void DeleteDragItems(CDataContainer* dragData);
