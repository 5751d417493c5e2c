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
