#pragma once
// The second colours of a recipe (SECOND_COLORnn=target,p1,p2,enable;).

#include "framework/recipe/CChromuxContainer.h"

#include <cstdint>

class CChromuxSecondColorItem;

class CChromuxSecondColorsContainer : public CChromuxContainer
{
public:
    CChromuxSecondColorsContainer();
    ~CChromuxSecondColorsContainer() override;

    using CChromuxContainer::Parse;
    // Empties the section and keeps the variables link.
    void Init() override;
    // Reads the SECOND_COLOR entries: target channel, p1, p2 (percentages,
    // clamped to 0..100) and the enable field ("N" disables); every field may
    // name a variable. p1 and p2 both 0 make the item a copy of its source,
    // which no later entry undoes. An existing item of the entry number is
    // updated, its table redrawn over the old one. -1 for an entry with fewer
    // than four fields or without a variables link (the entries read before
    // stay), else 0.
    virtual int32_t Parse(const char* text, int32_t length, int32_t ignored);
    virtual CChromuxSecondColorItem* FindByIndex(int32_t index) const;
    // The same rule as IsActive, asked by the SECOND_COLOR reader.
    virtual bool IsEntryActive(const char* text, int32_t length, const char* key) const;

    // The second-colour step of one pixel: for each enabled item in list order
    // the target channel's value is replaced (not combined) by the source's
    // value through table 3, squared as ink unless p1 is 0 or the item is a copy.
    // Later items see the values written by earlier ones.
    void ApplyStep(uint16_t* out, int channels) const;
};
