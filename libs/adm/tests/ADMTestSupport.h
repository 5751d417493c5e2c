// Shared fixture of the dialog-manager tests: the resource loader set up as a
// plug-in shell sets it up (the four custom handlers, then the standard ones),
// dialog resources given as text through the memory file system, and the
// toolkit's assertions collected instead of shown.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/debug.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/string.h>

namespace admtest {

// Registers the handlers once per process.
void RegisterResourceHandlers();
// Places the text in the memory file system as "<name>.xrc" and loads
// "memory:<name>.xrc" into the process-wide loader (once per name).
bool LoadResourceText(const std::string& name, const std::string& xrc);

// Collects the toolkit's assertion reports of the running test.
class AssertionFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The conditions reported since the last call (or the start), emptied.
    std::vector<wxString> TakeAssertions();

private:
    wxAssertHandler_t m_previous = nullptr;
};

// A window whose pop-up menus the test answers instead of the window system. A
// real pop-up menu needs the pointer grab; when another client of the same
// display holds it, the menu closes at once without a choice.
template <class Window> class ScriptedMenus : public Window
{
public:
    using Window::Window;

    int m_choice = wxID_NONE; // what the next menu chooses; wxID_NONE closes it without a choice
    int m_shown = 0;          // menus popped up so far
    wxPoint m_where;          // where the last one was asked for, in client coordinates

protected:
    bool DoPopupMenu(wxMenu* menu, int x, int y) override
    {
        ++m_shown;
        m_where = wxPoint(x, y);
        // What a click on the item does: the menu, then the window it pops up from.
        if (m_choice != wxID_NONE)
            menu->SendEvent(m_choice);
        return true;
    }
};

} // namespace admtest
