// The private temporary folder serves objects with static storage to the very end of the
// process: one made before the folder is first asked for (as a cache or a job list is)
// removes what it made in its destructor, which runs after the destructors of the
// statics made later. The base folder's name is longer than a short string keeps inline,
// so that a chooser destroyed before that destructor would hand it freed text (which
// AddressSanitizer reports). The program chooses its TMPDIR itself and has its own main:
// the check runs after main has returned, and a failure there ends the process with
// status 1.
#include "platform/base/PrivateTemp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tvrk::base::PrivateTemp;

// Made before main, so destroyed after everything PrivateTemp makes on its first use.
struct RemovedAtExit
{
    std::string base;   // this run's TMPDIR, removed last
    std::string folder; // made by the test inside PrivateTemp::Folder()

    ~RemovedAtExit()
    {
        bool failed = false;
        if (!folder.empty()) {
            try {
                PrivateTemp::RemoveTree(folder);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "removal at exit failed: %s\n", e.what());
                failed = true;
            }
            struct stat st;
            if (::lstat(folder.c_str(), &st) == 0) {
                std::fprintf(stderr, "\"%s\" is still there at exit\n", folder.c_str());
                failed = true;
            }
        }
        if (!base.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(base, ignored);
        }
        if (failed)
            ::_exit(1);
    }
} g_atExit;

TEST(PrivateTempAtExit, AStaticMadeEarlierRemovesItsFolderInItsDestructor)
{
    const std::string folder = PrivateTemp::MakeUniqueFolder("at-exit-");
    ASSERT_EQ(folder.rfind(g_atExit.base + "/", 0), 0u) << folder;
    const int fd = PrivateTemp::CreateFile(folder, "inside");
    ASSERT_GE(fd, 0);
    ::close(fd);
    g_atExit.folder = folder;
}

} // namespace

int main(int argc, char** argv)
{
    const char* inherited = std::getenv("TMPDIR");
    std::string pattern = inherited && inherited[0] == '/' ? std::string(inherited) : std::string("/tmp");
    pattern += "/tvrk-base-at-exit-a-name-longer-than-a-short-string-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    g_atExit.base = pattern;
    ::setenv("TMPDIR", pattern.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
