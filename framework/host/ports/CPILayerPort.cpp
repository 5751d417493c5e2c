/*
 * Keeps the channels of one layer view in seven owned chains and turns the bit masks of a
 * ChannelSelection into changes to those chains. New channels take the current depth, mode and
 * tile size of the port, so these fields are set before a list is rebuilt. Making a channel and
 * giving it storage are separate steps: the rectangle last applied is kept in m_rect, and
 * AddChannel and AddChannels use it for what they add. Work that may run out of memory goes
 * through tvrk::AtBoundary, which answers an error code. AddChannels and MoveAlphaChannel take a
 * list apart into vectors, edit it there and relink it before they return.
 */
#include "framework/host/ports/CPILayerPort.h"

#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int16_t kTypeAlpha = 14;
constexpr int16_t kTypeTransparency = 16;
constexpr int16_t kTypeLayerMask = 17;
constexpr int16_t kTypeSelection = 19;
constexpr int16_t kTypeLast = 20;
constexpr VRect kNoRect{0, 0, 0, 0};

// The links are typed as the base BItemList. A static cast is enough because the lists hold only
// CPIChannelPort objects, and it asks no object for its type, which the helper protocol forbids.
CPIChannelPort* Next(const CPIChannelPort* channel)
{
    return static_cast<CPIChannelPort*>(channel->GetNext());
}

// The bound comes first because shifting a 64-bit value by 64 or more is undefined. A channel at
// position 64 or later therefore counts as not selected. Callers pass positions counted up from 0.
bool Selected(uint64_t mask, int32_t position)
{
    return position < 64 && (mask >> position & 1u) != 0;
}

// The type a new channel of a list takes where the list does not depend on the mode.
int16_t ListType(int32_t list)
{
    switch (list) {
    case kChannelListTransparency:
    case kChannelListMergedTransparency:
        return kTypeTransparency;
    case kChannelListLayerMask:
        return kTypeLayerMask;
    case kChannelListAlpha:
        return kTypeAlpha;
    default:
        // The two colour lists end up here as well, but their callers replace this type with the
        // one from ColorChannelInfo.
        return kTypeSelection;
    }
}

bool IsColorList(int32_t list)
{
    return list == kChannelListComposite || list == kChannelListMergedComposite;
}

} // namespace

CPILayerPort::CPILayerPort(const PSChannelPortsSuite3* suite, int32_t mode, const char* name, int32_t depth,
                           VPoint tileSize)
    : m_suite(suite), m_depth(depth), m_mode(mode)
{
    CPIChannelPort::CopyName(m_name, name);
    // A zero in either half leaves the size unfixed, and NewChannel then hands (0, 0) to its
    // channels so that they follow the host.
    if (tileSize.v != 0 && tileSize.h != 0) {
        m_tileSize = tileSize;
        m_tileSizeFixed = true;
    }
}

CPILayerPort::~CPILayerPort()
{
    DeleteAllChannels();
}

// ---- the mode's colour channels ----------------------------------------------------------

void CPILayerPort::ColorChannelInfo(int32_t position, int16_t* channelType, const char** name) const
{
    struct Entry
    {
        int16_t type;
        const char* name;
    };
    static constexpr Entry kRgb[] = {{1, "Red"}, {2, "Green"}, {3, "Blue"}};
    static constexpr Entry kCmyk[] = {{4, "Cyan"}, {5, "Magenta"}, {6, "Yellow"}, {7, "Black"}};
    static constexpr Entry kLab[] = {{8, "L"}, {9, "A"}, {10, "B"}};
    // Type 0 with an empty name is the answer for a position outside the table and for modes
    // without one. In mode 3, position 2 gives type 3 "Blue" and position 3 gives type 0.
    Entry entry{0, ""};
    // Copies a table entry only when the position lies inside the table. The one-channel modes
    // below skip this check and give the same entry at every position.
    auto from = [&](const Entry* table, int32_t size) {
        if (position >= 0 && position < size)
            entry = table[position];
    };
    switch (m_mode) {
    case 0:
        entry = {13, "Bitmap"};
        break;
    case 1:
    case 10:
        entry = {7, "Black"};
        break;
    case 2:
        entry = {12, "Index"};
        break;
    case 3:
    case 11:
        from(kRgb, 3);
        break;
    case 4:
    case 13:
        from(kCmyk, 4);
        break;
    case 9:
    case 12:
        from(kLab, 3);
        break;
    default:
        break;
    }
    *channelType = entry.type;
    *name = entry.name;
}

