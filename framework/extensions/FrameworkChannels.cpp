/*
 * Builds, matches and checks the items of a coloration against the document's channel records.
 * BuildColorationItemsFromChannels makes a full item list and is also the source for
 * ReconcileColorationWithDocument, which builds a temporary coloration and moves its names and
 * numbers onto the existing items. SyncColorationItemsWithChannels is the simpler way, matching by
 * name alone. An item's channel number is the index of its record, apart from the extra item,
 * whose number is negative. ValidateColorationProfileNames stands apart and replaces or clears
 * profile names that do not open.
 */
#include "framework/extensions/FrameworkChannels.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/ColorationChannels.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/filters/BoundedText.h"
#include "framework/host/stages/CPILayerSepNColoration.h"
#include "libs/color/MixMethods.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Negative, so the tests for numbers below 0 keep this item out of the channel matching.
constexpr int16_t kExtraChannel = -2;

// Positions 0 .. highest set bit of the mask's low 32 bits.
int32_t PositionsOf(uint64_t mask)
{
    // Gaps count as positions: a mask of binary 101 has 29 leading zeros and gives 3, not 2.
    const uint32_t low = static_cast<uint32_t>(mask);
    return low == 0 ? 0 : 32 - std::countl_zero(low);
}

// The paper colour of a mode, least significant byte first.
std::array<uint8_t, 4> DefaultColor(int16_t mode)
{
    uint32_t value = 0;
    switch (mode) {
    case 0:
        value = 0xFFFFFF;
        break;
    case 2:
        value = 0xFFFFFFFF;
        break;
    case 3:
        value = 0x8080FF;
        break;
    case 4:
        value = 0xFF;
        break;
    case 1:
    case 5:
        value = 0xFF0000;
        break;
    default:
        value = 0;
        break;
    }
    // Mode 3, for example, gives the bytes FF 80 80 00.
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

std::string ProfileOf(const CColoration& coloration)
{
    char name[65] = {};
    coloration.GetProfileName(name, sizeof name);
    return std::string(ReadFieldText(name, sizeof name));
}

// The colour given in colorMode, in the coloration's mode.
void SetItemColor(CColorationItem& item, const CColoration& coloration, const std::array<uint8_t, 4>& color,
                  int16_t colorMode)
{
    // The colour is stored in the mode it comes in and converted afterwards. A coloration without
    // a profile space (negative mode) has nothing to convert to, so its item keeps the colour as
    // given.
    item.SetColor(color.data(), colorMode, "", false);
    const int16_t mode = coloration.GetProfileColorSpace();
    if (mode != colorMode && mode >= 0)
        item.ConvertGradient(mode, ProfileOf(coloration).c_str(), false, -1, 255);
}

void SetRecordColor(CColorationItem& item, const CColoration& coloration, const PSChannelInfo& record)
{
    std::array<uint8_t, 4> bytes{};
    ChannelColorToBytes(record.color, bytes.data(), record.colorKind);
    SetItemColor(item, coloration, bytes, record.colorKind);
}

// The colour of a composite channel at position in a document of the image mode; false
// for modes that give none.
bool SetCompositeColor(CColorationItem& item, const CColoration& coloration, int32_t imageMode,
                       int32_t position, const PSChannelInfo& record)
{
    // One byte drops to 0 and the others stay at FF, the paper value: position 1 gives FF 00 FF
    // FF. Modes 3 and 11 hand this over as colour mode 0, mode 4 as colour mode 2.
    std::array<uint8_t, 4> bytes{0xFF, 0xFF, 0xFF, 0xFF};
    if ((imageMode == 3 || imageMode == 11) && position < 4) {
        bytes[size_t(position)] = 0;
        SetItemColor(item, coloration, bytes, 0);
        return true;
    }
    if (imageMode == 4 && position < 4) {
        bytes[size_t(position)] = 0;
        SetItemColor(item, coloration, bytes, 2);
        return true;
    }
    if (imageMode == 7) {
        SetRecordColor(item, coloration, record);
        return true;
    }
    // The item's colour has not been touched here, so a caller that needs a defined one must set
    // it first.
    return false;
}

CColorationItem* AddChannelItem(CColoration& coloration, int16_t channel, std::string_view name)
{
    // Can be null, so callers test the answer before they set a colour.
    CColorationItem* item = coloration.AddItem(nullptr);
    if (item == nullptr)
        return nullptr;
    uint8_t pascal[33];
    StorePrefixedText(pascal, sizeof pascal, 32, name);
    item->SetName(pascal);
    item->SetChannelNumber(channel);
    item->SetMethod(colormix::kMethodNone);
    return item;
}

std::string NameOf(const CColorationItem& item)
{
    unsigned char name[33];
    item.GetName(name);
    return std::string(PrefixedView(name));
}

bool Loads(const std::string& name, int16_t mode)
{
    // Opened only to learn whether it can be; the handle has to be closed again.
    jovCMMProfile profile = OpenProfileByName(NString(name, NString::kEncodingUTF8), mode);
    if (profile == nullptr)
        return false;
    jovCMM_CloseProfile(&profile);
    return true;
}

} // namespace

