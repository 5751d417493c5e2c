/*
 * Keeps an XML record describing a colour profile in step with the open profile held in
 * m_reference. Constructors run Init and then fill the record from a file, name, handle, XML, text
 * or colour space. Resolve turns the record into an open profile. RefreshSpace, RefreshName and
 * RefreshAlias go the other way and copy facts from the open profile back into attributes. Many
 * readers therefore also write to the record, and Init has to come before anything that uses
 * m_tag. Entry points that open profiles catch exceptions, report them and return a plain failure
 * value.
 */
#include "libs/color/NProfile.h"

#include <memory>

#include <Poco/String.h>

#include "libs/color/NColor.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"

N_IMPLEMENT_DYNCREATE(NProfile, NColorBaseXML)

namespace {

// The "Space" word written from a profile class; empty for the classes without one.
std::string WordOfProfileClass(int32_t profileClass)
{
    // An empty word tells callers to leave "Space" as it is, so a profile of such a class never
    // overwrites the recorded space.
    const int32_t space = SpaceFromProfileClass(profileClass);
    if (profileClass == 3 || space == kSpaceHSB || space == kSpaceHSL || space == kSpaceXYZ ||
        space == kSpaceLCH)
        return std::string();
    return SpaceName(space);
}

std::string ProfileText(ProfileHandle profile, int item, uint32_t size)
{
    // The string keeps its own terminator behind the size bytes, so the c_str() copy below stops
    // in time even if the library fills the whole buffer. The copy also drops the unused zero
    // bytes after the text.
    std::string buffer(size, '\0');
    if (profile == nullptr || colorcmm::GetProfileInformation(profile, item, buffer.data(), size) != 0)
        return std::string();
    return std::string(buffer.c_str());
}

// One row links a numeric intent with its word; the table is searched in both directions, so codes
// and words must each stay unique.
struct IntentWord
{
    int code;
    const char* word;
};
constexpr IntentWord kIntents[] = {{0, "Perceptual"}, {1, "Saturation"}, {2, "Relative"},     {3, "Absolute"},
                                   {4, "Matching"},   {-1, "Default"},   {-2, "NoConversion"}};

} // namespace

// ---- construction ------------------------------------------------------------------

NProfile::NProfile(NColorBaseXML* owner) : m_reference(this)
{
    Init(0, "ProfileInfo", owner);
}

NProfile::NProfile(int options, NColorBaseXML* owner) : m_reference(this)
{
    Init(options, "ProfileInfo", owner);
}

NProfile::NProfile(int options, std::string tag, NColorBaseXML* owner) : m_reference(this)
{
    Init(options, std::move(tag), owner);
}

NProfile::NProfile(const NPath& file, int options, NColorBaseXML* owner) : m_reference(this)
{
    // Init must run first because SetFromFile builds its document under m_tag. If the file cannot
    // be opened, the object still exists, with empty "ProfileName" and "Alias".
    Init(options, "ProfileInfo", owner);
    SetFromFile(file);
}

NProfile::NProfile(const NString& name, int options, NColorBaseXML* owner) : m_reference(this)
{
    Init(options, "ProfileInfo", owner);
    SetFromName(name);
}

NProfile::NProfile(const NXML& xml, int options, NColorBaseXML* owner)
    : NProfile(xml, options, "ProfileInfo", owner)
{
}

NProfile::NProfile(const NXML& xml, int options, std::string tag, NColorBaseXML* owner) : m_reference(this)
{
    Init(options, std::move(tag), owner);
    NColorBaseXML::SetXML(xml);
    // "Space" is refreshed only after a successful Resolve; after a miss the space given in the
    // XML stands.
    if (Resolve(nullptr, nullptr, m_options))
        RefreshSpace();
}

NProfile::NProfile(const char* text, int length, int options, NColorBaseXML* owner)
    : NProfile(text, length, options, "ProfileInfo", owner)
{
}

NProfile::NProfile(const char* text, int length, int options, std::string tag, NColorBaseXML* owner)
    : m_reference(this)
{
    Init(options, std::move(tag), owner);
    NXML parsed;
    // The length test comes before the cast, since a negative length would become a huge unsigned
    // one. With no text, or text that does not parse, the record stays as Init left it and Resolve
    // works from that.
    if (length > 0 && ParseText(text, static_cast<uint32_t>(length), parsed))
        NColorBaseXML::SetXML(parsed);
    if (Resolve(nullptr, nullptr, m_options))
        RefreshSpace();
}

