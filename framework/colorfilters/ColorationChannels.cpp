/*
 * Keeps a coloration's items in step with a document's channel records. Loading builds a list from
 * nothing: an extra item first, then composites and alphas numbered by their place in the records.
 * Updating matches existing items by name, drops those without a record and adds the missing ones
 * disabled. Syncing loads a scratch coloration, pairs its items with the existing ones by name and
 * then by number, so that surviving items keep their own settings, and brings over what is left.
 * Channel names and numbers live in the items as text properties, and record positions are the
 * numbers used throughout.
 */
#include "framework/colorfilters/ColorationChannels.h"

#include "framework/cms/ColorConversion.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/color/NProfile.h"
#include "platform/base/Utf.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace psapi;

constexpr int32_t kHighestPosition = 55;

// Gives the number of positions up to the highest set bit, gaps included, not the number of set
// bits: mask binary 1001 gives 4. A highest bit above 55 is cut to 55, so the result is at most
// 56.
int32_t PositionCount(uint64_t mask)
{
    if (mask == 0)
        return 0;
    const int32_t highest = 63 - std::countl_zero(mask);
    return std::min(highest, kHighestPosition) + 1;
}

// Throws when the selection names more channels than there are records. SyncColorationWithChannels
// relies on that exception to give up before changing anything.
const PSChannelInfo& RecordAt(std::span<const PSChannelInfo> records, int32_t position)
{
    if (position < 0 || static_cast<size_t>(position) >= records.size())
        throw std::out_of_range("channel position " + std::to_string(position) + " beyond the " +
                                std::to_string(records.size()) + " channel records");
    return records[static_cast<size_t>(position)];
}

std::string NameOf(const PSChannelInfo& record)
{
    return std::string(ChannelRecordName(record));
}

// Only the low byte of a record's colour kind counts.
int16_t ModeOf(const PSChannelInfo& record)
{
    return static_cast<int16_t>(record.colorKind & 0xFF);
}

std::string ItemName(const NColorationItem& item)
{
    NString name;
    item.GetString("ChannelName", name);
    return name.GetStdString();
}

void SetChannel(NColorationItem& item, int32_t number, const std::string& name)
{
    item.SetString("ChannelNo", NString(std::to_string(number)));
    item.SetString("ChannelName", NString(name, NString::kEncodingUTF8));
}

void Disable(NColorationItem& item)
{
    item.SetCString("Method", "Disable");
}

// The record's colour in its own mode, converted to mode when that differs.
NColor RecordColor(const PSChannelInfo& record, int16_t mode)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    int16_t own = ModeOf(record);
    ChannelColorToBytes(record.color, bytes, own);
    // The bytes are converted in place, so own has to follow; otherwise the colour would be built
    // from converted bytes under the old mode.
    if (own != mode) {
        StConvertColor8(bytes, ColorConversionArgs(own, mode));
        own = mode;
    }
    return ColorFromHostBytes(bytes, own);
}

// A composite channel's colour by the document's mode: RGB and CMYK channels show the
// channel's own primary, multichannel documents the record's colour, others white.
NColor CompositeColor(const PSChannelInfo& record, int32_t imageMode, int32_t position, int16_t otherMode)
{
    // All bytes start at 255 and the channel's own one is cleared: CMYK position 1 gives 255, 0,
    // 255, 255. Positions from 4 on lie outside the array and leave all four at 255.
    uint8_t bytes[4] = {255, 255, 255, 255};
    int16_t mode = otherMode;
    switch (imageMode) {
    case kImageModeRGB:
    case kImageModeRGB16:
        if (position < 4)
            bytes[position] = 0;
        mode = 0;
        break;
    case kImageModeCMYK:
        if (position < 4)
            bytes[position] = 0;
        mode = 2;
        break;
    // The colour stays in the record's own mode here; unlike RecordColor, nothing converts it to
    // the coloration's.
    case kImageModeMultichannel:
        mode = ModeOf(record);
        ChannelColorToBytes(record.color, bytes, mode);
        break;
    default:
        break;
    }
    return ColorFromHostBytes(bytes, mode);
}

// The coloration's profile is attached only where the colour is already in that profile's space,
// as it would not describe values of another space.
void TakeProfileOfSpace(NColor& color, NColoration& coloration)
{
    if (color.GetSpace() == coloration.GetProfile().GetSpace())
        color.SetProfile(coloration.GetProfile().GetHandle(false));
}

