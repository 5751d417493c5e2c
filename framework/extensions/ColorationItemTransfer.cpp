/*
 * Carries a coloration item through a tagged data container, in both directions. The writer puts
 * the item's address and serial first, then either the colour entries or, for a texture item, just
 * the path. The reader tries to copy straight from the live source item; when the identity names
 * none, or the copy answers false or throws, it rebuilds the target from the other entries, with
 * the path taking precedence over the colour. Both routes share the ink-level step, which
 * re-orders levels to the RIP ink set of the target's owner before they are stored.
 */
#include "framework/extensions/ColorationItemTransfer.h"

#include "framework/extensions/TransferEntries.h"

#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/LiveColorationItems.h"
#include "framework/colorfilters/TColorationGradient.h"
#include "framework/filters/BoundedText.h"
#include "libs/color/MixMethods.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NPath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

using transfer::Entry;
using transfer::kFlatTags;
using transfer::kGradientTags;
using transfer::Tag;

namespace {

constexpr size_t kProfileField = 64;
constexpr size_t kPathField = 256;

std::string ProfileOf(const CColorationItem& item)
{
    // One byte longer than the field, so a name of 64 bytes still has room for a terminator; the
    // read below looks at the first 64 bytes only.
    char profile[kProfileField + 1] = {};
    item.GetProfileName(profile, sizeof profile);
    return std::string(ReadFieldText(profile, kProfileField));
}

// The source item of an 'fvOb' entry when the address and the serial beside it name a
// live item.
CColorationItem* SourceOf(CDataContainer& container)
{
    const auto source = transfer::IdentityEntry(container, Tag("fvOb"), transfer::kSourceSerialTag);
    // Null stands both for a container without the pair and for a pair that matches no live item.
    // The address is only handed to the lookup here, never dereferenced first.
    return source ? FindLiveColorationItem(source->address, source->serial) : nullptr;
}

// The levels re-ordered to the target coloration's RIP ink set, with the mixed preview
// colour; false (nothing changed) when the coloration names no known ink set.
bool TakeInkLevels(CColorationItem& target, const TInkLevelBlock& levels)
{
    CColoration* owner = target.GetOwner();
    // An item without an owner counts as having no ink set. Callers must act on the false:
    // CopyFromSource then takes the gradient, ReadCColorationItem clears the RIP flag.
    const std::optional<TRipInkSet> set = owner != nullptr ? owner->GetRipInkSet() : std::nullopt;
    if (!set)
        return false;
    const TInkLevelBlock ordered = transfer::ReorderInkLevels(levels, *set);
    // With noColors set the target keeps the colour it has; the levels and the RIP flag are stored
    // either way.
    if (set->noColors == 0) {
        uint8_t preview[4] = {};
        transfer::MixInkPreview(ordered, *set, preview);
        target.SetColor(preview, 0, "", false);
    }
    target.SetInkLevels(ordered);
    target.SetRipFlag(1);
    return true;
}

// A target that already has a colour method keeps it; only none or texture gives way to the
// incoming one.
void TakeMethodWhenOpen(CColorationItem& target, int16_t method)
{
    if (target.GetMethod() == colormix::kMethodNone || target.GetMethod() == colormix::kMethodTexture)
        target.SetMethod(method);
}

// The opacity is written even when the container has no entry for it, as 255. With
// kOpacityAsTransparency in the flags, a stored transparency of 55 becomes an opacity of 200.
void ReadOpacity(CColorationItem& target, CDataContainer& container, int32_t flags)
{
    target.SetOpacity(static_cast<int16_t>(transfer::ReadOpacity(container, flags)));
}

// False is answered only for a non-texture source without a gradient, and before the target is
// touched, so the caller can go on to the container's entries with the target unchanged.
bool CopyFromSource(CColorationItem& target, const CColorationItem& source)
{
    if (source.GetMethod() == colormix::kMethodTexture) {
        const NPath path = source.HasTexture() ? source.GetAbsoluteTexturePath() : NPath();
        // A texture source without a usable path still counts as copied: the target drops its own
        // texture and becomes a texture item like the source.
        if (path.IsEmpty())
            target.ReleaseTexture();
        else
            target.SetTexturePath(path, false);
        target.SetTextureMode(source.GetTextureMode());
        target.SetTextureScale(source.GetTextureScale());
        if (target.GetMethod() != colormix::kMethodTexture)
            target.SetMethod(source.GetMethod());
        return true;
    }
    const TColorationGradient* gradient = source.GetGradient();
    if (gradient == nullptr)
        return false;
    const std::string profile = ProfileOf(source);
    TInkLevelBlock levels{};
    source.CopyInkLevels(levels);
    // The mixed preview is an RGB colour of its own; the source's profile describes the
    // source's gradient, which the target does not take then.
    if (source.GetRipFlag() == 0 || !TakeInkLevels(target, levels)) {
        target.SetGradient(*gradient, source.GetColorSpace(), profile.c_str(), true);
        target.SetRipFlag(0);
    }
    target.SetOpacity(source.GetOpacity());
    int32_t size = 0;
    const uint8_t* info = source.GetInfoBlock(size);
    // The bytes are held in a local copy, so setting the block does not depend on the source's
    // pointer once the target has been changed.
    const std::vector<uint8_t> copy =
        info != nullptr && size > 0 ? std::vector<uint8_t>(info, info + size) : std::vector<uint8_t>();
    target.DisposeInfoBlock();
    if (!copy.empty())
        target.SetInfoBlock(copy.data(), static_cast<int32_t>(copy.size()));
    // The source's method cannot be texture here, since that case returned above; a target that
    // was a texture item turns into a colour item.
    TakeMethodWhenOpen(target, source.GetMethod());
    return true;
}

} // namespace

