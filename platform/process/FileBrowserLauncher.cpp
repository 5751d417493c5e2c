/*
 * Turns a Windows explorer parameter into an absolute folder and hands it to the shared opener
 * code, whose outcome becomes this class's Result.
 */
#include "platform/process/FileBrowserLauncher.h"

#include "platform/process/DesktopOpener.h"
#include "platform/process/ProcessStart.h"

namespace process {

std::string FileBrowserLauncher::FolderToOpen(const std::string& explorerParameter)
{
    static const std::string kSelect = "/select,";
    // A parameter shorter than the prefix simply compares unequal.
    if (explorerParameter.compare(0, kSelect.size(), kSelect) != 0)
        return explorerParameter;
    std::string file = explorerParameter.substr(kSelect.size());
    // Trailing slashes go first, so "/select,/a/b/" opens "/a"; a lone "/" is kept.
    while (file.size() > 1 && file.back() == '/')
        file.pop_back();
    const std::string::size_type slash = file.rfind('/');
    // A bare file name lies in the working folder, which AbsolutePath makes of ".".
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return file.substr(0, slash);
}

FileBrowserLauncher::Result FileBrowserLauncher::Launch(const std::string& explorerParameter)
{
    return Launch(explorerParameter, ProcessStart::SearchPath());
}

FileBrowserLauncher::Result FileBrowserLauncher::Launch(const std::string& explorerParameter,
                                                        const std::string& searchPath)
{
    // An absolute folder starts with '/', so the opener can never read it as an option.
    const std::string folder = detail::AbsolutePath(FolderToOpen(explorerParameter));
    // A path is still relative here when the working folder could not be read.
    if (folder.empty() || folder.front() != '/')
        return Result::Failed;
    return detail::ResultOf<Result>(detail::StartOpener(folder, searchPath));
}

} // namespace process