NProfile::NProfile(unsigned space, int options, NColorBaseXML* owner)
    : NProfile(space, options, "ProfileInfo", owner)
{
}

NProfile::NProfile(unsigned space, int options, std::string tag, NColorBaseXML* owner) : m_reference(this)
{
    Init(options, std::move(tag), owner);
    SetSpace(space);
}

NProfile::NProfile(ProfileHandle handle, int options, NColorBaseXML* owner)
    : NProfile(handle, options, "ProfileInfo", owner)
{
}

NProfile::NProfile(ProfileHandle handle, int options, std::string tag, NColorBaseXML* owner)
    : m_reference(this)
{
    Init(options, std::move(tag), owner);
    SetFromHandle(handle);
}

NProfile::NProfile(const NProfile& other) : NProfile(other, other.m_owner) {}

// The reference is built for this object and then assigned, so it is tied to the new record and
// not to the one copied from. The owner comes from the argument; the plain copy constructor passes
// the source's own.
NProfile::NProfile(const NProfile& other, NColorBaseXML* owner) : NColorBaseXML(other), m_reference(this)
{
    m_owner = owner;
    m_tag = other.m_tag;
    m_reference.Assign(other.m_reference);
    m_options = other.m_options;
}

NProfile::NProfile(const NProfile& other, std::string tag, NColorBaseXML* owner) : m_reference(this)
{
    // The tag is copied here and moved only in the next call, which still needs its text.
    Init(other.m_options, tag, owner);
    CopyRetagged(other, std::move(tag));
}

NProfile::~NProfile()
{
    m_reference.Reset();
}

NProfile& NProfile::operator=(const NProfile& other)
{
    Assign(other);
    return *this;
}

NBaseObject* NProfile::CreateInstance()
{
    return new (std::nothrow) NProfile(static_cast<NColorBaseXML*>(nullptr));
}

void NProfile::Init(int options, std::string tag, NColorBaseXML* owner)
{
    // m_tag is set first because the default document and its attributes are created under that
    // name.
    m_tag = std::move(tag);
    m_defaults.CreateDocument(m_tag);
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"Space", "RGB"},
                                      {"BlackPoint", "D"},
                                      {"Intent", "Default"},
                                      {"PreserveColors", "N"}})
        m_defaults.SetAttribute(m_tag, name, value);
    // The reference starts on the same space as the "Space" default, so the two agree before
    // anything is loaded.
    m_reference.SetSpace(kSpaceRGB);
    m_options = options;
    m_owner = owner;
}

// The owner is left alone: an assigned profile keeps looking up working profiles and checksums
// through the owner it already had.
void NProfile::Assign(const NProfile& other)
{
    if (this == &other)
        return;
    CopyXML(other);
    m_tag = other.m_tag;
    m_reference.Assign(other.m_reference);
    m_options = other.m_options;
}

// Rebuilds the record under another root tag. Only the root's attributes are carried over, not the
// element's text, so embedded profile bytes stay behind; the open profile comes across through
// m_reference instead. The new document is complete before m_record is replaced, so nothing is
// read from a half-changed record.
void NProfile::CopyRetagged(const NProfile& other, std::string tag)
{
    NXML document;
    document.CreateDocument(tag);
    if (const NAttributeList* attributes = other.m_record.GetRootAttributes())
        for (const auto& [name, value] : *attributes)
            document.SetAttribute(tag, name, value);
    m_record.Assign(document);
    m_tag = std::move(tag);
    m_reference.Assign(other.m_reference);
    m_options = other.m_options;
}

std::string NProfile::GetTagName() const
{
    return m_tag;
}

ProfileHandle NProfile::GetWorkingProfileHandle(int space)
{
    return m_owner != nullptr ? m_owner->GetWorkingProfileHandle(space) : nullptr;
}

// ---- values ------------------------------------------------------------------------

std::string NProfile::ReadText(const std::string& key) const
{
    // A missing key and an empty value both come back as an empty string; use Has where the
    // difference matters.
    NString value;
    return GetString(key, value) ? value.GetStdString() : std::string();
}

