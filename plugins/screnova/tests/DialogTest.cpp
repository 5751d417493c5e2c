// The halftone channels dialog on the module's own resource, run modally under the
// toolkit and driven from its modal loop, and the choice of the run's working name.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "plugins/screnova/ScrenovaDialog.h"
#include "plugins/screnova/ScrenovaPlugin.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace panetest;
using D = ScrenovaDialog;

// The dialog with the file dialog answered by the test.
class ProbeDialog : public ScrenovaDialog
{
public:
    using ScrenovaDialog::ScrenovaDialog;
    bool ChooseCurveFile(std::string& path) override
    {
        ++asked;
        if (answer.empty())
            return false;
        path = answer;
        return true;
    }
    int asked = 0;
    std::string answer;
};

bool SameParameters(const ScrenovaParameters& a, const ScrenovaParameters& b)
{
    return a.resolution == b.resolution && a.method == b.method && a.apply == b.apply &&
           a.frequency == b.frequency && a.angle == b.angle && a.shape == b.shape && a.curve == b.curve &&
           a.curvePath == b.curvePath;
}

class ScrenovaDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::ifstream file(SCRENOVA_XRC, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(admtest::LoadResourceText("screnova", text.str()));
    }
    // Runs the dialog modally; the steps run inside the loop, then Cancel ends it if it is
    // still open. The dialog's answer.
    int32_t Run(ProbeDialog& dialog, std::function<void(wxDialog*)> steps)
    {
        WhenModal([steps](wxDialog* d) {
            steps(d);
            if (d->IsModal())
                sADMDialog.EndModal(d, D::kCancel, 1);
        });
        return dialog.Modal(TestPlugin(), nullptr, D::kDialogID, 0, 0, nullptr);
    }
    static wxControl* Item(wxDialog* d, int32_t id) { return sADMDialog.GetItem(d, id); }
    static void Tell(wxDialog* d, int32_t id) { TellItem(d, id, kADMUserChangedNotifier); }
    static void Choose(wxDialog* d, int32_t popup, int32_t entry)
    {
        SelectPopupEntry(Item(d, popup), entry);
        Tell(d, popup);
    }
    static void Type(wxDialog* d, int32_t edit, float value)
    {
        sADMItem.SetFloatValue(Item(d, edit), value);
        Tell(d, edit);
    }
    static float Value(wxDialog* d, int32_t id) { return sADMItem.GetFloatValue(Item(d, id)); }
    static bool Enabled(wxDialog* d, int32_t id) { return sADMItem.IsEnabled(Item(d, id)) != 0; }
    static bool Checked(wxDialog* d, int32_t id) { return sADMItem.GetBooleanValue(Item(d, id)) != 0; }
};

// 254 pixels per inch are 100 per centimetre and back, with the edit's range following.
TEST_F(ScrenovaDialogs, ResolutionUnitSwitchConvertsTheValue)
{
    ScrenovaParameters p;
    p.resolution = 254;
    ProbeDialog dialog(p, 100);
    Run(dialog, [](wxDialog* d) {
        EXPECT_FLOAT_EQ(Value(d, D::kResolution), 254.0f);
        Choose(d, D::kResolutionUnit, 1);
        EXPECT_NEAR(Value(d, D::kResolution), 100.0f, 1e-3);
        EXPECT_NEAR(sADMItem.GetMaxFloatValue(Item(d, D::kResolution)), 30000 / 2.54, 1e-2);
        Choose(d, D::kResolutionUnit, 0);
        EXPECT_NEAR(Value(d, D::kResolution), 254.0f, 1e-3);
        EXPECT_FLOAT_EQ(sADMItem.GetMaxFloatValue(Item(d, D::kResolution)), 30000.0f);
    });
}

// The frequency unit changes only the edit's range; confirming per centimetre multiplies
// by 2.54 (20 lines per cm are 50.8 per inch), and a resolution given per centimetre is
// handed over per inch.
TEST_F(ScrenovaDialogs, ConfirmingPerCentimetreGivesPerInch)
{
    ScrenovaParameters p;
    p.method = FourCC("HlfS");
    ProbeDialog dialog(p, 100);
    const int32_t answer = Run(dialog, [](wxDialog* d) {
        Type(d, D::kFrequency, 20);
        Choose(d, D::kFrequencyUnit, 1);
        EXPECT_FLOAT_EQ(Value(d, D::kFrequency), 20.0f);
        EXPECT_NEAR(sADMItem.GetMaxFloatValue(Item(d, D::kFrequency)), 393.7004, 1e-3);
        EXPECT_NEAR(sADMItem.GetMinFloatValue(Item(d, D::kFrequency)), 0.3937, 1e-4);
        Choose(d, D::kResolutionUnit, 1);
        Type(d, D::kResolution, 40);
        Type(d, D::kAngle, -30);
        Choose(d, D::kShape, 4);
        Tell(d, D::kOk);
    });
    EXPECT_EQ(answer, D::kOk);
    EXPECT_NEAR(p.frequency, 50.8, 1e-4);
    EXPECT_NEAR(p.resolution, 101.6, 1e-4);
    EXPECT_DOUBLE_EQ(p.angle, -30.0);
    EXPECT_EQ(p.shape, FourCC("Sqr "));
    EXPECT_EQ(p.method, FourCC("HlfS"));
}

