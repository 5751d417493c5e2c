/*
 * Holds one coloration: settings in the attribute record, separate records for information,
 * profile, proofing, ink and curve, and an ordered list of items it owns. SetXML moves the child
 * elements out of the record into these objects, and WriteXML puts them back. Items, profile and
 * proofing point back to their coloration, so code that adds or replaces one sets the owner again.
 * GetItemAt and RemoveItemAt take positions that skip a hidden extra item, while other methods use
 * plain indices into m_items. ResolveWithHost keeps the host callback, and ClearItems later tells
 * it of the release.
 */
#include "libs/color/NColoration.h"

#include "libs/color/ColorErrors.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NDataContainerArray.h"

#include <Poco/String.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

N_IMPLEMENT_DYNCREATE(NColoration, NColorBaseXML)

namespace {

// The order must match the records array in WriteXML, which takes the element names from here by
// index.
constexpr const char* kRecordChildren[] = {"IData", "ProfileInfo", "ProofingInfo", "InkSettings", "Curve"};
// UpdateChecksum and CopySettingsFrom both walk this list. SameSettingAttributes names its keys
// itself, so a new setting has to be added there too.
constexpr const char* kSettingKeys[] = {"ForePredominance", "BackPredominance", "DarkPredominance",
                                        "DarkMode",         "MaxInk",           "SupportDensity",
                                        "SimulationType"};

bool SameNoCase(const std::string& a, const char* b)
{
    return Poco::icompare(a, std::string(b)) == 0;
}

std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    // A missing key and an empty value both give an empty string; SamePassword has to tell them
    // apart and reads its values itself.
    return record.GetString(key, value) ? value.GetStdString(NString::kEncodingUTF8) : std::string();
}

// The lock's password is compared without an early exit, so that the time taken says
// nothing about how much of it matched. Both missing is equal, one missing differs.
bool SamePassword(const NColorBaseXML& a, const NColorBaseXML& b)
{
    NString left;
    NString right;
    const bool hasLeft = a.GetString("Password", left);
    const bool hasRight = b.GetString("Password", right);
    if (!hasLeft || !hasRight)
        return hasLeft == hasRight;
    const std::string x = left.GetStdString(NString::kEncodingUTF8);
    const std::string y = right.GetStdString(NString::kEncodingUTF8);
    const size_t length = std::max(x.size(), y.size());
    // The lengths count separately, because the shorter text is padded with zeros below: "a" and
    // "a" plus a zero byte would otherwise come out equal.
    unsigned difference = x.size() == y.size() ? 0u : 1u;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char cx = i < x.size() ? static_cast<unsigned char>(x[i]) : 0;
        const unsigned char cy = i < y.size() ? static_cast<unsigned char>(y[i]) : 0;
        difference |= static_cast<unsigned>(cx ^ cy);
    }
    return difference == 0;
}

} // namespace

