/*
 * Checks how the suite objects behave when they are constructed, copied, moved and assigned. The
 * dialog, item and basic suites hold tables keyed by window pointers, which the tests fill and
 * inspect through an access struct: a copy must have tables of its own, while a move must leave
 * the source's tables empty. Plain pointers, such as the link between dialog and item suite, are
 * copied in both cases. The remaining suites are only checked for assignments that return their
 * object.
 */
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMDialogSuite5.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/adm/jovADMItemSuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

// Reaches the suites' tables, which the plug-in interface fills through
// operations that live beside the suite objects.
struct jovADMTestAccess
{
    // The accessors return references to the suite's own tables, so a test can both fill and
    // inspect them; a copy would hide every change.
    static auto& NotifyProcs(jovADMDialogSuite5& s) { return s.m_notifyProcs; }
    static auto& UserData(jovADMDialogSuite5& s) { return s.m_userData; }
    static auto& TabOrders(jovADMDialogSuite5& s) { return s.m_tabOrders; }
    static auto& HiddenPanels(jovADMDialogSuite5& s) { return s.m_hiddenPanels; }
    static auto& ModalStack(jovADMDialogSuite5& s) { return s.m_modalStack; }
    static auto& Limits(jovADMItemSuite& s) { return s.m_limits; }
    static auto& CurrentItems(jovADMItemSuite& s) { return s.m_currentItems; }
    static auto& LargeIncrements(jovADMItemSuite& s) { return s.m_largeIncrements; }
    static auto& Cursors(jovADMBasicSuite4& s) { return s.m_itemCursors; }
    static const char* Button(jovADMBasicSuite4& s, int i) { return s.m_buttonText[i]; }
    // A reference to the pointer itself, which lets a test put in another title. The characters
    // behind it are not copied.
    static const char*& Title(jovADMBasicSuite4& s) { return s.m_alertTitle; }
    static void SetButtons(jovADMBasicSuite4& s, const char* a, const char* b, const char* c)
    {
        s.m_buttonText[0] = a;
        s.m_buttonText[1] = b;
        s.m_buttonText[2] = c;
    }
};
using A = jovADMTestAccess;

namespace {

// Handles are only stored and compared here, never dereferenced.
template <typename T> T* Handle(uintptr_t n)
{
    // Small numbers become distinct, non-null addresses that are multiples of 16: Handle(1) is
    // 0x10 and Handle(7) is 0x70.
    return reinterpret_cast<T*>(n * 16);
}

// Two separate functions, so that a test can tell by address which one a table holds.
void NotifyA(wxDialog*, jovADMNotifier*) {}
void NotifyB(wxDialog*, jovADMNotifier*) {}

// Puts one entry into each of the five tables, all under the same dialog handle where there is a
// key, so a table forgotten by a copy or move shows up in the tests.
jovADMDialogSuite5 FilledDialogSuite(jovADMItemSuite* link)
{
    jovADMDialogSuite5 suite;
    wxDialog* dialog = Handle<wxDialog>(1);
    A::NotifyProcs(suite)[dialog] = &NotifyA;
    A::UserData(suite)[dialog] = Handle<void>(7);
    A::TabOrders(suite)[dialog] = {5, 7, 9};
    A::HiddenPanels(suite)[dialog] = Handle<wxPanel>(3);
    A::ModalStack(suite).push_back(dialog);
    suite.SetItemSuite(link);
    return suite;
}

// Has to name each table of the dialog suite that a move should empty; a table missing here would
// go unnoticed after a move.
bool TablesEmpty(jovADMDialogSuite5& s)
{
    return A::NotifyProcs(s).empty() && A::UserData(s).empty() && A::TabOrders(s).empty() &&
           A::HiddenPanels(s).empty() && A::ModalStack(s).empty();
}

} // namespace

TEST(DialogSuite, CopiesShareNothingWithTheSource)
{
    jovADMItemSuite items;
    jovADMDialogSuite5 original = FilledDialogSuite(&items);
    jovADMDialogSuite5 copy(original);
    wxDialog* dialog = Handle<wxDialog>(1);
    EXPECT_EQ(A::NotifyProcs(copy)[dialog], &NotifyA);
    EXPECT_EQ(A::UserData(copy)[dialog], Handle<void>(7));
    EXPECT_EQ(A::TabOrders(copy)[dialog], (std::vector<int32_t>{5, 7, 9}));
    EXPECT_EQ(A::ModalStack(copy).size(), 1u);
    EXPECT_EQ(copy.GetItemSuite(), &items);

    // The copy is changed in three ways, by overwriting a value, growing a nested vector and
    // clearing the stack. The original must keep its own state in each case, which shows that the
    // nested vectors are separate as well.
    A::NotifyProcs(copy)[dialog] = &NotifyB;
    A::TabOrders(copy)[dialog].push_back(11);
    A::ModalStack(copy).clear();
    EXPECT_EQ(A::NotifyProcs(original)[dialog], &NotifyA);
    EXPECT_EQ(A::TabOrders(original)[dialog].size(), 3u);
    EXPECT_EQ(A::ModalStack(original).size(), 1u);

    jovADMDialogSuite5 assigned;
    assigned = original;
    EXPECT_EQ(A::UserData(assigned)[dialog], Handle<void>(7));
    EXPECT_EQ(assigned.GetItemSuite(), &items);
}

