#pragma once
// The working profiles a command converts with: the host's working RGB and CMYK profile
// names from its colour settings and "Generic Lab Profile" for Lab, made the framework's
// current working profiles.

#include "platform/psapi/PSTypes.h"

#include <string>

// The names without their UTF-8 mark. The host's code when its colour settings cannot be
// read: then the framework's profiles stay as they were (rgb and cmyk may hold what the
// host gave before it failed).
SPErr ReadWorkingProfiles(std::string& rgb, std::string& cmyk, std::string& lab);
