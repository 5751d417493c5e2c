/*
 * Implements a path as plain text whose structure is worked out afresh on each call. Queries parse
 * the text into a Poco::Path by way of UTF-8 and convert the answer back to the path's own
 * encoding; changing methods mostly make the same round trip through Change, which stores the
 * printed result. Nothing parsed is kept, so whether the last part is a folder or a file rests on
 * a trailing separator in the text. The special folders come from the base library, the XDG
 * user-dirs file, Poco or fixed text, and ReadShellLink reads symbolic links.
 */
#include "libs/utilities/NPath.h"

#include "platform/base/UserFolders.h"

#include <Poco/Path.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kUTF8 = NString::kEncodingUTF8;

// The style is guessed from the text, so Windows-style input still parses.
Poco::Path Parse(const NString& text, Poco::Path::Style style = Poco::Path::PATH_GUESS)
{
    return Poco::Path(text.GetUtf8(), style);
}

NString FromUtf8(const std::string& utf8, int32_t encoding)
{
    NString result(utf8, kUTF8);
    result.ConvertTo(encoding);
    return result;
}

std::string Print(const Poco::Path& path)
{
    return path.toString(Poco::Path::PATH_GUESS);
}

std::string Home()
{
    const std::string home = tvrk::base::HomeFolder();
    return home.empty() ? Poco::Path::home() : home;
}

// A per-user folder by the one rule of the base library; below the home it would fall
// back to when no home is known at all.
std::string UserFolderOr(tvrk::base::UserFolder which, const char* below)
{
    const std::string folder = tvrk::base::UserFolderPath(which);
    return folder.empty() ? Home() + below : folder;
}

// Reads one entry of the XDG user-dirs file ("$HOME/..." or an absolute path).
std::string XdgUserDir(const std::string& key, const std::string& fallbackName)
{
    const std::string configHome = UserFolderOr(tvrk::base::UserFolder::kConfig, "/.config");
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        // Finding the key at position 0 is a prefix test, which skips comments and other keys. A
        // missing file fails the first getline and leads to the fallback.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Replaces the five characters of $HOME: "$HOME/Papers" with home /home/u gives
        // /home/u/Papers. A value that is still not absolute is passed over and the search goes
        // on.
        if (value.rfind("$HOME", 0) == 0)
            value = Home() + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return Home() + "/" + fallbackName;
}

NPath FolderPath(const std::string& utf8)
{
    NPath path(utf8, NString::kEncodingSystem);
    // Ends the text with a separator, so that its last part reads as a folder and not as a file
    // name.
    if (!utf8.empty())
        path.MakeDirectory();
    return path;
}

} // namespace

NPath::NPath() = default;
NPath::NPath(int32_t encoding) : NString(encoding) {}
NPath::NPath(const NString& text) : NString(text) {}
NPath::NPath(const NPath& other) : NString(other) {}
NPath::NPath(const std::string& bytes) : NString(bytes) {}
NPath::NPath(const std::string& bytes, int32_t encoding) : NString(bytes, encoding) {}
NPath::NPath(const char* text) : NString(text) {}
NPath::NPath(const char* text, int32_t encoding) : NString(static_cast<const void*>(text), encoding) {}
NPath::NPath(const unsigned char* pascal) : NString(pascal) {}
NPath::NPath(const unsigned char* pascal, int32_t encoding) : NString(pascal, encoding) {}

NPath::NPath(const NString& folder, const NString& name) : NString(folder)
{
    MakeDirectory();
    Append(name);
}

NPath::NPath(const NString& folder, const std::string& name) : NPath(folder, NString(name)) {}
NPath::NPath(const NString& folder, const std::string& name, int32_t encoding)
    : NPath(folder, NString(name, encoding))
{
}
NPath::NPath(const NString& folder, const char* name) : NPath(folder, NString(name)) {}
NPath::NPath(const NString& folder, const char* name, int32_t encoding)
    : NPath(folder, NString(static_cast<const void*>(name), encoding))
{
}

NPath::~NPath() = default;

NPath& NPath::operator=(const NPath& other)
{
    NString::operator=(other);
    return *this;
}

// ---- special folders -------------------------------------------------------

NPath NPath::GetAppDataFolder()
{
    return FolderPath(UserFolderOr(tvrk::base::UserFolder::kConfig, "/.config"));
}

