/*
 * Answers edit requests for a colour or a gradient level by running the modal picker on the
 * editor's own copy of the cell record. ListenToMessage takes the copy and picks the case,
 * EditColor decodes the stored colour to floats, lets the user pick and encodes the result back. A
 * gradient is then recomputed from its marked stops, and BroadcastEdited sends the record out. The
 * field type of the element decides depth and colour space throughout, so what is read and what is
 * written have the same layout.
 */
#include "framework/panes/EditLayoutColor.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorRamp.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PickColor.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kLevels = 256;
constexpr uint16_t kShiftModifier = 32;

} // namespace

// A depth other than 8 or 16 counts as four floats. The value is also the stride of a gradient
// table, whose stop bytes follow its 256 entries: at depth 8 they start at byte 256 * 4 = 1024.
size_t EditLayoutColor::EntryBytes(int32_t depth)
{
    return depth == 8 ? 4 : depth == 16 ? 8 : 16;
}

void EditLayoutColor::ReadColor(const uint8_t* stored, int32_t depth, int32_t mode, float components[4])
{
    std::fill(components, components + 4, 0.0f);
    const int16_t space = static_cast<int16_t>(mode);
    if (depth == 8) {
        Color8ToComponents(stored, components, space);
    } else if (depth == 16) {
        uint16_t values[4];
        // Copied out because the byte pointer need not be aligned for 16-bit values.
        std::memcpy(values, stored, sizeof values);
        Color16ToComponents(values, components, space);
    } else {
        std::memcpy(components, stored,
                    sizeof(float) * static_cast<size_t>(EditLayoutColor::ComponentsOfMode(mode)));
    }
    // Clears whatever the conversion left past the mode's count. Gray keeps component 0 and gets
    // zeros in 1 to 3, so the picker sees no leftovers.
    std::fill(components + EditLayoutColor::ComponentsOfMode(mode), components + 4, 0.0f);
}

void EditLayoutColor::WriteColor(uint8_t* stored, int32_t depth, int32_t mode, const float components[4])
{
    const int16_t space = static_cast<int16_t>(mode);
    if (depth == 8) {
        ColorFloatToBytes(components, stored, space);
    } else if (depth == 16) {
        uint16_t values[4];
        // The stored values are loaded first, so a slot the conversion does not write goes back as
        // it was.
        std::memcpy(values, stored, sizeof values);
        ComponentsToColor16(components, values, space);
        std::memcpy(stored, values, sizeof values);
    } else {
        std::memcpy(stored, components,
                    sizeof(float) * static_cast<size_t>(EditLayoutColor::ComponentsOfMode(mode)));
    }
}

EditLayoutColor::EditLayoutColor()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

EditLayoutColor::~EditLayoutColor() = default;

int32_t EditLayoutColor::ComponentsOfMode(int32_t mode)
{
    return mode == 4 ? 1 : (mode == 2 || mode == -1) ? 4 : 3;
}

void EditLayoutColor::BroadcastEdited()
{
    // Listening is off during the broadcast so the editor does not hear its own answer.
    listening = false;
    BroadcastMessage(m_editedMessage, &m_record);
    listening = true;
}

EditLayoutColor* EditLayoutColor::Clone()
{
    // The copy takes over the message numbers but not the record of an edit.
    auto* editor = new EditLayoutColor();
    editor->CopyFrom(*this);
    return editor;
}

void EditLayoutColor::CopyFrom(const EditLayoutColor& other)
{
    m_editRequestMessage = other.m_editRequestMessage;
    m_editedMessage = other.m_editedMessage;
    m_endEditMessage = other.m_endEditMessage;
}

void EditLayoutColor::RemapMessage(int32_t oldMessage, int32_t newMessage)
{
    for (int32_t* field : {&m_editRequestMessage, &m_editedMessage, &m_endEditMessage})
        RenumberMessage(*field, oldMessage, newMessage);
}

void EditLayoutColor::ListenToMessage(int32_t message, void* parameter)
{
    if (message == m_endEditMessage) {
        BroadcastEdited(); // the last answer again
        return;
    }
    if (message != m_editRequestMessage || !parameter)
        return;
    // The edit works on this copy, so the requester sees changes through the answer and not in the
    // record it passed.
    m_record = *static_cast<const ViewCellRecord*>(parameter);
    if (m_record.element.kind == kLayoutKindFilterColor)
        EditColor(false);
    else if (m_record.element.kind == kLayoutKindGradient)
        EditColor(true);
}

