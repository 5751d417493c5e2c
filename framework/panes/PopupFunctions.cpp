/*
 * Builds, copies, searches and edits the lists behind popup items. The functions that take a list
 * do the inserting, while those that take an item look up its list and plug-in, call them and then
 * set the item's enabled state. Text insertion runs through ListInsertEntryText, which settles the
 * index, removes marks, adds any shortcut and sets the id. Bulk fillers append after existing
 * entries and select the first entry only when the list began empty.
 */
#include "framework/panes/PopupFunctions.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneStrings.h"
#include "framework/panes/PaneText.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"

#include <algorithm>
#include <initializer_list>

namespace {

jovADMListSuite sLists;
jovADMEntrySuite sEntries;

// Only -1 is translated, to the position after the last entry; other values pass through
// unchecked, so callers must give a valid index.
int32_t ResolveIndex(jovADMList* list, int32_t index)
{
    return index == -1 ? sLists.NumberOfEntries(list) : index;
}

jovADMList* ListOf(wxControl* item)
{
    return sADMItem.GetList(item);
}

SPPlugin* PluginOf(wxControl* item)
{
    return sADMItem.GetPluginRef(item);
}

// Appends one entry per string of the lists and selects the first when the list
// was empty.
void FillFromLists(wxControl* item, std::initializer_list<int32_t> lists)
{
    jovADMList* list = ListOf(item);
    // Must be read before the inserts below. A popup that already had entries keeps its selection.
    const bool wasEmpty = sLists.NumberOfEntries(list) == 0;
    for (int32_t id : lists)
        ListInsertEntryText(list, PluginOf(item), GetPluginString(PluginOf(item), id).c_str(), -1, nullptr,
                            0);
    if (wasEmpty && sLists.NumberOfEntries(list) > 0)
        sEntries.Select(sLists.IndexEntry(list, 0), 1);
    sADMItem.Enable(item, 1);
}

} // namespace

std::string MakeShortcutText(SPPlugin* plugin, const std::string& text, const char* keyText, int32_t flags)
{
    std::string prefix;
    // The order of this table fixes the order of the words. With English words, flags 0xC0, key
    // text "K" and text "Open" give "Ctrl+Alt+K - Open".
    const std::pair<int32_t, int32_t> modifiers[] = {
        {kShortcutCtrl, kStringCtrl}, {kShortcutAlt, kStringAlt}, {kShortcutShift, kStringShift}};
    for (const auto& [flag, list] : modifiers)
        if (flags & flag) {
            prefix.append(GetPluginString(plugin, list));
            prefix.push_back('+');
        }
    if (keyText)
        prefix.append(UnmarkedText(keyText));
    if (prefix.empty())
        return text;
    prefix.append(" - ");
    prefix.append(text);
    return prefix;
}

int32_t ListInsertEntryText(jovADMList* list, SPPlugin* plugin, const char* text, int32_t index,
                            const char* keyText, int32_t flags)
{
    // Resolved before the insert, because the count changes afterwards and the same number serves
    // as position, id and return value.
    index = ResolveIndex(list, index);
    jovADMEntry* entry = sLists.InsertEntry(list, index);
    std::string entryText = UnmarkedText(text);
    // Without key text the flags are ignored, so no modifier words are added.
    if (keyText)
        entryText = MakeShortcutText(plugin, entryText, keyText, flags);
    if (entry) {
        SetEntryTextUTF8(entry, entryText);
        // The id records the position at insertion time; entries already in the list keep the ids
        // they had.
        sEntries.SetID(entry, index);
    }
    return index;
}

int32_t AppendPopupEntryText(wxControl* item, const char* text, int32_t index, const char* keyText,
                             int32_t flags)
{
    const int32_t used = ListInsertEntryText(ListOf(item), PluginOf(item), text, index, keyText, flags);
    sADMItem.Enable(item, 1);
    return used;
}

int32_t ListInsertSeparator(jovADMList* list, int32_t index)
{
    index = ResolveIndex(list, index);
    if (jovADMEntry* entry = sLists.InsertEntry(list, index))
        sEntries.MakeSeparator(entry, 1);
    // The index is returned even when no entry could be created, and a separator gets no id.
    return index;
}

int32_t InsertPopupSeparator(wxControl* item, int32_t index)
{
    const int32_t used = ListInsertSeparator(ListOf(item), index);
    sADMItem.Enable(item, 0);
    return used;
}

int32_t ListInsertEntryFromResource(jovADMList* list, SPPlugin* plugin, int32_t stringID, int32_t index,
                                    const char* keyText, int32_t flags)
{
    std::string text = GetPluginString(plugin, stringID, 512);
    // An empty resource string becomes a single space, so the entry never has empty text at this
    // point.
    if (text.empty())
        text.push_back(' ');
    return ListInsertEntryText(list, plugin, text.c_str(), index, keyText, flags);
}

