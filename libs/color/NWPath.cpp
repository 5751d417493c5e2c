/*
 * Stores one working path as text attributes, with no defaults of its own, and feeds them to a
 * checksum or compares them key by key.
 */
#include "libs/color/NWPath.h"

#include "libs/utilities/NChecksum.h"

N_IMPLEMENT_DYNCREATE(NWPath, NColorBaseXML)

NWPath::NWPath()
{
    WriteDefaults({});
}

NWPath::NWPath(const NXML& xml) : NWPath()
{
    SetXML(xml);
}

NWPath::NWPath(const void* text, uint32_t length) : NWPath()
{
    ReadXMLText(text, length);
}

NWPath::NWPath(const NWPath& other) : NColorBaseXML(other) {}

NWPath& NWPath::operator=(const NWPath& other)
{
    CopyXML(other);
    return *this;
}

NWPath::~NWPath() = default;

std::string NWPath::GetTagName() const
{
    return "Path";
}

void NWPath::UpdateChecksum(NChecksum& sum) const
{
    UpdateChecksumWithKey(sum, "var");
    // Fed by hand rather than by key, so that an absent URL still contributes an empty string.
    NString url;
    GetString("URL", url);
    sum.Update(url.GetStdString(NString::kEncodingUTF8));
    UpdateChecksumWithKey(sum, "create");
}

bool NWPath::operator==(const NWPath& other) const
{
    if (!SameString("var", other) || !SameString("URL", other))
        return false;
    NString create;
    // An entry without "create" equals one with "Y" if the rest matches, but with the operands
    // swapped the comparison fails.
    if (GetString("create", create))
        return SameString("create", other);
    return true;
}
