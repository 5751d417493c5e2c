/*
 * Picks a colour, profile name, ink levels and ink table out of drag data, in which each colour
 * family and space has its own flavour type. ReadFlavour checks a record's size and fills its
 * target only on success, so absent or wrongly sized flavours leave the drop's initial values.
 * Colour families are tried in order, a later one only if the earlier gave no colour.
 */
#include "plugins/colorations/panes/ColorDrop.h"

#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutKinds.h"
#include "libs/utilities/CDataContainer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kProfileNameType = LayoutKind('f', 'v', 'P', 'f');
constexpr uint32_t kInkLevelsType = LayoutKind('f', 'I', 'k', 'L');
constexpr uint32_t kInkTableType = LayoutKind('f', 'I', 'k', 'C');
constexpr int16_t kSpaces = 7;
constexpr int16_t kCMYK = 2;
constexpr int32_t kAltModifier = 0x80;

// The first bufferSize bytes of the flavour when it holds between least and room bytes
// (bufferSize at most room); a record of another size is taken as absent.
bool ReadFlavour(CDataContainer& data, uint32_t type, void* buffer, uint32_t bufferSize, uint32_t least,
                 uint32_t room)
{
    if (data.CountRecords(type, 0) < 1)
        return false;
    // One byte more than the room tells a record that is too long.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[room + 1]());
    // Goes in as the buffer's capacity and comes back as the record's length: for a 16-byte colour
    // the capacity is 17, and a length of 17 or more is refused.
    uint32_t length = room + 1;
    if (data.GetRecordData(type, 0, 1, bytes.get(), &length) != 0 || length < least || length > room)
        return false;
    // A record may be shorter than the buffer, as a profile name can be, or longer, as with a
    // gradient of which only the start is kept.
    std::memcpy(buffer, bytes.get(), std::min(length, bufferSize));
    return true;
}

// The last flavour of the family present, in space order; false when none is.
bool ReadFamily(CDataContainer& data, char family, ColorDrop& drop)
{
    bool found = false;
    // There is no break on success, so a later space overwrites an earlier one: with spaces 1 and
    // 2 present the drop holds space 2.
    for (int16_t space = 0; space < kSpaces; ++space) {
        const uint32_t type = LayoutColorDataType(family, space);
        if (family == 'f') {
            float color[4] = {};
            if (!ReadFlavour(data, type, color, sizeof color, sizeof color, sizeof color))
                continue;
            std::memcpy(drop.components, color, sizeof color);
        } else {
            float first[3] = {};
            if (!ReadFlavour(data, type, first, sizeof first, sizeof first, kColorDropGradientBytes))
                continue;
            std::memcpy(drop.components, first, sizeof first);
            // Only three floats were read, so the fourth component is filled in according to the
            // space.
            drop.components[3] = space == kCMYK ? 1.0f : 0.0f;
        }
        drop.space = space;
        found = true;
    }
    return found;
}

} // namespace

ColorDrop ReadColorDrop(CDataContainer& data, int32_t modifiers)
{
    ColorDrop drop;
    ReadFlavour(data, kProfileNameType, drop.profileName, 256, 0, 256);
    // A name may fill all 256 bytes without a terminator, so the array needs a 257th.
    drop.profileName[256] = 0;
    drop.hasInkLevels = ReadFlavour(data, kInkLevelsType, &drop.inkLevels, sizeof drop.inkLevels,
                                    sizeof drop.inkLevels, sizeof drop.inkLevels);
    drop.hasInkTable = ReadFlavour(data, kInkTableType, &drop.inkTable, sizeof drop.inkTable,
                                   sizeof drop.inkTable, sizeof drop.inkTable);
    drop.hasColor = ReadFamily(data, 'f', drop);
    // With the modifier bit set, family 'r' goes before 'g', which stays the fallback.
    if (!drop.hasColor && (modifiers & kAltModifier) != 0)
        drop.hasColor = ReadFamily(data, 'r', drop);
    if (!drop.hasColor)
        drop.hasColor = ReadFamily(data, 'g', drop);
    return drop;
}

ColorDrop ReadColorDropOn(const DragAndDropADMPane* pane, const DragAndDropADMPane* source,
                          CDataContainer* data, int32_t modifiers)
{
    // A pane's drag onto itself yields a default ColorDrop without the data being read.
    if (source == pane || data == nullptr)
        return ColorDrop();
    return ReadColorDrop(*data, modifiers);
}

bool HasColorFlavour(CDataContainer& data)
{
    // Counts records without checking their sizes, so true does not promise that ReadColorDrop
    // finds a colour.
    for (char family : {'f', 'g', 'r'})
        for (int16_t space = 0; space < kSpaces; ++space)
            if (data.CountRecords(LayoutColorDataType(family, space), 0) > 0)
                return true;
    return false;
}
