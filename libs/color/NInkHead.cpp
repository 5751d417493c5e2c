/*
 * Holds an ID and a level as text over defaults of "0", which are written before any XML is read
 * so that a missing attribute still has a value. The checksum and the comparison look at these two
 * keys only.
 */
#include "libs/color/NInkHead.h"

N_IMPLEMENT_DYNCREATE(NInkHead, NColorBaseXML)

void NInkHead::Defaults()
{
    WriteDefaults({{"ID", "0"}, {"Level", "0"}});
}

NInkHead::NInkHead()
{
    Defaults();
}

NInkHead::NInkHead(const NXML& xml)
{
    Defaults();
    SetXML(xml);
}

NInkHead::NInkHead(const void* text, uint32_t length)
{
    Defaults();
    ReadXMLText(text, length);
}

NInkHead::NInkHead(const NInkHead& other) : NColorBaseXML(other) {}

NInkHead& NInkHead::operator=(const NInkHead& other)
{
    CopyXML(other);
    return *this;
}

NInkHead::~NInkHead() = default;

std::string NInkHead::GetTagName() const
{
    return "Head";
}

void NInkHead::UpdateChecksum(NChecksum& sum) const
{
    UpdateChecksumWithKey(sum, "ID");
    UpdateChecksumWithKey(sum, "Level");
}

bool NInkHead::IsEqual(const NInkHead& other) const
{
    return SameString("ID", other) && SameString("Level", other);
}
