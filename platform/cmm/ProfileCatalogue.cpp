/*
 * Keeps a list of the ICC profiles found in the profile folders and opens the one a caller
 * searches for. Folder paths come from the environment, the user's data folder and a system path;
 * each folder is walked for files with the ICC signature, and Refresh turns them into entries.
 * Find runs over those entries, opens the first match and rescans at most once. LoadList and
 * SaveList exchange the same entries with an XML file. The entries and the flag that they are
 * known are shared under one mutex.
 */
#include "platform/cmm/ProfileCatalogue.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/UserFolders.h"
#include "platform/base/Utf.h"
#include "platform/cmm/TextUtil.h"
#include "platform/cmm/jovCMM.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/SAX/AttributesImpl.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/XML/XMLWriter.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace jovcmm {

namespace {

// Follows symbolic links and accepts only regular files; size and modified stay untouched on
// failure. The time is kept in whole seconds, the unit the list file stores.
bool StatFile(const std::string& path, int64_t& size, int64_t& modified)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<int64_t>(st.st_size);
    modified = static_cast<int64_t>(st.st_mtim.tv_sec);
    return true;
}

bool LooksLikeProfile(const std::string& path)
{
    // The signature sits at bytes 36 to 39, so the first 40 bytes decide and a shorter file fails
    // the read. This is a quick sieve; ProfileData::FromFile makes the fuller checks.
    std::ifstream in(path, std::ios::binary);
    char header[40];
    return in.read(header, sizeof header) && header[36] == 'a' && header[37] == 'c' && header[38] == 's' &&
           header[39] == 'p';
}

// XML carries UTF-8 text without control characters (other than tab and line ends)
// and without the noncharacters U+FFFE and U+FFFF.
bool XmlCarries(const std::string& text)
{
    if (!tvrk::base::Utf::IsValidUtf8(text) || text.find("\xEF\xBF\xBE") != std::string::npos ||
        text.find("\xEF\xBF\xBF") != std::string::npos)
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
}

// The text as a whole number the field can hold: a larger one would be kept as another
// value (a size beyond 63 bits as a negative one, which the list then writes and can no
// longer read).
template <typename Number> bool ParseUnsigned(const std::string& text, Number& value)
{
    // strtoull turns an empty text into 0 with its end at the terminator, which would pass for a
    // number below.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an older error would be mistaken
    // for one.
    errno = 0;
    // Base 0 lets the prefix pick the radix: SaveList writes a space as 0x10, read as 16, and a
    // size as plain decimal such as 1024.
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // The whole text must be used up, so "12k" fails at the k. A leading minus is refused because
    // strtoull would wrap "-1" to its largest value.
    if (errno != 0 || !end || *end != '\0' || text[0] == '-' ||
        parsed > static_cast<unsigned long long>(std::numeric_limits<Number>::max()))
        return false;
    value = static_cast<Number>(parsed);
    return true;
}

} // namespace

// The path returned need not exist, and folder is unchanged on failure. An empty environment
// variable counts as unset.
int ProfileCatalogue::Folder(int kind, std::string& folder)
{
    const char* env = std::getenv("TVRK_ICC_PATH");
    const bool hasEnv = env && *env;
    auto user = [&folder]() -> int {
        const std::string data = tvrk::base::UserFolderPath(tvrk::base::UserFolder::kData);
        if (data.empty())
            return static_cast<int>(kJovCMMFolderErr);
        folder = data + "/color/icc";
        return kJovCMMNoErr;
    };
    switch (kind) {
    case kJovCMMFolderInstall:
        if (hasEnv) {
            folder = env;
            return kJovCMMNoErr;
        }
        return user();
    case kJovCMMFolderEnvironment:
        if (!hasEnv)
            return kJovCMMFolderErr;
        folder = env;
        return kJovCMMNoErr;
    case kJovCMMFolderUser:
        return user();
    case kJovCMMFolderSystem:
        folder = "/usr/share/color/icc";
        return kJovCMMNoErr;
    default:
        return kJovCMMParamErr;
    }
}

