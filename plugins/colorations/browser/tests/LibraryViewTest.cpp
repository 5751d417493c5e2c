// The library view in a small dialog: its two layouts, the width it snaps to, showing a
// library and none, the routing of its messages, the presentation button, the colour
// mode button, the edit button and the lock.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/StaticTextPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"
#include "plugins/colorations/browser/ColorLibraryOpenBtnPane.h"
#include "plugins/colorations/browser/ColorLibrarySortBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryTitlePopupPane.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"
#include "plugins/colorations/browser/tests/BrowserTestSupport.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/ColorLibrarySpaceBtnPane.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/dialog.h>

using namespace panetest;
using View = ColorLibraryViewGroup;

namespace {

const char kCells40[] =
    "<BODY WIDTH=\"40\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"40\" HEIGHT=\"20\">>";
const char kCells80[] =
    "<BODY WIDTH=\"80\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"80\" HEIGHT=\"20\">>";
const char kCells140[] =
    "<BODY WIDTH=\"140\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"140\" HEIGHT=\"20\">>";

// Every message with its parameter; the view and parameter of the messages that carry a
// view, read while they are heard (the record lives only during the broadcast).
class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        parameters.push_back(parameter);
        const bool withView = (message >= 17208 && message <= 17215) || message == 17221 || message == 17222;
        const auto* with = withView && parameter ? static_cast<const View::ViewMessage*>(parameter) : nullptr;
        views.push_back(with ? with->view : nullptr);
        carried.push_back(with ? with->parameter : nullptr);
        if (with && message == 17215 && with->parameter)
            texts.push_back(static_cast<const char*>(with->parameter));
    }
    void Clear()
    {
        messages.clear();
        parameters.clear();
        views.clear();
        carried.clear();
        texts.clear();
    }
    std::vector<int32_t> messages;
    std::vector<void*> parameters;
    std::vector<View*> views;
    std::vector<void*> carried;
    std::vector<std::string> texts;
};

class LibraryView : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        char pattern[] = "/tmp/tvrk-libview-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        prefs = std::make_unique<PrefsScope>("LibraryView");
        items = browsertest::MakeViewItems(dialog->GetDialog());
        const auto& captions = browsertest::ViewCaptions();
        view = std::make_unique<View>(dialog.get(), TestPlugin(), nullptr, &list,
                                      ColorLibraryGridModel{GetGlobalDataController(), nullptr}, items,
                                      captions, &clipboard);
        view->AddListener(&heard);
    }
    void TearDown() override
    {
        view->RemoveListener(&heard);
        view.reset();
        for (auto& record : records)
            CloseColorLibraryRecord(*record);
        records.clear();
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        DialogTest::TearDown();
    }
    // An open library of three records drawn with the presentation text, with a "Color"
    // field of colorType when it is not 0.
    CColorLibraryViewData* Open(const char* presentation = kCells40, int32_t colorType = 0)
    {
        const std::string path = m_dir + "/l" + std::to_string(records.size()) + ".vdb";
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        VDBEnsureSystemFields(table);
        VDBCreateField(table, "Name", 19, 0, 32);
        if (colorType != 0)
            VDBCreateField(table, "Color", colorType, 0, 0);
        for (uint32_t code = 1; code <= 3; ++code) {
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            table->AddRecord();
        }
        table->Flush();
        VDBSetProfileName(db, "");
        VDBCloseDatabase(db);
        const ColorLibraryOpenServices services = browsertest::QuietOpenServices("vista");
        std::unique_ptr<CColorLibraryViewData> record;
        EXPECT_EQ(OpenColorLibrary(services, record, path, false), 0);
        EXPECT_EQ(record->presentation->ParseTemplate(presentation, nullptr), 0);
        records.push_back(std::move(record));
        return records.back().get();
    }
    // The checked entries of the colour mode button's menu.
    std::vector<int32_t> SpaceChecks() const
    {
        jovADMListSuite lists;
        jovADMEntrySuite entries;
        jovADMList* menu = sADMItem.GetList(view->SpaceButton()->GetItem());
        std::vector<int32_t> checked;
        for (int32_t i = 0; i < lists.NumberOfEntries(menu); ++i)
            if (entries.IsChecked(lists.IndexEntry(menu, i)))
                checked.push_back(i);
        return checked;
    }
    static PaneRect Bounds(ItemPane* pane)
    {
        PaneRect r{};
        pane->GetBounds(r);
        return r;
    }

    std::string m_dir;
    std::unique_ptr<PrefsScope> prefs;
    ColorLibraryViewItems items;
    std::vector<CColorLibraryViewData*> list;
    CDataContainer clipboard{GetGlobalDataController(), ""};
    std::vector<std::unique_ptr<CColorLibraryViewData>> records;
    std::unique_ptr<View> view;
    Heard heard;
};

