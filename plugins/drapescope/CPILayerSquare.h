#pragma once
// The checkerboard source of the texture view: two square colours in squares of a side
// given with its unit, converted to pixels at the stage's resolution. It describes its
// repeat (a 2 x 2-square tile shown three tiles wide, at most the largest document side)
// and the repeat display settings of a document without its own, so that the repeat
// stage after it tiles the checkerboard as it tiles a texture.
//
// It is a first stage: each view holds one tile of 2 x 2 squares at the view's scale,
// painted with the fill filter when the view has no valid pixels (colour 1 top left and
// bottom right, colour 2 in the other two, both in the view's mode), and the repeat stage
// after it repeats that tile. What the messages 17307 to 17309 set repaints the views of
// the stage and of the stages after it in its chain.

#include "framework/colorfilters/CFillColorIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "plugins/drapescope/CPILayerDrapescope.h"

#include <cstdint>

class CPILayerSquare : public CPILayerFilterItem
{
public:
    CPILayerSquare(const PSChannelPortsSuite3* suite, CNewDataController* controller);

    const DrapescopeSquareSize& GetSquareSize() const { return m_size; }
    void SetSquareSize(const DrapescopeSquareSize& size);
    double GetResolution() const { return m_resolution; }
    void SetResolution(double resolution);
    const DrapescopeColor& GetColor1() const { return m_color1; }
    void SetColor1(const DrapescopeColor& color);
    const DrapescopeColor& GetColor2() const { return m_color2; }
    void SetColor2(const DrapescopeColor& color);

    // The square side in whole pixels at the resolution (at least 1).
    int32_t SquarePixels() const;
    VRapport GetRepeatInfo() const;
    Repeat GetRepeatDisplay() const;

    // The tile of a view at its scale: (0, 0, 2q, 2q) scaled as the repeat stage scales
    // the repeat tile; empty when the scale does not give one.
    VRect TileAt(double scale) const;

    // Nothing upstream: an empty rectangle and selection, the pixel count of the tile.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Whatever is asked, the view is the tile at the scale.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    // Paints the four squares when the view is not valid: 0, -109 (no view), -2036 (an
    // empty view) or the fill's code.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;

    void ListenToMessage(int32_t message, void* parameter) override;

private:
    void Changed();
    int16_t Fill(CPILayerPort& port, const ChannelSelection& selection, const VRect& square,
                 const DrapescopeColor& color, int32_t mode);

    DrapescopeSquareSize m_size{64.0, 0};
    double m_resolution = 72.0;
    DrapescopeColor m_color1{{255, 255, 0, 255}, 0};
    DrapescopeColor m_color2{{255, 255, 255, 255}, 0};
    CFillColorIF m_fill;
};