// The base depends on the mode alone, not on how many colour channels the port holds. In mode 3
// the alpha channel at position 0 gets index 3, while in mode 1 it gets index 1.
int32_t CPILayerPort::ColorChannelBase() const
{
    switch (m_mode) {
    case 0:
    case 1:
    case 2:
    case 10:
        return 1;
    // CMYK counts three here, not four: its alpha channels are numbered from 3.
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
        return 3;
    default:
        return 0;
    }
}

// The bit follows from the channel's type, so a colour channel keeps its bit even when channels
// before it are absent: type 3 gives 4 wherever it stands. Types 0 and 11 say nothing about the
// place, so they use the position, and past position 63 they give no bit.
uint64_t CPILayerPort::ChannelMaskBit(int16_t channelType, int32_t position) const
{
    switch (channelType) {
    case 0:
    case 11:
        return position >= 0 && position < 64 ? uint64_t(1) << position : 0;
    case 2:
    case 5:
    case 9:
        return 2;
    case 3:
    case 6:
    case 10:
        return 4;
    case 7:
        // Type 7 serves both as the fourth channel of the four-channel modes, bit 3, and as the
        // single channel of modes 1 and 10, bit 0, so the mode has to decide.
        return m_mode == 4 || m_mode == 13 ? 8 : 1;
    default:
        // Types 1, 4, 8, 12 and 13 are the first channel of their mode and give bit 0. Types from
        // 14 up are not colour channels and give no bit.
        return channelType <= 13 ? 1 : 0;
    }
}

// ---- lists --------------------------------------------------------------------------------

int32_t CPILayerPort::ListOf(int16_t channelType, int32_t index)
{
    if (channelType < 1 || channelType > kTypeLast)
        return -1;
    switch (channelType) {
    case 14:
    case 15:
    case 20:
        return kChannelListAlpha;
    case 16:
        return index == -1 ? kChannelListMergedTransparency : kChannelListTransparency;
    case 17:
    case 18:
        return kChannelListLayerMask;
    case 19:
        return kChannelListSelection;
    default:
        return index == -1 ? kChannelListMergedComposite : kChannelListComposite;
    }
}

// Throws when memory runs out, so callers run it inside tvrk::AtBoundary. The caller owns the
// result until it is linked into a list, and calls SetRect itself where storage is wanted.
CPIChannelPort* CPILayerPort::NewChannel(int16_t channelType, const char* name, int32_t index) const
{
    return new CPIChannelPort(m_suite, channelType, name, m_depth,
                              m_tileSizeFixed ? m_tileSize : VPoint{0, 0}, index);
}

void CPILayerPort::DeleteList(int32_t list)
{
    CPIChannelPort*& head = m_lists[list];
    if (head) {
        // DeleteChain removes the channels after the head but not the head itself, which is why
        // the head is deleted separately. SetChannels relies on the same behaviour to trim a list
        // behind its last wanted channel.
        head->DeleteChain();
        delete head;
        head = nullptr;
    }
}

size_t CPILayerPort::Length(int32_t list) const
{
    size_t length = 0;
    for (const CPIChannelPort* c = m_lists[list]; c; c = Next(c))
        ++length;
    return length;
}

