/*
 * Reads and compares a colour-engine configuration held as named strings in the XML store of its
 * base class. The version is read first, since it decides which two keys count; checksum and
 * equality both go through SelectedKeys and so ignore the pair that is not selected.
 * "InputColorspace" takes part in neither.
 */
#include "libs/color/NChromuxCfg.h"

#include "libs/color/ColorSpaces.h"
#include "libs/utilities/NChecksum.h"

N_IMPLEMENT_DYNCREATE(NChromuxCfg, NColorBaseXML)

NChromuxCfg::NChromuxCfg()
{
    WriteDefaults({});
}

// Delegates first, so the defaults are written before the given XML is read over them.
NChromuxCfg::NChromuxCfg(const NXML& xml) : NChromuxCfg()
{
    SetXML(xml);
}

NChromuxCfg::NChromuxCfg(const void* text, uint32_t length) : NChromuxCfg()
{
    ReadXMLText(text, length);
}

NChromuxCfg::NChromuxCfg(const NChromuxCfg& other) : NColorBaseXML(other) {}

NChromuxCfg& NChromuxCfg::operator=(const NChromuxCfg& other)
{
    if (&other == this)
        return *this;
    // Assigning a store without a document keeps the old one: drop both first, so that
    // an empty configuration leaves no engine of the earlier one behind.
    DropStores();
    CopyXML(other);
    return *this;
}

NChromuxCfg::~NChromuxCfg() = default;

std::string NChromuxCfg::GetTagName() const
{
    return "Chromux";
}

int NChromuxCfg::GetInputColorspace() const
{
    NString name;
    if (!GetString("InputColorspace", name))
        return kSpaceRGB;
    return SpaceFromName(name.GetStdString(NString::kEncodingUTF8));
}

int NChromuxCfg::GetVersion() const
{
    int version = 1;
    GetInt("Version", version);
    return version;
}

void NChromuxCfg::SelectedKeys(const char*& first, const char*& second) const
{
    // Version 1, or none, picks the first pair; 0, 2 or 3 all pick the second.
    const bool one = GetVersion() == 1;
    first = one ? "BaseConfig" : "Configuration";
    second = one ? "ExtraParams" : "Variables";
}

void NChromuxCfg::UpdateChecksum(NChecksum& sum) const
{
    // The version is hashed as its stored text, while the keys are chosen from its integer value.
    NString version("1");
    GetString("Version", version);
    sum.Update(version.GetStdString(NString::kEncodingUTF8));
    const char* first = nullptr;
    const char* second = nullptr;
    SelectedKeys(first, second);
    for (const char* key : {first, second}) {
        NString value;
        GetString(key, value);
        sum.Update(value.GetStdString(NString::kEncodingUTF8));
    }
}

bool NChromuxCfg::IsEqual(const NChromuxCfg& other) const
{
    // Once the versions match, this object's key pair is also the other's, so one SelectedKeys
    // call serves both.
    if (GetVersion() != other.GetVersion())
        return false;
    const char* first = nullptr;
    const char* second = nullptr;
    SelectedKeys(first, second);
    return SameString(first, other) && SameString(second, other);
}
