/*
 * Manages an ordered list of separation items: editing, sorting, undo, streaming, files and the
 * hue-based tuning of automatic filters. The list stores raw pointers to items the separation
 * owns, so code that drops an entry has to delete the item or pass it on. Undo states and files
 * share the record that WriteToStream produces and ReadStream takes back; it holds the name and
 * the items, but not the colour space, profile or sort key. Loading from a file or buffer adds two
 * passes that tie filters to the current document's channels and to earlier items.
 */
#include "framework/separation/CSeparation.h"
#include "libs/utilities/UndoSnapshot.h"

#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/SeparationStream.h"
#include "libs/color/HueArithmetic.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/geometric/WholeFile.h"
#include "libs/utilities/CSerializer.h"
#include "libs/utilities/CStreamUndo.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int32_t kReserved = 991;
// Farthest the hue window in AutoAdjustFilters may reach to either side of an item's hue, however
// distant the neighbours are.
constexpr int32_t kHueReach = 42;

using tvrk::undo::HandleBytes;

std::vector<const CSeparation*>& Live()
{
    static std::vector<const CSeparation*> live;
    return live;
}

} // namespace

const std::vector<const CSeparation*>& CSeparation::LiveSeparations()
{
    return Live();
}

CSeparation::CSeparation(CMemoryController* controller)
    : CSortableList(controller, static_cast<int32_t>(sizeof(CSeparationItem*))),
      m_undo(std::make_unique<CStreamUndo>(controller, kUndoCapacity))
{
    ResetHeader();
    Live().push_back(this);
}

CSeparation::~CSeparation()
{
    // Leaves the registry first, so that LiveSeparations() does not offer a separation whose items
    // are already being deleted.
    std::erase(Live(), this);
    m_undo.reset();
    DeleteAllItems();
}

// Weighs each digit by its distance from the end of the name, counting the characters between:
// "12" gives 12, but "a1b2" gives 100 + 2 = 102, as the b holds a place. Zeros add nothing, a
// leading minus negates the result, and a name without digits gives 0.
int64_t CSeparation::NameNumber(const std::string& name)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const size_t n = name.size();
    int64_t number = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = name[i];
        if (c < '0' || c > '9' || c == '0')
            continue;
        const size_t place = n - 1 - i;
        int64_t term = c - '0';
        // The term sticks at the int64_t maximum instead of overflowing, and the sum below does
        // the same. The negative of that maximum still fits.
        for (size_t k = 0; k < place && term != kMax; ++k)
            term = term > kMax / 10 ? kMax : term * 10;
        number = number > kMax - term ? kMax : number + term;
    }
    return !name.empty() && name[0] == '-' ? -number : number;
}

void CSeparation::ItemHSL(const CSeparationItem& item, uint8_t out[3])
{
    uint8_t c[4] = {};
    item.GetColor(c);
    RGBToHSL8(c[0], c[1], c[2], out[0], out[1], out[2]);
}

