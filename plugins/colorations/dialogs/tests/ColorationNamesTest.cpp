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

namespace {

using panetest::ExpectMessage;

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
        SetColorationNamesPlugin(panetest::TestPlugin());
        blue = Add(set, "BLUE", "Local");
        red = Add(set, "Red", "Remote");
        old = Add(set, "Old", "Binary");
        kept = Add(set, "Kept", "Embeded");
        plain = Add(set, "Plain", nullptr);
        nameless = Add(set, nullptr, "Local");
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
        bool accepted = true;
        if (c.accepted) {
            accepted = ValidateColorationName(c.set, c.coloration, NString(c.name));
        } else {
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

    ColorationUndoRegistry registry;
    NColoration a(0, nullptr);
    a.SetString("Name", NString("Twin"));
    NColoration b(0, nullptr);
    b.SetString("Name", NString("Twin"));
    EXPECT_TRUE(ColorationUndoRegistry::PushState(&a));
    EXPECT_TRUE(ColorationUndoRegistry::PushState(&a));
    EXPECT_TRUE(ColorationUndoRegistry::PushState(&b));
    EXPECT_FALSE(ColorationUndoRegistry::PushState(nullptr));
    EXPECT_EQ(registry.Size(), 2u) << "equal contents, two objects: two histories";
    EXPECT_TRUE(registry.GetUndo(a).CanUndo());

    // A coloration deleted takes its history along; one made at the same address starts
    // with none.
    alignas(NColoration) unsigned char storage[sizeof(NColoration)];
    auto* first = new (storage) NColoration(0, nullptr);
    ColorationUndoRegistry::PushState(first, true);
    EXPECT_EQ(registry.Size(), 3u);
    first->~NColoration();
    EXPECT_EQ(registry.Size(), 2u);
    auto* second = new (storage) NColoration(0, nullptr);
    EXPECT_FALSE(registry.GetUndo(*second).CanUndo());
    second->~NColoration();
    EXPECT_EQ(registry.Size(), 2u);
}

} // namespace
