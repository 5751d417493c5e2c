/*
 * Turns a choice in a six-place menu into a zoom message without a parameter. BuildMenu fixes the
 * places and MessageOfEntry maps them to messages, so the two have to be changed together.
 * Broadcast sends what the map gives and stays silent on 0.
 */
#include "framework/panes/PopupZoomPane.h"

#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/PreviewPane.h"

PopupZoomPane::PopupZoomPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                             int32_t disabledPicture, void* userData)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, userData, true, true),
      CCommander(GetGlobalDataController())
{
    // During construction this class's own BuildMenu runs, even for a subclass that overrides it;
    // such a subclass has to build its menu again.
    BuildMenu();
}

PopupZoomPane::~PopupZoomPane() = default;

ItemPane* PopupZoomPane::Clone()
{
    auto* pane =
        new PopupZoomPane(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture, nullptr);
    pane->CopyValues(this);
    return pane;
}

int32_t PopupZoomPane::MessageOfEntry(int32_t index)
{
    switch (index) {
    case 0:
        return kPreviewFit;
    case 1:
        return kPreviewActualPixels;
    case 2:
        return kPreviewPrintSize;
    case 4:
        return kPreviewZoomIn;
    case 5:
        return kPreviewZoomOut;
    default:
        return 0;
    }
}

void PopupZoomPane::Broadcast(int32_t index)
{
    // Index 4 gives 18005, which is sent; index 3, the separator, gives 0 and is dropped.
    if (const int32_t message = MessageOfEntry(index))
        BroadcastQuietly(message, nullptr);
}

void PopupZoomPane::BuildMenu()
{
    // The preview's own context menu offers the same entries with the same texts.
    ClearPopupEntries(m_item);
    // The list is emptied first, so a repeated call does not double the entries.
    InsertPopupEntryFromResource(m_item, PreviewPane::kMenuFit, 0, nullptr, 0);
    InsertPopupEntryFromResource(m_item, PreviewPane::kMenuActualPixels, 1, nullptr, 0);
    InsertPopupEntryFromResource(m_item, PreviewPane::kMenuPrintSize, 2, nullptr, 0);
    InsertPopupSeparator(m_item, 3);
    InsertPopupEntryFromResource(m_item, PreviewPane::kMenuZoomIn, 4, nullptr, 0);
    InsertPopupEntryFromResource(m_item, PreviewPane::kMenuZoomOut, 5, nullptr, 0);
}