int32_t CSeparation::CompareItems(const CSeparationItem& a, const CSeparationItem& b) const
{
    if (m_sortKey == 0) {
        uint8_t ha[3], hb[3];
        ItemHSL(a, ha);
        ItemHSL(b, hb);
        // Hues are bytes, so the difference stays within -255..255. The order is linear, not
        // circular: 0 and 255 end up at opposite ends.
        return ha[0] - hb[0];
    }
    if (m_sortKey == 1) {
        const int64_t na = NameNumber(a.Name());
        const int64_t nb = NameNumber(b.Name());
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    return 0;
}

int32_t CSeparation::Compare(int32_t a, int32_t b)
{
    const CSeparationItem* ia = GetSepItem(a);
    const CSeparationItem* ib = GetSepItem(b);
    if (!ia || !ib)
        return 0;
    return CompareItems(*ia, *ib);
}

int16_t CSeparation::SortByHue()
{
    // The key is set before Sort(), since Compare reads it while sorting. It stays set afterwards
    // and is handed on by CopyFrom and TakeItemsFrom.
    m_sortKey = 0;
    return Sort();
}

int16_t CSeparation::SortByName()
{
    m_sortKey = 1;
    return Sort();
}

MemoryHandle CSeparation::Snapshot(int16_t* code) const
{
    return tvrk::undo::Snapshot(
        GetController(), GetStreamSize(), [&](uint8_t* bytes) { return WriteToStream(bytes, nullptr); },
        *code);
}

int16_t CSeparation::ReadSnapshot(MemoryHandle handle)
{
    return tvrk::undo::Read(GetController(), handle, [&](uint8_t* bytes, int32_t size) {
        return ReadStream(bytes, size, nullptr, true);
    });
}

int16_t CSeparation::SaveUndoState(bool clearRedo)
{
    int16_t code = 0;
    MemoryHandle handle = Snapshot(&code);
    if (!handle)
        return code;
    return m_undo->PushUndo(handle, clearRedo);
}

void CSeparation::DropUndoState()
{
    m_undo->DropUndo();
}

int16_t CSeparation::Step(bool undo)
{
    return tvrk::undo::Step(
        *m_undo, undo, [&](int16_t& code) { return Snapshot(&code); },
        [&](MemoryHandle restored) -> int16_t {
            // The state is tried on a scratch separation first: one that cannot be read
            // goes back where it came from and the separation stays as it is.
            int16_t code = 0;
            {
                // The probe is a full separation, listed in LiveSeparations() while it exists; the
                // block ends its life and frees its items before the real read starts.
                CSeparation probe(GetController());
                code = probe.ReadSnapshot(restored);
            }
            if (code != 0) {
                // The opposite move returns the state to its stack. What comes out through back is
                // not needed and is disposed of, while restored belongs to the stack again and
                // must not be.
                MemoryHandle back = nullptr;
                if (undo)
                    m_undo->Redo(restored, &back);
                else
                    m_undo->Undo(restored, &back);
                if (back)
                    GetController()->DisposeHandle(back);
                return code;
            }
            code = ReadSnapshot(restored);
            GetController()->DisposeHandle(restored);
            return code;
        });
}

int16_t CSeparation::Undo()
{
    return Step(true);
}

int16_t CSeparation::Redo()
{
    return Step(false);
}

void CSeparation::ClearRedo()
{
    m_undo->ClearRedo();
}

bool CSeparation::CanUndo() const
{
    return m_undo->CanUndo();
}

bool CSeparation::CanRedo() const
{
    return m_undo->CanRedo();
}

void CSeparation::SetColorSpace(int16_t type, const char* profileName)
{
    m_colorType = type;
    if (profileName && std::strlen(profileName) <= static_cast<size_t>(kProfileMax))
        m_profile = profileName;
    else
        m_profile.clear();
}

int16_t CSeparation::GetColorSpaceType() const
{
    return m_colorType;
}

// The result is true on every path and does not report whether the name fitted. The terminator
// needs room too: a name of 8 characters takes a size of 9, and with 8 the buffer gets an empty
// string.
bool CSeparation::GetProfileName(char* buffer, int32_t size) const
{
    if (!buffer)
        return true;
    if (static_cast<int64_t>(m_profile.size()) < size)
        std::memcpy(buffer, m_profile.c_str(), m_profile.size() + 1);
    else if (size > 0)
        buffer[0] = '\0';
    return true;
}

void CSeparation::ResetHeader()
{
    m_name.clear();
    m_profile.clear();
    m_colorType = 0;
    m_sortKey = 0;
}

void CSeparation::DeleteAllItems()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        delete GetSepItem(i);
    Reset();
}

// Appends copies of the other's items behind those already held and takes its name and sort key;
// colour space and profile stay as they are.
void CSeparation::CopyFrom(const CSeparation& other)
{
    // Copying from itself would not end: each added item raises the count the loop runs to.
    if (&other == this)
        return;
    m_name = other.m_name;
    m_sortKey = other.m_sortKey;
    for (int32_t i = 0; i < other.GetCount(); ++i)
        AddItem(other.GetSepItem(i));
}

