/*
 * Shares one set of print schemes among all CStRipSettingsList objects by counting instances: the
 * first constructor builds the folder and the two built-in schemes, the last destructor deletes
 * them. LoadLocalHostSettings fills the host list from its file and then loads the folder with the
 * first host setting as template. The folder holds that template by plain pointer, so wherever the
 * host list is cleared the folder must forget it first. The lookup functions hand out pointers
 * that stay owned here.
 */
#include "framework/cms/CStRipSettingsList.h"

#include "libs/utilities/NFile.h"
#include "platform/base/UserFolders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct SharedRipSettings
{
    int32_t instances = 0;
    std::unique_ptr<CRipSettingsFolder> folder;
    std::unique_ptr<CRipSettings> rgb;
    std::unique_ptr<CRipSettings> cmyk;
    RipSettingsList host;
};

SharedRipSettings& Shared()
{
    static SharedRipSettings shared;
    return shared;
}

struct BuiltInInk
{
    const char* shortName;
    const char* longName;
    uint8_t color[4];
};

// Builds a four-ink scheme in code. Ink i gets id i and position i, so the order of the array is
// the order of the inks: C, M, Y, K become 0, 1, 2, 3.
std::unique_ptr<CRipSettings> MakeBuiltIn(const char* name, int16_t code, const char* description,
                                          const BuiltInInk (&inks)[4])
{
    auto scheme = std::make_unique<CRipSettings>(NString(name), nullptr);
    InkTable table;
    CRipSettings::EmptyInkTable(table, code);
    for (int i = 0; i < 4; ++i) {
        table.ids[i] = static_cast<uint8_t>(i);
        std::strncpy(table.shortNames[i], inks[i].shortName, sizeof table.shortNames[i] - 1);
        std::strncpy(table.longNames[i], inks[i].longName, sizeof table.longNames[i] - 1);
        std::memcpy(table.colors[i], inks[i].color, 4);
        table.positions[i] = static_cast<uint8_t>(i);
    }
    table.count = 4;
    scheme->SetInkSet(table);
    scheme->SetProfileDescription(NString(description));
    scheme->SetBaseConfig("HUE_PARAM_CMYK");
    return scheme;
}

bool IsFolder(const NString& path)
{
    // The error-code overload makes a path that cannot be examined count as no folder instead of
    // throwing.
    std::error_code error;
    return !path.IsEmpty() && std::filesystem::is_directory(path.GetUtf8(), error);
}

// One path component of a settings folder: no separator, not "." or "..".
bool IsOneComponent(const std::string& name)
{
    // A zero byte is refused too, since a C-style path would end there and name a different
    // folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string DataFolder()
{
    return tvrk::base::UserFolderPath(tvrk::base::UserFolder::kData);
}

} // namespace

NString MakeSettingsFolderPath(const NString& maker, const NString& folderName, int32_t flag)
{
    std::string makerName = maker.GetUtf8();
    // The search starts at position 0 and so matches at the very start: bytes EF BB BF 41 become
    // "A". A maker that holds nothing but the mark becomes empty and is refused below.
    if (makerName.rfind("\xEF\xBB\xBF", 0) == 0)
        makerName.erase(0, 3);
    const std::string folder = folderName.GetUtf8();
    const std::string data = DataFolder();
    // Without a data folder the settings would land below the root or the current folder.
    if (!IsOneComponent(makerName) || !IsOneComponent(folder) || data.empty())
        return NString();
    const std::filesystem::path path = std::filesystem::path(data) / makerName / folder;
    // With another flag the path is returned without a look at the disk, so the caller cannot take
    // the folder's existence for granted.
    if (flag == 1) {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        // This test decides, not the error of the creation: a folder that existed before is as
        // good as a new one, while a plain file of that name gives the empty result.
        if (!std::filesystem::is_directory(path, error))
            return NString();
    }
    return NString(path.string());
}

