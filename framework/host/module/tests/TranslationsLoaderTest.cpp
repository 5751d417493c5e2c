// The plug-in's translations loader: "<language>/LC_MESSAGES" before "<language>" below
// the plug-in's catalogue folder, and nothing when no catalogue is there.
#include "framework/host/module/jovFileTranslationsLoader.h"
#include "framework/host/module/tests/TestConfigHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A message catalogue file: the header entry and one translation (little-endian, sorted).
void WriteCatalogue(const fs::path& file, const std::string& text, const std::string& translation)
{
    // The header entry has an empty original, which sorts before any other text. Its charset tells
    // the reader how to decode the translations.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {text, translation}};
    const uint32_t count = static_cast<uint32_t>(entries.size());
    // The file header is seven 4-byte words, 28 bytes, and each table row takes 8. With two
    // entries the translations table starts at 44 and the strings at 60.
    const uint32_t originals = 28, translations = originals + 8 * count;
    uint32_t offset = translations + 8 * count;
    // In order: magic number, revision, entry count, offsets of the two tables, then size and
    // offset of the hash table. Its size is 0, so the file has none.
    std::vector<uint32_t> words = {0x950412de, 0, count, originals, translations, 0, offset};
    std::string strings;
    std::vector<uint32_t> tables[2];
    // Each row holds a length without the closing null, then a file offset. All originals come
    // before all translations: the empty text is at 60, "Shell" at 61 and the header's translation
    // at 67.
    for (int side = 0; side < 2; ++side)
        for (const auto& e : entries) {
            const std::string& s = side == 0 ? e.first : e.second;
            tables[side].push_back(static_cast<uint32_t>(s.size()));
            tables[side].push_back(offset + static_cast<uint32_t>(strings.size()));
            strings += s;
            strings += '\0';
        }
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // Writes the lowest byte first by shifting, so the file comes out the same whatever the
    // machine's byte order.
    for (const auto* list : {&words, &tables[0], &tables[1]})
        for (uint32_t w : *list)
            for (int b = 0; b < 4; ++b)
                out.put(static_cast<char>((w >> (8 * b)) & 0xFF));
    out << strings;
}

// The translation of "Shell" in German through a translations object using the loader.
std::string Translate(const fs::path& prefix, const char* domain)
{
    // A new object per call has no catalogue loaded yet, so a file deleted between two calls is
    // noticed.
    wxTranslations translations;
    translations.SetLoader(new jovFileTranslationsLoader(wxString::FromUTF8(prefix.string())));
    translations.SetLanguage("de");
    // The two fallback texts keep a catalogue that was not found apart from one that lacks the
    // message.
    if (!translations.AddCatalog(domain))
        return "(none)";
    const wxString* text = translations.GetTranslatedString("Shell", domain);
    return text ? text->utf8_string() : "(untranslated)";
}

} // namespace

// Starts with both files and takes them away one at a time, so each result shows the next place in
// the search order. The "other" check runs while locale.mo still exists, which shows that the
// domain picks the file. The "(none)" results also need the toolkit's resources folder to have no
// such German catalogue, because the loader looks there too.
TEST(TranslationsLoader, PluginCataloguesLcMessagesFirst)
{
    const fs::path prefix = fs::path(shelltest::ConfigHome()) / "Shell.pkg" / "locale";
    fs::remove_all(prefix);
    WriteCatalogue(prefix / "de" / "LC_MESSAGES" / "locale.mo", "Shell", "Hülle (LC)");
    WriteCatalogue(prefix / "de" / "locale.mo", "Shell", "Hülle");
    EXPECT_EQ(Translate(prefix, "locale"), "Hülle (LC)");
    fs::remove(prefix / "de" / "LC_MESSAGES" / "locale.mo");
    EXPECT_EQ(Translate(prefix, "locale"), "Hülle");
    EXPECT_EQ(Translate(prefix, "other"), "(none)");
    fs::remove(prefix / "de" / "locale.mo");
    EXPECT_EQ(Translate(prefix, "locale"), "(none)");
    fs::remove_all(prefix);
}