// Moves the other's item pointers over without copying the items. On success the other keeps its
// name but has no items left; undo history and colour space are not transferred.
int16_t CSeparation::TakeItemsFrom(CSeparation& other)
{
    if (&other == this)
        return 0;
    const int32_t count = other.GetCount();
    std::vector<CSeparationItem*> items;
    try {
        items.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    }
    for (int32_t i = 0; i < count; ++i)
        items.push_back(other.GetSepItem(i));
    // Room first: the current items go only when the new ones can take their place.
    if (IsLocked() || other.IsLocked() || Reserve(std::max(GetCount(), count)) != 0)
        return psapi::kPSMemFullErr;
    for (int32_t i = 0; i < GetCount(); ++i)
        delete GetSepItem(i);
    RemoveItems(0, GetCount());
    if (count > 0 && AddItems(items.data(), count) < 0)
        return psapi::kPSMemFullErr;
    // The other has to forget these pointers, or its destructor would delete items that now live
    // here. The owner link is then moved so that the items refer to this separation.
    other.RemoveItems(0, count);
    for (CSeparationItem* item : items)
        item->m_owner = this;
    m_name = other.m_name;
    m_sortKey = other.m_sortKey;
    return 0;
}

void CSeparation::GetName(uint8_t out[33]) const
{
    // Zero-filled, so the bytes behind a short name are defined in the record. The copy relies on
    // m_name staying within kSepNameMax, the limit SetName cuts to.
    std::memset(out, 0, kSepNameField);
    out[0] = static_cast<uint8_t>(m_name.size());
    std::memcpy(out + 1, m_name.data(), m_name.size());
}

void CSeparation::SetName(const uint8_t* lengthPrefixed)
{
    if (!lengthPrefixed)
        return;
    const size_t n = std::min<size_t>(lengthPrefixed[0], kSepNameMax);
    m_name.assign(reinterpret_cast<const char*>(lengthPrefixed + 1), n);
}

CSeparationItem* CSeparation::GetSepItem(int32_t index) const
{
    CSeparationItem* item = nullptr;
    if (!GetItem(index, &item))
        return nullptr;
    return item;
}

CSeparationItem* CSeparation::AddItem(const CSeparationItem* source)
{
    std::unique_ptr<CSeparationItem> item;
    try {
        item = source ? std::make_unique<CSeparationItem>(*source, this)
                      : std::make_unique<CSeparationItem>(GetController(), this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    CSeparationItem* raw = item.get();
    if (AddItems(&raw, 1) < 0)
        return nullptr;
    // The list has accepted the pointer by now; on the failure path above, the unique_ptr still
    // deletes the item.
    return item.release();
}

// Takes the entry out by pointer value and has no delete of its own, so the caller then answers
// for the item.
void CSeparation::RemoveItem(CSeparationItem* item)
{
    if (item)
        CList::RemoveItem(&item);
}

void CSeparation::SetDisplayFlagAll(bool flag)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        GetSepItem(i)->SetDisplayFlag(flag);
}

// Treats the list as a ring. With 3 items, index 0 gives 1 and index 2 gives 0; a single item is
// its own neighbour. Index -1 or an empty list gives -1 and leaves out unwritten.
int32_t CSeparation::GetNextItemHSL(int32_t index, uint8_t out[4]) const
{
    const int32_t n = GetCount();
    if (index == -1 || n == 0)
        return -1;
    const int32_t next = index + 1 >= n || index < 0 ? 0 : index + 1;
    ItemHSL(*GetSepItem(next), out);
    out[3] = 0;
    return next;
}

int32_t CSeparation::GetPreviousItemHSL(int32_t index, uint8_t out[4]) const
{
    const int32_t n = GetCount();
    if (index == -1 || n == 0)
        return -1;
    // With 3 items, 0 wraps to 2 and 1 gives 0; an index past the end also lands on the last item.
    const int32_t previous = index <= 0 || index > n ? n - 1 : index - 1;
    ItemHSL(*GetSepItem(previous), out);
    out[3] = 0;
    return previous;
}

int32_t CSeparation::FindItemByHue(int32_t hue) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        uint8_t hsl[3];
        ItemHSL(*GetSepItem(i), hsl);
        if (hsl[0] == hue)
            return i;
    }
    return -1;
}

