#pragma once
// A view container with a column of check boxes left of the cells, one per row,
// that toggles the check mark (kind 2) of the model's entries independently of
// the selection: a click toggles a row, dragging down the column paints the same
// state onto every row crossed, and Alt-click makes one cell the only checked one.

#include "framework/panes/ViewContainerPaneDD.h"

class CPICheckViewContainerDrawerGW;

class ViewContainerCheckPaneDD : public ViewContainerPaneDD
{
public:
    ViewContainerCheckPaneDD(wxControl* item, CMemoryController* controller, CContainerMarked* model,
                             CLayout* layout, CLayoutFillData* filler, int32_t checkKind, void* userData);
    ~ViewContainerCheckPaneDD() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void RemapMessage(int32_t oldMessage, int32_t newMessage) override;

    virtual void ReleaseCheckDrawer();
    virtual void BroadcastChecked(int32_t row);
    virtual void BroadcastUnchecked(int32_t row);
    virtual void CopyFrom(ViewContainerCheckPaneDD* other);

    int32_t GetCheckedMessage() const { return m_checkedMessage; }
    int32_t GetUncheckedMessage() const { return m_uncheckedMessage; }

private:
    // The model index of the column row under an item-local point, or -1.
    int32_t ColumnRow(int32_t h, int32_t v);
    void SetChecked(int32_t row, bool checked);

    bool m_pendingCheck = false;
    int32_t m_checkKind = 0;
    int32_t m_checkWidth = 22;
    CPICheckViewContainerDrawerGW* m_checkDrawer = nullptr;
    int32_t m_checkedMessage = 18206;
    int32_t m_uncheckedMessage = 18207;
};
