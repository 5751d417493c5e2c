// The per-coloration undo history of a main-window run, and the marked coloration views'
// undo operations with and without the plug-in's provider installed.

#include "plugins/colorations/core/ColorationUndo.h"
#include "framework/extensions/ColorationUndoHook.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "libs/color/NColorations.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string NameOf(const NColoration& c)
{
    NString name;
    c.GetString("Name", name);
    return name.GetStdString(NString::kEncodingUTF8);
}

void Rename(NColoration& c, const std::string& name)
{
    c.SetString("Name", NString(name.c_str()));
}

// Joins the names of count states with spaces, calling get with 0 to count - 1. An empty history
// gives an empty string, which the tables write as "".
template <class Get> std::string Names(size_t count, Get get)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += (i ? " " : "") + NameOf(get(i));
    return out;
}

// Stands in for the shared file list and logs each call with its path, in order. Opening is logged
// as "acquire" and reports success; GetInfo finds nothing.
class FakeSharedFiles : public CPIFileSharedList
{
public:
    std::vector<std::string> calls;
    int16_t Open(const NPath& path) override
    {
        calls.push_back("acquire " + path.GetUtf8());
        return 0;
    }
    void Release(const NPath& path) override { calls.push_back("release " + path.GetUtf8()); }
    int16_t GetInfo(const NPath&, CPIFileSharedRecord&) const override { return -1; }
};

class ColorationUndo : public ::testing::Test
{
protected:
    // The provider is given the address of files. The test framework runs SetUp after the members
    // are built and TearDown before they are destroyed, so that address is valid for as long as
    // the provider is installed.
    void SetUp() override { InstallColorationsUndo(&files); }
    void TearDown() override { RemoveColorationsUndo(); }

    FakeSharedFiles files;
    // Needs no link to the provider: a registry that exists is found by it as the current one.
    ColorationUndoRegistry registry;
};

// Steps: "r:X" records the coloration and then renames it X (the edit), "R:X" the same
// with clear-redo, "u" undo, "y" redo, "d" discard, "c" clear redo. Each step's result
// is collected as one digit (clear redo has none).
TEST_F(ColorationUndo, SequencesOfSteps)
{
    // Traced for the first row: recording A, B and C before each rename leaves D current. The
    // first undo moves D to redo and brings C back; the second moves C and brings B back, so undo
    // holds A and redo holds "D C". Undo or redo with nothing to take still returns 0 and changes
    // nothing, while a discard with nothing to drop returns 1. Recording with 'r' keeps the redo
    // states and 'R' drops them.
    const struct
    {
        const char* steps;
        const char* results;
        const char* current;
        const char* undo; // oldest first
        const char* redo; // oldest first
    } cases[] = {
        {"r:B r:C r:D u u", "00000", "B", "A", "D C"},
        {"r:B r:C r:D u u y", "000000", "C", "A B", "D"},
        {"r:B u R:C", "000", "C", "A", ""},
        {"r:B u r:C", "000", "C", "A", "B"},
        {"r:B u d", "001", "A", "", "B"},
        {"d", "1", "A", "", ""},
        {"u y", "00", "A", "", ""},
        {"r:B d", "00", "B", "", ""},
        {"r:B u c y", "000", "A", "", ""},
        {"r:B r:C u u u y y y", "00000000", "C", "A B", ""},
    };
    ColorationUndoProvider& undo = CurrentColorationUndoProvider();
    for (const auto& c : cases) {
        // The registry lives through all the rows, so each row needs a new object to begin with an
        // empty history.
        NColoration coloration;
        Rename(coloration, "A");
        std::string results;
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            switch (step[0]) {
            case 'r':
            case 'R':
                // Recorded before the rename, because the history must hold the state from before
                // the edit.
                results += std::to_string(undo.RecordStep(&coloration, step[0] == 'R'));
                Rename(coloration, step.substr(2));
                break;
            case 'u':
                results += std::to_string(undo.Undo(&coloration));
                break;
            case 'y':
                results += std::to_string(undo.Redo(&coloration));
                break;
            case 'd':
                results += std::to_string(undo.DiscardStep(&coloration));
                break;
            case 'c':
                undo.ClearRedo(&coloration);
                break;
            }
        }
        const NUndo<NColoration>& history = registry.GetUndo(coloration);
        EXPECT_EQ(results, c.results) << c.steps;
        EXPECT_EQ(NameOf(coloration), c.current) << c.steps;
        EXPECT_EQ(
            Names(history.UndoCount(), [&](size_t i) -> const NColoration& { return history.UndoAt(i); }),
            c.undo)
            << c.steps;
        EXPECT_EQ(
            Names(history.RedoCount(), [&](size_t i) -> const NColoration& { return history.RedoAt(i); }),
            c.redo)
            << c.steps;
        EXPECT_EQ(history.CanUndo(), history.UndoCount() > 0);
        EXPECT_EQ(history.CanRedo(), history.RedoCount() > 0);
    }
}

