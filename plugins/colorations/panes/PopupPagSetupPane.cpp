/*
 * Runs a popup menu of page sizes together with a parallel list holding one record for each entry,
 * so that a menu index finds its size. BuildMenu fills both and notes where the command entries
 * stand. A choice by the user goes through Notify to a command or to ReportPage, while a size from
 * outside goes through ListenToMessage to SelectMatchingPage. Pages the user saves or deletes
 * change just the menu and the list; the preference file is written when the popup is destroyed.
 */
#include "plugins/colorations/panes/PopupPagSetupPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/utilities/Boundary.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <cstring>

namespace {

// A caller's record with its title taken to its first zero byte inside the field.
PageRecord Sanitized(const PageRecord& page)
{
    // strnlen stops at the end of the field, so a title without a zero byte is not read past it.
    // The view looks at the caller's record and not at the copy, whose title SetPageTitle clears
    // before it writes.
    PageRecord record = page;
    SetPageTitle(record, std::string_view(page.title, strnlen(page.title, sizeof page.title)));
    return record;
}

} // namespace

PopupPagSetupPane::PopupPagSetupPane(wxControl* item, double repeatWidth, double repeatHeight,
                                     double resolution, const PageRecord& current,
                                     const PageRecord* callerPages, int32_t count, void* userData)
    : PopupPane(item, 0, userData), m_repeatWidth(repeatWidth), m_repeatHeight(repeatHeight),
      m_resolution(resolution)
{
    // The menu has to stand first: matching searches its list and falls back on its custom index.
    // The current page is then set to the given size itself, which is thus kept even when no entry
    // matches.
    BuildMenu(callerPages, count);
    m_selected = SelectMatchingPage(current);
    m_current = Sanitized(current);
}

PopupPagSetupPane::~PopupPagSetupPane()
{
    SaveUserPages();
}

ItemPane* PopupPagSetupPane::Clone()
{
    // A selection outside the list is replaced by the empty record, which the constructor then
    // matches to no page.
    const PageRecord selected = m_selected >= 0 && m_selected < static_cast<int32_t>(m_pages.size())
                                    ? m_pages[static_cast<size_t>(m_selected)]
                                    : EmptyPageRecord();
    auto* pane = new PopupPagSetupPane(CloneADMItem(), m_repeatWidth, m_repeatHeight, m_resolution, selected,
                                       nullptr, 0, nullptr);
    pane->m_changedMessage = m_changedMessage;
    pane->m_setMessage = m_setMessage;
    // The constructor has built a menu from the preferences. Entries, records and command indices
    // are now replaced together by the source's, which brings over the caller's pages and those
    // not yet written to the file.
    CopyPopupEntries(pane->m_item, m_item);
    pane->m_pages = m_pages;
    pane->m_customIndex = m_customIndex;
    pane->m_saveIndex = m_saveIndex;
    pane->m_deleteIndex = m_deleteIndex;
    pane->m_hasUserPages = m_hasUserPages;
    // Repeated here because the constructor's selection was an index into the menu just replaced.
    pane->SelectEntry(m_selected);
    return pane;
}

int32_t PopupPagSetupPane::Init()
{
    SelectIndex(m_selected);
    m_pendingSelection = 0;
    return 0;
}

// The append and remove helpers change the menu and m_pages in the same step. A change to one
// alone would shift the sizes against the entries.
void PopupPagSetupPane::AppendEntry(const char* text, const PageRecord& record)
{
    AppendPopupEntryText(m_item, text, -1, nullptr, 0);
    m_pages.push_back(record);
}

void PopupPagSetupPane::AppendStringEntry(int32_t stringID)
{
    InsertPopupEntryFromResource(m_item, stringID, -1, nullptr, 0);
    m_pages.push_back(EmptyPageRecord());
}

void PopupPagSetupPane::AppendSeparator()
{
    InsertPopupSeparator(m_item, -1);
    m_pages.push_back(EmptyPageRecord());
}

