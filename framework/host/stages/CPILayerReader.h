#pragma once
// The first stage of a chain that shows the document: it owns no image filter and fills
// its views with the document's pixels, read through the channel-pixels helper ('Read')
// rectangle by rectangle into each view's layer port. It carries the document's repeat
// description (whose tile maps view coordinates back to the document at the view's
// scale) and repeat display settings, handed to the helper with every read, and answers
// the chain's questions about the source: its profile, the profile's name and its
// colour type.
//
// The source profile is a handle of the colour-management library, owned by the reader:
// closed before every replacement and by the destructor. Profile loading and
// information queries never fail the stage; their fields stay cleared.
//
// Messages heard: kProfileFlagMessage sets the profile flag from the first data byte
// (the name is answered only while the flag is set); others as the ordinary stage.
//
// Host thread only; the helper call is synchronous and not re-entrant.

#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/cmm/jovCMM.h"

class CPILayerReader : public CPILayerFilterItem, public TvrkRdWrChnlPixCaller
{
public:
    static constexpr int32_t kProfileFlagMessage = 16999;
    // The longest profile name kept; a longer one is stored empty.
    static constexpr size_t kMaxProfileName = 255;

    CPILayerReader(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerReader() override;

    int16_t GetOutputColorType() const override;
    // Always true. An empty text while the flag is clear or when the name is longer
    // than capacity; else the name with its terminator (text holds capacity + 1
    // bytes). A null text is not written.
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    // Nothing upstream: an empty rectangle and selection (mode -1), the mode and scale as
    // given, the pixel count of the rectangle given, for any view.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // A requested mask that lies inside the view's is widened to the view's whole mask;
    // mode -1 takes the defaults' mode; the view is always 8 bits per channel.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    // Reads the rectangle, aligned to the view's tiles and clipped to it, when any of its
    // tiles is pending: 0, -109 (no view), -2036 (empty view), -36 (a helper call is
    // running), the helper's result, or -108 (cancel, any other failure). A failed read
    // leaves the rectangle pending.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;
    // The profile handle (still the reader's), or null.
    void* GetOutputProfile() const override;

    virtual void SetRepeatInfo(const VRapport& repeat);
    virtual void SetRepeatDisplay(const Repeat& display);
    // Adopts a reference of its own to the profile, and its colour type and description
    // as far as the library answers them; null leaves no profile and a clear flag.
    virtual void SetSourceProfileRef(jovCMMProfile profile);
    // Names the source profile (null: none) and loads it by that name; a name longer
    // than kMaxProfileName is stored empty but still loaded.
    virtual void SetSourceProfile(int16_t colorType, const char* name);

    void ListenToMessage(int32_t message, void* parameter) override;

private:
    void CloseProfile();
    void StoreName(const char* name, size_t capacity);

    VRapport m_repeat{};
    Repeat m_display{};
    jovCMMProfile m_profile = nullptr;
    int16_t m_colorType = -1;
    char m_profileName[kMaxProfileName + 1] = {};
    bool m_profileFlag = true;
};
