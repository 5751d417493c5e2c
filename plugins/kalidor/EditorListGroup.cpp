/*
 * Lets a list, its scroll bar and its buttons be treated as one pane by passing each geometry or
 * visibility call on to the members. SetMembers has to come first, because until then the group is
 * empty and its bounds are a zero rectangle. Members filters out absent panes, and most of the
 * loops run over its result.
 */
#include "plugins/kalidor/EditorListGroup.h"

#include "framework/panes/ScrollBarVPane.h"

#include <algorithm>

EditorListGroup::EditorListGroup(CMemoryController* controller) : ItemPane(controller) {}

std::unique_ptr<ScrollBarVPane> EditorListGroup::NewScrollBar(wxControl* item, int32_t scrollFirst)
{
    auto bar = std::make_unique<ScrollBarVPane>(item, nullptr);
    // The list's vertical codes are the odd ones from its first scroll code.
    for (int32_t i = 1; i < 10; i += 2)
        bar->ChangeMessage(18020 + i, scrollFirst + i);
    return bar;
}

void EditorListGroup::JoinWithList(CBroadcaster& list, CListener& listListener,
                                   std::initializer_list<std::pair<CBroadcaster*, CListener*>> members)
{
    for (const auto& [broadcaster, listener] : members) {
        list.AddListener(listener);
        broadcaster->AddListener(&listListener);
    }
}

EditorListGroup::~EditorListGroup() = default;

void EditorListGroup::SetMembers(ItemPane* list, ItemPane* scrollBar, std::vector<ItemPane*> buttons)
{
    m_list = list;
    m_scrollBar = scrollBar;
    m_buttons = std::move(buttons);
}

// Leaves out null panes, so callers can use each pointer without a check.
std::vector<ItemPane*> EditorListGroup::Members() const
{
    std::vector<ItemPane*> members{m_list, m_scrollBar};
    members.insert(members.end(), m_buttons.begin(), m_buttons.end());
    members.erase(std::remove(members.begin(), members.end(), nullptr), members.end());
    return members;
}

void EditorListGroup::GetBounds(PaneRect& bounds)
{
    // Tells the union that bounds holds nothing yet; otherwise the empty rectangle at the origin
    // would be counted in.
    bool first = true;
    bounds = PaneRect{};
    for (ItemPane* pane : Members()) {
        PaneRect r{};
        pane->GetBounds(r);
        UnitePaneRect(bounds, r, first);
    }
}

void EditorListGroup::MoveBy(int32_t dh, int32_t dv)
{
    for (ItemPane* pane : Members())
        pane->MoveBy(dh, dv);
}

// With dw = 20 and dh = 10 the list grows by both, the bar grows by 10 and moves right by 20, and
// the buttons move down by 10.
void EditorListGroup::ResizeBy(int32_t dw, int32_t dh)
{
    if (m_list)
        m_list->ResizeBy(dw, dh);
    if (m_scrollBar) {
        m_scrollBar->ResizeBy(0, dh);
        m_scrollBar->MoveBy(dw, 0);
    }
    for (ItemPane* button : m_buttons)
        if (button)
            button->MoveBy(0, dh);
}

void EditorListGroup::MoveTo(int32_t h, int32_t v)
{
    if (!m_list)
        return;
    PaneRect before{};
    m_list->GetBounds(before);
    m_list->MoveTo(h, v);
    PaneRect after{};
    m_list->GetBounds(after);
    // Measures how far the list really went instead of trusting the requested point, so the
    // members keep their distances.
    const int32_t dh = after.left - before.left, dv = after.top - before.top;
    for (ItemPane* pane : Members())
        if (pane != m_list)
            pane->MoveBy(dh, dv);
}

void EditorListGroup::SizeTo(int32_t width, int32_t height)
{
    PaneRect bounds{};
    GetBounds(bounds);
    // Turns a target size into a difference: a union of 200 by 300 asked to be 220 by 310 gives
    // ResizeBy(20, 10).
    ResizeBy(width - (bounds.right - bounds.left), height - (bounds.bottom - bounds.top));
}

void EditorListGroup::Show(bool show)
{
    for (ItemPane* pane : Members())
        pane->Show(show);
    m_visible = show;
}

void EditorListGroup::Hide()
{
    Show(false);
}
