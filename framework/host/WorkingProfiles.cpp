/*
 * Fetches the host's working RGB and CMYK names, adds a fixed Lab name and sets all three as the
 * framework's current profiles, but only after the host's read has succeeded.
 */
#include "framework/host/WorkingProfiles.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"

SPErr ReadWorkingProfiles(std::string& rgb, std::string& cmyk, std::string& lab)
{
    if (const SPErr err =
            PSGetColorSettings(ActionControlSuite(), DescriptorSuite(), ZStringSuite(), rgb, cmyk))
        return err;
    // The marks go before the setters run, so the framework and the caller get the same plain
    // names.
    rgb = WithoutEncodingMark(rgb);
    cmyk = WithoutEncodingMark(cmyk);
    lab = "Generic Lab Profile";
    SetRGBProfileName(rgb.c_str());
    SetCMYKProfileName(cmyk.c_str());
    SetLabProfileName(lab.c_str());
    return 0;
}
