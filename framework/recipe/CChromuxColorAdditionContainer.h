#pragma once
// The colour addition of a recipe: BLACK_ADD=amount,p0,p1,...,enable; for the
// black channel and COLOR_ADDnn= of the same form for channel nn. Its per-pixel
// step is dispatched with the substitution's (CChromuxColorSubstContainer).

#include "framework/recipe/CChromuxContainer.h"

#include <cstdint>

class CChromuxColorAdditionItem;

class CChromuxColorAdditionContainer : public CChromuxContainer
{
public:
    CChromuxColorAdditionContainer();
    ~CChromuxColorAdditionContainer() override;

    uint32_t GetType() const override;
    // Empties the section and keeps the variables link.
    void Init() override;
    // ParseBlackAdd, then ParseColorAdd when that read 0; the first failure.
    int32_t Parse(const char* text, int32_t length) override;
    // Field 0 is the amount, fields 1 to n - 2 the percentages of channels 0, 1,
    // ... (16 kept), field n - 1 the enable field (a single field is both amount
    // and enable field); every field may name a variable, percentages are
    // clamped to 0..100 and channels not given get 0. An existing item is
    // updated. -1 for a value without field 0 or without a variables link.
    int32_t ParseBlackAdd(const char* text, int32_t length);
    int32_t ParseColorAdd(const char* text, int32_t length);

    // The first item whose GetColour is `colour` (0 black, 1 colour), or null.
    CChromuxColorAdditionItem* FindByKind(int32_t colour) const;
    // The first item of entry number `index`, or null.
    CChromuxColorAdditionItem* FindByIndex(int32_t index) const;

private:
    int32_t ReadEntry(int32_t nn, char** fields, int32_t count);
};
