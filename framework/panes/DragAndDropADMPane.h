#pragma once
// An item pane that can be the source of a mouse drag and the target of a drop.
// Every drag-and-drop pane of the module knows every other through one registry;
// the dragged items travel in one data container, each as a nested container
// under 'sREG' (DragRegistry.h), and one drag frame pane per dialog shows the
// feedback. There is no window-system drag and drop: while the button is held the
// source polls the cursor (DragCursorSource) and hit-tests the panes itself, in
// screen positions, so a pane of another dialog is a target only where it really
// lies under the cursor.
//
// Subclasses give a drag its content (AddItemData), decide what they accept
// (CanAcceptItem) and what a drop does (ReceiveItem); view containers replace the
// whole drop side. Points handed to the hooks are packed in 32 bits, v in the low
// and h in the high 16 bits; modifiers are the tracker's (32 Shift, 64 Control,
// 128 Alt, 2048 double click).

#include "framework/panes/ItemADMPane.h"

#include <wx/gdicmn.h>

class CDataContainer;
class FramePaneDD;
class wxDialog;
typedef struct _cairo_surface cairo_surface_t;

class DragAndDropADMPane : public ItemADMPane
{
public:
    DragAndDropADMPane(wxControl* item, void* userData);
    ~DragAndDropADMPane() override;

    ItemPane* Clone() override;

    // Drives the drag from the owner's or a subclass's Track; whether the event
    // was handled. With drag disabled nothing is handled, the button up included.
    virtual bool TrackDrag(jovADMTracker* tracker);
    virtual void BeginDrag();
    // Drops on the current target, if any, and puts the feedback away.
    virtual void EndDrag();
    // A new nested container added to the drag data under 'sREG'; null when it
    // cannot be stored.
    virtual CDataContainer* NewDragItem(CDataContainer* dragData);
    // Deletes every nested container and empties the drag data.
    virtual void ClearDragData(CDataContainer* dragData);
    virtual void CopyFrom(DragAndDropADMPane* other);
    virtual void SetDragEnabled(bool enabled);
    virtual bool IsDragEnabled();
    virtual void SetDropEnabled(bool enabled);
    virtual bool IsDropEnabled();
    // Fills the drag data; false starts no drag.
    virtual bool PrepareDrag(PaneRect& dragFrame, CDataContainer* dragData, int16_t modifiers, int32_t point);
    virtual void DragEnter(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                           int32_t point);
    virtual void DragWithin(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                            int32_t point);
    virtual void DragLeave();
    virtual bool CanAcceptDrag(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                               int32_t point);
    // The point is the last cursor in the source's window coordinates.
    virtual bool ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                             int32_t point);
    virtual int16_t AddItemData(CDataContainer* item, int32_t modifiers, int32_t point, void* record,
                                int32_t value1, int32_t value2);
    virtual bool CanAcceptItem(DragAndDropADMPane* source, CDataContainer* item, int32_t modifiers,
                               int32_t point);
    virtual int16_t ReceiveItem(DragAndDropADMPane* source, CDataContainer* item, int32_t modifiers,
                                int32_t point);

    // One step of the drag of the pane on the item, for every tracked move while
    // dragging: moves the outline, hit-tests, and abandons the drag when the
    // pane's window is no longer active. False once the drag is over.
    static bool DragStep(wxControl* item);

    bool IsDragging() const { return m_dragging != 0; }
    DragAndDropADMPane* GetDropTarget() const { return m_dropTarget; }
    FramePaneDD* GetFramePane() const { return m_framePane; }
    const PaneRect& GetDragFrame() const { return m_dragFrame; }
    int32_t GetShownItemCount() const { return m_shownItemCount; }

protected:
    // Clears every reference to the frame pane, which is going away (its gone hook).
    static void ForgetFramePane(FramePaneDD* pane);
    friend FramePaneDD* AcquireDragFramePane(wxDialog* dialog);

    // The cursor in the client coordinates of the window, from the source.
    wxPoint CursorIn(wxDialog* window);
    void HitTest(const wxPoint& cursor);
    void ReleaseSnapshot();
    void ReleaseFramePane();
    void ParkFeedback();

    bool m_pressSeen = false;
    wxPoint m_pressPoint;
    wxPoint m_pressPointInDialog;
    bool m_thresholdPassed = false;
    int64_t m_dragging = 0;
    bool m_stepping = false;
    bool m_dragEnabled = false;
    DragAndDropADMPane* m_dragSource = nullptr;
    PaneRect m_dragFrame{};
    int32_t m_shownItemCount = 0;
    cairo_surface_t* m_snapshot = nullptr;
    wxDialog* m_window = nullptr;
    wxPoint m_windowOrigin;
    wxPoint m_lastCursor;
    int32_t m_modifiers = 0;
    int32_t m_lastModifiers = 0;
    FramePaneDD* m_framePane = nullptr;
    bool m_dropEnabled = false;
    DragAndDropADMPane* m_dropTarget = nullptr;
};

// The drag frame pane of the dialog, counting one more user: the existing one,
// or a new one over the dialog's item 0 (null when the dialog has none).
FramePaneDD* AcquireDragFramePane(wxDialog* dialog);
// The dialog's client area drawn into a new image surface (the caller's); null
// when the window cannot be drawn.
cairo_surface_t* CaptureWindowBitmap(wxDialog* window);
