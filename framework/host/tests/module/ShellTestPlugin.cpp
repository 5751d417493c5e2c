// A test automation plug-in on the shell (built twice, as A and B). "Reload" loads its
// dialog resource; "Do It" answers what it sees of the toolkit (its own application
// object, resource loader and translations), opens its dialog from the resource, and A
// plays B inside its own call and answers what B saw and whether its objects came back.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/module/SampleUtilities.h"
#include "platform/psapi/PSCodes.h"

#include <wx/dialog.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <string>

#ifndef SHELL_TEST_NAME
#error SHELL_TEST_NAME names the test plug-in
#endif

namespace {

class ShellTestPlugin : public AutomationWXPlugin
{
public:
    using AutomationWXPlugin::AutomationWXPlugin;

    // The base class runs first, and its error ends the call before the dialog resource is
    // touched. DoIt loads "ShellTestDialog" by name later, so the resource has to be in place by
    // then.
    SPErr InitLocale(PSActionsPlugInMessage* message) override
    {
        if (const SPErr err = AutomationWXPlugin::InitLocale(message))
            return err;
        return LoadXrcResource("ShellTestUI", "xrc", 16000);
    }

    SPErr DoIt(PSActionsPlugInMessage* message) override
    {
        const PSActionDescriptorSuite5* d = DescriptorSuite();
        const PSActionControlSuite6* control = ActionControlSuite();
        // These checks come before Make, so an early return leaves no descriptor behind to be
        // freed.
        if (!d || !control || !message->actionParameters)
            return psapi::kErrParm;
        PIActionDescriptor out = nullptr;
        d->Make(&out);
        d->PutString(out, FourCC("Name"), SHELL_TEST_NAME);
        // Each of these three flags compares a toolkit global with this object's own instance. A
        // flag is false when another module's object, or none, is the current one.
        d->PutBoolean(out, FourCC("AppO"), wxTheApp == this);
        d->PutBoolean(out, FourCC("XrcO"), wxXmlResource::Get() == Resources());
        d->PutBoolean(out, FourCC("TrnO"), wxTranslations::Get() == Translations());
        d->PutString(out, FourCC("XrcP"), DialogResourcePath().c_str());
        bool dialog = false;
        if (HasToolkitDisplay()) {
            // LoadDialog answers null when the resource does not yield the dialog, so "Dlog" is
            // false both for that and for a missing display.
            if (wxDialog* box = wxXmlResource::Get()->LoadDialog(nullptr, "ShellTestDialog")) {
                dialog = true;
                // wxWidgets top-level windows are closed down with Destroy, not delete, so that
                // pending events can still be dealt with.
                box->Destroy();
            }
        }
        d->PutBoolean(out, FourCC("Dlog"), dialog);
        const std::string next = SHELL_TEST_NEXT;
        if (!next.empty()) {
            DescriptorTypeID event = 0;
            control->StringIDToTypeID(next.c_str(), &event);
            PIActionDescriptor answer = nullptr;
            // The play's status is recorded whatever it is. The answer may stay null after a
            // failure, so each read below tests it, and a value that cannot be read simply leaves
            // its "N..." key out.
            d->PutInteger(out, FourCC("NErr"), control->Play(&answer, event, nullptr, psapi::kDialogSilent));
            // Each pair is the key the other plug-in answered under and the key it is passed on
            // as, so its "AppO" becomes "NApp" beside this plug-in's own "AppO".
            const uint32_t keys[][2] = {{FourCC("AppO"), FourCC("NApp")},
                                        {FourCC("XrcO"), FourCC("NXrc")},
                                        {FourCC("TrnO"), FourCC("NTrn")}};
            for (const auto& key : keys) {
                uint8_t flag = 0;
                if (answer && d->GetBoolean(answer, key[0], &flag) == 0)
                    d->PutBoolean(out, key[1], flag);
            }
            char path[64] = {};
            if (answer && d->GetString(answer, FourCC("XrcP"), path, sizeof path) == 0)
                d->PutString(out, FourCC("NXrP"), path);
            char name[16] = {};
            if (answer && d->GetString(answer, FourCC("Name"), name, sizeof name) == 0)
                d->PutString(out, FourCC("NNam"), name);
            if (answer)
                d->Free(answer);
            // This repeats the three comparisons from above after the nested play, so it is false
            // if even one global was not put back.
            d->PutBoolean(out, FourCC("Rstr"),
                          wxTheApp == this && wxXmlResource::Get() == Resources() &&
                              wxTranslations::Get() == Translations());
        }
        // The descriptor goes to the caller through the message and is therefore not freed here,
        // unlike the nested answer.
        message->actionParameters->descriptor = out;
        return psapi::kNoErr;
    }
};

} // namespace

AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin)
{
    return new ShellTestPlugin(plugin);
}
