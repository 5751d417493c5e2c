/*
 * Converts the pixels of the previous stage into the colour mode and profile of the bound
 * coloration, and switches itself on or off by that coloration's setting. Messages bind a
 * coloration or tell of a change; both lead to a re-evaluation that opens the profile, caches
 * mode, name, intent and black point in members, and then announces the change. Pulls and
 * parameter passes work from those members. The input side is read from the previous stage on
 * first need, with -1 meaning not read yet.
 */
#include "plugins/colorations/core/CPILayerNColorationPreProfile.h"

#include "framework/cms/CMMSpaces.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/StageMessages.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/Boundary.h"

#include <Poco/String.h>

#include <cstring>

namespace {

// Host mode numbers, which differ from the colour modes kept in m_outputMode: RGB is 3 here but 0
// there, CMYK 4 against 2, Lab 9 against 3. Mixing the two would turn Lab into RGB.
constexpr int32_t kRGBHostMode = 3;
constexpr int32_t kCMYKHostMode = 4;
constexpr int32_t kLabHostMode = 9;
// The previous stage's profile name is read into this many bytes with the zero.
constexpr int32_t kInputNameBytes = 512;

bool SameWord(const std::string& text, const char* word)
{
    return Poco::icompare(text, std::string(word)) == 0;
}

// A missing key counts as an unknown word for the parsers below, so an absent intent becomes -1
// and an absent black point 255.
std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetStdString() : std::string();
}

int32_t ChannelsOfMode(int32_t mode)
{
    return CMMChannelCount(ColorTypeToCMMSpace(mode));
}

// Refuses a name rather than cutting it, since a cut name could point to another profile. The
// length is counted in bytes of the system encoding, and one byte is kept for the zero: a 64-byte
// field takes 63 bytes and refuses 64.
template <size_t N> bool CopyName(const NString& name, char (&field)[N])
{
    const std::string& text = name.GetStdString(NString::kEncodingSystem);
    if (text.size() >= N)
        return false;
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}

} // namespace

int32_t PreProfileIntent(const std::string& text)
{
    // The index in this table is the result, so the order is part of the contract: "relative"
    // matches at i = 2 and returns 2.
    static constexpr const char* kWords[] = {"Perceptual", "Saturation", "Relative", "Absolute"};
    for (int32_t i = 0; i < 4; ++i)
        if (SameWord(text, kWords[i]))
            return i;
    return -1;
}

uint8_t PreProfileBlackPoint(const std::string& text)
{
    return SameWord(text, "N") ? 0 : SameWord(text, "Y") ? 1 : 255;
}

// OwnedImageFilter is listed first among the bases, so the filter already exists when its pointer
// goes to CPILayerFilterItem. The stage starts switched off and stays so until Reevaluate finds
// CopySource set.
CPILayerNColorationPreProfile::CPILayerNColorationPreProfile(const PSChannelPortsSuite3* suite,
                                                             CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
    SetLayoutFlags(true, true);
    SetActive(false);
}

CPILayerNColorationPreProfile::~CPILayerNColorationPreProfile() = default;

bool CPILayerNColorationPreProfile::GetOutputProfileName(char* text, int32_t capacity) const
{
    const std::string& name = m_outputProfileName.GetStdString();
    if (!text || capacity <= 0 || name.size() >= static_cast<size_t>(capacity))
        return false;
    std::memcpy(text, name.c_str(), name.size() + 1);
    return true;
}

bool CPILayerNColorationPreProfile::GetOutputProfileName(NString& name) const
{
    name = m_outputProfileName;
    return true;
}

int16_t CPILayerNColorationPreProfile::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                                      int32_t* sourceMode, double* sourceScale,
                                                      double* pixelCount, const VRect& rect,
                                                      const ChannelSelection& selection, int32_t mode,
                                                      double scale, const ChannelSelection&, int32_t)
{
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    if (!m_coloration) {
        *sourceRect = VRect{0, 0, 0, 0};
        *sourceMode = -1;
        sourceSelection->mode = -1;
        return 0;
    }
    bool composite = false;
    const NColorations* set = m_coloration->GetOwner();
    const bool useComposite = set && set->GetBool("UseCompositeChannels", composite) && composite;
    *sourceSelection = selection;
    sourceSelection->mode = useComposite ? selection.mode : -1;
    *sourceMode = useComposite ? mode : -1;
    const uint64_t merged = selection.mask[kChannelListMergedComposite];
    const uint64_t alpha = selection.mask[kChannelListAlpha];
    sourceSelection->mask[kChannelListMergedComposite] = merged;
    // Alpha becomes 1 only when both masks are empty, so the request still names a channel; merged
    // 0x7 with alpha 0 stays as it is.
    sourceSelection->mask[kChannelListAlpha] = merged == 0 && alpha == 0 ? 1 : alpha;
    return 0;
}

bool CPILayerNColorationPreProfile::FillParameterBlock(CConvertColorProfileIF::Parameters& block)
{
    // When there is no stage before this one the mode stays -1, and the next call tries again.
    if (m_inputMode == -1)
        ReadInputStage();
    block = CConvertColorProfileIF::Parameters{};
    block.m_sourceSpace = m_inputMode;
    block.m_destinationSpace = m_outputMode;
    block.m_intent = m_intent;
    block.m_blackPoint = m_blackPoint;
    block.m_reserved = 0;
    block.m_sameSize = m_copyBack;
    // The second name is not copied when the first does not fit, so after false the block is only
    // partly filled and must not be used.
    return CopyName(m_inputProfileName, block.m_sourceProfile) &&
           CopyName(m_outputProfileName, block.m_destinationProfile);
}

