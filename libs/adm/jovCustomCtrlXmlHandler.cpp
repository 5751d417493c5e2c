/*
 * Recognises nodes of its class and turns them into a control in two steps: construct, then Create
 * with the placement read from the node.
 */
#include "libs/adm/jovCustomCtrlXmlHandler.h"

#include "libs/adm/jovCustomCtrl.h"

// The base named here is wxXmlResourceHandler because jovADMXmlHandler declares no run-time class
// information.
wxIMPLEMENT_DYNAMIC_CLASS(jovCustomCtrlXmlHandler, wxXmlResourceHandler);

jovCustomCtrlXmlHandler::jovCustomCtrlXmlHandler() = default;

jovCustomCtrlXmlHandler::jovCustomCtrlXmlHandler(const jovCustomCtrlXmlHandler& other)
    : jovADMXmlHandler(other)
{
}

jovCustomCtrlXmlHandler& jovCustomCtrlXmlHandler::operator=(const jovCustomCtrlXmlHandler& other)
{
    jovADMXmlHandler::operator=(other);
    return *this;
}

jovCustomCtrlXmlHandler::~jovCustomCtrlXmlHandler() = default;

wxObject* jovCustomCtrlXmlHandler::DoCreateResource()
{
    // An instance supplied by the loader is filled in, not replaced.
    jovCustomCtrl* control = m_instance ? wxStaticCast(m_instance, jovCustomCtrl) : new jovCustomCtrl;
    const Placement p = ReadPlacement(control);
    control->Create(m_parentAsWindow, p.id, p.position, p.size, p.style | wxBORDER_NONE, wxDefaultValidator,
                    p.name);
    SetupWindow(control);
    return control;
}

bool jovCustomCtrlXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovCustomCtrl"));
}
