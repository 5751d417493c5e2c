// The small panes of a library view over real libraries: the count text and the title
// popup, and the standard presentations a library gets when it has none of its own.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"
#include "plugins/colorations/browser/ColorLibraryPresentations.h"
#include "plugins/colorations/browser/ColorLibraryTitlePopupPane.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBOrdering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace panetest;

namespace {

// The mode block is left out when mode, depth and profile are all unset, and the profile's
// parentheses go when the profile is empty or null. Null and empty strings must give the same
// text, which is why both spellings appear in the table.
TEST(LibraryCountText, FormatsTheThreeForms)
{
    struct Case
    {
        int32_t total, found, marked;
        const char* mode;
        int32_t depth;
        const char* profile;
        const char* shown;
    };
    // The last row runs the numbers to the ends of int32_t, so the counts are neither clamped nor
    // checked against each other. The smallest value is written as -2147483647 - 1 because
    // 2147483648 doesn't fit an int.
    const Case cases[] = {
        {0, 0, 0, "Lab", 8, "Lab D50", "0/0/0 - Lab/8 (Lab D50)"},
        {300, 12, 2, "RGB", 8, "", "300/12/2 - RGB/8"},
        {300, 12, 2, "RGB", 8, nullptr, "300/12/2 - RGB/8"},
        {5, 5, 0, "", -1, "", "5/5/0"},
        {5, 5, 0, nullptr, -1, nullptr, "5/5/0"},
        {7, 3, 1, "CMYK", 32, "Coated", "7/3/1 - CMYK/32 (Coated)"},
        // A profile without a mode still shows the depth and the profile.
        {1, 1, 1, nullptr, 16, "sRGB", "1/1/1 - /16 (sRGB)"},
        {-1, 2147483647, -2147483647 - 1, "Lab", 8, "", "-1/2147483647/-2147483648 - Lab/8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLibraryCountText(c.total, c.found, c.marked, c.mode, c.depth, c.profile), c.shown)
            << c.shown;
    // A profile name too long for the text is cut at a character boundary, never inside one.
    std::string profile(398, 'p');
    // Two bytes of UTF-8 for one character. The text before the profile, "1/1/1 - RGB/8 (", takes
    // 15 bytes, so with 398 letters after it this character would sit at offsets 413 and 414.
    profile += "\xC3\xA9";
    const std::string shown = FormatLibraryCountText(1, 1, 1, "RGB", 8, profile.c_str());
    // 0xC3 is the lead byte of that character; a text ending in it would hold half a character and
    // be invalid UTF-8.
    EXPECT_NE(static_cast<unsigned char>(shown.back()), 0xC3);
    EXPECT_EQ(shown.rfind("1/1/1 - RGB/8 (ppp", 0), 0u);
}

// The match is on the whole name and is case sensitive: a prefix, a plural, a leading space or a
// suffix after a bar all fall back to the color presentation. The position of the field and the
// presence of a Color field beside it make no difference.
TEST(StandardPresentations, GradientOnlyForAFieldNamedExactlyGradient)
{
    struct Case
    {
        std::vector<std::string> fields;
        const char* expected;
    };
    const Case cases[] = {
        {{}, kStandardColorPresentation},
        {{"__Code", "__Status", "Name", "Color"}, kStandardColorPresentation},
        {{"Name", "Gradient"}, kStandardGradientPresentation},
        {{"Gradient", "Color"}, kStandardGradientPresentation},
        {{"gradient"}, kStandardColorPresentation},
        {{"Gradients"}, kStandardColorPresentation},
        {{" Gradient"}, kStandardColorPresentation},
        {{"Gradient|RGB"}, kStandardColorPresentation},
        {{"Gradien"}, kStandardColorPresentation},
    };
    for (const Case& c : cases) {
        // Brackets make a leading space or an empty list visible in a failure message.
        std::string names;
        for (const auto& f : c.fields)
            names += "[" + f + "]";
        EXPECT_EQ(ChooseStandardPresentation(c.fields), c.expected) << names;
    }
}

// TEST_F takes the suite name from the fixture class, so this empty subclass gives these tests
// their own suite while keeping DialogTest's set-up.
class StandardPresentationText : public DialogTest
{
};

TEST_F(StandardPresentationText, BothTextsParseWithTheirTitleAndBody)
{
    struct Case
    {
        const char* text;
        const char* title;
        int32_t bodyWidth;
    };
    const Case cases[] = {{kStandardColorPresentation, "Standard color", 140},
                          {kStandardGradientPresentation, "Standard gradient", 185}};
    for (const Case& c : cases) {
        CLayout layout(GetGlobalDataController(), nullptr);
        // Parsed as a library's presentation is: the length takes the closing NUL too.
        ASSERT_EQ(layout.ParseTemplate(std::string(c.text, std::strlen(c.text) + 1), nullptr), 0) << c.title;
        // The parsed title keeps a UTF-8 byte order mark in front, so comparing it with the bare
        // title would fail.
        EXPECT_EQ(layout.GetTitle(), std::string("\xEF\xBB\xBF") + c.title);
        // A fatal check, because the next line dereferences the body.
        ASSERT_TRUE(layout.HasBody()) << c.title;
        EXPECT_EQ(layout.GetBody()->GetWidthPixels(72.0, 1.0, 0), c.bodyWidth) << c.title;
    }
}

// Libraries made on disk with the fields asked for and records numbered from 1.
class LibraryPanes : public DialogTest
{
protected:
    struct Field
    {
        const char* name;
        int32_t type;
    };
    void SetUp() override
    {
        DialogTest::SetUp();
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tvrk-libpanes-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    // The order is the reverse of construction: marked sets first, since each was built on a
    // database, then the databases, then their files, and the dialog last.
    void TearDown() override
    {
        m_sets.clear();
        for (auto& db : m_databases) {
            // The color management infos that tests attach are locals and are gone by now, so the
            // pointer is cleared before the database closes.
            VDBSetForeignPluginObject(db, nullptr);
            VDBCloseDatabase(db);
        }
        m_databases.clear();
        std::error_code ec;
        // The overload with an error code doesn't throw, so a failed removal can't keep the base
        // TearDown from running.
        std::filesystem::remove_all(m_dir, ec);
        DialogTest::TearDown();
    }
    // Makes a new library holding the given fields, in the order listed, and the given number of
    // records; 0 leaves it empty. The reference stays valid until TearDown even when later calls
    // grow m_sets, because the vector holds pointers and not the objects themselves.
    CVDBMarked& Library(const std::vector<Field>& fields, uint32_t records)
    {
        // Databases stay in the vector until TearDown, so its size gives an unused name: l0.vdb,
        // then l1.vdb.
        const std::string path = m_dir + "/l" + std::to_string(m_databases.size()) + ".vdb";
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        // The system fields come before the record loop, which writes each record's code through
        // the code field.
        VDBEnsureSystemFields(table);
        for (const Field& f : fields)
            VDBCreateField(table, f.name, f.type, 0, 32);
        for (uint32_t code = 1; code <= records; ++code) {
            // Each record is prepared in three steps: defaults, then its code over them, then
            // AddRecord to store it. The 4 in the write is the size of the uint32_t code.
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            table->AddRecord();
        }
        table->Flush();
        m_databases.push_back(db);
        m_sets.push_back(std::make_unique<CVDBMarked>(db));
        return *m_sets.back();
    }
    // Turns 0-based positions into record ids, so tests needn't know how ids are numbered. Ids are
    // appended in the order given, which need not be ascending; a position past the end throws
    // from at().
    static VDBArraySetRef SetOf(const VDBTableRef& table, const std::vector<size_t>& positions)
    {
        // Record ids in table order, picked by position.
        const std::vector<fbl::REC_ID> all = table->SelectAllRecords()->Ids();
        auto set = fbl::make_counted<fbl::ArraySet>();
        for (size_t p : positions)
            set->Append(all.at(p));
        return set;
    }
    // Reads the text back from the dialog item and not from the pane, so the tests check what was
    // really put on screen.
    std::string Shown() const { return GetItemTextUTF8(dialog->Item(kStaticID), 512); }

    std::string m_dir;
    std::vector<VDBDatabaseRef> m_databases;
    std::vector<std::unique_ptr<CVDBMarked>> m_sets;
};

// Field type codes as the count text reads them below: 103 gives Lab/8, 100 gives RGB/8, 102 gives
// the mode CMYK, 114 the depth 16, and the sum 138 gives Lab/32.
constexpr int32_t kLab8 = 103, kRGB8 = 100, kCMYK8 = 102, kRGB16 = 114, kLabGradient32 = 128 + 7 + 3;

// Follows one pane through its messages: 17435 hands it a library and fills in mode and depth,
// 17436 counts again, and 17433 carries a pointer to a change in the number selected. The sequence
// matters, since each expected text builds on the state left by the step before.
TEST_F(LibraryPanes, CountTextFollowsTheLibraryTheSearchAndTheSelection)
{
    ColorLibraryCountSTextPane count(dialog->Item(kStaticID), ADMFont(2), ADMJustify(1), true, TestPlugin());
    count.ListenToMessage(17435, nullptr);
    EXPECT_EQ(Shown(), "0/0/0") << "a view without a library";

    CVDBMarked& rgb = Library({{"Name", 19}, {"Color", kRGB8}}, 300);
    const VDBTableRef table = rgb.GetColorTable();
    count.ListenToMessage(17435, &rgb);
    EXPECT_EQ(Shown(), "300/300/0 - RGB/8") << "no search: found is the total";

    // A search showing 12 with 2 of them marked, and a third marked record it hides.
    rgb.SetSortedView(SetOf(table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Positions 3 and 7 are among the 12 shown and 250 is not, so the marked count is 2 although
    // the set holds 3.
    rgb.SetMarkedSet(SetOf(table, {3, 250, 7}));
    count.ListenToMessage(17436, &rgb);
    EXPECT_EQ(Shown(), "300/12/2 - RGB/8");
    // Were the marked set intersected with the view in place, it would now hold 2 records and the
    // user's hidden selection would be lost.
    EXPECT_EQ(rgb.GetMarkedSet()->get_Count(), 3u) << "the grid's sets are counted through copies";
    EXPECT_EQ(rgb.GetSortedView()->get_Count(), 12u);

    // The change is added to the count the pane already has, 2 + 1 = 3, without looking at the
    // library, whose marked set is untouched here. The -2 that follows brings it to 1.
    int32_t one = 1;
    count.ListenToMessage(17433, &one);
    EXPECT_EQ(Shown(), "300/12/3 - RGB/8") << "one more selected, at once";
    int32_t minusTwo = -2;
    count.ListenToMessage(17433, &minusTwo);
    EXPECT_EQ(count.MarkedCount(), 1);

    // Without a search, the marked set counts whole.
    rgb.SetSortedView(VDBArraySetRef());
    // A recount replaces the running count: 1 becomes 3, the full size of the marked set.
    count.ListenToMessage(17436, &rgb);
    EXPECT_EQ(Shown(), "300/300/3 - RGB/8");

    // A null library clears the numbers and hides the mode, yet the pane still holds the depth of
    // 8 from the last library it read.
    count.ListenToMessage(17436, nullptr);
    EXPECT_EQ(Shown(), "0/0/0");
    EXPECT_EQ(count.BitDepth(), 8);
}

// Mode and depth can come from different fields, so a text such as CMYK/16 may describe no single
// field. The libraries have no records, which shows that the mode block depends on the fields and
// not on the counts.
TEST_F(LibraryPanes, CountTextModeDepthAndProfileComeFromTheFields)
{
    struct Case
    {
        const char* what;
        std::vector<Field> fields;
        const char* profile;
        const char* shown;
    };
    // In the fourth case Color is RGB at 16 bits and Other, created after it, is CMYK: the later
    // field supplies the mode and Color the depth, giving CMYK/16. The last case has a mode but
    // neither of the two names that supply a depth, so -1 is printed.
    const Case cases[] = {
        {"empty Lab with a profile", {{"Name", 19}, {"Color", kLab8}}, "Lab D50", "0/0/0 - Lab/8 (Lab D50)"},
        {"no colour fields", {{"Name", 19}}, "", "0/0/0"},
        {"32-bit gradients", {{"Gradient", kLabGradient32}}, "", "0/0/0 - Lab/32"},
        {"the last colour field names the mode, Color the depth",
         {{"Color", kRGB16}, {"Other", kCMYK8}},
         "",
         "0/0/0 - CMYK/16"},
        {"a depth without Color or Gradient is -1", {{"Swatch", kRGB8}}, "", "0/0/0 - RGB/-1"},
    };
    // One pane for every case: a pane takes its item with it when it goes.
    ColorLibraryCountSTextPane count(dialog->Item(kStaticID), ADMFont(2), ADMJustify(1), true, TestPlugin());
    for (const Case& c : cases) {
        CVDBMarked& library = Library(c.fields, 0);
        CVDBColorManagementInfo info(nullptr, nullptr, 0);
        TProfileEntry entry;
        entry.m_name = c.profile;
        info.SetProfileEntry(entry);
        // The info must be attached before 17435, the message on which the pane picks up the
        // profile name.
        VDBSetForeignPluginObject(library.GetDatabase(), &info);
        count.ListenToMessage(17435, &library);
        EXPECT_EQ(Shown(), c.shown) << c.what;
        // 17436 recounts the numbers only.
        count.ListenToMessage(17436, &library);
        EXPECT_EQ(Shown(), c.shown) << c.what;
        // The info is a local of this iteration while the library lives until TearDown, so it is
        // detached before it goes out of scope.
        VDBSetForeignPluginObject(library.GetDatabase(), nullptr);
    }
}

// An enabled scheme that exists in the global folder replaces the field's mode: the library is
// RGB, yet "Four Inks" shows CMYK. The depth stays 8, and a generic inkset name stands in when no
// profile is named. A disabled or unknown scheme leaves the plain RGB/8.
TEST_F(LibraryPanes, CountTextOfAnActiveInkSchemeWithoutProfile)
{
    NInkSchemeFolder folder;
    // The key under which the ink's color is stored, CMYK or RGB, is what differs between the two
    // schemes and so decides the mode shown.
    const auto addScheme = [&](const char* name, const char* key, const char* value) {
        auto* scheme = new NInkScheme();
        scheme->SetCString("Name", name);
        auto* ink = new NInkColor();
        ink->SetCString("ID", "1");
        ink->SetCString(key, value);
        scheme->AddInk(ink);
        folder.Add(scheme);
    };
    addScheme("Four Inks", "CMYK", "0,100,100,0");
    addScheme("Screen Inks", "RGB", "255,0,0");
    // The global folder points at a local, so it must be reset before the test returns.
    NInkSchemeFolder::SetGlobal(&folder);
    struct Case
    {
        const char* scheme;
        uint8_t enabled;
        const char* profile;
        const char* shown;
    };
    const Case cases[] = {
        {"Four Inks", 1, "", "0/0/0 - CMYK+Colores especiales/8 (Generic CMYK Inkset)"},
        {"Screen Inks", 1, "", "0/0/0 - RGB+Colores especiales/8 (Generic RGB Inkset)"},
        {"Four Inks", 1, "Press", "0/0/0 - CMYK+Colores especiales/8 (Press)"},
        {"Four Inks", 0, "", "0/0/0 - RGB/8"},
        {"Missing", 1, "", "0/0/0 - RGB/8"},
    };
    ColorLibraryCountSTextPane count(dialog->Item(kStaticID), ADMFont(2), ADMJustify(1), true, TestPlugin());
    for (const Case& c : cases) {
        CVDBMarked& library = Library({{"Color", kRGB8}}, 0);
        CVDBColorManagementInfo info(nullptr, nullptr, 0);
        TProfileEntry entry;
        entry.m_name = c.profile;
        info.SetProfileEntry(entry);
        info.SetRipSettingsName(c.scheme);
        info.SetRipSettingsEnable(c.enabled);
        VDBSetForeignPluginObject(library.GetDatabase(), &info);
        count.ListenToMessage(17435, &library);
        EXPECT_EQ(Shown(), c.shown) << c.scheme << " " << int(c.enabled) << " " << c.profile;
        VDBSetForeignPluginObject(library.GetDatabase(), nullptr);
    }
    NInkSchemeFolder::SetGlobal(nullptr);
}

// What the popup lists: each entry's text, "-" for a separator.
std::vector<std::string> Entries(wxControl* item)
{
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    std::vector<std::string> out;
    jovADMList* list = sADMItem.GetList(item);
    for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i) {
        jovADMEntry* entry = lists.IndexEntry(list, i);
        // Separators are handled before any text is read and are listed as "-", which keeps
        // positions in the result equal to entry indexes.
        if (entries.IsSeparator(entry)) {
            out.emplace_back("-");
            continue;
        }
        char text[256] = {};
        entries.GetText(entry, text, sizeof text);
        // Entries keep their texts marked as UTF-8.
        std::string shown(text);
        if (shown.rfind("\xEF\xBB\xBF", 0) == 0)
            shown.erase(0, 3);
        out.push_back(shown);
    }
    return out;
}

// Gives -1 when nothing is active, which keeps that apart from 0, the index of Ninguna.
int32_t Selected(wxControl* item)
{
    jovADMEntry* active = jovADMListSuite().GetActiveEntry(sADMItem.GetList(item));
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

// Records what the popup sends. The ID is copied during the call, so the sender's pointer isn't
// kept; a 17202 with a null parameter lands in others, along with every other message.
class Chosen : public CListener
{
public:
    Chosen() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        if (message == 17202 && parameter)
            ids.push_back(*static_cast<const int32_t*>(parameter));
        else
            others.push_back(message);
    }
    std::vector<int32_t> ids;
    std::vector<int32_t> others;
};

// The ID is made from the full path, so libraries with the same file name in different folders can
// be told apart. The name keeps its extension; the popup drops just the last one, showing
// Invierno.2026.vdb as Invierno.2026.
std::unique_ptr<CColorLibraryViewData> Record(const std::string& path, bool shared)
{
    auto record = std::make_unique<CColorLibraryViewData>();
    record->libraryPath = path;
    record->libraryName = std::filesystem::path(path).filename().string();
    record->libraryID = ColorLibraryID(path);
    record->shared = shared;
    return record;
}

// Message 17217 adds a library, 17218 selects one and 17219 removes one. Picking an entry sends
// listeners the library's ID, with 0 for no library.
TEST_F(LibraryPanes, TitlePopupListsNoneSharedThenOwnAndReportsIDs)
{
    ColorLibraryTitlePopupPane title(dialog->Item(kPopupID), 0, TestPlugin());
    wxControl* item = dialog->Item(kPopupID);
    Chosen chosen;
    title.AddListener(&chosen);
    EXPECT_EQ(Entries(item), std::vector<std::string>{"Ninguna"});
    title.Broadcast(0);
    EXPECT_EQ(chosen.ids, std::vector<int32_t>{0}) << "no library open: Ninguna sends 0";

    const auto shared = Record("/srv/web/Pantone.vdb", true);
    const auto own1 = Record("/home/u/Verano.vdb", false);
    const auto own2 = Record("/home/u/Invierno.2026.vdb", false);
    // The shared library is added between the two own ones on purpose: it must still be listed
    // first, while the own ones keep the order in which they arrived.
    for (const auto* r : {own1.get(), shared.get(), own2.get()})
        title.ListenToMessage(17217, const_cast<CColorLibraryViewData*>(r));
    EXPECT_EQ(Entries(item),
              (std::vector<std::string>{"Ninguna", "-", "Pantone", "-", "Verano", "Invierno.2026"}));
    // One value per entry, at the same index as in the list, with 0 for Ninguna and for both
    // separators. Index 2 is Pantone, 4 Verano and 5 Invierno.2026.
    EXPECT_EQ(title.EntryValues(),
              (std::vector<int32_t>{0, 0, int32_t(shared->libraryID), 0, int32_t(own1->libraryID),
                                    int32_t(own2->libraryID)}));
    EXPECT_EQ(Selected(item), 0) << "a new list starts at Ninguna";

    // Drops the 0 received from the earlier broadcast, so the comparison below covers these six
    // alone.
    chosen.ids.clear();
    for (int32_t index : {0, 1, 2, 3, 5, 99})
        title.Broadcast(index);
    EXPECT_EQ(chosen.ids,
              (std::vector<int32_t>{0, 0, int32_t(shared->libraryID), 0, int32_t(own2->libraryID), 0}))
        << "separators and out-of-list entries send 0";
    EXPECT_TRUE(chosen.others.empty());

    title.ListenToMessage(17218, own2.get());
    EXPECT_EQ(Selected(item), 5);
    const auto stranger = Record("/elsewhere/Otra.vdb", false);
    title.ListenToMessage(17218, stranger.get());
    EXPECT_EQ(Selected(item), 5) << "a library not listed leaves the selection";
    title.ListenToMessage(17218, nullptr);
    EXPECT_EQ(Selected(item), 0);

    title.ListenToMessage(17219, shared.get());
    EXPECT_EQ(Entries(item), (std::vector<std::string>{"Ninguna", "-", "Verano", "Invierno.2026"}))
        << "the shared part goes with its last library";
    EXPECT_EQ(Selected(item), 0);
    // chosen was declared after title and is destroyed first, so it is taken off while both still
    // exist.
    title.RemoveListener(&chosen);
}

// The two names differ only in case, and both keep their own entry because libraries are matched
// by ID.
TEST_F(LibraryPanes, TitlePopupKeepsTwoLibrariesOfOneNameApart)
{
    ColorLibraryTitlePopupPane title(dialog->Item(kPopupID), 0, TestPlugin());
    wxControl* item = dialog->Item(kPopupID);
    const auto first = Record("/a/Basicos.vdb", false);
    const auto second = Record("/b/basicos.vdb", false);
    const auto third = Record("/c/Otros.vdb", false);
    for (const auto* r : {first.get(), second.get(), third.get()})
        title.ListenToMessage(17217, const_cast<CColorLibraryViewData*>(r));
    EXPECT_EQ(Entries(item), (std::vector<std::string>{"Ninguna", "-", "Basicos", "basicos", "Otros"}));

    title.ListenToMessage(17218, second.get());
    EXPECT_EQ(Selected(item), 3) << "the second one, by its ID, not the first of its name";

    title.ListenToMessage(17219, first.get());
    EXPECT_EQ(Entries(item), (std::vector<std::string>{"Ninguna", "-", "basicos", "Otros"}))
        << "closing one leaves the other of the same name";
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(title.OwnLibraries().size(), 2u);
    EXPECT_EQ(title.OwnLibraries()[0].first, second->libraryID);

    // A clone lists the same libraries and keeps the selection.
    title.ListenToMessage(17218, third.get());
    std::unique_ptr<ItemPane> clone(title.Clone());
    auto* copy = static_cast<ColorLibraryTitlePopupPane*>(clone.get());
    EXPECT_EQ(copy->OwnLibraries(), title.OwnLibraries());
    EXPECT_EQ(copy->EntryValues(), title.EntryValues());
    EXPECT_EQ(Entries(copy->GetItem()), Entries(item));
    // With the first library closed, Otros has moved from index 4 to 3, and the clone's own item
    // has the same entry selected.
    EXPECT_EQ(Selected(copy->GetItem()), 3);
    Chosen chosen;
    copy->AddListener(&chosen);
    // Sent through the clone, to a listener added to it alone, so the clone must map index 3 to an
    // ID by itself.
    copy->Broadcast(3);
    EXPECT_EQ(chosen.ids, std::vector<int32_t>{int32_t(third->libraryID)});
    copy->RemoveListener(&chosen);
}

} // namespace
