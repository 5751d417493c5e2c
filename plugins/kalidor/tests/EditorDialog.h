#pragma once
// The separation editor's dialog (16000) as the module holds it, for tests that put the
// editor's panes on its items: KALIDOR_XRC is the dialog resource built into the module
// (the plug-in's dialogs with the shared progress dialogs and colour pickers).

#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/tests/ADMTestSupport.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace kalidortest {

constexpr int32_t kEditorDialogID = 16000;

// Loads the module's dialog resource into the toolkit once; false when it cannot be read.
inline bool LoadModuleDialogs()
{
    std::ifstream file(KALIDOR_XRC, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return file && admtest::LoadResourceText("kalidor-module", text.str());
}

// Creates the editor dialog (modeless, not shown) on the dialog object.
inline bool OpenEditorDialog(panetest::TestDialog& dialog)
{
    return LoadModuleDialogs() &&
           dialog.Create(panetest::TestPlugin(), nullptr, kEditorDialogID, 0, 0, nullptr) != nullptr;
}

// A test on the editor dialog (modeless, not shown) of a pane test host.
class EditorDialogTest : public panetest::DialogTest
{
protected:
    void SetUp() override
    {
        panetest::DialogTest::SetUp();
        main = std::make_unique<panetest::TestDialog>();
        ASSERT_TRUE(OpenEditorDialog(*main));
    }
    void TearDown() override
    {
        main.reset();
        panetest::DialogTest::TearDown();
    }

    std::unique_ptr<panetest::TestDialog> main;
};

} // namespace kalidortest