// The vector is filled completely before a link is cut, so a failed allocation leaves the list as
// it was. Afterwards the caller owns the channels and must hand them back through Relink.
std::vector<CPIChannelPort*> CPILayerPort::Unlink(int32_t list)
{
    std::vector<CPIChannelPort*> channels;
    for (CPIChannelPort* c = m_lists[list]; c; c = Next(c))
        channels.push_back(c);
    for (CPIChannelPort* c : channels)
        c->SetNext(nullptr);
    m_lists[list] = nullptr;
    return channels;
}

// Rewrites every link, including a null after the last channel, so the old links of the channels
// do not matter. The vector must hold no null pointers.
void CPILayerPort::Relink(int32_t list, const std::vector<CPIChannelPort*>& channels)
{
    m_lists[list] = channels.empty() ? nullptr : channels.front();
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i]->SetNext(i + 1 < channels.size() ? channels[i + 1] : nullptr);
}

// The index is the position plus the base of the mode: three alpha channels in mode 3 become 3, 4
// and 5.
void CPILayerPort::Renumber(const std::vector<CPIChannelPort*>& channels) const
{
    for (size_t q = 0; q < channels.size(); ++q)
        channels[q]->SetChannelIndex(int32_t(q) + ColorChannelBase());
}

// ---- operations ---------------------------------------------------------------------------

const PSChannelPortsSuite3* CPILayerPort::GetPortsSuite() const
{
    return m_suite;
}

int16_t CPILayerPort::SetSelectedRect(const VRect& rect, const ChannelSelection& selection)
{
    for (int32_t k = 0; k < kChannelListCount; ++k) {
        int32_t p = 0;
        for (CPIChannelPort* c = m_lists[k]; c; c = Next(c), ++p) {
            // Channels that are not selected get the empty rectangle, which releases their
            // storage. The first error ends the walk: channels already visited keep their new
            // state and m_rect keeps its old value.
            if (const int16_t err = c->SetRect(Selected(selection.mask[k], p) ? rect : kNoRect))
                return err;
        }
    }
    // Stored even if no channel was selected, because later additions take their rectangle from
    // here.
    m_rect = rect;
    return 0;
}

int16_t CPILayerPort::SetRect(const VRect& rect)
{
    for (CPIChannelPort* head : m_lists) {
        for (CPIChannelPort* c = head; c; c = Next(c)) {
            if (const int16_t err = c->SetRect(rect))
                return err;
        }
    }
    m_rect = rect;
    return 0;
}

VRect CPILayerPort::GetRect() const
{
    return m_rect;
}

const char* CPILayerPort::GetName() const
{
    return m_name;
}

int16_t CPILayerPort::SetDepth(int32_t depth)
{
    if (depth == m_depth)
        return 0;
    return tvrk::AtBoundary("CPILayerPort::SetDepth", psapi::kPSMemFullErr, [&]() -> int16_t {
        // The masks are the only record of the channels carried over the rebuild. The map stays
        // zero, so alpha channels come back as type 14 and are numbered by position.
        ChannelSelection selection{};
        GetChannels(&selection);
        DeleteAllChannels();
        // Must come before SetChannels, since NewChannel reads m_depth.
        m_depth = depth;
        if (const int16_t err = SetChannels(selection))
            return err;
        // SetChannels makes channels without asking for storage, so the old rectangle is applied
        // again here, to all lists.
        return SetRect(m_rect);
    });
}

int32_t CPILayerPort::GetDepth() const
{
    return m_depth;
}

