#pragma once
// Several dialog items handled as one pane: member panes and plain item ids (items
// without a pane of their own), optionally a hidden frame item that stands for the
// group's extent. The outermost group of a pane hierarchy keeps the dialog's target.
// The group owns its two lists, never the member panes.

#include "framework/panes/ItemPane.h"

#include <cstdint>
#include <memory>

class BaseADMDialog;
class CList;

class GroupPane : public ItemPane
{
public:
    explicit GroupPane(BaseADMDialog* dialog);
    // The frame item joins the plain items and is hidden at once.
    GroupPane(BaseADMDialog* dialog, int32_t frameItemID);
    ~GroupPane() override;

    ItemPane* Clone() override;
    // The frame item's bounds; without one the union of the visible members (all
    // zeros when none is visible).
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    // Every member takes the same size.
    void SizeTo(int32_t width, int32_t height) override;
    // The frame item stays hidden.
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override;
    void SetTarget(ItemPane* pane) override;
    ItemPane* GetTarget() override;
    bool IsTarget(ItemPane* pane) override;

    virtual void Init(BaseADMDialog* dialog, int32_t frameItemID);
    virtual void DeleteLists();
    virtual void AddPane(ItemPane* pane);
    virtual void AddItemID(int32_t id);
    // The pane no longer points at the group, nor is it the target any more.
    virtual void RemovePane(ItemPane* pane);
    virtual void RemoveItemID(int32_t id);
    virtual void RefreshBounds();

    // Passes every message on to each member that listens; handles none itself.
    void ListenToMessage(int32_t message, void* parameter) override;

    int32_t CountPanes() const;
    ItemPane* GetPane(int32_t index) const;
    int32_t CountItemIDs() const;
    int32_t GetItemID(int32_t index) const;

private:
    template <typename F> void ForEachPane(F&& f);
    template <typename F> void ForEachItem(F&& f);

    BaseADMDialog* m_dialog = nullptr;
    int32_t m_frameItemID = -1;
    bool m_visible = true;
    std::unique_ptr<CList> m_panes;
    std::unique_ptr<CList> m_itemIDs;
    ItemPane* m_target = nullptr;
};
