/*
 * Gives tests a throwaway folder tree and small ICC profiles to fill it. One static object creates
 * the tree during static initialization, points environment variables into it and deletes it at
 * normal exit. The path helpers read that object; profiles are built in memory and reach disk only
 * through the file writer.
 */
#include "platform/cmm/tests/TestFolders.h"

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace cmmtest {

namespace {

struct Root
{
    std::string path;
    Root()
    {
        char pattern[] = "/tmp/jovcmm-test-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        path = pattern;
        std::filesystem::create_directories(path + "/icc");
        std::filesystem::create_directories(path + "/data");
        // The final 1 replaces any value inherited from the shell.
        setenv("TVRK_ICC_PATH", (path + "/icc").c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        unsetenv("TVRK_MONITOR_PROFILE");
    }
    ~Root()
    {
        // With an error_code, a failed removal does not throw out of the destructor, which would
        // terminate the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Made before main, so before any test touches the library.
const Root& TheRoot()
{
    static const Root root;
    return root;
}
const bool kMadeEarly = !TheRoot().path.empty();

} // namespace

const std::string& TempRoot()
{
    (void)kMadeEarly;
    return TheRoot().path;
}

std::string IccFolder()
{
    return TempRoot() + "/icc";
}

// Any name but "srgb" or "gray" gives a Lab profile.
std::vector<unsigned char> ProfileBytes(const std::string& which, const char* description)
{
    cmsHPROFILE h = nullptr;
    if (which == "srgb") {
        h = cmsCreate_sRGBProfile();
    } else if (which == "gray") {
        cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
        h = cmsCreateGrayProfile(cmsD50_xyY(), g);
        cmsFreeToneCurve(g);
    } else {
        h = cmsCreateLab4Profile(nullptr);
    }
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    cmsUInt32Number size = 0;
    // A null buffer makes this call report only the size, which the second call then fills.
    cmsSaveProfileToMem(h, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    return bytes;
}

// An existing file is truncated, not appended to.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace cmmtest
