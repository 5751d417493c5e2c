/*
 * Builds the background-free text control from a resource node. Unlike the sibling handlers, it
 * registers alignment styles of its own.
 */
#include "libs/adm/jovTransparentTextXmlHandler.h"

#include "libs/adm/jovTransparentText.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovTransparentTextXmlHandler, wxXmlResourceHandler);

jovTransparentTextXmlHandler::jovTransparentTextXmlHandler()
{
    // GetStyle resolves only registered names. wxALIGN_RIGHT is the flag that LabelOrigin tests.
    // The copy constructor need not repeat this, as the base copies the lists.
    XRC_ADD_STYLE(wxALIGN_LEFT);
    XRC_ADD_STYLE(wxALIGN_RIGHT);
}

jovTransparentTextXmlHandler::jovTransparentTextXmlHandler(const jovTransparentTextXmlHandler& other)
    : jovADMXmlHandler(other)
{
}

jovTransparentTextXmlHandler&
jovTransparentTextXmlHandler::operator=(const jovTransparentTextXmlHandler& other)
{
    jovADMXmlHandler::operator=(other);
    return *this;
}

jovTransparentTextXmlHandler::~jovTransparentTextXmlHandler() = default;

wxObject* jovTransparentTextXmlHandler::DoCreateResource()
{
    // An object passed in by the loader is used instead of a new one.
    jovTransparentText* control =
        m_instance ? wxStaticCast(m_instance, jovTransparentText) : new jovTransparentText;
    const Placement p = ReadPlacement(control);
    // The label of the resource is not read: the plug-in sets the text.
    control->Create(m_parentAsWindow, p.id, wxString(), p.position, p.size, p.style | wxBORDER_NONE, p.name);
    SetupWindow(control);
    return control;
}

bool jovTransparentTextXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovTransparentText"));
}
