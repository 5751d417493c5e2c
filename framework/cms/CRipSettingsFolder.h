#pragma once
// The print-scheme folder: every "*.xml" scheme file under one folder, read on top of a
// template scheme (the first host setting) so that a file keeps the template's values
// for what it does not give. A scheme whose file is refused, or whose output profile
// does not open, is left out. Built-in schemes are found through the shared list
// (CStRipSettingsList.h).
#include <cstdint>

#include "framework/cms/CRipSettings.h"
#include "framework/cms/PrintSchemeXML.h"
#include "libs/utilities/NPath.h"

class NFile;

class CRipSettingsFolder
{
public:
    explicit CRipSettingsFolder(const NString& folder);
    CRipSettingsFolder(const CRipSettingsFolder&) = delete;
    CRipSettingsFolder& operator=(const CRipSettingsFolder&) = delete;
    virtual ~CRipSettingsFolder();

    virtual int16_t LoadScheme(const NString& file, CRipSettings& scheme);
    virtual int16_t SaveScheme(const NString& file, const CRipSettings& scheme);
    // Into the folder as the scheme's name with the extension "xml" (one in the name is
    // replaced). A name that could leave the folder or is no file name (empty, ".",
    // "..", a separator, NUL or another control character) is refused with -36.
    virtual int16_t Save(const CRipSettings& scheme);
    // Clears, then (for a path that is not empty) loads every scheme file below the
    // folder, recursively; the template (not owned, may be null) is their starting point.
    virtual void SetFolder(const NString& folder, const CRipSettings* templateScheme);
    virtual NString GetFolderPath() const;
    virtual const RipSettingsList& GetList() const;
    // With includeBuiltIns the two built-in schemes first, then the folder's schemes;
    // the first whose name matches without regard to case, or null.
    virtual CRipSettings* FindScheme(const NString& name, bool includeBuiltIns) const;
    virtual void Clear();

    const CRipSettings* GetTemplate() const { return m_template; }
    // Drops the template pointer (before the scheme it points to goes away).
    void ForgetTemplate() { m_template = nullptr; }

private:
    static int TakeFile(NFile* entry, void* context);

    NPath m_folder;
    RipSettingsList m_schemes;
    const CRipSettings* m_template = nullptr;
};
