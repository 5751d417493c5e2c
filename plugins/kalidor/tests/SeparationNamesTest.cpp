#include "plugins/kalidor/SeparationNames.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationMarked.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/SeparationUndoStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::function<bool(std::string_view)> TakenIn(const std::set<std::string>& names)
{
    return [&names](std::string_view name) { return names.count(std::string(name)) != 0; };
}

TEST(SeparationNames, DuplicateNames)
{
    struct Case
    {
        const char* source;
        std::set<std::string> taken;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Red", {"Red"}, "Red copia"},
        {"Red", {"Red", "Red copia"}, "Red copia 1"},
        {"Red", {"Red", "Red copia", "Red copia 1", "Red copia 2"}, "Red copia 3"},
        // The part from the first space-and-copy-word on is cut before the counter is tried.
        {"Red copia 1", {"Red copia", "Red copia 1"}, "Red copia 2"},
        {"Red copia", {"Red copia"}, "Red copia 1"},
        // " copia" cuts wherever it stands, also at the start of a longer word; the word
        // without the space before it does not.
        {"Red copiado", {}, "Red copia"},
        {"Redcopia", {}, "Redcopia copia"},
        // Cut at the first occurrence.
        {"A copia B copia", {}, "A copia"},
        {"", {}, " copia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(MakeDuplicateName(c.source, "copia", TakenIn(c.taken)), c.expected);
    }
    // An empty copy word never cuts the name.
    EXPECT_EQ(MakeDuplicateName("Red Blue", "", TakenIn({})), "Red Blue ");
    // No test at all: the first candidate.
    EXPECT_EQ(MakeDuplicateName("Red", "copia", nullptr), "Red copia");
}

TEST(SeparationNames, NewFilterNamesTakeTheLowestFreeCounter)
{
    std::set<std::string> names;
    EXPECT_EQ(MakeNewFilterName("HSL", TakenIn(names)), "HSL-1");
    names = {"HSL-1", "HSL-2"};
    EXPECT_EQ(MakeNewFilterName("HSL", TakenIn(names)), "HSL-3");
    // HSL-1 deleted: it is free again.
    names = {"HSL-2"};
    EXPECT_EQ(MakeNewFilterName("HSL", TakenIn(names)), "HSL-1");
    // Other kinds' names do not count.
    names = {"HSB-1"};
    EXPECT_EQ(MakeNewFilterName("HSL", TakenIn(names)), "HSL-1");
}

class SeparationUndoStepTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_separation = std::make_unique<CSeparation>(&m_controller);
        m_separation->AddItem(nullptr)->SetName("One");
    }
    std::string FirstName() const { return m_separation->GetSepItem(0)->Name(); }

    CNewDataController m_controller;
    std::unique_ptr<CSeparation> m_separation;
};

TEST_F(SeparationUndoStepTest, AChangeIsOneStepAndNothingChangedLeavesNone)
{
    {
        SeparationUndoStep<CSeparation> step(m_separation.get(), false);
        ASSERT_TRUE(step.Pushed());
        m_separation->GetSepItem(0)->SetName("Two");
        step.Commit();
    }
    EXPECT_TRUE(m_separation->CanUndo());
    {
        // Nothing changes; the destructor drops the pushed state.
        SeparationUndoStep<CSeparation> step(m_separation.get(), false);
    }
    ASSERT_EQ(m_separation->Undo(), 0);
    EXPECT_EQ(FirstName(), "One");
    EXPECT_FALSE(m_separation->CanUndo());
}

TEST_F(SeparationUndoStepTest, RedoKeptUntilTheChangeHappens)
{
    {
        SeparationUndoStep<CSeparation> step(m_separation.get(), true);
        m_separation->GetSepItem(0)->SetName("Two");
        step.Commit();
    }
    ASSERT_EQ(m_separation->Undo(), 0);
    ASSERT_TRUE(m_separation->CanRedo());
    {
        // A blocked command (redo kept) leaves the redo step in place.
        SeparationUndoStep<CSeparation> step(m_separation.get(), false);
        step.Drop();
    }
    EXPECT_TRUE(m_separation->CanRedo());
    {
        SeparationUndoStep<CSeparation> step(m_separation.get(), false);
        m_separation->GetSepItem(0)->SetName("Three");
        step.Commit();
    }
    EXPECT_FALSE(m_separation->CanRedo());
    ASSERT_EQ(m_separation->Undo(), 0);
    EXPECT_EQ(FirstName(), "One");
}

TEST_F(SeparationUndoStepTest, ThroughTheMarkedWrapper)
{
    CSeparationMarked marked(m_separation.get());
    {
        SeparationUndoStep<CSeparationMarked> step(&marked, true);
        m_separation->GetSepItem(0)->SetName("Two");
        step.Commit();
    }
    ASSERT_EQ(marked.Undo(), 0);
    EXPECT_EQ(FirstName(), "One");
    // A missing model is a step that does nothing.
    SeparationUndoStep<CSeparationMarked> none(nullptr, true);
    EXPECT_FALSE(none.Pushed());
    none.Commit();
}

} // namespace
