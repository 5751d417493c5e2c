#pragma once
// The ink schemes the plug-ins know: every print-scheme file ("*.xml", any letter case)
// found under one folder and its subfolders, plus schemes that callers add after
// loading. Schemes are found by name without regard to case, the first in list order
// winning, so a file of the folder comes before an added scheme of the same name.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "libs/color/NInkScheme.h"
#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NPath.h"

class NFile;

class NInkSchemeFolder : public NBaseObject
{
    N_DECLARE_CLASSINFO(NInkSchemeFolder)

public:
    using Schemes = std::vector<std::unique_ptr<NInkScheme>>;

    // An empty folder.
    NInkSchemeFolder();
    explicit NInkSchemeFolder(const NString& folder);
    NInkSchemeFolder(const NInkSchemeFolder&) = delete;
    NInkSchemeFolder& operator=(const NInkSchemeFolder&) = delete;
    ~NInkSchemeFolder() override;
    static NBaseObject* CreateInstance();

    // Drops every scheme (added ones too), then loads the valid print schemes under the
    // folder, recursively; a folder link back into the walk is not entered again. An
    // empty path leaves the folder empty; a missing folder loads nothing.
    void Load(const NString& folder);
    // The first scheme whose "Name" equals the name without regard to case, or null.
    NInkScheme* FindByName(const NString& name) const;
    NInkScheme* GetAt(int index) const;
    // A copy; an empty scheme outside the list.
    NInkScheme GetCopyAt(int index) const;
    int GetCount() const { return static_cast<int>(m_schemes.size()); }
    // Takes ownership; null is ignored.
    void Add(NInkScheme* scheme);
    // Deletes the schemes; the folder path stays.
    void Clear() { m_schemes.clear(); }
    NString GetPath() const { return m_folder; }
    // The process-wide folder that coloration helpers look ink schemes up in (not
    // owned), or null while none is installed.
    static NInkSchemeFolder* GetGlobal();
    static void SetGlobal(NInkSchemeFolder* folder);
    // FindByName in the process-wide folder; null without one or an empty name.
    static NInkScheme* FindGlobal(const NString& name);
    Schemes::const_iterator begin() const { return m_schemes.begin(); }
    Schemes::const_iterator end() const { return m_schemes.end(); }

private:
    static int TakeFile(NFile* entry, void* context);

    NPath m_folder;
    Schemes m_schemes;
};
