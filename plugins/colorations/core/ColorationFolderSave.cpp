/*
 * Writes one coloration to a folder as a file of its own. The folder and the name are checked
 * first, and the old file and the holder are touched only after both have passed, so a refused
 * call leaves them as they were.
 */
#include "plugins/colorations/core/ColorationFolderSave.h"

#include "libs/color/NColoration.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsFolder(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string ColorationFileStem(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return {};
    std::string component = name;
    // A NUL is replaced as well, since it would end the path early once handed on as a C string.
    for (char& c : component)
        if (c == '/' || c == '\0')
            c = '_';
    NPath path(NString(component, NString::kEncodingUTF8));
    path.HasValidFileName();
    std::string stem = path.GetFileName().GetUtf8();
    // Tested a second time because the path step may itself reduce the name to one of these.
    if (stem.empty() || stem == "." || stem == "..")
        return {};
    return stem;
}

int32_t SaveColorationToFolder(NColorations& holder, const std::string& folder, const std::string& name,
                               const NColoration& coloration, int32_t saveFormat, const std::string& oldFile,
                               int32_t saveOption)
{
    if (folder.empty())
        return kSaveFolderMissing;
    if (!IsFolder(folder)) {
        try {
            NFile(NPath(NString(folder, NString::kEncodingUTF8))).CreateDirectories();
        } catch (...) {
            tvrk::TellCurrentFailure("SaveColorationToFolder");
        }
        // The folder's presence decides, not the exception: one that appeared in the meantime is
        // accepted.
        if (!IsFolder(folder))
            return kSaveFolderMissing;
    }
    const std::string stem = ColorationFileStem(name);
    if (stem.empty())
        return kSaveNameRefused;
    if (!oldFile.empty()) {
        struct stat info
        {
        };
        // lstat does not follow symbolic links, so a link given as the old file is kept.
        if (::lstat(oldFile.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(oldFile.c_str());
    }
    holder.ClearColorations();
    holder.AddColoration(const_cast<NColoration*>(&coloration), true);
    if (saveFormat != 0 && saveFormat != 1)
        return 0;
    // Folder "/a/b" and stem "x" give "/a/b/x.XCM".
    const std::string target = (folder.back() == '/' ? folder : folder + "/") + stem + ".XCM";
    return holder.SaveFile(NPath(NString(target, NString::kEncodingUTF8)), NColorations::kSaveAll,
                           saveOption) == 0
               ? 0
               : -36;
}