int EditLayoutColor::RebuildGradientTable(uint8_t* table, int32_t depth, int32_t mode,
                                          const char* profileName, GradientTables tables)
{
    const int32_t space = ColorModeToSpace(mode);
    // A negative channel count becomes 0 before it is made unsigned, where it would turn into a
    // huge number.
    const uint32_t count = static_cast<uint32_t>(std::max(ChannelCountOfSpace(space), 0));
    NGradient gradient;
    gradient.Init(kLevels, space, static_cast<int32_t>(count), nullptr, false, nullptr);
    const uint8_t* stops = table + kLevels * EntryBytes(depth);
    for (int32_t level = 0; level < kLevels; ++level) {
        // Entries without the mark 255 are results of an earlier rebuild and are left out, or old
        // in-between colours would act as stops.
        if (stops[level] != 255)
            continue;
        const uint8_t* entry = table + static_cast<size_t>(level) * EntryBytes(depth);
        if (depth == 8) {
            gradient.SetColorAt(static_cast<uint32_t>(level), NColor(space, count, entry), 0);
        } else if (depth == 16) {
            uint16_t values[4];
            std::memcpy(values, entry, sizeof values);
            gradient.SetColorAt(static_cast<uint32_t>(level), NColor(space, count, values), 0);
        } else {
            float floats[4];
            std::memcpy(floats, entry, sizeof floats);
            // The float entry is widened to doubles, the form handed to NColor at this depth.
            const double values[4] = {floats[0], floats[1], floats[2], floats[3]};
            gradient.SetColorAt(static_cast<uint32_t>(level), NColor(space, count, values), 0);
        }
    }
    // Stored CMYK has its maximum as no ink, so the stops are turned over once all are set and
    // before a table is computed.
    if (space == kSpaceCMYK)
        gradient.InvertStops();
    if (profileName && *profileName)
        gradient.SetProfileFromName(NString(profileName));
    // The result is written over the entries the stops came from, so each stop has to be in the
    // gradient by now.
    if (tables == GradientTables::Library)
        return depth == 8    ? gradient.GetTable8CMYKInverted(table)
               : depth == 16 ? gradient.GetTable16CMYKInverted(table)
                             : gradient.GetTableFloatCMYKInverted(table);
    return depth == 8    ? gradient.GetPreviewTable8(table)
           : depth == 16 ? gradient.GetPreviewTable16(table)
                         : gradient.GetPreviewTableFloat(table);
}

void EditLayoutColor::EditColor(bool gradient)
{
    LayoutChildValue& value = m_record.value;
    const int32_t type = m_record.element.fieldType;
    const int32_t mode = FieldTypeSpaceIndex(type);
    const int32_t depth = FieldTypeDepth(type);
    if (depth < 0)
        return; // not a colour or gradient field
    // Extra ink data makes the picker edit the second inks and the ink selection too. It also
    // fixes a gradient edit to level 0, whatever column the element names.
    const bool extra = value.extraPresent != 0;
    // The level of a gradient; a level outside the table is its nearest end.
    const int32_t level = extra ? 0 : std::clamp<int32_t>(m_record.element.gradientColumn, 0, kLevels - 1);
    // Points into the record itself, so WriteColor changes the answer in place. Level 10 of a
    // 16-bit gradient lies at byte 10 * 8 = 80.
    uint8_t* stored =
        gradient ? value.gradient + static_cast<size_t>(level) * EntryBytes(depth) : value.color;

    float components[4];
    ReadColor(stored, depth, mode, components);
    float kept[4];
    // The decoded colour is kept for the comparison below, which keeps the rounding of the stored
    // form out of it.
    std::memcpy(kept, components, sizeof kept);
    // The name may fill its array without a closing zero, so its length is bounded and the string
    // supplies the zero.
    const std::string profile(value.colorName, strnlen(value.colorName, sizeof value.colorName));
    // The picker gets copies of the second inks and the selection, both to compare afterwards and
    // to leave the record's own values alone on a cancel.
    uint8_t secondInks = value.secondInks;
    InkLevelTable selection = value.inkSelection;
    int16_t pickedMode = static_cast<int16_t>(mode);
    uint8_t gamut = 0;
    if (PickColor(components, &pickedMode, profile.c_str(), &gamut, nullptr, nullptr, nullptr,
                  extra ? &secondInks : nullptr, extra ? &value.inkTable : nullptr,
                  extra ? &selection : nullptr, value.sourceNumber, value.sourceIndex, value.sourceText,
                  value.secondSourceText) != 0)
        return; // cancelled: no answer
    // The user may pick in another colour space, but the field type fixes how the colour is
    // stored, so it is converted back first.
    if (pickedMode != mode)
        StConvertColorFloat(components, ColorConversionArgs(pickedMode, static_cast<int16_t>(mode)));

    const int32_t used = ComponentsOfMode(mode);
    // Compares exact float values over the components the mode uses; a slight difference after a
    // conversion already counts as a change.
    bool unchanged = std::equal(components, components + used, kept) && secondInks == value.secondInks &&
                     selection.count == value.inkSelection.count;
    // Bounds the loop to the arrays: a negative count compares no inks, and one above kMaxInks
    // stops at the arrays' end.
    const int32_t inks = std::clamp<int32_t>(selection.count, 0, InkSchemeTable::kMaxInks);
    for (int32_t i = 0; unchanged && i < inks; ++i)
        unchanged = selection.ids[i] == value.inkSelection.ids[i] &&
                    selection.levels[i] == value.inkSelection.levels[i];
    if (unchanged) {
        m_record.changeFlags = 0;
        BroadcastEdited();
        return;
    }
    WriteColor(stored, depth, mode, components);
    if (gradient) {
        uint8_t* stops = value.gradient + kLevels * EntryBytes(depth);
        // The mark must be set before the rebuild, which reads marked entries alone; without it
        // the new colour would be lost under a computed one.
        stops[level] = 255;
        // At level 100 the call is given the 156 marks of levels 100 to 255, and the marks below
        // 100 stay as they are.
        if (m_record.modifiers & kShiftModifier)
            InitRampMarks(stops + level, kLevels - level);
        RebuildGradientTable(value.gradient, depth, mode, profile.c_str());
    }
    if (extra) {
        // Stored as 0 or 1 whatever nonzero value the picker gave.
        value.secondInks = secondInks != 0 ? 1 : 0;
        value.inkSelection = selection;
    }
    m_record.changeFlags = 1;
    BroadcastEdited();
}