TEST_F(LibraryView, NarrowAndWideLayoutsSwitchAt260AndTheTitleStaysWithin300)
{
    CColorLibraryViewData* library = Open();
    view->SetViewData(library);
    struct Case
    {
        int16_t width;
        int32_t mode;
        int32_t titleWidth;
    };
    // At 96 pixels per inch the scale is 1.
    for (const Case c : {Case{259, View::kNarrowMode, 259 - 19}, Case{260, View::kWideMode, 260 - 19},
                         Case{500, View::kWideMode, 300}}) {
        SCOPED_TRACE(c.width);
        const PaneRect r{10, 5, 310, int16_t(5 + c.width)};
        view->Layout(r);
        EXPECT_EQ(view->GetLayoutMode(), c.mode);
        EXPECT_EQ(Bounds(view->TitlePopup()).right - Bounds(view->TitlePopup()).left, c.titleWidth);
        const PaneRect grid = Bounds(view->Grid());
        EXPECT_EQ(grid.left, 5);
        EXPECT_EQ(grid.right - grid.left, c.width - 17);
        const int32_t title = Bounds(view->TitlePopup()).bottom - Bounds(view->TitlePopup()).top;
        EXPECT_EQ(grid.top, 10 + title + 5);
        EXPECT_EQ(grid.bottom - grid.top, 300 - title - 3 - (c.mode == View::kNarrowMode ? 37 : 23));
        EXPECT_EQ(Bounds(view->ScrollBar()).left, grid.right);
        EXPECT_EQ(Bounds(view->ScrollBar()).bottom, grid.bottom);
        // The new button right-aligned with the grid, the others to its left by one pixel less.
        const PaneRect added = Bounds(view->NewButton()), sort = Bounds(view->SortButton());
        EXPECT_EQ(added.right, grid.right);
        EXPECT_EQ(added.top, grid.bottom + 2);
        EXPECT_EQ(sort.right, added.left + 1);
        EXPECT_EQ(Bounds(view->LockIcon()).left, added.right + 2);
        const PaneRect count = Bounds(view->CountText());
        if (c.mode == View::kNarrowMode) {
            EXPECT_EQ(count.top, 310 - 14) << "the count on its own line";
        } else {
            EXPECT_EQ(count.top, Bounds(view->PlayButton()).top + 4);
            EXPECT_EQ(count.right, Bounds(view->PlayButton()).left);
        }
        EXPECT_EQ(view->Grid()->GetColumns(), (c.width - 17) / 41);
    }
}

