#include "adm/jovTransparentTextXmlHandler.h"

#include "adm/jovTransparentText.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovTransparentTextXmlHandler, wxXmlResourceHandler);

jovTransparentTextXmlHandler::jovTransparentTextXmlHandler()
{
    AddWindowStyles();
    XRC_ADD_STYLE(wxALIGN_LEFT);
    XRC_ADD_STYLE(wxALIGN_RIGHT);
}

jovTransparentTextXmlHandler::jovTransparentTextXmlHandler(const jovTransparentTextXmlHandler& other)
    : wxXmlResourceHandler()
{
    m_styleNames = other.m_styleNames;
    m_styleValues = other.m_styleValues;
}

jovTransparentTextXmlHandler& jovTransparentTextXmlHandler::operator=(const jovTransparentTextXmlHandler& other)
{
    if (this != &other) {
        m_styleNames = other.m_styleNames;
        m_styleValues = other.m_styleValues;
    }
    return *this;
}

jovTransparentTextXmlHandler::~jovTransparentTextXmlHandler() = default;

wxObject* jovTransparentTextXmlHandler::DoCreateResource()
{
    jovTransparentText* control = m_instance ? wxStaticCast(m_instance, jovTransparentText) : nullptr;
    if (!control)
        control = new jovTransparentText;
    if (GetBool(wxS("hidden"), 0))
        control->Hide();
    const wxString name = GetName();
    const long style = GetStyle(wxS("style"), 0);
    const wxSize size = GetSize();
    const wxPoint position = GetPosition();
    const int id = GetID();
    // The label of the resource is not read: the plug-in sets the text.
    control->Create(m_parentAsWindow, id, wxString(), position, size, style | wxBORDER_NONE, name);
    SetupWindow(control);
    return control;
}

bool jovTransparentTextXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovTransparentText"));
}
