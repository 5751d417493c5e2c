/*
 * Keeps the file and string table of each plug-in and finds resources in the package folder beside
 * that file. AttachPluginTables has to run first; RecordPluginFile then stores the file
 * specification and fills the strings, and LoadPluginPicture later looks the specification up to
 * build a picture path. The path builders and the strings parser work without the attached tables.
 */
#include "libs/adm/ADMPluginFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {

// Neither table is owned here. Both pointers are set together; until then recording does nothing
// and every lookup answers the zeroed record.
ADMPluginFileSpecs* g_specs = nullptr;
ADMPluginStringTables* g_strings = nullptr;

// "/a/Tool.plugin" gives "/a/Tool.pkg". The length is bounded by the array because the path may
// fill it without a closing zero.
std::string PackageFolder(const SPPlatformFileSpecification& spec)
{
    std::string path(spec.path, strnlen(spec.path, sizeof(spec.path)));
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path = path.substr(0, dot + 1) + "pkg";
    return path;
}

// The value of one part of a line: between the first and the last quote.
std::string QuotedValue(const std::string& part)
{
    const size_t first = part.find('"');
    if (first == std::string::npos)
        return std::string();
    const size_t last = part.rfind('"');
    if (last == first)
        return part.substr(first + 1);
    // Taking the last quote keeps quotes inside the value and drops what follows it, such as a
    // line end: "a "b" c" yields a "b" c.
    return part.substr(first + 1, last - first - 1);
}

} // namespace

bool BuildPluginPicturePath(std::string& path, const SPPlatformFileSpecification& spec, const char* name,
                            const char* type)
{
    path = PackageFolder(spec) + "/images/" + (name ? name : "") + "." + (type ? type : "");
    return true;
}

std::string BuildModuleStringsPath(const SPPlatformFileSpecification& spec)
{
    return PackageFolder(spec) + "/module.strings";
}

bool ParseModuleStringsLine(const std::string& line, ADMStringTable& table)
{
    // Splitting at the first '=' lets the text hold further ones: "k"="a=b" stores a=b under k.
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    std::string key = QuotedValue(line.substr(0, equals));
    std::string text = QuotedValue(line.substr(equals + 1));
    if (key.empty() || text.empty())
        return false;
    table[std::move(key)] = std::move(text);
    return true;
}

int LoadModuleStrings(const SPPlatformFileSpecification& spec, ADMStringTable& table)
{
    const std::string path = BuildModuleStringsPath(spec);
    if (access(path.c_str(), R_OK) != 0)
        return -errno;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return -errno;
    // Counts accepted pieces, so a repeated key counts again. Entries already in the table stay
    // unless a key replaces them.
    int stored = 0;
    char buffer[2048];
    while (std::fgets(buffer, sizeof(buffer), file))
        if (ParseModuleStringsLine(std::string(buffer), table))
            ++stored;
    std::fclose(file);
    return stored == 0 ? -1 : 0;
}

void AttachPluginTables(ADMPluginFileSpecs& specs, ADMPluginStringTables& strings)
{
    g_specs = &specs;
    g_strings = &strings;
}

void RecordPluginFile(SPPlugin* plugin, const SPPlatformFileSpecification& spec)
{
    if (g_specs == nullptr || g_strings == nullptr)
        return;
    (*g_specs)[plugin] = spec;
    ADMStringTable& table = (*g_strings)[plugin];
    // Cleared first so that keys from an earlier recording do not survive. The load result is
    // ignored because a plug-in may come without strings.
    table.clear();
    LoadModuleStrings(spec, table);
}

SPPlatformFileSpecification FindPluginFileSpec(SPPlugin* plugin)
{
    SPPlatformFileSpecification none;
    // Zeroing makes path[0] a zero byte, which LoadPluginPicture takes as "no file recorded".
    std::memset(&none, 0, sizeof(none));
    if (g_specs == nullptr)
        return none;
    const auto found = g_specs->find(plugin);
    return found != g_specs->end() ? found->second : none;
}

bool LoadPluginPicture(SPPlugin* plugin, const char* name, const char* type, float scaleX, float scaleY,
                       wxImage& image)
{
    const SPPlatformFileSpecification spec = FindPluginFileSpec(plugin);
    if (spec.path[0] == '\0')
        return false;
    std::string path;
    BuildPluginPicturePath(path, spec, name, type);
    if (access(path.c_str(), R_OK) != 0)
        return false;
    // LoadFile needs a registered PNG handler. The check avoids adding a second one; wxImage owns
    // the handler once it is added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Decoding into a local image leaves the caller's image untouched when loading fails or the
    // scaled size is refused.
    wxImage loaded;
    {
        wxLogNull quiet; // a broken picture is answered with false, not a message box
        if (!loaded.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) || !loaded.IsOk())
            return false;
    }
    // A width of 15 at 1.5 gives 22. A small factor can truncate a side to 0, which is refused
    // below before Scale sees it.
    const int width = static_cast<int>(loaded.GetWidth() * scaleX);
    const int height = static_cast<int>(loaded.GetHeight() * scaleY);
    if (width <= 0 || height <= 0)
        return false;
    image = loaded.Scale(width, height, wxIMAGE_QUALITY_NORMAL);
    return image.IsOk();
}
