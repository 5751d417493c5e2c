/*
 * Keeps the print schemes of one folder in memory. SetFolder empties the list and walks the
 * folder, handing entries to TakeFile, which builds a scheme, reads the file into it and appends
 * it once its output profile has opened too. FindScheme and GetList then serve that list without
 * touching the disk. Save goes the other way: it derives the file name from the scheme's own name
 * and writes the file, but does not add the scheme to the list.
 */
#include "framework/cms/CRipSettingsFolder.h"

#include "framework/cms/CStRipSettingsList.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDirectoryIterator.h"
#include "libs/utilities/NFile.h"

#include <Poco/String.h>

namespace {

// A scheme name becomes a file name in the folder: nothing in it may lead elsewhere.
bool IsPlainFileName(const std::string& name)
{
    // The search for ".." covers the whole name, so "a..b" is refused as well as "..".
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos)
        return false;
    // Bytes are taken as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fall
    // under the 0x20 test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

bool SameName(const CRipSettings& scheme, const NString& name)
{
    NString own;
    scheme.GetName(own);
    return own.CompareNoCase(name) == 0;
}

} // namespace

CRipSettingsFolder::CRipSettingsFolder(const NString& folder)
{
    // While the constructor runs, virtual calls reach this class's own versions, so this first
    // walk does not use a derived class's LoadScheme.
    SetFolder(folder, nullptr);
}

CRipSettingsFolder::~CRipSettingsFolder()
{
    Clear();
}

int16_t CRipSettingsFolder::LoadScheme(const NString& file, CRipSettings& scheme)
{
    return scheme.LoadFromFile(file);
}

int16_t CRipSettingsFolder::SaveScheme(const NString& file, const CRipSettings& scheme)
{
    return scheme.SaveToFile(file);
}

int16_t CRipSettingsFolder::Save(const CRipSettings& scheme)
{
    NString name;
    scheme.GetName(name);
    // Both checks come before the path is built: without a folder there is nowhere to write.
    if (!IsPlainFileName(name.GetUtf8()) || m_folder.IsEmpty())
        return kPrintSchemeRefused;
    NPath file(m_folder, name);
    file.SetExtension(NString("xml"));
    return SaveScheme(file, scheme);
}

int CRipSettingsFolder::TakeFile(NFile* entry, void* context)
{
    // The walker passes back the pointer SetFolder gave it, which is how this static callback
    // reaches the object.
    auto* self = static_cast<CRipSettingsFolder*>(context);
    try {
        const NPath& path = entry->GetPath();
        if (Poco::icompare(path.GetExtension().GetUtf8(), std::string("xml")) != 0)
            return 0;
        auto scheme = self->m_template != nullptr
                          ? std::make_unique<CRipSettings>(NString(), *self->m_template, self)
                          : std::make_unique<CRipSettings>(NString(), self);
        int16_t status = self->LoadScheme(path, *scheme);
        // The profile is tried only after the file has loaded. With any status but 0 the scheme is
        // not moved into the list and is destroyed on leaving the block.
        if (status == 0)
            status = static_cast<int16_t>(scheme->LoadOutputProfile());
        if (status == 0)
            self->m_schemes.push_back(std::move(scheme));
    } catch (...) {
        // A file that cannot be read as a scheme is left out, told; the walk goes on.
        tvrk::TellCurrentFailure(("print scheme \"" + entry->GetPath().GetUtf8() + "\"").c_str());
    }
    return 0;
}

void CRipSettingsFolder::SetFolder(const NString& folder, const CRipSettings* templateScheme)
{
    Clear();
    if (folder.IsEmpty()) {
        m_folder = NPath();
        return;
    }
    m_folder = NPath(folder);
    // Must be set before the walk starts, because TakeFile reads it for each scheme it builds.
    m_template = templateScheme;
    NDirectoryIterator walker(&CRipSettingsFolder::TakeFile, false);
    walker.Iterate(NFile(NString(folder.GetUtf8(), NString::kEncodingUTF8)), true, this, -1);
}

NString CRipSettingsFolder::GetFolderPath() const
{
    return m_folder;
}

const RipSettingsList& CRipSettingsFolder::GetList() const
{
    return m_schemes;
}

// A built-in scheme hides a folder scheme of the same name when built-ins are included. A folder
// scheme stays owned by the list, so its pointer holds only until the next Clear or SetFolder.
CRipSettings* CRipSettingsFolder::FindScheme(const NString& name, bool includeBuiltIns) const
{
    if (includeBuiltIns) {
        for (int which : {kBuiltInRGB, kBuiltInCMYK}) {
            CRipSettings* builtIn = GetBuiltInRipSettings(which);
            if (builtIn != nullptr && SameName(*builtIn, name))
                return builtIn;
        }
    }
    for (const auto& scheme : m_schemes)
        if (SameName(*scheme, name))
            return scheme.get();
    return nullptr;
}

void CRipSettingsFolder::Clear()
{
    m_schemes.clear();
}
