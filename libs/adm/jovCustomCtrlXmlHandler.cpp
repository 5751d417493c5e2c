#include "adm/jovCustomCtrlXmlHandler.h"

#include "adm/jovCustomCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovCustomCtrlXmlHandler, wxXmlResourceHandler);

jovCustomCtrlXmlHandler::jovCustomCtrlXmlHandler()
{
    AddWindowStyles();
}

jovCustomCtrlXmlHandler::jovCustomCtrlXmlHandler(const jovCustomCtrlXmlHandler& other)
    : wxXmlResourceHandler()
{
    m_styleNames = other.m_styleNames;
    m_styleValues = other.m_styleValues;
}

jovCustomCtrlXmlHandler& jovCustomCtrlXmlHandler::operator=(const jovCustomCtrlXmlHandler& other)
{
    if (this != &other) {
        m_styleNames = other.m_styleNames;
        m_styleValues = other.m_styleValues;
    }
    return *this;
}

jovCustomCtrlXmlHandler::~jovCustomCtrlXmlHandler() = default;

wxObject* jovCustomCtrlXmlHandler::DoCreateResource()
{
    jovCustomCtrl* control = m_instance ? wxStaticCast(m_instance, jovCustomCtrl) : nullptr;
    if (!control)
        control = new jovCustomCtrl;
    if (GetBool(wxS("hidden"), 0))
        control->Hide();
    const wxString name = GetName();
    const long style = GetStyle(wxS("style"), 0);
    const wxSize size = GetSize();
    const wxPoint position = GetPosition();
    const int id = GetID();
    control->Create(m_parentAsWindow, id, position, size, style | wxBORDER_NONE, wxDefaultValidator, name);
    SetupWindow(control);
    return control;
}

bool jovCustomCtrlXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovCustomCtrl"));
}
