/*
 * Builds inputs for the colour tests, turns results back into plain strings and vectors, and
 * checks that library handles balance. Folder and file work is passed on to cmmtest. CMMBalanced
 * takes a baseline of live profiles and transforms in SetUp, Warm moves that baseline, and
 * TearDown compares against it, so Warm has to run before a test opens handles that it keeps.
 * CapturingHandler puts itself in place of the current error handler and its destructor puts the
 * old one back, so nested handlers must end in reverse order.
 */
#include "libs/color/tests/ColorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "libs/color/NColor.h"
#include "libs/utilities/NException.h"
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/jovCMMDebug.h"
#include "platform/cmm/tests/TestFolders.h"

namespace colortest {

const std::string& TempRoot()
{
    return cmmtest::TempRoot();
}

const std::string& IccFolder()
{
    static const std::string folder = cmmtest::IccFolder();
    return folder;
}

// Asks for the size first, then for a pointer to the data, and copies the bytes while the handle
// is still open. A profile that does not open, or a query that fails, gives an empty vector.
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

std::vector<unsigned char> CustomProfileBytes(const char* description)
{
    return cmmtest::ProfileBytes("srgb", description);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    cmmtest::WriteFile(path, bytes);
}

NXML Parse(const std::string& text)
{
    NXML xml;
    EXPECT_TRUE(xml.FromString(text)) << text;
    return xml;
}

std::string Text(const NXML& xml)
{
    return xml.ToString(0);
}

std::string PathOf(ProfileHandle profile)
{
    // Zeroed because the result of the query is not checked: if nothing is written, the function
    // returns an empty string.
    char buffer[512] = {};
    jovCMM_GetProfileInformation(profile, 10, buffer, sizeof buffer);
    return buffer;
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
    // Kept transforms of conversions without a slot are counted from a clean set.
    NColor::ForgetSharedTransforms();
    int caches = 0;
    // When the library cannot report its counts, m_counting stays false and TearDown compares
    // nothing.
    m_counting = jovCMM_DebugHandleCounts(&m_profiles, &m_transforms, &caches) == 0;
    for (const char* alias : {"@sRGB", "@GRAY", "@CIELAB", "@XYZ", "@EuroscaleCoated", "@ProPhotoRGB"})
        Warm(alias);
    for (int profileClass : {0, 1, 2, 4, 11}) {
        jovCMMProfile working = jovCMM_GetWorkingProfile(profileClass);
        jovCMM_CloseProfile(&working);
    }
    // The loop above opens working profiles without counting, so this last call takes the baseline
    // that includes whatever the library kept of them.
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
    // Mirrors SetUp: transforms kept for later conversions would otherwise be counted as left open
    // by the test.
    NColor::ForgetSharedTransforms();
    int profiles = 0;
    int transforms = 0;
    int caches = 0;
    jovCMM_DebugHandleCounts(&profiles, &transforms, &caches);
    EXPECT_EQ(profiles, m_profiles) << "profile handles left open or closed too often";
    EXPECT_EQ(transforms, m_transforms) << "transforms left open or closed too often";
}

NInkLevels Levels(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    NInkLevels levels;
    for (const auto& [id, level] : entries) {
        auto* head = new NInkHead();
        head->SetCString("ID", id);
        head->SetCString("Level", level);
        levels.Add(head);
    }
    return levels;
}

std::vector<std::pair<std::string, std::string>> Entries(const NInkLevels& levels)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : levels) {
        NString id;
        NString level;
        entry->GetString("ID", id);
        entry->GetString("Level", level);
        out.emplace_back(id.GetStdString(), level.GetStdString());
    }
    return out;
}

} // namespace colortest