NPath NPath::GetPreferencesFolder()
{
    return GetAppDataFolder();
}

NPath NPath::GetDocumentsFolder()
{
    return FolderPath(XdgUserDir("XDG_DOCUMENTS_DIR", "Documents"));
}

NPath NPath::GetSharedDocumentsFolder()
{
    return FolderPath(XdgUserDir("XDG_PUBLICSHARE_DIR", "Public"));
}

NPath NPath::GetCommonProgramFilesFolder()
{
    return FolderPath("/usr/local/share");
}

NPath NPath::GetFontsFolder()
{
    return FolderPath(UserFolderOr(tvrk::base::UserFolder::kData, "/.local/share") + "/fonts");
}

NPath NPath::GetDesktopFolder()
{
    return FolderPath(XdgUserDir("XDG_DESKTOP_DIR", "Desktop"));
}

NPath NPath::GetCurrentFolder()
{
    return NPath(Poco::Path::current(), kEncodingSystem);
}

NPath NPath::GetHomeFolder()
{
    return NPath(Poco::Path::home(), kEncodingSystem);
}

NPath NPath::GetTempFolder()
{
    return NPath(Poco::Path::temp(), kEncodingSystem);
}

NPath NPath::GetNullDevice()
{
    return NPath(Poco::Path::null(), kEncodingSystem);
}

char NPath::GetSeparator()
{
    return Poco::Path::separator();
}

char NPath::GetPathListSeparator()
{
    return Poco::Path::pathSeparator();
}

// ---- queries ---------------------------------------------------------------

NString NPath::GetFileName() const
{
    return FromUtf8(Parse(*this).getFileName(), GetEncoding());
}

NString NPath::GetBaseName() const
{
    return FromUtf8(Parse(*this).getBaseName(), GetEncoding());
}

NString NPath::GetExtension() const
{
    return FromUtf8(Parse(*this).getExtension(), GetEncoding());
}

NString NPath::GetDevice() const
{
    return FromUtf8(Parse(*this).getDevice(), GetEncoding());
}

int32_t NPath::GetDepth() const
{
    // Counts folders only: /a/b/c.txt has depth 2.
    return Parse(*this).depth();
}

NString NPath::GetDirectory(int32_t n) const
{
    return FromUtf8(Parse(*this).directory(n), GetEncoding());
}

bool NPath::IsAbsolute() const
{
    return Parse(*this).isAbsolute();
}

bool NPath::IsRelative() const
{
    return Parse(*this).isRelative();
}

bool NPath::IsDirectory() const
{
    // Judged from the text, not the disk: /a/b counts as a file even where a folder of that name
    // exists, /a/b/ as a directory.
    return Parse(*this).isDirectory();
}

bool NPath::IsFile() const
{
    return Parse(*this).isFile();
}

NPath NPath::GetParent() const
{
    return NPath(FromUtf8(Print(Parse(*this).parent()), GetEncoding()));
}

NPath NPath::GetAbsolute() const
{
    return NPath(FromUtf8(Print(Parse(*this).absolute()), GetEncoding()));
}

NPath NPath::GetAbsolute(const NString& base) const
{
    // The base counts as a folder even without a trailing separator: b/c.txt with base /a gives
    // /a/b/c.txt.
    return NPath(FromUtf8(Print(Parse(*this).absolute(Parse(base))), GetEncoding()));
}

// Writes one ".." for each base folder below the shared start, then this path's remaining folders
// and its file name. /a/b/c.txt against /a/d/e/ shares a, so two steps up give ../../b/c.txt. A
// base without a trailing separator loses its last part as a file name: against /a/d/e the result
// is ../b/c.txt.
NPath NPath::MakeRelativeTo(const NString& base) const
{
    Poco::Path self = Parse(*this);
    Poco::Path other = Parse(base);
    const std::string fileName = self.getFileName();
    self.setFileName("");
    other.setFileName("");
    // Only the devices are compared, exactly: another drive cannot be reached relatively.
    if (self.getDevice() != other.getDevice())
        return *this;
    int common = 0;
    const int selfDepth = self.depth();
    const int baseDepth = other.depth();
    while (common < selfDepth && common < baseDepth && self[common] == other[common])
        ++common;
    const char separator = GetSeparator();
    std::string text;
    for (int i = common; i < baseDepth; ++i) {
        text += "..";
        text += separator;
    }
    for (int i = common; i < selfDepth; ++i) {
        text += self[i];
        text += separator;
    }
    text += fileName;
    return NPath(FromUtf8(text, GetEncoding()));
}