bool NProfile::Has(const std::string& key) const
{
    NString value;
    return GetString(key, value);
}

void NProfile::MapGenericName(NString& name)
{
    static const std::pair<const char*, const char*> kGeneric[] = {
        {"Generic sRGB Profile", "@sRGB"},
        {"Generic CMYK Profile", "@EuroscaleCoated"},
        {"Generic Lab Profile", "@CIELAB"},
        {"Generic Gray Profile", "@GRAY"}};
    // The whole name must match, ignoring case: "generic srgb profile" becomes "@sRGB", while "My
    // Generic sRGB Profile" is left unchanged.
    for (const auto& [generic, alias] : kGeneric)
        if (name.CompareNoCase(generic) == 0) {
            name = NString(alias);
            return;
        }
}

void NProfile::GetProfileName(NString& out)
{
    // Refreshing first lets the open profile's description win over the recorded one. "Name" is
    // only a fallback, and out is cleared when neither key exists, so no earlier content of out
    // survives.
    RefreshName();
    if (!GetString("ProfileName", out) && !GetString("Name", out))
        out = NString();
}

void NProfile::GetAlias(NString& out)
{
    RefreshAlias();
    if (!GetString("Alias", out))
        out = NString();
}

int NProfile::GetSpace() const
{
    NString value;
    if (!GetString("Space", value))
        return -1;
    // The word is upper-cased before comparing, so "rgb" in a record still gives kSpaceRGB.
    const std::string word = Poco::toUpper(value.GetStdString());
    for (int32_t space : {int32_t(kSpaceGray), int32_t(kSpaceRGB), int32_t(kSpaceCMYK), int32_t(kSpaceLab),
                          int32_t(kSpaceXYZ)})
        if (word == SpaceName(space))
            return space;
    // The NCHA codes are walked as one unbroken range, so they must stay consecutive for each word
    // to be found.
    for (int32_t space = kSpaceNCHA5; space <= kSpaceNCHA12; ++space)
        if (word == SpaceName(space))
            return space;
    return -1;
}

bool NProfile::SetSpace(unsigned space)
{
    // The open profile belongs to the previous space and is dropped before the record changes.
    m_reference.Reset();
    const int32_t code = static_cast<int32_t>(space);
    // Other codes leave "Space" untouched, yet Resolve still runs on the record as it stands. The
    // space decides the profile only when the record has no usable embedded data, no checksum the
    // owner knows and no name or alias.
    if ((code >= kSpaceRGB && code <= kSpaceCMYK) || (code >= kSpaceNCHA5 && code <= kSpaceNCHA12))
        SetCString("Space", SpaceName(code).c_str());
    return Resolve(nullptr, nullptr, m_options);
}

int NProfile::GetChannelCount() const
{
    return ChannelCountOfSpace(GetSpace());
}

int NProfile::IntentFromString(const std::string& text)
{
    for (const IntentWord& w : kIntents)
        if (Poco::icompare(text, std::string(w.word)) == 0)
            return w.code;
    // Unknown text gives the same code as "NoConversion", so callers cannot tell the two apart.
    // Case is ignored: "relative" gives 2.
    return -2;
}

std::string NProfile::IntentToString(int intent)
{
    for (const IntentWord& w : kIntents)
        if (w.code == intent)
            return w.word;
    return std::string();
}

int NProfile::GetIntent() const
{
    NString value;
    return GetString("Intent", value) ? IntentFromString(value.GetStdString()) : -2;
}

void NProfile::SetIntent(int intent)
{
    SetCString("Intent", IntentToString(intent).c_str());
}

int NProfile::GetBlackPoint() const
{
    const std::string text = ReadText("BlackPoint");
    // Here "D", a missing value and unknown text all give -1. The comparison is case-sensitive, so
    // "y" gives -1 as well.
    return text == "Y" ? 1 : text == "N" ? 0 : -1;
}

void NProfile::SetBlackPoint(int blackPoint)
{
    const std::string word = BlackPointToString(blackPoint);
    // A value outside -1 to 1 has no word, and the record then keeps its current setting.
    if (!word.empty())
        SetCString("BlackPoint", word.c_str());
}

