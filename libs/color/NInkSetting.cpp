/*
 * Keeps a coloration's choice of ink scheme entirely in the inherited record store. The class adds
 * no data of its own, so copying and assigning just forward to the base.
 */
#include "libs/color/NInkSetting.h"

N_IMPLEMENT_DYNCREATE(NInkSetting, NColorBaseXML)

NInkSetting::NInkSetting()
{
    WriteDefaults({});
}

// The delegated constructor finishes first, so the defaults are written before the document is
// read.
NInkSetting::NInkSetting(const NXML& xml) : NInkSetting()
{
    SetXML(xml);
}

NInkSetting::NInkSetting(const void* text, uint32_t length) : NInkSetting()
{
    ReadXMLText(text, length);
}

NInkSetting::NInkSetting(const NInkSetting& other) : NColorBaseXML(other) {}

NInkSetting& NInkSetting::operator=(const NInkSetting& other)
{
    CopyXML(other);
    return *this;
}

NInkSetting::~NInkSetting() = default;

std::string NInkSetting::GetTagName() const
{
    return "InkSettings";
}

bool NInkSetting::HasName() const
{
    NString name;
    return GetString("Name", name) && !name.GetStdString().empty();
}

bool NInkSetting::IsEqual(const NInkSetting& other) const
{
    return SameStringNoCase("Name", other);
}