int16_t CPILayerPort::SetMode(int32_t mode)
{
    if (mode == m_mode)
        return 0;
    return tvrk::AtBoundary("CPILayerPort::SetMode", psapi::kPSMemFullErr, [&]() -> int16_t {
        // Only the composite list is replaced; the merged and the other lists stay.
        DeleteColorChannels();
        // Set before the loop because ColorChannelInfo looks up types and names by m_mode. After a
        // failed allocation the new mode stays, with the channels made so far.
        m_mode = mode;
        int32_t count = 0;
        switch (mode) {
        case 0:
        case 1:
        case 2:
        case 10:
            count = 1;
            break;
        case 3:
        case 5:
        case 6:
        case 9:
        case 11:
        case 12:
            count = 3;
            break;
        default: // CMYK makes none: its colour channels come through AddChannel
            break;
        }
        // Modes 5 and 6 have no entry in ColorChannelInfo, so their three channels get type 0 and
        // an empty name, and ChannelMaskBit then tells them apart by position.
        for (int32_t p = 0; p < count; ++p) {
            int16_t type = 0;
            const char* name = nullptr;
            ColorChannelInfo(p, &type, &name);
            CPIChannelPort* c = NewChannel(type, name, 0);
            if (m_lists[kChannelListComposite])
                m_lists[kChannelListComposite]->Append(c);
            else
                m_lists[kChannelListComposite] = c;
        }
        return 0;
    });
}

int32_t CPILayerPort::GetMode() const
{
    return m_mode;
}

// Channels already present at a wanted position are kept as they are; missing ones are made and
// surplus ones at the end are deleted. New channels get no storage here, so SetRect has to follow
// where it is needed.
int16_t CPILayerPort::SetChannels(const ChannelSelection& selection)
{
    return tvrk::AtBoundary("CPILayerPort::SetChannels", psapi::kPSMemFullErr, [&]() -> int16_t {
        for (int32_t k = 0; k < kChannelListCount; ++k) {
            const uint64_t m = selection.mask[k];
            if (m == 0) {
                DeleteList(k);
                continue;
            }
            // The list stays linked at every step, so a failure leaves it as far as built.
            CPIChannelPort* last = nullptr;
            CPIChannelPort* at = m_lists[k];
            int32_t p = 0;
            // Runs as long as a bit at or above p is set, so gaps below the highest bit are filled
            // too: mask 4 gives the three positions 0, 1 and 2.
            for (; p < kMaxChannels && (m & (InheritMask << p)) != 0; ++p) {
                if (!at) {
                    int16_t type = ListType(k);
                    const char* name = nullptr;
                    int32_t index = 0;
                    if (IsColorList(k)) {
                        ColorChannelInfo(p, &type, &name);
                    } else if (k == kChannelListAlpha) {
                        // The map can name another type for an alpha position; zero means the
                        // ordinary type 14.
                        type = selection.map[p] != 0 ? selection.map[p] : kTypeAlpha;
                        index = p + ColorChannelBase();
                    }
                    at = NewChannel(type, name, index);
                    // Linked at once, so that the list owns the channel before the next allocation
                    // can fail.
                    if (last)
                        last->SetNext(at);
                    else
                        m_lists[k] = at;
                }
                last = at;
                // A channel just made has no successor, so from the first missing position on,
                // each further round makes another one.
                at = Next(at);
            }
            // The last wanted channel stays and whatever follows it goes.
            if (last)
                last->DeleteChain();
            else
                DeleteList(k);
        }
        return 0;
    });
}

void CPILayerPort::GetChannels(ChannelSelection* selection) const
{
    for (int32_t k = 0; k < kChannelListCount; ++k) {
        uint64_t mask = 0;
        int32_t p = 0;
        for (const CPIChannelPort* c = m_lists[k]; c; c = Next(c), ++p) {
            if (IsColorList(k)) {
                // Colour lists report bits by type, not by place: a composite list holding only a
                // type 2 channel gives mask 2. Types above 13 add nothing.
                if (c->GetChannelType() <= 13)
                    mask |= ChannelMaskBit(c->GetChannelType(), p);
            } else if (p < 64) {
                mask |= uint64_t(1) << p;
            }
        }
        selection->mask[k] = mask;
    }
}

