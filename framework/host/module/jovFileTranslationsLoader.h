#pragma once
// A plug-in's translations loader: looks for "<domain>.mo" first below the plug-in's own
// catalogue folder, then below the toolkit's standard resources folder, each time in
// "<language>/LC_MESSAGES" and then "<language>". Owned by the plug-in's translations
// object once installed.

#include <wx/translation.h>

class jovFileTranslationsLoader : public wxFileTranslationsLoader
{
public:
    explicit jovFileTranslationsLoader(const wxString& prefix);
    ~jovFileTranslationsLoader() override;

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override;

    // The folders searched for a language, joined with ";".
    wxString SearchPath(const wxString& language) const;

private:
    wxString m_prefix;
};