TEST(DialogSuite, MovesLeaveTheSourceEmpty)
{
    jovADMItemSuite items;
    jovADMDialogSuite5 source = FilledDialogSuite(&items);
    jovADMDialogSuite5 moved(std::move(source));
    // Reading the source after the move is intended: the suites promise empty tables, which is
    // more than the valid but unspecified state that the standard library gives in general.
    EXPECT_TRUE(TablesEmpty(source));
    EXPECT_EQ(source.GetItemSuite(), &items); // the link is copied
    // count is used because operator[] would insert the missing key and so fill the table it is
    // meant to check.
    EXPECT_EQ(A::NotifyProcs(source).count(Handle<wxDialog>(1)), 0u);
    EXPECT_EQ(A::UserData(moved)[Handle<wxDialog>(1)], Handle<void>(7));

    jovADMDialogSuite5 target = FilledDialogSuite(nullptr);
    // A second key tells replacing from merging: the target holds dialogs 1 and 2 before the
    // assignment and must hold just one entry afterwards.
    A::UserData(target)[Handle<wxDialog>(2)] = Handle<void>(9); // its own entries go
    target = std::move(moved);
    EXPECT_TRUE(TablesEmpty(moved));
    EXPECT_EQ(A::UserData(target).size(), 1u);
    // The target started with a null link, so this one can only have come from the assignment.
    EXPECT_EQ(target.GetItemSuite(), &items);
}

TEST(DialogSuite, SelfAssignmentKeepsTheTables)
{
    jovADMDialogSuite5 suite = FilledDialogSuite(nullptr);
    // The reference makes both statements below assign the object to itself without naming it
    // twice. An assignment that cleared its tables before taking over the source's would lose
    // everything here.
    jovADMDialogSuite5& same = suite;
    suite = same;
    EXPECT_EQ(A::TabOrders(suite)[Handle<wxDialog>(1)].size(), 3u);
    suite = std::move(same);
    EXPECT_EQ(A::TabOrders(suite)[Handle<wxDialog>(1)].size(), 3u);
    EXPECT_EQ(A::ModalStack(suite).size(), 1u);
}

TEST(ItemSuite, BindingToADialogSuite)
{
    jovADMItemSuite unbound;
    EXPECT_EQ(unbound.GetDialogSuite(), nullptr);
    jovADMDialogSuite5 dialogs;
    jovADMItemSuite bound(&dialogs);
    EXPECT_EQ(bound.GetDialogSuite(), &dialogs);
    EXPECT_EQ(dialogs.GetItemSuite(), nullptr); // constructing does not link back
    // The two directions are set separately: the item suite receives its dialog suite on
    // construction, while the dialog suite learns of the item suite only through this call.
    dialogs.SetItemSuite(&bound);
    EXPECT_EQ(dialogs.GetItemSuite(), &bound);
}

TEST(ItemSuite, CopyMoveAndSelfAssignment)
{
    jovADMDialogSuite5 dialogs;
    jovADMItemSuite suite(&dialogs);
    wxControl* item = Handle<wxControl>(4);
    A::Limits(suite)[item] = {1.0f, 10.0f};
    A::CurrentItems(suite)[Handle<wxDialog>(1)] = item;
    A::LargeIncrements(suite)[item] = 5.0f;

    jovADMItemSuite copy(suite);
    // Overwriting the pair in the copy must leave 1 and 10 in the source, although both tables use
    // the same control as key.
    A::Limits(copy)[item] = {2.0f, 3.0f};
    EXPECT_EQ(A::Limits(suite)[item], (std::pair<float, float>{1.0f, 10.0f}));
    EXPECT_EQ(copy.GetDialogSuite(), &dialogs);

    jovADMItemSuite& same = suite;
    suite = same;
    suite = std::move(same);
    EXPECT_EQ(A::Limits(suite).size(), 1u);
    EXPECT_EQ(A::CurrentItems(suite)[Handle<wxDialog>(1)], item);

    jovADMItemSuite moved(std::move(suite));
    EXPECT_TRUE(A::Limits(suite).empty());
    EXPECT_TRUE(A::CurrentItems(suite).empty());
    EXPECT_TRUE(A::LargeIncrements(suite).empty());
    // As with the dialog suite, a move empties the tables but leaves the link to the other suite
    // in the source.
    EXPECT_EQ(suite.GetDialogSuite(), &dialogs);
    EXPECT_EQ(A::LargeIncrements(moved)[item], 5.0f);

    jovADMItemSuite target;
    target = std::move(moved);
    EXPECT_TRUE(A::Limits(moved).empty());
    EXPECT_EQ(target.GetDialogSuite(), &dialogs);
    EXPECT_EQ(A::Limits(target).size(), 1u);
}

