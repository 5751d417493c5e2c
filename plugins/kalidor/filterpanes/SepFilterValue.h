#pragma once
// One numeric setting of a separation filter as the editor's sliders and fields see it:
// the filter kinds that carry it, how to read it and how to write it. A pane bound to a
// filter of another kind neither shows nor writes the setting.

#include <cstdint>
#include <initializer_list>
#include <vector>

class CColorIndexed;
class CSeparationFilter;
class CSeparation;

struct SepFilterValue
{
    std::vector<uint32_t> kinds;
    int32_t (*read)(const CSeparationFilter& filter) = nullptr;
    void (*write)(CSeparationFilter& filter, int32_t value) = nullptr;

    // The filter is given and of one of the kinds.
    bool Carries(const CSeparationFilter* filter) const;

    // The settings of the filter editor.
    static SepFilterValue Intensity();
    static SepFilterValue Cyan();
    static SepFilterValue Magenta();
    static SepFilterValue Yellow();
    static SepFilterValue Tolerance();
    static SepFilterValue Radius();
};

// The separation that owns the filter's item (null for none): the undo target of the
// panes that edit the filter.
CSeparation* OwnerSeparation(const CSeparationFilter* filter);

// The undo steps of the panes that edit a filter: a state pushed before a change (the redo
// list kept or cleared), dropped again when nothing changed, or kept by clearing the redo
// list. Nothing happens without a separation.
int16_t BeginSepChange(CSeparation* separation, bool clearRedo);
void CancelSepChange(CSeparation* separation);
void CommitSepChange(CSeparation* separation);

// The palette slider's percentage of a palette colour's intensity (0..255, 0 is full
// ink): round((255 - intensity) x 100 / 255), halves away from zero.
int PercentFromPaletteIntensity(int intensity);
// 255 - round(percent x 255 / 100), halves away from zero: 100 gives 0 (full ink), 0
// gives 255, 50 gives 127.
int PaletteIntensityFromPercent(int percent);

// The row whose first three colour bytes are nearest to (r, g, b) by squared distance: an
// exact match is returned at once, the first row wins ties, and a distance of
// kFarColorDistance or more never wins. -1 for none.
constexpr int32_t kFarColorDistance = 200000;
int NearestPaletteRow(const CColorIndexed& palette, uint8_t r, uint8_t g, uint8_t b);