int16_t CPILayerNColorationPreProfile::ApplyParameters(const ChannelSelection&, int32_t)
{
    try {
        CConvertColorProfileIF::Parameters block;
        if (!FillParameterBlock(block))
            return -108;
        m_ownedFilter->SetParameters(&block);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CPILayerNColorationPreProfile::ApplyParameters");
        return -108;
    }
}

int16_t CPILayerNColorationPreProfile::ModeOfColorationProfile() const
{
    if (!m_coloration)
        return 0;
    return static_cast<int16_t>(SpaceToColorMode(m_coloration->GetProfile().GetSpace()));
}

int16_t CPILayerNColorationPreProfile::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                                  const ChannelSelection& selection, int32_t, double scale,
                                                  const ChannelSelection* defaults, int32_t depth,
                                                  bool* changed, int32_t id)
{
    const int16_t mode = m_outputMode != -1 ? m_outputMode : ModeOfColorationProfile();
    ChannelSelection planes = EmptyChannelSelection();
    // Turns the colour mode into a host mode and one mask bit for each plane: a CMYK coloration
    // has mode 2 and asks for host mode 4 with 0xF, four planes. The caller's mode and merged mask
    // are not used.
    switch (mode) {
    case 0:
        planes.mode = kRGBHostMode;
        planes.mask[kChannelListMergedComposite] = 0x7;
        break;
    case 2:
        planes.mode = kCMYKHostMode;
        planes.mask[kChannelListMergedComposite] = 0xF;
        break;
    case 3:
        planes.mode = kLabHostMode;
        planes.mask[kChannelListMergedComposite] = 0x7;
        break;
    default:
        planes.mode = -1;
        break;
    }
    planes.mask[kChannelListTransparency] = selection.mask[kChannelListTransparency] != 0 ? 1 : 0;
    planes.mask[kChannelListAlpha] = selection.mask[kChannelListAlpha];
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, planes, planes.mode, scale, defaults, depth,
                                          changed, id);
}

void CPILayerNColorationPreProfile::ReadInputStage()
{
    CPILayerFilterCTNR* chain = GetContainer();
    CPILayerFilter* before = chain ? chain->GetPreviousStage(this) : nullptr;
    if (!before)
        return;
    m_inputMode = before->GetOutputColorType();
    char name[kInputNameBytes] = {};
    m_inputProfileName = before->GetOutputProfileName(name, kInputNameBytes) ? NString(name) : NString();
}

// The profile handle (opened by the caller) stays open for as long as the coloration
// stage after this one may read it: until the next refresh or the stage's end.
void CPILayerNColorationPreProfile::RefreshSettings()
{
    // Needs a bound coloration; Reevaluate calls this only after it has checked for one.
    NProfile& record = m_coloration->GetProfile();
    m_outputMode = static_cast<int16_t>(SpaceToColorMode(record.GetSpace()));
    record.GetProfileName(m_outputProfileName);
    m_intent = PreProfileIntent(Text(record, "Intent"));
    m_blackPoint = PreProfileBlackPoint(Text(record, "BlackPoint"));
    if (m_inputMode == -1)
        ReadInputStage();
    // Positive when the coloration has more channels than the input: CMYK after RGB gives 4 - 3 =
    // 1. The input mode has to be read first, hence the check above.
    m_channelDifference = ChannelsOfMode(m_outputMode) - ChannelsOfMode(m_inputMode);
}

void CPILayerNColorationPreProfile::Changed()
{
    InvalidateViews(true, nullptr);
    StageMessages::NotifyChanged(*this);
}

void CPILayerNColorationPreProfile::Reevaluate()
{
    const bool copySource = m_coloration && SameWord(Text(*m_coloration, "CopySource"), "Y");
    if (!copySource) {
        if (IsActive()) {
            SetActive(false);
            StageMessages::NotifyChanged(*this);
        }
        return;
    }
    // An equal record ends the work only while the stage is on; a stage just being switched on
    // goes through the full refresh even if the record is the same as last time.
    if (IsActive() && m_profileRecord.Equals(m_coloration->GetProfile()))
        return;
    SetActive(true);
    // Opening the profile refreshes the record's attributes from it: open first, so that
    // the copy is what the next comparison sees.
    m_profile.Reset(m_coloration->GetProfile().GetHandle(true));
    RefreshSettings();
    // Reading the name may resolve the record further: the copy is taken last.
    m_profileRecord = m_coloration->CopyProfile();
    // Comes last, as views that pull again must find the new mode, name and handle in place.
    Changed();
}

void CPILayerNColorationPreProfile::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case coloration_messages::kSelectColoration: {
        auto* coloration = static_cast<NColoration*>(parameter);
        // A null parameter unbinds: Reevaluate then finds no CopySource and switches the stage
        // off. The same pointer again is ignored, since edits come through the messages below.
        if (coloration != m_coloration) {
            SetColoration(coloration);
            Reevaluate();
        }
        return;
    }
    case coloration_messages::kColorationChanged:
    case coloration_messages::kColorationSettingsChanged:
    case coloration_messages::kColorationEdited:
    case coloration_messages::kColorationEditedAlso:
        if (m_coloration)
            Reevaluate();
        return;
    default:
        CPILayerFilterItem::ListenToMessage(message, parameter);
    }
}

bool CPILayerNColorationPreProfile::TransfersTilesAtOnce() const
{
    return FilterTakesTilesAtOnce();
}
