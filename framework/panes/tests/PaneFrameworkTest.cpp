// Dialog objects, item objects and the pane operations on real dialog-manager
// dialogs: destruction of modal and modeless dialogs, the move and resize
// messages, cloning, and the offscreen cache.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemADMPane.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <cstring>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/testing.h>

using namespace panetest;

namespace {

// Ends a modal run of a dialog with an answer, without showing it.
class ExpectDialog : public wxExpectModalBase<wxDialog, ExpectDialog>
{
public:
    explicit ExpectDialog(int answer) : m_answer(answer) {}

protected:
    // The returned value becomes the result of ShowModal, so the modal run ends at once with that
    // answer.
    int OnInvoked(wxDialog*) const override { return m_answer; }

private:
    int m_answer;
};

class PaneFramework : public DialogTest
{
protected:
    PaneFramework() : DialogTest("kPanelBrightnessMediumGray") {}
    _t_ADMRect Bounds(wxControl* item)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        return r;
    }
};

} // namespace

TEST_F(PaneFramework, AModalObjectOutlivesItsDialogAModelessOneGoesWithIt)
{
    bool modalDeleted = false;
    auto* modal = new TestDialog(&modalDeleted);
    int32_t result = 0;
    // The macro runs the call with modal dialogs intercepted, and it fails the test if the
    // expected dialog does not come up.
    wxTEST_DIALOG(result = modal->Modal(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr),
                  ExpectDialog(wxID_OK));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(modal->IsModal());
    // The dialog is already gone when Modal returns: the object was told once and has dropped its
    // pointer, but it still exists. The caller therefore owns a modal object and has to delete it.
    EXPECT_EQ(modal->m_destroyed, 1);
    EXPECT_EQ(modal->GetDialog(), nullptr);
    EXPECT_FALSE(modalDeleted);
    delete modal;
    EXPECT_TRUE(modalDeleted);

    bool modelessDeleted = false;
    auto* modeless = new TestDialog(&modelessDeleted);
    // The dialog's user data points back to the object. Destroying the dialog finds the object
    // that way and deletes it, so the test must not delete this one itself.
    wxDialog* window = modeless->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(sADMDialog.GetUserData(window), modeless);
    sADMDialog.Destroy(window);
    EXPECT_TRUE(modelessDeleted) << "the dialog manager's destruction deletes a modeless object";

    // Deleting a modeless object first takes its callbacks off and destroys the dialog.
    bool deleted = false;
    auto* first = new TestDialog(&deleted);
    window = first->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr);
    ASSERT_NE(window, nullptr);
    // The opposite order: the object goes first and takes its dialog along. The object must be
    // deleted only once, although destroying a dialog normally deletes its object; the cleared
    // user data shows that the link was cut.
    delete first;
    EXPECT_TRUE(deleted);
    EXPECT_EQ(sADMDialog.GetUserData(window), nullptr);
}

TEST_F(PaneFramework, CallbacksWithoutAnObjectDoNothing)
{
    // No pane was made for this item, so the callbacks find no object behind it. They must cope
    // with that, as an item can be drawn or destroyed before a pane is attached or after it has
    // gone.
    wxControl* item = dialog->Item(kStaticID);
    jovADMTracker tracker;
    EXPECT_EQ(BaseADMItem::TrackProc(item, &tracker), 0);
    BaseADMItem::DrawProc(item, nullptr);
    BaseADMItem::DestroyProc(item);
}

TEST_F(PaneFramework, MoveAndResizeMessagesCarryVThenH)
{
    auto* pane = new ItemADMPane(dialog->Item(kCheckID), nullptr);
    CBroadcaster owner(GetGlobalDataController());
    owner.AddListener(pane);
    const _t_ADMRect before = Bounds(pane->GetItem());
    // The vertical part comes first: -3 moves the pane up by 3 and 5 moves it right by 5. Swapped
    // parts would show in both checks below.
    PanePoint by{-3, 5};
    owner.BroadcastMessage(kPaneMoveBy, &by);
    _t_ADMRect after = Bounds(pane->GetItem());
    EXPECT_EQ(after.left, before.left + 5) << "5 to the right";
    EXPECT_EQ(after.top, before.top - 3) << "3 up";
    EXPECT_EQ(after.right - after.left, before.right - before.left);

    // Here 4 is added to the height and 10 is taken from the width, while the top left corner
    // stays.
    PanePoint grow{4, -10};
    owner.BroadcastMessage(kPaneResizeBy, &grow);
    const _t_ADMRect resized = Bounds(pane->GetItem());
    EXPECT_EQ(resized.right - resized.left, before.right - before.left - 10);
    EXPECT_EQ(resized.bottom - resized.top, before.bottom - before.top + 4);

    // A message that carries no point has to be passed over without looking at its null parameter.
    owner.BroadcastMessage(kPaneClicked, nullptr);
    EXPECT_EQ(Bounds(pane->GetItem()).left, after.left) << "other messages are ignored";
    PaneRect bounds{};
    pane->GetBounds(bounds);
    EXPECT_EQ(bounds.left, after.left);
    EXPECT_EQ(bounds.top, after.top);
    delete pane;
}

