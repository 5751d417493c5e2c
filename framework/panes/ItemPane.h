#pragma once
// The abstract pane: geometry, visibility, the group pane that holds it and the
// target chain, and at the same time a broadcaster and a listener of the
// numbered pane messages (PaneMessages.h).

#include "framework/panes/PaneMessages.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <cstdint>

class ItemPane : public CBroadcaster, public CListener
{
public:
    explicit ItemPane(CMemoryController* controller);
    ~ItemPane() override;

    virtual ItemPane* Clone() = 0;
    virtual void GetBounds(PaneRect& bounds) = 0;
    // Asked by a splitter how wide the pane is willing to be: the proposed width and
    // height come in and may be changed; the available room is given. The base pane
    // takes any proposal as it is.
    virtual void FitWidth(int32_t& width, int32_t& height, int32_t availableWidth, int32_t availableHeight);
    virtual void MoveBy(int32_t dh, int32_t dv) = 0;
    virtual void ResizeBy(int32_t dw, int32_t dh) = 0;
    virtual void MoveTo(int32_t h, int32_t v) = 0;
    virtual void SizeTo(int32_t width, int32_t height) = 0;
    virtual void Show(bool show) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() = 0;
    virtual void SetSuperPane(ItemPane* pane);
    virtual ItemPane* GetSuperPane();
    // The target is held by the topmost group pane; without a super pane there is
    // none: setting does nothing, the target is null and every pane counts as it.
    virtual void SetTarget(ItemPane* pane);
    virtual ItemPane* GetTarget();
    virtual bool IsTarget(ItemPane* pane);

    // 18101 moves and 18102 resizes by the PanePoint of the param.
    void ListenToMessage(int32_t message, void* parameter) override;
    // Moves (moveMessage) or resizes (resizeMessage) by the PanePoint of the param;
    // true when the message was either, whether or not a param came with it.
    bool FollowGeometryMessage(int32_t message, const void* parameter, int32_t moveMessage,
                               int32_t resizeMessage);

    // Broadcasts with this pane's own listening off, so that a message its owner
    // relays back to it during the broadcast is not taken in again.
    void BroadcastQuietly(int32_t message, void* parameter);

protected:
    ItemPane* m_superPane = nullptr;
};