NPath NPath::StripMatchingTail(const NString& other) const
{
    Poco::Path self = Parse(*this);
    Poco::Path theirs = Parse(other);
    self.setFileName("");
    theirs.setFileName("");
    const int pairs = std::min(self.depth(), theirs.depth());
    // Copied first, because popDirectory shortens self while the loop below still counts from the
    // original end.
    std::vector<std::string> mine, others;
    for (int i = 0; i < self.depth(); ++i)
        mine.push_back(self[i]);
    for (int i = 0; i < theirs.depth(); ++i)
        others.push_back(theirs[i]);
    for (int k = 1; k <= pairs; ++k) {
        const std::string& a = mine[mine.size() - k];
        const std::string& b = others[others.size() - k];
        if (a == b || b == "..")
            self.popDirectory();
    }
    return NPath(FromUtf8(Print(self), GetEncoding()));
}

std::string NPath::ToString(int32_t style) const
{
    return FromUtf8(Parse(*this).toString(static_cast<Poco::Path::Style>(style)), GetEncoding())
        .GetStdString();
}

// ---- changes ---------------------------------------------------------------

namespace {

// Runs one operation of the round trip and stores the printed result.
template <typename Operation>
void Change(NPath& path, int32_t resultEncoding, Operation&& operation,
            Poco::Path::Style style = Poco::Path::PATH_GUESS)
{
    Poco::Path parsed = Parse(path, style);
    operation(parsed);
    // Stored last: if parsing or the operation throws, the path keeps its old text.
    static_cast<NString&>(path) = FromUtf8(Print(parsed), resultEncoding);
}

} // namespace

// Poco turns this path into a folder first, so /a/b plus c gives /a/b/c, and an absolute argument
// is placed below it as well. The result takes the higher of the two encoding numbers, where most
// changes keep the path's own.
NPath& NPath::Append(const NString& other)
{
    const Poco::Path tail = Parse(other);
    Change(*this, std::max(GetEncoding(), other.GetEncoding()), [&](Poco::Path& p) { p.append(tail); });
    return *this;
}

NPath& NPath::Assign(const NString& text)
{
    const std::string utf8 = text.GetUtf8();
    // Parsed in native style instead of guessed, so on Linux a backslash in the new text is an
    // ordinary character here.
    Change(*this, GetEncoding(), [&](Poco::Path& p) { p.assign(utf8, Poco::Path::PATH_NATIVE); });
    return *this;
}

NPath& NPath::ParseDirectory(const NString& text)
{
    const std::string utf8 = text.GetUtf8();
    Change(*this, GetEncoding(), [&](Poco::Path& p) { p.parseDirectory(utf8, Poco::Path::PATH_NATIVE); });
    return *this;
}

NPath& NPath::MakeDirectory()
{
    Change(*this, GetEncoding(), [](Poco::Path& p) { p.makeDirectory(); });
    return *this;
}

NPath& NPath::MakeFile()
{
    Change(*this, GetEncoding(), [](Poco::Path& p) { p.makeFile(); });
    return *this;
}

NPath& NPath::MakeParent()
{
    Change(*this, GetEncoding(), [](Poco::Path& p) { p.makeParent(); });
    return *this;
}

NPath& NPath::MakeAbsolute()
{
    Change(*this, GetEncoding(), [](Poco::Path& p) { p.makeAbsolute(); });
    return *this;
}

NPath& NPath::MakeAbsolute(const NString& base)
{
    const Poco::Path basePath = Parse(base);
    Change(*this, GetEncoding(), [&](Poco::Path& p) { p.makeAbsolute(basePath); });
    return *this;
}

NPath& NPath::PushDirectory(const NString& name)
{
    const std::string utf8 = name.GetUtf8();
    // The file name stays last: /a/b with c pushed becomes /a/c/b.
    Change(*this, GetEncoding(), [&](Poco::Path& p) { p.pushDirectory(utf8); });
    return *this;
}

NPath& NPath::PopDirectory()
{
    // Removes the last folder and keeps the file name: /a/b/c.txt becomes /a/c.txt. Poco requires
    // that there is a folder to remove.
    Change(*this, GetEncoding(), [](Poco::Path& p) { p.popDirectory(); });
    return *this;
}

