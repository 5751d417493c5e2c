#pragma once
// What the rapport plug-in keeps in its preferences file ("Cv Tesmaro.xprf"), read at
// "Reload" from the process-wide preferences: the colour of the repeat guides drawn in
// the preview and whether the automatic rapport is on.

#include "libs/adm/ADMRecords.h"

// Used when any of the three guide-colour keys is missing: cyan.
constexpr _t_ADMRGBColor kDefaultGuidesColor{0x0000, 0xFFFF, 0xFFFF};

struct TesmaroPreferences
{
    _t_ADMRGBColor guidesColor = kDefaultGuidesColor;
    bool autoRapportEnabled = true;
};

// "Interface.GuidesColor.red", ".green" and ".blue" (16 bits each; all three or the
// default for all three) and "Listener.Active" (Y/N; on when missing) of the open
// preferences; the defaults when no file is open.
TesmaroPreferences ReadTesmaroPreferences();
