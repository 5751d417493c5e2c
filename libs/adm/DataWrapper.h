// The user data of every event binding the dialog suite makes: the handlers
// find their dialog through it. The toolkit deletes it with the binding.
#pragma once

#include <wx/object.h>

class wxDialog;

class DataWrapper : public wxObject
{
public:
    explicit DataWrapper(wxDialog* dialog) : m_dialog(dialog) {}
    ~DataWrapper() override;

    wxDialog* m_dialog;
    void* m_data = nullptr; // always null
};