int NProfile::BlackPointFromString(const std::string& text)
{
    // Differs from GetBlackPoint for unknown text: an empty string gives 0 here but -1 there.
    return text == "D" ? -1 : text == "Y" ? 1 : 0;
}

std::string NProfile::BlackPointToString(int blackPoint)
{
    return blackPoint == -1 ? "D" : blackPoint == 0 ? "N" : blackPoint == 1 ? "Y" : "";
}

bool NProfile::GetPreserveColors() const
{
    return ReadText("PreserveColors") == "Y";
}

void NProfile::SetPreserveColors(bool preserve)
{
    SetCString("PreserveColors", preserve ? "Y" : "N");
}

uint32_t NProfile::GetChecksum()
{
    // The handle is borrowed, not retained, so it must not be released here. Without a profile the
    // result is 0 and any recorded "Checksum" stays as it was.
    ProfileHandle handle = m_reference.GetHandle(false);
    if (handle == nullptr)
        return 0;
    const uint32_t checksum = colorcmm::ChecksumProfile(handle);
    SetCString("Checksum", UIntToString(checksum).c_str());
    return checksum;
}

bool NProfile::Equals(const NProfile& other) const
{
    NString mine;
    NString theirs;
    // "ProfileName" is preferred and "Name" stands in for it, so two records match even if they
    // keep the same name under different keys. If just one side has a name, they differ.
    const bool haveMine = GetString("ProfileName", mine) || GetString("Name", mine);
    const bool haveTheirs = other.GetString("ProfileName", theirs) || other.GetString("Name", theirs);
    if (haveMine != haveTheirs || (haveMine && mine.CompareNoCase(theirs) != 0))
        return false;
    // Only descriptive attributes are compared, as recorded and without refreshing them.
    // "Checksum", embedded bytes and the options do not count.
    return SameStringNoCase("Alias", other) && SameStringNoCase("BlackPoint", other) &&
           SameStringNoCase("Intent", other) && SameBool("PreserveColors", other) &&
           SameStringNoCase("Space", other);
}

void NProfile::UpdateChecksum(NChecksum& sum) const
{
    // The values are fed in without their keys and a missing one adds nothing, so the order of
    // this list is part of the result; reordering it changes every sum.
    for (const char* key : {"BlackPoint", "Intent", "PreserveColors", "Space"}) {
        NString value;
        if (GetString(key, value))
            sum.Update(value.GetStdString());
    }
    sum.Update(IntToString(m_options));
    ProfileHandle handle = m_reference.GetHandle(false);
    // The checksum is written as a signed number, so 4294967295 is fed in as "-1". Changing the
    // cast would change the sums of profiles with the top bit set.
    if (handle != nullptr)
        sum.Update(IntToString(static_cast<int32_t>(colorcmm::ChecksumProfile(handle))));
}

// ---- opening -------------------------------------------------------------------------

