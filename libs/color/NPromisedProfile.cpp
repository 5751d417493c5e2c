/*
 * Holds a profile either as an open handle or as the text and space needed to find one, and turns
 * the second into the first when GetHandle is called. The other getters answer from the handle
 * when there is one and from the stored fields otherwise, without opening anything. SetHandle and
 * SetNameAndPath begin with Reset, which also clears the space, so a SetSpace meant for the new
 * content has to come after them.
 */
#include "libs/color/NPromisedProfile.h"

#include "libs/color/NColor.h"
#include "libs/color/NColorBaseXML.h"

N_IMPLEMENT_DYNCREATE(NPromisedProfile, NBaseObject)

NPromisedProfile::NPromisedProfile(NColorBaseXML* owner)
{
    Init(owner);
}

NPromisedProfile::NPromisedProfile(const NString& name, const NPath& path, NColorBaseXML* owner)
{
    // Init blanks the name and path, so it has to run before they are stored.
    Init(owner);
    m_name = name;
    m_path = path;
}

NPromisedProfile::NPromisedProfile(const NPromisedProfile& other, NColorBaseXML* owner) : NBaseObject(other)
{
    Init(owner);
    Assign(other);
}

NPromisedProfile::NPromisedProfile(ProfileHandle handle, NColorBaseXML* owner)
{
    Init(owner);
    m_handle = colorcmm::RetainProfile(handle);
}

NPromisedProfile::~NPromisedProfile()
{
    Reset();
}

NBaseObject* NPromisedProfile::CreateInstance()
{
    return new (std::nothrow) NPromisedProfile(static_cast<NColorBaseXML*>(nullptr));
}

// Overwrites the handle without closing it, so it belongs to construction; on a resolved object
// Reset is the call that gives the reference back.
void NPromisedProfile::Init(NColorBaseXML* owner)
{
    m_handle = nullptr;
    m_space = kSpaceNone;
    m_name = NString();
    m_path = NPath();
    m_owner = owner;
}

void NPromisedProfile::Reset()
{
    colorcmm::CloseProfile(&m_handle);
    m_space = kSpaceNone;
    m_name = NString();
    m_path = NPath();
}

int NPromisedProfile::SetHandle(ProfileHandle handle)
{
    // Retained before the reset: the handle may be the one held now.
    ProfileHandle kept = colorcmm::RetainProfile(handle);
    Reset();
    m_handle = kept;
    return 0;
}

int NPromisedProfile::SetNameAndPath(NString name, NPath path)
{
    // The parameters are separate objects, so the reset cannot wipe them even when they were
    // copied from this object's own name and path.
    Reset();
    m_name = std::move(name);
    m_path = std::move(path);
    return 0;
}

int NPromisedProfile::Load(NString name, NPath path)
{
    SetNameAndPath(std::move(name), std::move(path));
    // With both texts empty this does not fail outright: GetHandle then asks for the working
    // profile of kSpaceNone, the space that the reset has left.
    return GetHandle(false) != nullptr ? 0 : -1;
}

int NPromisedProfile::SetSpace(int32_t space)
{
    // Has no visible effect while a handle is held, because GetSpace then asks the profile itself.
    m_space = space;
    return 0;
}

void NPromisedProfile::ReplaceHandle(ProfileHandle handle)
{
    ProfileHandle kept = colorcmm::RetainProfile(handle);
    colorcmm::CloseProfile(&m_handle);
    m_handle = kept;
}

void NPromisedProfile::Assign(const NPromisedProfile& other)
{
    // The owner is not copied, so an unresolved copy looks for its working profile through its own
    // owner.
    if (this == &other)
        return;
    ReplaceHandle(other.m_handle);
    m_space = other.m_space;
    m_name = other.m_name;
    m_path = other.m_path;
}

ProfileHandle NPromisedProfile::GetHandle(bool retain)
{
    if (m_handle == nullptr) {
        if (m_name.IsEmpty() && m_path.IsEmpty()) {
            // The owner's working profile comes first; the library's profile for the class of the
            // space is used when there is no owner or it has none.
            ProfileHandle found = m_owner != nullptr ? m_owner->GetWorkingProfileHandle(m_space) : nullptr;
            if (found == nullptr)
                found = colorcmm::GetWorkingProfile(SpaceToProfileClass(m_space));
            m_handle = found;
        } else {
            m_handle = LoadProfileByPathOrName(m_path, m_name, nullptr, nullptr, 0, false);
            if (m_handle != nullptr) {
                // The open profile now answers for itself, so the stored texts go. After a failed
                // load they stay, and the next call tries again.
                m_space = kSpaceNone;
                m_name = NString();
                m_path = NPath();
            }
        }
    }
    return retain ? colorcmm::RetainProfile(m_handle) : m_handle;
}

int32_t NPromisedProfile::GetSpace() const
{
    return m_handle != nullptr ? SpaceOfProfile(m_handle) : m_space;
}

void NPromisedProfile::GetName(NString& out) const
{
    ReadText(colorcmm::kInfoDescription, m_name, out);
}

void NPromisedProfile::GetPath(NString& out) const
{
    ReadText(colorcmm::kInfoPath, m_path, out);
}

void NPromisedProfile::ReadText(int item, const NString& stored, NString& out) const
{
    if (m_handle == nullptr) {
        out = stored;
        return;
    }
    // The zero fill and the terminator set below bound the text: at most 511 bytes reach the
    // string, even if the library fills the whole buffer.
    char buffer[512] = {};
    if (colorcmm::GetProfileInformation(m_handle, item, buffer, sizeof buffer) == 0) {
        buffer[sizeof buffer - 1] = '\0';
        out = NString(std::string(buffer), NString::kEncodingUTF8);
    }
}

bool NPromisedProfile::Equals(const NPromisedProfile& other) const
{
    // With only one side resolved the stored fields decide. A profile resolved from a name has
    // blank texts, so it no longer equals an unresolved one that still carries that name.
    if (m_handle != nullptr && other.m_handle != nullptr)
        return colorcmm::CompareProfiles(m_handle, other.m_handle) == 0;
    return m_space == other.m_space && m_name.Compare(other.m_name) == 0 && m_path.Compare(other.m_path) == 0;
}
