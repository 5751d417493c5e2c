#pragma once
// The levels curve of every filter kind but the median, over a grid. Its axis is the
// level (255 - lightness): the item's colour is the base marker, the image preview's
// eyedropper the current one (only while a filter is bound), and the separated preview's
// eyedropper the third: the separated level of the filter's own item under it.

#include "framework/panes/CurveLevelPane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurvePane.h"

class SepFilterCurveLevelPane : public SepFilterCurvePane<CurveLevelPane>
{
public:
    explicit SepFilterCurveLevelPane(wxControl* item);

protected:
    void SetBaseMarker(int32_t position) override { m_redLevel = position; }
    void SetCurrentMarker(int32_t position) override { m_greenLevel = position; }
    bool CurrentFromSample(const EyedropperSample& sample) override;
    void ItemChanged(CSeparationItem* item) override;
    bool OwnMessage(int32_t message, void* parameter) override;

private:
    CSeparationItem* m_currentItem = nullptr;
};
