/*
 * Converts pixels between two profiled colour spaces by wrapping an owned filter in the ordinary
 * stage. The setters only store the colour types, profile names, intent and black point value.
 * ApplyParameters later packs them into one parameter block for the filter, so a change reaches
 * the filter only when that runs again. DescribeSource derives the upstream request from the
 * source colour type, while PullPixels derives the output planes from the mode the consumer
 * passes.
 */
#include "framework/host/stages/CPILayerConvertColorProfile.h"

#include "framework/host/stages/ColorTypePlanes.h"
#include "libs/utilities/Boundary.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kRGBMode = 3;
constexpr int32_t kCMYKMode = 4;
constexpr int32_t kLabMode = 9;

// Copies a name with its terminator into a fixed field; false when it does not fit.
template <size_t N> bool CopyName(const NString& name, char (&field)[N])
{
    const std::string& text = name.GetStdString(NString::kEncodingSystem);
    // The test is >= because the terminator needs a byte too: with N = 8, a 7-byte name fits and
    // an 8-byte one is refused, leaving the field untouched. Sizes are bytes in the system
    // encoding, not characters.
    if (text.size() >= N)
        return false;
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}

} // namespace

CPILayerConvertColorProfile::CPILayerConvertColorProfile(const PSChannelPortsSuite3* suite,
                                                         CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
}

CPILayerConvertColorProfile::~CPILayerConvertColorProfile() = default;

// Narrows the stored type to 16 bits, as FillParameterBlock does, so a type given to
// SetDestinationColorType must fit in int16_t.
int16_t CPILayerConvertColorProfile::GetOutputColorType() const
{
    return static_cast<int16_t>(m_destinationColorType);
}

int16_t CPILayerConvertColorProfile::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                                    int32_t* sourceMode, double* sourceScale,
                                                    double* pixelCount, const VRect& rect,
                                                    const ChannelSelection& selection, int32_t, double scale,
                                                    const ChannelSelection&, int32_t)
{
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    // The planes to read follow from the source colour type; the consumer's mode is ignored
    // because it concerns the output side.
    const ColorTypePlanes planes = PlanesOfColorType(m_sourceColorType);
    sourceSelection->mode = planes.mode;
    sourceSelection->mask[kChannelListComposite] = planes.compositeMask;
    // Any requested transparency collapses to the single plane 0: a mask of 0x4 becomes 1, and 0
    // stays 0. PullPixels applies the same rule, so both sides agree on whether transparency is
    // carried.
    sourceSelection->mask[kChannelListTransparency] = selection.mask[kChannelListTransparency] != 0 ? 1 : 0;
    *sourceMode = m_sourceColorType;
    return 0;
}

bool CPILayerConvertColorProfile::FillParameterBlock(CConvertColorProfileIF::Parameters& block) const
{
    // Resetting first matters because CopyName writes only the name and its terminator, never the
    // rest of the field.
    block = CConvertColorProfileIF::Parameters{};
    block.m_sourceSpace = m_sourceColorType;
    block.m_destinationSpace = static_cast<int16_t>(m_destinationColorType);
    block.m_intent = m_renderingIntent;
    block.m_blackPoint = m_blackPoint;
    block.m_reserved = 0;
    // The && stops at the first name that does not fit, so after false the block is only partly
    // filled and must not be used.
    return CopyName(m_sourceProfileName, block.m_sourceProfile) &&
           CopyName(m_destinationProfileName, block.m_destinationProfile);
}

int16_t CPILayerConvertColorProfile::ApplyParameters(const ChannelSelection&, int32_t)
{
    return tvrk::AtBoundary("CPILayerConvertColorProfile::ApplyParameters", -108, [&]() -> int16_t {
        CConvertColorProfileIF::Parameters block;
        // A name that is too long ends here with -108, before SetParameters, so the filter is
        // never handed a truncated profile name.
        if (!FillParameterBlock(block))
            return -108;
        m_ownedFilter->SetParameters(&block);
        return 0;
    });
}

// Modes 3 and 9 give three composite planes (0x7) and mode 4 gives four (0xF). Any other mode
// returns -50 before the base class is called, so nothing is transferred and changed is not
// written.
int16_t CPILayerConvertColorProfile::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                                const ChannelSelection& selection, int32_t mode, double scale,
                                                const ChannelSelection* defaults, int32_t depth,
                                                bool* changed, int32_t id)
{
    ChannelSelection planes = EmptyChannelSelection();
    switch (mode) {
    case kRGBMode:
    case kLabMode:
        planes.mask[kChannelListComposite] = 0x7;
        break;
    case kCMYKMode:
        planes.mask[kChannelListComposite] = 0xF;
        break;
    default:
        return -50;
    }
    planes.mode = mode;
    planes.mask[kChannelListTransparency] = selection.mask[kChannelListTransparency] != 0 ? 1 : 0;
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, planes, mode, scale, defaults, depth,
                                          changed, id);
}

void CPILayerConvertColorProfile::SetDestinationColorType(int32_t type)
{
    m_destinationColorType = type;
}

bool CPILayerConvertColorProfile::GetDestinationProfileName(NString& name) const
{
    // The result is true even when no name was set, so callers must look at the name itself to
    // detect an empty one.
    name = m_destinationProfileName;
    return true;
}

void CPILayerConvertColorProfile::SetDestinationProfileName(const NString& name)
{
    m_destinationProfileName = name;
}

int32_t CPILayerConvertColorProfile::GetRenderingIntent() const
{
    return m_renderingIntent;
}

void CPILayerConvertColorProfile::SetRenderingIntent(int32_t intent)
{
    m_renderingIntent = intent;
}

void CPILayerConvertColorProfile::ResetRenderingIntent()
{
    m_renderingIntent = kDefaultIntent;
}

uint8_t CPILayerConvertColorProfile::GetBlackPointCompensation() const
{
    return m_blackPoint;
}

void CPILayerConvertColorProfile::SetBlackPointCompensation(uint8_t value)
{
    m_blackPoint = value;
}

void CPILayerConvertColorProfile::ResetBlackPointCompensation()
{
    m_blackPoint = kDefaultBlackPoint;
}

int16_t CPILayerConvertColorProfile::GetSourceColorType() const
{
    return m_sourceColorType;
}

void CPILayerConvertColorProfile::SetSourceColorType(int16_t type)
{
    // Selects the planes DescribeSource will request as well as the filter's source space, so it
    // should be set before the source is described.
    m_sourceColorType = type;
}

bool CPILayerConvertColorProfile::GetSourceProfileName(NString& name) const
{
    name = m_sourceProfileName;
    return true;
}

void CPILayerConvertColorProfile::SetSourceProfileName(const NString& name)
{
    m_sourceProfileName = name;
}

bool CPILayerConvertColorProfile::TransfersTilesAtOnce() const
{
    // Tiles are computed together only if the filter allows bands; otherwise they go one at a
    // time.
    return FilterTakesTilesAtOnce();
}
