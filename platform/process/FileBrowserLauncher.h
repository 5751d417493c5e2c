#pragma once

#include <string>

namespace process {

// Shows a file or a folder in the desktop's file browser. It takes the command
// line of the Windows file explorer ("<folder>" or "/select,<file>") and, on
// Linux, opens the folder (for "/select,<file>", the file's folder) with the
// desktop's opener, xdg-open, found in the absolute folders of PATH. A relative
// folder is made absolute against the working folder first, so the opener's one
// argument always starts with '/'.
class FileBrowserLauncher
{
public:
    enum class Result {
        Started,  // the opener was started (detached; its outcome is not known)
        NotFound, // there is no opener on the search path
        Failed,   // the opener was found but could not be started
    };

    // The folder to open for an explorer parameter.
    static std::string FolderToOpen(const std::string& explorerParameter);

    // Opens the folder for `explorerParameter`, looking for the opener on the
    // process's PATH (ProcessStart::SearchPath()).
    static Result Launch(const std::string& explorerParameter);
    // The same with an explicit PATH value; its empty and relative entries are skipped.
    static Result Launch(const std::string& explorerParameter, const std::string& searchPath);

    static constexpr const char* kOpener = "xdg-open";
};

} // namespace process
