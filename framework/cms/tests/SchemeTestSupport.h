// Shared by the print-scheme tests: a fresh folder of this process and a scheme's name.
#pragma once

#include "framework/cms/CRipSettings.h"

#include "platform/cmm/tests/TestFolders.h"

#include <filesystem>
#include <string>

namespace schemetest {

// An empty folder of that name under the process's temporary folder.
inline std::string Folder(const std::string& name)
{
    const std::string folder = cmmtest::TempRoot() + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string Name(const CRipSettings& settings)
{
    NString name;
    settings.GetName(name);
    return name.GetStdString();
}

} // namespace schemetest
