// The printout button of a library view: enabled by a library only, what it learns from
// the grid's notifications, what a click opens, and its clones.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/browser/ColorLibraryPlayBtnPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// Keeps the number of each message heard and drops the parameter, so a test can show that a click
// broadcast nothing by finding the list empty. The fixture adds it to the button in SetUp and
// removes it before the button is destroyed.
class HeardMessages : public CListener
{
public:
    HeardMessages() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void*) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

// One call of the opener with its four arguments in order. The pointers are only compared with the
// ones the test sent in.
struct Opened
{
    CVDBMarked* records;
    CLayout* presentation;
    CLayoutFillFromVDB* filler;
    SPPlugin* plugin;
};

// Stand-ins for the view's library: the button only keeps and hands on the addresses.
struct FakeLibrary
{
    // Three separate blocks give three distinct, aligned, non-null addresses, so a swapped
    // argument shows up in a comparison. No object of those classes lives in them: the pointers
    // may be passed on and compared, but not dereferenced.
    alignas(16) unsigned char records[16]{}, presentation[16]{}, filler[16]{};
    CVDBMarked* Records() { return reinterpret_cast<CVDBMarked*>(records); }
    CLayout* Presentation() { return reinterpret_cast<CLayout*>(presentation); }
    CLayoutFillFromVDB* Filler() { return reinterpret_cast<CLayoutFillFromVDB*>(filler); }
};

class PrintoutButton : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        wxDialog* d = dialog->GetDialog();
        m_id = sADMItem.GetID(NewDialogItem(d, "ADM Picture Push Button Type", 0, 240, 29, 256));
        button = std::make_unique<ColorLibraryPlayBtnPane>(dialog->Item(m_id), 16300, 16301, 16302, nullptr);
        button->Init();
        button->AddListener(&heard);
        // The opener belongs to the class and not to one button, so it outlives the button. Its
        // lambda captures the fixture, which is why TearDown clears it first.
        ColorLibraryPlayBtnPane::SetOpener(
            [this](CVDBMarked* r, CLayout* p, CLayoutFillFromVDB* f, SPPlugin* s) {
                opened.push_back({r, p, f, s});
            });
    }
    void TearDown() override
    {
        ColorLibraryPlayBtnPane::SetOpener(nullptr);
        // The listener is removed while the button still exists, and the button goes before the
        // base class takes down the dialog whose item it was built on.
        button->RemoveListener(&heard);
        button.reset();
        DialogTest::TearDown();
    }
    bool Enabled() { return ItemEnabled(dialog->GetDialog(), m_id); }
    void Press() { TellItem(dialog->GetDialog(), m_id, "ADM User Changed Notifier"); }

    int32_t m_id = 0;
    std::unique_ptr<ColorLibraryPlayBtnPane> button;
    HeardMessages heard;
    std::vector<Opened> opened;
    FakeLibrary library;
};

TEST_F(PrintoutButton, OnlyALibraryEnablesIt)
{
    EXPECT_FALSE(Enabled());
    // A presentation and a filler without a library leave it disabled.
    button->ListenToMessage(17438, library.Presentation());
    button->ListenToMessage(17439, library.Filler());
    EXPECT_FALSE(Enabled());
    button->ListenToMessage(17435, library.Records());
    EXPECT_TRUE(Enabled());
    // The state is the one Init applies again.
    button->Init();
    EXPECT_TRUE(Enabled());
    // A null library means that there is none any more. It disables the button at once, a later
    // Init must not enable it again, and the presentation and filler sent earlier are kept.
    button->ListenToMessage(17435, nullptr);
    EXPECT_FALSE(Enabled());
    button->Init();
    EXPECT_FALSE(Enabled());
    EXPECT_EQ(button->Presentation(), library.Presentation());
    EXPECT_EQ(button->Filler(), library.Filler());
}

TEST_F(PrintoutButton, AClickOpensThePrintoutOnTheViewsLibraryAndBroadcastsNothing)
{
    button->ListenToMessage(17435, library.Records());
    button->ListenToMessage(17438, library.Presentation());
    button->ListenToMessage(17439, library.Filler());
    Press();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].records, library.Records());
    EXPECT_EQ(opened[0].presentation, library.Presentation());
    EXPECT_EQ(opened[0].filler, library.Filler());
    EXPECT_EQ(opened[0].plugin, sADMItem.GetPluginRef(dialog->Item(m_id)));
    EXPECT_TRUE(heard.messages.empty());
    // A library the grid no longer shows is never opened.
    button->ListenToMessage(17435, nullptr);
    // Broadcast is called directly, so a disabled item is not what stops the opening. The count
    // has to stay at the 1 that Press left.
    button->Broadcast();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PrintoutButton, OtherMessagesStillMoveAndResizeIt)
{
    PaneRect before{};
    button->GetBounds(before);
    // The vertical amount comes first: {4, 10} makes the pane 10 wider and 4 higher.
    PanePoint grow{4, 10};
    button->ListenToMessage(kPaneResizeBy, &grow);
    PaneRect after{};
    button->GetBounds(after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 10);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 4);
}

TEST_F(PrintoutButton, ACloneStartsDisabledWithTheSamePictures)
{
    button->ListenToMessage(17435, library.Records());
    std::unique_ptr<ItemPane> clone(button->Clone());
    auto* copy = dynamic_cast<ColorLibraryPlayBtnPane*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The original still has its library at this point, so the disabled state can only come from
    // the clone having none of its own.
    copy->Init();
    EXPECT_FALSE(sADMItem.IsEnabled(copy->GetItem()));
    EXPECT_EQ(copy->Records(), nullptr);
    copy->ListenToMessage(17435, library.Records());
    EXPECT_TRUE(sADMItem.IsEnabled(copy->GetItem()));
}

} // namespace
