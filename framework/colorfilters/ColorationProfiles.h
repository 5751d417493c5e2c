#pragma once
// The ICC profiles that colorations reference: the mode and name of a coloration's
// profile, whether it is missing, dropping references the profile lists do not know,
// and installing the profiles a coloration set carries.
//
// Installing writes profile data taken from a document into the per-user profile
// folder that platform/cmm reports (kind "install"): only under the base name that the
// profile record gives (a name with a separator or a NUL, ".", ".." or an empty name is
// refused with -1), an existing file of that name is first renamed inside the folder
// to "<name> (<checksum>)<extension>" (never over another file), and the profile is
// written through an atomic save.

#include <cstdint>
#include <string>

class NColoration;
class NColorations;

// mode: the colour mode of the profile record's space; name: its profile name.
void GetColorationProfileMode(NColoration& coloration, int16_t& mode, std::string& profileName);
// No ink-scheme name and the profile is not available.
bool IsColorationProfileMissing(NColoration& coloration);
// Resets the profile record and the proofing record when they name a profile the lists
// do not know, and drops such a profile from every item's gradient; false when any was
// dropped.
bool DropMissingColorationProfiles(NColoration& coloration);
// Adds every listed profile of the set whose checksum the lists do not know to the
// profile lists, and with install also writes it into the profile folder. 0, else the
// first failure: the folder query's code (then nothing is written) or a profile's;
// the remaining profiles are still handled.
int InstallColorationsProfiles(NColorations& colorations, bool install);
