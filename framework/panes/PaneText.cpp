/*
 * Moves texts between plain UTF-8 strings and the dialog manager's marked buffers. The readers
 * fill a zeroed buffer and strip the mark through UnmarkedText, the setters add it through
 * MarkedText, so callers pass and receive plain text.
 */
#include "framework/panes/PaneText.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "platform/base/Utf.h"

#include <cstring>
#include <vector>

namespace {
constexpr char kMark[] = "\xEF\xBB\xBF";
}

std::string UnmarkedText(const char* text)
{
    return text ? std::string(tvrk::base::Utf::Unmarked(text)) : std::string();
}

std::string MarkedText(std::string_view text)
{
    std::string marked(kMark);
    marked.append(text);
    return marked;
}

std::string GetItemTextUTF8(wxControl* item, int32_t bufferSize)
{
    // One zero byte more than the manager is told of, so the text is terminated even if all
    // bufferSize bytes are filled.
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, '\0');
    sADMItem.GetText(item, buffer.data(), bufferSize);
    return UnmarkedText(buffer.data());
}

void SetItemTextUTF8(wxControl* item, std::string_view text)
{
    sADMItem.SetText(item, MarkedText(text).c_str());
}

std::string GetEntryTextUTF8(jovADMEntry* entry, int32_t bufferSize)
{
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, '\0');
    jovADMEntrySuite().GetText(entry, buffer.data(), bufferSize);
    return UnmarkedText(buffer.data());
}

void SetEntryTextUTF8(jovADMEntry* entry, std::string_view text)
{
    jovADMEntrySuite().SetText(entry, MarkedText(text).c_str());
}

std::string GetPluginString(SPPlugin* plugin, int32_t number, int32_t bufferSize)
{
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, '\0');
    sADMBasic.GetIndexString(plugin, number, 1, buffer.data(), bufferSize);
    return UnmarkedText(buffer.data());
}

std::vector<size_t> CharacterOffsets(std::string_view text)
{
    std::vector<size_t> offsets;
    // Bytes of the form 10xxxxxx continue a character and are skipped. "aé" is 61 C3 A9 and gives
    // 0, 1, 3; an empty text gives just 0.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            offsets.push_back(i);
    offsets.push_back(text.size());
    return offsets;
}