// Two colorations with the same name must not share a history: recording the first leaves the
// second with nothing to undo.
TEST_F(ColorationUndo, HistoriesBelongToObjectsNotContents)
{
    NColoration first, second;
    Rename(first, "Same");
    Rename(second, "Same");
    ColorationUndoProvider& undo = CurrentColorationUndoProvider();
    EXPECT_EQ(undo.RecordStep(&first, false), 0);
    EXPECT_TRUE(registry.GetUndo(first).CanUndo());
    EXPECT_FALSE(registry.GetUndo(second).CanUndo());

    // A coloration deleted during the run and a new one built in the same storage: the
    // newcomer starts with an empty history.
    alignas(NColoration) unsigned char storage[sizeof(NColoration)];
    // Leaves a recorded step behind on purpose, to see whether the next object at the same address
    // inherits it.
    auto* dead = new (storage) NColoration();
    Rename(*dead, "Old");
    undo.RecordStep(dead, false);
    Rename(*dead, "Edited");
    dead->~NColoration();
    auto* born = new (storage) NColoration();
    Rename(*born, "New");
    EXPECT_FALSE(registry.GetUndo(*born).CanUndo());
    // Undo returns 0 but must not bring back "Old".
    EXPECT_EQ(undo.Undo(born), 0);
    EXPECT_EQ(NameOf(*born), "New");
    // Dropped while the object still exists, since Forget takes a reference to it. The destructor
    // is called by hand because placement new has no matching delete here.
    registry.Forget(*born);
    born->~NColoration();

    // A history assigned to itself or another keeps or copies the states in order.
    NUndo<NColoration> copy(registry.GetUndo(first));
    // Self-assignment must not clear the list before copying from it.
    copy.Assign(copy);
    ASSERT_EQ(copy.UndoCount(), 1u);
    EXPECT_EQ(NameOf(copy.UndoAt(0)), "Same");
    EXPECT_EQ(NameOf(NUndo<NColoration>().Undo(first)), NameOf(NColoration()))
        << "nothing to undo: a new state";
}

TEST_F(ColorationUndo, UndoReleasesAndReacquiresTextures)
{
    NColorations set;
    set.SetFilePath(NPath("/colorations"));
    auto* coloration = new NColoration(0, &set);
    set.AddColoration(coloration, false);
    auto* item = new NColorationItem();
    coloration->AddItem(item, false);
    coloration->AddItem(new NColorationItem(), false); // no texture: nothing to release
    // Only the first item gets a texture. Its path is relative, and the calls logged below show it
    // joined to the set's folder.
    coloration->GetItemAt(0)->GetTexture().SetString("Path", NString("a.tif"));

    ColorationUndoProvider& undo = CurrentColorationUndoProvider();
    ASSERT_EQ(undo.RecordStep(coloration, true), 0);
    coloration->GetItemAt(0)->GetTexture().SetString("Path", NString("b.tif"));
    ASSERT_EQ(undo.Undo(coloration), 0);

    NString now;
    coloration->GetItemAt(0)->GetTexture().GetString("Path", now);
    EXPECT_EQ(now.GetStdString(NString::kEncodingUTF8), "a.tif");
    // The texture in use is released first, then the restored one is acquired. These are the only
    // two calls, so recording a step touches no files, and neither does the item without a
    // texture.
    EXPECT_EQ(files.calls,
              (std::vector<std::string>{"release /colorations/b.tif", "acquire /colorations/a.tif"}));
    EXPECT_EQ(set.GetColorationAt(0), coloration) << "the coloration keeps its identity";
    EXPECT_TRUE(registry.GetUndo(*coloration).CanRedo());
}

// Uses no fixture, so the test itself decides when a provider and a registry exist. An operation
// returns 1 if either is absent or the coloration is null.
TEST(ColorationUndoHook, NotSupportedWithoutProviderOrColoration)
{
    NColoration coloration;
    {
        // First case: a registry but no provider. Nothing may be recorded in it.
        ColorationUndoRegistry registry;
        ColorationUndoProvider& undo = CurrentColorationUndoProvider();
        EXPECT_EQ(undo.RecordStep(&coloration, false), 1);
        EXPECT_EQ(undo.DiscardStep(&coloration), 1);
        EXPECT_EQ(undo.Undo(&coloration), 1);
        EXPECT_EQ(undo.Redo(&coloration), 1);
        EXPECT_FALSE(registry.GetUndo(coloration).CanUndo());
    }
    InstallColorationsUndo(nullptr);
    // Fetched again, because the earlier reference was taken before the provider was installed.
    ColorationUndoProvider& undo = CurrentColorationUndoProvider();
    EXPECT_EQ(undo.RecordStep(&coloration, false), 1) << "outside a run there is no registry";
    {
        ColorationUndoRegistry registry;
        EXPECT_EQ(undo.RecordStep(nullptr, false), 1);
        EXPECT_EQ(undo.DiscardStep(nullptr), 1);
        EXPECT_EQ(undo.Undo(nullptr), 1);
        EXPECT_EQ(undo.Redo(nullptr), 1);
        // Has no result to check; it only has to return when given null.
        undo.ClearRedo(nullptr);
        // The same provider and registry accept a real coloration, so the results of 1 above came
        // from the null pointer. It also works with no shared file list installed.
        EXPECT_EQ(undo.RecordStep(&coloration, false), 0);
    }
    RemoveColorationsUndo();
    // The registry stopped being the current one when its scope ended.
    EXPECT_EQ(ColorationUndoRegistry::GetCurrent(), nullptr);
}

} // namespace