NPath& NPath::Resolve(const NString& other)
{
    const Poco::Path target = Parse(other);
    // Unlike in Append, an absolute argument replaces the path, and a relative one takes the place
    // of the file name: /a/b with c gives /a/c.
    Change(*this, GetEncoding(), [&](Poco::Path& p) { p.resolve(target); });
    return *this;
}

NPath& NPath::SetFileName(const NString& name)
{
    const std::string utf8 = name.GetUtf8();
    Change(*this, std::max(GetEncoding(), name.GetEncoding()), [&](Poco::Path& p) { p.setFileName(utf8); });
    return *this;
}

NPath& NPath::SetBaseName(const NString& name)
{
    const std::string utf8 = name.GetUtf8();
    Change(*this, std::max(GetEncoding(), name.GetEncoding()), [&](Poco::Path& p) { p.setBaseName(utf8); });
    return *this;
}

NPath& NPath::SetExtension(const NString& extension)
{
    const std::string utf8 = extension.GetUtf8();
    // Only the part after the last dot changes: b.tar.gz with zip becomes b.tar.zip. An empty
    // extension removes the dot too.
    Change(*this, GetEncoding(), [&](Poco::Path& p) { p.setExtension(utf8); });
    return *this;
}

NPath& NPath::SetDevice(const NString& device)
{
    const std::string utf8 = device.GetUtf8();
    Change(*this, GetEncoding(), [&](Poco::Path& p) { p.setDevice(utf8); });
    return *this;
}

NPath& NPath::ConvertStyle(int32_t style)
{
    // The text keeps this style only until the next change, since Change prints in native style.
    const std::string printed = Parse(*this).toString(static_cast<Poco::Path::Style>(style));
    static_cast<NString&>(*this) = FromUtf8(printed, GetEncoding());
    return *this;
}

NPath& NPath::ResolveShortcut()
{
    // Reads one link, not a chain; a path that is no link stays as it is.
    std::string target;
    if (ReadShellLink(GetWString(), &target, nullptr, nullptr) == 0 && !target.empty())
        static_cast<NString&>(*this) = NString(target, kUTF8);
    return *this;
}

// Does more than ask: each reserved character in the file name is replaced by an underscore in the
// path itself, and false reports that this happened. x*y.txt becomes x_y.txt and returns false;
// the next call returns true.
bool NPath::HasValidFileName()
{
    static const std::string reserved = "!\"*/:<>?\\|";
    std::string name = GetFileName().GetUtf8();
    bool replaced = false;
    // Going byte by byte works for UTF-8, whose multi-byte characters contain no ASCII bytes.
    for (char& c : name) {
        if (reserved.find(c) != std::string::npos) {
            c = '_';
            replaced = true;
        }
    }
    if (replaced)
        SetFileName(NString(name, kUTF8));
    return !replaced;
}

void NPath::Swap(NPath& a, NPath& b)
{
    NPath keep(a);
    static_cast<NString&>(a) = b;
    static_cast<NString&>(b) = keep;
}

// ---- shortcuts -------------------------------------------------------------

int ReadShellLink(const std::u16string& path, std::string* target, std::string* description,
                  std::string* workingFolder)
{
    // A symbolic link holds neither a description nor a working folder, so both come back empty
    // even on failure; target is written only on success.
    if (description != nullptr)
        description->clear();
    if (workingFolder != nullptr)
        workingFolder->clear();
    const std::string utf8 = NString(path).GetStdString();
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(utf8.c_str(), buffer.data(), buffer.size() - 1);
    // Zero means success, so a failure must return something else even if errno were unset. An
    // existing path that is no link gives EINVAL.
    if (length < 0)
        return errno != 0 ? errno : EINVAL;
    std::string link(buffer.data(), static_cast<size_t>(length));
    if (!link.empty() && link.front() != '/') {
        // A relative link names its target from the link's own folder.
        Poco::Path folder(utf8, Poco::Path::PATH_UNIX);
        // Drops the link's own name: /a/b/l holding ../t gives /a/t.
        folder.setFileName("");
        link = folder.resolve(Poco::Path(link, Poco::Path::PATH_UNIX)).toString(Poco::Path::PATH_UNIX);
    }
    if (target != nullptr)
        *target = link;
    return 0;
}
