/*
 * Fills a popup with ink sets or profiles and reads its entries back. PopupTexts first builds the
 * whole content as a vector in which an empty string stands for a separator, and
 * FillInksetOrProfilePopup inserts it in the same order. A position in the vector is therefore
 * also the index in the list, and the selection depends on that. The overload for a control
 * fetches its list, delegates and enables the popup.
 */
#include "plugins/colorations/dialogs/InksetProfilePopup.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NInkSchemeFolder.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/library/LibraryColorManagement.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWorkingProfileText = 16205;

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

// A built-in profile stands in the lists under an alias ("@sRGB") instead of a file path.
bool IsBuiltIn(const TProfileEntry& entry)
{
    return !entry.m_path.empty() && entry.m_path[0] == '@';
}

// The entries the popup gets, in order; an empty text is a separator.
std::vector<std::string> PopupTexts(SPPlugin* plugin, int32_t spaceWord)
{
    std::vector<std::string> texts;
    // The flag picks the branch and the remaining bits the type: 0x4002 lists ink sets for type 2,
    // plain 2 lists profiles.
    const int32_t type = spaceWord & ~kInksetSpaceFlag;
    if ((spaceWord & kInksetSpaceFlag) != 0) {
        const std::string generic = GenericInksetName(type);
        if (!generic.empty())
            texts.push_back(generic);
        NInkSchemeFolder* folder = NInkSchemeFolder::GetGlobal();
        // Returning before the separator is added keeps it from ending a list that has no schemes.
        if (folder == nullptr || folder->GetCount() == 0)
            return texts;
        texts.emplace_back();
        // Schemes store their input space in another numbering than the colour type, so the type
        // is converted once before comparing.
        const int32_t space = ColorModeToSpace(type);
        for (const auto& scheme : *folder) {
            if (!scheme || scheme->GetChromuxCfg().GetInputColorspace() != space)
                continue;
            NString name;
            scheme->GetString("Name", name);
            const std::string text = Utf8(name);
            // An empty name must be skipped, since it would be inserted as a separator.
            if (text.empty() || text == kGenericRGBInkset || text == kGenericCMYKInkset)
                continue;
            texts.push_back(text);
        }
        return texts;
    }
    texts.push_back(WorkingProfileEntryText(plugin, static_cast<int16_t>(type)));
    const int32_t list = ProfileListOfColorType(type);
    // A type without a profile list gets the working-profile entry alone.
    if (list == 0)
        return texts;
    const std::vector<TProfileEntry> entries = CStProfileList::GetList(list);
    // The same list is walked twice, built-in profiles first. The separator is added only when a
    // pass meets its first usable entry, so an empty group leaves no trace.
    for (const bool builtIn : {true, false}) {
        bool first = true;
        for (const TProfileEntry& entry : entries) {
            if (IsBuiltIn(entry) != builtIn || entry.m_name.empty())
                continue;
            if (first)
                texts.emplace_back();
            first = false;
            texts.push_back(entry.m_name);
        }
    }
    return texts;
}

} // namespace

std::string GenericInksetName(int32_t spaceWord)
{
    switch (spaceWord & ~kInksetSpaceFlag) {
    case 0:
        return kGenericRGBInkset;
    case 2:
        return kGenericCMYKInkset;
    default:
        return {};
    }
}

std::string WorkingProfileEntryText(SPPlugin* plugin, int16_t colorType)
{
    std::string text = GetPluginString(plugin, kWorkingProfileText, 512) + " (";
    if (colorType == 0 || colorType == 2 || colorType == 3) {
        NString working;
        GetWorkingProfileName(colorType, working);
        text += Utf8(working);
    }
    return text + ")";
}

void GetWorkingProfileEntryText(SPPlugin* plugin, int16_t colorType, char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return;
    const std::string text = WorkingProfileEntryText(plugin, colorType);
    // The strict comparison leaves room for the terminator: 15 bytes fit whole into a buffer of
    // 16, while 16 bytes are cut.
    if (text.size() < bufferSize) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return;
    }
    const std::string dots = "...";
    // A buffer of 1 to 3 bytes cannot hold the dots and the terminator, so it gets as many dots as
    // fit: two for size 3, none for size 1.
    if (bufferSize <= dots.size()) {
        std::memcpy(buffer, dots.data(), bufferSize - 1);
        buffer[bufferSize - 1] = '\0';
        return;
    }
    // For a buffer of 16 at most 16 - 1 - 3 = 12 bytes of text are kept, fewer if a character
    // would be split; the dots and the terminator take the other 4.
    const size_t kept = tvrk::base::Utf::Utf8Cut(text, bufferSize - 1 - dots.size());
    std::memcpy(buffer, text.data(), kept);
    std::memcpy(buffer + kept, dots.data(), dots.size());
    buffer[kept + dots.size()] = '\0';
}

int32_t FillInksetOrProfilePopup(jovADMList* list, SPPlugin* plugin, int32_t spaceWord,
                                 const NString& current)
{
    if (list == nullptr)
        return 0;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    ListRemoveAllEntries(list);
    const std::vector<std::string> texts = PopupTexts(plugin, spaceWord);
    for (const std::string& text : texts) {
        if (text.empty())
            ListInsertSeparator(list, -1);
        else
            ListInsertEntryText(list, plugin, text.c_str(), -1, nullptr, 0);
    }
    const std::string wanted = Utf8(current);
    int32_t selected = 0;
    // An empty choice counts as found from the start, which also skips the search and leaves entry
    // 0 selected.
    int32_t found = wanted.empty() ? 1 : 0;
    // Separators are passed over but still counted, as they take up an index in the list. The
    // first of several equal names wins.
    for (size_t i = 0; !wanted.empty() && i < texts.size() && found == 0; ++i)
        if (!texts[i].empty() && texts[i] == wanted) {
            selected = static_cast<int32_t>(i);
            found = 1;
        }
    if (jovADMEntry* entry = lists.IndexEntry(list, selected))
        entries.Select(entry, 1);
    return found;
}

int32_t FillInksetOrProfilePopup(wxControl* popup, SPPlugin* plugin, int32_t spaceWord,
                                 const NString& current)
{
    if (popup == nullptr)
        return 0;
    const int32_t found = FillInksetOrProfilePopup(sADMItem.GetList(popup), plugin, spaceWord, current);
    // The popup is enabled whether or not the choice was found, so the user can pick another
    // entry.
    sADMItem.Enable(popup, 1);
    return found;
}

std::string PopupEntryTextAt(wxControl* popup, int32_t index)
{
    jovADMList* list = popup ? sADMItem.GetList(popup) : nullptr;
    if (list == nullptr || index < 0)
        return {};
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    // The index is checked against the current number of entries before the entry is fetched.
    if (index >= lists.NumberOfEntries(list))
        return {};
    jovADMEntry* entry = lists.IndexEntry(list, index);
    if (entry == nullptr || entries.IsSeparator(entry))
        return {};
    return UnmarkedText(GetEntryTextUTF8(entry).c_str());
}
