/*
 * Computes where the colour chips of a row go, picks icon names to suit a brightness level and
 * supplies the markup of two layouts. The chip placement is plain arithmetic on the body width and
 * chip count and keeps no state between calls. The two markup texts are built on first use and
 * then shared by reference for the rest of the program.
 */
#include "plugins/colorations/core/ColorationRowLayout.h"

#include "framework/layout/LayoutMarkup.h"

namespace {

constexpr int32_t kChipSide = 12;
// One more than the chip's side, which leaves a gap of one between neighbours; the row step leaves
// two.
constexpr int32_t kChipStep = 13;
constexpr int32_t kRowStep = 14;
constexpr int32_t kFirstRowTop = 75;
constexpr int32_t kNameTop = 92;
constexpr int32_t kSingleRowLeft = 5;
constexpr int32_t kNameHeight = 16;

} // namespace

RowChipLayout PlaceRowChips(int32_t bodyWidth, int32_t chipCount)
{
    // At least one chip per row, so that a narrow body still makes progress.
    int32_t perRow = bodyWidth / kChipSide;
    // The division ignores the gaps, so the count is lowered until the chips with their gaps fit.
    // For width 124 it starts at 10, which needs 131, and ends at 9, which needs 118.
    while (perRow > 1 && perRow * kChipStep + 1 > bodyWidth)
        --perRow;
    if (perRow < 1)
        perRow = 1;
    // For width 124 and nine chips this is 62 - 59 = 3. It turns negative for a body narrower than
    // 14.
    const int32_t centred = bodyWidth / 2 - (perRow * kChipStep + 1) / 2;

    RowChipLayout layout;
    layout.nameTop = kNameTop;
    int32_t top = kFirstRowTop;
    // Fewer chips than a full row start at the left edge. Once a row is full, all rows start at
    // the centred position, a short last one included.
    int32_t x = chipCount >= perRow ? centred : kSingleRowLeft;
    int32_t inRow = 0;
    for (int32_t j = 0; j < chipCount; ++j) {
        // Tested before a chip is placed, so a last row that is exactly full opens no empty one.
        // At nine per row, nine chips give a name top of 92 and a body height of 108; a tenth goes
        // to top 89 and moves these to 106 and 122.
        if (inRow == perRow) {
            top += kRowStep;
            inRow = 0;
            x = centred;
            layout.nameTop += kRowStep;
        }
        layout.lefts.push_back(x + 1);
        layout.tops.push_back(top);
        x += kChipStep;
        ++inRow;
    }
    layout.bodyHeight = layout.nameTop + kNameHeight;
    return layout;
}

RowIconNames RowIconsForBrightness(int32_t brightness)
{
    // Levels 2 and 3 get the light icons; every other value, out-of-range ones included, falls
    // through to the dark set.
    if (brightness == 2 || brightness == 3)
        return {"PadlockClose_lightGray", "Folder_lightGray", "World_lightGray", "Version8.0_lightGray"};
    return {"PadlockClose_darkGray", "Folder_darkGray", "World_darkGray", "Version8.0_darkGray"};
}

const std::string& ColorationRowLayoutText()
{
    static const std::string text = LayoutTemplateText("Coloration", "124", "130",
                                                       {LayoutElementText("FIELD", {{"NAME", "Name"},
                                                                                    {"TOP", "111"},
                                                                                    {"LEFT", "5"},
                                                                                    {"WIDTH", "114"},
                                                                                    {"HEIGHT", "11"},
                                                                                    {"FONT_NAME", "Geneva"},
                                                                                    {"FONT_SIZE", "9"}})});
    return text;
}

const std::string& ChannelLayoutText()
{
    // The text fields are 11 high at tops 68, 80 and 92, one unit apart, so changing the height or
    // top of one means moving those below it.
    static const std::string text = LayoutTemplateText(
        "Channel extended", "100", "110",
        {LayoutElementText(
             "FILTERCOLOR",
             {{"NAME", "Color"}, {"TOP", "0"}, {"LEFT", "0"}, {"WIDTH", "100"}, {"HEIGHT", "60"}}),
         LayoutElementText("FIELD", {{"NAME", "ChannelName"},
                                     {"TOP", "68"},
                                     {"LEFT", "5"},
                                     {"WIDTH", "90"},
                                     {"HEIGHT", "11"},
                                     {"FONT_NAME", "Geneva"},
                                     {"FONT_SIZE", "9"}}),
         LayoutElementText("FIELD", {{"NAME", "Name"},
                                     {"TOP", "80"},
                                     {"LEFT", "5"},
                                     {"WIDTH", "90"},
                                     {"HEIGHT", "11"},
                                     {"FONT_NAME", "Geneva"},
                                     {"FONT_SIZE", "9"},
                                     {"FONT_STYLE", "BOLD"}}),
         LayoutElementText("FIELD", {{"NAME", "Library"},
                                     {"TOP", "92"},
                                     {"LEFT", "5"},
                                     {"WIDTH", "90"},
                                     {"HEIGHT", "11"},
                                     {"FONT_NAME", "Geneva"},
                                     {"FONT_SIZE", "9"}})});
    return text;
}