TEST_F(LibraryView, WidthsSnapToWholeColumns)
{
    CColorLibraryViewData* library = Open();
    int32_t width = 300;
    view->CalcWidth(width, 0, 0);
    EXPECT_EQ(width, 300) << "no library: the width stays";
    view->SetViewData(library);
    view->Layout(PaneRect{0, 0, 300, 300});
    const int32_t e = view->GetChromeWidth();
    EXPECT_EQ(e, 16) << "the scroll bar sticks out";
    struct Case
    {
        const char* what;
        int32_t width;
        int32_t maximum;
        int32_t snapped;
    };
    // Cells 40 wide: a column is 41 pixels; the minimum is 141 plus the chrome.
    const Case cases[] = {
        {"exactly five columns", e + 1 + 5 * 41, 0, e + 1 + 5 * 41},
        {"one pixel less", e + 1 + 5 * 41 - 1, 0, e + 1 + 4 * 41},
        {"a maximum takes columns away", e + 1 + 7 * 41, e + 1 + 6 * 41 - 1, e + 1 + 5 * 41},
        {"a maximum below one column", 400, 20, 0},
        {"below the minimum width", e + 1 + 3 * 41, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t w = c.width;
        view->CalcWidth(w, 0, c.maximum);
        EXPECT_EQ(w, c.snapped);
    }
    EXPECT_EQ(view->MinimumWidth(), e + 1 + 4 * 41);
    // Cells 80 wide: two columns already pass the minimum.
    view->SetViewData(Open(kCells80));
    for (const auto& [proposed, snapped] :
         {std::pair{e + 1 + 3 * 81, e + 1 + 3 * 81}, {e + 1 + 3 * 81 - 1, e + 1 + 2 * 81}, {e + 1 + 81, 0}}) {
        SCOPED_TRACE(proposed);
        int32_t w = proposed;
        view->CalcWidth(w, 0, 0);
        EXPECT_EQ(w, snapped);
    }
    CColorLibraryViewData* wide = Open(kCells140);
    view->SetViewData(wide);
    EXPECT_EQ(view->MinimumWidth(), e + 1 + 141) << "one column of 140";
    EXPECT_EQ(view->MinimumWidthFor(nullptr), 141 + e);
    view->SetViewData(nullptr);
    EXPECT_EQ(view->MinimumWidth(), 141 + e);
}

TEST_F(LibraryView, ShowingALibraryRestoresItsStateAndNoneEmptiesTheGrid)
{
    CColorLibraryViewData* library = Open();
    std::strcpy(library->searchFieldName, "Name");
    std::strcpy(library->searchText, "azul");
    library->searchColor[0] = 70;
    library->searchColorSpace = 3;
    view->SetViewData(library);
    ColorLibraryViewContainerPane* grid = view->Grid();
    EXPECT_EQ(grid->GetModel(), library->markedSets.get());
    EXPECT_EQ(grid->GetLayout(), library->presentation.get());
    EXPECT_EQ(grid->GetLibraryPath().GetUtf8(), library->workingPath);
    EXPECT_EQ(grid->GetSearchText(), "azul");
    EXPECT_EQ(grid->GetFindColorSpace(), 3);
    NString field;
    EXPECT_TRUE(grid->GetSearchFieldName(field));
    EXPECT_EQ(field.GetUtf8(), "Name");
    view->SetViewData(nullptr);
    EXPECT_EQ(grid->GetModel(), nullptr);
    EXPECT_EQ(grid->GetLayout(), nullptr);
    EXPECT_EQ(grid->GetLibraryPath().GetUtf8(), "");
    EXPECT_EQ(view->GetViewData(), nullptr);
}

TEST_F(LibraryView, APresentationIsCopiedToAnotherLibraryAndBoundAgain)
{
    CColorLibraryViewData* library = Open(kCells80);
    library->presentationPath = "/carpeta/grande.lyt";
    CColorLibraryViewData* other = Open();
    view->SetViewData(library);
    view->CopyPresentationTo(*other);
    EXPECT_EQ(other->presentationPath, "/carpeta/grande.lyt");
    EXPECT_EQ(other->presentation->GetBody()->GetWidthPixels(72.0, 1.0, 0), 80);
    // The library's presentation changed in place: 17220 binds it again and refits.
    view->Layout(PaneRect{0, 0, 300, 400});
    ASSERT_EQ(view->Grid()->GetColumns(), (400 - 17) / 81);
    ASSERT_EQ(library->presentation->ParseTemplate(kCells40, nullptr), 0);
    heard.Clear();
    view->ListenToMessage(17220, nullptr);
    EXPECT_EQ(view->Grid()->GetColumns(), (400 - 17) / 41);
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(LibraryView, MessagesAreRoutedBetweenThePanesAndThePanel)
{
    CColorLibraryViewData* library = Open();
    int32_t value = 7;
    struct Case
    {
        int32_t in;
        int32_t out;
        bool withView;
    };
    const Case cases[] = {
        {17200, 17208, true},  {17203, 17211, true},  {17207, 17215, true},
        {17217, 17217, false}, {17219, 17219, false}, {17437, 17222, true},
        {17441, 17441, false}, {17442, 17442, false}, {17447, 17221, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        heard.Clear();
        // The opened and closing messages carry a library record, which the title popup reads.
        void* parameter = c.in == 17217 || c.in == 17219 ? static_cast<void*>(library) : &value;
        view->ListenToMessage(c.in, parameter);
        ASSERT_EQ(heard.messages, (std::vector<int32_t>{c.out}));
        if (c.withView) {
            EXPECT_EQ(heard.views[0], view.get());
            EXPECT_EQ(heard.carried[0], parameter);
        } else {
            EXPECT_EQ(heard.parameters[0], parameter);
        }
    }
    heard.Clear();
    view->ListenToMessage(17449, &value);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17449}));
    EXPECT_EQ(heard.parameters[0], nullptr);
    // 17218 shows the library it carries, then passes on.
    heard.messages.clear();
    view->ListenToMessage(17218, library);
    EXPECT_EQ(view->GetViewData(), library);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17218}));
    // The grid's own notifications reach the view: a text search that found nothing.
    heard.messages.clear();
    view->Grid()->BroadcastMessage(17437, nullptr);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17222}));
}

