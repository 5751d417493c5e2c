#pragma once
// A test on an open test dialog with the module's dialog resource loaded, for the
// dialogs run modally from it.

#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/tests/ADMTestSupport.h"

#include <fstream>
#include <sstream>

class DrapescopeDialogTest : public panetest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        static const bool loaded = [] {
            std::ifstream file(DRAPESCOPE_XRC, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            return admtest::LoadResourceText("drapescope", text.str());
        }();
        ASSERT_TRUE(loaded);
    }
};
