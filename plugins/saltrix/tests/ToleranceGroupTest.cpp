// The tolerance group of the trapping main dialog on the items of the module's dialog
// resource, driven with the dialog manager's notifiers: the field and the slider show
// the same percentage, the stage hears 16150 for a typed value and for a released drag
// and 16151 while the slider is dragged; the group moves as one by its hidden frame.

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "plugins/saltrix/TrappingParamsViewGroup.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>
#include <wx/control.h>

using namespace panetest;

namespace {

TEST(TolerancePercent, StoredGreyLevelsShowAsRoundedPercentages)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {127, 50}, {128, 50}, {129, 51}, {254, 100}, {255, 100},
    };
    for (const auto& [tolerance, percent] : cases)
        EXPECT_EQ(TolerancePercent(tolerance), percent) << tolerance;
}

class ToleranceGroup : public DialogTest
{
protected:
    enum : int32_t { kSlider = 15, kField = 16, kLabel = 17, kUnit = 18, kFrame = 20 };

    void SetUp() override
    {
        // The order matters: the base fixture first, then the resource, then the dialog whose
        // items the group is built on. A failed ASSERT here skips the test body, yet TearDown
        // still runs, so it must cope with an empty group.
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("saltrix-module", SALTRIX_XRC));
        ASSERT_NE(main.Create(TestPlugin(), nullptr, 16000, 0, 0, nullptr), nullptr);
        group = std::make_unique<TrappingParamsViewGroup>(main.Item(kFrame), 128, main.Item(kSlider),
                                                          main.Item(kField), main.Item(kLabel),
                                                          main.Item(kUnit), nullptr);
        // As the trapping stage listens in the dialog.
        group->Slider().AddListener(&stage);
        group->Field().AddListener(&stage);
    }
    void TearDown() override
    {
        // Members die in reverse order, so the recorder would go before the group whose controls
        // had it added as a listener. Resetting the group here ends it while the recorder and the
        // dialog items still exist.
        group.reset();
        DialogTest::TearDown();
    }
    int Value(int32_t id) { return sADMItem.GetIntValue(main.Item(id)); }
    void Set(int32_t id, int32_t value, const char* notifier)
    {
        // The value is stored before the notifier goes out, as the dialog manager does it, so a
        // handler that reads the item finds the new value.
        sADMItem.SetIntValue(main.Item(id), value);
        sADMItem.SendNotify(main.Item(id), notifier);
    }
    _t_ADMRect Bounds(int32_t id)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(main.Item(id), &r);
        return r;
    }

    TestDialog main;
    std::unique_ptr<TrappingParamsViewGroup> group;
    Recorder stage;
};

TEST_F(ToleranceGroup, StartsAtTheStoredToleranceWithTheFrameHidden)
{
    EXPECT_EQ(Value(kSlider), 50);
    EXPECT_EQ(Value(kField), 50);
    EXPECT_EQ(sADMItem.GetMaxIntValue(main.Item(kSlider)), 100);
    // The frame item is hidden from the start while the group still counts as visible, so the
    // group's visibility cannot be read off its frame.
    EXPECT_FALSE(main.Item(kFrame)->IsShown());
    EXPECT_TRUE(group->IsVisible());
    EXPECT_TRUE(stage.heard.empty()) << "nothing is sent before the user acts";
}

TEST_F(ToleranceGroup, TypedValueMovesTheSliderAndReachesTheStage)
{
    // (typed, shown and sent): a value past a limit is the limit.
    const std::pair<int32_t, int32_t> cases[] = {{40, 40}, {0, 0}, {150, 100}, {-5, 0}};
    for (const auto& [typed, sent] : cases) {
        SCOPED_TRACE(typed);
        stage.heard.clear();
        Set(kField, typed, kADMUserChangedNotifier);
        EXPECT_EQ(Value(kField), sent);
        EXPECT_EQ(Value(kSlider), sent);
        // Comparing the whole list shows that bringing the slider into line and writing a limited
        // value back, 150 to 100, sends no second message.
        EXPECT_EQ(stage.heard, (std::vector<std::pair<int32_t, int32_t>>{{kTrappingToleranceSet, sent}}));
    }
}

TEST_F(ToleranceGroup, DragUpdatesTheFieldAndSendsTheValueOnceOnRelease)
{
    Set(kSlider, 70, kADMIntermediateChangedNotifier);
    EXPECT_EQ(Value(kField), 70);
    Set(kSlider, 75, kADMIntermediateChangedNotifier);
    EXPECT_EQ(Value(kField), 75);
    EXPECT_EQ(stage.Count(kTrappingToleranceSet), 0) << "the set changes only when the slider is let go";
    Set(kSlider, 75, kADMUserChangedNotifier);
    // The release repeats 75, which the last drag step already sent, because only the final
    // message changes the set.
    EXPECT_EQ(stage.heard, (std::vector<std::pair<int32_t, int32_t>>{
                               {kTrappingToleranceDragged, 70},
                               {kTrappingToleranceDragged, 75},
                               {kTrappingToleranceSet, 75},
                           }));
    EXPECT_EQ(Value(kField), 75);
}

TEST_F(ToleranceGroup, MovesAsOneByItsFrame)
{
    const _t_ADMRect frame = Bounds(kFrame), slider = Bounds(kSlider), label = Bounds(kLabel);
    PaneRect bounds{};
    group->GetBounds(bounds);
    EXPECT_EQ(bounds.left, frame.left);
    EXPECT_EQ(bounds.top, frame.top);
    // MoveTo takes the new top left corner of the frame, not a distance; the other items shift by
    // the same 5 and 7.
    group->MoveTo(frame.left + 5, frame.top + 7);
    EXPECT_EQ(Bounds(kFrame).left, frame.left + 5);
    EXPECT_EQ(Bounds(kFrame).top, frame.top + 7);
    EXPECT_EQ(Bounds(kSlider).left, slider.left + 5);
    EXPECT_EQ(Bounds(kLabel).top, label.top + 7);
    EXPECT_EQ(Bounds(kField).right - Bounds(kField).left, 32) << "moving keeps the sizes";
    group->Hide();
    EXPECT_FALSE(group->IsVisible());
    EXPECT_FALSE(main.Item(kSlider)->IsShown());
    EXPECT_FALSE(main.Item(kUnit)->IsShown());
}

} // namespace
