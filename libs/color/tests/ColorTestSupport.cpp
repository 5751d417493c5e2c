#include "libs/color/tests/ColorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "libs/utilities/NException.h"
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/jovCMMDebug.h"

namespace colortest {

namespace {

struct Folders
{
    std::string root;
    std::string icc;
    Folders()
    {
        char pattern[] = "/tmp/jovcolor-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp");
        root = pattern;
        icc = root + "/icc";
        std::filesystem::create_directories(icc);
        std::filesystem::create_directories(root + "/data");
        setenv("TVRK_ICC_PATH", icc.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        unsetenv("TVRK_MONITOR_PROFILE");
    }
    ~Folders()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const Folders& TheFolders()
{
    static const Folders folders;
    return folders;
}
// Made before main, so before any test touches the library.
const bool kMadeEarly = !TheFolders().root.empty();

} // namespace

const std::string& TempRoot()
{
    (void)kMadeEarly;
    return TheFolders().root;
}

const std::string& IccFolder()
{
    return TheFolders().icc;
}

std::vector<unsigned char> ProfileBytes(const char* name)
{
    jovCMMProfile profile = jovCMM_LoadProfileFromFile(name);
    if (profile == nullptr)
        return {};
    uint32_t size = 0;
    const void* data = nullptr;
    std::vector<unsigned char> bytes;
    if (jovCMM_GetProfileInformation(profile, 2, &size, sizeof size) == 0 &&
        jovCMM_GetProfileInformation(profile, 3, &data, sizeof data) == 0)
        bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    jovCMM_CloseProfile(&profile);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CapturingHandler::CapturingHandler() : m_previous(NErrorHandler::Set(this)) {}

CapturingHandler::~CapturingHandler()
{
    NErrorHandler::Set(m_previous);
}

void CapturingHandler::OnException(const NException& e)
{
    messages.push_back(e.GetMessage());
}

void CMMBalanced::SetUp()
{
    int caches = 0;
    m_counting = jovCMM_DebugHandleCounts(&m_profiles, &m_transforms, &caches) == 0;
    for (const char* alias : {"@sRGB", "@GRAY", "@CIELAB", "@XYZ", "@EuroscaleCoated", "@ProPhotoRGB"})
        Warm(alias);
    for (int profileClass : {0, 1, 2, 4, 11}) {
        jovCMMProfile working = jovCMM_GetWorkingProfile(profileClass);
        jovCMM_CloseProfile(&working);
    }
    Warm("@sRGB");
}

void CMMBalanced::Warm(const std::string& pathOrAlias)
{
    jovCMMProfile profile = jovCMM_LoadProfileFromFile(pathOrAlias.c_str());
    if (profile != nullptr)
        jovCMM_CloseProfile(&profile);
    int caches = 0;
    if (m_counting)
        jovCMM_DebugHandleCounts(&m_profiles, &m_transforms, &caches);
}

void CMMBalanced::TearDown()
{
    if (!m_counting)
        return;
    int profiles = 0;
    int transforms = 0;
    int caches = 0;
    jovCMM_DebugHandleCounts(&profiles, &transforms, &caches);
    EXPECT_EQ(profiles, m_profiles) << "profile handles left open or closed too often";
    EXPECT_EQ(transforms, m_transforms) << "transforms left open or closed too often";
}

} // namespace colortest
