#pragma once
// The levels page of every filter kind but the median: the level curve (code 16211) on its
// grid, the two level bars under and left of it, and its read-outs. Menu: restore (0), the
// curve's first preset, without rebuilding its table.

#include "framework/panes/PicturePane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurveLevelPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class SepFilterLevelViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 70, kCurve = 37, kBottomBar = 38, kLeftBar = 39;
    static constexpr int32_t kInputCaption = 65, kInput = 67, kOutputCaption = 66, kOutput = 68;
    static constexpr int32_t kCodes = 16211;
    static constexpr int32_t kBottomPicture = 16011, kLeftPicture = 16012;

    explicit SepFilterLevelViewGroup(BaseADMDialog* dialog);

    void RunMenuEntry(int32_t entry) override;

    SepFilterCurveLevelPane* GetLevelCurve() const { return m_curve; }

private:
    SepFilterCurveLevelPane* m_curve = nullptr;
};