bool CSeparation::IsHueNear(int32_t h, int32_t previous, int32_t next, int32_t tolerance)
{
    // One close side is enough: with h 100, previous 90, next 160 and tolerance 15, the distance
    // of 10 to the previous hue makes it near.
    return !(std::abs(h - previous) > tolerance && std::abs(next - h) > tolerance);
}

// The neighbours are taken by list position, so they enclose an item's hue only if the list is in
// hue order, which SortByHue establishes.
void CSeparation::AutoAdjustFilters(int32_t tolerance)
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        CSeparationItem* item = GetSepItem(i);
        if (item->IsAutomatic())
            continue;
        uint8_t own[3], prev[4], next[4];
        ItemHSL(*item, own);
        GetPreviousItemHSL(i, prev);
        GetNextItemHSL(i, next);
        const int32_t h = own[0], s = own[1], l = own[2];
        int32_t hp = prev[0], hn = next[0];
        const bool near = IsHueNear(h, hp, hn, tolerance);
        // Same asks for equal saturation and lightness on both sides as well. A lightness curve
        // could not tell such items apart, so the one below is narrowed just for different.
        const bool same = near && s == prev[1] && s == next[1] && l == prev[2] && l == next[2];
        const bool different = near && !same;
        // The neighbours on an unwrapped hue circle around h.
        if (hp >= hn) {
            // Needed at the seam of the hue circle: hue 240 between 200 and 10 gets 265 as its
            // next, hue 5 between 250 and 40 gets -5 as its previous.
            if (hn < h)
                hn += 255;
            else
                hp -= 255;
        }
        const int32_t low = std::max(hp, h - kHueReach);
        const int32_t high = std::min(h + kHueReach, hn);
        // For hue 240 between 200 and 265, low is 200 and high is 265, so the five values are 240,
        // 219, 253, 199 and 267.
        const CurvePresetParameters window{h, h - (h - low) / 2 - 1, h + (high - h) / 2 + 1, low - 1,
                                           high + 2};
        for (int32_t f = 0; f < item->GetCount(); ++f) {
            CSeparationFilter* filter = item->GetFilter(f);
            // Filters without Auto in their name are left alone. The match is case-sensitive, so
            // renaming a filter can take it out of this pass.
            if (filter->Name().find("Auto") == std::string::npos)
                continue;
            const uint32_t type = filter->GetFilterType();
            if (type == CSepFilterHSL::kType) {
                auto* hsl = static_cast<CSepFilterHSL*>(filter);
                item->SetContrast(l);
                ApplyCurvePreset(*hsl->GetHueCurve(), same ? 1 : 4, window, 5);
                if (different)
                    ApplyCurvePreset(*hsl->GetLightCurve(), 5,
                                     CurvePresetParameters{l, l - 1, l + 1, l - 1, l + 1}, 6);
            } else if (type == CSepFilterK::kType) {
                auto* black = static_cast<CSepFilterK*>(filter);
                // Lightness 0 puts 5 in the third and fifth parameters, a higher lightness 255.
                const int32_t k = l > 0 ? 255 : 5;
                ApplyCurvePreset(*black->GetLightCurve(), 5, CurvePresetParameters{0, 0, k, 0, k}, 6);
                ApplyCurvePreset(*black->GetSaturationCurve(), 5, CurvePresetParameters{0, 0, 5, 0, 5}, 6);
            } else if (type == CSepFilterW::kType) {
                auto* white = static_cast<CSepFilterW*>(filter);
                ApplyCurvePreset(*white->GetLightCurve(), 5, CurvePresetParameters{255, 250, 255, 250, 255},
                                 6);
            }
        }
    }
}

int32_t CSeparation::GetStreamSize() const
{
    // Summed in 64 bits and held at the int32_t maximum, so the total cannot wrap to a small or
    // negative size. Snapshot and SaveToFile size their buffers by it, so it has to cover all that
    // WriteToStream writes.
    int64_t size = kHeaderSize;
    for (int32_t i = 0; i < GetCount(); ++i)
        size += GetSepItem(i)->GetFlattenedSize();
    return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(size);
}

