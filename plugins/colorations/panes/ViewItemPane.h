#pragma once
// One filled layout in a dialog item: the layout's body, its fields filled from record 0
// of a filler, painted by the plug-in's body-item drawer at the panel resolution and
// scrolled through the scroll-bar messages. A double-click on a text field asks the in-place editor to open
// (with user fields only, only on fields of the user scopes), a right-click reports the item under the
// pointer, a press held for 240 ms is reported, and an editor's answer is written into the layout item and
// through the filler into the record; a Tab answer moves on to the next editable field, scrolled into view
// first. It speaks the list view's protocol with the in-place editors (the cell record, 18204, 18075, 18076).
//
// The layout and the filler are the owner's and must outlive the pane or be replaced.

#include "framework/layout/ViewCellRecord.h"
#include "framework/panes/ItemADMPane.h"
#include "libs/adm/ADMTypes.h"
#include "libs/utilities/NRGBColor.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/colorations/core/CLytBodyItemNDrawer.h"

#include <cstdint>
#include <memory>

class CLayout;
class CLayoutContainer;
class CLayoutFillData;
class CMemoryController;
class wxTimer;

// The pane's message numbers in their order, each renumberable (ReplaceMessage).
struct ViewItemMessages
{
    int32_t moveBy = 18101; // obeyed: packed point
    int32_t growBy = 18102;
    int32_t scrollH = 18020; // sent after each scroll and obeyed: 32-bit position
    int32_t minH = 18022;    // sent: 32-bit scroll bar minimum, maximum, page, step
    int32_t maxH = 18024;
    int32_t pageH = 18026;
    int32_t stepH = 18028;
    int32_t scrollV = 18021;
    int32_t minV = 18023;
    int32_t maxV = 18025;
    int32_t pageV = 18027;
    int32_t stepV = 18029;
    int32_t layoutChanged = 18209; // CLayout*
    int32_t editRequest = 18204;   // ViewCellRecord*
    int32_t itemContext = 18205;   // ViewCellRecord*
    int32_t itemChanged = 18075;   // ViewCellRecord*; obeyed: an editor's answer, then sent on
    int32_t endEdit = 18076;       // null
    int32_t holdStarted = 0;       // null
    int32_t holdEnded = 0;         // null
};
static_assert(sizeof(ViewItemMessages) == 19 * 4);

class ViewItemPane : public ItemADMPane
{
public:
    // Fills the body from record 0 when both layout and filler are given.
    ViewItemPane(wxControl* item, CMemoryController* controller, CLayout* layout, CLayoutFillData* filler,
                 void* userData);
    ~ViewItemPane() override;

    // The background rule: each 16-bit channel keeps 85 % (c - c * 15 / 100).
    static uint16_t ShadeBackgroundComponent(uint16_t component);

    // --- Inherited ---
    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // --- Items of the body ---
    virtual void DeletePainter();
    // The item's info (its rectangle at 72 dots per inch, scale 1); the index, or -1
    // without a layout, a body or the item.
    virtual int32_t GetItemInfo(int32_t index, LayoutChildInfo& info);
    // The first item whose box holds the layout point (h, v); -1 for none.
    virtual int32_t FindItemAt(int32_t h, int32_t v, LayoutChildInfo& info);
    virtual int32_t FillEditRecordForItem(int32_t index, int32_t modifiers, ViewCellRecord& record);
    // For a layout point: the cell rectangle shifted by whole extents when the point
    // lies beyond the layout.
    virtual int32_t FillEditRecordAt(int32_t x, int32_t y, int32_t modifiers, ViewCellRecord& record);
    // The next text field after from, wrapping, each index at most once: with user
    // fields only, fields of the user scopes and names without a scope.
    virtual bool FindNextField(int32_t from, int32_t modifiers, ViewCellRecord& record);
    // The item's current value into the record; false without layout or filler.
    virtual bool PrepareEditRecord(ViewCellRecord& record);
    virtual VRect GetContentRect();
    virtual VRect GetContentRectLocal();
    virtual void StartEdit(ViewCellRecord& record);
    virtual void ReportItem(ViewCellRecord& record);
    virtual void ReportEdit(ViewCellRecord& record);
    virtual void ReportHoldStarted();
    virtual void ReportHoldEnded();

    // --- Timers; tests call the procedures in place of the clock ---
    virtual void StartHoldTimer();
    virtual void StopHoldTimer();
    virtual void StartNextFieldTimer(int32_t from, int32_t modifiers);
    virtual void StopNextFieldTimer();
    static int HoldTimerFired(wxControl* item, wxTimer* timer);
    static int NextFieldTimerFired(wxControl* item, wxTimer* timer);
    // One tick of the next-field timer; false once it is done.
    virtual bool NextFieldStep();
    bool IsHoldTimerRunning() const { return m_holdTimer != nullptr; }
    bool IsNextFieldTimerRunning() const { return m_nextFieldTimer != nullptr; }