// The screen's items are enabled only for the halftone screen, and nothing of the
// conversion while it is off.
TEST_F(ScrenovaDialogs, ScreenItemsFollowTheMethodAndTheApplyFlag)
{
    ScrenovaParameters p;
    ProbeDialog dialog(p, 100);
    Run(dialog, [](wxDialog* d) {
        const struct
        {
            int32_t method; // popup entry
            bool apply;
            bool conversion, screen;
        } cases[] = {
            {0, true, true, false},
            {3, true, true, true},
            {1, true, true, false},
            {3, false, false, false},
        };
        for (const auto& c : cases) {
            if (Checked(d, D::kApply) != c.apply)
                Tell(d, D::kApply);
            Choose(d, D::kMethod, c.method);
            for (int32_t id : {D::kResolution, D::kResolutionUnit, D::kMethod})
                EXPECT_EQ(Enabled(d, id), c.conversion) << "item " << id << " method " << c.method;
            for (int32_t id : {D::kFrequency, D::kAngle, D::kShape, D::kFrequencyUnit})
                EXPECT_EQ(Enabled(d, id), c.screen) << "item " << id << " method " << c.method;
        }
    });
}

// "Curve" without a file asks for one; a cancelled choice leaves it unchecked. With a
// file chosen through "Change..." it is checked and named, and unchecking keeps the file.
TEST_F(ScrenovaDialogs, CurveAsksForAFileFirst)
{
    ScrenovaParameters p;
    ProbeDialog dialog(p, 100);
    Run(dialog, [&dialog](wxDialog* d) {
        Tell(d, D::kCurve);
        EXPECT_EQ(dialog.asked, 1);
        EXPECT_FALSE(Checked(d, D::kCurve));
        EXPECT_EQ(GetItemTextUTF8(Item(d, D::kCurveName)), "None");
        dialog.answer = "/curves/soft.amp";
        Tell(d, D::kChangeCurve);
        EXPECT_TRUE(Checked(d, D::kCurve));
        EXPECT_EQ(GetItemTextUTF8(Item(d, D::kCurveName)), "/curves/soft.amp");
        Tell(d, D::kCurve);
        EXPECT_FALSE(Checked(d, D::kCurve));
        Tell(d, D::kCurve);
        EXPECT_TRUE(Checked(d, D::kCurve)) << "the file chosen before is taken again";
        EXPECT_EQ(dialog.asked, 2);
        Tell(d, D::kOk);
    });
    EXPECT_TRUE(p.curve);
    EXPECT_EQ(p.curvePath, "/curves/soft.amp");
}

// Cancel hands nothing over, whatever was changed.
TEST_F(ScrenovaDialogs, CancelLeavesTheParametersUntouched)
{
    ScrenovaParameters p;
    p.method = FourCC("HlfS");
    const ScrenovaParameters before = p;
    ProbeDialog dialog(p, 100);
    dialog.answer = "/curves/soft.amp";
    const int32_t answer = Run(dialog, [](wxDialog* d) {
        Type(d, D::kResolution, 600);
        Choose(d, D::kMethod, 2);
        Tell(d, D::kApply);
        Tell(d, D::kChangeCurve);
        Tell(d, D::kCancel);
    });
    EXPECT_EQ(answer, D::kCancel);
    EXPECT_TRUE(SameParameters(p, before));
}

// A working name taken by an open document, or by a split part of one, is passed over.
TEST(ScrenovaWorkingName, FirstNameNotInUse)
{
    const struct
    {
        std::vector<std::string> open;
        const char* name;
    } cases[] = {
        {{}, "jovHC"},         {{"channels.psd", "jovHCX"}, "jovHC"},       {{"jovHC_1"}, "jovHC2"},
        {{"jovHC"}, "jovHC2"}, {{"jovHC", "jovHC2_3", "jovHC3"}, "jovHC4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrenovaPlugin::FreeWorkingName(c.open), c.name) << c.open.size();
}

} // namespace
