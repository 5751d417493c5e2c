// The coloration name checks over a set, the refusal's alert, and the run's histories:
// one per coloration object, gone with it.
#include "plugins/colorations/dialogs/ColorationNames.h"

#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/core/ColorationUndo.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using panetest::ExpectMessage;

// Builds a coloration, hands it to the set and returns what the set then holds in its last place,
// so the tests compare pointers taken from the set itself. It counts on AddColoration appending at
// the end. A null name or location means the key is not written here, which is a different case
// from an empty text.
NColoration* Add(NColorations& set, const char* name, const char* location)
{
    auto* coloration = new NColoration(0, nullptr);
    if (name)
        coloration->SetString("Name", NString(name));
    if (location)
        coloration->SetCString("Location", location);
    set.AddColoration(coloration, false);
    return set.GetColorationAt(static_cast<int32_t>(set.GetColorationCount()) - 1);
}

class ColorationNameChecks : public panetest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The plug-in is kept outside the fixture, so TearDown puts null back before the base
        // class cleans up; otherwise it would stay set after the test.
        SetColorationNamesPlugin(panetest::TestPlugin());
        blue = Add(set, "BLUE", "Local");
        red = Add(set, "Red", "Remote");
        old = Add(set, "Old", "Binary");
        kept = Add(set, "Kept", "Embeded");
        plain = Add(set, "Plain", nullptr);
        nameless = Add(set, nullptr, "Local");
        // A null name only skips the SetString in Add. Removing the key makes sure the record has
        // no Name at all, so the lookups also have to pass an entry without one.
        nameless->RemoveKey("Name");
    }
    void TearDown() override
    {
        SetColorationNamesPlugin(nullptr);
        DialogTest::TearDown();
    }

    NColorations set;
    NColoration* blue = nullptr;
    NColoration* red = nullptr;
    NColoration* old = nullptr;
    NColoration* kept = nullptr;
    NColoration* plain = nullptr;
    NColoration* nameless = nullptr;
};

