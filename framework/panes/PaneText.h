#pragma once
// Texts between the panes and the dialog manager. The dialog manager hands texts
// out marked as UTF-8 (EF BB BF first) and reads unmarked texts as Latin-1, so the
// panes hold plain UTF-8 and mark what they hand in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class jovADMEntry;
class wxControl;
struct SPPlugin;

// The text without its leading UTF-8 mark.
std::string UnmarkedText(const char* text);
// EF BB BF followed by the text.
std::string MarkedText(std::string_view text);
// The item's text (read into a buffer of that many bytes), unmarked.
std::string GetItemTextUTF8(wxControl* item, int32_t bufferSize = 256);
void SetItemTextUTF8(wxControl* item, std::string_view text);
std::string GetEntryTextUTF8(jovADMEntry* entry, int32_t bufferSize = 256);
void SetEntryTextUTF8(jovADMEntry* entry, std::string_view text);
// The plug-in string of that number (list id L, entry 1), unmarked.
std::string GetPluginString(SPPlugin* plugin, int32_t number, int32_t bufferSize = 256);
// The byte offsets at which the text's characters (code points) begin, and the
// text's size at the end: element k is the length of the first k characters.
std::vector<size_t> CharacterOffsets(std::string_view text);
