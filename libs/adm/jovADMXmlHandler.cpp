/*
 * Collects the style names and the common attributes for the derived handlers, whose
 * DoCreateResource calls ReadPlacement before creating the window.
 */
#include "libs/adm/jovADMXmlHandler.h"

jovADMXmlHandler::jovADMXmlHandler()
{
    AddWindowStyles();
}

// The base is default-constructed on purpose. AddWindowStyles is not called again, since the
// copied lists already hold those styles and any a derived constructor added.
jovADMXmlHandler::jovADMXmlHandler(const jovADMXmlHandler& other) : wxXmlResourceHandler()
{
    m_styleNames = other.m_styleNames;
    m_styleValues = other.m_styleValues;
}

jovADMXmlHandler& jovADMXmlHandler::operator=(const jovADMXmlHandler& other)
{
    if (this != &other) {
        m_styleNames = other.m_styleNames;
        m_styleValues = other.m_styleValues;
    }
    return *this;
}

jovADMXmlHandler::~jovADMXmlHandler() = default;

jovADMXmlHandler::Placement jovADMXmlHandler::ReadPlacement(wxWindow* control)
{
    if (GetBool(wxS("hidden"), 0))
        control->Hide();
    Placement placement;
    placement.name = GetName();
    placement.style = GetStyle(wxS("style"), 0);
    placement.size = GetSize();
    placement.position = GetPosition();
    placement.id = GetID();
    return placement;
}
