#pragma once
// Filling and editing the entry lists of popup items and dialog lists. An index
// of -1 means the end of the list; entry ids are set to the entry's index. Every
// insert into a popup enables it, except a separator, which disables it.

#include <cstdint>
#include <string>
#include <vector>

class jovADMList;
class wxControl;
struct SPPlugin;

// Modifier flags of shortcut texts: Ctrl, Alt, Shift.
constexpr int32_t kShortcutCtrl = 0x40;
constexpr int32_t kShortcutAlt = 0x80;
constexpr int32_t kShortcutShift = 0x20;

// "Ctrl+Alt+Shift+" (as the flags ask, in that order, in the plug-in's words)
// followed by the key text, then " - " and the text; the text alone when that
// prefix is empty.
std::string MakeShortcutText(SPPlugin* plugin, const std::string& text, const char* keyText, int32_t flags);

int32_t ListInsertEntryText(jovADMList* list, SPPlugin* plugin, const char* text, int32_t index,
                            const char* keyText, int32_t flags);
int32_t AppendPopupEntryText(wxControl* item, const char* text, int32_t index, const char* keyText,
                             int32_t flags);
int32_t ListInsertSeparator(jovADMList* list, int32_t index);
int32_t InsertPopupSeparator(wxControl* item, int32_t index);
int32_t ListInsertEntryFromResource(jovADMList* list, SPPlugin* plugin, int32_t stringID, int32_t index,
                                    const char* keyText, int32_t flags);
int32_t InsertPopupEntryFromResource(wxControl* item, int32_t stringID, int32_t index, const char* keyText,
                                     int32_t flags);
// last - first + 1 entries from the index on; a string "-" becomes a separator.
// The last index used.
int32_t ListInsertEntriesFromStrings(jovADMList* list, SPPlugin* plugin, int32_t firstID, int32_t lastID,
                                     int32_t index);
int32_t InsertPopupEntriesFromStrings(wxControl* item, int32_t firstID, int32_t lastID, int32_t index);
void CopyPopupEntries(wxControl* destination, wxControl* source);
int32_t ListCountEntries(jovADMList* list);
int32_t GetPopupEntryCount(wxControl* item);
void ListRemoveAllEntries(jovADMList* list);
void ClearPopupEntries(wxControl* item);

// The leading fields of the records the bulk fillers read.
struct PopupChannelRecord
{
    std::string name;
};
struct PopupEntryRecord
{
    std::string name; // at most 255 bytes are used
    bool alwaysEnabled = false;
    int32_t state = 0; // -4 separator, -1 disabled, anything else enabled
};
void AppendPopupEntriesFromChannels(wxControl* item, const std::vector<PopupChannelRecord>& channels);
void AppendPopupEntriesFromEntryRecords(wxControl* item, const std::vector<PopupEntryRecord>& entries);
void AppendPopupEntriesWithStates(wxControl* item, const std::vector<PopupEntryRecord>& entries);

void FillCornerDirectionsPopup(wxControl* item);
void FillBlendModesPopup(wxControl* item);
// Units 0 to 5, and repeats as a seventh entry when withRepeats is 1.
void FillUnitsPopup(wxControl* item, int32_t withRepeats);
void FillResolutionUnitsPopup(wxControl* item);

bool RemovePopupEntry(wxControl* item, int32_t index);
bool RemovePopupEntryByText(wxControl* item, const char* text);
bool SelectPopupEntry(wxControl* item, int32_t index);
bool SelectPopupEntryByText(wxControl* item, const char* text);
void SetPopupEntryPicture(wxControl* item, int32_t index, SPPlugin* plugin, int32_t pictureID, float scaleX,
                          float scaleY);
