#include "framework/extensions/ColorationItemTransfer.h"

#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/LiveColorationItems.h"
#include "framework/colorfilters/TColorationGradient.h"
#include "framework/filters/BoundedText.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NPath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

using transfer::Tag;

namespace {

constexpr int16_t kMethodDisable = 1;
constexpr int16_t kMethodMultiply = 3;
constexpr int16_t kMethodTexture = 6;
constexpr size_t kProfileField = 64;
constexpr size_t kPathField = 256;

// By colour-space code 0-6: RGB, HSB, CMY, Lab, Gray, HSL, XYZ.
constexpr std::array<uint32_t, 7> kGradientTags = {Tag("gRGB"), Tag("gHSB"), Tag("gCMY"), Tag("gLab"),
                                                   Tag("gGry"), Tag("gHSL"), Tag("gXYZ")};
constexpr std::array<uint32_t, 7> kFlatTags = {Tag("fRGB"), Tag("fHSB"), Tag("fCMY"), Tag("fLab"),
                                               Tag("fGry"), Tag("fHSL"), Tag("fXYZ")};

// The entry's bytes when it is there and exactly `size` long (any size for 0).
std::optional<std::vector<uint8_t>> Entry(CDataContainer& container, uint32_t tag, size_t size = 0)
{
    unsigned char name[256];
    int32_t stored = 0;
    if (container.GetRecordInfo(tag, 0, 1, name, &stored) != 0 || stored < 0)
        return std::nullopt;
    if (size != 0 && static_cast<size_t>(stored) != size)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(stored));
    uint32_t length = static_cast<uint32_t>(bytes.size());
    if (container.GetRecordData(tag, 0, 1, bytes.data(), &length) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

bool Has(CDataContainer& container, uint32_t tag)
{
    unsigned char name[256];
    int32_t stored = 0;
    return container.GetRecordInfo(tag, 0, 1, name, &stored) == 0;
}

int32_t Int32Of(const std::vector<uint8_t>& bytes)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

std::string ProfileOf(const CColorationItem& item)
{
    char profile[kProfileField + 1] = {};
    item.GetProfileName(profile, sizeof profile);
    return std::string(ReadFieldText(profile, kProfileField));
}

// The source item of an 'fvOb' entry when the address names a live item.
CColorationItem* SourceOf(CDataContainer& container)
{
    const auto bytes = Entry(container, Tag("fvOb"), sizeof(uint64_t));
    if (!bytes)
        return nullptr;
    uint64_t address = 0;
    std::memcpy(&address, bytes->data(), sizeof address);
    return FindLiveColorationItem(address);
}

void TakeMethodWhenOpen(CColorationItem& target, int16_t method)
{
    if (target.GetMethod() == kMethodDisable || target.GetMethod() == kMethodTexture)
        target.SetMethod(method);
}

void ReadOpacity(CColorationItem& target, CDataContainer& container, int32_t flags)
{
    int32_t opacity = 255;
    if ((flags & transfer::kOpacityAsTransparency) != 0) {
        if (const auto bytes = Entry(container, Tag("gPrL"), 4))
            opacity = 255 - Int32Of(*bytes);
    } else if (const auto bytes = Entry(container, Tag("cOpt"), 4)) {
        opacity = Int32Of(*bytes);
    }
    target.SetOpacity(static_cast<int16_t>(std::clamp(opacity, 0, 255)));
}

bool CopyFromSource(CColorationItem& target, const CColorationItem& source)
{
    if (source.GetMethod() == kMethodTexture) {
        const NPath path = source.HasTexture() ? source.GetAbsoluteTexturePath() : NPath();
        if (path.IsEmpty())
            target.ReleaseTexture();
        else
            target.SetTexturePath(path, false);
        target.SetTextureMode(source.GetTextureMode());
        target.SetTextureScale(source.GetTextureScale());
        if (target.GetMethod() != kMethodTexture)
            target.SetMethod(source.GetMethod());
        return true;
    }
    const TColorationGradient* gradient = source.GetGradient();
    if (gradient == nullptr)
        return false;
    const std::string profile = ProfileOf(source);
    target.SetGradient(*gradient, source.GetColorSpace(), profile.c_str(), true);
    target.SetOpacity(source.GetOpacity());
    int32_t size = 0;
    const uint8_t* info = source.GetInfoBlock(size);
    const std::vector<uint8_t> copy =
        info != nullptr && size > 0 ? std::vector<uint8_t>(info, info + size) : std::vector<uint8_t>();
    target.DisposeInfoBlock();
    if (!copy.empty())
        target.SetInfoBlock(copy.data(), static_cast<int32_t>(copy.size()));
    TakeMethodWhenOpen(target, source.GetMethod());
    return true;
}

} // namespace

int16_t WriteCColorationItem(CColorationItem& item, CDataContainer& container, int32_t /*flags*/)
{
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&item));
    if (const int16_t status = container.AddRecord(Tag("fvOb"), 0, "DataObject", &address, sizeof address))
        return status;
    if (item.GetMethod() != kMethodTexture) {
        const int16_t space = item.GetColorSpace();
        if (const TColorationGradient* gradient = item.GetGradient();
            gradient != nullptr && space >= 0 && space < 7)
            if (const int16_t status = container.AddRecord(kGradientTags[size_t(space)], 0, "FullGradient",
                                                           gradient, sizeof(TColorationGradient)))
                return status;
        char profile[kProfileField] = {};
        StoreFieldText(profile, sizeof profile, kProfileField - 1, ProfileOf(item));
        if (const int16_t status =
                container.AddRecord(Tag("fvPf"), 0, "ProfileName", profile, sizeof profile))
            return status;
        const int32_t opacity = item.GetOpacity();
        if (const int16_t status = container.AddRecord(Tag("cOpt"), 0, "Opacity", &opacity, sizeof opacity))
            return status;
        int32_t size = 0;
        const uint8_t* info = item.GetInfoBlock(size);
        if (info == nullptr || size <= 0)
            return 0;
        return container.AddRecord(Tag("fvBO"), 0, "ColorLibData", info, static_cast<uint32_t>(size));
    }
    const NPath path = item.HasTexture() ? item.GetAbsoluteTexturePath() : NPath();
    if (path.IsEmpty())
        return 0;
    uint8_t field[kPathField];
    StorePrefixedText(field, sizeof field, 255, path.GetUtf8());
    return container.AddRecord(Tag("path"), 0, "DataObject", field, sizeof field);
}

