#include "framework/host/stages/TextureSlotRender.h"

#include "framework/cms/CMMLibrary.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/NChecksum.h"

#include <cstring>

namespace {

constexpr int32_t kModeGray = 1;
constexpr int32_t kModeRGB = 3;
constexpr int32_t kModeCMYK = 4;
constexpr int32_t kModeHSL = 5;
constexpr int32_t kModeHSB = 6;
constexpr int32_t kModeLab = 9;

// The description of a profile, empty when it has none.
NString DescriptionOf(jovCMMProfile profile)
{
    NString result;
    char name[256] = {};
    if (CMMLibrary::Calls().m_getProfileInformation(profile, kJovCMMInfoDescription, name, sizeof name) ==
        0) {
        name[sizeof name - 1] = '\0';
        result = NString(name);
    }
    return result;
}

// The working profile of a colour type, empty for a type without one.
NString WorkingProfileName(int16_t colorType)
{
    // The working spaces of the colour-management library: RGB 0, grey 1, Lab 2, CMYK 4.
    const int space = colorType == 0 ? 0 : colorType == 4 ? 1 : colorType == 3 ? 2 : colorType == 2 ? 4 : -1;
    const CMMLibrary& cmm = CMMLibrary::Calls();
    jovCMMProfile profile = space >= 0 ? cmm.m_getWorkingProfile(space) : nullptr;
    if (!profile)
        return NString();
    NString result = DescriptionOf(profile);
    cmm.m_closeProfile(&profile);
    return result;
}

// The profile the texture's pixels are in: the file's embedded one, else the working
// profile of its colour type (a file without a profile is taken as the working space's,
// rather than refused by the conversion).
NString SourceProfileName(const CPILayerFileSharedReader& reader, int16_t colorType)
{
    const CMMLibrary& cmm = CMMLibrary::Calls();
    const void* data = nullptr;
    int32_t size = 0;
    if (reader.GetSharedData(&data, &size) == 0)
        if (jovCMMProfile profile = cmm.m_loadProfileFromBuffer(data, uint32_t(size))) {
            NString result = DescriptionOf(profile);
            cmm.m_closeProfile(&profile);
            return result;
        }
    return WorkingProfileName(colorType);
}

} // namespace

int16_t MakeTextureChain(TextureSlot& slot, const PSChannelPortsSuite3* suite, CNewDataController* controller,
                         CPIFileSharedList* files)
{
    if (!slot.chain) {
        slot.chain = std::make_unique<CPILayerFilterCTNR>(suite, controller, nullptr);
        slot.reader = std::make_unique<CPILayerFileSharedReader>(files, suite, controller);
        slot.converter = std::make_unique<CPILayerConvertColorProfile>(suite, controller);
        slot.chain->AddStage(slot.reader.get());
        slot.reader->SetActive(true);
        slot.chain->AddStage(slot.converter.get());
        slot.converter->SetActive(true);
    }
    if (slot.chain->GetStage(0) != slot.reader.get())
        return -4;
    if (slot.chain->GetStage(1) != slot.converter.get())
        return -5;
    return 0;
}

int16_t TextureColorTypeOfMode(int32_t mode)
{
    switch (mode) {
    case kModeGray:
        return 4;
    case kModeRGB:
        return 0;
    case kModeCMYK:
        return 2;
    case kModeHSL:
        return 5;
    case kModeHSB:
        return 1;
    case kModeLab:
        return 3;
    default:
        return -1;
    }
}

int16_t TextureModeOfColorType(int32_t type)
{
    switch (type) {
    case 0:
        return kModeRGB;
    case 1:
        return kModeHSB;
    case 2:
        return kModeCMYK;
    case 3:
        return kModeLab;
    case 4:
        return kModeGray;
    case 5:
        return kModeHSL;
    default:
        return -1;
    }
}

