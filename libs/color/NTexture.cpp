/*
 * Keeps a texture's settings as text attributes above a set of defaults, and translates the repeat
 * mode between its text and its code. The default constructor writes the defaults; the other
 * constructors delegate to it before they read or copy, so the defaults are in place whatever the
 * input holds.
 */
#include "libs/color/NTexture.h"

#include "libs/utilities/NChecksum.h"

#include <Poco/String.h>

N_IMPLEMENT_DYNCREATE(NTexture, NColorBaseXML)

namespace {

constexpr const char* kFeedOrder[] = {"Path", "RepeatMode", "OriginH", "OriginV", "Scale"};
// Indexed directly by the RepeatMode codes 0 to 2, so the order has to follow the enum.
constexpr const char* kRepeatModes[] = {"Infinite", "Repeatsize", "Fullrapport"};

} // namespace

NTexture::NTexture()
{
    WriteDefaults({{"Path", ""},
                   {"RepeatMode", "Infinite"},
                   {"OriginH", "0.0 millimeter"},
                   {"OriginV", "0.0 millimeter"},
                   {"Scale", "100.0"}});
}

NTexture::NTexture(const NXML& xml) : NTexture()
{
    SetXML(xml);
}

NTexture::NTexture(const void* text, uint32_t length) : NTexture()
{
    ReadXMLText(text, length);
}

NTexture::NTexture(const NTexture& other) : NTexture()
{
    CopyXML(other);
}

NTexture& NTexture::operator=(const NTexture& other)
{
    if (this != &other)
        CopyXML(other);
    return *this;
}

NTexture::~NTexture() = default;

int32_t NTexture::ParseTextureRepeatMode(const std::string& text)
{
    // "fullrapport" fails against codes 0 and 1 and returns 2; a text that matches no entry falls
    // out of the loop to the infinite mode.
    for (int32_t code = kRepeatInfinite; code <= kRepeatFullRapport; ++code)
        if (Poco::icompare(text, std::string(kRepeatModes[code])) == 0)
            return code;
    return kRepeatInfinite;
}

std::string NTexture::FormatTextureRepeatMode(int32_t code)
{
    // The code is checked before it is used as an index, so 7 or -1 gives "Infinite" rather than a
    // read outside the table.
    return code == kRepeatSize || code == kRepeatFullRapport ? kRepeatModes[code]
                                                             : kRepeatModes[kRepeatInfinite];
}

NBaseObject* NewTexture()
{
    return NTexture::GetThisClass()->CreateObject();
}

std::string NTexture::GetTagName() const
{
    return "Texture";
}

void NTexture::UpdateChecksum(NChecksum& sum) const
{
    for (const char* key : kFeedOrder)
        UpdateChecksumWithKey(sum, key);
}

bool NTexture::IsEqual(const NTexture& other) const
{
    // "infinite" and "Infinite" parse to the same mode yet make two records unequal here, because
    // this key is compared with its case.
    return SameStringNoCase("Path", other) && SameString("RepeatMode", other) &&
           SameStringNoCase("OriginH", other) && SameStringNoCase("OriginV", other) &&
           SameDouble("Scale", other);
}
