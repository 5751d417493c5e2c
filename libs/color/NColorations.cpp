/*
 * Loads, edits, compares and saves a set of colorations together with its working and listed
 * profiles. Every load entry point ends in Load, which puts the document into m_record, reads the
 * listed profiles before the colorations and then strips those children from the record. Saving
 * runs the other way: WriteXMLDocument builds the elements again from the member vectors. The set
 * owns what the vectors hold and names itself as owner of each entry, so an entry can ask it for a
 * working profile, or for a listed one by checksum, while it resolves. Two flags keep such a
 * question from recursing into its own lookup.
 */
#include "libs/color/NColorations.h"

#include "libs/color/ColorErrors.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"

#include <Poco/String.h>

#include <algorithm>
#include <cstring>

N_IMPLEMENT_DYNCREATE(NColorations, NColorBaseXML)

namespace {

// The "Space" word a working profile is filed under.
std::string WorkingSpaceWord(int32_t code)
{
    switch (code) {
    case kSpaceRGB:
        return "RGB";
    case kSpaceGray:
        return "GRAY";
    case kSpaceLab:
        return "LAB";
    case kSpaceCMYK:
        return "CMYK";
    // An empty word means that the code has no slot of its own. XYZ lands here too;
    // FindWorkingProfile supplies that word itself.
    default:
        return "";
    }
}

// Upper-casing makes the match with WorkingSpaceWord independent of how the record spells its
// space, so "Rgb" and "RGB" share one slot. A profile without "Space" gives an empty string.
std::string UpperSpace(const NProfile& profile)
{
    NString space;
    if (!profile.GetString("Space", space))
        return std::string();
    return Poco::toUpper(space.GetStdString(NString::kEncodingUTF8));
}

// A missing key and an empty value read the same, so NextByName with an empty name also stops at
// colorations that have no "Name" at all.
std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetStdString(NString::kEncodingUTF8) : std::string();
}

