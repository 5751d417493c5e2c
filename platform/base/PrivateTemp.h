#pragma once
// Temporary files and folders of this user. The system's temporary folder is shared
// by every user of the machine: a file made there under a name others can guess can
// be planted, read or turned into a link by someone else. Everything temporary
// therefore goes into a folder of our own, "<base>/tvrk-<euid>" (base: $TMPDIR when
// it is an absolute path, else /tmp), which only this user can enter.
//
// Failures throw std::system_error with the errno of the step that failed. Every
// function may be called from any thread.

#include <string>

namespace tvrk::base {

class PrivateTemp
{
public:
    // This user's temporary folder. It is created with mode 0700 when missing and
    // used only while it is a real folder (not a link) owned by the effective user
    // that nobody else may write; group and other bits are taken away. When the name
    // is held by anything else (a link, a folder of another user, a folder others
    // may write), the process takes a fresh folder "<base>/tvrk-<euid>-XXXXXX" for
    // the rest of its life and says why in one line on stderr. The folder is checked
    // again at each call.
    static std::string Folder();

    // A new folder "<prefix>XXXXXX" (mode 0700) inside Folder(), for one job, copy or run.
    static std::string MakeUniqueFolder(const std::string& prefix);

    // Makes the folder "<folder>/<name>" with mode 0700 and answers its path; an
    // existing name fails with EEXIST.
    static std::string MakeFolder(const std::string& folder, const std::string& name);

    // Creates the new file "<folder>/<name>" with mode 0600 and answers its descriptor
    // (read and write, close-on-exec). Anything already at the name, a link
    // included, makes it fail and is left as it was.
    static int CreateFile(const std::string& folder, const std::string& name);

    // Creates the first free file of "<stem><extension>", "<stem>-2<extension>", ...
    // "<stem>-9999<extension>" in folder, as CreateFile does; fd receives its
    // descriptor and the path is answered. EEXIST when all are taken.
    static std::string CreateNumberedFile(const std::string& folder, const std::string& stem,
                                          const std::string& extension, int& fd);

    // Removes a file or a whole folder tree inside Folder(). No link is ever followed:
    // a link in the tree is removed as a link and its target stays. A path that is
    // not inside Folder() fails with EPERM; a path that is not there is not an error.
    static void RemoveTree(const std::string& path);

    // The longest name the functions take (a name of one folder entry).
    static constexpr size_t kMaxName = 255;
};

} // namespace tvrk::base
