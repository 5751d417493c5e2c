#pragma once
// The repeater stage: shows a design as its repeat. Every view rectangle is covered by
// copies of the repeat tile read from the stage before it, placed by the repeat geometry
// (tile size, drop or brick offset, spacing, walk order) of a repeat description and
// display settings the plug-in hands in (messages 17100 and 17101, or SetRepeatInfo and
// SetRepeatDisplay). Both are scaled to the view's scale before each use.
//
// Spacing (display settings, offsets 4 and 6: vertical and horizontal, document pixels)
// may be positive, a gap filled with the gap colour (offset 12, a byte per colour
// channel), or negative, overlapping tiles blended in the blend mode (offset 20, 'Nrml' or
// 'Mltp'; any other gives -50). An overlapping render of a source without transparency
// makes one for the render from the gap colour (gap-coloured pixels transparent) and
// removes it again however the render ends.
//
// The source-window limit (SetStageFlag) bounds what a view asks of its source to a
// window of at least 5000 pixels around the request, on a grid of half the window.
//
// Host thread only.

#include "framework/colorfilters/CFillColorIF.h"
#include "framework/colorfilters/CTransparentColorIF.h"
#include "framework/filters/CMaxIC.h"
#include "framework/filters/CMultiplyIC.h"
#include "framework/filters/CMultiplyTransColorIC.h"
#include "framework/filters/CNormalIC.h"
#include "framework/filters/CNormalTransColorIC.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "libs/geometric/CRepeater.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"

class CImageComposition;
class CPIChannelPort;

class CPILayerRepeater : public CPILayerFilterItem
{
public:
    // The side of the window the source-window limit asks for at least.
    static constexpr int32_t kMinimumWindow = 5000;

    // The repeat description reset for a 100 x 100 tile (its two extents the smaller of
    // the host document size limit and 300), the display settings for a length of 72.
    CPILayerRepeater(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerRepeater() override;

    // The source-window limit on or off.
    void SetStageFlag(bool flag) override;
    // The tile pieces a destination tile needs, their union in the source's coordinates;
    // the whole scaled tile when it is smaller than the destination tile both ways. -109
    // without a view.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // With the window limit on, a view rectangle wider (higher) than the window shrinks to
    // the window; then the ordinary stage's PullPixels.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    // Renders the repeat over the rectangle's tiles when any is not valid. -109 without a
    // view or source port, -2036 for an empty view, -50 for an unknown blend mode, -108
    // when a transparency cannot be made, a cancel or anything else, or the channel
    // service's code.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;

    // 17100 (a VRapport) and 17101 (a Repeat) set the records, invalidate every view and
    // tell the chain; other messages go to the ordinary stage.
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void SetRepeatInfo(const VRapport& repeat);
    virtual void SetRepeatDisplay(const Repeat& display);

    const VRapport& GetRepeatInfo() const { return m_repeat; }
    const Repeat& GetRepeatDisplay() const { return m_display; }
    bool GetStageFlag() const { return m_windowLimit; }

    // The view rectangle the window limit leaves of viewRect for a request.
    static VRect LimitWindow(const VRect& requestRect, const VRect& viewRect);

private:
    // The working copies of both records at the scale.
    void PrepareWorkingCopies(double scale);
    void ConfigureGeometry();
    // The working tile piece moved into the source's coordinates.
    VRect InSource(const VRect& tilePart) const;
    int16_t RenderRepeat(CPILayerPort& source, CPILayerPort& target, const ChannelSelection& selection);
    int16_t RenderChannels(CPILayerPort& source, CPILayerPort& target, const ChannelSelection& selection,
                           CPIChannelPort* transparency, bool overlap, bool spacing);
    // Makes the render's transparency in the source from the gap colour; null when the
    // channel cannot be added.
    CPIChannelPort* MakeTransparency(CPILayerPort& source, const ChannelSelection& selection,
                                     int16_t* result);
    int16_t RepeatCopy(CPIChannelPort& source, CPIChannelPort& target, bool fill, uint8_t value);
    int16_t RepeatCompose(CPIChannelPort& source, CPIChannelPort& target, CImageComposition& composition,
                          bool fill, uint8_t value);
    int16_t RepeatBlend(CPIChannelPort& source, CPIChannelPort& target, CPIChannelPort& transparency,
                        CImageComposition& composition, bool fill, uint8_t value);
    // The piece walk of the three copies: each piece of the repeat over the current
    // rectangle (in source and destination coordinates) handed to step.
    template <class Step> int16_t WalkPieces(Step step);
    // The current rectangle of the target filled with value first (when fill is set).
    template <class Step> int16_t FillThenWalk(CPIChannelPort& target, bool fill, uint8_t value, Step step);
    uint8_t GapByte(int32_t index) const;

    VRapport m_repeat{};
    VRapport m_workRepeat{};
    Repeat m_display{};
    Repeat m_workDisplay{};
    VRect m_currentRect{};
    CRepeater m_repeater;
    CMaxIC m_max;
    CMultiplyIC m_multiply;
    CMultiplyTransColorIC m_multiplyTransColor;
    CNormalIC m_normal;
    CNormalTransColorIC m_normalTransColor;
    CFillColorIF m_fill;
    CTransparentColorIF m_transparentColor;
    bool m_windowLimit = false;
};