bool BuildColorationItemsFromChannels(CColoration& coloration, const ChannelSelection& selection,
                                      std::span<const PSChannelInfo> records,
                                      const std::string& backgroundName, bool compositeItems)
{
    // Without composite items this count still matters, as it says how many leading records to
    // skip. With 3 colour channels and 2 extra ones, the extra items get numbers 3 and 4 and read
    // records 3 and 4.
    const int32_t composites = compositeItems ? PositionsOf(selection.mask[kChannelListComposite])
                                              : psapi::ColorChannelCount(selection.mode);
    const int32_t extras = PositionsOf(selection.mask[kChannelListAlpha]);
    // Tested before the first item is added, so a false answer leaves the coloration as it was.
    if (static_cast<size_t>(composites + extras) > records.size())
        return false;
    const int16_t mode = coloration.GetProfileColorSpace();
    if (CColorationItem* extra = AddChannelItem(coloration, kExtraChannel, backgroundName))
        SetItemColor(*extra, coloration, DefaultColor(mode), mode);
    int32_t position = 0;
    if (compositeItems)
        for (; position < composites; ++position)
            if (CColorationItem* item =
                    AddChannelItem(coloration, int16_t(position), ChannelRecordName(records[position])))
                SetCompositeColor(*item, coloration, selection.mode, position, records[size_t(position)]);
    // Needed when composite items are off, since the loop above has not moved the position then.
    position = composites;
    for (int32_t extra = 0; extra < extras; ++extra, ++position)
        if (CColorationItem* item =
                AddChannelItem(coloration, int16_t(position), ChannelRecordName(records[position])))
            SetRecordColor(*item, coloration, records[size_t(position)]);
    return true;
}

