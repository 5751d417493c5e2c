#include "framework/host/module/ShellToolkitScope.h"

#include <wx/translation.h>

#include <clocale>

namespace {

using InstallFn = void (*)(wxTranslations*);

// wxTranslations installs an object without owning it only on wxLocale's behalf. An
// explicit instantiation may name a private member (access is not checked there), so
// this template hands the function out.
InstallFn NonOwnedInstaller();
template <InstallFn F> struct NonOwnedAccess
{
    friend InstallFn NonOwnedInstaller() { return F; }
};
template struct NonOwnedAccess<&wxTranslations::SetNonOwned>;

std::string CurrentCLocale()
{
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name ? name : "";
}

} // namespace

void ShellToolkitScope::InstallTranslations(wxTranslations* translations)
{
    NonOwnedInstaller()(translations);
}

ShellToolkitScope::ShellToolkitScope(wxAppConsole* app, wxXmlResource* resources,
                                     wxTranslations* translations, const std::string& cLocale)
    : m_objects(app, resources), m_translations(wxTranslations::Get()), m_cLocale(CurrentCLocale())
{
    InstallTranslations(translations);
    if (!cLocale.empty())
        std::setlocale(LC_ALL, cLocale.c_str());
}

ShellToolkitScope::~ShellToolkitScope()
{
    InstallTranslations(m_translations);
    if (!m_cLocale.empty())
        std::setlocale(LC_ALL, m_cLocale.c_str());
}