// The channel goes to the end of its list and keeps the index it was given. The list owns it, and
// the returned pointer is only a reference, except for a type outside 1..20, where the caller must
// delete it.
CPIChannelPort* CPILayerPort::AddChannel(int16_t channelType, const char* name, int32_t index)
{
    // The non-throwing form is used because this method reports failure as null and has no
    // AtBoundary around it.
    std::unique_ptr<CPIChannelPort> channel(new (std::nothrow) CPIChannelPort(
        m_suite, channelType, name, m_depth, m_tileSizeFixed ? m_tileSize : VPoint{0, 0}, index));
    // Storage comes before linking, so after a failure the unique_ptr deletes the channel and the
    // lists are unchanged.
    if (!channel || channel->SetRect(m_rect) != 0)
        return nullptr;
    const int32_t list = ListOf(channelType, index);
    if (list < 0)
        return channel.release();
    if (m_lists[list])
        m_lists[list]->Append(channel.get());
    else
        m_lists[list] = channel.get();
    return channel.release();
}

// A selected position that exists gets storage over m_rect; a selected position past the end adds
// one channel. Gaps are not filled, unlike in SetChannels. Lists are handled one after another, so
// an error leaves the earlier ones changed.
int16_t CPILayerPort::AddChannels(const ChannelSelection& selection)
{
    for (int32_t k = 0; k < kChannelListCount; ++k) {
        const uint64_t m = selection.mask[k];
        if (m == 0)
            continue;
        // Room for every channel is made before the list is taken apart, so that
        // afterwards only a new channel can fail and nothing taken out is lost.
        std::vector<CPIChannelPort*> existing;
        std::vector<CPIChannelPort*> kept;
        if (const int16_t status =
                tvrk::AtBoundary("CPILayerPort::AddChannels", psapi::kPSMemFullErr, [&]() -> int16_t {
                    // Reserves for the old channels plus 56 new ones, the most the loop can add,
                    // so the push_back calls below do not allocate. Unlink comes last because
                    // nothing may fail once the list is apart.
                    kept.reserve(Length(k) + size_t(kMaxChannels));
                    existing = Unlink(k);
                    return int16_t(0);
                }))
            return status;
        int16_t result = 0;
        size_t next = 0;
        result = tvrk::AtBoundary("CPILayerPort::AddChannels", psapi::kPSMemFullErr, [&]() -> int16_t {
            for (int32_t p = 0; p < kMaxChannels && result == 0; ++p) {
                if (next < existing.size()) {
                    CPIChannelPort* c = existing[next++];
                    // Kept before SetRect is tried, so a channel whose storage fails still returns
                    // to the list.
                    kept.push_back(c);
                    if (Selected(m, p))
                        result = c->SetRect(m_rect);
                } else if (Selected(m, p)) {
                    int16_t type = ListType(k);
                    const char* name = nullptr;
                    if (IsColorList(k))
                        ColorChannelInfo(int32_t(kept.size()), &type, &name);
                    // The unique_ptr deletes the new channel if SetRect fails; only a channel with
                    // its storage in place is passed on to the list.
                    std::unique_ptr<CPIChannelPort> c(NewChannel(type, name, 0));
                    result = c->SetRect(m_rect);
                    if (result == 0)
                        kept.push_back(c.release());
                }
            }
            return result;
        });
        // Channels not reached (after a failure, or past position 55) stay in order.
        for (; next < existing.size(); ++next)
            kept.push_back(existing[next]);
        // New alpha channels were made with index 0, and get their real one here.
        if (k == kChannelListAlpha && result == 0)
            Renumber(kept);
        // Runs after a failure too, since the list is empty until its channels are linked again.
        Relink(k, kept);
        if (result != 0)
            return result;
    }
    return 0;
}