TEST_F(ColorationNameChecks, ValidationRefusesEmptyAndTakenNamesWithItsAlert)
{
    struct Case
    {
        const char* what;
        const NColorations* set;
        const NColoration* coloration;
        const char* name;
        bool accepted;
    };
    NColorations empty;
    // An empty name is refused even without a set. Any other name is refused when a coloration
    // other than the given one has it, compared without case: "Blue" for red meets the "BLUE" of
    // blue and fails, while "blue" for blue itself passes. With a null set there is nothing to
    // clash with.
    const Case cases[] = {
        {"empty name, null set", nullptr, nullptr, "", false},
        {"empty name, empty set", &empty, nullptr, "", false},
        {"any name, null set", nullptr, nullptr, "Blue", true},
        {"taken in another case", &set, red, "Blue", false},
        {"its own name", &set, blue, "BLUE", true},
        {"its own name in another case", &set, blue, "blue", true},
        {"a free name", &set, blue, "Azul", true},
        {"taken by a coloration of any location", &set, blue, "kept", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxString shown;
        // Starts as true, so in a refused row the false has to come from the call.
        bool accepted = true;
        if (c.accepted) {
            accepted = ValidateColorationName(c.set, c.coloration, NString(c.name));
        } else {
            // The refusal opens a modal message box that would wait for a user. The macro answers
            // it, the text lands in shown, and the test fails when no box appears.
            wxTEST_DIALOG(accepted = ValidateColorationName(c.set, c.coloration, NString(c.name)),
                          ExpectMessage(&shown));
            EXPECT_EQ(shown.utf8_string(), "Nombre de colorido no v\xC3\xA1lido o duplicado.");
        }
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST_F(ColorationNameChecks, LookupsByNameAndLocation)
{
    struct Case
    {
        const char* what;
        const NColorations* set;
        const NColoration* excluded;
        const char* name;
        int32_t mask; // -1: by name only
        const NColoration* found;
    };
    // Mask 3 matches Local and Remote, mask 4 Binary. "Kept" is tried with 7 and with -2, which
    // has all bits set but the lowest, so between them each bit is tried; -1 is not free for this,
    // as it stands for the name-only lookup.
    const Case cases[] = {
        {"by name without case", &set, nullptr, "blue", -1, blue},
        {"the excluded one is skipped", &set, blue, "Blue", -1, nullptr},
        {"a null set", nullptr, nullptr, "Blue", -1, nullptr},
        {"no such name", &set, nullptr, "Verde", -1, nullptr},
        {"mask 3 finds a local one", &set, nullptr, "Blue", 3, blue},
        {"mask 3 finds a remote one", &set, nullptr, "red", 3, red},
        {"mask 3 misses a binary one", &set, nullptr, "Old", 3, nullptr},
        {"mask 4 finds it", &set, nullptr, "Old", 4, old},
        {"\"Embeded\" is never found", &set, nullptr, "Kept", 7, nullptr},
        {"\"Embeded\" is never found, even by every bit", &set, nullptr, "Kept", -2, nullptr},
        {"no location is never found", &set, nullptr, "Plain", 7, nullptr},
        {"mask 0 finds nothing", &set, nullptr, "Blue", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NColoration* found =
            c.mask == -1 ? FindOtherColorationByName(c.set, c.excluded, NString(c.name))
                         : FindColorationByNameInLocations(c.set, c.excluded, NString(c.name), c.mask);
        EXPECT_EQ(found, c.found);
    }
}

TEST(ColorationUndoRegistryCalls, OneHistoryPerObjectGoneWithIt)
{
    NColoration outside(0, nullptr);
    EXPECT_FALSE(ColorationUndoRegistry::PushState(&outside)) << "no run, no registry";

    // PushState is static and needs a live registry, hence the refusal just before. The
    // colorations a and b are declared after the registry, so they are destroyed first, while it
    // still exists.
    ColorationUndoRegistry registry;
    NColoration a(0, nullptr);
    a.SetString("Name", NString("Twin"));
    NColoration b(0, nullptr);
    b.SetString("Name", NString("Twin"));
    // Two pushes for a and one for b give two histories: the size counts objects, not states.
    EXPECT_TRUE(ColorationUndoRegistry::PushState(&a));
    EXPECT_TRUE(ColorationUndoRegistry::PushState(&a));
    EXPECT_TRUE(ColorationUndoRegistry::PushState(&b));
    EXPECT_FALSE(ColorationUndoRegistry::PushState(nullptr));
    EXPECT_EQ(registry.Size(), 2u) << "equal contents, two objects: two histories";
    EXPECT_TRUE(registry.GetUndo(a).CanUndo());

    // A coloration deleted takes its history along; one made at the same address starts
    // with none.
    alignas(NColoration) unsigned char storage[sizeof(NColoration)];
    // Both objects are built in the same storage, so a history left behind under the first one's
    // address would show up as the second one's.
    auto* first = new (storage) NColoration(0, nullptr);
    ColorationUndoRegistry::PushState(first, true);
    EXPECT_EQ(registry.Size(), 3u);
    // The storage is a plain array, so the destructor has to be called by hand; it alone takes the
    // count from 3 to 2.
    first->~NColoration();
    EXPECT_EQ(registry.Size(), 2u);
    auto* second = new (storage) NColoration(0, nullptr);
    EXPECT_FALSE(registry.GetUndo(*second).CanUndo());
    second->~NColoration();
    // Back to the histories of a and b, whether or not GetUndo made an entry for the second
    // object.
    EXPECT_EQ(registry.Size(), 2u);
}

} // namespace

namespace {

// A set of colorations of the names given, each "Embeded" unless it starts with '*'
// (then "Binary", the star dropped).
std::unique_ptr<NColorations> SetOf(const std::vector<const char*>& names)
{
    auto set = std::make_unique<NColorations>();
    // The names go in in order, so an index into names is also the index in the set, which the
    // copy and sort cases rely on.
    for (const char* name : names)
        Add(*set, name[0] == '*' ? name + 1 : name, name[0] == '*' ? "Binary" : "Embeded");
    return set;
}

TEST(ColorationListNames, ColorationsFromTheDocumentAndNewOnesGetFreeNumberedNames)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> names;
        const char* fromDocument;
        const char* fresh;
    };
    // Numbering starts at the size of the set, not at 1. With "N", "N-3" and "N-3-1" the size is 3
    // and "N-3" is taken: the document name adds a second number, finds "N-3-1" taken and gets
    // "N-3-2", while the new name counts on to "N-4".
    const Case cases[] = {
        {"an empty set: the bare name", {}, "N", "N"},
        {"three colorations: a hyphen and 3", {"A", "B", "C"}, "N-3", "N-3"},
        {"the numbered name taken: a further number on it", {"N", "N-3", "N-3-1"}, "N-3-2", "N-4"},
        {"names compare without case", {"x", "n-2"}, "N-2-1", "N-3"},
        {"the bare name taken in a set of one", {"n"}, "N-1", "N-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto set = SetOf(c.names);
        EXPECT_EQ(NameForDocumentColoration(*set, NString("N")).GetUtf8(), c.fromDocument);
        EXPECT_EQ(NewColorationName(*set, NString("N")).GetUtf8(), c.fresh);
    }
}

TEST(ColorationListNames, ACopyTakesTheCopyWordOnceAndTheFirstFreeNumber)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> names;
        size_t source;
        const char* copy;
    };
    // The source name is cut at its copy word before the search: "Azul Copia 1" becomes "Azul
    // Copia", which is taken, as is number 1, so the result ends in 2. Only a starred (Binary)
    // source loses its last character first, so "Verde1" gives "Verde Copia"; the final \xc3\xb1
    // is one character of two bytes and both must go.
    const Case cases[] = {
        {"a first copy", {"Azul"}, 0, "Azul Copia"},
        {"a second copy of the same coloration: space and 1", {"Azul", "Azul Copia"}, 0, "Azul Copia 1"},
        {"a copy of a copy: the same candidate as of the original",
         {"Azul", "Azul Copia"},
         1,
         "Azul Copia 1"},
        {"a numbered copy is cut at its copy word",
         {"Azul", "Azul Copia", "Azul Copia 1"},
         2,
         "Azul Copia 2"},
        {"the copy word compares without case when taken", {"Azul", "AZUL COPIA"}, 0, "Azul Copia 1"},
        {"an old binary coloration loses its last character", {"*Verde1"}, 0, "Verde Copia"},
        {"a whole character, not a byte of it", {"*Año\xc3\xb1"}, 0, "A\xc3\xb1o Copia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto set = SetOf(c.names);
        const NColoration& source = *set->GetColorationAt(int32_t(c.source));
        EXPECT_EQ(DuplicateColorationName(*set, source, NString("Copia")).GetUtf8(), c.copy);
    }
}

TEST(ColorationListNames, TheSortKeyIsTheTextBeforeTheHyphenThenItsNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool before;
    };
    // The text part compares with case, so "a" is not before "B", unlike the name lookups. The
    // number is read as an integer: 2 is before 10, a space in front of it is skipped, "N--5"
    // reads as -5, and what follows it is ignored, so "N-3-1" is not before "N-3". A number too
    // long for an integer must not wrap round to something below 1.
    const Case cases[] = {
        {"N-2", "N-10", true},
        {"N-10", "N-2", false},
        {"N", "N-1", true},
        {"N-0", "N", false},
        {"A-9", "B-1", true},
        {"a", "B", false},
        {"N- 3", "N-4", true},
        {"N--5", "N-0", true},
        {"N-x", "N-1", true},
        {"N-3-1", "N-3", false},
        {"N-99999999999999999999", "N-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const auto set = SetOf({c.a, c.b});
        EXPECT_EQ(CompareColorationNames(set->GetColorationAt(0), set->GetColorationAt(1)), c.before);
    }
}

} // namespace