int16_t ReadCColorationItem(CColorationItem& target, CDataContainer& container, int32_t flags)
{
    if (CColorationItem* source = SourceOf(container)) {
        if (source == &target)
            return 0;
        try {
            if (CopyFromSource(target, *source))
                return 0;
        } catch (const std::exception&) {
            // The container's other entries serve.
        }
    }
    const auto path = Entry(container, Tag("path"), kPathField);
    if (!path) {
        std::string profile;
        if (const auto bytes = Entry(container, Tag("fvPf"), kProfileField))
            profile = std::string(ReadFieldText(reinterpret_cast<const char*>(bytes->data()), kProfileField));
        bool set = false;
        for (size_t space = 0; space < kGradientTags.size() && !set; ++space)
            if (const auto bytes = Entry(container, kGradientTags[space], sizeof(TColorationGradient))) {
                TColorationGradient gradient;
                std::memcpy(&gradient, bytes->data(), sizeof gradient);
                target.SetGradient(gradient, static_cast<int16_t>(space), profile.c_str(), true);
                set = true;
            }
        for (size_t space = 0; space < kFlatTags.size() && !set; ++space)
            if (const auto bytes = Entry(container, kFlatTags[space], 4)) {
                target.SetColor(bytes->data(), static_cast<int16_t>(space), profile.c_str(), true);
                set = true;
            }
        if (set)
            TakeMethodWhenOpen(target, kMethodMultiply);
        ReadOpacity(target, container, flags);
        // The colour-library data comes with the colour or goes: a block whose lengths do
        // not hold is refused by the item, which then keeps none.
        target.DisposeInfoBlock();
        if (const auto info = Entry(container, Tag("fvBO")); info && !info->empty())
            target.SetInfoBlock(info->data(), static_cast<int32_t>(info->size()));
        return 0;
    }
    const std::string_view text = ReadPrefixedText(path->data(), kPathField);
    target.SetTexturePath(NPath(std::string(text)), false);
    target.SetMethod(kMethodTexture);
    return 0;
}

bool CanReadCColorationItem(CDataContainer& container)
{
    for (const uint32_t tag : {Tag("fvOb"), Tag("fvBO"), Tag("path"), Tag("cOpt"), Tag("gPrS"), Tag("gPrL")})
        if (Has(container, tag))
            return true;
    for (size_t i = 0; i < kGradientTags.size(); ++i)
        if (Has(container, kGradientTags[i]) || Has(container, kFlatTags[i]))
            return true;
    return false;
}