TEST_F(LibraryView, ThePresentationButtonOffersTheLayoutsFolderAndTellsTheChosenFile)
{
    const std::string layouts = m_dir + "/presentaciones";
    std::filesystem::create_directories(layouts);
    ColorLibraryLayoutBtnPane* button = view->PresentationButton();
    EXPECT_EQ(button->GetClickMessage(), 17207);
    std::string offered;
    std::string answer = layouts + "/otra/grande.lyt";
    button->SetChooser([&](const std::string& folder, std::string& path) -> int16_t {
        offered = folder;
        path = answer;
        return answer.empty() ? int16_t(-43) : int16_t(0);
    });
    EXPECT_NE(button->StartFolder(), layouts) << "nothing stored yet: the plug-in's folder";
    ASSERT_TRUE(ColorationsPrefs::WriteText(ColorationsKeys::kFoldersLayouts, layouts));
    button->Broadcast();
    EXPECT_EQ(offered, layouts);
    ASSERT_EQ(heard.messages, (std::vector<int32_t>{17215}));
    EXPECT_EQ(heard.views[0], view.get());
    EXPECT_EQ(heard.texts, (std::vector<std::string>{answer}));
    EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kFoldersLayouts, ""), layouts + "/otra");
    // A stored folder that is gone is not offered; a cancel tells nothing.
    heard.messages.clear();
    answer.clear();
    button->Broadcast();
    EXPECT_NE(offered, layouts + "/otra");
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(LibraryView, AClonedViewHasPanesOfItsOwnOverTheSameLibrary)
{
    CColorLibraryViewData* library = Open();
    std::unique_ptr<View> clone(static_cast<View*>(view->Clone()));
    ASSERT_NE(clone->Grid(), nullptr);
    EXPECT_NE(clone->Grid(), view->Grid());
    EXPECT_NE(clone->Grid()->GetItem(), view->Grid()->GetItem());
    EXPECT_EQ(clone->PresentationButton()->GetClickMessage(), 17207);
    EXPECT_EQ(clone->Grid()->Clipboard(), &clipboard);
    clone->SetViewData(library);
    EXPECT_EQ(clone->Grid()->GetModel(), library->markedSets.get());
    EXPECT_EQ(view->Grid()->GetModel(), nullptr);
    Heard mine;
    clone->AddListener(&mine);
    clone->ListenToMessage(17201, nullptr);
    EXPECT_EQ(mine.messages, (std::vector<int32_t>{17209}));
    EXPECT_TRUE(heard.messages.empty());
    clone->RemoveListener(&mine);
}

