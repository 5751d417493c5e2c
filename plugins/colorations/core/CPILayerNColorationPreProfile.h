#pragma once
// The stage that converts what the stage before it delivers into the shown coloration's
// own colour mode and profile, so that the coloration renders on its profile. It is on
// only while the coloration's "CopySource" is "Y" (letter case ignored); the coloration
// views' messages bind another coloration (17116) or tell of a change (17119, 17123,
// 17318, 17319), after which the setting and the profile record are looked at again. A
// message that leaves the profile record as it was marks nothing.
//
// The coloration stage after this one reads two values from it: the profile handle of
// the coloration's profile (GetOutputProfile, kept open by this stage until the next
// profile or the stage's end) and the channel difference (GetPreProfileValue): channels
// of the coloration's mode minus those of the mode of the stage before this one.

#include "framework/colorfilters/CConvertColorProfileIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"
#include "libs/color/ColorCMM.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NString.h"

#include <cstdint>
#include <string>

class NColoration;

namespace coloration_messages {
constexpr int32_t kSelectColoration = 17116; // param: NColoration*
constexpr int32_t kColorationChanged = 17119;
constexpr int32_t kColorationSettingsChanged = 17123;
constexpr int32_t kColorationEdited = 17318;
constexpr int32_t kColorationEditedAlso = 17319;
constexpr int32_t kProofingSwitch = 17320; // param: byte, 0 off
constexpr int32_t kProofingOn = 17321;
constexpr int32_t kProofingOff = 17322;
} // namespace coloration_messages

// "Perceptual" 0, "Saturation" 1, "Relative" 2, "Absolute" 3, anything else -1; letter
// case ignored.
int32_t PreProfileIntent(const std::string& text);
// "N" 0, "Y" 1, anything else 255; letter case ignored.
uint8_t PreProfileBlackPoint(const std::string& text);

class CPILayerNColorationPreProfile : private OwnedImageFilter<CConvertColorProfileIF>,
                                      public CPILayerFilterItem
{
public:
    CPILayerNColorationPreProfile(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerNColorationPreProfile() override;

    int16_t GetOutputColorType() const override { return m_outputMode; }
    // The coloration's profile name when it is shorter than capacity; else false.
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    // With a coloration: the rectangle asked for, in the mode asked for when the
    // coloration's set uses composite channels (else any), the merged composite mask
    // passed on and the alpha mask too, except that it becomes 1 when both are 0.
    // Without: an empty rectangle and mode -1. The work is the area asked for.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Hands the converter its block: input mode and profile, the coloration's mode and
    // profile, intent, black point, the copy-back flag. -108 (nothing handed) when a
    // name does not fit its field.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    // RGB, CMYK or Lab planes of the output mode (without one set: the coloration
    // profile's, RGB without a coloration); any other mode asks for nothing. They are the
    // view's merged colour planes: the coloration stage after this one reads the merged
    // planes of the stage before it, and this stage's own tiles then ask the stage before
    // it for its merged planes too.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    void* GetOutputProfile() const override { return m_profile.Get(); }
    int32_t GetPreProfileValue() const override { return m_channelDifference; }
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual NColoration* GetColoration() const { return m_coloration; }
    virtual void SetColoration(NColoration* coloration) { m_coloration = coloration; }
    virtual void SetCopyBackFlag(uint8_t flag) { m_copyBack = flag; }
    virtual bool GetOutputProfileName(NString& name) const;
    virtual int32_t GetChannelDifference() const { return m_channelDifference; }

    int32_t GetRenderingIntent() const { return m_intent; }
    uint8_t GetBlackPoint() const { return m_blackPoint; }
    int16_t GetInputMode() const { return m_inputMode; }
    // Fills the converter's block as ApplyParameters hands it; false when a name does
    // not fit.
    bool FillParameterBlock(CConvertColorProfileIF::Parameters& block);

protected:
    // The dirty tiles of a row are converted at once, a tile a task: the converter reads
    // its parameters only and each thread converts in a scratch image of its own.
    bool TransfersTilesAtOnce() const override;

private:
    void Reevaluate();
    void RefreshSettings();
    void ReadInputStage();
    void Changed();
    int16_t ModeOfColorationProfile() const;

    NProfile m_profileRecord;
    int16_t m_outputMode = 0;
    NString m_outputProfileName;
    int32_t m_intent = -1;
    uint8_t m_blackPoint = 255;
    colorcmm::OwnedProfile m_profile;
    uint8_t m_copyBack = 0;
    int16_t m_inputMode = -1;
    NString m_inputProfileName;
    NColoration* m_coloration = nullptr;
    int32_t m_channelDifference = 0;
};
