/*
 * Applies the panel's font and colours through the dialog manager. StyleDialogItems sets the
 * dialog's own font, then walks the items until GetNextItem answers null and hands each to
 * StyleDialogItem; the dialog background and separator lines take calls of their own.
 */
#include "framework/panes/PanelDialogLook.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"

#include <cstring>

namespace {

constexpr int32_t kDialogFont = 2;
constexpr uint32_t kPanelTextColor = 29;
constexpr uint32_t kPanelBackground = 1;
constexpr uint32_t kPanelLine = 14;

} // namespace

void StyleDialogItem(wxControl* item)
{
    if (!item)
        return;
    sADMItem.SetFont(item, ADMFont(kDialogFont));
    // The font is set by now, so a text field has it too and leaves before the colours; an item
    // without a type name is coloured like the others.
    const char* type = sADMItem.GetItemType(item);
    if (type && std::strcmp(type, "ADM Text Edit Type") == 0)
        return;
    sADMItem.SetItemForegroundColour(item, *GetPanelColor(kPanelTextColor));
    sADMItem.SetItemBackgroundColour(item, *GetPanelColor(kPanelBackground));
}

void StyleDialogItems(wxDialog* dialog)
{
    sADMDialog.SetFont(dialog, kDialogFont);
    for (wxControl* item = sADMDialog.GetItem(dialog, 1); item; item = sADMDialog.GetNextItem(dialog, item))
        StyleDialogItem(item);
}

void SetPanelBackground(wxDialog* dialog)
{
    sADMDialog.SetDialogBackgroundColour(dialog, *GetPanelColor(kPanelBackground));
}

void StyleSeparatorLine(wxControl* item)
{
    if (item)
        sADMItem.SetItemBackgroundColour(item, *GetPanelColor(kPanelLine));
}
