#include "adm/jovTabCtrlXmlHandler.h"

#include "adm/jovTabCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovTabCtrlXmlHandler, wxXmlResourceHandler);

jovTabCtrlXmlHandler::jovTabCtrlXmlHandler()
{
    AddWindowStyles();
}

jovTabCtrlXmlHandler::jovTabCtrlXmlHandler(const jovTabCtrlXmlHandler& other)
    : wxXmlResourceHandler()
{
    m_styleNames = other.m_styleNames;
    m_styleValues = other.m_styleValues;
}

jovTabCtrlXmlHandler& jovTabCtrlXmlHandler::operator=(const jovTabCtrlXmlHandler& other)
{
    if (this != &other) {
        m_styleNames = other.m_styleNames;
        m_styleValues = other.m_styleValues;
    }
    return *this;
}

jovTabCtrlXmlHandler::~jovTabCtrlXmlHandler() = default;

wxObject* jovTabCtrlXmlHandler::DoCreateResource()
{
    jovTabCtrl* control = m_instance ? wxStaticCast(m_instance, jovTabCtrl) : nullptr;
    if (!control)
        control = new jovTabCtrl;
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

bool jovTabCtrlXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovTabCtrl"));
}
