#pragma once
// What the separation editor's list tests share: the editor's dialog with a separation to
// show, and a bounded modal run.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationMarked.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/tests/EditorDialog.h"
#include "plugins/kalidor/tests/LayoutRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <wx/app.h>
#include <wx/dialog.h>

namespace kalidortest {

// Runs what start opens modally with the step inside the modal loop, then ends the dialog
// with Cancel when the step left it open: a step never leaves a modal run waiting. A step
// whose run never came does nothing when a later run starts; the test fails instead.
inline void WithModal(std::function<void(wxDialog*)> step, const std::function<void()>& start)
{
    auto live = std::make_shared<bool>(true);
    auto ran = std::make_shared<bool>(false);
    panetest::WhenModal([live, ran, step](wxDialog* d) {
        if (!*live)
            return;
        *ran = true;
        step(d);
        if (d->IsModal())
            sADMDialog.EndModal(d, 2, 1);
    });
    start();
    *live = false;
    EXPECT_TRUE(*ran) << "no modal dialog was shown";
}

// The editor's dialog (16000) shown, the plug-in's dialogs loaded, preferences of the
// test's own and an empty separation with its marked wrapper and the row template. Panes
// put on the editor's items go before TearDown.
class EditorListsTest : public EditorDialogTest
{
protected:
    explicit EditorListsTest(std::string prefsName) : m_prefsName(std::move(prefsName)) {}
    void SetUp() override
    {
        // The editor's dialog comes with the plug-in's others, which the lists open.
        EditorDialogTest::SetUp();
        prefs = std::make_unique<panetest::PrefsScope>(m_prefsName);
        main->GetDialog()->Show();
        wxTheApp->Yield(true);
        separation = std::make_unique<CSeparation>(&controller);
        data = std::make_unique<CSeparationMarked>(separation.get());
        layout = std::make_unique<CLayout>(&controller, nullptr);
        ASSERT_EQ(layout->ParseTemplate(kNameRow, nullptr), 0);
    }
    void TearDown() override
    {
        EditorDialogTest::TearDown();
        prefs.reset();
    }
    // An item of the editor's dialog.
    wxControl* Item(int32_t id) const { return sADMDialog.GetItem(main->GetDialog(), id); }
    // A key through the process's command chain, as the dialog offers it.
    static bool Key(uint16_t key, uint32_t modifiers)
    {
        return CCommander::DispatchCommand(KeyStrokeCommand(key, modifiers), nullptr);
    }

    std::unique_ptr<panetest::PrefsScope> prefs;
    CNewDataController controller;
    std::unique_ptr<CSeparation> separation;
    std::unique_ptr<CSeparationMarked> data;
    std::unique_ptr<CLayout> layout;
    NoFill fill;

private:
    std::string m_prefsName;
};

} // namespace kalidortest
