/*
 * Matches nodes of its class and builds the tab control from the placement that the base handler
 * reads.
 */
#include "libs/adm/jovTabCtrlXmlHandler.h"

#include "libs/adm/jovTabCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovTabCtrlXmlHandler, wxXmlResourceHandler);

jovTabCtrlXmlHandler::jovTabCtrlXmlHandler() = default;

jovTabCtrlXmlHandler::jovTabCtrlXmlHandler(const jovTabCtrlXmlHandler& other) : jovADMXmlHandler(other) {}

jovTabCtrlXmlHandler& jovTabCtrlXmlHandler::operator=(const jovTabCtrlXmlHandler& other)
{
    // The style lists are the only state to assign; the base does it and handles self-assignment.
    jovADMXmlHandler::operator=(other);
    return *this;
}

jovTabCtrlXmlHandler::~jovTabCtrlXmlHandler() = default;

wxObject* jovTabCtrlXmlHandler::DoCreateResource()
{
    jovTabCtrl* control = m_instance ? wxStaticCast(m_instance, jovTabCtrl) : new jovTabCtrl;
    // Must precede Create, which needs these values and the hidden state.
    const Placement p = ReadPlacement(control);
    control->Create(m_parentAsWindow, p.id, p.position, p.size, p.style | wxBORDER_NONE, wxDefaultValidator,
                    p.name);
    SetupWindow(control);
    return control;
}

bool jovTabCtrlXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovTabCtrl"));
}
