// The information dialog under a display: its title, the description and the button in
// the system's language; "Ok" answers 1 and closing it otherwise 2. A hook stands for the
// user.

#include "plugins/pevanta/PevantaPlugin.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/modalhook.h>

#include <string>
#include <vector>

namespace {

class User : public wxModalDialogHook
{
public:
    explicit User(int press) : m_press(press) { Register(); }
    ~User() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        title = dialog->GetTitle().utf8_string();
        for (wxWindow* child : dialog->GetChildren())
            labels.push_back(child->GetLabel().utf8_string());
        return m_press;
    }
    void Exit(wxDialog*) override {}
    std::string title;
    std::vector<std::string> labels;

private:
    int m_press;
};

TEST(PevantaInformationDialog, ShowsItsTextsAndAnswers)
{
    const int32_t language = wxLocale::GetSystemLanguage();
    for (const auto& [press, answer] : {std::pair{wxID_OK, 1}, std::pair{wxID_CANCEL, 2}}) {
        User user(press);
        EXPECT_EQ(ShowPevantaInformation(nullptr), answer);
        EXPECT_EQ(user.title, "Cv Pvna");
        EXPECT_EQ(user.labels,
                  (std::vector<std::string>{PevantaText(2, language), PevantaText(1, language)}));
    }
}

} // namespace