int16_t CPILayerPort::RemoveChannels(const ChannelSelection& selection)
{
    for (int32_t k = 0; k < kChannelListCount; ++k) {
        const uint64_t m = selection.mask[k];
        if (m == 0)
            continue;
        // Walked in place: no allocation, so nothing can fail part-way.
        CPIChannelPort* last = nullptr;
        CPIChannelPort* c = m_lists[k];
        int32_t p = 0;
        while (c) {
            // Read before the channel may be deleted, as its link is gone afterwards.
            CPIChannelPort* following = Next(c);
            if (Selected(m, p)) {
                c->SetNext(nullptr);
                delete c;
                if (last)
                    last->SetNext(following);
                else
                    m_lists[k] = following;
            } else {
                last = c;
            }
            c = following;
            // Counts removed channels as well, so the mask refers to the positions before the
            // call: mask 3 on three channels removes the first two and leaves the third.
            ++p;
        }
        // The survivors close up, so their indices are set again from the base. In mode 3,
        // removing the first of two alpha channels changes the other's index from 4 to 3.
        if (k == kChannelListAlpha) {
            int32_t q = 0;
            for (CPIChannelPort* a = m_lists[k]; a; a = Next(a), ++q)
                a->SetChannelIndex(q + ColorChannelBase());
        }
    }
    return 0;
}

void CPILayerPort::DeleteAllChannels()
{
    DeleteColorChannels();
    DeleteTransparency();
    DeleteLayerMasks();
    DeleteMergedColorChannels();
    DeleteMergedTransparency();
    DeleteAlphaChannels();
    DeleteSelection();
}

void CPILayerPort::DeleteColorChannels()
{
    DeleteList(kChannelListComposite);
}

void CPILayerPort::DeleteTransparency()
{
    DeleteList(kChannelListTransparency);
}

void CPILayerPort::DeleteLayerMasks()
{
    DeleteList(kChannelListLayerMask);
}

void CPILayerPort::DeleteMergedColorChannels()
{
    DeleteList(kChannelListMergedComposite);
}

void CPILayerPort::DeleteMergedTransparency()
{
    DeleteList(kChannelListMergedTransparency);
}

void CPILayerPort::DeleteAlphaChannels()
{
    DeleteList(kChannelListAlpha);
}

void CPILayerPort::DeleteSelection()
{
    DeleteList(kChannelListSelection);
}

// Exchanges only the list heads. The channels keep their storage, names and indices, and the
// alpha, mask and selection lists serve both views.
int16_t CPILayerPort::SwapLayerAndMerged()
{
    std::swap(m_lists[kChannelListComposite], m_lists[kChannelListMergedComposite]);
    std::swap(m_lists[kChannelListTransparency], m_lists[kChannelListMergedTransparency]);
    return 0;
}

