#pragma once
// A contextual menu of a dialog: a dialog-manager menu list with entries from
// texts or the plug-in's strings. Inserts, enabling and checking add the index
// offset (a signed 16-bit value) to the index they are given; selecting and
// removing use the index as given.

#include <cstdint>

class jovADMList;
class wxDialog;

class StdContextualPopup
{
public:
    explicit StdContextualPopup(wxDialog* dialog);
    StdContextualPopup(const StdContextualPopup&) = delete;
    StdContextualPopup& operator=(const StdContextualPopup&) = delete;
    virtual ~StdContextualPopup();

    virtual void RemoveAllEntries();
    virtual void RemoveEntry(int32_t index);
    virtual bool RemoveEntryByText(const char* text);
    virtual int32_t InsertSeparator(int32_t index);
    virtual int32_t InsertEntry(const char* text, int32_t index, const char* keyText, int32_t flags);
    virtual int32_t InsertEntryFromString(int32_t stringID, int32_t index, const char* keyText,
                                          int32_t flags);
    virtual int32_t InsertEntriesFromStrings(int32_t firstID, int32_t lastID, int32_t index);
    virtual void SelectEntry(int32_t index);
    virtual bool SelectEntryByText(const char* text);
    // The shortcut form of the text in the dialog's plug-in's words, copied into
    // the destination (at most size - 1 bytes, whole characters).
    virtual void MakeShortcutText(char* destination, int32_t size, const char* text, const char* keyText,
                                  int32_t flags);
    virtual jovADMList* GetList();
    // -1 without a dialog or a list; else the chosen entry's answer of the dialog manager.
    virtual int32_t Display(int32_t h, int32_t v);
    virtual void DestroyMenu();
    virtual int32_t GetSelectedIndex();
    // Deactivates the active entry until none is active, asking at most once per
    // entry, so that the walk ends even when an entry stays active.
    virtual void DeactivateAll();
    virtual bool IsAvailable();
    virtual bool EnableEntry(int32_t index);
    virtual bool DisableEntry(int32_t index);
    virtual void CheckEntry(int32_t index);
    virtual void UncheckEntry(int32_t index);
    virtual void SetIndexOffset(int32_t offset);
    virtual int32_t GetIndexOffset();
    virtual int32_t CountEntries();

private:
    int32_t PlaceOf(int32_t index);

    jovADMList* m_list = nullptr;
    wxDialog* m_dialog = nullptr;
    int32_t m_indexOffset = 0;
};