std::vector<std::string> ProfileCatalogue::SearchFolders()
{
    std::vector<std::string> folders;
    // The order sets precedence: after a scan, a match in the environment folder comes before one
    // in the system folder.
    for (int kind : {kJovCMMFolderEnvironment, kJovCMMFolderUser, kJovCMMFolderSystem}) {
        std::string folder;
        std::error_code ec;
        // A folder reached twice, as when the variable names the user folder, is listed once; the
        // comparison is by text.
        if (Folder(kind, folder) == kJovCMMNoErr && fs::is_directory(folder, ec) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> ProfileCatalogue::ProfileFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code forms keep the walk from throwing: a folder that cannot be opened gives an
    // empty result, and an error midway ends the walk with the files found so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && LooksLikeProfile(it->path().string()))
            files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes the order, and with it Find's first match,
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// The caller must hold m_mutex; locking it here again would deadlock, as std::mutex is not
// recursive. Scanned entries come first, folder by folder, and those kept from outside follow in
// path order, because old is a map.
void ProfileCatalogue::Refresh()
{
    std::map<std::string, CatalogueEntry> old;
    for (auto& e : m_entries)
        old.emplace(e.path, std::move(e));
    std::vector<CatalogueEntry> fresh;
    std::vector<std::string> seen;
    for (const std::string& folder : SearchFolders()) {
        for (const std::string& file : ProfileFiles(folder)) {
            // One search folder may lie inside another, which would list its files twice; the
            // first place wins.
            if (std::find(seen.begin(), seen.end(), file) != seen.end())
                continue;
            // Noted before the checks that may skip the file, so that one which no longer opens as
            // a profile is not taken back from old by the last loop.
            seen.push_back(file);
            CatalogueEntry entry;
            if (!StatFile(file, entry.size, entry.modified))
                continue;
            auto it = old.find(file);
            // With size and time unchanged the old entry is reused, which saves opening the
            // profile and computing its checksum.
            if (it != old.end() && it->second.size == entry.size && it->second.modified == entry.modified) {
                fresh.push_back(it->second);
                old.erase(it);
                continue;
            }
            auto data = ProfileData::FromFile(file);
            if (!data)
                continue;
            entry.path = file;
            entry.description = data->Description();
            entry.checksum = data->Checksum();
            entry.classBit = data->ClassBit();
            entry.spaceBit = data->SpaceBit();
            fresh.push_back(std::move(entry));
        }
    }
    // Entries of a list file outside the folders stay while their file does.
    for (auto& [path, entry] : old) {
        int64_t size = 0, modified = 0;
        // The recorded size and time are kept, not the ones just read; Find's checksum test
        // settles whether the content still matches.
        if (std::find(seen.begin(), seen.end(), path) == seen.end() && StatFile(path, size, modified))
            fresh.push_back(std::move(entry));
    }
    m_entries = std::move(fresh);
    m_known = true;
}

// The recorded bits and the test are tried first, so only a matching entry's file is opened. The
// test runs with m_mutex held and must not call back into Find, Entries, LoadList or SaveList.
std::shared_ptr<const ProfileData>
ProfileCatalogue::Find(const std::function<bool(const CatalogueEntry&)>& test, uint32_t search,
                       std::string* path)
{
    const SearchFilter filter(search);
    std::lock_guard lock(m_mutex);
    bool refreshed = false;
    if (!m_known) {
        Refresh();
        // A scan made just now counts as the one rescan, so a miss after it is final.
        refreshed = true;
    }
    for (;;) {
        for (size_t i = 0; i < m_entries.size();) {
            const CatalogueEntry& e = m_entries[i];
            if (!filter.Passes(e.classBit, e.spaceBit) || !test(e)) {
                ++i;
                continue;
            }
            auto data = ProfileData::FromFile(e.path);
            // The test judged the recorded entry, so the opened file must have the content that
            // entry describes.
            if (data && data->Checksum() == e.checksum) {
                if (path)
                    *path = e.path;
                return data;
            }
            // i stays, since the next entry moves into this place. Without the old entry, a
            // Refresh that follows reads the file anew instead of reusing the stale record.
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i)); // gone or changed
        }
        if (refreshed)
            return nullptr;
        // Profiles may have been installed since the last scan or list load, so the folders are
        // read again and the search starts over.
        Refresh();
        refreshed = true;
    }
}

std::vector<CatalogueEntry> ProfileCatalogue::Entries()
{
    std::lock_guard lock(m_mutex);
    if (!m_known)
        Refresh();
    // A copy, so the caller can walk it without the lock while another thread rescans.
    return m_entries;
}

int ProfileCatalogue::LoadList(const std::string& path)
{
    std::vector<CatalogueEntry> entries;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return kJovCMMErr;
        Poco::XML::InputSource source(in);
        Poco::XML::DOMParser parser;
        Poco::AutoPtr<Poco::XML::Document> doc = parser.parse(&source);
        Poco::XML::Element* root = doc->documentElement();
        if (!root || root->tagName() != "ProfileList")
            return kJovCMMErr;
        // Matches Profile elements at any depth below the root. The caller owns the returned list,
        // hence the AutoPtr.
        Poco::AutoPtr<Poco::XML::NodeList> nodes = root->getElementsByTagName("Profile");
        for (unsigned long i = 0; i < nodes->length(); ++i) {
            auto* el = static_cast<Poco::XML::Element*>(nodes->item(i));
            CatalogueEntry e;
            e.path = el->getAttribute("path");
            e.description = el->getAttribute("description");
            // A missing attribute reads as an empty string, which is refused for the path and the
            // numbers but accepted for the description. One bad entry refuses the whole file.
            if (e.path.empty() || !ParseUnsigned(el->getAttribute("checksum"), e.checksum) ||
                !ParseUnsigned(el->getAttribute("class"), e.classBit) ||
                !ParseUnsigned(el->getAttribute("space"), e.spaceBit) ||
                !ParseUnsigned(el->getAttribute("size"), e.size) ||
                !ParseUnsigned(el->getAttribute("modified"), e.modified))
                return kJovCMMErr;
            entries.push_back(std::move(e));
        }
    } catch (...) {        // the C face answers its code: a broken file leaves the catalogue as it was
        return kJovCMMErr; // a broken file leaves the catalogue as it was
    }
    std::lock_guard lock(m_mutex);
    m_entries = std::move(entries);
    // Keeps the first Find or Entries from scanning over the loaded list. The paths are not
    // checked until Find opens them.
    m_known = true;
    return kJovCMMNoErr;
}

