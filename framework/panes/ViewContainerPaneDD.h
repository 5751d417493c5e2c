#pragma once
// The list and grid view of the dialogs: one item showing the entries of a
// marked-state model as equal cells drawn from a layout template's BODY (with an
// optional RULES band above them), filled by a layout fill source. It scrolls
// through the scroll-bar messages, selects on button up with the modifier keys,
// arms a press-and-hold timer, sends edit requests with a cell record to in-place
// editors and applies their answers with undo, reports context clicks, and is drag
// source and drop target (reorder, insert, drop on the container, on a cell or on
// an element). It talks to the dialog only through its numbered messages.
//
// The model, layout, filler and data controller are the caller's and must outlive
// the container or be replaced through the setters.

#include "framework/layout/ViewCellRecord.h"
#include "framework/panes/DragAndDropADMPane.h"
#include "libs/utilities/NRGBColor.h"
#include "platform/psapi/PSTypes.h"

class CContainerMarked;
class CLayout;
class CLayoutContainer;
class CLayoutFillData;
class CLytBodyContainerNDrawer;
class CLytRulesContainerNDrawer;
class CMemoryController;
class wxTimer;

// The container's message numbers, each renumberable (RemapMessage).
struct ViewContainerMessages
{
    int32_t moveBy = 18101;
    int32_t growBy = 18102;
    int32_t scrollH = 18020; // sent and obeyed: 32-bit position
    int32_t scrollV = 18021;
    int32_t minH = 18022; // sent: 32-bit scroll bar minimum, maximum, page, step
    int32_t minV = 18023;
    int32_t maxH = 18024;
    int32_t maxV = 18025;
    int32_t pageH = 18026;
    int32_t pageV = 18027;
    int32_t stepH = 18028;
    int32_t stepV = 18029;
    int32_t modelChanged = 18208;   // CContainerMarked*
    int32_t layoutChanged = 18209;  // CLayout*
    int32_t cellSelected = 18201;   // 32-bit cell, -1 none
    int32_t cellDeselected = 18202; // 32-bit cell
    int32_t selectionDelta = 18203; // 32-bit signed change of the selected count
    int32_t editRequest = 18204;    // ViewCellRecord*
    int32_t cellContext = 18205;    // ViewCellRecord*
    int32_t cellChanged = 18075;    // ViewCellRecord*; obeyed: an editor's answer
    int32_t endEdit = 18076;        // null
    int32_t held = 0;               // 32-bit cell, pressed for 240 ms
    int32_t holdReleased = 0;       // 32-bit cell
    int32_t cellMoved = 18210;      // 32-bit cell moved from
    int32_t cellInserted = 18211;   // 32-bit cell
    int32_t becameTarget = 18104;   // the pane
    int32_t lostTarget = 18105;     // the pane
};
static_assert(sizeof(ViewContainerMessages) == 27 * 4);

// What a drop would do (ClassifyDrop).
enum ViewDropKind : int32_t {
    kDropNone = 0,
    kDropOnElement = 1,
    kDropOnCell = 2,
    kDropReorder = 3,
    kDropInsert = 4,
    kDropOnContainer = 5,
};

constexpr uint32_t kCellIndexType = 0x66764958u; // 'fvIX'

class ViewContainerPaneDD : public DragAndDropADMPane
{
public:
    ViewContainerPaneDD(wxControl* item, CMemoryController* controller, CContainerMarked* model,
                        CLayout* layout, CLayoutFillData* filler, void* userData);
    ~ViewContainerPaneDD() override;

