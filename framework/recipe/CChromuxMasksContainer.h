#pragma once
// The hue masks of a recipe (HUEMASKnn=h0,h1,h2,h3;): one mask item per ink
// channel, kept by channel. The black-mask header key places an inactive item
// under the black channel. The entries survive Init and the recipe's Reset.

#include "framework/recipe/CChromuxIndexedContainer.h"

#include "libs/utilities/NLine.h"

#include <cstdint>

class CChromuxMasksContainer : public CChromuxIndexedContainer
{
public:
    CChromuxMasksContainer();
    ~CChromuxMasksContainer() override;

    // Keeps the entries and the variables link.
    void Init() override;
    // Reads the HUEMASK entries: four hue angles each (plain decimal integers, no
    // variables). An existing item of the channel is updated; its active and
    // enabled flags are never touched. -1 for an entry with fewer than four
    // fields (the entries read before stay), else 0.
    virtual int32_t ParseMasks(const char* text, int32_t length);

    // The hue-mask step of one pixel: for every active item in ascending channel
    // order, the level of the mask at `hue` (degrees) scaled by 2 * (1 -
    // `lightness`) (0..1) becomes the item's channel value; other channels keep
    // theirs. `channels` values are in `out` (at most 16).
    void ApplyStep(double hue, double lightness, uint16_t* out, int channels);
    // The same with the caller's work line, so that separators on several
    // threads can share one recipe.
    void ApplyStep(double hue, double lightness, uint16_t* out, int channels, NLine& workLine) const;

private:
    NLine m_workLine;
};