// Colour entries and 'path' are never written together: the mere presence of 'path' sends
// ReadCColorationItem down its texture branch, where colour entries are not looked at.
int16_t WriteCColorationItem(CColorationItem& item, CDataContainer& container, int32_t /*flags*/)
{
    if (const int16_t status = transfer::PutIdentity(container, Tag("fvOb"), transfer::kSourceSerialTag,
                                                     "DataObject", &item, LiveColorationItemSerial(&item)))
        return status;
    if (item.GetMethod() != colormix::kMethodTexture) {
        // The colour space picks the gradient's tag, so the tag itself tells the reader the space.
        // A space outside 0 to 6 has no tag: the gradient is left out and the other entries are
        // still written.
        const int16_t space = item.GetColorSpace();
        if (const TColorationGradient* gradient = item.GetGradient();
            gradient != nullptr && space >= 0 && space < 7)
            if (const int16_t status = container.AddRecord(kGradientTags[size_t(space)], 0, "FullGradient",
                                                           gradient, sizeof(TColorationGradient)))
                return status;
        // Zero-filled at a fixed 64 bytes with at most 63 bytes of text; the reader asks for the
        // entry by the same size.
        char profile[kProfileField] = {};
        StoreFieldText(profile, sizeof profile, kProfileField - 1, ProfileOf(item));
        if (const int16_t status =
                container.AddRecord(Tag("fvPf"), 0, "ProfileName", profile, sizeof profile))
            return status;
        if (item.GetRipFlag() != 0) {
            TInkLevelBlock levels{};
            item.CopyInkLevels(levels);
            if (const int16_t status =
                    container.AddRecord(Tag("fIkL"), 0, "InkLevels", &levels, sizeof levels))
                return status;
        }
        const int32_t opacity = item.GetOpacity();
        if (const int16_t status = container.AddRecord(Tag("cOpt"), 0, "Opacity", &opacity, sizeof opacity))
            return status;
        int32_t size = 0;
        const uint8_t* info = item.GetInfoBlock(size);
        if (info == nullptr || size <= 0)
            return 0;
        return container.AddRecord(Tag("fvBO"), 0, "ColorLibData", info, static_cast<uint32_t>(size));
    }
    const NPath path = item.HasTexture() ? item.GetAbsoluteTexturePath() : NPath();
    if (path.IsEmpty())
        return 0;
    uint8_t field[kPathField];
    StorePrefixedText(field, sizeof field, 255, path.GetUtf8());
    return container.AddRecord(Tag("path"), 0, "DataObject", field, sizeof field);
}

