/*
 * Turns a right-button release into a choice of colour space. Track finds the menu position,
 * ChooseSpace builds the menu from kSpaceMenu and stores the choice with SetComposition, and the
 * replaceable m_show function displays it. Entry numbers double as table indexes, so the table and
 * the menu must keep the same order.
 */
#include "plugins/colorations/panes/ColorationsTextColorValuePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/StdContextualPopup.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <wx/dialog.h>

int32_t ColorationsTextColorValuePane::EntryOfSpace(int16_t space)
{
    // The separator's slot also holds space 0, so without the skip a search for 0 would return
    // entry 1 instead of entry 3.
    for (int32_t entry = 0; entry < kEntries; ++entry)
        if (entry != kSeparator && kSpaceMenu[size_t(entry)].space == space)
            return entry;
    return -1;
}

ColorationsTextColorValuePane::ColorationsTextColorValuePane(wxControl* item, void* userData)
    : StaticTextColorValuePane(item, userData)
{
    if (m_item)
        sADMItem.SetMask(m_item, -1);
    m_show = [](StdContextualPopup& menu, int32_t h, int32_t v) { return menu.Display(h, v); };
}

ColorationsTextColorValuePane::~ColorationsTextColorValuePane() = default;

bool ColorationsTextColorValuePane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    if (m_item && trackers.GetAction(tracker) == kADMRightButtonUpAction) {
        sADMBasic.SetCursor(m_item, sADMItem.GetPluginRef(m_item), "Photoshop Cursor Arrow", "", 0, 0);
        _t_ADMPoint at{};
        trackers.GetPoint(tracker, &at);
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(m_item, &bounds);
        // The item's origin is added to the tracker's point: a click at (5, 3) in an item at (100,
        // 40) opens the menu at (105, 43).
        ChooseSpace(at.h + bounds.left, at.v + bounds.top);
    }
    return StaticTextColorValuePane::Track(tracker);
}

void ColorationsTextColorValuePane::ChooseSpace(int32_t h, int32_t v)
{
    StdContextualPopup menu(sADMItem.GetDialog(m_item));
    for (int32_t entry = 0; entry < kEntries; ++entry) {
        if (entry == kSeparator)
            menu.InsertSeparator(entry);
        else
            menu.InsertEntryFromString(kSpaceMenu[size_t(entry)].text, entry, nullptr, 0);
    }
    const int32_t current = EntryOfSpace(GetComposition());
    if (current >= 0)
        menu.CheckEntry(current);
    const int32_t chosen = m_show ? m_show(menu, h, v) : -1;
    menu.DestroyMenu();
    // Drops -1, the separator and anything beyond the table before the value is used as an index.
    if (chosen >= 0 && chosen < kEntries && chosen != kSeparator)
        SetComposition(kSpaceMenu[size_t(chosen)].space);
    sADMItem.Invalidate(m_item);
}
