#pragma once
// The print schemes every plug-in knows, shared by all CStRipSettingsList objects of the
// process: the two built-in schemes ("Generic RGB Inkset", "Generic CMYK Inkset", built
// in code), the print-scheme folder and the host settings (the schemes of the local
// machine, kept in the host-settings file beside the folder). The first object creates
// the shared state, the last one deletes it. The plug-in shell makes one at start-up;
// the caller that knows the scheme folder calls LoadLocalHostSettings.
#include <cstdint>

#include "framework/cms/CRipSettings.h"
#include "framework/cms/CRipSettingsFolder.h"

constexpr int kBuiltInRGB = 0;
constexpr int kBuiltInCMYK = 1;

class CStRipSettingsList
{
public:
    CStRipSettingsList();
    CStRipSettingsList(const CStRipSettingsList&) = delete;
    CStRipSettingsList& operator=(const CStRipSettingsList&) = delete;
    ~CStRipSettingsList();

    static int32_t GetInstanceCount();
};

// The shared folder, or null while no list lives.
CRipSettingsFolder* GetRipSettingsFolder();
// kBuiltInRGB or kBuiltInCMYK, or null while no list lives.
CRipSettings* GetBuiltInRipSettings(int which);

int32_t GetHostSettingsCount();
CRipSettings* GetHostSetting(int32_t index);
// Null for an empty name; else the first host setting of that name without regard to
// case.
CRipSettings* FindHostSetting(const NString& name);
// With reload the host settings are read again from the host-settings file beside the
// folder (made with "Local settings" and "Presvia settings" when missing); an empty list
// gets "Local settings"; an existing folder is then loaded with the first host setting
// as its template. 0, or the status of reading or writing the host-settings file.
int16_t LoadLocalHostSettings(const NString& folder, bool reload);

// The settings folder of a maker: <data>/<maker>/<folderName>, <data> being $XDG_DATA_HOME
// (else ~/.local/share) and the maker text read without its UTF-8 byte-order mark. The
// print schemes live in "TvrkRipSettings" there. With flag 1 the folder is made when
// missing. Empty when the maker or the folder name is empty or names more than one
// component ("/", "." or ".."), or when the folder cannot be made.
NString MakeSettingsFolderPath(const NString& maker, const NString& folderName, int32_t flag);
// The print schemes' folder name below the maker's settings.
constexpr const char* kRipSettingsFolderName = "TvrkRipSettings";
