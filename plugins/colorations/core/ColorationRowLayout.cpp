#include "plugins/colorations/core/ColorationRowLayout.h"

namespace {

constexpr int32_t kChipSide = 12;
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
    while (perRow > 1 && perRow * kChipStep + 1 > bodyWidth)
        --perRow;
    if (perRow < 1)
        perRow = 1;
    const int32_t centred = bodyWidth / 2 - (perRow * kChipStep + 1) / 2;

    RowChipLayout layout;
    layout.nameTop = kNameTop;
    int32_t top = kFirstRowTop;
    int32_t x = chipCount >= perRow ? centred : kSingleRowLeft;
    int32_t inRow = 0;
    for (int32_t j = 0; j < chipCount; ++j) {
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
    if (brightness == 2 || brightness == 3)
        return {"PadlockClose_lightGray", "Folder_lightGray", "World_lightGray", "Version8.0_lightGray"};
    return {"PadlockClose_darkGray", "Folder_darkGray", "World_darkGray", "Version8.0_darkGray"};
}