// Later entries move up by one, but the stored command indices are not adjusted, so callers remove
// entries behind the delete command only.
void PopupPagSetupPane::RemoveEntry(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_pages.size()))
        return;
    RemovePopupEntry(m_item, index);
    m_pages.erase(m_pages.begin() + index);
}

void PopupPagSetupPane::BuildMenu(const PageRecord* pages, int32_t count)
{
    // Without caller pages, A0 to A4 take 0 to 4, the custom entry is 6, save 8 and delete 9, with
    // separators at 5, 7 and 10 and saved pages from 11. Two caller pages and their separator move
    // all of these up by three.
    ClearPopupEntries(m_item);
    m_pages.clear();
    if (pages && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            const PageRecord page = Sanitized(pages[i]);
            AppendEntry(page.title, page);
        }
        AppendSeparator();
    }
    for (const PageRecord& page : BuiltInPageRecords())
        AppendEntry(page.title, page);
    AppendSeparator();
    m_customIndex = static_cast<int32_t>(m_pages.size());
    AppendStringEntry(kOtherEntry);
    AppendSeparator();
    m_saveIndex = static_cast<int32_t>(m_pages.size());
    AppendStringEntry(kSaveEntry);
    m_deleteIndex = static_cast<int32_t>(m_pages.size());
    AppendStringEntry(kDeleteEntry);
    AppendSeparator();
    m_hasUserPages = 0;
    // A saved page that is no size (a broken or hand-edited preference file) is left out:
    // it could match nothing and report nonsense when picked.
    for (const ColorationsPrefs::CustomPage& saved : ColorationsPrefs::ReadCustomPages()) {
        const PageRecord page = MakePageRecord(saved.title, saved.widthSize, saved.heightSize,
                                               saved.widthUnits, saved.heightUnits, true);
        if (!IsUsablePageRecord(page))
            continue;
        AppendEntry(page.title, page);
        m_hasUserPages = 1;
    }
    // With no saved page, the separator appended last has nothing to set apart and goes again.
    if (!m_hasUserPages)
        RemoveEntry(static_cast<int32_t>(m_pages.size()) - 1);
}

int32_t PopupPagSetupPane::SelectMatchingPage(const PageRecord& record)
{
    int32_t index = MatchPageRecord(m_pages, record, m_resolution, m_repeatWidth, m_repeatHeight);
    if (index < 0)
        index = m_customIndex;
    SelectEntry(index);
    return index;
}

void PopupPagSetupPane::SelectEntry(int32_t index)
{
    m_selected = index;
    SelectIndex(index);
}

void PopupPagSetupPane::ReportPage(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_pages.size()))
        return;
    // Listeners are given the address of this copy, not of a list element, which would move when
    // the list grows.
    m_current = m_pages[static_cast<size_t>(index)];
    BroadcastQuietly(m_changedMessage, &m_current);
}

void PopupPagSetupPane::SaveCurrentPage()
{
    // A size of nothing would be saved as an entry no size ever matches.
    if (!IsUsablePageRecord(m_current)) {
        // The user has just picked the save command, so the popup is put back on the entry
        // selected before it.
        SelectEntry(m_selected);
        return;
    }
    PageRecord page = EmptyPageRecord();
    SetPageTitle(page, CustomPageTitle(sADMItem.GetPluginRef(m_item), m_current.widthSize,
                                       m_current.widthUnits, m_current.heightSize, m_current.heightUnits));
    page.widthSize = m_current.widthSize;
    page.heightSize = m_current.heightSize;
    page.widthUnits = m_current.widthUnits;
    page.heightUnits = m_current.heightUnits;
    page.userPage = 1;
    m_current = page;
    // The first saved page brings its separator along: behind a delete command at 9, the separator
    // becomes 10 and the page 11, which is then selected. Nothing is broadcast, because the size
    // itself has not changed.
    if (!m_hasUserPages) {
        AppendSeparator();
        m_hasUserPages = 1;
    }
    AppendEntry(page.title, page);
    SelectEntry(static_cast<int32_t>(m_pages.size()) - 1);
}

