/*
 * Runs the separation command for the host and carries its generation mode in and out of the
 * host's action descriptor. DoIt resets the command state, reads the recorded parameters over it,
 * then hands RunCombination and WriteScriptParams as callbacks to RunInHistoryAndRecord. One
 * KalidorRun, created with the plug-in, does the work of each command. The steps share m_result,
 * m_playOption and m_generationMode.
 */
#include "plugins/kalidor/KalidorAutoPlugin.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "plugins/kalidor/KalidorRun.h"

#include <new>

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";
// Hosts from this version on open documents of up to 300000 pixels a side.
constexpr int32_t kNewerHostVersion = 9 << 16;

void SetDocumentSizeLimitFromHost()
{
    int32_t version = 0;
    // A failed version query also ends in the newer limit: the older one needs both a successful
    // call and a version below 9 << 16, which is 589824.
    if (PSGetHostVersion(&version) == 0 && version < kNewerHostVersion)
        SetHostDocumentSizeLimit(kOlderHostDocumentSizeLimit);
    else
        SetHostDocumentSizeLimit(kNewerHostDocumentSizeLimit);
}

} // namespace

KalidorAutoPlugin* CreateKalidorAutoPlugin(SPPlugin* plugin)
{
    return new (std::nothrow) KalidorAutoPlugin(plugin);
}

// ServiceSet has to be static, since it is called for the base class's argument before this
// object's own members exist.
KalidorAutoPlugin::KalidorAutoPlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin, ServiceSet(), {.name = "KalidorAutoUI"}),
      m_run(std::make_unique<KalidorRun>(*this))
{
}

// Defined here because unique_ptr needs the complete KalidorRun type to delete it, and the header
// only declares that class.
KalidorAutoPlugin::~KalidorAutoPlugin() = default;

void KalidorAutoPlugin::GetProductNameText(std::string& out)
{
    out = std::string(kBom) + kProductName;
}

void KalidorAutoPlugin::GetFullProductNameText(std::string& out)
{
    out = std::string(kBom) + "jov KalidorPro";
}

PluginServiceSet KalidorAutoPlugin::ServiceSet()
{
    std::string product;
    GetProductNameText(product);
    std::string legacy;
    GetFullProductNameText(legacy);
    return {.product = product,
            .formerProduct = legacy,
            .messageLog = true,
            .colorSettings = false,
            .scanProfiles = true,
            .extensions = false,
            .ripSettings = false,
            .printSchemes = true};
}

// The object outlives a command, so without this reset the mode and play option of the previous
// command would leak into the next.
int32_t KalidorAutoPlugin::InitData()
{
    m_playOption = kPlayWithDialog;
    m_generationMode = kGenerateSeparation;
    return 0;
}

// Overwrites the defaults of InitData only with what the host supplies. Without a message or its
// parameters, both defaults stand and m_result is returned unchanged.
int32_t KalidorAutoPlugin::ReadScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    if (!parameters)
        return m_result;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    if (suite && parameters->descriptor) {
        uint8_t has = 0;
        m_result = suite->HasKey(parameters->descriptor, kGenerationModeKey, &has);
        // Asking for the key first keeps a descriptor without a mode from counting as an error;
        // the default mode then stays.
        if (m_result == 0 && has) {
            DescriptorEnumTypeID type = 0;
            DescriptorEnumID value = 0;
            m_result = suite->GetEnumerated(parameters->descriptor, kGenerationModeKey, &type, &value);
            if (m_result == 0)
                m_generationMode = value;
        }
    }
    // Taken even when reading the descriptor failed, so the play option does not depend on the
    // mode.
    m_playOption = parameters->playInfo;
    return m_result;
}

int32_t KalidorAutoPlugin::WriteScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    if (!parameters || !suite)
        return m_result = kResultParameter;
    PIActionDescriptor descriptor = nullptr;
    m_result = suite->Make(&descriptor);
    if (m_result != 0)
        return m_result;
    m_result = suite->PutEnumerated(descriptor, kGenerationModeKey, kGenerationModeType, m_generationMode);
    if (m_result != 0) {
        // Until it is stored in the parameters the descriptor belongs to this method, so a failed
        // put must free it here.
        suite->Free(descriptor);
        return m_result;
    }
    parameters->descriptor = descriptor;
    parameters->recordInfo = 0;
    return m_result;
}

SPErr KalidorAutoPlugin::DoIt(PSActionsPlugInMessage* message)
{
    InitData();
    ReadScriptParams(message);

    // A failure before the run ends the command with the host's code; the object stays,
    // so the services of "Reload" serve the next command.
    m_result = RunInHistoryAndRecord(
        message, [this] { return RunCombination(); }, [this, message] { return WriteScriptParams(message); },
        "the separation command");
    return m_result;
}

int32_t KalidorAutoPlugin::RunCombination()
{
    return m_run->Execute();
}

void KalidorAutoPlugin::BeforeServicesStart()
{
    SetDocumentSizeLimitFromHost();
}

// Only Release is called here; the KalidorRun object itself stays allocated until the plug-in
// object is destroyed.
void KalidorAutoPlugin::ReleaseBeforeUnload()
{
    m_run->Release();
}

SPErr KalidorAutoPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}
