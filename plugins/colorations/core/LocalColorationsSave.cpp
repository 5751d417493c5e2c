/*
 * Settles the local folder's colorations at the end of a run. It counts how many local colorations
 * came from each file, then walks the current set, saving what changed and taking each twin it
 * meets out of the local set, and last removes the files of what is left there. The order matters:
 * the counts need the complete local set, and a twin must be gone before the last loop, which
 * would otherwise treat it as deleted.
 */
#include "plugins/colorations/core/LocalColorationsSave.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/core/ColorationFolderSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

// An empty folder stays empty, so it does not turn into the root "/".
std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The folder as the file system resolves it (links followed); empty when it is not there.
std::string Resolved(const std::string& folder)
{
    // With a null buffer realpath allocates the result, which is freed below once it is copied.
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = WithSeparator(real);
    std::free(real);
    return out;
}

// The final slash is kept: "/a/b.XCM" gives "/a/". A path without a slash gives an empty folder,
// which WithinLocal refuses.
std::string FolderOfFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether the folder, resolved, is the local folder or lies inside it.
bool WithinLocal(const std::string& folder, const std::string& localFolder)
{
    const std::string root = Resolved(localFolder);
    const std::string resolved = Resolved(folder);
    // Both sides end in a slash, so "/a/local2/" does not pass as lying inside "/a/local/". A
    // folder that cannot be resolved counts as outside.
    return !root.empty() && !resolved.empty() && resolved.compare(0, root.size(), root) == 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info
    {
    };
    // lstat looks at the link itself, so a symbolic link is not a regular file here.
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string NameOf(const NColoration& coloration)
{
    NString name;
    return coloration.GetString("Name", name) ? name.GetStdString() : std::string();
}

bool IsLocal(const NColoration& coloration)
{
    NString location;
    return coloration.GetString("Location", location) &&
           NColoration::ParseLocation(location.GetStdString()) == NColoration::kLocationLocal;
}

NColoration* Twin(const NColorations& local, const std::string& name)
{
    for (auto it = local.ColorationsBegin(); it != local.ColorationsEnd(); ++it)
        if (NameOf(**it) == name)
            return it->get();
    return nullptr;
}

std::string FileOf(const NColoration& coloration)
{
    return coloration.GetPath().GetStdString();
}

} // namespace

bool SaveLocalColorations(NColorations& current, NColorations& local, const std::string& localFolder,
                          const LocalSaveOptions& options)
{
    // A file that held several colorations (written by another program) is never removed:
    // the colorations of it that stay unchanged live only there.
    std::map<std::string, int32_t> held;
    for (auto it = local.ColorationsBegin(); it != local.ColorationsEnd(); ++it)
        ++held[FileOf(**it)];
    // A file that was not counted reads as 0 through operator[] and so is not shared.
    const auto shared = [&held](const std::string& file) { return held[file] > 1; };

    bool failed = false;
    NColorations holder;
    std::vector<NColoration*> saved;
    for (auto it = current.ColorationsBegin(); it != current.ColorationsEnd(); ++it) {
        NColoration& coloration = **it;
        if (!IsLocal(coloration))
            continue;
        const std::string name = NameOf(coloration);
        NColoration* twin = Twin(local, name);
        int32_t result = 0;
        // A coloration without a twin is new and is saved too; an unchanged one skips the save and
        // keeps result 0, so it leaves the current set like a saved one.
        if (!twin || !twin->IsEqual(coloration)) {
            const std::string ownFolder = FolderOfFile(FileOf(coloration));
            const std::string folder =
                !ownFolder.empty() && WithinLocal(ownFolder, localFolder) ? ownFolder : localFolder;
            std::string oldFile = twin ? FileOf(*twin) : std::string();
            // Without a twin the old file is empty, its folder does not resolve, and it stays
            // empty here.
            if (!WithinLocal(FolderOfFile(oldFile), localFolder) || shared(oldFile))
                oldFile.clear();
            result = SaveColorationToFolder(holder, folder, name, coloration, options.saveFormat, oldFile,
                                            options.saveOption);
            if (options.logSave)
                options.logSave(WithSeparator(folder) + ColorationFileStem(name) + ".XCM", result);
        }
        // Done even after a failed save: a twin left in the local set would have its file removed
        // by the last loop.
        if (twin)
            local.RemoveColoration(twin);
        if (result != 0)
            failed = true;
        else
            saved.push_back(&coloration);
    }
    // Removed only now, because the loop above was still iterating over this set.
    for (NColoration* coloration : saved)
        current.RemoveColoration(coloration);

    // What the local set still holds was deleted in the window.
    while (local.GetColorationCount() > 0) {
        // The path is copied before its coloration is removed; taking out the front entry each
        // time is what ends the loop.
        const std::string file = FileOf(*local.GetColorationAt(0));
        if (WithinLocal(FolderOfFile(file), localFolder) && IsRegularFile(file) && !shared(file))
            ::unlink(file.c_str());
        local.RemoveColorationAt(0);
    }
    return failed;
}
