#pragma once
// The title popup of a library view: "Ninguna", then the open shared libraries with the
// world picture, then the user's own libraries, each under its base name. Choosing an
// entry broadcasts 17202 with that library's ID (0 for "Ninguna" and the separators).
// The panel's 17217 (opened) and 17219 (about to close) keep the lists, 17218 selects
// the library a view now shows.
//
// Libraries are told apart by their ID, not by name: two libraries of the same base name
// in different folders are both listed, and closing or showing one never touches the
// other.

#include "framework/panes/PopupPane.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CColorLibraryViewData;
struct SPPlugin;

class ColorLibraryTitlePopupPane : public PopupPane
{
public:
    static constexpr int32_t kChosen = 17202, kOpened = 17217, kShow = 17218, kClosing = 17219;
    static constexpr int32_t kNoneText = 16039, kSharedPicture = 18070;
    using Entry = std::pair<uint32_t, std::string>; // library ID, base name

    ColorLibraryTitlePopupPane(wxControl* item, int32_t initialIndex, SPPlugin* plugin);
    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(int32_t index) override;
    // Broadcasts 17202 with the value of the entry (0 outside the list).
    virtual void ReportSelection(int32_t index);
    // Rebuilds the whole list from the two lists; entry 0 is selected afterwards.
    virtual void FillEntries();
    virtual void CopyStateFrom(const ColorLibraryTitlePopupPane& other);

    const std::vector<int32_t>& EntryValues() const { return m_entryValues; }
    const std::vector<Entry>& SharedLibraries() const { return m_shared; }
    const std::vector<Entry>& OwnLibraries() const { return m_own; }

    // The library's file name without its extension.
    static std::string BaseNameOf(const CColorLibraryViewData& library);

private:
    SPPlugin* m_plugin;
    std::vector<int32_t> m_entryValues;
    std::vector<Entry> m_shared;
    std::vector<Entry> m_own;
};