int ProfileCatalogue::SaveList(const std::string& path)
{
    if (path.empty())
        return kJovCMMParamErr;
    std::vector<CatalogueEntry> entries;
    {
        // Held for the rescan and the copy only, so that building the XML and writing the file do
        // not block searches.
        std::lock_guard lock(m_mutex);
        Refresh(); // the list written reflects the folders as they are now
        entries = m_entries;
    }
    std::ostringstream xml;
    try {
        Poco::XML::XMLWriter writer(xml, Poco::XML::XMLWriter::WRITE_XML_DECLARATION |
                                             Poco::XML::XMLWriter::PRETTY_PRINT);
        writer.setNewLine("\n");
        writer.startDocument();
        Poco::XML::AttributesImpl rootAttributes;
        rootAttributes.addAttribute("", "", "version", "CDATA", "1");
        writer.startElement("", "", "ProfileList", rootAttributes);
        for (const CatalogueEntry& e : entries) {
            // An entry the list cannot hold is left to the scan, which finds it again.
            if (!XmlCarries(e.path) || !XmlCarries(e.description))
                continue;
            Poco::XML::AttributesImpl a;
            a.addAttribute("", "", "path", "CDATA", e.path);
            a.addAttribute("", "", "description", "CDATA", e.description);
            a.addAttribute("", "", "checksum", "CDATA", std::to_string(e.checksum));
            char hex[16];
            // The 0x prefix is what lets ParseUnsigned read the value back as hexadecimal. Prefix,
            // eight digits and terminator take 11 of the 16 characters.
            std::snprintf(hex, sizeof hex, "0x%08X", e.classBit);
            a.addAttribute("", "", "class", "CDATA", hex);
            std::snprintf(hex, sizeof hex, "0x%02X", e.spaceBit);
            a.addAttribute("", "", "space", "CDATA", hex);
            a.addAttribute("", "", "size", "CDATA", std::to_string(e.size));
            a.addAttribute("", "", "modified", "CDATA", std::to_string(e.modified));
            writer.emptyElement("", "", "Profile", a);
        }
        writer.endElement("", "", "ProfileList");
        writer.endDocument();
    } catch (...) { // the C face answers its code; the list file is left as it was
        return kJovCMMErr;
    }
    const std::string text = xml.str();

    // Written beside the target and renamed over it only when complete, so that a
    // failed write never leaves a half-written list in place of a good one.
    std::error_code ec;
    const fs::path target(path);
    // A bare file name has no parent, and there is nothing to create for it.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    try {
        tvrk::base::AtomicFile::Write(path, std::string_view(text));
    } catch (const std::system_error&) {
        return kJovCMMIOErr;
    }
    return kJovCMMNoErr;
}

} // namespace jovcmm