// Raises a flag for the life of a lookup.
class Answering
{
public:
    explicit Answering(bool& flag) : m_flag(flag) { m_flag = true; }
    // A copy would lower the flag in its own destructor while the first lookup is still running.
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;
    // Runs on every way out, exceptions included, so a failed lookup cannot leave the set silent
    // for good. It writes false instead of restoring the earlier value, so an Answering may only
    // be created while the flag is down; both callers test the flag first.
    ~Answering() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

NColorations::NColorations() : NColorations(0) {}

NColorations::NColorations(int32_t space)
{
    Init(space);
}

NColorations::NColorations(const NPath& file, int index, ProfileSearchProc resolver, void* userData,
                           int32_t space)
{
    Init(space);
    LoadFile(file, index, resolver, userData, space);
}

NColorations::NColorations(const NXML& document, int index, ProfileSearchProc resolver, void* userData,
                           int32_t space)
{
    Init(space);
    Load(document, index, resolver, userData, space);
}

NColorations::NColorations(const char* text, uint32_t length, int index, ProfileSearchProc resolver,
                           void* userData, int32_t space)
{
    Init(space);
    LoadBuffer(text, length, index, resolver, userData, space);
}

// CopyFrom does not carry the space over, so it is handed to Init here. The base path is not
// copied: the new set starts without one.
NColorations::NColorations(const NColorations& other) : NColorBaseXML()
{
    Init(other.m_space);
    CopyFrom(other);
}

// Clear releases the colorations before the profile lists. Left to the implicit order, members
// would go in reverse of their declaration, m_listed and m_working first, while colorations that
// name this set as owner still existed.
NColorations::~NColorations()
{
    Clear();
}

void NColorations::Init(int32_t space)
{
    WriteDefaults({{"Name", ""}, {"UseCompositeChannels", "Y"}});
    m_space = space;
    m_hideExtraItems = false;
}

// WriteXMLDocument appends the children under this name, so it has to match the root element that
// FillXML creates. Load does not use it and takes the root name from the record it has read.
std::string NColorations::GetTagName() const
{
    return "Rodovarerov";
}

int NColorations::SetXML(const NXML& xml)
{
    return Load(xml, kLoadAll, nullptr, nullptr, 0);
}

// ---- loading ----------------------------------------------------------------

int NColorations::LoadFile(const NPath& path, int index, ProfileSearchProc resolver, void* userData,
                           int32_t space)
{
    // The file is parsed into a local document first, so one that cannot be parsed leaves the set
    // as it was.
    NXML document;
    try {
        if (!document.LoadFile(path.GetStdString(NString::kEncodingUTF8), true))
            return kErrUnparsableFile;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kErrUnparsableFile;
    }
    return Load(document, index, resolver, userData, space);
}

int NColorations::LoadBuffer(const char* text, uint32_t length, int index, ProfileSearchProc resolver,
                             void* userData, int32_t space)
{
    NXML document;
    // As in LoadFile, nothing in the set changes until the text has been parsed; a null pointer
    // counts as unparsable.
    if (text == nullptr || !ParseText(text, length, document))
        return -1;
    return Load(document, index, resolver, userData, space);
}

int NColorations::Load(const NXML& document, int index, ProfileSearchProc resolver, void* userData,
                       int32_t space)
{
    try {
        // Only the listed profiles are dropped here. Colorations already held stay and the ones
        // read are added after them, so a caller that wants to replace the set calls Clear first.
        ClearListedProfiles();
        // The qualified call matters: this class's own SetXML forwards to Load, so an unqualified
        // one would recurse without end.
        if (int status = NColorBaseXML::SetXML(document))
            return status;
        const std::string root = m_record.GetRootName();
        NDataContainerArray children;
        if (m_record.GetChildren(root, &children)) {
            // Listed profiles first, wherever "Profiles" stands: colorations find their
            // profiles among them by checksum while they are read.
            if (index != kLoadWorkingProfilesOnly) {
                for (const NDataContainer* entry : children) {
                    // Children that are not elements fail the cast and are skipped; the same test
                    // guards each loop below.
                    const auto* element = dynamic_cast<const NXML*>(entry);
                    if (element == nullptr || element->GetRootName() != "Profiles")
                        continue;
                    NDataContainerArray profiles;
                    if (!element->GetChildren("Profiles", &profiles))
                        continue;
                    for (const NDataContainer* profileEntry : profiles) {
                        const auto* profile = dynamic_cast<const NXML*>(profileEntry);
                        // The element's own root name is passed on, so a listed profile can be
                        // stored under different tags, whereas working profiles must be "Profile"
                        // elements.
                        if (profile != nullptr)
                            m_listed.push_back(
                                std::make_unique<NProfile>(*profile, space, profile->GetRootName(), this));
                    }
                }
            }
            // Counts the Coloration elements passed so far, read or not, so index is a position
            // among them and not among all children. With three colorations and index 1, the
            // counts 0, 1 and 2 are compared and only the second is read. kLoadWorkingProfilesOnly
            // is -2 and equals no count, so none is read; an index past the last also reads none
            // and still returns 0.
            int count = 0;
            for (const NDataContainer* entry : children) {
                const auto* element = dynamic_cast<const NXML*>(entry);
                if (element == nullptr)
                    continue;
                const std::string name = element->GetRootName();
                if (name == "Coloration") {
                    if (index == kLoadAll || index == count) {
                        // The coloration gets its owner before it is read, because reading may ask
                        // this set for a listed profile by checksum. It joins the list only after
                        // it was read without error; otherwise the unique_ptr destroys it.
                        auto coloration = std::make_unique<NColoration>(space, this);
                        if (int status = coloration->SetXML(*element, resolver, userData, space))
                            return status;
                        m_colorations.push_back(std::move(coloration));
                    }
                    ++count;
                } else if (name == "WorkingProfiles") {
                    NDataContainerArray profiles;
                    if (!element->GetChildren(name, &profiles))
                        continue;
                    for (const NDataContainer* profileEntry : profiles) {
                        const auto* profile = dynamic_cast<const NXML*>(profileEntry);
                        if (profile == nullptr || profile->GetRootName() != "Profile")
                            continue;
                        // A temporary without an owner: SetWorkingProfile stores its own copy that
                        // belongs to this set. When two elements name the same space, the later
                        // one takes the place of the earlier.
                        const NProfile record(*profile, space, "Profile", nullptr);
                        SetWorkingProfile(record);
                    }
                }
            }
        }
        // The vectors now hold this content, and WriteXMLDocument creates the three elements from
        // them. The record keeps just the attributes and any children of other kinds.
        m_record.RemoveChildren(root, {"Coloration", "WorkingProfiles", "Profiles"});
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// ---- saving -----------------------------------------------------------------

int NColorations::WriteXMLDocument(NXML& out, int index, int flags)
{
    try {
        FillXML(out);
        const std::string root = GetTagName();
        // No name pool after FillXML is treated as a document that was not created, and nothing
        // can be appended to it.
        if (out.GetNamePool() == nullptr)
            return NColoration::kErrPut;
        NDataContainerArray children;
        if ((flags & (kSaveProfiles | kSaveProfilesNotInstalled)) != 0) {
            NDataContainerArray collected;
            // The profiles are gathered afresh from the colorations, not taken from m_listed, and
            // from all of them even when index picks a single one. When nothing is collected, an
            // empty "Profiles" element is still written.
            CollectProfiles(collected, flags | kSkipStandard);
            auto profiles = std::make_unique<NXML>();
            if (profiles->CreateDocument("Profiles") != 0)
                return NColoration::kErrPut;
            if (!collected.IsEmpty() && !profiles->AppendChildren("Profiles", collected))
                return NColoration::kErrPut;
            // release passes the element to the array only once it is complete; up to then the
            // unique_ptr frees it on each early return.
            children.Append(profiles.release());
        }
        // Written whatever the flags are, and even when there are no working profiles.
        auto working = std::make_unique<NXML>();
        if (working->CreateDocument("WorkingProfiles") != 0)
            return NColoration::kErrPut;
        NDataContainerArray workingElements;
        for (const auto& profile : m_working)
            workingElements.Append(new NXML(profile->CreateXML(0)));
        if (!workingElements.IsEmpty() && !working->AppendChildren("WorkingProfiles", workingElements))
            return NColoration::kErrPut;
        children.Append(working.release());
        for (size_t i = 0; i < m_colorations.size(); ++i) {
            // Any negative index other than kSaveAll turns into a huge size_t that matches no
            // position, so the document then carries the profiles but no coloration.
            if (index != kSaveAll && static_cast<size_t>(index) != i)
                continue;
            auto element = std::make_unique<NXML>();
            if (int status = m_colorations[i]->WriteXML(*element))
                return status;
            children.Append(element.release());
        }
        if (!out.AppendChildren(root, children))
            return NColoration::kErrPut;
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

NXML NColorations::GetXMLDocument(int index, int flags)
{
    NXML out;
    if (WriteXMLDocument(out, index, flags) != 0) {
        // The failed attempt may have left some elements in out, so it starts again from an empty
        // document instead of returning a partial one.
        out = NXML();
        FillXML(out);
    }
    return out;
}

int NColorations::SaveFile(const NPath& path, int index, int flags)
{
    // A document that could not be built completely is not saved: writing it would
    // replace the user's file with a part of the set.
    NXML document;
    if (WriteXMLDocument(document, index, flags) != 0)
        return -1;
    try {
        return document.SaveFile(path.GetStdString(NString::kEncodingUTF8)) ? 0 : -1;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// ---- colorations ------------------------------------------------------------

void NColorations::AddColoration(NColoration* coloration, bool copy)
{
    if (coloration == nullptr)
        return;
    // Without copy the set takes over the caller's pointer, which must come from new, must not be
    // deleted by the caller and must not already be held by a set. It is wrapped before the list
    // grows, so it is freed if push_back throws.
    std::unique_ptr<NColoration> added(copy ? new NColoration(*coloration) : coloration);
    // From here on the coloration puts its profile questions to this set, also when it came from
    // another one.
    added->SetOwner(this);
    m_colorations.push_back(std::move(added));
}

void NColorations::RemoveColorationAt(int32_t position)
{
    if (position >= 0 && static_cast<size_t>(position) < m_colorations.size())
        m_colorations.erase(m_colorations.begin() + position);
}

// Compares addresses, not content: an equal coloration that is a different object is not removed.
// The object is destroyed, so the caller's pointer is dead afterwards.
void NColorations::RemoveColoration(NColoration* coloration)
{
    for (auto it = m_colorations.begin(); it != m_colorations.end(); ++it) {
        if (it->get() == coloration) {
            m_colorations.erase(it);
            // Leaving at once is needed, since erase has invalidated the iterator.
            return;
        }
    }
}

// The pointer is borrowed and stays valid until that coloration is removed or the set is cleared;
// moving it within the list does not affect it.
NColoration* NColorations::GetColorationAt(int32_t position) const
{
    if (position < 0 || static_cast<size_t>(position) >= m_colorations.size())
        return nullptr;
    return m_colorations[position].get();
}

bool NColorations::MoveColoration(int32_t from, int32_t to)
{
    const auto count = static_cast<int64_t>(m_colorations.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    std::unique_ptr<NColoration> taken = std::move(m_colorations[from]);
    // Erasing first makes to the final position of the moved coloration. For A B C D with from 0
    // and to 2, the list shrinks to B C D and A goes in at 2, giving B C A D. The largest to
    // allowed, count - 1, is then the end of the shortened list.
    m_colorations.erase(m_colorations.begin() + from);
    m_colorations.insert(m_colorations.begin() + to, std::move(taken));
    return true;
}

NColoration NColorations::CopyColorationAt(int32_t position) const
{
    const NColoration* coloration = GetColorationAt(position);
    return coloration != nullptr ? NColoration(*coloration) : NColoration(0, nullptr);
}

// Tests identity, not equality. Found is 0 and therefore false in a condition, so compare the
// result with 0 explicitly.
int NColorations::Contains(const NColoration* coloration) const
{
    for (const auto& held : m_colorations)
        if (held.get() == coloration)
            return 0;
    return -1;
}

template <typename Match> NColoration* NColorations::Walk(int32_t& cursor, Match match) const
{
    const auto count = static_cast<int32_t>(m_colorations.size());
    for (;;) {
        if (cursor < 0 || cursor > count)
            return nullptr;
        // Reaching the end moves the cursor one past count, so later calls with it keep returning
        // null. With two colorations and a match on both, calls starting at 0 and 1 return them,
        // the call at 2 returns null and leaves 3, and 3 is rejected above. Start again by setting
        // the cursor to 0.
        if (cursor == count) {
            ++cursor;
            return nullptr;
        }
        NColoration* coloration = m_colorations[cursor].get();
        ++cursor;
        if (match(*coloration))
            return coloration;
    }
}

NColoration* NColorations::NextByLocation(int32_t& cursor, int32_t location) const
{
    return Walk(cursor, [location](const NColoration& coloration) {
        const std::string text = Text(coloration, "Location");
        switch (location) {
        case -1:
            return true;
        case 0:
            // Embedded is matched on the text, where an absent location counts as embedded. The
            // spelling is the one compared with the stored value, so correcting it here would stop
            // such records from matching.
            return text.empty() || Poco::icompare(text, std::string("Embeded")) == 0;
        case NColoration::kLocationLocal:
        case NColoration::kLocationRemote:
        case NColoration::kLocationBinary:
            // This is an exact comparison, so combined values such as 3 fall to the default and
            // match nothing. CountByLocation is the one that accepts a mask.
            return NColoration::ParseLocation(text) == location;
        default:
            return false;
        }
    });
}

NColoration* NColorations::NextByName(int32_t& cursor, const NString& name) const
{
    const std::string wanted = name.GetStdString(NString::kEncodingUTF8);
    return Walk(cursor,
                [&wanted](const NColoration& coloration) { return Text(coloration, "Name") == wanted; });
}

int32_t NColorations::CountByLocation(int32_t mask) const
{
    // The test must come first: as a mask, -1 has every bit set but would still miss colorations
    // whose location parses to 0. Mask 3 counts local and remote ones together, and mask 0 counts
    // none.
    if (mask == -1)
        return static_cast<int32_t>(m_colorations.size());
    int32_t count = 0;
    for (const auto& coloration : m_colorations)
        if ((NColoration::ParseLocation(Text(*coloration, "Location")) & mask) != 0)
            ++count;
    return count;
}

void NColorations::ClearColorations()
{
    m_colorations.clear();
}

// The record's attributes, the space, the base path and the hide flag are kept.
void NColorations::Clear()
{
    m_colorations.clear();
    m_working.clear();
    m_listed.clear();
}

// ---- profiles ---------------------------------------------------------------

void NColorations::SetWorkingProfile(const NProfile& profile)
{
    SetWorkingProfile(profile, profile.GetSpace());
}

void NColorations::SetWorkingProfile(const NProfile& profile, int32_t spaceCode)
{
    const std::string word = WorkingSpaceWord(spaceCode);
    // The copy is made before the list is touched, because profile may refer to an entry that is
    // about to be replaced, and because a throwing copy then leaves the list unchanged.
    auto copy = std::make_unique<NProfile>(profile, "Profile", this);
    for (auto& held : m_working) {
        if (UpperSpace(*held) == word) {
            // Replaces in the same position, so the order of the working profiles is stable. With
            // RGB and CMYK held, a new RGB profile takes slot 0, while a GRAY one is appended as
            // the third.
            held = std::move(copy);
            return;
        }
    }
    m_working.push_back(std::move(copy));
}

void NColorations::SetWorkingProfile(const NPath& file, int32_t spaceCode)
{
    const NProfile record(file, m_space, nullptr);
    SetWorkingProfile(record, spaceCode);
}

void NColorations::SetWorkingProfile(ProfileHandle profile, int32_t spaceCode)
{
    const NProfile record(profile, m_space, "Profile", nullptr);
    SetWorkingProfile(record, spaceCode);
}

bool NColorations::FindWorkingProfile(NProfile& out, int32_t spaceCode)
{
    const std::string word = spaceCode == kSpaceXYZ ? std::string("XYZ") : WorkingSpaceWord(spaceCode);
    // An empty word would match a held profile that has no "Space", so codes without a word skip
    // the search.
    if (!word.empty()) {
        for (const auto& held : m_working) {
            if (UpperSpace(*held) == word) {
                out.Assign(*held);
                return true;
            }
        }
    }
    // Reached only when no Lab profile is held. Other spaces have no fallback: they return false
    // and leave out untouched.
    if (spaceCode == kSpaceLab) {
        colorcmm::OwnedProfile lab(colorcmm::LoadStandardProfile(0));
        out.SetFromHandle(lab.Get());
        return true;
    }
    return false;
}

ProfileHandle NColorations::GetWorkingProfileHandle(int space)
{
    if (m_answeringWorking)
        return nullptr;
    Answering answering(m_answeringWorking);
    // The cast selects the constructor that takes an owner, here none.
    NProfile found(static_cast<NColorBaseXML*>(nullptr));
    if (!FindWorkingProfile(found, space))
        return nullptr;
    return found.GetHandle(true);
}

ProfileHandle NColorations::GetProfileHandleByChecksum(uint32_t checksum)
{
    // Each kind of lookup has its own flag, so a question about a working profile asked during
    // this one is still answered; only the same kind is refused.
    if (m_answeringListed)
        return nullptr;
    Answering answering(m_answeringListed);
    for (const auto& listed : m_listed)
        if (listed->GetChecksum() == checksum)
            return listed->GetHandle(true);
    return nullptr;
}

void NColorations::CollectProfiles(NDataContainerArray& list, int flags)
{
    for (const auto& coloration : m_colorations)
        coloration->CollectProfiles(list, flags);
}

int NColorations::ResolveProfiles()
{
    try {
        // These start out from the space code alone and serve where the set holds no working
        // profile for RGB or CMYK.
        NProfile rgb(static_cast<unsigned>(kSpaceRGB), m_space, nullptr);
        NProfile cmyk(static_cast<unsigned>(kSpaceCMYK), m_space, nullptr);
        for (const auto& working : m_working) {
            if (working->GetSpace() == kSpaceRGB)
                rgb.Assign(*working);
            else if (working->GetSpace() == kSpaceCMYK)
                cmyk.Assign(*working);
        }
        for (const auto& coloration : m_colorations) {
            NProfile& own = coloration->GetProfile();
            // Only a coloration that names no profile of its own gets one from here. CMYK takes
            // the CMYK profile and every other space, gray included, the RGB one. This comes
            // before the items are resolved.
            if (!own.HasOwnKey("ProfileName") && !own.HasOwnKey("Alias"))
                coloration->SetProfileFromHost(own.GetSpace() == kSpaceCMYK ? cmyk : rgb);
            // The first failure ends the loop; colorations handled before it keep their resolved
            // profiles.
            if (int status = coloration->ResolveItemProfiles(rgb, cmyk))
                return status;
        }
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

int NColorations::ResolveAllWithHost(HostCallback callback, void* userData)
{
    if (callback == nullptr)
        return kColorErrNoHostCallback;
    for (const auto& coloration : m_colorations)
        if (int status = coloration->ResolveWithHost(callback, userData))
            return status;
    return 0;
}

// ---- paths ------------------------------------------------------------------

void NColorations::MakeAbsolutePath(NString& path) const
{
    if (m_basePath.IsEmpty())
        return;
    std::string text = path.GetStdString(NString::kEncodingUTF8);
    // Done before the test for a leading slash, so a path starting with a backslash also counts as
    // absolute. The change is made on a local copy: an absolute path is returned with its
    // separators as they were. With base /jobs, icc\press.icc becomes /jobs/icc/press.icc.
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text.front() == '/')
        return;
    NPath joined(m_basePath);
    joined.Append(NString(text, NString::kEncodingUTF8));
    joined.MakeAbsolute();
    path = NString(joined.GetStdString(NString::kEncodingUTF8), NString::kEncodingUTF8);
}

void NColorations::MakeRelativePath(NString& path) const
{
    if (m_basePath.IsEmpty())
        return;
    const std::string text = path.GetStdString(NString::kEncodingUTF8);
    if (text.empty() || text.front() != '/')
        return;
    // The base is the folder MakeAbsolutePath appends to, so the two undo each other.
    NPath base(m_basePath);
    base.MakeDirectory();
    std::string relative = NPath(path).MakeRelativeTo(base).GetStdString(NString::kEncodingUTF8);
    // With base /jobs, /jobs/icc/press.icc becomes icc/press.icc and is stored as icc\press.icc,
    // which MakeAbsolutePath turns back.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    path = NString(relative, NString::kEncodingUTF8);
}

// ---- copies and identity ----------------------------------------------------

void NColorations::CopyFrom(const NColorations& other)
{
    // Needed for more than speed: Clear below would destroy the source of the copy.
    if (this == &other)
        return;
    CopyXML(other);
    Clear();
    for (const auto& coloration : other.m_colorations)
        AddColoration(coloration.get(), true);
    for (const auto& profile : other.m_working)
        m_working.push_back(std::make_unique<NProfile>(*profile, "Profile", this));
    for (const auto& profile : other.m_listed)
        m_listed.push_back(std::make_unique<NProfile>(*profile, this));
    m_hideExtraItems = other.m_hideExtraItems;
}

void NColorations::AppendCopiesFrom(const NColorations& other)
{
    // Adding to the list while looping over the same list would invalidate the loop's iterators.
    if (this == &other)
        return;
    // The record is taken over from other as in CopyFrom, but the colorations are added behind
    // those already held, and the working and listed profiles stay as they are.
    CopyXML(other);
    for (const auto& coloration : other.m_colorations)
        AddColoration(coloration.get(), true);
}

// The colorations are compared pairwise, so the same ones in another order make the sets unequal.
// Profiles held by the set, its space and its base path play no part.
bool NColorations::IsEqual(const NColorations& other) const
{
    if (!SameStringNoCase("Name", other) || !SameBool("UseCompositeChannels", other) ||
        m_colorations.size() != other.m_colorations.size())
        return false;
    for (size_t i = 0; i < m_colorations.size(); ++i)
        if (!m_colorations[i]->IsEqual(*other.m_colorations[i]))
            return false;
    return true;
}