void AddChannelItem(NColoration& coloration, int32_t itemSpace, int32_t number, const std::string& name,
                    const NColor& color, bool disabled)
{
    // The unique_ptr frees the item if a step before AddItem throws; release then hands it to the
    // coloration.
    auto item = std::make_unique<NColorationItem>(itemSpace, &coloration);
    SetChannel(*item, number, name);
    // A new channel prints at full strength. The colour readers count an item without an
    // opacity of its own as paper, so the default alone would show its chip white.
    item->SetInt("Opacity", 255);
    if (disabled)
        Disable(*item);
    item->SetGradient(NGradient(256, color, false, item.get()));
    item->GetGradient().SetOwner(item.get());
    coloration.AddItem(item.release(), false);
}

// Does no range check, so position must be below GetItemCount(). Removing the item leaves the
// returned reference dangling.
NColorationItem& ItemAt(const NColoration& coloration, size_t position)
{
    return **(coloration.ItemsBegin() + static_cast<std::ptrdiff_t>(position));
}

// Moves the last item to position (when it lies before it); true when it moved.
bool MoveLastTo(NColoration& coloration, int32_t position)
{
    // With five items last is 4: position 1 moves the item there, while 4 or more leaves it at the
    // end and answers false.
    const auto last = static_cast<int32_t>(coloration.GetItemCount()) - 1;
    if (position < 0 || position >= last)
        return false;
    coloration.MoveItem(last, position);
    return true;
}

// The bit of the selection where the count of set bits (masks in order, bits 0..31 of
// each) reaches n: mask index and bit, or false.
bool NthSelectedBit(const ChannelSelection& selection, int32_t n, int32_t& maskIndex, int32_t& bit)
{
    int32_t count = 0;
    for (int32_t m = 0; m < kChannelListCount; ++m)
        for (int32_t b = 0; b < 32; ++b) {
            if ((selection.mask[m] >> b & 1u) == 0)
                continue;
            if (count == n) {
                maskIndex = m;
                bit = b;
                return true;
            }
            ++count;
        }
    return false;
}

} // namespace

std::string_view ChannelRecordName(const PSChannelInfo& record)
{
    // strnlen stops at the end of the array, so a name that fills it without a terminating zero is
    // still read within bounds.
    return tvrk::base::Utf::Unmarked(std::string_view(record.name, strnlen(record.name, sizeof record.name)));
}

// The first record wins when several share a name; -1 means none has it.
int32_t FindChannelByName(const std::string& name, std::span<const PSChannelInfo> records)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (NameOf(records[i]) == name)
            return static_cast<int32_t>(i);
    return -1;
}

void LoadColorationChannelList(NColoration& coloration, const ChannelSelection& selection,
                               std::span<const PSChannelInfo> records, const std::string& extraName,
                               bool useComposites, int32_t itemSpace)
{
    const int32_t profileSpace = coloration.GetProfile().GetSpace();
    const auto cm = static_cast<int16_t>(SpaceToColorMode(profileSpace));
    // The extra item goes in first and so, in an empty coloration, takes index 0, which
    // UpdateColorationChannels skips.
    AddChannelItem(coloration, itemSpace, NColoration::kExtraChannel, extraName,
                   NColor::InitDefault(profileSpace), true);
    int32_t n = 0;
    if (useComposites) {
        const int32_t composites = PositionCount(selection.mask[kChannelListComposite]);
        for (; n < composites; ++n) {
            const PSChannelInfo& record = RecordAt(records, n);
            NColor color = CompositeColor(record, selection.mode, n, 0);
            TakeProfileOfSpace(color, coloration);
            AddChannelItem(coloration, itemSpace, n, NameOf(record), color, false);
        }
    } else {
        // The alphas still follow the colour channels in the records, so n must start past them:
        // with three colour channels the first alpha is record 3.
        n = psapi::ColorChannelCount(selection.mode);
    }
    const int32_t alphas = PositionCount(selection.mask[kChannelListAlpha]);
    for (int32_t p = 0; p < alphas; ++p, ++n) {
        // n carries on from the composites while p only counts alphas. A throw here leaves the
        // items added so far in the coloration.
        const PSChannelInfo& record = RecordAt(records, n);
        AddChannelItem(coloration, itemSpace, n, NameOf(record), RecordColor(record, cm), false);
    }
    coloration.RenumberItems();
}

