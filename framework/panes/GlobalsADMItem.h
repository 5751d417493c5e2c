#pragma once
// The panel globals every pane of a plug-in module shares: the panel colour table
// chosen by the host's interface brightness, the panel transform (screen DPI / 96)
// and the offscreen resolution. They are read when the first holder appears and
// again after the last holder has gone. Host thread only; nothing is locked.

#include "libs/adm/ADMRecords.h"

#include <cstdint>

class wxControl;
class wxDialog;

// One holder of the panel globals for its lifetime.
class GlobalsADMItem
{
public:
    GlobalsADMItem();
    GlobalsADMItem(const GlobalsADMItem&);
    GlobalsADMItem& operator=(const GlobalsADMItem&) = default;
    ~GlobalsADMItem();
};

constexpr int32_t kPanelColorCount = 30;

// Entry index of the table (entry 0 for 30 and above, the index taken unsigned).
const _t_ADMRGBColor* GetPanelColor(uint32_t index);
// 0 original (and every fallback), 1 light gray, 2 medium gray, 3 dark gray.
int32_t GetPanelBrightness();
float GetPanelScaleX();
float GetPanelScaleY();
_t_ADMRealMatrix GetPanelMatrix();
void SetPanelMatrix(const _t_ADMRealMatrix& matrix);
// 72, the resolution of the panes' offscreens.
float GetPanelResolution();
// The standard look of a dialog's item: font 2 and, unless it is a text edit, the
// panel's text colour (entry 29) on its background (entry 1).
void ColorPanelItem(wxControl* item);
// The largest item id of the dialog, at least 1.
int32_t FindHighestItemID(wxDialog* dialog);

// The number of holders (0: the globals are read again by the next holder).
int32_t GetPanelHolderCount();
// Where the screen resolution comes from (GetScreenDPI unless replaced); null
// restores it. Lets tests stand in for a display of another density.
void SetPanelScreenDPIQuery(double (*query)());
