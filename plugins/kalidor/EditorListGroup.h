#pragma once
// What the two list groups of the separation editor share: a list, its vertical scroll
// bar at its right and the buttons under it, moved, sized, shown and hidden as one pane.
// Growing the group grows the list; the scroll bar follows the list's right edge and
// grows with its height; the buttons follow its bottom edge. The in-place editors are
// never moved: they go to the cell they edit.

#include "framework/panes/ItemPane.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class ScrollBarVPane;
class wxControl;

class EditorListGroup : public ItemPane
{
public:
    explicit EditorListGroup(CMemoryController* controller);
    ~EditorListGroup() override;

    ItemPane* Clone() override { return nullptr; }
    // The union of the list's, the scroll bar's and the buttons' bounds.
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    // The list goes to the point; the others move as far as it did.
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override { return m_visible; }

protected:
    // The list's scroll bar on the item, obeying the list's vertical scroll codes.
    static std::unique_ptr<ScrollBarVPane> NewScrollBar(wxControl* item, int32_t scrollFirst);
    // Every member hears the list and the list hears every member.
    static void JoinWithList(CBroadcaster& list, CListener& listListener,
                             std::initializer_list<std::pair<CBroadcaster*, CListener*>> members);
    // The members the geometry acts on (not owned here), list first.
    void SetMembers(ItemPane* list, ItemPane* scrollBar, std::vector<ItemPane*> buttons);

private:
    std::vector<ItemPane*> Members() const;

    ItemPane* m_list = nullptr;
    ItemPane* m_scrollBar = nullptr;
    std::vector<ItemPane*> m_buttons;
    bool m_visible = true;
};
