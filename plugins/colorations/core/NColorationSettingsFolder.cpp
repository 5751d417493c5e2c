/*
 * Holds one default coloration preset and a list of presets read from the XML files beneath a
 * folder. Rescan drives the list: the directory walk hands entries to TakeFile, which collects
 * their paths in a Found, and the paths are then sorted and loaded one by one. SaveDefault and
 * SavePreset write files but leave the list alone, so a newly saved preset appears in it only
 * after Add or another Rescan.
 */
#include "plugins/colorations/core/NColorationSettingsFolder.h"

#include "libs/utilities/NDirectoryIterator.h"
#include "libs/utilities/NFile.h"

#include <Poco/String.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

N_IMPLEMENT_DYNCREATE(NColorationSettingsFolder, NBaseObject)

namespace {

// Paths are kept as components because a plain string sort would compare '/' with other
// characters: "a-b.xml" would come before "a/z.xml", while by component "a" sorts before
// "a-b.xml".
struct Found
{
    std::string root;
    std::vector<std::vector<std::string>> files; // each file's path below the root, by component
};

int TakeFile(NFile* entry, void* context)
{
    auto* found = static_cast<Found*>(context);
    const NPath& path = entry->GetPath();
    if (Poco::icompare(path.GetExtension().GetUtf8(), std::string("xml")) != 0)
        return 0;
    const std::string utf8 = path.GetUtf8();
    std::vector<std::string> parts;
    // The root is cut off by its length without being compared, so entry paths must begin with the
    // root exactly as Rescan spelled it.
    const std::string below = utf8.size() > found->root.size() ? utf8.substr(found->root.size()) : utf8;
    size_t start = 0;
    // Empty components are dropped: "/a//b.xml" gives "a" and "b.xml", so it does not matter
    // whether the root ends in a slash. With start equal to the size, the search finds no slash
    // and the loop ends without adding a part.
    while (start <= below.size()) {
        const size_t slash = below.find('/', start);
        const size_t end = slash == std::string::npos ? below.size() : slash;
        if (end > start)
            parts.push_back(below.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    found->files.push_back(std::move(parts));
    return 0;
}

std::string Join(const std::string& root, const std::vector<std::string>& parts)
{
    std::string path = root;
    for (const std::string& part : parts) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += part;
    }
    return path;
}

} // namespace

NColorationSettingsFolder::NColorationSettingsFolder()
    : m_default(std::make_unique<NColorationSettings>(0, this))
{
}

NColorationSettingsFolder::NColorationSettingsFolder(const NPath& folder, const NPath& defaultPath,
                                                     NBaseObject* owner)
    : m_defaultPath(defaultPath), m_default(std::make_unique<NColorationSettings>(0, this))
{
    const std::string path = defaultPath.GetUtf8();
    // With the error code overload a path that cannot be examined counts as no file instead of
    // throwing.
    std::error_code ignored;
    if (!path.empty() && std::filesystem::is_regular_file(path, ignored)) {
        // A defaults file that does not load leaves the initial values, not half of it.
        auto loaded = std::make_unique<NColorationSettings>(0, this);
        if (loaded->Load(path, nullptr, nullptr, 0) == 0)
            m_default = std::move(loaded);
    }
    m_owner = owner;
    Rescan(folder);
}

NColorationSettingsFolder::~NColorationSettingsFolder() = default;

NBaseObject* NColorationSettingsFolder::CreateInstance()
{
    return new (std::nothrow) NColorationSettingsFolder();
}

// The list keeps ownership. The pointer survives an Add, which moves only the owning pointers, but
// not a Rescan, which destroys the presets.
NColorationSettings* NColorationSettingsFolder::GetAt(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_presets.size())
        return nullptr;
    return m_presets[static_cast<size_t>(index)].get();
}

// Appends at the end without sorting or writing a file, so the next Rescan drops a preset that has
// no file in the folder.
void NColorationSettingsFolder::Add(NColorationSettings* preset)
{
    if (preset != nullptr)
        m_presets.emplace_back(preset);
}

void NColorationSettingsFolder::Rescan(const NPath& folder)
{
    m_presets.clear();
    m_folder = folder;
    const std::string root = folder.GetUtf8();
    if (root.empty())
        return;
    Found found{root, {}};
    NDirectoryIterator walker(&TakeFile, false);
    walker.Iterate(NFile(NString(root, NString::kEncodingUTF8)), true, &found, -1);
    // Component by component, so that a folder's files and subfolders interleave by name.
    std::sort(found.files.begin(), found.files.end());
    for (const auto& parts : found.files) {
        auto preset = std::make_unique<NColorationSettings>(0, this);
        if (preset->Load(Join(root, parts), nullptr, nullptr, 0) != 0)
            break;
        m_presets.push_back(std::move(preset));
    }
}

int NColorationSettingsFolder::SaveDefault()
{
    const std::string path = m_defaultPath.GetUtf8();
    return path.empty() ? 0 : m_default->Save(path);
}

NPath NColorationSettingsFolder::PresetPath(const std::string& name) const
{
    // The separator would make the name a path of its own: it is one file name here.
    std::string single = name;
    // This runs before the checks below, so "/" becomes the accepted name "_" and "../x" becomes
    // ".._x".
    std::replace(single.begin(), single.end(), '/', '_');
    if (single.empty() || single == "." || single == "..")
        return NPath();
    NPath path(NPath(m_folder).MakeDirectory(), single);
    // Called for its effect on the path, where it replaces characters a file name cannot hold; the
    // result is not needed.
    path.HasValidFileName();
    // Replaces what follows the last dot, so "Blue 1.5" is written as "Blue 1.xml".
    path.SetExtension(NString("xml", NString::kEncodingUTF8));
    return path;
}

int NColorationSettingsFolder::SavePreset(const NColorationSettings& preset)
{
    NString name;
    preset.GetString("Name", name);
    const NPath path = PresetPath(name.GetUtf8());
    if (path.GetUtf8().empty())
        return -2;
    return preset.Save(path.GetUtf8());
}