int16_t RenderSlotTexture(TextureSlot& slot, CPIImageRectSharedList& cache, const NPath& path,
                          int32_t destinationType, const NString& destinationProfile, double scale)
{
    CPILayerPort* image = slot.reader->GetSharedImage();
    if (!image)
        return -108;
    const int16_t sourceType = TextureColorTypeOfMode(image->GetMode());
    slot.converter->SetSourceColorType(sourceType);
    slot.converter->SetSourceProfileName(SourceProfileName(*slot.reader, sourceType));
    // A coloration without a profile name renders into the working profile of its type.
    const NString destination = destinationProfile.IsEmpty()
                                    ? WorkingProfileName(static_cast<int16_t>(destinationType))
                                    : destinationProfile;
    slot.converter->SetDestinationColorType(destinationType);
    slot.converter->SetDestinationProfileName(destination);

    CPIImageRectKey& key = slot.key;
    key = CPIImageRectKey{};
    NChecksum checksum;
    checksum.Update(path.GetAbsolute().GetStdString(NString::kEncodingUTF8));
    key.identifier = checksum.GetValue();
    key.bounds = image->GetRect();
    key.mode = TextureModeOfColorType(destinationType);
    switch (destinationType) {
    case 0:
        key.request.mode = kModeRGB, key.request.mask[kChannelListComposite] = 0x7;
        break;
    case 2:
        key.request.mode = kModeCMYK, key.request.mask[kChannelListComposite] = 0xF;
        break;
    case 3:
        key.request.mode = kModeLab, key.request.mask[kChannelListComposite] = 0x7;
        break;
    default:
        key.request.mode = -1, key.request.mask[kChannelListComposite] = InheritMask;
        break;
    }
    if (const ChannelSelection* own = slot.reader->GetOutputSelection())
        key.request.mask[kChannelListTransparency] = own->mask[kChannelListTransparency];
    const std::string& profileName = destination.GetStdString(NString::kEncodingUTF8);
    if (profileName.size() >= sizeof key.name)
        return -108;
    std::memcpy(key.name, profileName.c_str(), profileName.size() + 1);
    key.scale = scale;

    if (const int16_t status = cache.Acquire(key))
        return status;
    // Held from here: a failure lets it go at once.
    CPIImageRectSharedRecord record;
    int16_t status = cache.Render(key, *slot.chain, record);
    VRapport repeat{};
    if (status == 0)
        status = slot.reader->GetRepeatInfo(repeat);
    const int32_t planes = record.pixels.LastChannel - record.pixels.FirstChannel + 1;
    if (status == 0 && (planes < 1 || planes > kImageRectChannels))
        status = -108;
    if (status != 0) {
        cache.Release(key);
        return status;
    }
    slot.texture = record.pixels;
    slot.extraChannel =
        record.transparencyPlane >= 0 && record.transparencyPlane < planes ? record.transparencyPlane : -1;

    // The repeat's pixel fields at the texture's scale; out of range a field stays.
    if (repeat.offsetDen == 0)
        ScaleLongChecked(repeat.offsetNum, scale);
    for (int32_t* field :
         {&repeat.tileTop, &repeat.tileLeft, &repeat.tileBottom, &repeat.tileRight, &repeat.secondBottom,
          &repeat.secondRight, &repeat.extentV, &repeat.extentH, &repeat.originV, &repeat.originH})
        ScaleLongChecked(*field, scale);
    // The sampler reads the tile from the texture's pixels: a tile larger than the
    // texture handed out (a rounding apart, or another rendering) is held to it.
    const int32_t textureWidth = record.pixels.Bounds.right - record.pixels.Bounds.left;
    const int32_t textureHeight = record.pixels.Bounds.bottom - record.pixels.Bounds.top;
    if (int64_t{repeat.tileRight} - repeat.tileLeft > textureWidth)
        repeat.tileLeft = 0, repeat.tileRight = textureWidth;
    if (int64_t{repeat.tileBottom} - repeat.tileTop > textureHeight)
        repeat.tileTop = 0, repeat.tileBottom = textureHeight;
    slot.repeat = repeat;
    return 0;
}
