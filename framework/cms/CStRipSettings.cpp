/*
 * Keeps one set of ink schemes for the process, counted by the live CStRipSettings objects. The
 * first constructor builds the templates and the folder and publishes that folder as the global
 * one; the last destructor takes it all down. SetSchemeFolder refills the folder from disk and
 * passes output profiles on to the profile lists, while LoadLocalHostSchemes refills the separate
 * host list. Lookups return pointers the shared state still owns, so they go stale on reload or
 * teardown.
 */
#include "framework/cms/CStRipSettings.h"

#include "framework/cms/CStProfileList.h"
#include "framework/cms/TProfileEntry.h"

#include <filesystem>

namespace {

struct SharedSchemes
{
    int32_t instances = 0;
    std::unique_ptr<NInkScheme> rgb;
    std::unique_ptr<NInkScheme> cmyk;
    std::unique_ptr<NInkSchemeFolder> folder;
    InkSchemeList host;
};

SharedSchemes& Shared()
{
    static SharedSchemes shared;
    return shared;
}

} // namespace

CStRipSettings::CStRipSettings()
{
    SharedSchemes& shared = Shared();
    // The count before the increment decides: the first object sees 0 and builds, a second sees 1
    // and returns.
    if (shared.instances++ > 0)
        return;
    shared.rgb = MakeTemplateScheme(PrintSchemeTemplate::GenericRGB);
    shared.cmyk = MakeTemplateScheme(PrintSchemeTemplate::GenericCMYK);
    shared.folder = std::make_unique<NInkSchemeFolder>(NString());
    // The folder owns what it is given, so it gets copies; the originals stay here for
    // SetSchemeFolder to copy again.
    shared.folder->Add(new NInkScheme(*shared.rgb));
    shared.folder->Add(new NInkScheme(*shared.cmyk));
    NInkSchemeFolder::SetGlobal(shared.folder.get());
}

CStRipSettings::~CStRipSettings()
{
    SharedSchemes& shared = Shared();
    if (--shared.instances > 0)
        return;
    shared.instances = 0;
    shared.rgb.reset();
    shared.cmyk.reset();
    shared.host.clear();
    // A different folder made global in the meantime stays in place. Ours is withdrawn before it
    // is deleted, so the global pointer does not outlive it.
    if (NInkSchemeFolder::GetGlobal() == shared.folder.get())
        NInkSchemeFolder::SetGlobal(nullptr);
    shared.folder.reset();
}

int32_t CStRipSettings::GetInstanceCount()
{
    return Shared().instances;
}

NInkSchemeFolder* CStRipSettings::GetSchemeFolder()
{
    return Shared().folder.get();
}

void CStRipSettings::AddToSchemeFolder(NInkScheme* scheme)
{
    // Ownership is taken at once, so without a folder the scheme is deleted on return.
    std::unique_ptr<NInkScheme> owned(scheme);
    if (Shared().folder)
        Shared().folder->Add(owned.release());
}

int32_t CStRipSettings::GetHostSchemeCount()
{
    return static_cast<int32_t>(Shared().host.size());
}

NInkScheme* CStRipSettings::GetHostScheme(int32_t index)
{
    const InkSchemeList& host = Shared().host;
    if (index < 0 || static_cast<size_t>(index) >= host.size())
        return nullptr;
    return host[index].get();
}

NInkScheme* CStRipSettings::FindHostScheme(const NString& name)
{
    const InkSchemeList& host = Shared().host;
    if (name.IsEmpty())
        return host.empty() ? nullptr : host.front().get();
    for (const auto& scheme : host) {
        NString own;
        if (scheme->GetString("Name", own) && own.CompareNoCase(name) == 0)
            return scheme.get();
    }
    return nullptr;
}

void CStRipSettings::SetSchemeFolder(const NString& path)
{
    SharedSchemes& shared = Shared();
    std::error_code error;
    if (!shared.folder || path.IsEmpty() || !std::filesystem::is_directory(path.GetUtf8(), error))
        return;
    shared.folder->Clear();
    shared.folder->Load(path);
    for (const auto& scheme : *shared.folder) {
        jovCMMProfile profile = scheme->GetProfileHandle(false);
        if (profile == nullptr)
            continue;
        char file[512] = {};
        if (jovCMM_GetProfileInformation(profile, 10, file, sizeof file) != 0)
            continue;
        // Ends the text even if the call filled all 512 bytes.
        file[sizeof file - 1] = '\0';
        TProfileEntry entry;
        if (GetProfileInfoFromFile(NString(std::string(file), NString::kEncodingUTF8), entry))
            AddProfileToList(entry, true);
    }
    // Clear dropped the earlier copies. Adding new ones after the loop keeps the templates out of
    // the profile registration above.
    shared.folder->Add(new NInkScheme(*shared.rgb));
    shared.folder->Add(new NInkScheme(*shared.cmyk));
}

int16_t CStRipSettings::LoadLocalHostSchemes(const NString& path)
{
    SharedSchemes& shared = Shared();
    shared.host.clear();
    const NString file = GetHostSettingsFileName(path);
    std::error_code error;
    int16_t status = 0;
    if (std::filesystem::exists(file.GetUtf8(), error)) {
        status = LoadHostSchemes(shared.host, file);
    } else {
        shared.host.push_back(MakeTemplateScheme(PrintSchemeTemplate::LocalSettings));
        shared.host.push_back(MakeTemplateScheme(PrintSchemeTemplate::PresviaSettings));
        status = SaveHostSchemes(shared.host, file);
    }
    // A file that yields no scheme still leaves one entry; this fallback is not written back, and
    // the status is returned unchanged.
    if (shared.host.empty())
        shared.host.push_back(MakeTemplateScheme(PrintSchemeTemplate::LocalSettings));
    return status;
}
