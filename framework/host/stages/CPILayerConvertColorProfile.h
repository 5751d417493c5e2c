#pragma once
// The stage that converts pixels from one ICC profile and colour type to another through
// the process-wide colour converter (CConvertColorProfileIF over StConvertPixels). Colour
// types are the framework's (ColorType.h): 0 RGB, 2 CMYK, 3 Lab, 4 gray.
//
// It asks the stage before it for the planes of the source colour type and delivers RGB
// (mode 3), CMYK (mode 4) or Lab (mode 9); any other mode is refused with -50. The
// filter is handed its parameter block by ApplyParameters, before every run of a chain.
//
// Profile names go to the filter in 256-byte fields with their terminator: a name of
// 256 bytes or more does not fit, and a cut name would convert through another profile
// or none, so ApplyParameters refuses it with -108 and hands the filter nothing.

#include "framework/colorfilters/CConvertColorProfileIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"
#include "libs/utilities/NString.h"

class CPILayerConvertColorProfile : private OwnedImageFilter<CConvertColorProfileIF>,
                                    public CPILayerFilterItem
{
public:
    // The intent and black-point values that leave the choice to the colour settings.
    static constexpr int32_t kDefaultIntent = -1;
    static constexpr uint8_t kDefaultBlackPoint = 255;

    CPILayerConvertColorProfile(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerConvertColorProfile() override;

    // The destination colour type.
    int16_t GetOutputColorType() const override;
    // The same rectangle in the planes of the source colour type (RGB and Lab mode 3
    // and 9 with three planes, CMYK mode 4 with four, gray mode 1 with one, any other
    // type mode -1 and none), with the transparency plane when the incoming request
    // has any; the mode value is the source colour type and the pixel count the
    // rectangle's area. Always 0, for any view.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Hands the parameter block to the filter: 0, or -108 (nothing handed) when a name
    // does not fit its field or cannot be turned into narrow text.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    // The requested mode 3, 4 or 9 with its colour planes and, when the request has any,
    // the transparency plane; -50 for any other mode, before the view is touched.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;

    virtual void SetDestinationColorType(int32_t type);
    virtual bool GetDestinationProfileName(NString& name) const;
    virtual void SetDestinationProfileName(const NString& name);
    virtual int32_t GetRenderingIntent() const;
    virtual void SetRenderingIntent(int32_t intent);
    virtual void ResetRenderingIntent();
    // 255 takes the colour settings' value, 0 is off, anything else on.
    virtual uint8_t GetBlackPointCompensation() const;
    virtual void SetBlackPointCompensation(uint8_t value);
    virtual void ResetBlackPointCompensation();
    virtual int16_t GetSourceColorType() const;
    virtual void SetSourceColorType(int16_t type);
    virtual bool GetSourceProfileName(NString& name) const;
    virtual void SetSourceProfileName(const NString& name);

    // The block ApplyParameters hands over; false (block unspecified) when a name does
    // not fit its field with its terminator.
    bool FillParameterBlock(CConvertColorProfileIF::Parameters& block) const;

protected:
    // The dirty tiles of a row are converted at once, a tile a task: the filter reads its
    // parameters only and each thread converts in a scratch image of its own.
    bool TransfersTilesAtOnce() const override;

private:
    int32_t m_destinationColorType = 0;
    NString m_destinationProfileName;
    int32_t m_renderingIntent = kDefaultIntent;
    uint8_t m_blackPoint = kDefaultBlackPoint;
    int16_t m_sourceColorType = 0;
    NString m_sourceProfileName;
};
