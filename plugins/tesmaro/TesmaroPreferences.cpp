#include "plugins/tesmaro/TesmaroPreferences.h"

#include "framework/cms/CStPrefFileXML.h"

#include <cstdint>

TesmaroPreferences ReadTesmaroPreferences()
{
    TesmaroPreferences preferences;
    int16_t red = 0, green = 0, blue = 0;
    // One missing key gives the default for all three: a colour mixed of stored and
    // default components is one nobody chose.
    if (PrefGetShort("Interface.GuidesColor.red", &red) &&
        PrefGetShort("Interface.GuidesColor.green", &green) &&
        PrefGetShort("Interface.GuidesColor.blue", &blue))
        preferences.guidesColor = {uint16_t(red), uint16_t(green), uint16_t(blue)};
    bool active = true;
    if (PrefGetBool("Listener.Active", &active))
        preferences.autoRapportEnabled = active;
    return preferences;
}