uint64_t NColoration::NextSerial()
{
    // Numbers start at 1. Relaxed order is enough, since the counter has to give distinct numbers
    // but does not order other memory.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

NColoration::NColoration() : NColoration(0, nullptr) {}

NColoration::NColoration(int32_t space, NColorations* owner) : m_profile(this), m_proofing(this)
{
    Init(space, owner);
}

NColoration::NColoration(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space,
                         NColorations* owner)
    : NColoration(space, owner)
{
    try {
        // The status is dropped here, and a failed read leaves what was taken in so far. A caller
        // that needs the status constructs an empty coloration and calls SetXML.
        SetXML(element, resolver, userData, space);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NColoration::NColoration(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData,
                         int32_t space, NColorations* owner)
    : NColoration(space, owner)
{
    try {
        NXML element;
        if (ParseText(text, length, element))
            SetXML(element, resolver, userData, space);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NColoration::NColoration(int32_t profileSpace, const NString& profileName, int32_t space, NColorations* owner)
    : NColoration(space, owner)
{
    try {
        // Without a name the profile record just notes the space; with one the profile is loaded
        // by name.
        if (profileName.IsEmpty())
            m_profile.SetSpace(static_cast<unsigned>(profileSpace));
        else
            m_profile.Load(profileName, NPath());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

// The base starts empty because CopyFrom copies the record. The copy has no owning collection, so
// working profiles and the hiding of extra items are not available to it until an owner is set.
NColoration::NColoration(const NColoration& other) : NColorBaseXML(), m_profile(this), m_proofing(this)
{
    Init(other.m_space, nullptr);
    CopyFrom(other);
}

namespace {
// A plain pointer without locking: set it while no other thread may be destroying colorations.
ColorationDestroyedHook g_destroyedHook = nullptr;
} // namespace

void SetColorationDestroyedHook(ColorationDestroyedHook hook)
{
    g_destroyedHook = hook;
}

ColorationDestroyedHook GetColorationDestroyedHook()
{
    return g_destroyedHook;
}

NColoration::~NColoration()
{
    // The hook runs first, while items and transforms still exist. It must not throw, since an
    // exception leaving a destructor ends the program.
    if (g_destroyedHook)
        g_destroyedHook(*this);
    ClearItems();
    CloseTransforms();
}

// Brings a newly constructed object to its starting state. It leaves the items alone and drops the
// host callback without telling the host, so it does not replace Clear on a coloration in use.
void NColoration::Init(int32_t space, NColorations* owner)
{
    WriteDefaults(SettingDefaults());
    m_space = space;
    m_owner = owner;
    m_userPointer = nullptr;
    m_userTag = 0;
    m_path = NPath();
    m_hostCallback = nullptr;
    m_hostUser = nullptr;
    CloseTransforms();
    m_profile.SetOwner(this);
    m_proofing.SetOwner(this);
}

int32_t NColoration::ParseColorationMethod(const std::string& text)
{
    // "ProductionDarken" is accepted when reading, but ColorationMethodName writes the same code
    // back as "Production". Unknown words fall through to the methods code.
    if (SameNoCase(text, "Production") || SameNoCase(text, "ProductionDarken"))
        return kSimulationProduction;
    if (SameNoCase(text, "ProductionPigment"))
        return kSimulationPigment;
    return kSimulationMethods;
}

std::string NColoration::ColorationMethodName(int32_t code)
{
    switch (code) {
    case kSimulationProduction:
        return "Production";
    case kSimulationPigment:
        return "ProductionPigment";
    default:
        return "Methods";
    }
}

int32_t NColoration::ParseLocation(const std::string& text)
{
    if (SameNoCase(text, "Local"))
        return kLocationLocal;
    if (SameNoCase(text, "Remote"))
        return kLocationRemote;
    if (SameNoCase(text, "Binary"))
        return kLocationBinary;
    // This catches the embedded word itself, an empty text and unknown words alike.
    return kLocationEmbedded;
}

std::string NColoration::LocationName(int32_t code)
{
    switch (code) {
    case kLocationLocal:
        return "Local";
    case kLocationRemote:
        return "Remote";
    case kLocationBinary:
        return "Binary";
    default:
        // The spelling is part of the written format and matches the default in SettingDefaults.
        // ParseLocation does not test for it but reaches the same code by falling through.
        return "Embeded";
    }
}

std::string NColoration::GetTagName() const
{
    return "Coloration";
}

std::span<const std::pair<const char*, const char*>> NColoration::SettingDefaults()
{
    // Static storage, because the returned span refers to the array after the function has ended.
    static constexpr std::pair<const char*, const char*> kDefaults[] = {
        {"Name", "Colorway"},        {"ForePredominance", "255"},
        {"BackPredominance", "255"}, {"DarkPredominance", "102"},
        {"DarkMode", "0"},           {"MaxInk", "2295"},
        {"SupportDensity", "255"},   {"SimulationType", "Methods"},
        {"Location", "Embeded"}};
    return kDefaults;
}

ProfileHandle NColoration::GetWorkingProfileHandle(int space)
{
    // Null without an owner. A handle that comes back is the caller's to close; ResolveWithHost
    // puts it into an OwnedProfile.
    return m_owner != nullptr ? m_owner->GetWorkingProfileHandle(space) : nullptr;
}

ProfileHandle NColoration::GetProfileHandleByChecksum(uint32_t checksum)
{
    return m_owner != nullptr ? m_owner->GetProfileHandleByChecksum(checksum) : nullptr;
}

// ---- reading and writing ----------------------------------------------------

int NColoration::SetXML(const NXML& xml)
{
    return SetXML(xml, nullptr, nullptr, 0);
}

// Reads the settings first, then the child records, then the items. The first status other than 0
// ends the reading, and what was read up to there stays in place.
int NColoration::SetXML(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space)
{
    try {
        const int base = NColorBaseXML::SetXML(element);
        if (base != 0)
            return base;
        NXML child;
        if (GetChildXML("IData", child))
            if (int status = m_idata.SetXML(child))
                return status;
        // The profile has to be loaded before the items, which are read with its handle.
        if (GetChildXML("ProfileInfo", child))
            if (int status = m_profile.LoadXML(child, resolver, userData, space))
                return status;
        if (GetChildXML("ProofingInfo", child))
            if (int status = m_proofing.LoadXML(child, resolver, userData, space))
                return status;
        if (GetChildXML("InkSettings", child))
            if (int status = m_inkSetting.SetXML(child))
                return status;
        if (GetChildXML("Curve", child))
            if (int status = m_curve.SetXMLWithResolver(child, resolver, userData))
                return status;

        const std::string root = m_record.GetRootName();
        NDataContainerArray children;
        if (m_record.GetChildren(root, &children)) {
            // Opened once and lent to each item in the loop, then closed when the items are done.
            colorcmm::OwnedProfile profile(m_profile.GetHandle(true));
            for (const NDataContainer* entry : children) {
                const auto* itemElement = dynamic_cast<const NXML*>(entry);
                // Item elements are told apart with case, unlike attribute names.
                if (itemElement == nullptr || itemElement->GetRootName() != "ColorationItem")
                    continue;
                auto item = std::make_unique<NColorationItem>(space, this);
                if (int status = item->SetXML(*itemElement, profile.Get(), resolver, userData, space))
                    return status;
                // The position replaces the ID from the element, as AddItem numbers nothing when
                // it takes an item over. Three items read into an empty coloration get 0, 1 and 2.
                item->SetInt("ID", static_cast<int>(m_items.size()));
                AddItem(item.release(), false);
            }
            profile.Reset(nullptr);
            SortItems();
            RenumberItems();
        }
        // These elements now live in their own objects. Left in the record as well, they would be
        // there a second time when WriteXML adds them.
        m_record.RemoveChildren(
            root, {"IData", "ProfileInfo", "ProofingInfo", "InkSettings", "Curve", "ColorationItem"});
        // Cached ramps were derived from the former content.
        m_cache.Clear();
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

NXML NColoration::GetXML() const
{
    NXML out;
    // The status is dropped, so after a failure the element may be incomplete; WriteXML tells.
    WriteXML(out);
    return out;
}

// Writes the record, then the items, then the child records that are not empty. On failure out
// keeps what was already put into it.
int NColoration::WriteXML(NXML& out) const
{
    try {
        FillXML(out);
        const std::string tag = GetTagName();
        if (out.GetNamePool() == nullptr)
            return kErrPut;
        NDataContainerArray items;
        for (const auto& item : m_items) {
            auto element = std::make_unique<NXML>();
            if (int status = item->WriteXML(*element))
                return status;
            items.Append(element.release());
        }
        if (!items.IsEmpty() && !out.AppendChildren(tag, items))
            return kErrPut;
        const NColorBaseXML* records[] = {&m_idata, &m_profile, &m_proofing, &m_inkSetting, &m_curve};
        for (size_t i = 0; i < std::size(records); ++i) {
            if (records[i]->IsEmpty())
                continue;
            NXML element;
            // Profile and proofing build their element through CreateXML, which is not const,
            // hence the casts; the other records use GetXML.
            if (records[i] == &m_profile)
                element = const_cast<NProfile&>(m_profile).CreateXML(0);
            else if (records[i] == &m_proofing)
                element = const_cast<NProofing&>(m_proofing).CreateXML(0);
            else
                element = records[i]->GetXML();
            if (!out.PutNode(tag + "." + kRecordChildren[i], element))
                return kErrPut;
        }
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

// ---- items ------------------------------------------------------------------

bool NColoration::HidesExtraItems() const
{
    return m_owner != nullptr && m_owner->GetHideExtraItems();
}

// Turns a position that ignores a hidden extra item into an index into m_items. With the items A,
// extra, B, position 0 stays 0, while position 1 finds one extra among the first two entries and
// becomes 2. Negative positions pass through, and the callers reject them.
int32_t NColoration::MapPosition(int32_t position) const
{
    if (position < 0 || !HidesExtraItems())
        return position;
    int32_t extras = 0;
    // The limit keeps the scan inside the list for positions past its end.
    const size_t end = std::min(m_items.size(), static_cast<size_t>(position) + 1);
    for (size_t i = 0; i < end; ++i)
        if (m_items[i]->GetChannelNumber() == kExtraChannel)
            ++extras;
    return position + extras;
}

// With copy the caller keeps its item and the duplicate is numbered as the last one. Without copy
// the coloration takes ownership of the pointer and leaves the ID as it is, so the caller must not
// delete it.
void NColoration::AddItem(NColorationItem* item, bool copy)
{
    if (item == nullptr)
        return;
    std::unique_ptr<NColorationItem> added;
    if (copy) {
        added = std::make_unique<NColorationItem>(*item);
        added->SetInt("ID", static_cast<int>(m_items.size()));
    } else {
        added.reset(item);
    }
    added->SetOwner(this);
    m_items.push_back(std::move(added));
}

void NColoration::RemoveItem(NColorationItem* item)
{
    const int32_t index = IndexOfItem(item);
    // The item is destroyed, so the pointer passed in is dangling afterwards. An item that is not
    // in the list is ignored.
    if (index >= 0)
        m_items.erase(m_items.begin() + index);
}

int NColoration::RemoveItemAt(int32_t position)
{
    const int32_t index = MapPosition(position);
    if (index < 0 || static_cast<size_t>(index) >= m_items.size())
        return -1;
    // The IDs of the remaining items keep their old values until RenumberItems is called.
    m_items.erase(m_items.begin() + index);
    return 0;
}

// Both numbers are plain indices, with extra items counted, and to may equal the number of items
// to mean the end. IDs are not changed.
void NColoration::MoveItem(int32_t from, int32_t to)
{
    const auto count = static_cast<int32_t>(m_items.size());
    if (from < 0 || from >= count || to < 0 || to > count)
        throw std::out_of_range("invalid vector<T> subscript");
    // Inserting before the item at to and then taking the item out of its old place
    // leaves it at to - 1 when it moves down the list.
    const int32_t final = to <= from ? to : to - 1;
    std::unique_ptr<NColorationItem> moved = std::move(m_items[from]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + final, std::move(moved));
}

// The item stays owned by the coloration; the pointer ends with its removal.
NColorationItem* NColoration::GetItemAt(int32_t position) const
{
    const int32_t index = MapPosition(position);
    if (index < 0 || static_cast<size_t>(index) >= m_items.size())
        return nullptr;
    return m_items[index].get();
}

// Start with a cursor of 0 and go on until null. The call that first finds the end still advances
// the cursor; from then on it stays at one past the item count.
NColorationItem* NColoration::NextItem(int32_t& cursor) const
{
    if (cursor > static_cast<int32_t>(m_items.size()))
        return nullptr;
    NColorationItem* item = GetItemAt(cursor);
    ++cursor;
    return item;
}

NColorationItem* NColoration::PrevItem(int32_t& cursor) const
{
    if (cursor > static_cast<int32_t>(m_items.size()))
        return nullptr;
    NColorationItem* item = GetItemAt(cursor);
    // Going back from position 0 leaves -1, for which GetItemAt returns null, and that ends the
    // walk.
    --cursor;
    return item;
}

// Neighbours are taken by plain index, so an extra item can be returned here even while it is
// hidden from GetItemAt.
NColorationItem* NColoration::ItemAfter(const NColorationItem* item) const
{
    const int32_t index = IndexOfItem(item);
    if (index < 0 || static_cast<size_t>(index) + 1 >= m_items.size())
        return nullptr;
    return m_items[index + 1].get();
}

NColorationItem* NColoration::ItemBefore(const NColorationItem* item) const
{
    const int32_t index = IndexOfItem(item);
    if (index <= 0)
        return nullptr;
    return m_items[index - 1].get();
}

NColorationItem NColoration::CopyItemAt(int32_t position) const
{
    const NColorationItem* item = GetItemAt(position);
    // A position without an item gives an empty one with space 0 and no owner, so the caller has
    // to check the position if it matters.
    return item != nullptr ? NColorationItem(*item) : NColorationItem(0, nullptr);
}

int32_t NColoration::IndexOfItem(const NColorationItem* item) const
{
    // Items are matched by address, not by content: an equal copy is not found.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int32_t>(i);
    return -1;
}

NColorationItem* NColoration::FindItemByChannel(int32_t channel) const
{
    // When several items share a channel, the first in list order is returned.
    for (const auto& item : m_items)
        if (item->GetChannelNumber() == channel)
            return item.get();
    return nullptr;
}

NColorationItem* NColoration::FindExtraItem() const
{
    return FindItemByChannel(kExtraChannel);
}

// The kind selects what is counted: 0 the visible list, matching the positions of GetItemAt; 2 the
// items other than extras; 3 those of them that are not disabled; 5 the plain list size. Unknown
// kinds give 0.
int32_t NColoration::CountItems(int32_t kind) const
{
    auto disabled = [](const NColorationItem& item) {
        return NColorationItem::ParseChannelMethod(Text(item, "Method")) == NColorationItem::kMethodDisable;
    };
    const int32_t hidden = HidesExtraItems() && FindExtraItem() != nullptr ? 1 : 0;
    int32_t count = 0;
    switch (kind) {
    case 0:
        return static_cast<int32_t>(m_items.size()) - hidden;
    case 1:
        for (const auto& item : m_items)
            count += disabled(*item) ? 0 : 1;
        return count - hidden;
    case 2:
    case 3:
        for (const auto& item : m_items)
            if (item->GetChannelNumber() != kExtraChannel && (kind == 2 || !disabled(*item)))
                ++count;
        return count;
    case 4:
        // The highest channel plus one, not the number of items: channels 0 and 3 give 4, and an
        // empty list gives 0.
        for (const auto& item : m_items)
            count = std::max(count, item->GetChannelNumber() + 1);
        return count;
    case 5:
        return static_cast<int32_t>(m_items.size());
    default:
        return 0;
    }
}

// Makes the IDs equal to the list indices again, which is needed after items were moved, removed
// or sorted.
void NColoration::RenumberItems()
{
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->SetInt("ID", static_cast<int>(i));
}

void NColoration::SortItems()
{
    auto id = [](const NColorationItem& item) {
        int value = 0;
        // An item without an ID sorts as 0. The sort is stable, so items with equal IDs keep their
        // order.
        return item.GetInt("ID", value) ? value : 0;
    };
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const auto& a, const auto& b) { return id(*a) < id(*b); });
}

// Besides the items this drops the cached ramps and ends the link to the host, so ResolveWithHost
// must run again before SetProfileFromHost can ask it.
void NColoration::ClearItems()
{
    m_items.clear();
    m_cache.Clear();
    if (m_hostCallback != nullptr) {
        // The pair is taken out before the call, so that a host that gets back here during its
        // release is not told a second time.
        const HostCallback callback = m_hostCallback;
        void* user = m_hostUser;
        m_hostCallback = nullptr;
        m_hostUser = nullptr;
        try {
            callback(kHostCodeRelease, nullptr, user);
        } catch (...) {
            // The destructor comes through here, so an exception from the host must not get out.
            tvrk::TellCurrentFailure(__func__);
        }
    }
}

void NColoration::Clear()
{
    ClearItems();
    CloseTransforms();
}

void NColoration::CloseTransforms()
{
    // The coloration owns the transforms handed to AddTransform and closes them here.
    for (TransformHandle& transform : m_transforms)
        colorcmm::CloseTransform(&transform, nullptr);
    m_transforms.clear();
}

void NColoration::SetProofing(const NProofing& proofing)
{
    m_proofing = proofing;
    // The proofing record must point to this coloration, not to the one it was copied from.
    m_proofing.SetOwner(this);
}

void NColoration::TakeProfile(const NProfile& profile)
{
    // The source may carry another element name; the record is stored under the one that SetXML
    // looks for.
    m_profile.CopyRetagged(profile, "ProfileInfo");
    m_profile.SetOwner(this);
}

// ---- profiles and colours ---------------------------------------------------

int NColoration::ConvertToProfile(NProfile& profile, bool assign, int32_t targetSpace, int options,
                                  bool force)
{
    try {
        for (const auto& item : m_items) {
            // An item that cannot be converted keeps its ramp; the others go on.
            item->ConvertToProfile(profile, assign, targetSpace, options, force);
            // The ink amounts described the ramp before the conversion and no longer fit it.
            item->GetInkLevels().Clear();
        }
        TakeProfile(profile);
        // The colours now follow the profile, so the ink scheme is switched off. ApplyInkScheme
        // relies on this order and enters its scheme after the conversion.
        m_inkSetting.SetCString("Name", "");
        m_inkSetting.SetCString("Enable", "N");
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

int NColoration::ApplyInkScheme(const NInkScheme* scheme, bool assign, int32_t space)
{
    // Without a scheme just the ink setting is switched off; ramps and profile stay.
    if (scheme == nullptr) {
        m_inkSetting.SetCString("Name", "");
        m_inkSetting.SetCString("Enable", "N");
        return 0;
    }
    colorcmm::OwnedProfile output(scheme->GetProfileHandle(true));
    for (const auto& item : m_items) {
        NInkLevels& levels = item->GetInkLevels();
        // An item without ink amounts has nothing to mix and keeps its ramp, which the conversion
        // below still covers.
        if (levels.IsEmpty()) {
            levels.Clear();
            continue;
        }
        // The levels are matched to the scheme before mixing, and the mixed colour replaces the
        // ramp.
        levels.MatchScheme(*scheme);
        NColor mixed;
        scheme->MixInkLevels(mixed, &levels, 0);
        NGradient flat(256, mixed, true, nullptr);
        flat.SetColorAt(255, mixed, 0);
        item->SetGradient(flat);
    }
    NProfile record(output.Get(), space, nullptr);
    ConvertToProfile(record, assign, space, 0, false);
    // The output handle stays open through the conversion, since the profile record was built from
    // it.
    output.Reset(nullptr);
    // This has to come after ConvertToProfile, which clears the name and sets "Enable" to "N".
    m_inkSetting.SetCString("Name", Text(*scheme, "Name").c_str());
    m_inkSetting.SetCString("Enable", "Y");
    return 0;
}

int NColoration::ApplyInkSchemeOrProfile(const NInkScheme* scheme)
{
    int result = 0;
    if (scheme != nullptr) {
        result = ApplyInkScheme(scheme, true, m_space);
    } else {
        // A separate copy, because ConvertToProfile writes its argument into m_profile at the end.
        NProfile own(m_profile, nullptr);
        result = ConvertToProfile(own, true, m_space, 0, false);
    }
    if (result == 0)
        for (const auto& item : m_items)
            item->GetGradient().SetUseProfile(false);
    return result;
}

int NColoration::ConvertToSRGB()
{
    for (const auto& item : m_items) {
        NGradient& gradient = item->GetGradient();
        // The sRGB copy of the ramp as it stands: the cached one is stale once the ramp was
        // set or restored, and copying it would replace every item's colours.
        gradient.CopyFrom(item->GetSRGBGradient(true));
        gradient.SetUseProfile(false);
    }
    // Set last, after the ramps have been converted by way of the profiles they had.
    m_profile.Load(NString(""), NPath("@sRGB"));
    return 0;
}

void NColoration::SetProfileFromHost(const NProfile& fallback)
{
    if (m_hostCallback != nullptr) {
        HostColorReply reply{};
        // An answer counts only with status 0 and a path; otherwise, or without a host, the
        // fallback is taken.
        if (m_hostCallback(kHostCodeColorReply, &reply, m_hostUser) == 0) {
            if (const char* path = reply.GetProfilePath()) {
                TakeProfile(NProfile(NPath(NString(path, NString::kEncodingUTF8)), m_space, nullptr));
                return;
            }
        }
    }
    TakeProfile(fallback);
}

// Asks the host for a profile first and then for the colour of each visible, enabled item. The
// callback is kept for later only when the run reaches the end; the early returns leave the former
// one in place.
int NColoration::ResolveWithHost(HostCallback callback, void* userData)
{
    if (callback == nullptr)
        return kColorErrNoHostCallback;
    try {
        colorcmm::OwnedProfile handle(m_profile.GetHandle(true));
        // The coloration's own profile comes first, the owner's working profile for the same space
        // second.
        if (!handle && m_owner != nullptr)
            handle.Reset(m_owner->GetWorkingProfileHandle(m_profile.GetSpace()));
        if (!handle)
            return kColorErrNoProfile;
        char path[512] = {};
        if (int status =
                colorcmm::GetProfileInformation(handle.Get(), colorcmm::kInfoPath, path, sizeof path))
            return status;
        path[sizeof path - 1] = '\0';
        handle.Reset(nullptr);
        // The 8-bit format of the profile's space stands unless the host's reply names another.
        int32_t format = FormatOfSpace(m_profile.GetSpace(), 8);
        if (format == 0)
            return kColorErrFormat;

        std::string profilePath = path;
        HostColorReply reply{};
        if (callback(kHostCodeColorReply, &reply, userData) == 0) {
            // A reply whose path runs past its field is no answer at all: neither its
            // format nor its path can be trusted.
            const bool terminated =
                std::memchr(reply.m_profilePath, 0, sizeof reply.m_profilePath) != nullptr;
            if (terminated) {
                format = reply.GetColorType(format);
                const char* answered = reply.GetProfilePath();
                // Paths that differ only in case count as the same, so the profile is not replaced
                // for them.
                if (answered != nullptr && Poco::icompare(std::string(answered), profilePath) != 0) {
                    TakeProfile(NProfile(NPath(NString(answered, NString::kEncodingUTF8)), m_space, nullptr));
                    profilePath = answered;
                }
            }
        }

        int result = 0;
        for (const auto& item : m_items) {
            // An item without the attribute counts as visible.
            bool visible = true;
            item->GetBool("Visible", visible);
            if (!visible ||
                NColorationItem::ParseChannelMethod(Text(*item, "Method")) == NColorationItem::kMethodDisable)
                continue;
            NString name;
            item->GetColorLibData().GetInfo(NString("Name"), name, nullptr);
            HostLibraryColorRequest request;
            std::memset(&request, 0, sizeof request);
            const std::string bytes = name.GetBytesWithBOM(NString::kEncodingUTF8);
            // The copy stops one byte short of the field, and the memset above leaves a zero
            // there, so the name is terminated even when cut.
            std::memcpy(request.m_name, bytes.data(), std::min(bytes.size(), sizeof request.m_name - 1));
            request.m_position = 1.0f;
            // A negative answer skips this item, which keeps its ramp; the others are still asked.
            if (callback(kHostCodeLibraryColor, &request, userData) < 0)
                continue;
            const int32_t options = request.m_answerFlag != 0 ? 1 : 0;
            // The conversion runs on a copy that is handed back through SetGradient.
            NGradient converted = item->CopyGradient();
            result = converted.ConvertThroughHost(name, format, NString(profilePath, NString::kEncodingUTF8),
                                                  callback, userData, m_space, options);
            item->SetGradient(converted);
        }
        // Kept for SetProfileFromHost and for the release call in ClearItems, so userData has to
        // stay valid until then.
        m_hostCallback = callback;
        m_hostUser = userData;
        return result;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

int NColoration::ResolveItemProfiles(NProfile& rgb, NProfile& cmyk)
{
    try {
        for (const auto& item : m_items) {
            NGradient& gradient = item->GetGradient();
            // Ramps that use no profile, or name one of their own, are left alone.
            if (!gradient.GetUseProfile() || gradient.HasOwnKey("ProfileName") || gradient.HasOwnKey("Alias"))
                continue;
            // Just RGB and CMYK ramps have a record to take the profile from; other spaces are
            // skipped.
            NProfile* record = gradient.GetSpace() == kSpaceRGB    ? &rgb
                               : gradient.GetSpace() == kSpaceCMYK ? &cmyk
                                                                   : nullptr;
            if (record == nullptr)
                continue;
            NGradient copy = item->CopyGradient();
            copy.SetProfile(record->GetHandle(false));
            item->SetGradient(copy);
        }
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

void NColoration::SetItemProfiles(ProfileHandle profile)
{
    for (const auto& item : m_items)
        item->SetItemProfile(profile);
}

void NColoration::CollectProfiles(NDataContainerArray& list, int flags)
{
    // The list gets the item profiles first, then the coloration's own and the proofing profile.
    for (const auto& item : m_items)
        item->GetProfile().AppendToProfileList(list, flags);
    m_profile.AppendToProfileList(list, flags);
    m_proofing.AppendToProfileList(list, flags);
}

// Takes ownership of the handle in both cases. One whose checksum matches a kept transform is
// closed at once, so the caller must not go on using the handle it passed.
void NColoration::AddTransform(TransformHandle transform)
{
    if (transform == nullptr)
        return;
    const uint32_t checksum = jovCMM_ChecksumTransform(transform);
    for (TransformHandle kept : m_transforms) {
        if (jovCMM_ChecksumTransform(kept) == checksum) {
            colorcmm::CloseTransform(&transform, nullptr);
            return;
        }
    }
    m_transforms.push_back(transform);
}

int NColoration::AdjustHSL(double hueDegrees, double saturationPercent, double lightnessPercent)
{
    for (const auto& item : m_items)
        if (int status = item->GetGradient().AdjustHSL(hueDegrees, saturationPercent, lightnessPercent))
            return status;
    return 0;
}

int NColoration::AdjustHue(double degrees)
{
    for (const auto& item : m_items)
        if (int status = item->GetGradient().AdjustHue(degrees))
            return status;
    return 0;
}

int NColoration::AdjustLightness(int percent)
{
    for (const auto& item : m_items)
        if (int status = item->GetGradient().AdjustLightness(percent))
            return status;
    return 0;
}

int NColoration::AdjustSaturation(double percent)
{
    for (const auto& item : m_items)
        if (int status = item->GetGradient().AdjustSaturation(percent))
            return status;
    return 0;
}

void NColoration::SetHSB2LCH(bool on)
{
    for (const auto& item : m_items)
        item->GetGradient().SetHSB2LCH(on);
}

NGradient& NColoration::GetCachedGradient(const NGradient& gradient, const NInkScheme* scheme)
{
    // The ramp comes from m_cache, which SetXML and ClearItems empty, so do not hold the reference
    // across these calls.
    return m_cache.GetWithScheme(gradient, 255, scheme);
}

NGradient& NColoration::GetCachedConvertedGradient(const NGradient& gradient, NProfile* profile,
                                                   int32_t targetSpace, int options)
{
    return m_cache.GetConverted(gradient, 255, profile, targetSpace, options);
}

// ---- identity and copies ----------------------------------------------------

void NColoration::UpdateChecksum(NChecksum& sum) const
{
    // The order of the updates is part of the checksum, so moving one changes the result for the
    // same content.
    UpdateChecksumWithKey(sum, "Name");
    for (const char* key : kSettingKeys)
        UpdateChecksumWithKey(sum, key);
    sum.Update(std::to_string(m_space));
    for (const auto& item : m_items)
        item->UpdateChecksum(sum);
    m_profile.UpdateChecksum(sum);
    m_proofing.UpdateChecksum(sum);
    m_curve.UpdateChecksum(sum);
}

uint32_t NColoration::GetChecksum() const
{
    return ChecksumOfContent();
}

// These are the attributes shared by both comparisons. Comments are compared without regard to
// case, and the password through SamePassword.
bool NColoration::SameSettingAttributes(const NColoration& other) const
{
    return SameStringNoCase("Comments", other) && SameBool("LockEdit", other) &&
           SameString("BackPredominance", other) && SameString("ForePredominance", other) &&
           SameString("DarkPredominance", other) && SameString("SupportDensity", other) &&
           SameString("MaxInk", other) && SameString("SimulationType", other) &&
           SameString("DarkMode", other) && SamePassword(*this, other);
}

// Items are compared pairwise in list order, so the same items in another order are not equal.
// Owner, file path, user data and host callback do not count.
bool NColoration::IsEqual(const NColoration& other) const
{
    if (!SameStringNoCase("Name", other) || !SameSettingAttributes(other) ||
        !m_idata.IsEqual(other.m_idata) || !m_profile.Equals(other.m_profile) ||
        !m_proofing.IsEqual(other.m_proofing) || !m_curve.IsEqual(other.m_curve) ||
        !m_inkSetting.IsEqual(other.m_inkSetting) || m_items.size() != other.m_items.size())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i]->IsEqual(*other.m_items[i]))
            return false;
    return true;
}

// Leaves out the name, the information record, the curve and the items.
bool NColoration::IsEqualSettings(const NColoration& other) const
{
    return SameSettingAttributes(other) && m_profile.Equals(other.m_profile) &&
           m_proofing.IsEqual(other.m_proofing) && m_inkSetting.IsEqual(other.m_inkSetting);
}

void NColoration::CopyFrom(const NColoration& other)
{
    // Copying onto itself would empty the list in ClearItems before the loop could read it.
    if (this == &other)
        return;
    CopyXML(other);
    // Must come before the host pair is overwritten below, so that the former host is told of its
    // release.
    ClearItems();
    for (const auto& item : other.m_items) {
        auto copy = std::make_unique<NColorationItem>(*item);
        // The copied item must look to this coloration for profiles, not to the source.
        copy->SetOwner(this);
        m_items.push_back(std::move(copy));
    }
    m_idata.Assign(other.m_idata);
    TakeProfile(other.m_profile);
    SetProofing(other.m_proofing);
    m_inkSetting = other.m_inkSetting;
    m_curve.Assign(other.m_curve);
    m_space = other.m_space;
    // Comes after ClearItems, which empties the cache. Owner, user pointer and open transforms are
    // not taken over.
    m_cache.CopyFrom(other.m_cache);
    m_userTag = other.m_userTag;
    m_path = other.m_path;
    m_hostCallback = other.m_hostCallback;
    m_hostUser = other.m_hostUser;
}

void NColoration::CopySettingsFrom(const NColoration& other)
{
    for (const char* key : kSettingKeys) {
        NString value;
        // A key missing in the source keeps its present value here.
        if (other.GetString(key, value))
            SetString(key, value);
    }
    NString location;
    if (other.GetString("Location", location))
        SetString("Location", location);
    TakeProfile(other.m_profile);
    SetProofing(other.m_proofing);
    m_inkSetting = other.m_inkSetting;
    // Name, items, curve and information record stay. So do "Comments", "LockEdit" and "Password",
    // which is why IsEqualSettings may still be false afterwards.
    m_space = other.m_space;
}
