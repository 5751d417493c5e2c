#pragma once
// The channel list of the coverage dialog: one layout row per channel entry (thumbnail,
// name, ink amount, covered area) on the list item and its vertical scroll bar beside
// it; the list hears the scroll bar and the scroll bar the list. Growing the group
// grows the list (the scroll bar follows its right edge and height) and broadcasts the
// list's vertical position (18021) to the group's listeners. Clicks, drags and edits
// are the list container's own.

#include "framework/panes/GroupPane.h"
#include "framework/panes/ViewContainerPaneDD.h"

#include <cstdint>
#include <memory>

class CContainerMarked;
class CLayout;
class CLayoutFillData;
class CMemoryController;
class ScrollBarVPane;

// The list of entries: its filler reads the entry vector of the marked view (which has
// no list of its own for the container to hand over).
class ChnlViewContainerPane : public ViewContainerPaneDD
{
public:
    using ViewContainerPaneDD::ViewContainerPaneDD;
    void SetModel(CContainerMarked* model) override;
    void SetSources(CContainerMarked* model, CLayout* layout, CLayoutFillData* filler) override;

private:
    void PointFillerAtEntries();
};

class ChnlViewListGroup : public GroupPane
{
public:
    struct Record
    {
        int32_t listItem = 9;
        CMemoryController* controller = nullptr;
        CContainerMarked* marks = nullptr;
        CLayout* layout = nullptr;
        CLayoutFillData* filler = nullptr;
    };
    static constexpr int32_t kScrolledV = 18021;

    ChnlViewListGroup(BaseADMDialog* dialog, const Record& record, int32_t scrollBarItem);
    ~ChnlViewListGroup() override;

    void ResizeBy(int32_t dw, int32_t dh) override;
    ChnlViewContainerPane* GetList() const { return m_list.get(); }
    ScrollBarVPane* GetScrollBar() const { return m_scrollBar.get(); }

private:
    std::unique_ptr<ChnlViewContainerPane> m_list;
    std::unique_ptr<ScrollBarVPane> m_scrollBar;
};
