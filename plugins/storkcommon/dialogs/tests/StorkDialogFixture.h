#pragma once
// The fixture of the Stork modules' dialog tests, on a display of the test's own: the
// module's dialog resource and strings loaded once for the suite, each dialog run
// modally with the test's steps inside its loop, and the person's changes made as the
// dialog manager makes them (the item's value set, then the dialog told).
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/PluginResourceHandlers.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "plugins/storkcommon/dialogs/StorkParameterDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

#include <cstring>
#include <functional>
#include <string>

namespace tvrk::stork {

class StorkDialogFixture : public ::testing::Test
{
protected:
    static SPPlugin* Plugin()
    {
        static char token;
        return reinterpret_cast<SPPlugin*>(&token);
    }
    // For the suite's SetUpTestSuite: the dialog resource, and the module whose strings
    // the dialogs read.
    static void LoadModuleResources(const char* xrc, const char* module)
    {
        InstallPluginResourceHandlers(wxXmlResource::Get());
        ASSERT_TRUE(wxXmlResource::Get()->Load(xrc));
        SPPlatformFileSpecification spec{};
        std::strncpy(spec.path, module, sizeof spec.path - 1);
        jovADMBasicSuite4::SetPluginFileSpec(Plugin(), spec);
    }
    // Runs the dialog; `steps` run inside its loop and end it.
    static int32_t Run(BaseADMDialog& dialog, int32_t resource, const std::function<void()>& steps)
    {
        wxTheApp->CallAfter([steps] { steps(); });
        return RunStorkDialog(dialog, Plugin(), resource);
    }
    static wxControl* ItemOf(BaseADMDialog& d, int32_t id) { return sADMDialog.GetItem(d.GetDialog(), id); }
    static void Changed(BaseADMDialog& d, int32_t id)
    {
        jovADMNotifier n;
        n.item = ItemOf(d, id);
        n.dialog = d.GetDialog();
        n.type = kADMUserChangedNotifier;
        d.Notify(&n);
    }
    static void Choose(BaseADMDialog& d, int32_t id, int32_t index)
    {
        jovADMList* list = sADMItem.GetList(ItemOf(d, id));
        ASSERT_NE(list, nullptr);
        ASSERT_LT(index, jovADMListSuite().NumberOfEntries(list));
        jovADMEntrySuite().Select(jovADMListSuite().IndexEntry(list, index), 1);
        Changed(d, id);
    }
    static void Type(BaseADMDialog& d, int32_t id, const char* text)
    {
        sADMItem.SetText(ItemOf(d, id), text);
        Changed(d, id);
    }
    static std::string Text(BaseADMDialog& d, int32_t id)
    {
        char text[256] = {};
        sADMItem.GetText(ItemOf(d, id), text, int32_t(sizeof text));
        const std::string t(text);
        return t.rfind("\xEF\xBB\xBF", 0) == 0 ? t.substr(3) : t; // the dialog manager marks UTF-8
    }
    static int32_t Chosen(BaseADMDialog& d, int32_t id)
    {
        jovADMEntry* e = jovADMListSuite().GetActiveEntry(sADMItem.GetList(ItemOf(d, id)));
        return e ? jovADMEntrySuite().GetIndex(e) : -1;
    }
};

} // namespace tvrk::stork