void PopupPagSetupPane::DeleteSelectedPage()
{
    const int32_t previous = m_selected;
    // The position is tested as well as the mark, since a page passed in by the caller may carry
    // the mark too.
    const bool savedPage = previous > m_deleteIndex && previous < static_cast<int32_t>(m_pages.size()) &&
                           m_pages[static_cast<size_t>(previous)].userPage;
    // The question comes second, so the user is asked just when there is a saved page to delete.
    if (!savedPage ||
        AskQuestionResource(sADMItem.GetPluginRef(m_item), kDeleteQuestion, nullptr) != ADMAnswer(1)) {
        SelectEntry(previous);
        return;
    }
    RemoveEntry(previous);
    SelectEntry(m_customIndex);
    // With the delete command at 9, a list of 11 entries holds nothing behind it but the separator
    // at 10, which now goes too. The custom entry stands before both removals, so its index stays
    // right.
    if (static_cast<int32_t>(m_pages.size()) == m_deleteIndex + 2) {
        RemoveEntry(m_deleteIndex + 1);
        m_hasUserPages = 0;
    }
}

void PopupPagSetupPane::Notify(jovADMNotifier* notifier)
{
    if (m_firstNotify && IsPreSelection(notifier)) {
        m_firstNotify = 0;
        sADMItem.Activate(m_item, 0);
    }
    int32_t index = 0;
    if (!GetChosenEntry(notifier, index))
        return;
    // The three commands are tested before the page check below, which would take their empty
    // records for separators.
    if (index == m_customIndex) {
        // Nothing is sent: the dialog's own fields hold the size.
        m_selected = index;
        return;
    }
    if (index == m_saveIndex) {
        SaveCurrentPage();
        return;
    }
    if (index == m_deleteIndex) {
        DeleteSelectedPage();
        return;
    }
    if (index < 0 || index >= static_cast<int32_t>(m_pages.size()) ||
        !IsUsablePageRecord(m_pages[static_cast<size_t>(index)])) {
        SelectEntry(m_selected); // a separator
        return;
    }
    SelectEntry(index);
    ReportPage(m_selected);
}

void PopupPagSetupPane::ListenToMessage(int32_t message, void* parameter)
{
    // A changed message of 210 x 297 mm that selects the A4 entry is answered with that entry's
    // record, 297 x 210. When only the custom entry fits, nothing is sent and the received size
    // stays current.
    if (parameter && (message == m_setMessage || message == m_changedMessage)) {
        const PageRecord record = Sanitized(*static_cast<const PageRecord*>(parameter));
        m_selected = SelectMatchingPage(record);
        m_current = record;
        if (message == m_changedMessage && m_selected != m_customIndex)
            ReportPage(m_selected);
        return;
    }
    ItemPane::ListenToMessage(message, parameter);
}

void PopupPagSetupPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    if (m_changedMessage == oldMessage)
        m_changedMessage = newMessage;
    if (m_setMessage == oldMessage)
        m_setMessage = newMessage;
}

void PopupPagSetupPane::SaveUserPages()
{
    // Separators, commands and the built-in sizes have no user mark and drop out here.
    std::vector<ColorationsPrefs::CustomPage> pages;
    for (const PageRecord& page : m_pages)
        if (page.userPage)
            pages.push_back({page.title, page.widthSize, page.heightSize, page.widthUnits, page.heightUnits});
    // A destructor cannot report: a preference file that cannot be written keeps what it had.
    try {
        ColorationsPrefs::WriteCustomPages(pages);
    } catch (...) {
        tvrk::TellCurrentFailure("PopupPagSetupPane::SaveUserPages");
    }
}