int32_t FindChannelRecordByName(const unsigned char* name, std::span<const PSChannelInfo> records)
{
    const std::string_view wanted = PrefixedView(name);
    // When several records share a name, the first one wins.
    for (size_t i = 0; i < records.size(); ++i)
        if (ChannelRecordName(records[i]) == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

void SyncColorationItemsWithChannels(CColoration& coloration, const ChannelSelection& selection,
                                     std::span<const PSChannelInfo> records)
{
    std::vector<CColorationItem*> gone;
    // Position 0 is skipped here and in the search below: it is the place of the extra item, which
    // BuildColorationItemsFromChannels adds first and which has no record.
    for (int32_t i = 1; i < coloration.GetCount(); ++i) {
        CColorationItem* item = coloration.GetItemAt(i);
        unsigned char name[33];
        item->GetName(name);
        const int32_t found = FindChannelRecordByName(name, records);
        if (found < 0)
            gone.push_back(item);
        else
            item->SetChannelNumber(static_cast<int16_t>(std::min<int32_t>(found, INT16_MAX)));
    }
    for (CColorationItem* item : gone)
        coloration.DeleteItem(item);
    const int16_t mode = coloration.GetProfileColorSpace();
    // The upper bound keeps the record index within the 16 bits of a channel number.
    for (size_t r = 0; r < records.size() && r <= size_t(INT16_MAX); ++r) {
        const std::string_view name = ChannelRecordName(records[r]);
        bool named = false;
        // The count is read anew on each step, so items appended earlier in this loop are searched
        // too. With the extra item in place, a second record of the same name therefore gets no
        // item of its own.
        for (int32_t i = 1; i < coloration.GetCount() && !named; ++i)
            named = NameOf(*coloration.GetItemAt(i)) == name.substr(0, Utf8PrefixLength(name, 32));
        if (named)
            continue;
        CColorationItem* item = AddChannelItem(coloration, int16_t(r), name);
        if (item == nullptr)
            continue;
        if (records[r].isAlpha != 0) {
            SetRecordColor(*item, coloration, records[r]);
        } else if (selection.mode == 3 || selection.mode == 11 || selection.mode == 4 ||
                   selection.mode == 7) {
            // The paper colour goes in first because SetCompositeColor sets nothing for positions
            // from 4 on in modes 3, 11 and 4.
            SetItemColor(*item, coloration, DefaultColor(mode), mode);
            SetCompositeColor(*item, coloration, selection.mode, int32_t(r), records[r]);
        }
    }
}

bool ReconcileColorationWithDocument(CColoration& coloration, const ChannelSelection& selection,
                                     std::span<const PSChannelInfo> records,
                                     const std::string& backgroundName, int16_t targetMode,
                                     const std::string& profileName, bool compositeItems)
{
    // A temporary coloration with the same space and profile, so that the colours of new items are
    // already in the right mode when they are carried over. It must build successfully before the
    // real coloration is changed.
    CColoration fresh(coloration.GetController(), coloration.GetOwner(), coloration.GetProfileColorSpace(),
                      ProfileOf(coloration).c_str(), coloration.GetFolderPath());
    if (!BuildColorationItemsFromChannels(fresh, selection, records, backgroundName, compositeItems))
        return false;
    // Marks the document channel numbers already given to an item, which the matching by number
    // must not give out again.
    std::array<bool, psapi::kMaxDocumentChannels> taken{};
    const int32_t count = coloration.GetCount();
    // Which items keep their place, by position: the items' own marks are the views'.
    std::vector<bool> kept(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        kept[size_t(i)] = coloration.GetItemAt(i)->GetChannelNumber() == kExtraChannel;
    // Only name and number are carried over; the item's colours and other settings stay. The
    // source item leaves the temporary list so that it can neither match again nor be appended
    // later, and it is not used after that deletion.
    auto take = [&](int32_t i, CColorationItem* from) {
        CColorationItem* item = coloration.GetItemAt(i);
        unsigned char name[33];
        from->GetName(name);
        item->SetName(name);
        item->SetChannelNumber(from->GetChannelNumber());
        if (from->GetChannelNumber() >= 0 && from->GetChannelNumber() < psapi::kMaxDocumentChannels)
            taken[size_t(from->GetChannelNumber())] = true;
        fresh.DeleteItem(from);
        kept[size_t(i)] = true;
    };
    // All names are matched before any number. With items A/0 and B/1 and document channels B/0
    // and C/1, item B takes number 0 here; A then finds 0 taken and is removed, and C is appended.
    for (int32_t i = 0; i < count; ++i) {
        CColorationItem* item = coloration.GetItemAt(i);
        if (item->GetChannelNumber() < 0)
            continue;
        const std::string name = NameOf(*item);
        for (int32_t f = 0; f < fresh.GetCount(); ++f) {
            CColorationItem* candidate = fresh.GetItemAt(f);
            if (candidate->GetChannelNumber() >= 0 && NameOf(*candidate) == name) {
                take(i, candidate);
                // The search must stop here, as the candidate has just been deleted from the list
                // being walked.
                break;
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (kept[size_t(i)])
            continue;
        const int16_t number = coloration.GetItemAt(i)->GetChannelNumber();
        // A number outside the array's range is refused before it is used as an index; such an
        // item is removed unless its name matched.
        if (number < 0 || number >= psapi::kMaxDocumentChannels || taken[size_t(number)])
            continue;
        for (int32_t f = 0; f < fresh.GetCount(); ++f)
            if (fresh.GetItemAt(f)->GetChannelNumber() == number) {
                take(i, fresh.GetItemAt(f));
                break;
            }
    }
    // Pointers are collected first, because kept goes by position and each deletion would shift
    // the positions after it.
    std::vector<CColorationItem*> gone;
    for (int32_t i = 0; i < count; ++i)
        if (!kept[size_t(i)])
            gone.push_back(coloration.GetItemAt(i));
    for (CColorationItem* item : gone)
        coloration.DeleteItem(item);
    const std::optional<TRipInkSet> inks = coloration.GetRipInkSet();
    for (int32_t f = 0; f < fresh.GetCount(); ++f) {
        CColorationItem* left = fresh.GetItemAt(f);
        // The coloration keeps its own extra item, so the temporary one is not carried over.
        if (left->GetChannelNumber() < 0)
            continue;
        left->SetMethod(colormix::kMethodNone);
        CColorationItem* copy = coloration.AddItem(left);
        if (copy == nullptr || !inks)
            continue;
        TInkLevelBlock levels{};
        // New items in a coloration with an ink set receive that set's ink ids. The count is held
        // between 0 and the block's capacity so that the copy stays inside the array, and unused
        // places keep the no-ink mark.
        levels.count = static_cast<uint16_t>(std::clamp<int>(inks->count, 0, TInkLevelBlock::kMaxInks));
        std::fill(std::begin(levels.ids), std::end(levels.ids), TInkLevelBlock::kNoInk);
        std::copy(inks->ids, inks->ids + levels.count, levels.ids);
        copy->SetInkLevels(levels);
    }
    // Runs after the appending, so kept and new items are converted alike.
    for (int32_t i = 0; i < coloration.GetCount(); ++i) {
        CColorationItem* item = coloration.GetItemAt(i);
        const int16_t space = item->GetColorSpace();
        if (space == 1 || space == 4 || space == 5 || space == 6)
            item->ConvertGradient(targetMode, profileName.c_str(), true, -1, 255);
    }
    // A coloration that already has a space keeps its own profile; the target applies only where
    // there was none.
    if (coloration.GetProfileColorSpace() < 0)
        coloration.SetProfile(targetMode, profileName.c_str(), 0, -1, -1);
    return true;
}

bool ValidateColorationProfileNames(CColoration& coloration)
{
    // False tells the caller that at least one name was changed, not that checking stopped: all
    // three kinds of name are gone through in every case. Empty names count as valid.
    bool valid = true;
    const int16_t mode = coloration.GetProfileColorSpace();
    if (const std::string name = ProfileOf(coloration); !name.empty() && !Loads(name, mode)) {
        NString fallback;
        GetWorkingProfileName(mode, fallback);
        // Only the name is replaced; colour preservation, rendering intent and black point
        // compensation are passed back in as they were.
        coloration.SetProfile(mode, fallback.GetUtf8().c_str(), coloration.GetPreserveColors(),
                              coloration.GetRenderingIntent(), coloration.GetBlackPointCompensation());
        valid = false;
    }
    char proof[65] = {};
    coloration.GetProofProfileName(proof, sizeof proof);
    if (const std::string name(ReadFieldText(proof, sizeof proof)); !name.empty() && !Loads(name, -1)) {
        // The proof profile has no fallback, so a name that does not open is cleared.
        coloration.SetProofProfileName("");
        valid = false;
    }
    for (int32_t i = 0; i < coloration.GetCount(); ++i) {
        CColorationItem* item = coloration.GetItemAt(i);
        char own[65] = {};
        item->GetExtension()->GetProfileName(own, sizeof own);
        if (const std::string name(ReadFieldText(own, sizeof own));
            !name.empty() && !Loads(name, item->GetColorSpace())) {
            // The item keeps its colour space and loses just the profile name.
            item->SetColorSpace(item->GetColorSpace(), "");
            valid = false;
        }
    }
    return valid;
}