    // --- Inherited ---
    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void TargetGained() override;
    void TargetLost() override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    void BeginDrag() override;
    void SetDropEnabled(bool enabled) override;
    bool PrepareDrag(PaneRect& dragFrame, CDataContainer* dragData, int16_t modifiers,
                     int32_t point) override;
    void DragEnter(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                   int32_t point) override;
    void DragWithin(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                    int32_t point) override;
    void DragLeave() override;
    bool CanAcceptDrag(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                       int32_t point) override;
    bool ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                     int32_t point) override;
    // The cell a drag item of a container carries ('fvIX'), or -1.
    static int32_t DraggedCellIndex(CDataContainer* item);
    // record: the ViewCellRecord of the dragged cell.
    int16_t AddItemData(CDataContainer* item, int32_t modifiers, int32_t point, void* record, int32_t value1,
                        int32_t value2) override;

    // --- Cells ---
    virtual void ReleaseDrawers();
    virtual void FillCellRecord(int32_t element, int32_t cell, int32_t modifiers, ViewCellRecord& record);
    virtual void HitTestCellRecord(int32_t contentH, int32_t contentV, int32_t cell, int32_t modifiers,
                                   ViewCellRecord& record);
    // The cell under an item-local point (v low, h high) and the insertion pair
    // when the point lies within 5 pixels of a boundary along the fill direction.
    virtual void HitTest(int32_t point, int32_t& contentH, int32_t& contentV, int32_t& cell, int32_t& before,
                         int32_t& after);
    virtual bool EditNextField(int32_t element, int32_t cell, int32_t modifiers, ViewCellRecord& record);
    virtual bool PrepareEdit(ViewCellRecord& record);
    virtual VRect GetContentRect();
    virtual VRect GetLocalContentRect();

    // --- Messages, listening off while they go out ---
    virtual void BroadcastCellSelected(int32_t cell);
    virtual void BroadcastCellDeselected(int32_t cell);
    virtual void BroadcastSelectionDelta(int32_t delta);
    virtual void BroadcastItemEdit(ViewCellRecord& record);
    virtual void BroadcastCellContext(ViewCellRecord& record);
    virtual void BroadcastCellChanged(ViewCellRecord& record);
    virtual void BroadcastHeld(int32_t cell);
    virtual void BroadcastHoldReleased(int32_t cell);
    virtual void BroadcastCellMoved(int32_t cell);
    virtual void BroadcastCellInserted(int32_t cell);
    virtual void BroadcastBecameTarget();
    virtual void BroadcastLostTarget();

    // --- Timers ---
    virtual void StartClickTimer(int32_t cell);
    virtual void AbortClickTimer();
    // The item timer procedures; tests call them in place of the clock.
    static int ClickTimerFired(wxControl* item, wxTimer* timer);
    static int EditNextTimerFired(wxControl* item, wxTimer* timer);
    virtual void EditNextFieldLater(int32_t element, int32_t cell, int32_t modifiers);
    // One step of moving to the next field; false once it is done.
    virtual bool EditNextStep();
    virtual void AbortEditTimer();

    // --- Settings ---
    virtual void CopyFrom(ViewContainerPaneDD* other);
    virtual void SetSources(CContainerMarked* model, CLayout* layout, CLayoutFillData* filler);
    virtual void SetModel(CContainerMarked* model);
    CContainerMarked* GetModel() const { return m_model; }
    virtual void SetLayout(CLayout* layout);
    CLayout* GetLayout() const { return m_layout; }
    virtual void SetFiller(CLayoutFillData* filler);
    CLayoutFillData* GetFiller() const { return m_filler; }
    // Background and cell colours keep 85 % of each channel; the others are kept as given.
    virtual void SetBackgroundColor(const _t_ADMRGBColor& color);
    virtual void SetCellColor(const _t_ADMRGBColor& color);
    virtual void SetGridColor(const _t_ADMRGBColor& color);
    virtual void SetSelectionColor(const _t_ADMRGBColor& color);
    virtual void SetContentColor(const _t_ADMRGBColor& color);
    virtual void SetSkipHiddenCells(bool skip);
    virtual void SetSkipFirstCell(bool skip);
    virtual void SetUserFieldsOnly(bool only);
    void SetEditingAllowed(bool allowed) { m_editingAllowed = allowed; }
    void SetMargins(int32_t top, int32_t left, int32_t bottom, int32_t right);
    void SetGaps(int16_t vertical, int16_t horizontal);
    void SetLeftColumn(int16_t width, int16_t gapCount);

    // --- Geometry (pixels at 72 dots per inch, scale 1; 0 for a zero cell size) ---
    virtual int32_t GetRulesHeight();
    virtual int32_t GetCellWidth();
    virtual int32_t GetCellHeight();
    virtual VRect GetRulesRect();
    virtual VRect GetBodyRect();
    virtual int32_t GetRows();
    virtual void SetRows(int32_t rows);
    virtual int32_t GetColumns();
    virtual void SetColumns(int32_t columns);
    virtual int32_t GetFirstVisibleCell();
    virtual int32_t GetVisibleCellCount();
    // The body's top-left corner, item-local.
    void GetBodyOrigin(int32_t& h, int32_t& v);
    // Row and column of a position counted from the first cell.
    void GetCellPosition(int32_t position, int32_t& row, int32_t& column);

    bool GetSingleSelection() const { return m_singleSelection; }
    void SetSingleSelection(bool on) { m_singleSelection = on; }
    bool GetKeepSelection() const { return m_keepSelection; }
    void SetKeepSelection(bool on) { m_keepSelection = on; }
    bool GetToggleMode() const { return m_toggleMode; }
    void SetToggleMode(bool on) { m_toggleMode = on; }
    uint8_t GetFillOrder() const { return m_fillOrder; }
    void SetFillOrder(uint8_t order) { m_fillOrder = order; }

    // --- Scrolling ---
    virtual void ClampScroll();
    virtual void UpdateScrollBars();
    virtual void ScrollToCell(int32_t position);
    virtual bool MakeCellVisible(int32_t cell);
    int32_t GetScrollH() const { return m_scrollH; }
    int32_t GetScrollV() const { return m_scrollV; }
    virtual bool ScrollBy(int32_t dh, int32_t dv);

    // --- Drops ---
    virtual bool MoveCells(CDataContainer* dragData, int32_t modifiers, int32_t point, int32_t before,
                           int32_t after);
    // False here: a derived view inserts.
    virtual bool InsertCells(CDataContainer* dragData, int32_t modifiers, int32_t point, int32_t before,
                             int32_t after);
    virtual bool DropOnContainer(CDataContainer* dragData, int32_t modifiers, int32_t point);
    virtual bool DropOnCell(ViewCellRecord& record, CDataContainer* item, int32_t modifiers, int32_t point);
    virtual bool DropOnElement(ViewCellRecord& record, CDataContainer* item, int32_t modifiers,
                               int32_t point);
    virtual void DragCellRecord(ViewCellRecord& record, PaneRect& dragFrame, int32_t point);
    virtual void DropHitTest(int32_t point, ViewCellRecord& record, PaneRect& element, PaneRect& cell,
                             PaneRect& marker, PaneRect& container, int32_t& before, int32_t& after);
    virtual int32_t ClassifyDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                                 ViewCellRecord& record, PaneRect& marker, int32_t& before, int32_t& after,
                                 int32_t point);
    void SetReorderAllowed(bool on);
    bool GetReorderAllowed() const { return m_reorder; }
    void SetInsertAllowed(bool on);
    bool GetInsertAllowed() const { return m_insert; }
    void SetContainerDropAllowed(bool on);
    bool GetContainerDropAllowed() const { return m_containerDrop; }
    void SetCellDropAllowed(bool on);
    bool GetCellDropAllowed() const { return m_cellDrop; }
    int32_t GetDropKind() const { return m_dropKind; }
    const PaneRect& GetMarker() const { return m_marker; }

    // --- Messages and undo ---
    virtual void RemapMessage(int32_t oldMessage, int32_t newMessage);
    const ViewContainerMessages& GetMessages() const { return m_messages; }
    virtual int16_t SaveUndoState(bool clearRedo);
    virtual void DropUndoState();
    // 0 and an empty cell-changed record when the model undid; else a beep and its code.
    virtual int16_t Undo();
    virtual int16_t Redo();
    virtual void ClearRedo();

    bool IsEditOutstanding() const { return m_editOutstanding; }
    int32_t GetAnchor() const { return m_anchor; }
    const NRGBColor* GetStoredColor(int32_t which) const; // 0 background .. 4 content