// The buffer comes without a length and has to hold GetStreamSize() bytes. Writing stops at the
// first item that fails, and written then reports how far the cursor got.
int16_t CSeparation::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    uint8_t name[kSepNameField];
    GetName(name);
    out.WriteInt32(kVersion).WriteBytes(name, kSepNameField);
    WriteSepZeros(out, kReserved);
    out.WriteInt32(GetCount());
    int16_t code = 0;
    for (int32_t i = 0; i < GetCount() && code == 0; ++i) {
        int32_t itemWritten = 0;
        code = GetSepItem(i)->Flatten(cursor, &itemWritten);
        cursor += itemWritten;
    }
    if (written)
        *written = static_cast<int32_t>(cursor - buffer);
    return code;
}

int16_t CSeparation::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadStream(buffer, length, read, false);
}

// The header is checked up to the item count before anything changes, so a refused one leaves the
// separation intact. Once the old items are deleted, a failure in an item leaves the items read
// before it in the list. The snapshot flag just selects how each item is read.
int16_t CSeparation::ReadStream(const uint8_t* buffer, int32_t length, int32_t* read, bool snapshot)
{
    if (read)
        *read = 0;
    auto in = SepStreamReader(buffer, length, "separation");
    const auto consumed = [&] {
        if (read)
            *read = static_cast<int32_t>(in.Position());
    };
    return SepCatchStreamErrors([&]() -> int16_t {
        const int32_t version = in.S32();
        consumed();
        if (version != 0 && version != kVersion)
            return RefuseSepVersion("separation", version);
        const uint8_t* name = in.Take(kSepNameField);
        in.Skip(kReserved);
        const int32_t count = in.S32();
        // Every item record is at least its fixed part long: a count the bytes
        // left cannot hold is refused before anything changes.
        if (count < 0 || static_cast<uint64_t>(count) > in.Remaining() / CSeparationItem::kRecordSize)
            return kSepStreamRefused;
        SetName(name);
        DeleteAllItems();
        consumed();
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<CSeparationItem> item;
            try {
                item = std::make_unique<CSeparationItem>(GetController(), this);
            } catch (const std::bad_alloc&) {
                return psapi::kPSMemFullErr;
            }
            const int64_t left = static_cast<int64_t>(in.Remaining());
            int32_t itemRead = 0;
            const auto bounded =
                static_cast<int32_t>(std::min<int64_t>(left, std::numeric_limits<int32_t>::max()));
            const int16_t code = snapshot
                                     ? item->UnflattenSnapshot(buffer + in.Position(), bounded, &itemRead)
                                     : item->Unflatten(buffer + in.Position(), bounded, &itemRead);
            if (code != 0)
                return code;
            // The item reads from the raw buffer, so the reader has to be moved past it by the
            // count the item reports.
            in.Skip(static_cast<uint64_t>(itemRead));
            consumed();
            CSeparationItem* raw = item.get();
            if (AddItems(&raw, 1) < 0)
                return psapi::kPSMemFullErr;
            item.release();
        }
        return 0;
    });
}

int16_t CSeparation::SaveToFile(const char* path) const
{
    if (!path)
        return -1;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(GetStreamSize()));
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    }
    int32_t written = 0;
    // The record is completed in memory first, so a separation that cannot be written leaves the
    // file at path untouched.
    const int16_t code = WriteToStream(bytes.data(), &written);
    if (code != 0)
        return code;
    const int32_t status = WriteFileAtPath(bytes.data(), written, path, FourCC("Sep "), FourCC("Tvrk"), true);
    return status == 0 ? 0 : -1;
}

int16_t CSeparation::LoadFromFile(const char* path, const std::vector<std::string>& channelNames,
                                  int32_t skipIndex)
{
    if (!path)
        return -1;
    int32_t size = 0;
    if (GetFileSizeAtPath(&size, path) != 0 || size < 0)
        return -1;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    }
    if (size > 0 && ReadFileAtPath(bytes.data(), size, path) != 0)
        return -1;
    return LoadFromBuffer(bytes.data(), size, channelNames, skipIndex);
}