TEST_F(PaneFramework, AClonedPaneGetsTheNextIdAndTheItemsLook)
{
    wxControl* item = dialog->Item(kCheckID);
    sADMItem.SetTipString(item, "a tip");
    sADMItem.SetJustify(item, ADMJustify(2));
    jovADMItemSuite::SetFont(item, ADMFont(6));
    sADMItem.SetItemForegroundColour(item, _t_ADMRGBColor{0x1200, 0x3400, 0x5600});
    auto* pane = new ItemADMPane(item, nullptr);
    // The ids expected below rest on this: a clone takes the highest id in the dialog plus one.
    ASSERT_EQ(FindHighestItemID(dialog->GetDialog()), kHighestID);

    auto* clone = static_cast<ItemADMPane*>(pane->Clone());
    wxControl* copy = clone->GetItem();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sADMItem.GetID(copy), kHighestID + 1);
    EXPECT_STREQ(sADMItem.GetItemType(copy), sADMItem.GetItemType(item));
    const _t_ADMRect a = Bounds(item), b = Bounds(copy);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(sADMItem.GetItemStyle(copy), sADMItem.GetItemStyle(item));
    EXPECT_EQ(jovADMItemSuite::GetFont(copy), ADMFont(6));
    EXPECT_EQ(sADMItem.GetJustify(copy), ADMJustify(2));
    EXPECT_EQ(sADMItem.GetPrecision(copy), sADMItem.GetPrecision(item));
    // Only the high byte of the 16-bit channel is compared, 0x3400 >> 8 = 0x34, so the check holds
    // even where colours are kept with 8 bits a channel.
    EXPECT_EQ(sADMItem.GetItemForegroundColour(copy).green >> 8, 0x34);
    char tip[64] = {};
    sADMItem.GetTipString(copy, tip, sizeof tip);
    EXPECT_STREQ(tip, "a tip");

    auto* second = static_cast<ItemADMPane*>(pane->Clone());
    // The search for the highest id now finds the first clone, so the second gets one more,
    // although both were made from the same pane.
    EXPECT_EQ(sADMItem.GetID(second->GetItem()), kHighestID + 2);
    delete second;
    delete clone;
    delete pane;
}

TEST_F(PaneFramework, TheHighestIdCountsEveryItemEvenWithoutItemOne)
{
    TestDialog gap;
    ASSERT_NE(gap.Create(TestPlugin(), GapDialogName(), 0, 0, 0, nullptr), nullptr);
    // Item 1 does not exist here, so a search that stopped at the first missing id would never
    // reach 9.
    EXPECT_EQ(sADMDialog.GetItem(gap.GetDialog(), 1), nullptr);
    EXPECT_EQ(FindHighestItemID(gap.GetDialog()), 9);
    // Without a dialog the answer is 1, not an error.
    EXPECT_EQ(FindHighestItemID(nullptr), 1);
}

TEST_F(PaneFramework, TheOffscreenCacheKeepsItsSizeAndShowsItThroughAnImage)
{
    ItemADMOffscreen cache;
    NOffscreen* first = cache.GetOffscreen(6, 4, 72.0f);
    EXPECT_EQ(cache.GetOffscreen(6, 4, 72.0f), first);
    // Another size needs another buffer, so the pointer in first is not used from here on.
    NOffscreen* other = cache.GetOffscreen(5, 4, 72.0f);
    EXPECT_EQ(other->GetWidth(), 5);

    OffscreenDrawer target(10, 10);
    cache.Draw(target.drawer, 2, 3, nullptr); // the cache's pixels are all 0: transparent
    EXPECT_EQ(target.Pixel(2, 3), 0xFFFF0000u);
    uint8_t* p = other->LockPixels();
    for (int32_t i = 0; i < 5 * 4; ++i) {
        const uint32_t blue = 0xFF0000FFu;
        // Each row is found through GetRowBytes, because a row in memory may be longer than its 5
        // pixels of 4 bytes. Pixel 7, for example, is column 2 of row 1.
        std::memcpy(p + (i / 5) * other->GetRowBytes() + (i % 5) * 4, &blue, 4);
    }
    other->UnlockPixels();
    // The image was made by the first draw, when the pixels were still 0. The next draw must keep
    // this object and yet show the new blue, so its contents have to be refreshed from the cache.
    NOffscreen* image = cache.GetImage();
    cache.Draw(target.drawer, 2, 3, nullptr);
    EXPECT_EQ(cache.GetImage(), image) << "an image of the same size is kept";
    EXPECT_EQ(target.Pixel(2, 3), 0xFF0000FFu);
    // Drawn at 2, 3, a cache of 5 by 4 covers columns 2 to 6 and rows 3 to 6. This is its last
    // pixel; the two checks after it look just outside, at column 7 and at row 7.
    EXPECT_EQ(target.Pixel(6, 6), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(7, 3), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(2, 7), 0xFFFF0000u);

    ItemADMOffscreen empty;
    empty.Draw(target.drawer, 0, 0, nullptr); // nothing to show, nothing drawn
    EXPECT_EQ(empty.GetImage(), nullptr);
}
