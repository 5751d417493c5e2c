// A dialog-manager list: the choices of a pop-up item or of a pop-up menu. A
// list is the client object of its control and is deleted with it; a menu
// list made by the basic suite belongs to its caller.
#pragma once

#include "libs/adm/ADMExport.h"

#include <cstdint>
#include <wx/clntdata.h>

class jovADMEntry;
class wxWindow;

class JOVADM_API jovADMList : public wxClientData
{
public:
    ~jovADMList() override;
    virtual jovADMEntry* InsertEntry(int32_t index) = 0;
    virtual void RemoveEntry(int32_t index) = 0;
    virtual jovADMEntry* IndexEntry(int32_t index) = 0;
    // Case is ignored; the text is a dialog-manager text (it may name its encoding).
    virtual jovADMEntry* FindEntry(const char* text) = 0;
    virtual jovADMEntry* GetActiveEntry() = 0;
    virtual int32_t NumberOfEntries() = 0;
};

// The list of a control, made on first use and kept as the control's client
// object: a drop-down list over a wxChoice, a wxComboBox or a jovComboCtrl
// (whose popup is made first), a menu list over a new pop-up menu for any
// other control; null for a window that is not a control.
JOVADM_API jovADMList* AttachADMList(wxWindow* window);
