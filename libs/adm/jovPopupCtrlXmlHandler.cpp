#include "adm/jovPopupCtrlXmlHandler.h"

#include "adm/jovComboCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovPopupCtrlXmlHandler, wxXmlResourceHandler);

jovPopupCtrlXmlHandler::jovPopupCtrlXmlHandler()
{
    AddWindowStyles();
}

jovPopupCtrlXmlHandler::jovPopupCtrlXmlHandler(const jovPopupCtrlXmlHandler& other)
    : wxXmlResourceHandler()
{
    m_styleNames = other.m_styleNames;
    m_styleValues = other.m_styleValues;
}

jovPopupCtrlXmlHandler& jovPopupCtrlXmlHandler::operator=(const jovPopupCtrlXmlHandler& other)
{
    if (this != &other) {
        m_styleNames = other.m_styleNames;
        m_styleValues = other.m_styleValues;
    }
    return *this;
}

jovPopupCtrlXmlHandler::~jovPopupCtrlXmlHandler() = default;

wxObject* jovPopupCtrlXmlHandler::DoCreateResource()
{
    jovComboCtrl* control = m_instance ? wxStaticCast(m_instance, jovComboCtrl) : nullptr;
    if (!control)
        control = new jovComboCtrl;
    if (GetBool(wxS("hidden"), 0))
        control->Hide();
    const wxString name = GetName();
    const long style = GetStyle(wxS("style"), 0);
    const wxSize size = GetSize();
    const wxPoint position = GetPosition();
    const int id = GetID();
    control->Create(m_parentAsWindow, id, wxString(), position, size, style | wxBORDER_NONE | wxCB_READONLY,
                    wxDefaultValidator, name);
    SetupWindow(control);
    return control;
}

bool jovPopupCtrlXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovPopupCtrl"));
}
