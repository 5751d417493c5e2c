/*
 * Finds or makes the list that belongs to a control. The control's client object serves as the
 * cache: a list already there is returned, otherwise the control's type picks the list class and
 * the new list is stored there.
 */
#include "libs/adm/jovADMList.h"

#include "libs/adm/jovADMListDropDown.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovComboCtrl.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>

jovADMList::~jovADMList() = default;

jovADMList* AttachADMList(wxWindow* window)
{
    auto* control = dynamic_cast<wxControl*>(window);
    if (!control)
        return nullptr;
    auto* handler = static_cast<wxEvtHandler*>(control);
    if (auto* existing = dynamic_cast<jovADMList*>(handler->GetClientObject()))
        return existing;
    jovADMList* list = nullptr;
    // On this toolkit a wxComboBox is a wxChoice and is caught by the first test.
    if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        list = new jovADMListDropDown<wxChoice>(choice);
    } else if (auto* comboBox = dynamic_cast<wxComboBox*>(control)) {
        list = new jovADMListDropDown<wxComboBox>(comboBox);
    } else if (auto* combo = dynamic_cast<jovComboCtrl*>(control)) {
        // The list reaches its items through the popup, so without one every operation would find
        // no container.
        EnsureComboPopup(combo);
        list = new jovADMListDropDown<jovComboCtrl>(combo);
    } else {
        list = new jovADMListMenu(new wxMenu());
    }
    handler->SetClientObject(list);
    return list;
}
