#pragma once
// A module's icon: the picture its package keeps under "icons", shown as the window icon
// of every dialog the module opens (title bar, task switcher).

#include <cstdint>

class wxIcon;
struct SPPlugin;

// The id of the icon every plug-in module ships: "<package>/icons/16000.png".
constexpr int32_t kModuleIconID = 16000;

// The plug-in's icon iconID, of which the low 16 bits name the file "icons/<id>.png" of
// its package folder; false, with the icon left as it was, when the plug-in has no file
// or no such icon.
bool LoadModuleIcon(SPPlugin* plugin, int32_t iconID, wxIcon& icon);
