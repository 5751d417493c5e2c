#pragma once
// The light masks of a recipe (HUEMASK_LIGHTnn=light channel,p1,p2,enable;).

#include "framework/recipe/CChromuxContainer.h"

#include <cstdint>

class CChromuxMaskLightItem;

class CChromuxMasksLightContainer : public CChromuxContainer
{
public:
    CChromuxMasksLightContainer();
    ~CChromuxMasksLightContainer() override;

    uint32_t GetType() const override;
    // Reads the HUEMASK_LIGHT entries: light channel (plain decimal integer), p1
    // and p2 (percentages, clamped to 0..100) and the enable field ("N"
    // disables); p1, p2 and the enable field may name a variable. An existing
    // item of the entry number is updated, its tables redrawn over the old ones.
    // -1 for an entry with fewer than four fields or without a variables link
    // (the entries read before stay), else 0.
    int32_t Parse(const char* text, int32_t length) override;
    // Empties the section and keeps the variables link.
    void Init() override;
    virtual CChromuxMaskLightItem* FindByIndex(int32_t index) const;

    // The light-mask step of one pixel: for each enabled item in list order the
    // source channel keeps the ink its tables leave it and the light channel's
    // value is replaced (not combined) by the light ink. Later items see the
    // values written by earlier ones.
    void ApplyStep(uint16_t* out, int channels) const;
};
