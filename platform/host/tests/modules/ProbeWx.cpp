// A wx probe module (built twice, as A and B): each call runs under its own application
// object and resource loader (the toolkit rule), records what it sees, and
// A plays B inside its own call.
#include "platform/host/tests/modules/ProbeSuites.h"
#include "platform/host/toolkit/PluginToolkitScope.h"
#include "platform/psapi/PSEntry.h"

#include <wx/frame.h>

#include <string>

#ifndef PROBE_NAME
#error PROBE_NAME names the probe
#endif

namespace {

class ProbeApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

struct State
{
    wxApp* app = nullptr;
    wxXmlResource* resources = nullptr;
};

State* Make()
{
    // Making an application object installs it; the caller's stays installed.
    wxAppConsole* caller = wxApp::GetInstance();
    auto* s = new State;
    s->app = new ProbeApp;
    s->app->SetAppName(PROBE_NAME);
    wxApp::SetInstance(caller);
    s->resources = new wxXmlResource();
    return s;
}

void Destroy(State* s)
{
    // The plug-in's own objects go; the toolkit keeps running for the others.
    wxAppConsole* caller = wxApp::GetInstance();
    delete s->resources;
    delete s->app;
    wxApp::SetInstance(caller);
    delete s;
}

SPErr DoIt(PSActionsPlugInMessage* m, State* s)
{
    tvrk::host::PluginToolkitScope scope(s->app, s->resources);
    auto* d = probe::Acquire<PSActionDescriptorSuite5>(m->d.basic, kPSActionDescriptorSuite, 5);
    auto* control = probe::Acquire<PSActionControlSuite6>(m->d.basic, kPSActionControlSuite, 6);
    if (!d || !control)
        return psapi::kErrParm;
    PIActionDescriptor out = nullptr;
    d->Make(&out);
    d->PutString(out, FourCC("AppN"), wxTheApp->GetAppName().utf8_str());
    d->PutBoolean(out, FourCC("XrcO"), wxXmlResource::Get() == s->resources);
    // The toolkit works inside the call.
    auto* frame = new wxFrame(nullptr, wxID_ANY, PROBE_NAME);
    frame->Destroy();
    const std::string next = PROBE_NEXT;
    if (!next.empty()) {
        DescriptorTypeID event = 0;
        control->StringIDToTypeID(next.c_str(), &event);
        PIActionDescriptor answer = nullptr;
        d->PutInteger(out, FourCC("NErr"), control->Play(&answer, event, nullptr, psapi::kDialogSilent));
        char name[64] = {};
        uint8_t flag = 0;
        if (answer && d->GetString(answer, FourCC("AppN"), name, sizeof name) == 0)
            d->PutString(out, FourCC("NxtA"), name);
        if (answer && d->GetBoolean(answer, FourCC("XrcO"), &flag) == 0)
            d->PutBoolean(out, FourCC("NXrc"), flag);
        if (answer)
            d->Free(answer);
        d->PutBoolean(out, FourCC("Rstr"),
                      wxApp::GetInstance() == s->app && wxXmlResource::Get() == s->resources);
    }
    m->actionParameters->descriptor = out;
    m->d.basic->ReleaseSuite(kPSActionDescriptorSuite, 5);
    m->d.basic->ReleaseSuite(kPSActionControlSuite, 6);
    return psapi::kNoErr;
}

} // namespace

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    auto* m = static_cast<PSActionsPlugInMessage*>(message);
    const std::string c = caller, s = selector;
    if (c == kSPAccessCaller && s == kSPAccessReloadSelector) {
        if (!m->d.globals)
            m->d.globals = Make();
        return psapi::kNoErr;
    }
    if (c == kSPAccessCaller && s == kSPAccessUnloadSelector) {
        if (m->d.globals)
            Destroy(static_cast<State*>(m->d.globals));
        m->d.globals = nullptr;
        return psapi::kNoErr;
    }
    if (c == kPSPhotoshopCaller && s == kPSDoIt && m->d.globals)
        return DoIt(m, static_cast<State*>(m->d.globals));
    return psapi::kErrBadMessage;
}
