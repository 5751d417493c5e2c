/*
 * Fills the sort button's menu with the library's user fields and reports which one was chosen;
 * the sorting is left to the listeners. A kLibraryChanged message rebuilds the menu, and
 * m_entryFields grows in step with the entries, so that a menu position can be turned back into a
 * field index.
 */
#include "plugins/colorations/browser/ColorLibrarySortBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "plugins/colorations/browser/ColorLibrarySearchFields.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBLibrary.h"

ColorLibrarySortBtnPane::ColorLibrarySortBtnPane(wxControl* item, int32_t normalPicture,
                                                 int32_t pressedPicture, int32_t disabledPicture)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false)
{
    ClearPopupEntries(m_item);
}

ColorLibrarySortBtnPane::~ColorLibrarySortBtnPane() = default;

ItemPane* ColorLibrarySortBtnPane::Clone()
{
    auto* pane =
        new ColorLibrarySortBtnPane(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture);
    pane->CopyValues(this);
    return pane;
}

void ColorLibrarySortBtnPane::Broadcast(int32_t index)
{
    MenuChosen(index);
}

void ColorLibrarySortBtnPane::MenuChosen(int32_t index)
{
    if (index < 0 || size_t(index) >= m_entryFields.size())
        return;
    // Positions and field indexes differ: if fields 1 and 2 are system fields, position 0 stands
    // for field 3. Listeners get a pointer to this local variable, valid only during the call.
    int32_t field = m_entryFields[size_t(index)];
    BroadcastQuietly(kSortByField, &field);
}

void ColorLibrarySortBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kLibraryChanged) {
        Rebuild(static_cast<const CVDBMarked*>(parameter));
        return;
    }
    PictureMenuButtonPane::ListenToMessage(message, parameter);
}

void ColorLibrarySortBtnPane::Rebuild(const CVDBMarked* records)
{
    // Cleared before the table is tested, so that a disabled button keeps no entries of an earlier
    // library.
    ClearPopupEntries(m_item);
    m_entryFields.clear();
    const VDBTableRef table = records ? records->GetColorTable() : VDBTableRef();
    if (!table) {
        sADMItem.Enable(m_item, 0);
        return;
    }
    sADMItem.Enable(m_item, 1);
    const std::vector<LibraryUserField> fields = LibraryUserFields(table);
    m_systemFieldCount = int32_t(table->get_FieldCount()) - int32_t(fields.size());
    for (const LibraryUserField& field : fields) {
        std::string text = TranslatedFieldName(field.name);
        // The dots mark the fields for which SortByField first opens a dialog.
        if (IsColorOrGradientType(field.type))
            text += "...";
        AppendPopupEntryText(m_item, text.c_str(), -1, nullptr, 0);
        m_entryFields.push_back(field.index);
    }
    // With a password the entries stay visible but disabled. A check that throws counts as locked.
    bool locked = false;
    try {
        locked = records->GetDatabase() && VDBHasPassword(records->GetDatabase());
    } catch (const std::exception&) {
        locked = true;
    }
    jovADMList* list = sADMItem.GetList(m_item);
    jovADMListSuite lists;
    for (int32_t i = 0; list && i < lists.NumberOfEntries(list); ++i)
        jovADMEntrySuite().Enable(lists.IndexEntry(list, i), locked ? 0 : 1);
    sADMItem.Invalidate(m_item);
}
