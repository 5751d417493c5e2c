#include "libs/color/NTexture.h"

#include "libs/utilities/NChecksum.h"

N_IMPLEMENT_DYNCREATE(NTexture, NColorBaseXML)

namespace {

constexpr const char* kFeedOrder[] = {"Path", "RepeatMode", "OriginH", "OriginV", "Scale"};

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
    return SameStringNoCase("Path", other) && SameString("RepeatMode", other) &&
           SameStringNoCase("OriginH", other) && SameStringNoCase("OriginV", other) &&
           SameDouble("Scale", other);
}