// The stored channel numbers may not suit the current document, hence the passes after reading.
// Undo goes through ReadSnapshot and does not run them.
int16_t CSeparation::LoadFromBuffer(const uint8_t* bytes, int32_t length,
                                    const std::vector<std::string>& channelNames, int32_t skipIndex)
{
    const int16_t code = ReadFromStream(bytes, length, nullptr);
    if (code != 0)
        return code;
    RebindChannelFilters(channelNames, skipIndex);
    ResetForwardSeparationLinks();
    return 0;
}

namespace {
// The channel number of position i along the names.
int32_t ChannelNumber(int32_t position, int32_t skipIndex)
{
    // The number skipIndex is left out, so positions from there on move up by one: with skipIndex
    // 2, positions 0, 1, 2, 3 become 0, 1, 3, 4. With -1 nothing is skipped.
    return skipIndex != -1 && position >= skipIndex ? position + 1 : position;
}
std::string Cut255(const std::string& s)
{
    // A stored name has a one-byte length and so at most 255 characters; cutting both sides alike
    // lets a longer channel name still match its stored form.
    return s.substr(0, 255);
}
} // namespace

int32_t CSeparation::FindChannelIndex(const std::string& name, const std::vector<std::string>& names,
                                      int32_t skipIndex)
{
    const std::string wanted = Cut255(name);
    for (size_t i = 0; i < names.size(); ++i)
        if (Cut255(names[i]) == wanted)
            return ChannelNumber(static_cast<int32_t>(i), skipIndex);
    return -1;
}

// The skipped number itself does not exist here: three names with skipIndex 1 give the numbers 0,
// 2 and 3.
bool CSeparation::ChannelIndexExists(int32_t index, const std::vector<std::string>& names, int32_t skipIndex)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (ChannelNumber(static_cast<int32_t>(i), skipIndex) == index)
            return true;
    return false;
}

// Binds by name first, then by the stored number. A filter stored with number 4 and a name found
// at 2 gets 2; without that name it keeps 4 if the document has it, else it ends at -1 with an
// empty name. A filter stored with an empty name or number -1 also ends unbound.
void CSeparation::RebindChannelFilters(const std::vector<std::string>& names, int32_t skipIndex)
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        CSeparationItem* item = GetSepItem(i);
        for (int32_t f = 0; f < item->GetCount(); ++f) {
            CSeparationFilter* filter = item->GetFilter(f);
            if (filter->GetFilterType() != CSepFilterChannel::kType)
                continue;
            auto* channel = static_cast<CSepFilterChannel*>(filter);
            uint8_t stored[CSepFilterChannel::kNameField] = {};
            channel->GetChannelName(stored);
            const std::string name(reinterpret_cast<const char*>(stored + 1), stored[0]);
            const int32_t index = channel->GetChannel();
            int32_t bound = -1;
            bool keepName = false;
            if (!name.empty() && index != -1) {
                const int32_t found = FindChannelIndex(name, names, skipIndex);
                if (found != -1) {
                    bound = found;
                    keepName = true;
                } else if (ChannelIndexExists(index, names, skipIndex)) {
                    // The stored name stays, so a document that has it binds
                    // by name again.
                    bound = index;
                    keepName = true;
                }
            }
            const uint8_t empty[1] = {0};
            channel->SetChannelName(keepName ? stored : empty);
            channel->SetChannel(bound);
        }
    }
}

// A source has to be an earlier item, whose ink exists by the time this one is made. For item 3
// the sources 0 to 2 stay, while 3 itself or a higher index becomes -1.
void CSeparation::ResetForwardSeparationLinks()
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        CSeparationItem* item = GetSepItem(i);
        for (int32_t f = 0; f < item->GetCount(); ++f) {
            CSeparationFilter* filter = item->GetFilter(f);
            if (filter->GetFilterType() != CSepFilterSeparation::kType)
                continue;
            auto* driven = static_cast<CSepFilterSeparation*>(filter);
            if (driven->GetSourceItem() >= i)
                driven->SetSourceItem(-1);
        }
    }
}
