#pragma once
// The checkerboard source of the texture view: two square colours in squares of a side
// given with its unit, converted to pixels at the stage's resolution. It describes its
// repeat (a 2 x 2-square tile shown three tiles wide, at most the largest document side)
// and the repeat display settings of a document without its own, so that the repeat
// stage after it tiles the checkerboard as it tiles a texture.
//
// The squares' painting comes with the texture view; the stage holds what the view and
// the messages 17307 to 17309 set.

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

    void ListenToMessage(int32_t message, void* parameter) override;

private:
    void Changed();

    DrapescopeSquareSize m_size{64.0, 0};
    double m_resolution = 72.0;
    DrapescopeColor m_color1{{255, 255, 0, 255}, 0};
    DrapescopeColor m_color2{{255, 255, 255, 255}, 0};
};
