#pragma once
// The fixture of the Stork modules' dialog tests, on a display of the test's own: the
// module's dialog resource and strings loaded once for the suite, each dialog run
// modally with the test's steps inside its loop, and the person's changes made as the
// dialog manager makes them (the item's value set, then the dialog told).
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/PluginResourceHandlers.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "plugins/storkcommon/dialogs/StorkParameterDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/xrc/xmlres.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
    // The look a Stork dialog opens with, read back from inside its loop: the panel text
    // colour (entry 29) on every item but the text fields, the dialog centred on the workspace, the
    // tab order, and for the options dialogs the banner on item 3 (the module's picture
    // 16001, pixel for pixel) with "v8.5" on item 4 ending 10 pixels before its right edge.
    static void ExpectDressed(BaseADMDialog& d, const std::vector<int32_t>& tabOrder, bool banner)
    {
        wxDialog* dialog = d.GetDialog();
        const _t_ADMRGBColor text = *GetPanelColor(29);
        int styled = 0;
        for (wxControl* item = sADMDialog.GetItem(dialog, 1); item;
             item = sADMDialog.GetNextItem(dialog, item)) {
            const char* type = sADMItem.GetItemType(item);
            if (type && std::strcmp(type, "ADM Text Edit Type") == 0)
                continue;
            // The version text beside the banner takes panel colour 0.
            const int32_t id = sADMItem.GetID(item);
            const _t_ADMRGBColor want = banner && id == 4 ? *GetPanelColor(0) : text;
            const _t_ADMRGBColor c = sADMItem.GetItemForegroundColour(item);
            EXPECT_EQ(c.red >> 8, want.red >> 8) << "item " << id;
            EXPECT_EQ(c.green >> 8, want.green >> 8) << "item " << id;
            EXPECT_EQ(c.blue >> 8, want.blue >> 8) << "item " << id;
            ++styled;
        }
        EXPECT_GE(styled, 4);
        _t_ADMRect work{}, bounds{};
        ASSERT_TRUE(QueryWorkspaceBounds(work));
        sADMDialog.GetBoundsRect(dialog, &bounds);
        EXPECT_EQ(bounds.left, work.left + (work.right - work.left) / 2 - (bounds.right - bounds.left) / 2);
        EXPECT_EQ(bounds.top, work.top + (work.bottom - work.top) / 2 - (bounds.bottom - bounds.top) / 2);
        EXPECT_EQ(sADMDialog.GetTabOrder(dialog), tabOrder);
        if (!banner)
            return;
        std::string path;
        BuildPluginPicturePath(path, jovADMBasicSuite4::GetPluginFileSpec(Plugin()), "16001", "png");
        const wxImage shipped(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(shipped.IsOk()) << "the module ships " << path;
        auto* picture = dynamic_cast<wxStaticBitmap*>(ItemOf(d, 3));
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->GetBitmap().IsOk());
        const wxImage shown = picture->GetBitmap().ConvertToImage();
        ASSERT_EQ(shown.GetSize(), shipped.GetSize());
        EXPECT_EQ(
            std::memcmp(shown.GetData(), shipped.GetData(), size_t(shown.GetWidth()) * shown.GetHeight() * 3),
            0);
        EXPECT_EQ(Text(d, 4), "v8.5");
        _t_ADMRect version{}, logo{};
        sADMItem.GetBoundsRect(ItemOf(d, 4), &version);
        sADMItem.GetLocalRect(ItemOf(d, 3), &logo);
        EXPECT_EQ(version.right, logo.right - 10);
    }
    static int32_t Chosen(BaseADMDialog& d, int32_t id)
    {
        jovADMEntry* e = jovADMListSuite().GetActiveEntry(sADMItem.GetList(ItemOf(d, id)));
        return e ? jovADMEntrySuite().GetIndex(e) : -1;
    }
};

} // namespace tvrk::stork
