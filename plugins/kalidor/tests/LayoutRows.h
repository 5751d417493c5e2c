#pragma once
// The row templates the list tests lay their rows out with, a fill that leaves the rows'
// fields as they are (the tests look at the lists' rows and marks, not at the text), and
// the palette rows the palette lists show.
#include "framework/colorfilters/CColorIndexed.h"
#include "framework/colorfilters/CColorIndexedItem.h"
#include "framework/layout/CLayoutFillData.h"

#include <array>
#include <cstdint>

namespace kalidortest {

struct NoFill : CLayoutFillData
{
    void SetSource(void*) override {}
    bool FillItem(int32_t, CLayoutElement*, int32_t, int32_t) override { return true; }
};

// A row with only the name field.
inline constexpr char kNameRow[] = "<BODY WIDTH=\"100\" HEIGHT=\"20\" "
                                   "<FIELD NAME=\"Name\" TYPE=\"19\" LEFT=\"0\" TOP=\"0\" WIDTH=\"100\" "
                                   "HEIGHT=\"20\">>";
// A palette cell with only its colour.
inline constexpr char kColorCell[] =
    "<BODY WIDTH=\"15\" HEIGHT=\"15\" "
    "<FIELD NAME=\"ColorBase\" TYPE=\"19\" LEFT=\"2\" TOP=\"2\" WIDTH=\"11\" HEIGHT=\"11\">>";

// Appends a palette row of the colour, its index from its lightness.
inline void AppendPaletteColor(CColorIndexed& palette, const std::array<uint8_t, 3>& rgb)
{
    CColorIndexedItem* entry = palette.NewItem(nullptr);
    const uint8_t bytes[4] = {rgb[0], rgb[1], rgb[2], 0};
    entry->SetColorBytes(bytes);
    entry->SetIndexFromLightness();
}

} // namespace kalidortest
