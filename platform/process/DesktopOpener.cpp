/*
 * Finds the desktop's opener and starts it with one argument, and makes paths absolute for
 * launchers that need them.
 */
#include "platform/process/DesktopOpener.h"

#include "platform/process/FileBrowserLauncher.h"
#include "platform/process/ProcessStart.h"

#include <cstdlib>
#include <unistd.h>

namespace process::detail {

OpenerStart StartOpener(const std::string& argument, const std::string& searchPath)
{
    // An empty search path would make the lookup try the working folder.
    const std::string folders = ProcessStart::AbsoluteSearchPath(searchPath);
    if (folders.empty())
        return OpenerStart::NotFound;
    const std::string opener = ProcessStart::FindExecutable(FileBrowserLauncher::kOpener, folders);
    if (opener.empty())
        return OpenerStart::NotFound;
    // The argument is passed as one list element, not as a command line to be split.
    return ProcessStart::StartDetached(opener, {argument}) ? OpenerStart::Started : OpenerStart::Failed;
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    // With a null buffer and size 0, getcwd allocates the result itself, hence the free below.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return path;
    std::string result(cwd);
    std::free(cwd);
    if (path.empty() || path == ".")
        return result;
    // In the root folder "a" becomes "/a", not "//a".
    if (result.empty() || result.back() != '/')
        result += '/';
    result += path;
    return result;
}

} // namespace process::detail
