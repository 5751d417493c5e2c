/*
 * Gathers ink schemes from a folder tree into one process-wide list and looks them up by name; a
 * separate function flattens a single scheme into a fixed-size record. LoadFolder hands Walk a
 * callback, and Walk calls it with the path of a suitable file, which is then parsed and appended.
 * The callback takes the list's mutex per file, not for the whole walk, so a lookup from another
 * thread may see a partly filled list. Loading appends without dropping what is there, so Clear
 * must come first when the list is to be replaced. FillInkSchemeInfo works on the caller's scheme
 * and needs no lock.
 */
#include "support/color/InkSchemeList.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "support/color/ColorText.h"
#include "support/color/jovColorDLL.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace tvrk::color {

namespace {

// Scheme files are a few kilobytes; a larger file is no scheme.
constexpr std::uintmax_t kMaxSchemeFileBytes = 16u << 20;

// The extension comes with its dot. A file named just ".xml" has no extension by the library's
// rules and is not taken.
bool HasXmlExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    return SameNoCase(extension, ".xml");
}

// The text as a whole integer (spaces around allowed).
bool ParseInt(std::string text, long& out)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, last - first + 1);
    // std::from_chars reads a minus sign but refuses a plus, so "+12" has to lose its sign to be
    // read as 12.
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The second test refuses trailing characters: for "12a" parsing stops at the "a" with 12
    // already in out, so out counts only when the answer is true. A number too large for long
    // fails through ec.
    return ec == std::errc() && ptr == end;
}

// Only the record's own values count: a default is no value of the scheme file.
long IntValue(const NColorBaseXML& record, const char* key, long absent)
{
    NString text;
    long value = 0;
    if (!record.HasOwnKey(key) || !record.GetString(key, text))
        return absent;
    return ParseInt(text.GetUtf8(), value) ? value : 0;
}

std::string TextValue(const NColorBaseXML& record, const char* key)
{
    NString text;
    return record.HasOwnKey(key) && record.GetString(key, text) ? text.GetUtf8() : std::string();
}

// The folders walked so far, by device and inode.
using Visited = std::vector<std::pair<dev_t, ino_t>>;

// The same visited list goes down through the whole recursion. Identity comes from stat, which
// follows links, so a folder reached by a second path answers 0 at once.
int Walk(const std::filesystem::path& folder, Visited& visited,
         const std::function<void(const std::string&)>& file)
{
    struct stat info
    {
    };
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
    if (std::find(visited.begin(), visited.end(), identity) != visited.end())
        return 0;
    // Recorded before the entries are read; otherwise a link back to a folder still being walked
    // would recurse without end.
    visited.push_back(identity);
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return -1;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return -1;
        const std::filesystem::path entry = it->path();
        std::error_code kindError;
        if (std::filesystem::is_directory(entry, kindError)) {
            // A failing subfolder ends the whole walk, not just its own branch.
            if (Walk(entry, visited, file) != 0)
                return -1;
        } else if (std::filesystem::is_regular_file(entry, kindError) && HasXmlExtension(entry)) {
            std::error_code sizeError;
            const auto bytes = std::filesystem::file_size(entry, sizeError);
            // A file whose size can't be read, or that is over the limit, is skipped without
            // failing the walk.
            if (!sizeError && bytes <= kMaxSchemeFileBytes)
                file(entry.string());
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop is left and the
    // error shows up here.
    return error ? -1 : 0;
}

} // namespace

InkSchemeList& InkSchemeList::Get()
{
    static InkSchemeList list;
    return list;
}

void InkSchemeList::Clear()
{
    NAutoMutexLock lock(m_mutex);
    m_schemes.clear();
}

int InkSchemeList::LoadFolder(const std::string& folder, int options)
{
    if (folder.empty())
        return 0;
    Visited visited;
    return Walk(folder, visited, [&](const std::string& file) {
        NAutoMutexLock lock(m_mutex);
        try {
            auto scheme = std::make_unique<NInkScheme>(NPath(NString(file, NString::kEncodingUTF8)),
                                                       static_cast<unsigned>(options));
            if (scheme->HasRecord())
                m_schemes.push_back(std::move(scheme));
        } catch (...) {
            // A file that yields no scheme is passed over, told.
            tvrk::TellCurrentFailure(("ink scheme \"" + file + "\"").c_str());
        }
    });
}

NInkScheme* InkSchemeList::CopyByName(const std::string& name)
{
    NAutoMutexLock lock(m_mutex);
    const NString wanted(name, NString::kEncodingUTF8);
    // The order is that of loading, so among schemes with one name the earliest loaded wins. The
    // copy is made under the lock, so Clear on another thread can't free the source meanwhile; the
    // caller owns the copy.
    for (const auto& scheme : m_schemes) {
        NString own;
        if (scheme->GetString("Name", own) &&
            wanted.CompareNoCase(own.GetUtf8(), NString::kEncodingUTF8) == 0)
            return new NInkScheme(*scheme);
    }
    return nullptr;
}

int FillInkSchemeInfo(const NInkScheme& scheme, InkSchemeInfo& info)
{
    // The count grows only after an ink is complete, so after a -1 it still covers just the
    // finished inks.
    info.inkCount = 0;
    info.space = static_cast<int16_t>(IntValue(scheme, "Space", 0));
    for (auto it = scheme.InksBegin(); it != scheme.InksEnd(); ++it) {
        // The record holds 32 inks; further inks are left out.
        if (info.inkCount >= 32)
            break;
        const NInkColor& ink = **it;
        const int i = info.inkCount;
        info.id[i] = static_cast<uint8_t>(IntValue(ink, "ID", 0));
        CopyCut(TextValue(ink, "ShortName"), info.shortName[i], sizeof info.shortName[i]);
        CopyCut(TextValue(ink, "LongName"), info.longName[i], sizeof info.longName[i]);
        std::memset(info.rgb[i], 0, sizeof info.rgb[i]);
        const std::string rgb = TextValue(ink, "RGB");
        size_t start = 0;
        // For "255,128,0" the commas at 3 and 7 cut out "255", "128" and "0"; the fourth byte
        // keeps its 0. An empty part, as in "1,2," or a missing "RGB", fails the whole call.
        for (size_t part = 0;; ++part) {
            const size_t comma = rgb.find(',', start);
            long value = 0;
            if (!ParseInt(rgb.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                          value))
                return -1;
            // Parts past the fourth have no room in the record.
            if (part < sizeof info.rgb[i])
                info.rgb[i][part] = static_cast<uint8_t>(value);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        info.chromuxPosition[i] = static_cast<uint8_t>(IntValue(ink, "ChromuxPosition", 255));
        ++info.inkCount;
    }
    return 0;
}

} // namespace tvrk::color
