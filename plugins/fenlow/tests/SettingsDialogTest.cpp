// The settings dialog under a display: its texts in the language of the stored number,
// "Activated" checked for the switch on, and what "Done" and "Cancel" give back. A hook
// stands for the user: it reads the dialog as shown, may choose the other radio button,
// and ends it with a button.

#include "plugins/fenlow/FenlowPlugin.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>

#include <map>
#include <string>

namespace {

class User : public wxModalDialogHook
{
public:
    User(int press, bool chooseOff) : m_press(press), m_chooseOff(chooseOff) { Register(); }
    ~User() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        title = dialog->GetTitle().utf8_string();
        for (wxWindow* child : dialog->GetChildren()) {
            labels[child->GetId()] = child->GetLabel().utf8_string();
            if (auto* radio = dynamic_cast<wxRadioButton*>(child)) {
                checked[child->GetId()] = radio->GetValue();
                if (m_chooseOff && child->GetId() == 4)
                    radio->SetValue(true);
            }
        }
        return m_press;
    }
    void Exit(wxDialog*) override {}
    std::string title;
    std::map<int, std::string> labels;
    std::map<int, bool> checked;

private:
    int m_press;
    bool m_chooseOff;
};

TEST(FenlowSettingsDialog, ShowsTheSwitchInTheStoredLanguage)
{
    struct Case
    {
        const char* what;
        int32_t stored;
        bool on;
        int press;
        bool chooseOff;
        int32_t result;
        bool after;
        const char* done;
        const char* activated;
    };
    const Case cases[] = {
        {"Spanish, Done with Deactivated", 180, true, wxID_OK, true, 1, false, "Aceptar", "Activado"},
        {"Catalan, Cancel keeps the switch", 44, true, wxID_CANCEL, true, 2, true, "Fet", "Activat"},
        {"English, off shown as off", 60, false, wxID_OK, false, 1, false, "Done", "Activated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        User user(c.press, c.chooseOff);
        bool on = c.on;
        EXPECT_EQ(ShowFenlowSettings(nullptr, on, c.stored), c.result);
        EXPECT_EQ(on, c.after);
        EXPECT_EQ(user.title, "Cv Fenlow");
        EXPECT_EQ(user.checked[3], c.on) << "Activated checked for the switch on";
        EXPECT_EQ(user.checked[4], !c.on);
        EXPECT_EQ(user.labels[3], c.activated);
        EXPECT_EQ(user.labels[wxID_OK], c.done);
        EXPECT_EQ(user.labels[7], "v8.5");
    }
}

} // namespace
