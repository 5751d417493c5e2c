/*
 * Builds the combo control for nodes of its class from the shared placement attributes. The popup
 * list is left to EnsureComboPopup, so code that needs the list calls that first.
 */
#include "libs/adm/jovPopupCtrlXmlHandler.h"

#include "libs/adm/jovComboCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovPopupCtrlXmlHandler, wxXmlResourceHandler);

jovPopupCtrlXmlHandler::jovPopupCtrlXmlHandler() = default;

jovPopupCtrlXmlHandler::jovPopupCtrlXmlHandler(const jovPopupCtrlXmlHandler& other) : jovADMXmlHandler(other)
{
}

jovPopupCtrlXmlHandler& jovPopupCtrlXmlHandler::operator=(const jovPopupCtrlXmlHandler& other)
{
    jovADMXmlHandler::operator=(other);
    return *this;
}

jovPopupCtrlXmlHandler::~jovPopupCtrlXmlHandler() = default;

wxObject* jovPopupCtrlXmlHandler::DoCreateResource()
{
    // The loader may pass in an existing object, which is then created in place.
    jovComboCtrl* control = m_instance ? wxStaticCast(m_instance, jovComboCtrl) : new jovComboCtrl;
    const Placement p = ReadPlacement(control);
    // The read-only and borderless styles are added whatever the resource says, and the text
    // starts empty.
    control->Create(m_parentAsWindow, p.id, wxString(), p.position, p.size,
                    p.style | wxBORDER_NONE | wxCB_READONLY, wxDefaultValidator, p.name);
    SetupWindow(control);
    return control;
}

bool jovPopupCtrlXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxS("jovPopupCtrl"));
}
