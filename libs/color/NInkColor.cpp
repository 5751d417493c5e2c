/*
 * Gives an ink record its default values and lays the values of an XML store or text over them.
 * The defaults must be written before reading; the copy constructor needs none, as it takes over
 * the other record's stores.
 */
#include "libs/color/NInkColor.h"

N_IMPLEMENT_DYNCREATE(NInkColor, NColorBaseXML)

namespace {
// The checksum and the comparison both walk this list, so a key added here changes both. "LAB",
// "CMYK" and "ChromuxPosition" affect neither.
const char* const kKeys[] = {"ID", "ShortName", "LongName", "RGB"};
}

void NInkColor::Defaults()
{
    WriteDefaults({{"ID", "0"}, {"ShortName", "K"}, {"LongName", "Black"}, {"RGB", "0,0,0"}});
}

NInkColor::NInkColor()
{
    Defaults();
}

NInkColor::NInkColor(const NXML& xml)
{
    Defaults();
    SetXML(xml);
}

NInkColor::NInkColor(const void* text, uint32_t length)
{
    Defaults();
    ReadXMLText(text, length);
}

NInkColor::NInkColor(const NInkColor& other) : NColorBaseXML(other) {}

NInkColor& NInkColor::operator=(const NInkColor& other)
{
    CopyXML(other);
    return *this;
}

NInkColor::~NInkColor() = default;

std::string NInkColor::GetTagName() const
{
    return "Ink";
}

void NInkColor::UpdateChecksum(NChecksum& sum) const
{
    for (const char* key : kKeys)
        UpdateChecksumWithKey(sum, key);
}

bool NInkColor::IsEqual(const NInkColor& other) const
{
    for (const char* key : kKeys)
        if (!SameString(key, other))
            return false;
    return true;
}