// Treats the alpha list as a table of 56 places in which either position may lie past the end of
// the list. The channels between the two places shift by one, and empty places up to the higher
// position are filled with new channels.
int16_t CPILayerPort::MoveAlphaChannel(int32_t from, int32_t to)
{
    if (from < 0 || from >= kMaxChannels || to < 0 || to >= kMaxChannels)
        return psapi::kPSParamErr;
    if (from == to)
        return 0;
    // The table is made before the list is taken apart; afterwards only a new channel
    // can fail.
    std::vector<CPIChannelPort*> channels;
    std::vector<CPIChannelPort*> table;
    if (const int16_t status =
            tvrk::AtBoundary("CPILayerPort::MoveAlphaChannel", psapi::kPSMemFullErr, [&]() -> int16_t {
                // Sized for the 56 places plus the whole list, so neither assign nor the push_back
                // calls further down can allocate again once the list is apart.
                table.reserve(Length(kChannelListAlpha) + size_t(kMaxChannels));
                table.assign(size_t(kMaxChannels), nullptr);
                channels = Unlink(kChannelListAlpha);
                return int16_t(0);
            }))
        return status;
    for (size_t i = 0; i < channels.size(); ++i) {
        // Channels past the 56 positions keep their place at the end.
        if (i < size_t(kMaxChannels))
            table[i] = channels[i];
        else
            table.push_back(channels[i]);
    }
    const int32_t base = ColorChannelBase();
    // May be null when from lies past the last channel; the move then carries an empty place,
    // which is filled below.
    CPIChannelPort* moving = table[size_t(from)];
    const int32_t step = from < to ? 1 : -1;
    // Walks from the old place towards the new one, pulling each neighbour one step back. With A,
    // B, C, base 3 and a move from 0 to 2, B goes to place 0 with index 3, C to place 1 with index
    // 4, and A lands at place 2 with index 5.
    for (int32_t i = from; i != to; i += step) {
        table[size_t(i)] = table[size_t(i + step)];
        if (table[size_t(i)])
            table[size_t(i)]->SetChannelIndex(i + base);
    }
    table[size_t(to)] = moving;
    if (moving)
        moving->SetChannelIndex(to + base);
    int16_t result = 0;
    result = tvrk::AtBoundary("CPILayerPort::MoveAlphaChannel", psapi::kPSMemFullErr, [&]() -> int16_t {
        const int32_t last = std::max(from, to);
        // With channels A and B and a move from 0 to 5, B stands at 0 and A at 5, so places 1 to 4
        // get new type 14 channels. Places past the higher position need none.
        for (int32_t p = 0; p <= last; ++p)
            if (!table[size_t(p)])
                table[size_t(p)] = NewChannel(kTypeAlpha, nullptr, p + base);
        return result;
    });
    // Drops the unused places at the end, and after a failed allocation the holes as well, because
    // Relink would dereference a null entry. The order of the channels does not change.
    table.erase(std::remove(table.begin(), table.end(), nullptr), table.end());
    Relink(kChannelListAlpha, table);
    return result;
}

CPIChannelPort* CPILayerPort::FindChannelByName(const char* name, int32_t index) const
{
    if (!name)
        return nullptr;
    static constexpr int32_t kMerged[] = {kChannelListMergedComposite, kChannelListAlpha,
                                          kChannelListMergedTransparency, kChannelListLayerMask,
                                          kChannelListSelection};
    static constexpr int32_t kLayer[] = {kChannelListComposite, kChannelListAlpha, kChannelListTransparency,
                                         kChannelListLayerMask, kChannelListSelection};
    // The search order decides when a name occurs twice: colour first, then alpha. An index of -1
    // looks through the merged colour and transparency lists instead of the layer's own; the other
    // three lists are searched either way.
    for (const int32_t k : index == -1 ? kMerged : kLayer)
        for (CPIChannelPort* c = m_lists[k]; c; c = Next(c))
            if (std::strcmp(c->GetName(), name) == 0)
                return c;
    return nullptr;
}

CPIChannelPort* CPILayerPort::GetChannelList(int32_t list) const
{
    return list >= 0 && list < kChannelListCount ? m_lists[list] : nullptr;
}

// The index only helps to choose the list and is not compared with the channel's own index. Type 1
// with index -1 looks in the merged composite list, with another index in the composite list.
CPIChannelPort* CPILayerPort::FindChannelByType(int16_t channelType, int32_t index) const
{
    const int32_t list = ListOf(channelType, index);
    if (list < 0)
        return nullptr;
    for (CPIChannelPort* c = m_lists[list]; c; c = Next(c))
        if (c->GetChannelType() == channelType)
            return c;
    return nullptr;
}

// Compares the index stored in the channel, which starts at ColorChannelBase when the list has
// been renumbered; GetAlphaChannelAt counts places from 0 instead.
CPIChannelPort* CPILayerPort::FindAlphaChannelByIndex(int32_t index) const
{
    for (CPIChannelPort* c = m_lists[kChannelListAlpha]; c; c = Next(c))
        if (c->GetChannelIndex() == index)
            return c;
    return nullptr;
}

CPIChannelPort* CPILayerPort::GetAlphaChannelAt(int32_t position) const
{
    if (position < 0)
        return nullptr;
    CPIChannelPort* c = m_lists[kChannelListAlpha];
    // Running off the end leaves c null, which is the answer for a position past the last channel.
    for (int32_t p = 0; c && p < position; ++p)
        c = Next(c);
    return c;
}

