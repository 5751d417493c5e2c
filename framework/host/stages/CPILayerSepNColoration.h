#pragma once
// A separation shown as a coloration (the coloration stage, without textures): before
// every run the stage rebuilds a coloration of its own from the separation, one item per
// enabled separation item k, in the coloration's profile space:
// - display mode 0: item k reads the document's extra channel k through a gradient made
//   from its preview ramp's key entries, multiplied, at its percentage (rounded);
// - mode 1: the same mixed as "Pigment" over the document's composite image, the channel
//   numbered after the composite channels of the document's mode;
// - mode 2: every item in a flat black gradient, multiplied.
// Display modes and the per-view messages are SepStageState's; every other message is
// ignored (also the coloration stage's own: the coloration is the stage's).
//
// Host thread only.

#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/SepStageState.h"
#include "libs/color/NProfile.h"

#include <memory>

class CSeparation;
class NGradient;

class CPILayerSepNColoration : public CPILayerNColoration
{
public:
    // The separation (may be null) stays the caller's and must outlive the stage; the
    // profile gives the coloration's profile unless the host answers one.
    CPILayerSepNColoration(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                           CSeparation* separation, const NProfile& profile);
    ~CPILayerSepNColoration() override;

    // The same rectangle, for any view: the separation's extra channels in multichannel
    // mode 7; in display mode 1 with the defaults' colour channels, in RGB mode 3.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Rebuilds the coloration for the view's mode, then the coloration stage's
    // ApplyParameters: its code, or -108 (coloration untouched) without a separation or
    // when its item array cannot be had.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    SepStageState& GetState() { return m_state; }
    NColoration& GetOwnColoration() const { return *m_ownColoration; }
    const NGradient& GetBlackGradient() const { return *m_black; }

private:
    void RebuildColoration(const class SeparationListLock& items, int32_t mode, int32_t offset);

    SepStageState m_state;
    NProfile m_profile;
    std::unique_ptr<NGradient> m_black;
    std::unique_ptr<NColoration> m_ownColoration;
};