    // --- Settings ---
    virtual void ColourFieldsOfLayout();
    virtual void ColourFields(CLayoutContainer* container);
    virtual void CopySettings(ViewItemPane* source);
    virtual void SetLayout(CLayout* layout, CLayoutFillData* filler);
    virtual void SetLayoutOnly(CLayout* layout);
    CLayout* GetLayout() const { return m_layout; }
    // Stored and invalidated; no refill.
    virtual void SetFiller(CLayoutFillData* filler);
    CLayoutFillData* GetFiller() const { return m_filler; }
    virtual void SetBackgroundColor(const _t_ADMRGBColor& color);
    virtual void SetFieldTextColor(const _t_ADMRGBColor& color);
    // The painter's colours take effect at the next Init.
    virtual void SetBodyColor(const _t_ADMRGBColor& color);
    virtual void SetItemTextColor(const _t_ADMRGBColor& color);
    virtual void SetUserFieldsOnly(bool only) { m_userFieldsOnly = only; }
    virtual void SetEditingAllowed(bool allowed) { m_editingAllowed = allowed; }
    virtual void SetColourFields(bool colour) { m_colourFields = colour; }
    void SetInsets(int32_t top, int32_t left, int32_t bottom, int32_t right);
    void SetExtentMargins(int16_t vertical, int16_t horizontal);
    const NRGBColor* GetBackgroundColor() const { return m_backgroundSet ? &m_background : nullptr; }
    const NRGBColor& GetFieldTextColor() const { return m_fieldTextColor; }
    const CLytBodyItemNDrawer* GetPainter() const { return m_painter.get(); }
    bool IsEditing() const { return m_editing; }

    // --- Geometry and scrolling (pixels at 72 dots per inch, scale 1) ---
    // The body's width plus the horizontal extent margin; 0 without a layout.
    virtual int32_t GetExtentWidth();
    virtual int32_t GetExtentHeight();
    // (0, 0) to the local size less 2 on both axes.
    virtual VRect GetViewRect();
    virtual void ClampScroll();
    virtual void UpdateScrollBars();
    // False when the item (grown by 4 pixels across and 3 down) is already in view.
    virtual bool ScrollItemIntoView(int32_t index);
    int32_t GetScrollH() const { return m_scrollH; }
    int32_t GetScrollV() const { return m_scrollV; }
    // Unclamped; false and nothing sent for (0, 0).
    virtual bool ScrollBy(int32_t dh, int32_t dv);

    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);
    const ViewItemMessages& GetMessages() const { return m_messages; }

protected:
    CLayoutContainer* Body() const;
    bool FillBody(int32_t record);
    // The record's head: the item's bounds, record 0, the modifiers, the cell at (left,
    // top) with the extent's size, the body filled and no item yet.
    void BeginEditRecord(ViewCellRecord& record, int32_t modifiers, int64_t cellLeft, int64_t cellTop);
    void Quietly(int32_t message, void* parameter);
    void CommitEdit(ViewCellRecord& record);
    static ViewItemPane* PaneOf(wxControl* item);

private:
    bool m_needsInit = true;
    bool m_editing = false;
    bool m_editingAllowed = true;
    bool m_userFieldsOnly = false;
    wxTimer* m_holdTimer = nullptr;
    bool m_holdFired = false;
    wxTimer* m_nextFieldTimer = nullptr;
    int32_t m_nextFieldStep = 0;
    int32_t m_nextFieldFrom = -1;
    int32_t m_nextFieldModifiers = 0;
    ViewCellRecord m_editRecord;
    int32_t m_scrollH = 0;
    int32_t m_scrollV = 0;
    CMemoryController* m_controller;
    CLayout* m_layout;
    CLayoutFillData* m_filler;
    std::unique_ptr<CLytBodyItemNDrawer> m_painter;
    int32_t m_insetTop = 1, m_insetLeft = 1, m_insetBottom = 1, m_insetRight = 1;
    int16_t m_extentMarginV = 1, m_extentMarginH = 1;
    NRGBColor m_background{};
    bool m_backgroundSet = false;
    NRGBColor m_bodyColor{};
    bool m_bodyColorSet = false;
    NRGBColor m_itemTextColor{};
    bool m_itemTextColorSet = false;
    bool m_colourFields = false;
    NRGBColor m_fieldTextColor{0x8000, 0x8000, 0x8000};
    ViewItemMessages m_messages;
};
