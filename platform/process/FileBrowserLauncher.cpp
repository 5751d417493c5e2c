#include "platform/process/FileBrowserLauncher.h"

#include "platform/process/ProcessStart.h"

#include <cstdlib>

namespace process {

std::string FileBrowserLauncher::FolderToOpen(const std::string& explorerParameter)
{
    static const std::string kSelect = "/select,";
    if (explorerParameter.compare(0, kSelect.size(), kSelect) != 0)
        return explorerParameter;
    std::string file = explorerParameter.substr(kSelect.size());
    while (file.size() > 1 && file.back() == '/')
        file.pop_back();
    const std::string::size_type slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return file.substr(0, slash);
}

FileBrowserLauncher::Result FileBrowserLauncher::Launch(const std::string& explorerParameter)
{
    const char* path = std::getenv("PATH");
    return Launch(explorerParameter, path ? std::string(path) : std::string());
}

FileBrowserLauncher::Result FileBrowserLauncher::Launch(const std::string& explorerParameter,
                                                        const std::string& searchPath)
{
    const std::string opener = ProcessStart::FindExecutable(kOpener, searchPath);
    if (opener.empty())
        return Result::NotFound;
    return ProcessStart::StartDetached(opener, {FolderToOpen(explorerParameter)}) ? Result::Started
                                                                                  : Result::Failed;
}

} // namespace process
