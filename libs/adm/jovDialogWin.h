// The class of the dialogs the dialog suite creates. It adds no data; on this
// toolkit there is no window message to filter, so it only gives the dialogs
// a class of their own.
#pragma once

#include <wx/dialog.h>

class jovDialogWin : public wxDialog
{
public:
    jovDialogWin() = default;
    ~jovDialogWin() override;
};