protected:
    // The BODY of the layout, or null.
    CLayoutContainer* Body() const;
    bool FillBody(int32_t cell);
    void StoreBack(int32_t cell, int32_t element);
    void Quietly(int32_t message, void* parameter);
    void SelectionStep(int32_t cell, int32_t modifiers, int32_t contentH, int32_t contentV);
    int32_t ClearSelection();
    bool IsValidCell(int32_t cell);
    void UpdateDropEnabled();
    // Init when pending; false when the item is hidden or an edit is outstanding
    // (then the paint is skipped).
    bool BeginContainerDraw(NDrawer* drawer);
    int16_t AnnounceUndo(int16_t result);
    void ShowMarker(const PaneRect& marker);
    VRect InnerRect();
    static ViewContainerPaneDD* ContainerOf(wxControl* item);

    CLytRulesContainerNDrawer* m_rulesDrawer = nullptr;
    CLytBodyContainerNDrawer* m_bodyDrawer = nullptr;
    bool m_initPending = true;
    bool m_editOutstanding = false;
    bool m_editingAllowed = true;
    bool m_userFieldsOnly = false;
    wxTimer* m_clickTimer = nullptr;
    int32_t m_clickCell = -1;
    bool m_clickFired = false;
    wxTimer* m_editTimer = nullptr;
    int32_t m_editSteps = 0;
    int32_t m_editElement = -1;
    int32_t m_editCell = -1;
    int16_t m_editModifiers = 0;
    ViewCellRecord m_editRecord;
    int32_t m_scrollH = 0;
    int32_t m_scrollV = 0;
    int32_t m_anchor = -1;
    CMemoryController* m_controller = nullptr;
    CContainerMarked* m_model = nullptr;
    CLayout* m_layout = nullptr;
    CLayoutFillData* m_filler = nullptr;
    int32_t m_marginTop = 1, m_marginLeft = 1, m_marginBottom = 1, m_marginRight = 1;
    int16_t m_gapV = 1;
    int16_t m_gapH = 1;
    int16_t m_leftColumnWidth = 0;
    int16_t m_leftColumnGaps = 0;
    int32_t m_rows = -1;
    int32_t m_columns = 1;
    uint8_t m_fillOrder = 0;
    bool m_singleSelection = true;
    bool m_keepSelection = false;
    bool m_toggleMode = false;
    // Background, cell, grid, selection, content.
    NRGBColor m_colors[5]{};
    bool m_colorSet[5]{};
    bool m_skipHidden = false;
    bool m_skipFirst = false;
    ViewContainerMessages m_messages;
    ViewCellRecord m_dragRecord;
    int32_t m_dropKind = kDropNone;
    ViewCellRecord m_dropRecord;
    PaneRect m_marker{};
    int32_t m_insertBefore = -1;
    int32_t m_insertAfter = -1;
    bool m_reorder = false;
    bool m_insert = false;
    bool m_containerDrop = false;
    bool m_cellDrop = false;
};
