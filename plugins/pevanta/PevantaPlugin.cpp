/*
 * Relays a played 'Stop' or 'Strt' to the host's panels as one event of the extension event
 * library, and can show the information dialog. Startup reads the host version before loading the
 * library, because the load is given that version. ReadScriptParameters dispatches the command and
 * stores the play option; RunMain later reads that option to decide whether the dialog opens.
 */
#include "plugins/pevanta/PevantaPlugin.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "platform/psapi/PSCodes.h"

#include <wx/intl.h>

namespace {

struct Texts
{
    const char* button;
    const char* description;
};
constexpr Texts kEnglish{"Ok", "This module communicates automation and extensions."};
constexpr Texts kSpanish{"Aceptar", "Este módulo comunica la automatización y las extensiones."};
constexpr Texts kItalian{"Ok", "Questo modulo comunica l'automazione e le estensioni."};

} // namespace

std::string PevantaText(int entry, int32_t language)
{
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
    const std::string code = info ? info->CanonicalName.ToStdString() : std::string();
    // rfind from position 0 tests only the start, so es_MX counts as Spanish. A language without
    // info has an empty code and falls through to English.
    const Texts& texts = code.rfind("es", 0) == 0 ? kSpanish : code.rfind("it", 0) == 0 ? kItalian : kEnglish;
    return entry == 1 ? texts.button : entry == 2 ? texts.description : std::string();
}

PevantaPlugin::~PevantaPlugin()
{
    // After Shutdown this is a second Unload, so Unload has to accept a cleared library.
    m_library.Unload();
}

const char* PevantaPlugin::AboutDescription() const
{
    return kEnglish.description;
}

SPErr PevantaPlugin::Startup(PSActionsPlugInMessage*)
{
    ReadHostVersion(m_hostVersion);
    // Without the library the commands relay nothing; that is no failure of the start.
    m_library.Load(m_hostVersion);
    return 0;
}

SPErr PevantaPlugin::Shutdown(PSActionsPlugInMessage*)
{
    m_library.Unload();
    m_library.Clear();
    return 0;
}

void PevantaPlugin::Relay(uint32_t command) const
{
    // Every command but 'Stop' becomes the start event, so callers filter first, as
    // ReadScriptParameters does.
    const bool stop = command == FourCC("Stop");
    const PlugPlugEvent event{stop ? kStopType : kStartType, PlugPlugScopeApplication, kApplication, nullptr,
                              stop ? kStopData : kStartData};
    // What the panels make of it is theirs: the answer is not looked at.
    m_library.DispatchEvent(&event);
}

SPErr PevantaPlugin::ReadScriptParameters(PIActionParameters* parameters)
{
    // The dialog mode keeps its earlier value here.
    if (!parameters)
        return 0;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    if (parameters->descriptor && suite) {
        uint8_t has = 0;
        // A failing suite call puts its code in the status and throws the object; the entry logic
        // answers with that status and deletes the object.
        if (const SPErr err = suite->HasKey(parameters->descriptor, FourCC("Cmd "), &has)) {
            SetStatus(err);
            throw static_cast<AutomationPlugin*>(this);
        }
        if (has) {
            DescriptorEnumTypeID type = 0;
            DescriptorEnumID value = 0;
            if (const SPErr err =
                    suite->GetEnumerated(parameters->descriptor, FourCC("Cmd "), &type, &value)) {
                SetStatus(err);
                throw static_cast<AutomationPlugin*>(this);
            }
            if (value == FourCC("Stop") || value == FourCC("Strt"))
                Relay(value);
        }
    }
    // A play without its dialog never opens the information dialog.
    m_dialogMode = parameters->playInfo;
    return Status();
}

SPErr PevantaPlugin::RunMain()
{
    if (m_dialogMode != 1)
        return Status();
    // The dialog's answer is dropped: "Ok" and closing both end in the cancel code.
    ShowPevantaInformation(nullptr);
    return psapi::kPSUserCanceledErr;
}
