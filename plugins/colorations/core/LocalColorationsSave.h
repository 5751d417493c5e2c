#pragma once
// The end of a run for the local folder: every "Local" coloration of the current set is
// saved to its file unless it equals its twin (the coloration of the same "Name", byte
// for byte, loaded from the folder); a saved one leaves the current set, one whose save
// failed stays there (it will be embedded in the document). Twins met are taken out of
// the local set; what the local set still holds afterwards was deleted by the user, and
// its files are removed.
//
// Files stay inside the local folder: a coloration is saved into the folder of its own
// file only when that folder, links resolved, lies inside the local folder (else into the
// local folder), under its name reduced to one file-name component; a file is removed
// only when it is a regular file in such a folder, never a folder and never what a link
// points to. A file that held several colorations (another program's) is never removed,
// neither replaced nor as deleted: the colorations of it that stay unchanged live only
// there; changed ones get their own file beside it.

#include <cstdint>
#include <functional>
#include <string>

class NColorations;
class NPath;

struct LocalSaveOptions
{
    int32_t saveFormat = 1; // "Rodovarerov.Preferences.SaveFormat"
    int32_t saveOption = 0; // the profile storage flags
    // Hears each save (path, result), when set.
    std::function<void(const std::string& path, int32_t result)> logSave;
};

// True when a save failed (the caller tells the user once).
bool SaveLocalColorations(NColorations& current, NColorations& local, const std::string& localFolder,
                          const LocalSaveOptions& options);
