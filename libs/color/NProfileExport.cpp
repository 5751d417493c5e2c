// The write side of the profile record: its XML with the profile's bytes embedded,
// profile lists without repeats, export to a folder and installation where the
// colour-management library looks for profiles.
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NFile.h"
#include "platform/base/AtomicFile.h"

namespace {

// The profile's bytes as the library holds them, or false (status in status).
bool ProfileBytes(ProfileHandle handle, const void*& data, uint32_t& size, int& status)
{
    // Size first, then the address; a failure of the first skips the second. No bytes are copied:
    // data points to memory held by the library, so the profile must stay open while it is used.
    status = colorcmm::GetProfileInformation(handle, colorcmm::kInfoDataSize, &size, sizeof size);
    if (status == 0)
        status = colorcmm::GetProfileInformation(handle, colorcmm::kInfoDataPointer, &data, sizeof data);
    return status == 0;
}

// A name that can be joined to a folder without leaving it: its last component, and
// nothing that names the folder itself or its parent.
std::string PlainFileName(const std::string& text)
{
    // "/a/b/x.icc" gives "x.icc", while "a/" and "a/.." give an empty string, which callers take
    // as a sign to choose another name.
    const size_t slash = text.find_last_of('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return std::string();
    return name;
}

// Compares whole steps between slashes, so "a/../b" is found but "a..b/c" is not. For "x/.." the
// first pass sees "x", start moves to 2, and the last step ".." is found. After a trailing slash
// start equals the length, which substr accepts and returns as empty.
bool HasParentStep(const std::string& path)
{
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        if (path.substr(start, slash == std::string::npos ? std::string::npos : slash - start) == "..")
            return true;
        if (slash == std::string::npos)
            return false;
        start = slash + 1;
    }
}

std::string SystemFolder(int kind, int reserved, int& status)
{
    char buffer[512] = {};
    status = colorcmm::GetSystemProfilesFolder(buffer, sizeof buffer, kind, reserved);
    // Ends the text even if the library fills the buffer. The folder is meaningful only when
    // status is 0, so callers check that first.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

} // namespace

NXML NProfile::CreateXML(int flags)
{
    NXML out;
    WriteXML(out, flags);
    return out;
}

void NProfile::WriteXML(NXML& out, int flags)
{
    try {
        ProfileHandle handle = m_reference.GetHandle(false);
        // The refreshes change the record itself and must precede GetXML, or the output would
        // describe the profile as last recorded. Without an open profile the record is written as
        // it stands.
        if (handle != nullptr) {
            RefreshSpace();
            RefreshName();
            RefreshAlias();
            GetChecksum();
        }
        out = GetXML();
        // Either flag asks for the bytes to be embedded. The attributes are already in out by now,
        // so a profile whose bytes cannot be read is still written, just without new data.
        if (handle == nullptr || (flags & (kProfileEmbedData | kProfileSkipInstalled)) == 0)
            return;
        const void* data = nullptr;
        uint32_t size = 0;
        int status = 0;
        if (!ProfileBytes(handle, data, size, status))
            return;
        NString text;
        text.EncodeBase64(data, size);
        // The text goes on the element named m_tag, the same one Resolve later reads as embedded
        // data.
        out.SetValueCDATA(m_tag, text.GetStdString());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NProfile::AppendToProfileList(NDataContainerArray& list, int flags)
{
    try {
        NString name;
        NString alias;
        GetProfileName(name);
        GetAlias(alias);
        // A profile with neither name nor alias could not be identified in the list, so it is left
        // out.
        if (name.IsEmpty() && alias.IsEmpty())
            return;
        if ((flags & kProfileSkipStandard) != 0) {
            ProfileHandle handle = m_reference.GetHandle(false);
            if (handle != nullptr && colorcmm::GetStandardProfileIndex(handle) != -1)
                return;
        }
        if ((flags & kProfileSkipInstalled) != 0) {
            // The profile is opened only to learn whether an installed one has this checksum; the
            // owner object releases it at once.
            colorcmm::OwnedProfile installed(
                colorcmm::LoadProfileFromChecksum(GetChecksum(), colorcmm::kSearchInstalled));
            if (installed)
                return;
        }
        const uint32_t checksum = GetChecksum();
        for (const NDataContainer* entry : list) {
            std::string text;
            // Starts at 0 for each entry, so a null entry or one without a readable "Checksum"
            // counts as 0. It matches only if this profile's checksum is 0 too, which is what
            // GetChecksum gives when no profile is open.
            unsigned value = 0;
            if (entry != nullptr && entry->GetRootAttribute("Checksum", &text) &&
                !Poco::NumberParser::tryParseUnsigned(text, value))
                value = 0;
            if (value == checksum)
                return;
        }
        // The entry is held by a smart pointer while it is built and handed over to the list with
        // release.
        auto entry = std::make_unique<NXML>(CreateXML(flags));
        list.Append(entry.release());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NProfile::GetFileName(NPath& out)
{
    NString alias;
    GetAlias(alias);
    std::string name = PlainFileName(alias.GetStdString());
    if (name.empty()) {
        NString profileName;
        GetProfileName(profileName);
        name = PlainFileName(profileName.GetStdString());
    }
    // The last resort is a decimal checksum, which is "0" when no profile is open, so the name is
    // never empty.
    if (name.empty())
        name = UIntToString(GetChecksum());
    NPath path(name);
    const std::string extension = path.GetExtension().GetStdString();
    // Case is ignored, so "Foo.ICM" keeps its name; a name with any other extension, or none, gets
    // icc.
    if (Poco::icompare(extension, std::string("icm")) != 0 &&
        Poco::icompare(extension, std::string("icc")) != 0)
        path.SetExtension(NString("icc"));
    out = path;
}

int NProfile::ExportTo(const NString& folder, const NString* fileName)
{
    try {
        // The handle is borrowed from m_reference, which must keep the profile open until the
        // write below has finished with data.
        ProfileHandle handle = m_reference.GetHandle(false);
        if (handle == nullptr)
            return -38;
        const void* data = nullptr;
        uint32_t size = 0;
        int status = 0;
        if (!ProfileBytes(handle, data, size, status))
            return status;
        // A caller's name is reduced to its last component as well. If nothing usable is left, as
        // with "..", the name is derived from the profile, just as for a null pointer.
        std::string name = fileName != nullptr ? PlainFileName(fileName->GetStdString()) : std::string();
        if (name.empty()) {
            NPath derived;
            GetFileName(derived);
            name = derived.GetStdString();
        }
        NPath target(folder);
        target.Append(NString(name));
        // Written beside the target and renamed over it only when complete, so a failed
        // export never leaves a partial profile that would later count as installed.
        try {
            tvrk::base::AtomicFile::Write(target.GetUtf8(), data, size);
        } catch (const std::system_error& e) {
            const int error = e.code().value();
            // Errors that mean the data did not fit or could not be written out give -4, for
            // example ENOSPC on a full disk. Any other, such as EACCES, gives -1.
            return error == ENOSPC || error == EFBIG || error == EIO || error == EDQUOT ? -4 : -1;
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -999;
    }
}

int NProfile::InstallInSystemFolder(const NString& relativePath, unsigned short kind)
{
    const std::string relative = relativePath.GetStdString();
    // The path is appended to the system folder, so it must be relative and have no ".." step;
    // otherwise the file could land outside that folder. "sub/x.icc" passes, "../x.icc" gives -1.
    if (relative.empty() || relative[0] == '/' || HasParentStep(relative))
        return -1;
    int status = 0;
    const std::string folder = SystemFolder(kind, 0, status);
    if (status != 0)
        return status;
    NPath target(folder);
    target.Append(relativePath);
    // An existing file of that name counts as success; its content is not compared with this
    // profile.
    if (NFile(target).Exists())
        return 0;
    const NPath parent = target.GetParent();
    try {
        // The relative path may name subfolders that do not exist yet, and the export needs its
        // target folder in place.
        NFile(parent).CreateDirectories();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
    const NString fileName = target.GetFileName();
    const int exported = ExportTo(parent, &fileName);
    if (exported != 0)
        return exported;
    // Writing the file is not enough: the library must now find an installed profile with this
    // checksum. If it does not, the result is -1 although the file remains.
    colorcmm::OwnedProfile installed(
        colorcmm::LoadProfileFromChecksum(GetChecksum(), colorcmm::kSearchInstalled));
    return installed ? 0 : -1;
}

bool NProfile::IsAvailable()
{
    // The search goes by checksum, so an installed copy counts whatever its file name. GetChecksum
    // also records the value in "Checksum" on the way.
    colorcmm::OwnedProfile installed(
        colorcmm::LoadProfileFromChecksum(GetChecksum(), colorcmm::kSearchInstalled));
    return static_cast<bool>(installed);
}

int NProfile::GetSystemProfilePath(const NString& relativePath, NString& out, int kind, int reserved)
{
    int status = 0;
    const std::string folder = SystemFolder(kind, reserved, status);
    // On failure the library's status is returned and out is left unchanged.
    if (status != 0)
        return status;
    NPath path(folder);
    path.Append(relativePath);
    out = path;
    return 0;
}

bool NProfile::ExistsInSystemFolder(const NString& relativePath, unsigned short kind, int reserved)
{
    NString path;
    // The file is looked up only once the path is known; a failed folder query counts as not
    // existing.
    return GetSystemProfilePath(relativePath, path, kind, reserved) == 0 && NFile(path).Exists();
}
