#pragma once
// The texture-grid tool of the texture view: the model-grid tool's four modes on the
// current panel's texture grid, whose points are kept unrotated and shown turned by the
// panel's texture angle about the top-left corner of their bounds.
//   select: a border point selects its row (first or last column) or column (first or
//     last row) in the grid's own axes; a drag moves the row vertically and the column
//     horizontally, stopping one zoomed pixel before the neighbouring line; its
//     mouse-down also goes on to the texture selector;
//   move: the grid's points move; a click inside opens the offset dialog at the panel's
//     texture resolution;
//   rotate: the panel's texture angle follows the drag about the corner (Shift:
//     multiples of 45); a click inside opens the texture's rotate dialog;
//   scale: about the corner in the texture's own axes (Shift: the larger factor on both);
//     a click inside opens the scale dialog about the corner.
// After a change the tool broadcasts its message once, with the panel.
//
// Dialog thread only.

#include "plugins/drapescope/tools/CPIGridComponent.h"

class CPIGridTextureComponent : public CPIGridComponent
{
public:
    CPIGridTextureComponent(SPPlugin* plugin);
    ~CPIGridTextureComponent() override;

    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;

protected:
    bool TrackSelect(const Event& e) override;
    bool TrackMove(const Event& e) override;
    bool TrackRotate(const Event& e) override;
    bool TrackScale(const Event& e) override;
    CFGridSelection* Grid() const override;
    bool DownInsideGrid() const override;
    void AnnounceChange(const Event& e) override;

private:
    // The limits of the selected row's v and column's h (-32000, 32000 on a border).
    struct Limits
    {
        int32_t row = -1, col = -1;
        float top = -32000, bottom = 32000, left = -32000, right = 32000;
    };
    Limits m_limits;
    double m_startTextureAngle = 0;
};