// Numbers channels exactly as LoadColorationChannelList does, without the extra item; a change to
// the counting in one must be made in the other.
std::vector<std::pair<int32_t, std::string>> ColorationChannelNumbers(const ChannelSelection& selection,
                                                                      std::span<const PSChannelInfo> records,
                                                                      bool useComposites)
{
    std::vector<std::pair<int32_t, std::string>> channels;
    int32_t n = useComposites ? 0 : psapi::ColorChannelCount(selection.mode);
    if (useComposites)
        for (const int32_t composites = PositionCount(selection.mask[kChannelListComposite]); n < composites;
             ++n)
            channels.emplace_back(n, NameOf(RecordAt(records, n)));
    const int32_t alphas = PositionCount(selection.mask[kChannelListAlpha]);
    for (int32_t p = 0; p < alphas; ++p, ++n)
        channels.emplace_back(n, NameOf(RecordAt(records, n)));
    return channels;
}

void UpdateColorationChannels(NColoration& coloration, const ChannelSelection& selection,
                              std::span<const PSChannelInfo> records)
{
    const auto cm = static_cast<int16_t>(SpaceToColorMode(coloration.GetProfile().GetSpace()));
    // Starts at 1 to leave the extra item alone. After a removal the next item slides into index
    // i, so i advances only when an item is kept.
    for (size_t i = 1; i < coloration.GetItemCount();) {
        NColorationItem& item = ItemAt(coloration, i);
        const int32_t n = FindChannelByName(ItemName(item), records);
        if (n < 0) {
            coloration.RemoveItem(&item);
            continue;
        }
        item.SetString("ChannelNo", NString(std::to_string(n)));
        ++i;
    }
    for (size_t k = 0; k < records.size(); ++k) {
        const PSChannelInfo& record = records[k];
        const std::string name = NameOf(record);
        bool named = false;
        // Items added earlier in this loop are searched too, so a second record with the same name
        // gets no item of its own.
        for (size_t i = 1; i < coloration.GetItemCount() && !named; ++i)
            named = ItemName(ItemAt(coloration, i)) == name;
        if (named)
            continue;
        // Records flagged as alpha carry their own colour, converted to the coloration's mode; the
        // others get a colour by document mode and position.
        NColor color = record.isAlpha != 0
                           ? RecordColor(record, cm)
                           : CompositeColor(record, selection.mode, static_cast<int32_t>(k), cm);
        TakeProfileOfSpace(color, coloration);
        AddChannelItem(coloration, coloration.GetSpace(), static_cast<int32_t>(k), name, color, true);
    }
}