int32_t InsertPopupEntryFromResource(wxControl* item, int32_t stringID, int32_t index, const char* keyText,
                                     int32_t flags)
{
    const int32_t used =
        ListInsertEntryFromResource(ListOf(item), PluginOf(item), stringID, index, keyText, flags);
    sADMItem.Enable(item, 1);
    return used;
}

int32_t ListInsertEntriesFromStrings(jovADMList* list, SPPlugin* plugin, int32_t firstID, int32_t lastID,
                                     int32_t index)
{
    // Resolved once, so the strings take consecutive places. Strings 100 to 102 appended to a list
    // of 4 entries go to 4, 5 and 6, and 6 is returned. When firstID is above lastID nothing is
    // inserted and the resolved index comes back.
    index = ResolveIndex(list, index);
    int32_t used = index;
    for (int32_t id = firstID; id <= lastID; ++id) {
        used = index + (id - firstID);
        const std::string text = GetPluginString(plugin, id);
        if (text == "-")
            ListInsertSeparator(list, used);
        else
            ListInsertEntryText(list, plugin, text.c_str(), used, nullptr, 0);
    }
    return used;
}

int32_t InsertPopupEntriesFromStrings(wxControl* item, int32_t firstID, int32_t lastID, int32_t index)
{
    // Separators within the range are made by the list function, so they do not disable the popup;
    // it is enabled once at the end.
    const int32_t used = ListInsertEntriesFromStrings(ListOf(item), PluginOf(item), firstID, lastID, index);
    sADMItem.Enable(item, 1);
    return used;
}

// Carries over texts, separators and check marks. Ids are renumbered to the position, while
// pictures and disabled states are not copied. The two items must have different lists, since the
// destination is emptied before the source is counted.
void CopyPopupEntries(wxControl* destination, wxControl* source)
{
    jovADMList* to = ListOf(destination);
    jovADMList* from = ListOf(source);
    ListRemoveAllEntries(to);
    const int32_t count = sLists.NumberOfEntries(from);
    for (int32_t i = 0; i < count; ++i) {
        jovADMEntry* original = sLists.IndexEntry(from, i);
        jovADMEntry* entry = sLists.InsertEntry(to, i);
        if (!entry)
            continue;
        if (sEntries.IsSeparator(original)) {
            sEntries.MakeSeparator(entry, 1);
            continue;
        }
        SetEntryTextUTF8(entry, GetEntryTextUTF8(original, 255));
        sEntries.SetID(entry, i);
        if (sEntries.IsChecked(original))
            sEntries.Check(entry, 1);
    }
    sADMItem.Enable(destination, 1);
}

int32_t ListCountEntries(jovADMList* list)
{
    return sLists.NumberOfEntries(list);
}

int32_t GetPopupEntryCount(wxControl* item)
{
    return ListCountEntries(ListOf(item));
}

void ListRemoveAllEntries(jovADMList* list)
{
    // Going from the last entry down keeps the remaining indexes valid while entries are removed.
    for (int32_t i = sLists.NumberOfEntries(list); i-- > 0;)
        sLists.RemoveEntry(list, i);
}

void ClearPopupEntries(wxControl* item)
{
    ListRemoveAllEntries(ListOf(item));
    sADMItem.Enable(item, 1);
}

namespace {

// One entry per record after the existing ones; the entry that gets index 0 is
// selected.
template <class Record, class Place>
void AppendRecords(wxControl* item, const std::vector<Record>& records, Place place)
{
    jovADMList* list = ListOf(item);
    for (const Record& record : records) {
        // Counted anew for each record, so a failed insert leaves no gap. The place callback must
        // insert at this index and add at most one entry.
        const int32_t index = sLists.NumberOfEntries(list);
        place(list, index, record);
        if (index == 0)
            if (jovADMEntry* first = sLists.IndexEntry(list, 0))
                sEntries.Select(first, 1);
    }
    sADMItem.Enable(item, 1);
}

// Cuts the raw name before marks are added, so a 300-byte name is reduced to 255 bytes however
// MarkedText changes it.
std::string NameField(const std::string& name)
{
    return name.substr(0, std::min<size_t>(name.size(), 255));
}

} // namespace

void AppendPopupEntriesFromChannels(wxControl* item, const std::vector<PopupChannelRecord>& channels)
{
    AppendRecords(item, channels, [item](jovADMList* list, int32_t index, const PopupChannelRecord& record) {
        // ListInsertEntryText passes its text through UnmarkedText, so a raw name goes through
        // MarkedText first. Channel names are not cut to 255 bytes.
        ListInsertEntryText(list, PluginOf(item), MarkedText(record.name).c_str(), index, nullptr, 0);
    });
}

