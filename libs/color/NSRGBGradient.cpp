/*
 * Gives a gradient its own class name and XML tag; the reading constructors build an empty base
 * first and read in their own bodies, because a virtual GetTagName called during base construction
 * would still resolve to the base's version.
 */
#include "libs/color/NSRGBGradient.h"

N_IMPLEMENT_DYNCREATE(NSRGBGradient, NGradient)

NSRGBGradient::NSRGBGradient(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space,
                             NColorBaseXML* owner)
    : NGradient(owner)
{
    SetXML(element, nullptr, resolver, userData, space);
}

NSRGBGradient::NSRGBGradient(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData,
                             int32_t space, NColorBaseXML* owner)
    : NGradient(owner)
{
    ReadText(text, length, resolver, userData, space);
}

NSRGBGradient::~NSRGBGradient() = default;

NBaseObject* NSRGBGradient::CreateInstance()
{
    // Yields null instead of throwing when the object's memory cannot be allocated.
    return new (std::nothrow) NSRGBGradient();
}

std::string NSRGBGradient::GetTagName() const
{
    return "sRGBGradient";
}
