/*
 * Checks how per-user folders follow from HOME and the XDG variables. Each table row puts its
 * values into the real process environment through ScopedVariable, asks for the folder, and has
 * the old values back before the next row starts. The environment is shared by the whole process,
 * so these tests must not run beside threads that read or change it.
 */
#include "platform/base/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tvrk::base {
namespace {

// Sets (or, with nullopt, removes) a variable for the life of the object.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name)
    {
        // The old value is copied before anything is changed, because setenv or unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Objects are destroyed in reverse order, so nested ones on the same name unwind to the value
    // that stood before the first.
    ~ScopedVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* m_name;
    // Empty optional means the variable was not set, which differs from set to "": the destructor
    // then removes it instead of leaving an empty value.
    std::optional<std::string> m_old;
};

// Only an absolute variable is taken; anything else falls back below the home.
TEST(UserFolders, AnAbsoluteVariableWinsAndAnythingElseFallsBackBelowTheHome)
{
    struct Case
    {
        const char* what;
        UserFolder folder;
        const char* variable;
        std::optional<std::string> value;
        std::string expected;
    };
    const Case cases[] = {
        {"absolute config", UserFolder::kConfig, "XDG_CONFIG_HOME", "/etc/u", "/etc/u"},
        {"trailing slashes go", UserFolder::kData, "XDG_DATA_HOME", "/d/share//", "/d/share"},
        {"relative config is ignored", UserFolder::kConfig, "XDG_CONFIG_HOME", "rel/config",
         "/home/u/.config"},
        {"empty data is ignored", UserFolder::kData, "XDG_DATA_HOME", "", "/home/u/.local/share"},
        {"unset cache", UserFolder::kCache, "XDG_CACHE_HOME", std::nullopt, "/home/u/.cache"},
        {"relative cache is ignored", UserFolder::kCache, "XDG_CACHE_HOME", "./c", "/home/u/.cache"},
    };
    // The trailing slash is deliberate: the expected "/home/u/.config" has a single slash at the
    // join.
    const ScopedVariable home("HOME", "/home/u/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable variable(c.variable, c.value);
        // The answer must follow the environment at each call; a folder remembered from an earlier
        // row would fail here.
        EXPECT_EQ(UserFolderPath(c.folder), c.expected);
    }
}

// A relative or missing $HOME is no home: no folder rather than one below the current
// folder; an absolute variable still names its folder.
TEST(UserFolders, ARelativeHomeIsNotTaken)
{
    // Removed so that the config folder depends on HOME alone, while the data folder below has an
    // absolute variable of its own.
    const ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    const ScopedVariable data("XDG_DATA_HOME", "/srv/data");
    struct Case
    {
        const char* what;
        std::optional<std::string> home;
        std::string expectedHome;
        std::string expectedConfig;
    };
    // The root is the one home that keeps its slash, and joining must not double it: "/" gives
    // "/.config", not "//.config".
    const Case cases[] = {
        {"the root", "/", "/", "/.config"},
        {"relative", "relative/home", "", ""},
        {"unset", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(HomeFolder(), c.expectedHome);
        EXPECT_EQ(UserFolderPath(UserFolder::kConfig), c.expectedConfig);
        EXPECT_EQ(UserFolderPath(UserFolder::kData), "/srv/data");
    }
}

} // namespace
} // namespace tvrk::base
