/*
 * Loads print schemes from the XML files beneath a folder into an owning list and finds them by
 * name or index. Load empties the list and starts a directory walk, whose static callback gets the
 * folder object back through the context pointer and appends what it could read. Pointers returned
 * by the lookups belong to the list, so they die with the next Load, a Clear or the folder itself.
 * A separate process-wide pointer, null until one is installed, lets callers search without
 * holding a folder.
 */
#include "libs/color/NInkSchemeFolder.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDirectoryIterator.h"
#include "libs/utilities/NFile.h"

#include <Poco/String.h>

N_IMPLEMENT_DYNCREATE(NInkSchemeFolder, NBaseObject)

NInkSchemeFolder::NInkSchemeFolder() = default;

NInkSchemeFolder::NInkSchemeFolder(const NString& folder)
{
    Load(folder);
}

NInkSchemeFolder::~NInkSchemeFolder() = default;

namespace {

// Returns a reference to the one static pointer, so the getter and the setter share the same slot.
// Nothing here deletes the folder: whoever installs it must keep it alive, and reset the slot
// before destroying it.
NInkSchemeFolder*& GlobalFolder()
{
    static NInkSchemeFolder* folder = nullptr;
    return folder;
}

} // namespace

NInkSchemeFolder* NInkSchemeFolder::GetGlobal()
{
    return GlobalFolder();
}

void NInkSchemeFolder::SetGlobal(NInkSchemeFolder* folder)
{
    GlobalFolder() = folder;
}

NInkScheme* NInkSchemeFolder::FindGlobal(const NString& name)
{
    NInkSchemeFolder* folder = GlobalFolder();
    if (folder == nullptr || name.GetStdString().empty())
        return nullptr;
    return folder->FindByName(name);
}

NBaseObject* NInkSchemeFolder::CreateInstance()
{
    return new NInkSchemeFolder();
}

int NInkSchemeFolder::TakeFile(NFile* entry, void* context)
{
    // The cast is valid only because Load passes its own "this", of this exact type, as the
    // context.
    auto* self = static_cast<NInkSchemeFolder*>(context);
    try {
        const NPath& path = entry->GetPath();
        if (Poco::icompare(path.GetExtension().GetUtf8(), std::string("xml")) != 0)
            return 0;
        auto scheme = std::make_unique<NInkScheme>(path, 0u);
        if (scheme->HasRecord())
            self->m_schemes.push_back(std::move(scheme));
    } catch (...) {
        // A file that cannot be read as a scheme is skipped, told; the walk goes on.
        tvrk::TellCurrentFailure(("ink scheme \"" + entry->GetPath().GetUtf8() + "\"").c_str());
    }
    return 0;
}

void NInkSchemeFolder::Load(const NString& folder)
{
    m_schemes.clear();
    m_folder = NPath(folder);
    if (folder.IsEmpty())
        return;
    NDirectoryIterator walker(&NInkSchemeFolder::TakeFile, false);
    walker.Iterate(NFile(NString(folder.GetUtf8(), NString::kEncodingUTF8)), true, this, -1);
}

NInkScheme* NInkSchemeFolder::FindByName(const NString& name) const
{
    const std::string wanted = name.GetUtf8();
    for (const auto& scheme : m_schemes) {
        NString own;
        // A scheme without a "Name" is passed over, so it can be reached only by index.
        if (scheme->GetString("Name", own) && Poco::icompare(own.GetUtf8(), wanted) == 0)
            return scheme.get();
    }
    return nullptr;
}

NInkScheme* NInkSchemeFolder::GetAt(int index) const
{
    // With three schemes, 0 to 2 pass, while -1 and 3 give null.
    if (index < 0 || static_cast<size_t>(index) >= m_schemes.size())
        return nullptr;
    return m_schemes[index].get();
}

NInkScheme NInkSchemeFolder::GetCopyAt(int index) const
{
    const NInkScheme* scheme = GetAt(index);
    return scheme != nullptr ? NInkScheme(*scheme) : NInkScheme();
}

void NInkSchemeFolder::Add(NInkScheme* scheme)
{
    // The list's unique_ptr will delete the scheme, so the caller must neither delete it nor add
    // the same pointer twice.
    if (scheme != nullptr)
        m_schemes.emplace_back(scheme);
}