void AppendPopupEntriesFromEntryRecords(wxControl* item, const std::vector<PopupEntryRecord>& entries)
{
    AppendRecords(item, entries, [item](jovADMList* list, int32_t index, const PopupEntryRecord& record) {
        ListInsertEntryText(list, PluginOf(item), MarkedText(NameField(record.name)).c_str(), index, nullptr,
                            0);
    });
}

void AppendPopupEntriesWithStates(wxControl* item, const std::vector<PopupEntryRecord>& entries)
{
    AppendRecords(item, entries, [item](jovADMList* list, int32_t index, const PopupEntryRecord& record) {
        // alwaysEnabled overrides the state: with it set, -4 gives an ordinary enabled entry and
        // -1 an enabled one. Without it, -4 gives a separator and -1 a disabled entry.
        if (!record.alwaysEnabled && record.state == -4) {
            ListInsertSeparator(list, index);
            return;
        }
        ListInsertEntryText(list, PluginOf(item), MarkedText(NameField(record.name)).c_str(), index, nullptr,
                            0);
        if (jovADMEntry* entry = sLists.IndexEntry(list, index))
            sEntries.Enable(entry, record.alwaysEnabled || record.state != -1 ? 1 : 0);
    });
}

void FillCornerDirectionsPopup(wxControl* item)
{
    FillFromLists(item, {kStringCornerDirections, kStringCornerDirections + 1, kStringCornerDirections + 2,
                         kStringCornerDirections + 3});
}

void FillBlendModesPopup(wxControl* item)
{
    FillFromLists(item, {kStringBlendModes, kStringBlendModes + 1});
}

// The entries are appended, so an entry's index equals its unit number only when the popup was
// empty before.
void FillUnitsPopup(wxControl* item, int32_t withRepeats)
{
    if (withRepeats == 1)
        FillFromLists(item, {kStringUnits, kStringUnits + 1, kStringUnits + 2, kStringUnits + 3,
                             kStringUnits + 4, kStringUnits + 5, kStringUnits + 6});
    else
        FillFromLists(item, {kStringUnits, kStringUnits + 1, kStringUnits + 2, kStringUnits + 3,
                             kStringUnits + 4, kStringUnits + 5});
}

void FillResolutionUnitsPopup(wxControl* item)
{
    FillFromLists(item, {kStringResolutionUnits, kStringResolutionUnits + 1});
}

bool RemovePopupEntry(wxControl* item, int32_t index)
{
    jovADMList* list = ListOf(item);
    // Here -1 means the last existing entry, not the place after it: 3 in a list of 4. In an empty
    // list it stays -1 and the range check stops the removal. The result is true even when nothing
    // was removed.
    const int32_t place = index == -1 ? sLists.NumberOfEntries(list) - 1 : index;
    if (place >= 0 && place < sLists.NumberOfEntries(list))
        sLists.RemoveEntry(list, place);
    return true;
}

bool RemovePopupEntryByText(wxControl* item, const char* text)
{
    jovADMList* list = ListOf(item);
    // The text is unmarked and then marked again, so the search uses one form whether or not the
    // caller's text had marks.
    jovADMEntry* entry = sLists.FindEntry(list, MarkedText(UnmarkedText(text)).c_str());
    if (!entry)
        return false;
    // The position is asked from the entry rather than taken from its id, since ids are not
    // renumbered when entries are removed.
    sLists.RemoveEntry(list, sEntries.GetIndex(entry));
    return true;
}

// -1 has no special meaning here. An index out of range leaves the selection alone, and the result
// is still true.
bool SelectPopupEntry(wxControl* item, int32_t index)
{
    jovADMList* list = ListOf(item);
    if (index >= 0 && index < sLists.NumberOfEntries(list))
        sEntries.Select(sLists.IndexEntry(list, index), 1);
    return true;
}

// Unlike selection by index, this returns false when no entry matches, and the selection then
// stays as it was.
bool SelectPopupEntryByText(wxControl* item, const char* text)
{
    jovADMEntry* entry = sLists.FindEntry(ListOf(item), MarkedText(UnmarkedText(text)).c_str());
    if (!entry)
        return false;
    sEntries.Select(entry, 1);
    return true;
}

// The picture comes from the plug-in passed in, which need not be the item's own. An index out of
// range, -1 included, changes nothing.
void SetPopupEntryPicture(wxControl* item, int32_t index, SPPlugin* plugin, int32_t pictureID, float scaleX,
                          float scaleY)
{
    jovADMList* list = ListOf(item);
    if (index >= 0 && index < sLists.NumberOfEntries(list))
        sEntries.SetPictureID(sLists.IndexEntry(list, index), plugin, pictureID, scaleX, scaleY);
}
