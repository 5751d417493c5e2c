#pragma once
// A folder of its own per test, and a preference file in it that is the process-wide one
// while the test runs (never the user's); a message log that keeps its lines.

#include "framework/cms/CStPrefFileXML.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CLogMessages.h"
#include "platform/base/PrivateTemp.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace colorationstest {

// HOME and XDG_CONFIG_HOME pointed at a test's folders while the object lives, so that
// the documents, public and application-data folders are the test's own.
class HomeScope
{
public:
    HomeScope(const std::string& home, const std::string& config)
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~HomeScope()
    {
        for (const auto& [name, value] : m_saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A record's text value ("" when it has none).
inline std::string RecordText(const NColorBaseXML& record, const char* key)
{
    NString value;
    record.GetString(key, value);
    return value.GetUtf8();
}

// The "Name" of every coloration of a set, in order.
inline std::vector<std::string> ColorationNames(const NColorations& set)
{
    std::vector<std::string> names;
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
        names.push_back(RecordText(**it, "Name"));
    return names;
}

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KeptLog : public CLogMessages
{
public:
    int16_t Write(const char* text, bool) override
    {
        lines.emplace_back(text);
        return 0;
    }
    std::vector<std::string> lines;
};

class FolderTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = tvrk::base::PrivateTemp::MakeUniqueFolder("colorations-core-"); }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    std::string m_dir;
};

class PrefTest : public FolderTest
{
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(Path("Cv Rodovarerov.xprf")));
    }
    void TearDown() override
    {
        m_prefs.reset();
        FolderTest::TearDown();
    }

    std::unique_ptr<CStPrefFileXML> m_prefs;
};

} // namespace colorationstest
