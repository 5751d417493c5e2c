/*
 * Builds the level curve with its two picture bars and restores the curve from the menu.
 */
#include "plugins/kalidor/pages/SepFilterLevelViewGroup.h"

SepFilterLevelViewGroup::SepFilterLevelViewGroup(BaseADMDialog* dialog) : SepFilterViewGroup(dialog, kFrame)
{
    m_curve = Own(new SepFilterCurveLevelPane(Item(kCurve)));
    // The bars' pointers aren't kept, as nothing in this class uses them again.
    Own(new PicturePane(Item(kBottomBar), kBottomPicture, nullptr, false));
    Own(new PicturePane(Item(kLeftBar), kLeftPicture, nullptr, false));
    WireCurve(m_curve, kCodes, kInput, kOutput, kPercent);
    AddCaption(kInputCaption);
    AddCaption(kOutputCaption);
}

void SepFilterLevelViewGroup::RunMenuEntry(int32_t entry)
{
    if (entry == 0)
        RunCurvePreset(m_curve, 1, 0, 0, false);
}
