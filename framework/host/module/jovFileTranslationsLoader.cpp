/*
 * Finds a plug-in's message catalogue by building an ordered folder list and opening the first
 * matching file in it. The list is made afresh for each load, so the search and the path reported
 * to callers cannot differ.
 */
#include "framework/host/module/jovFileTranslationsLoader.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

jovFileTranslationsLoader::jovFileTranslationsLoader(const wxString& prefix) : m_prefix(prefix) {}

jovFileTranslationsLoader::~jovFileTranslationsLoader() = default;

wxString jovFileTranslationsLoader::SearchPath(const wxString& language) const
{
    wxString path;
    path.reserve(500);
    // Adds two folders per prefix: "/p/locale" with "de" gives
    // "/p/locale/de/LC_MESSAGES;/p/locale/de".
    auto add = [&](const wxString& prefix) {
        const wxString folder = wxFileName(prefix, language).GetFullPath();
        for (const wxString& f : {folder + wxFILE_SEP_PATH + "LC_MESSAGES", folder}) {
            if (!path.empty())
                path += ';';
            path += f;
        }
    };
    add(m_prefix);
    const wxString resources = wxStandardPaths::Get().GetResourcesDir();
    // Skipped when both prefixes are the same, which would only search the same folders twice.
    if (resources != m_prefix)
        add(resources);
    return path;
}

wxMsgCatalog* jovFileTranslationsLoader::LoadCatalog(const wxString& domain, const wxString& language)
{
    wxStringTokenizer folders(SearchPath(language), ";");
    while (folders.HasMoreTokens()) {
        const wxFileName file(folders.GetNextToken(), domain, "mo");
        if (!file.FileExists())
            continue;
        wxLogVerbose("using catalog '%s' from '%s'.", domain, file.GetFullPath());
        // The first file that exists settles the result; the folders after it are not tried.
        return wxMsgCatalog::CreateFromFile(file.GetFullPath(), domain);
    }
    return nullptr;
}
