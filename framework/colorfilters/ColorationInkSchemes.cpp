/*
 * Looks up the scheme a coloration's ink setting names and reads its details. The table reader
 * goes through the same lookup as callers wanting the scheme itself, so both agree on which scheme
 * applies; the name and the input mode are read straight from their settings.
 */
#include "framework/colorfilters/ColorationInkSchemes.h"

#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColoration.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"

#include <Poco/String.h>

NInkScheme* GetColorationInkScheme(NColoration& coloration)
{
    NString name;
    if (!coloration.GetInkSetting().GetString("Name", name))
        return nullptr;
    return NInkSchemeFolder::FindGlobal(name);
}

// Without a scheme the table is left exactly as the caller passed it.
bool GetColorationInkTable(NColoration& coloration, InkSchemeTable& table)
{
    const NInkScheme* scheme = GetColorationInkScheme(coloration);
    if (scheme == nullptr)
        return false;
    scheme->GetInkTable(table);
    return true;
}

void GetColorationInkSettingName(NColoration& coloration, bool& hasName, std::string& name)
{
    NString text;
    coloration.GetInkSetting().GetString("Name", text);
    name = text.GetStdString();
    // Judged by the text alone, so a "Name" that is present but empty counts as none.
    hasName = !name.empty();
}

void GetInkSchemeInputModeAndProfile(const NInkScheme& scheme, int16_t& mode, std::string& profileName,
                                     int options)
{
    NString input;
    if (scheme.GetChromuxCfg().GetString("InputColorspace", input)) {
        const std::string text = input.GetStdString();
        if (Poco::icompare(text, std::string("RGB")) == 0)
            mode = 0;
        else if (Poco::icompare(text, std::string("CMYK")) == 0)
            mode = 2;
    }
    // Cleared before the handle is checked, so a scheme without a profile gives an empty name, not
    // the caller's old one.
    profileName.clear();
    const ProfileHandle handle = scheme.GetProfileHandle(false);
    if (handle == nullptr)
        return;
    NProfile output(handle, options, nullptr);
    NString name;
    output.GetProfileName(name);
    profileName = name.GetStdString();
}
