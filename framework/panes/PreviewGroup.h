#pragma once
// The preview groups of the page set-up, coloration and 3D-preview dialogs: a document
// preview with its two scroll bars, zoom field, two rulers and their origin box, held as
// one group pane (the members are in the group's pane list, so moving, showing, hiding
// and message forwarding reach them). The group owns the members, keeps them glued to
// the preview when resized, gives the rulers' band to the preview and takes it back, and
// clones itself over copies of its items. PreviewGroup2 adds a zoom popup between the
// zoom field and the horizontal bar; PreviewGroup3 the zoom popup and a progress bar.
//
// The members are made and linked as PreviewSPRGroup makes and links them
// (PreviewPaneSet); the arrangement differs: this group places the bar row from the
// preview's rectangle instead of moving it by the change.

#include "framework/panes/GroupPane.h"
#include "framework/panes/PreviewPaneSet.h"

#include <cstdint>

class BaseADMDialog;
class PopupZoomPane;
class ProgressBarPlusPane;

class PreviewGroup : public GroupPane
{
public:
    // Makes the seven members in order and links them. A member that fails deletes what
    // was made and the exception goes on.
    PreviewGroup(BaseADMDialog* dialog, const PreviewItems& items, const PreviewArguments& preview);
    // An empty group on the dialog, for Clone.
    explicit PreviewGroup(BaseADMDialog* dialog);
    ~PreviewGroup() override;
    PreviewGroup(const PreviewGroup&) = delete;
    PreviewGroup& operator=(const PreviewGroup&) = delete;

    // A group of the same class over copies of the items, linked among themselves.
    ItemPane* Clone() override;
    // Resizes the preview by the change and arranges the others around it.
    void ResizeBy(int32_t dw, int32_t dh) override;
    // Resizes by the difference between the size asked and the group's bounds.
    void SizeTo(int32_t width, int32_t height) override;
    // 18101 moves and 18102 resizes the whole group by the packed point of the param;
    // every other message goes to the members that listen.
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void LinkMembers();
    // Clones each member into the target's member of the same name and pane list.
    virtual void CopyMembersTo(PreviewGroup* target);
    virtual PreviewPane* GetPreviewPane();
    // With true the preview gives the rulers' band back and they show; with false as
    // HideRulers. Asked for what already holds, nothing changes.
    virtual void ShowRulers(bool show);
    virtual void HideRulers();

    const PreviewPaneSet& GetMembers() const { return m_members; }
    BaseADMDialog* GetOwningDialog() const { return m_owningDialog; }

protected:
    // Adds the present members to the pane list in the order they are made.
    void AddMembers();
    // Resizes the preview and the rulers (steps shared by every group) and returns the
    // preview's new bounds.
    PaneRect ResizePreviewAndRulers(int32_t dw, int32_t dh);
    // The bar row under the preview rectangle p: the zoom field at its left, then, when
    // given, the zoom popup and the progress bar, then the horizontal bar to the right
    // edge; the vertical bar right of p. With a popup the row and the vertical bar overlap
    // the preview's last row and column by a pixel.
    void ArrangeBarRow(const PaneRect& p, ItemPane* popup, ItemPane* progress);

    BaseADMDialog* m_owningDialog;
    PreviewPaneSet m_members;
};

// The zoom popup's item and pictures (normal, pressed, disabled).
struct ZoomPopupRecord
{
    wxControl* item;
    int32_t normalPicture;
    int32_t pressedPicture;
    int32_t disabledPicture;
};

class PreviewGroup2 : public PreviewGroup
{
public:
    PreviewGroup2(BaseADMDialog* dialog, const PreviewItems& items, const ZoomPopupRecord& popup,
                  const PreviewArguments& preview);
    explicit PreviewGroup2(BaseADMDialog* dialog);
    ~PreviewGroup2() override;

    ItemPane* Clone() override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void LinkMembers() override;
    void CopyMembersTo(PreviewGroup* target) override;

    PopupZoomPane* GetZoomPopup() const { return m_zoomPopup; }

private:
    PopupZoomPane* m_zoomPopup = nullptr;
};

class PreviewGroup3 : public PreviewGroup
{
public:
    PreviewGroup3(BaseADMDialog* dialog, const PreviewItems& items, wxControl* progressItem,
                  const ZoomPopupRecord& popup, const PreviewArguments& preview);
    explicit PreviewGroup3(BaseADMDialog* dialog);
    ~PreviewGroup3() override;

    ItemPane* Clone() override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void LinkMembers() override;
    void CopyMembersTo(PreviewGroup* target) override;

    PopupZoomPane* GetZoomPopup() const { return m_zoomPopup; }
    ProgressBarPlusPane* GetProgressBar() const { return m_progressBar; }

private:
    PopupZoomPane* m_zoomPopup = nullptr;
    ProgressBarPlusPane* m_progressBar = nullptr;
};