void SyncColorationWithChannels(NColoration& coloration, const ChannelSelection& selection,
                                std::span<const PSChannelInfo> records, const std::string& extraName,
                                bool useComposites, int16_t mode, std::string profileName, int32_t itemSpace)
{
    const std::string profile = std::move(profileName);
    // Loading goes into this scratch coloration, so a failure partway cannot leave the real one
    // half changed.
    NColoration fresh(ColorModeToSpace(mode), NString(profile, NString::kEncodingUTF8), itemSpace,
                      coloration.GetOwner());
    try {
        LoadColorationChannelList(fresh, selection, records, extraName, useComposites, itemSpace);
    } catch (const std::out_of_range&) {
        // The channel list does not fit the records: the coloration stays as it was.
        return;
    }

    // Which item position holds each channel number -2..55.
    std::array<int32_t, kHighestPosition + 3> taken;
    taken.fill(-1);
    auto slot = [](int32_t channel) { return channel + 2; };
    auto inRange = [](int32_t channel) {
        return channel >= NColoration::kExtraChannel && channel <= kHighestPosition;
    };
    // Tag 0 means not yet paired and takeFrom sets 1; whatever still has 0 after both passes is
    // removed.
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        (*it)->SetUserTag(0);
    // Giving the existing extra item the new name first lets the name pass pair it with the
    // scratch list's extra item.
    if (NColorationItem* extra = coloration.FindExtraItem())
        extra->SetString("ChannelName", NString(extraName, NString::kEncodingUTF8));

    // Only number and name move over, so the kept item retains its gradient and other settings.
    // Removing the source stops it from being paired twice, but also kills the reference, so
    // callers must break out of their loop at once.
    auto takeFrom = [&](NColorationItem& kept, NColorationItem& source) {
        SetChannel(kept, source.GetChannelNumber(), ItemName(source));
        fresh.RemoveItem(&source);
        kept.SetUserTag(1);
    };
    for (size_t i = 0; i < coloration.GetItemCount(); ++i) {
        NColorationItem& kept = ItemAt(coloration, i);
        const std::string name = ItemName(kept);
        for (size_t j = 0; j < fresh.GetItemCount(); ++j) {
            NColorationItem& source = ItemAt(fresh, j);
            if (ItemName(source) != name || source.GetChannelNumber() > kHighestPosition)
                continue;
            // The number is noted before takeFrom, which removes source.
            if (inRange(source.GetChannelNumber()))
                taken[slot(source.GetChannelNumber())] = static_cast<int32_t>(i);
            takeFrom(kept, source);
            break;
        }
    }
    // Second pass, by number, for items whose name found no partner. This catches a renamed
    // channel: an item numbered 3 with an old name takes the new name of channel 3. It must follow
    // the name pass, since an exact name is the stronger match.
    for (size_t i = 0; i < coloration.GetItemCount(); ++i) {
        NColorationItem& kept = ItemAt(coloration, i);
        if (kept.GetUserTag() != 0)
            continue;
        for (size_t j = 0; j < fresh.GetItemCount(); ++j) {
            NColorationItem& source = ItemAt(fresh, j);
            const int32_t number = source.GetChannelNumber();
            if (number != kept.GetChannelNumber() || (inRange(number) && taken[slot(number)] >= 0))
                continue;
            takeFrom(kept, source);
            break;
        }
    }
    for (size_t i = 0; i < coloration.GetItemCount();) {
        NColorationItem& item = ItemAt(coloration, i);
        if (item.GetUserTag() == 0)
            coloration.RemoveItem(&item);
        else
            ++i;
    }

    bool moved = false;
    // What remains in the scratch list has no counterpart and is added as new. The extra item goes
    // to the front and selected composites to their place; others are disabled and stay at the
    // end.
    for (auto it = fresh.ItemsBegin(); it != fresh.ItemsEnd(); ++it) {
        NColorationItem& source = **it;
        const int32_t number = source.GetChannelNumber();
        int32_t target = -1;
        if (useComposites && number < 0) {
            target = 0;
        } else if (useComposites) {
            int32_t maskIndex = 0;
            int32_t bit = 0;
            if (NthSelectedBit(selection, number, maskIndex, bit) && maskIndex == kChannelListComposite) {
                const NColorationItem* first =
                    coloration.GetItemCount() > 0 ? &ItemAt(coloration, 0) : nullptr;
                // List positions shift by one when the extra item leads: bit 2 then belongs at
                // index 3.
                const int32_t f =
                    first != nullptr && first->GetChannelNumber() == NColoration::kExtraChannel ? 1 : 0;
                target = bit + f;
            } else {
                Disable(source);
            }
        } else {
            Disable(source);
        }
        coloration.AddItem(&source, true);
        // MoveLastTo stands on the left so that it runs every time; after "moved ||" it would be
        // skipped once one item had moved.
        if (target >= 0)
            moved = MoveLastTo(coloration, target) || moved;
    }
    if (moved)
        coloration.RenumberItems();

    const int32_t modeSpace = ColorModeToSpace(mode);
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
        NGradient& gradient = (*it)->GetGradient();
        const int32_t own = SpaceToColorMode(gradient.GetSpace());
        // Gradients in modes 0, 2 and 3 stay as they are; those in other modes are converted to
        // the space of the requested mode. The loop runs after the additions, so new items are
        // covered too.
        if (own != 0 && own != 2 && own != 3)
            gradient.ConvertToSpace(modeSpace);
    }

    const int32_t space = coloration.GetProfile().GetSpace();
    // A coloration whose profile has no usable space is converted to the profile named by the
    // caller; one with a usable space keeps its own.
    if (space <= 0 || space == kSpaceNone) {
        NProfile target(NString(profile, NString::kEncodingUTF8), itemSpace, nullptr);
        coloration.ConvertToProfileSimple(target, target.GetSpace(), 0);
    }
}