void NProfile::SetFromFile(const NPath& file)
{
    try {
        // The opened profile is released when this scope ends, so the reference set by
        // SetFromHandle must hold its own. An empty path or a failed load passes null on, which
        // blanks the recorded name and alias.
        colorcmm::OwnedProfile opened(
            file.IsEmpty()
                ? nullptr
                : colorcmm::LoadProfileFromFile(file.GetStdString(NString::kEncodingSystem).c_str()));
        SetFromHandle(opened.Get());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NProfile::SetFromName(const NString& name)
{
    try {
        NString mapped(name);
        // Generic names are mapped before loading, so the library is asked for its own alias, such
        // as "@GRAY".
        MapGenericName(mapped);
        colorcmm::OwnedProfile opened(
            mapped.IsEmpty()
                ? nullptr
                : colorcmm::LoadProfileFromName(mapped.GetStdString(NString::kEncodingSystem).c_str(), 0));
        SetFromHandle(opened.Get());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NProfile::SetFromHandle(ProfileHandle handle)
{
    try {
        // A null handle blanks the two naming attributes and touches nothing else, neither "Space"
        // nor the reference.
        if (handle == nullptr) {
            SetCString("ProfileName", "");
            SetCString("Alias", "");
            return;
        }
        int32_t profileClass = 0;
        char description[256] = {};
        // Class and description are both read before anything is written, so a failure of either
        // leaves the old record and reference intact.
        if (!colorcmm::GetProfileClass(handle, profileClass) ||
            colorcmm::GetProfileInformation(handle, colorcmm::kInfoDescription, description,
                                            sizeof description) != 0)
            return;
        // Guarantees an end to the text if the description fills all 256 bytes; at most 255
        // characters are kept.
        description[sizeof description - 1] = '\0';
        const std::string path = ProfileText(handle, colorcmm::kInfoPath, 512);
        // The record's own tag, so that a record of another tag stays writable.
        NXML document;
        document.CreateDocument(m_tag);
        // The new document receives only the name, the alias and, where there is a word for it,
        // the space. It replaces the whole record, so an earlier "Intent", "BlackPoint" or
        // "Checksum" is not carried over; set those after this call.
        document.SetAttribute(m_tag, "ProfileName", description);
        document.SetAttribute(m_tag, "Alias", path);
        const std::string word = WordOfProfileClass(profileClass);
        if (!word.empty())
            document.SetAttribute(m_tag, "Space", word);
        SetXMLWithHandle(document, handle);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

int NProfile::SetXMLWithHandle(const NXML& xml, ProfileHandle handle)
{
    try {
        // The record goes in before the refresh, because RefreshSpace writes "Space" into whatever
        // record is current; the other way round, its result would be overwritten.
        m_record.Assign(xml);
        m_reference.SetHandle(handle);
        if (handle != nullptr)
            RefreshSpace();
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int NProfile::SetHandle(ProfileHandle handle)
{
    // Retained across the reset: the handle may be the one held now.
    colorcmm::OwnedProfile kept(colorcmm::RetainProfile(handle));
    m_reference.Reset();
    // SetFromHandle may return early without setting a reference, so the 0 below does not prove
    // that the profile was taken.
    SetFromHandle(kept.Get());
    return 0;
}

void NProfile::ResetHandle()
{
    m_reference.Reset();
}

ProfileHandle NProfile::GetHandle(bool retain)
{
    return m_reference.GetHandle(retain);
}

int NProfile::LoadByName(const NString& name, const NPath& alias, ProfileSearchProc callback, void* userData,
                         int options)
{
    try {
        NString mapped(name);
        MapGenericName(mapped);
        // Name and alias are written into the record and Resolve reads them back from there.
        // Embedded data and a checksum known to the owner still take precedence over them.
        SetString("ProfileName", mapped);
        SetString("Alias", alias);
        return ResolveAfresh(callback, userData, options);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// Returns 0 even if no profile was found, so LoadByName, Load and LoadXML report -1 only for an
// exception. Callers who need to know whether a profile is open must ask for the handle.
int NProfile::ResolveAfresh(ProfileSearchProc callback, void* userData, int options)
{
    m_reference.Reset();
    if (Resolve(callback, userData, options))
        RefreshSpace();
    return 0;
}

int NProfile::Load(NString name, NPath alias)
{
    return LoadByName(name, alias, nullptr, nullptr, m_options);
}

int NProfile::Load(NString name, NPath alias, ProfileSearchProc callback, void* userData)
{
    return LoadByName(name, alias, callback, userData, m_options);
}

int NProfile::LoadXML(const NXML& xml, ProfileSearchProc callback, void* userData, int options)
{
    try {
        // The whole record is replaced here, whereas LoadByName changes just the name and alias
        // and keeps the other attributes.
        m_record.Assign(xml);
        return ResolveAfresh(callback, userData, options);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

void NProfile::Refresh()
{
    if (Resolve(nullptr, nullptr, m_options))
        RefreshSpace();
}

// Tries the sources in a fixed order and stops at the first that yields a profile. True means
// m_reference now holds it; callers then run RefreshSpace, which is not done here.
bool NProfile::Resolve(ProfileSearchProc callback, void* userData, int options)
{
    try {
        // Owns whichever profile a step opens and releases it on every way out, including an
        // exception. m_reference.SetHandle therefore has to keep a reference of its own.
        colorcmm::OwnedProfile found;
        // 1: the profile's own bytes embedded as Base64.
        const std::string embedded =
            m_record.GetNamePool() != nullptr ? m_record.GetRootValue() : std::string();
        if (!embedded.empty()) {
            const NString text(embedded);
            uint32_t size = 0;
            // The call without a buffer only finds the decoded size; the second one fills a buffer
            // of that size. A size of 0 falls through to the next source.
            text.DecodeBase64(nullptr, &size);
            if (size > 0) {
                std::unique_ptr<char[]> data(new char[size]);
                text.DecodeBase64(data.get(), &size);
                const std::string alias = ReadText("Alias");
                // With an alias the bytes are opened under that name, marked as UTF-8 by the BOM
                // in front.
                found.Reset(alias.empty()
                                ? colorcmm::LoadProfileFromBuffer(data.get(), size)
                                : colorcmm::LoadProfileFromBufferWithName(
                                      data.get(), size, AddBOM(alias, NString::kEncodingUTF8).c_str()));
            }
        }
        // 2: a profile the owner knows by checksum.
        if (!found && m_owner != nullptr && Has("Checksum"))
            found.Reset(m_owner->GetProfileHandleByChecksum(NString(ReadText("Checksum")).ToUInt()));
        // Profiles from embedded data or the owner's checksum leave the recorded name and alias as
        // they are; only the named lookup at the end rewrites them.
        if (found) {
            m_reference.SetHandle(found.Get());
            return true;
        }
        // 3 and 4: nothing named: the working profile of the space.
        std::string name = ReadText("ProfileName");
        if (name.empty())
            name = ReadText("Name");
        const std::string alias = ReadText("Alias");
        if (name.empty() && alias.empty()) {
            // May be -1 for a missing or unknown "Space" word; it is passed on as it is.
            const int space = GetSpace();
            if (m_owner != nullptr)
                found.Reset(m_owner->GetWorkingProfileHandle(space));
            // The library's working profile is asked for only if the owner has none, so an owner's
            // choice for the space takes priority.
            if (!found) {
                found.Reset(colorcmm::GetWorkingProfile(SpaceToProfileClass(space)));
                SetCString("ProfileName", "");
                SetCString("Alias", "");
            }
            RemoveKey("Name");
            if (!found) {
                // Clears the reference so that a failed lookup cannot leave the previously open
                // profile in use for this record.
                m_reference.Reset();
                return false;
            }
            m_reference.SetHandle(found.Get());
            return true;
        }
        // 5: by alias and name, quietly; a miss leaves the record named.
        found.Reset(
            LoadProfileByPathOrName(NString(alias), NString(name), callback, userData, options, true));
        if (!found) {
            // The reference gets the name and path in place of a handle, and false keeps callers
            // from refreshing "Space" from a profile that was not found.
            m_reference.SetNameAndPath(NString(name), NPath(alias));
            return false;
        }
        m_reference.SetHandle(found.Get());
        const std::string description = ProfileText(found.Get(), colorcmm::kInfoDescription, 512);
        // The record is corrected to what was actually opened, which may differ from what was
        // asked for. An empty description or path keeps the recorded text, so a usable name is
        // never replaced by nothing.
        if (!description.empty())
            SetCString("ProfileName", description.c_str());
        const std::string path = ProfileText(found.Get(), colorcmm::kInfoPath, 512);
        if (!path.empty())
            SetCString("Alias", path.c_str());
        // The name now lives in "ProfileName"; a leftover "Name" could contradict it.
        RemoveKey("Name");
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

void NProfile::RefreshSpace()
{
    int32_t profileClass = 0;
    if (!colorcmm::GetProfileClass(m_reference.GetHandle(false), profileClass))
        return;
    const std::string word = WordOfProfileClass(profileClass);
    // Classes without a word keep the recorded "Space", even though the open profile is of another
    // kind.
    if (!word.empty())
        SetCString("Space", word.c_str());
}

void NProfile::RefreshName()
{
    const std::string description =
        ProfileText(m_reference.GetHandle(false), colorcmm::kInfoDescription, 512);
    // Without a description both keys stay, so a record that has only "Name" does not lose its one
    // name.
    if (description.empty())
        return;
    RemoveKey("Name");
    SetCString("ProfileName", description.c_str());
}

void NProfile::RefreshAlias()
{
    const std::string path = ProfileText(m_reference.GetHandle(false), colorcmm::kInfoPath, 512);
    if (!path.empty())
        SetCString("Alias", path.c_str());
}