CPIChannelPort* CPILayerPort::GetColorChannels() const
{
    return m_lists[kChannelListComposite];
}

CPIChannelPort* CPILayerPort::GetTransparencyChannels() const
{
    return m_lists[kChannelListTransparency];
}

CPIChannelPort* CPILayerPort::GetLayerMaskChannels() const
{
    return m_lists[kChannelListLayerMask];
}

CPIChannelPort* CPILayerPort::GetMergedColorChannels() const
{
    return m_lists[kChannelListMergedComposite];
}

CPIChannelPort* CPILayerPort::GetMergedTransparencyChannels() const
{
    return m_lists[kChannelListMergedTransparency];
}

CPIChannelPort* CPILayerPort::GetAlphaChannels() const
{
    return m_lists[kChannelListAlpha];
}

CPIChannelPort* CPILayerPort::GetSelectionChannels() const
{
    return m_lists[kChannelListSelection];
}

int16_t CPILayerPort::CollectHostPorts(const ChannelSelection& selection, PIChannelPort* ports,
                                       int32_t capacity, int32_t* count, int32_t* transparencyAt) const
{
    *count = 0;
    *transparencyAt = -1;
    // Counted first, so that a selection naming too many channels writes nothing.
    int32_t needed = 0;
    for (int32_t k = 0; k < kChannelListCount; ++k) {
        int32_t p = 0;
        // Counts channels that exist, so mask bits past the end of a list ask for no room.
        for (const CPIChannelPort* c = m_lists[k]; c; c = Next(c), ++p)
            needed += Selected(selection.mask[k], p) ? 1 : 0;
    }
    if (needed > capacity)
        return psapi::kPSMemFullErr;
    for (int32_t k = 0; k < kChannelListCount; ++k) {
        int32_t p = 0;
        for (const CPIChannelPort* c = m_lists[k]; c; c = Next(c), ++p) {
            if (!Selected(selection.mask[k], p))
                continue;
            // Noted before the count goes up, so it is the slot about to be written. With three
            // composite channels and one transparency channel selected it is 3; a merged
            // transparency channel selected too would replace it.
            if (k == kChannelListTransparency || k == kChannelListMergedTransparency)
                *transparencyAt = *count;
            // Entries follow list order and then position. A channel without storage still takes
            // its slot.
            ports[(*count)++] = c->GetHostPort();
        }
    }
    return 0;
}

void CPILayerPort::SetTileSize(VPoint size)
{
    m_tileSize = size;
    // Marks the size for channels made later, which receive it through NewChannel; the loop below
    // reaches only those that exist now.
    m_tileSizeFixed = true;
    for (CPIChannelPort* head : m_lists)
        for (CPIChannelPort* c = head; c; c = Next(c))
            c->SetTileSize(size);
}

void CPILayerPort::GetTileSize(VPoint* size) const
{
    // The grid is fetched as a pair, and the half not asked for goes into a local. GetTileOrigin
    // does the same the other way round.
    VPoint origin{};
    GetTileGrid(&origin, size);
}

void CPILayerPort::GetTileOrigin(VPoint* origin) const
{
    VPoint size{};
    GetTileGrid(origin, &size);
}

void CPILayerPort::GetTileGrid(VPoint* origin, VPoint* size) const
{
    *origin = VPoint{0, 0};
    *size = VPoint{CPIChannelPort::kDefaultTileSide, CPIChannelPort::kDefaultTileSide};
    // Lists are searched in their fixed order, composite first, and the first channel with a host
    // port answers for the whole port. The defaults written above remain when none has storage.
    for (const CPIChannelPort* head : m_lists)
        for (const CPIChannelPort* c = head; c; c = Next(c))
            if (c->GetHostPort()) {
                c->GetTileOrigin(origin);
                c->GetTileSize(size);
                return;
            }
}