int16_t ReadCColorationItem(CColorationItem& target, CDataContainer& container, int32_t flags)
{
    if (CColorationItem* source = SourceOf(container)) {
        // An item dropped on itself has nothing to take, so it returns before any of its data is
        // disposed or set again.
        if (source == &target)
            return 0;
        try {
            if (CopyFromSource(target, *source))
                return 0;
        } catch (const std::exception&) {
            // The container's other entries serve.
        }
    }
    const auto path = Entry(container, Tag("path"), kPathField);
    if (!path) {
        std::string profile;
        if (const auto bytes = Entry(container, Tag("fvPf"), kProfileField))
            profile = std::string(ReadFieldText(reinterpret_cast<const char*>(bytes->data()), kProfileField));
        bool set = false;
        // The first space with an entry wins and ends both loops, so a flat colour is used only
        // when there is no gradient. The loop index is the colour space: an entry under
        // kGradientTags[2] is set as space 2.
        for (size_t space = 0; space < kGradientTags.size() && !set; ++space)
            if (const auto bytes = Entry(container, kGradientTags[space], sizeof(TColorationGradient))) {
                TColorationGradient gradient;
                std::memcpy(&gradient, bytes->data(), sizeof gradient);
                target.SetGradient(gradient, static_cast<int16_t>(space), profile.c_str(), true);
                set = true;
            }
        for (size_t space = 0; space < kFlatTags.size() && !set; ++space)
            if (const auto bytes = Entry(container, kFlatTags[space], 4)) {
                target.SetColor(bytes->data(), static_cast<int16_t>(space), profile.c_str(), true);
                set = true;
            }
        if (set) {
            // The writer puts no method into the container, so a target without a colour method
            // gets multiply as its default.
            if (target.GetMethod() == colormix::kMethodNone || target.GetMethod() == colormix::kMethodTexture)
                target.SetMethod(colormix::kMethodMultiply);
            else
                target.SetRipFlag(0);
        }
        // This must follow the colour: with a known ink set that has colours, the mixed preview
        // replaces the colour set above.
        if (const auto bytes = Entry(container, Tag("fIkL"), sizeof(TInkLevelBlock))) {
            TInkLevelBlock levels{};
            std::memcpy(&levels, bytes->data(), sizeof levels);
            if (!TakeInkLevels(target, levels))
                target.SetRipFlag(0);
        }
        ReadOpacity(target, container, flags);
        // The colour-library data comes with the colour or goes: a block whose lengths do
        // not hold is refused by the item, which then keeps none.
        target.DisposeInfoBlock();
        if (const auto info = Entry(container, Tag("fvBO")); info && !info->empty())
            target.SetInfoBlock(info->data(), static_cast<int32_t>(info->size()));
        return 0;
    }
    // Opacity and info block stay as they are in this branch, in step with the writer, which
    // stores neither for a texture item.
    const std::string_view text = ReadPrefixedText(path->data(), kPathField);
    target.SetTexturePath(NPath(std::string(text)), false);
    target.SetMethod(colormix::kMethodTexture);
    return 0;
}

namespace transfer {

// For example, a set with inks 3 and 1 and levels holding ink 1 at 200 and ink 5 at 90 give ink 3
// at 0 and ink 1 at 200; ink 5 is dropped.
TInkLevelBlock ReorderInkLevels(const TInkLevelBlock& levels, const TRipInkSet& set)
{
    TInkLevelBlock ordered{};
    const int inks = std::clamp<int>(set.count, 0, TInkLevelBlock::kMaxInks);
    ordered.count = static_cast<uint16_t>(inks);
    for (int k = 0; k < TInkLevelBlock::kMaxInks; ++k) {
        ordered.ids[k] = TInkLevelBlock::kNoInk;
        ordered.levels[k] = 0;
    }
    for (int k = 0; k < inks; ++k) {
        ordered.ids[k] = set.ids[k];
        // The first match ends the search, so of duplicate identifiers the earliest level counts.
        for (int old = 0; old < levels.UsedCount(); ++old)
            if (levels.ids[old] == set.ids[k]) {
                ordered.levels[k] = levels.levels[old];
                break;
            }
    }
    return ordered;
}

// Entry k of the levels is paired with colour k of the set without comparing identifiers, so the
// levels must already be in the set's order, as ReorderInkLevels leaves them.
void MixInkPreview(const TInkLevelBlock& levels, const TRipInkSet& set, uint8_t rgb[4])
{
    uint32_t mixed[3] = {255, 255, 255};
    const int inks =
        std::min<int>(levels.UsedCount(), std::clamp<int>(set.count, 0, TInkLevelBlock::kMaxInks));
    for (int k = 0; k < inks; ++k) {
        const uint32_t level = levels.levels[k];
        // A channel of 0 at level 128 gives (255 x 128 + 127) / 255 = 128, so the ink is 127 and
        // white becomes (255 x 127 + 255) / 256 = 127. Adding 255 before the division keeps white
        // exact: 255 x 255 + 255 is 255 x 256, so an ink at level 0 changes nothing.
        for (int c = 0; c < 3; ++c) {
            // The ink's colour at its level: paper white at 0, the full ink at 255.
            const uint32_t ink = 255 - ((255 - uint32_t(set.colors[k][c])) * level + 127) / 255;
            mixed[c] = (mixed[c] * ink + 255) / 256;
        }
    }
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<uint8_t>(mixed[c]);
    rgb[3] = 0;
}

} // namespace transfer

bool CanReadCColorationItem(CDataContainer& container)
{
    return transfer::HasCommonEntry(container);
}