TEST_F(LibraryView, TheEditButtonAndTheLockFollowTheLibraryTheViewShows)
{
    using Grid = ColorLibraryViewContainerPane;
    ASSERT_NE(view->NewButton(), nullptr);
    ASSERT_NE(view->LockIcon(), nullptr);
    CColorLibraryViewData* locked = Open();
    ASSERT_TRUE(VDBSetPassword(locked->database, HashLibraryPassword("Clave").c_str()));
    CColorLibraryViewData* open = Open();
    struct Case
    {
        const char* what;
        CColorLibraryViewData* library;
        bool lock;
        bool enabled;
    };
    for (const Case& c : {Case{"protected", locked, true, true}, Case{"open", open, false, true},
                          Case{"none", nullptr, false, false}, Case{"protected again", locked, true, true}}) {
        SCOPED_TRACE(c.what);
        view->SetViewData(c.library);
        EXPECT_EQ(view->LockIcon()->ShowsLock(), c.lock);
        EXPECT_EQ(view->NewButton()->IsLocked(), c.lock);
        EXPECT_EQ(view->NewButton()->EntryStates()[Grid::kUnprotect], c.lock);
        EXPECT_EQ(sADMItem.IsEnabled(view->NewButton()->GetItem()) != 0, c.enabled);
    }
    // The button's copy reaches this view's grid, whose notice comes back to the button.
    view->SetViewData(open);
    open->markedSets->Mark(1, 1);
    open->markedSets->Mark(3, 1);
    heard.Clear();
    view->NewButton()->MenuChosen(Grid::kCopy);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17442}));
    EXPECT_TRUE(view->NewButton()->EntryStates()[Grid::kPaste]);
    // A clone's button works on the clone's grid only.
    std::unique_ptr<View> clone(static_cast<View*>(view->Clone()));
    ASSERT_NE(clone->NewButton(), nullptr);
    ASSERT_NE(clone->NewButton(), view->NewButton());
    EXPECT_FALSE(clone->NewButton()->EntryStates()[Grid::kPaste]) << "its own state";
    ASSERT_NE(clone->LockIcon(), nullptr);
    EXPECT_NE(clone->LockIcon()->GetItem(), view->LockIcon()->GetItem());
    CColorLibraryViewData* other = Open();
    clone->SetViewData(other);
    other->markedSets->Mark(2, 1);
    Heard mine;
    clone->AddListener(&mine);
    heard.Clear();
    clone->NewButton()->MenuChosen(Grid::kCopy);
    EXPECT_EQ(mine.messages, (std::vector<int32_t>{17442}));
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_TRUE(clone->NewButton()->EntryStates()[Grid::kPaste]);
    clone->RemoveListener(&mine);
    ASSERT_TRUE(VDBSetPassword(other->database, HashLibraryPassword("Otra").c_str()));
    clone->SetViewData(other);
    EXPECT_TRUE(clone->LockIcon()->ShowsLock());
    EXPECT_FALSE(view->LockIcon()->ShowsLock());
}

TEST_F(LibraryView, TheColourModeButtonFollowsTheLibraryAndItsRequestsConvertIt)
{
    using Space = ColorLibrarySpaceBtnPane;
    ASSERT_NE(view->SpaceButton(), nullptr);
    EXPECT_EQ(sADMItem.GetID(view->SpaceButton()->GetItem()), items.space.item);
    CColorLibraryViewData* library = Open(kCells40, 100);
    view->SetViewData(library);
    EXPECT_TRUE(sADMItem.IsEnabled(view->SpaceButton()->GetItem()));
    EXPECT_EQ(SpaceChecks(), (std::vector<int32_t>{Space::kRGB, Space::kDepth8}))
        << "the grid's announcement of the library reaches the button";
    struct Case
    {
        const char* what;
        int32_t entry;
        int answer;
        std::vector<int32_t> checked;
        int32_t depth;
    } cases[] = {
        {"32 bits declined", Space::kDepth32, wxID_CANCEL, {Space::kRGB, Space::kDepth8}, 8},
        {"32 bits confirmed", Space::kDepth32, wxID_OK, {Space::kRGB, Space::kDepth32}, 32},
        {"back to 8 bits", Space::kDepth8, wxID_OK, {Space::kRGB, Space::kDepth8}, 8},
    };
    for (const Case& c : cases) {
        MessageBoxAnswers boxes;
        boxes.answer = c.answer;
        view->SpaceButton()->Broadcast(c.entry);
        EXPECT_EQ(boxes.messages.size(), 1U) << c.what;
        EXPECT_EQ(VDBLibraryBitDepth(library->markedSets->GetColorTable()), c.depth)
            << c.what << ": the grid converts the library";
        EXPECT_EQ(SpaceChecks(), c.checked) << c.what;
    }
    std::unique_ptr<View> clone(static_cast<View*>(view->Clone()));
    ASSERT_NE(clone->SpaceButton(), nullptr);
    EXPECT_NE(clone->SpaceButton(), view->SpaceButton());
    EXPECT_EQ(clone->SpaceButton()->depthEntry, Space::kDepth8);
    view->SetViewData(nullptr);
    EXPECT_FALSE(sADMItem.IsEnabled(view->SpaceButton()->GetItem())) << "no library";
}

} // namespace
