#pragma once
// One private temporary folder for the whole fuzz run, removed when the program ends.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class FuzzFolder
{
public:
    explicit FuzzFolder(const char* prefix)
    {
        m_path = std::filesystem::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
        if (!mkdtemp(m_path.data()))
            std::abort();
    }
    ~FuzzFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
