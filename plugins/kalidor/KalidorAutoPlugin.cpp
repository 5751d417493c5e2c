#include "plugins/kalidor/KalidorAutoPlugin.h"

#include "framework/host/TargetHistoryRun.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/services/PluginServices.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "plugins/kalidor/KalidorRun.h"

#include <new>

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kDialogResource = "KalidorAutoUI";
constexpr int32_t kDialogResourceID = 16000;
// Hosts from this version on open documents of up to 300000 pixels a side.
constexpr int32_t kNewerHostVersion = 9 << 16;

// The result the history procedure leaves for DoIt.
int32_t g_historyResult = 0;

void SetDocumentSizeLimitFromHost()
{
    int32_t version = 0;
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

KalidorAutoPlugin::KalidorAutoPlugin(SPPlugin* plugin)
    : AutomationWXPlugin(plugin), m_run(std::make_unique<KalidorRun>(*this))
{
}

KalidorAutoPlugin::~KalidorAutoPlugin() = default;

void KalidorAutoPlugin::GetProductNameText(std::string& out)
{
    out = std::string(kBom) + "Cv Kalidor";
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

int32_t KalidorAutoPlugin::InitData()
{
    m_playOption = kPlayWithDialog;
    m_generationMode = kGenerateSeparation;
    return 0;
}

int32_t KalidorAutoPlugin::ReadScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    if (!parameters)
        return m_result;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    if (suite && parameters->descriptor) {
        uint8_t has = 0;
        m_result = suite->HasKey(parameters->descriptor, kGenerationModeKey, &has);
        if (m_result == 0 && has) {
            DescriptorEnumTypeID type = 0;
            DescriptorEnumID value = 0;
            m_result = suite->GetEnumerated(parameters->descriptor, kGenerationModeKey, &type, &value);
            if (m_result == 0)
                m_generationMode = value;
        }
    }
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

    g_historyResult = 0;
    // A failure before the run ends the command with the host's code; the object stays,
    // so the services of "Reload" serve the next command.
    if (const SPErr err =
            RunInTargetHistoryState(message ? message->d.self : PluginRef(), DoItHistoryProc, this))
        return m_result = err;
    m_result = g_historyResult;
    g_historyResult = 0;
    if (m_result == 0)
        WriteScriptParams(message);
    return m_result;
}

SPErr KalidorAutoPlugin::DoItHistoryProc(void* data)
{
    try {
        if (!data)
            throw NException("the history procedure has no plug-in", kResultParameter);
        g_historyResult = static_cast<KalidorAutoPlugin*>(data)->RunCombination();
    } catch (KalidorAutoPlugin* raised) {
        g_historyResult = raised ? raised->Result() : kResultParameter;
    } catch (uint32_t code) {
        g_historyResult = static_cast<int32_t>(code);
    } catch (...) {
        g_historyResult =
            tvrk::StatusOfFailure(std::current_exception(), "the separation command", kResultUnknownError);
    }
    return g_historyResult;
}

int32_t KalidorAutoPlugin::RunCombination()
{
    return m_run->Execute();
}

SPErr KalidorAutoPlugin::InitLocale(PSActionsPlugInMessage* message)
{
    SPErr result = AutomationWXPlugin::InitLocale(message);
    AcquireHostSuites();
    if (result == 0)
        result = LoadXrcResource(kDialogResource, "xrc", kDialogResourceID);
    SetDocumentSizeLimitFromHost();
    if (!m_services)
        m_services.reset(new (std::nothrow) PluginServices(ServiceSet()));
    if (m_services)
        m_services->Start();
    return result;
}

SPErr KalidorAutoPlugin::Unload(PSActionsPlugInMessage* message)
{
    m_run->Release();
    if (m_services)
        m_services->Stop();
    m_services.reset();
    ReleaseHostSuites();
    return AutomationWXPlugin::Unload(message);
}

SPErr KalidorAutoPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}
