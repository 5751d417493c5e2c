#pragma once
// The print schemes as colour records (NInkScheme), shared by all CStRipSettings objects
// of the process: the two built-in templates, one ink-scheme folder and the host
// schemes read from the host-settings file beside the folder. The first object builds
// the shared state, the last one deletes it.
#include <cstdint>

#include "framework/cms/PrintSchemeXML.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"

class CStRipSettings
{
public:
    CStRipSettings();
    CStRipSettings(const CStRipSettings&) = delete;
    CStRipSettings& operator=(const CStRipSettings&) = delete;
    ~CStRipSettings();

    // The folder takes ownership; ignored while no object lives.
    static void AddToSchemeFolder(NInkScheme* scheme);
    static int32_t GetHostSchemeCount();
    static NInkScheme* GetHostScheme(int32_t index);
    // An empty name gives the first host scheme (null for none); else the first of that
    // "Name" without regard to case.
    static NInkScheme* FindHostScheme(const NString& name);
    // For an existing folder: reloads it, registers the schemes' output profiles with
    // the profile lists and adds copies of the two built-in templates after them.
    static void SetSchemeFolder(const NString& path);
    // The host schemes read again from the host-settings file beside the folder, which is
    // made with "Local settings" and "Presvia settings" when missing. 0, or the file's
    // status.
    static int16_t LoadLocalHostSchemes(const NString& path);
    // The shared folder, or null while no object lives.
    static NInkSchemeFolder* GetSchemeFolder();
    static int32_t GetInstanceCount();
};