CStRipSettingsList::CStRipSettingsList()
{
    SharedRipSettings& shared = Shared();
    if (shared.instances == 0) {
        if (!shared.folder)
            shared.folder = std::make_unique<CRipSettingsFolder>(NString());
        // The two sets of colours differ from the templates' on purpose: these are the
        // engine's own ink colours.
        if (!shared.rgb)
            shared.rgb = MakeBuiltIn("Generic RGB Inkset", CRipSettings::kInkRGB, "@sRGB",
                                     {{"C", "Cyan", {0, 181, 255, 0}},
                                      {"M", "Magenta", {255, 0, 255, 0}},
                                      {"Y", "Yellow", {255, 255, 0, 0}},
                                      {"K", "Black", {0, 0, 0, 0}}});
        if (!shared.cmyk)
            shared.cmyk = MakeBuiltIn("Generic CMYK Inkset", CRipSettings::kInkCMYK, "@EuroscaleCoated",
                                      {{"C", "Cyan", {255, 0, 0, 0}},
                                       {"M", "Magenta", {0, 255, 0, 0}},
                                       {"Y", "Yellow", {0, 0, 255, 0}},
                                       {"K", "Black", {0, 0, 0, 255}}});
    }
    // Counted after building, so the count does not rise if building throws.
    ++shared.instances;
}

CStRipSettingsList::~CStRipSettingsList()
{
    SharedRipSettings& shared = Shared();
    if (--shared.instances > 0)
        return;
    shared.instances = 0;
    // The template is one of the host settings, so the folder lets go of it while the host list
    // still holds it.
    if (shared.folder)
        shared.folder->ForgetTemplate();
    shared.rgb.reset();
    shared.cmyk.reset();
    shared.host.clear();
    shared.folder.reset();
}

int32_t CStRipSettingsList::GetInstanceCount()
{
    return Shared().instances;
}

CRipSettingsFolder* GetRipSettingsFolder()
{
    return Shared().folder.get();
}

CRipSettings* GetBuiltInRipSettings(int which)
{
    SharedRipSettings& shared = Shared();
    // A value other than the two constants gives null even while a list lives.
    return which == kBuiltInRGB ? shared.rgb.get() : which == kBuiltInCMYK ? shared.cmyk.get() : nullptr;
}

int32_t GetHostSettingsCount()
{
    return static_cast<int32_t>(Shared().host.size());
}

CRipSettings* GetHostSetting(int32_t index)
{
    const RipSettingsList& host = Shared().host;
    // The sign is tested first, because a negative index cast to size_t would turn into a huge
    // number.
    if (index < 0 || static_cast<size_t>(index) >= host.size())
        return nullptr;
    return host[index].get();
}

CRipSettings* FindHostSetting(const NString& name)
{
    if (name.IsEmpty())
        return nullptr;
    for (const auto& scheme : Shared().host) {
        NString own;
        scheme->GetName(own);
        if (own.CompareNoCase(name) == 0)
            return scheme.get();
    }
    return nullptr;
}

int16_t LoadLocalHostSettings(const NString& folder, bool reload)
{
    SharedRipSettings& shared = Shared();
    int16_t status = 0;
    // Without reload the host list is kept, and pointers handed out earlier stay valid; with it
    // they are all invalid.
    if (reload) {
        // The folder's template is the first host setting: let go of it first.
        if (shared.folder)
            shared.folder->ForgetTemplate();
        shared.host.clear();
        const NString file = GetHostSettingsFileName(folder);
        std::error_code error;
        if (std::filesystem::exists(file.GetUtf8(), error)) {
            status = LoadHostSettings(shared.host, file);
        } else {
            shared.host.push_back(std::make_unique<CRipSettings>(CRipSettings::kKindLocal, nullptr));
            shared.host.push_back(std::make_unique<CRipSettings>(CRipSettings::kKindPresvia, nullptr));
            // Written at once, so that a later reload finds the file and reads these two back.
            status = SaveHostSettings(shared.host, file);
        }
    }
    // Also reached without reload: a first call with false gets one local entry in memory and
    // writes no file.
    if (shared.host.empty())
        shared.host.push_back(std::make_unique<CRipSettings>(CRipSettings::kKindLocal, nullptr));
    // The list has at least one entry by now, so front() is valid. If the folder does not exist
    // after a reload, the template stays forgotten.
    if (shared.folder && IsFolder(folder))
        shared.folder->SetFolder(folder, shared.host.front().get());
    return status;
}