TEST(ItemSuite, ExportedFontSizes)
{
    // The sizes are static members and are read without a suite object. They are pinned because
    // code outside the class can depend on the exact numbers.
    EXPECT_EQ(jovADMItemSuite::m_fontSizeSmall, 7);
    EXPECT_EQ(jovADMItemSuite::m_fontSizeNormal, 10);
    EXPECT_EQ(jovADMItemSuite::m_fontSizeLarge, 12);
}

TEST(BasicSuite, DefaultsCopiesAndMoves)
{
    jovADMBasicSuite4 suite;
    // The button texts start as null, whereas the title starts as a real string, so only the title
    // can be read without a null check.
    EXPECT_EQ(A::Button(suite, 0), nullptr);
    EXPECT_EQ(A::Button(suite, 2), nullptr);
    ASSERT_NE(A::Title(suite), nullptr);
    EXPECT_STREQ(A::Title(suite), "");
    EXPECT_TRUE(A::Cursors(suite).empty());

    // The suite keeps just the pointers, so the characters must outlive every suite that holds
    // them. String literals do, and keeping them in named pointers lets the checks below compare
    // addresses.
    static const char* const kYes = "Yes";
    static const char* const kTitle = "Title";
    A::SetButtons(suite, kYes, nullptr, nullptr);
    A::Title(suite) = kTitle;
    A::Cursors(suite)[Handle<wxControl>(1)] = "hand";

    jovADMBasicSuite4 copy(suite);
    EXPECT_EQ(A::Button(copy, 0), kYes); // the pointer itself, not a copy
    EXPECT_EQ(A::Title(copy), kTitle);
    A::Cursors(copy)[Handle<wxControl>(1)] = "cross";
    EXPECT_EQ(A::Cursors(suite)[Handle<wxControl>(1)], "hand");

    jovADMBasicSuite4& same = suite;
    suite = same;
    suite = std::move(same);
    EXPECT_EQ(A::Cursors(suite).size(), 1u);

    jovADMBasicSuite4 moved(std::move(suite));
    EXPECT_TRUE(A::Cursors(suite).empty());
    // The cursor table leaves the source, but the button pointer stays in it, so after a move both
    // suites refer to the same text.
    EXPECT_EQ(A::Button(suite, 0), kYes);
    EXPECT_EQ(A::Cursors(moved)[Handle<wxControl>(1)], "hand");

    jovADMBasicSuite4 target;
    A::Cursors(target)[Handle<wxControl>(2)] = "text";
    target = std::move(moved);
    EXPECT_TRUE(A::Cursors(moved).empty());
    EXPECT_EQ(A::Cursors(target).size(), 1u);
    EXPECT_EQ(A::Title(target), kTitle);
}

TEST(BasicSuite, PluginTablesAreSharedByTheProcess)
{
    // The number only has to differ from the keys of other entries in these static tables.
    SPPlugin* plugin = Handle<SPPlugin>(42);
    SPPlatformFileSpecification spec;
    std::memset(&spec, 0, sizeof spec);
    std::strcpy(spec.path, "/opt/tvrk/plugins/Repeat.8li");
    jovADMBasicSuite4::m_pluginFileSpec[plugin] = spec;
    jovADMBasicSuite4::m_pluginString[plugin]["120"] = "Repeat";
    // Constructing further suites must not reset the static tables; the two objects serve no other
    // purpose.
    jovADMBasicSuite4 a, b;
    (void)a;
    (void)b;
    EXPECT_STREQ(jovADMBasicSuite4::m_pluginFileSpec.at(plugin).path, "/opt/tvrk/plugins/Repeat.8li");
    EXPECT_EQ(jovADMBasicSuite4::m_pluginString.at(plugin).at("120"), "Repeat");
    // The tables live as long as the process, so the entries are taken out again to keep them from
    // reaching later tests.
    jovADMBasicSuite4::m_pluginFileSpec.erase(plugin);
    jovADMBasicSuite4::m_pluginString.erase(plugin);
}

TEST(StatelessSuites, AssignmentsReturnTheObject)
{
    jovADMListSuite list, otherList;
    // Comparing addresses shows that the assignment returns the left-hand object itself, not a
    // copy, so assignments can be chained.
    EXPECT_EQ(&(list = otherList), &list);
    EXPECT_EQ(&(list = std::move(otherList)), &list);
    jovADMEntrySuite entry, otherEntry;
    EXPECT_EQ(&(entry = otherEntry), &entry);
    jovADMDrawerSuite5 drawer, otherDrawer;
    EXPECT_EQ(&(drawer = std::move(otherDrawer)), &drawer);
    jovADMImageSuite2 image, otherImage;
    EXPECT_EQ(&(image = otherImage), &image);
    jovADMNotifierSuite2 notifier, otherNotifier;
    EXPECT_EQ(&(notifier = otherNotifier), &notifier);
    jovADMTrackerSuite tracker, otherTracker;
    EXPECT_EQ(&(tracker = std::move(otherTracker)), &tracker);
}
