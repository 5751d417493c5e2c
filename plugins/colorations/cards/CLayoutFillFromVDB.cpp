/*
 * Moves values between the layout items of a cell and one record of a colour library, in either
 * direction. FillContainer and FillItem both end in FillFieldFromRecord, which puts the table on
 * the wanted record, finds the item's field and exchanges a plain value, a colour or a gradient by
 * the field's type. The table's current record is shared state: reads and writes go to the record
 * it stands on, so the order of moves matters. The map from PrepareFieldMap spares the search by
 * name, but fits only the container and table it was made from.
 */
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"

#include "framework/cms/ColorConversion.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/ItemRenderers.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkLevelTable.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/cards/CLayoutFillFromNInformation.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBInkLevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kTextBytes = 1024;

template <typename T> T Little(const unsigned char* bytes)
{
    // Copying the bytes avoids an unaligned read through a cast pointer. The byte order is the
    // machine's own, as it is in PutLittle.
    T value{};
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <typename T> void PutLittle(std::vector<unsigned char>& out, T value)
{
    // The vector's size becomes the width of T, and ExchangeValue later passes that size on as the
    // length of the field value, so T must be the field's exact type.
    out.resize(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
}

bool IsColorKind(int32_t type)
{
    // A negative index means that the type is no colour kind, and index 0 already counts as one.
    return ColorTypeSpaceIndex(type) >= 0;
}

bool IsGradientKind(int32_t type)
{
    return GradientTypeSpaceIndex(type) >= 0;
}

std::string LibraryProfile(const VDBTableRef& table)
{
    // The zeroed buffer makes the name an empty string when the call writes nothing.
    char name[257] = {};
    VDBGetLibraryProfileName(table, name, sizeof name);
    return name;
}

// The chip's floats: CMYK as no ink at 1 (the pixels' convention), Lab as it is.
void ChipFloats(const NColor& colour, float out[4])
{
    const bool cmyk = colour.GetSpace() == kSpaceCMYK;
    for (uint32_t i = 0; i < 4; ++i) {
        // Channels the colour lacks count as 0 before the turn. A CMYK ink of 0.25 goes out as
        // 0.75, and a missing CMYK channel as 1, which is no ink.
        const float value = i < colour.GetCount() ? colour.GetFloatValue(i) : 0.0f;
        out[i] = cmyk ? 1.0f - value : value;
    }
}

// The 8-bit Lab of a colour, as the key colour is kept.
void LabBytes(NColor colour, uint8_t out[4])
{
    // The colour is taken by value, so this conversion does not touch the caller's copy.
    if (colour.GetSpace() != kSpaceLab)
        colour.ConvertToSpace(kSpaceLab);
    const double l = colour.GetValue(0), a = colour.GetValue(1), b = colour.GetValue(2);
    // L runs from 0 to 100 and is spread over the byte: 50 gives 127.5, rounded to 128. The a and
    // b values are shifted by 128, so -128 gives 0, neutral 0 gives 128 and 127 gives 255. Values
    // outside these ranges are clamped, because the cast alone would wrap them.
    out[0] = static_cast<uint8_t>(std::clamp(std::lround(l * 255.0 / 100.0), 0L, 255L));
    out[1] = static_cast<uint8_t>(std::clamp(std::lround(a + 128.0), 0L, 255L));
    out[2] = static_cast<uint8_t>(std::clamp(std::lround(b + 128.0), 0L, 255L));
    out[3] = 0;
}

// The colour a field of the current record shows: the colour, or a gradient's first.
bool FieldColor(const VDBTableRef& table, uint16_t index, int32_t type, NColor& colour)
{
    // The table must already stand on the record to be read. A type that is neither a colour nor a
    // gradient kind gives false and leaves the colour as it was.
    if (IsColorKind(type))
        return VDBReadColor(table, index, colour);
    NGradient gradient;
    if (!IsGradientKind(type) || !VDBReadGradient(table, index, gradient))
        return false;
    colour = gradient.GetColorAt(0);
    return true;
}

void SetChipColor(CLayoutFilterColorItem& chip, const NColor& colour, int32_t space,
                  const std::string& profile)
{
    float values[4];
    ChipFloats(colour, values);
    chip.SetColor(values, static_cast<int16_t>(space), profile.c_str(), nullptr, nullptr);
}

void SetItemGradient(CLayoutGradientItem& item, NGradient& gradient, int32_t space,
                     const std::string& profile)
{
    // The item takes its gradient as bytes, but they are the floats of this table. When the
    // gradient gives no table, the item keeps what it had.
    std::vector<float> table(libcontainer::kFloatTableCount);
    if (FloatTableOfGradient(gradient, table.data()))
        item.SetGradient(reinterpret_cast<const uint8_t*>(table.data()), static_cast<int16_t>(space),
                         profile.c_str());
}

// The chip's colour as a colour record of a library space (converted when the chip holds
// another space); false when it cannot be had.
bool ChipColor(const CLayoutFilterColorItem& chip, int32_t spaceIndex, NColor& out)
{
    float values[4] = {};
    int16_t space = 0;
    // The profile name is not used here, so a tiny buffer is enough.
    char name[4];
    chip.GetColor(values, space, name, sizeof name);
    // The conversion works on the floats in place and is skipped when the chip already holds the
    // library's space.
    if (space != spaceIndex) {
        ColorConversionArgs args(space, static_cast<int16_t>(spaceIndex));
        if (!StConvertColorFloat(values, args))
            return false;
    }
    out = ColorFromStorageFloats(spaceIndex, values, "");
    return out.GetSpace() != kSpaceNone;
}

bool ItemGradient(const CLayoutGradientItem& item, int32_t spaceIndex, NGradient& out)
{
    std::vector<uint8_t> record(kLayoutGradientBytes);
    int16_t space = 0;
    char name[4];
    item.GetGradient(record.data(), space, name, sizeof name);
    // The item's space number is first turned into a colour model. An item with no usable model,
    // or one in HSB, cannot be stored and is refused.
    const int32_t model = LibraryModelSpace(space);
    if (model == kSpaceNone || model == kSpaceHSB)
        return false;
    NGradient gradient(256, model, reinterpret_cast<const float*>(record.data()), 0);
    // ConvertToSpace answers 0 on success. The output is assigned only after this step, so a
    // failed conversion leaves the caller's gradient alone.
    if (space != spaceIndex && gradient.ConvertToSpace(LibraryModelSpace(spaceIndex)) != 0)
        return false;
    out = gradient;
    return true;
}

// Types 2 to 19 between a field and an item at their widths; false for other types.
bool ExchangeValue(const VDBTableRef& table, uint16_t index, int32_t type, CLayoutFieldItem& item, bool store)
{
    if (!store) {
        std::vector<unsigned char> value(kTextBytes, 0);
        // A value that cannot be read leaves the item untouched, yet answers true. Text is the
        // exception: it goes on with the zeroed buffer, so the item is set even when the read
        // fails.
        if (VDBReadFieldValue(table, index, type, value.data(), static_cast<uint32_t>(value.size())) != 1 &&
            type != 19)
            return true;
        switch (type) {
        case 2:
            item.SetBoolean(value[0] != 0);
            return true;
        case 3:
            item.SetChar(value[0]);
            return true;
        case 4:
            item.SetShort(Little<int16_t>(value.data()));
            return true;
        case 5:
            item.SetUShort(Little<uint16_t>(value.data()));
            return true;
        case 8:
            item.SetLong(Little<int32_t>(value.data()));
            return true;
        case 9:
            item.SetULong(Little<uint32_t>(value.data()));
            return true;
        case 12:
            item.SetFloat(Little<float>(value.data()));
            return true;
        case 13:
            item.SetDouble(Little<double>(value.data()));
            return true;
        case 16:
            item.SetDate(Little<uint32_t>(value.data()));
            return true;
        case 17:
            item.SetTime(Little<uint32_t>(value.data()));
            return true;
        case 19:
            // The last byte is forced to zero so that a text filling the whole buffer still ends
            // inside it.
            value.back() = 0;
            item.SetCString(reinterpret_cast<const char*>(value.data()));
            return true;
        default:
            return false;
        }
    }
    std::vector<unsigned char> bytes;
    switch (type) {
    case 2:
        bytes = {static_cast<unsigned char>(item.GetBoolean() ? 1 : 0)};
        break;
    case 3:
        bytes = {item.GetChar()};
        break;
    case 4:
        PutLittle(bytes, item.GetShort());
        break;
    case 5:
        PutLittle(bytes, item.GetUShort());
        break;
    case 8:
        PutLittle(bytes, item.GetLong());
        break;
    case 9:
        PutLittle(bytes, item.GetULong());
        break;
    case 12:
        PutLittle(bytes, item.GetFloat());
        break;
    case 13:
        PutLittle(bytes, item.GetDouble());
        break;
    case 16:
    case 17:
        // The items do not read their dates and times back: storing would write zeros.
        return true;
    case 19: {
        const std::string text = item.GetCString();
        bytes.assign(text.begin(), text.end());
        // The closing zero belongs to the stored value, so "abc" is written as 4 bytes and an
        // empty text as 1.
        bytes.push_back(0);
        break;
    }
    default:
        return false;
    }
    // This changes the table's current record only. The true answered below lets
    // FillFieldFromRecord follow with UpdateRecord.
    VDBWriteFieldValue(table, index, kVDBModeCurrentRecord, type, bytes.data(),
                       static_cast<uint32_t>(bytes.size()));
    return true;
}

} // namespace

void SplitInkLevels(InkLevelTable& levels, const NInkScheme& scheme, const char* text, char separator)
{
    InkSchemeTable inks{};
    scheme.GetInkTable(inks);
    // The table is emptied first, because the text sets only the inks it names and older levels
    // would otherwise remain. A null text is read as an empty one and leaves the levels at 0.
    levels = InkLevelTable{};
    ReadInkLevelText(levels, inks, text != nullptr ? text : "", separator);
}

CLayoutFillFromVDB::~CLayoutFillFromVDB() = default;

void CLayoutFillFromVDB::SetSource(void* source)
{
    // The field map is not touched here. After a change to a library with other fields, it has to
    // be prepared again or cleared, since its indexes belong to the former table.
    m_records = static_cast<CVDBMarked*>(source);
}

int16_t CLayoutFillFromVDB::PrepareFieldMap(CLayoutContainer* container)
{
    const VDBTableRef table = m_records != nullptr ? m_records->GetColorTable() : VDBTableRef();
    // The table is checked before the container, so without a table the answer is 0 even for a
    // null container. Both early returns leave an existing map in place.
    if (!table)
        return 0;
    if (container == nullptr)
        return -108;
    ClearFieldMap();
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
        uint16_t id = 0;
        uint8_t type = 0;
        if (auto* field = dynamic_cast<CLayoutFieldItem*>(container->GetChild(i));
            field != nullptr && IsLayoutDataChild(field)) {
            id = VDBFindFieldByName(table, field->GetNameUTF8().c_str(), false);
            type = id != 0 ? static_cast<uint8_t>(VDBGetFieldType(table, id)) : 0;
        }
        // One entry is added for every child, also for null ones and those that are no data
        // fields. Position i in the map is therefore child i of the container, and adding,
        // removing or moving children calls for a new map.
        m_fieldIds.push_back(id);
        m_fieldTypes.push_back(type);
    }
    m_colorField = VDBFindFieldByName(table, "Color", false);
    m_colorType = m_colorField != 0 ? VDBGetFieldType(table, m_colorField) : 0;
    m_gradientField = VDBFindFieldByName(table, "Gradient", false);
    m_gradientType = m_gradientField != 0 ? VDBGetFieldType(table, m_gradientField) : 0;
    // Set last, once the lists and both fallback fields are complete. From then on
    // FillFieldFromRecord relies on them instead of searching by name.
    m_hasMap = true;
    return 0;
}

void CLayoutFillFromVDB::ClearFieldMap()
{
    // Without a map filling still works, but each item is then looked up by its name.
    m_fieldIds.clear();
    m_fieldTypes.clear();
    m_hasMap = false;
    m_colorField = m_gradientField = 0;
    m_colorType = m_gradientType = 0;
}

bool CLayoutFillFromVDB::FillContainer(int32_t record, CLayoutContainer* container, int32_t direction)
{
    if (container == nullptr || m_records == nullptr || !m_records->GetColorTable())
        return false;
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
        CLayoutElement* child = container->GetChild(i);
        if (child == nullptr)
            continue;
        // Direction 0 fills and any other value stores. Clearing comes first because an item whose
        // value cannot be read is not set later, and would go on showing the record filled before.
        if (direction == 0)
            if (auto* field = dynamic_cast<CLayoutFieldItem*>(child);
                field != nullptr && IsLayoutDataChild(field))
                field->ClearValue();
        // The child's index is passed on as its position in the field map. When a child is
        // refused, the children before it stay filled or stored.
        if (!FillFieldFromRecord(record, child, direction != 0, i))
            return false;
    }
    return true;
}

bool CLayoutFillFromVDB::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t position)
{
    if (child == nullptr || m_records == nullptr || !m_records->GetColorTable())
        return false;
    // Unlike FillContainer, this does not clear the item first. The position must be the child's
    // index in the mapped container; a negative one leads to the search by name.
    return FillFieldFromRecord(record, child, direction != 0, position);
}

bool CLayoutFillFromVDB::FillFieldFromRecord(int32_t record, CLayoutElement* child, bool store,
                                             int32_t position)
{
    auto* field = dynamic_cast<CLayoutFieldItem*>(child);
    // Children that carry no data answer true, so that the walk over the container goes on past
    // them.
    if (field == nullptr || !IsLayoutDataChild(field))
        return true;
    // What the record does not fill goes, when filling, to the scope filler of the
    // "__" names with the run's document properties and user values.
    const auto unfilled = [&] {
        // When storing, an item without a field is passed over and nothing is written for it.
        if (!store) {
            const ColorationsProcessSettings& run = ColorationsProcessSettings::Module();
            FillFieldFromSources(field, GetCurrentPSProperties(), nullptr, run.GetPrimaryDataContainer(),
                                 run.GetSecondaryDataContainer());
        }
        return true;
    };
    try {
        const VDBTableRef table = m_records->GetColorTable();
        const fbl::REC_ID id = record >= 0 ? m_records->RecordIdAt(record) : 0;
        // This moves the table onto the record, and the reads and writes below depend on it. A
        // negative position, a position without a record or a failed move counts as unfilled, not
        // as an error.
        if (id == 0 || !table->put_RecID(id))
            return unfilled();
        const std::string profile = LibraryProfile(table);
        auto* chip = dynamic_cast<CLayoutFilterColorItem*>(field);
        auto* gradientItem = dynamic_cast<CLayoutGradientItem*>(field);

        uint16_t index = 0;
        int32_t type = 0;
        // With a map, an entry of 0 is final: the name is not searched again, and only the
        // fallbacks below can still find a field. Positions outside the map fall back to the
        // search by name.
        if (m_hasMap && position >= 0 && static_cast<size_t>(position) < m_fieldIds.size()) {
            index = m_fieldIds[size_t(position)];
            type = m_fieldTypes[size_t(position)];
        } else if ((index = VDBFindFieldByName(table, field->GetNameUTF8().c_str(), false)) != 0) {
            type = VDBGetFieldType(table, index);
        }
        // A chip without a field of its name shows the record's gradient, a gradient
        // item the record's colour.
        if (index == 0 && gradientItem == nullptr && chip != nullptr) {
            index = m_hasMap ? m_gradientField : VDBFindFieldByName(table, "Gradient", false);
            type = index != 0 ? VDBGetFieldType(table, index) : 0;
            if (!IsGradientKind(type))
                return unfilled();
        } else if (index == 0 && gradientItem != nullptr) {
            index = m_hasMap ? m_colorField : VDBFindFieldByName(table, "Color", false);
            type = index != 0 ? VDBGetFieldType(table, index) : 0;
            if (!IsColorKind(type))
                return unfilled();
        }
        if (index == 0)
            return unfilled();

        // A negative space index marks a type without colour, which is exchanged as a plain value.
        // Otherwise this is the library space that chip and gradient values are converted to when
        // storing.
        const int32_t space = VDBFieldSpaceIndex(type);
        bool coloured = false;
        bool changed = false;
        if (type == kFieldTypeInkLevels) {
            // Exchanged with the chips' print data below.
        } else if (space < 0) {
            // The exchange stands to the left of "&& store" so that it also runs when filling.
            // Only a store may mark the record as changed.
            changed = ExchangeValue(table, index, type, *field, store) && store;
        } else if (gradientItem != nullptr) {
            if (!store) {
                NGradient gradient;
                NColor colour;
                if (IsGradientKind(type) && VDBReadGradient(table, index, gradient)) {
                    SetItemGradient(*gradientItem, gradient, space, profile);
                    coloured = true;
                } else if (IsColorKind(type) && VDBReadColor(table, index, colour)) {
                    // A single colour is widened to a ramp of 256 steps, since the item can show
                    // only gradients.
                    NGradient ramp(256, colour, false, nullptr);
                    SetItemGradient(*gradientItem, ramp, space, profile);
                    coloured = true;
                }
            } else if (NGradient gradient; ItemGradient(*gradientItem, space, gradient)) {
                // A colour field can keep just one colour, so it takes the first of the gradient
                // and the rest is not stored.
                changed = IsGradientKind(type)
                              ? VDBWriteGradient(table, index, kVDBModeCurrentRecord, gradient)
                              : VDBWriteColor(table, index, kVDBModeCurrentRecord, gradient.GetColorAt(0));
            }
        } else if (chip != nullptr) {
            if (!store) {
                NColor colour;
                if (FieldColor(table, index, type, colour)) {
                    SetChipColor(*chip, colour, space, profile);
                    coloured = true;
                }
            } else if (NColor colour; ChipColor(*chip, space, colour)) {
                if (IsColorKind(type)) {
                    changed = VDBWriteColor(table, index, kVDBModeCurrentRecord, colour);
                } else {
                    // A gradient field takes a ramp made from the chip's one colour, which
                    // replaces the gradient it held.
                    NGradient ramp(256, colour, false, nullptr);
                    changed = VDBWriteGradient(table, index, kVDBModeCurrentRecord, ramp);
                }
            }
        }

        // The ink levels of the library's RIP ink scheme travel with a chip's colour.
        const uint16_t inkField = VDBFindFieldByName(table, "InkLevels", false);
        NInkScheme* scheme = LibraryInkScheme(table, nullptr);
        // Only a chip matched to a colour or gradient field takes part, and the library needs both
        // the field and a scheme, because the scheme's inks give the levels their names.
        if (chip != nullptr && space >= 0 && inkField != 0 && scheme != nullptr) {
            InkSchemeTable inks{};
            scheme->GetInkTable(inks);
            if (!store) {
                // The field value is a length byte followed by the text: "C=50%" is a 5 and then
                // five characters. The length byte limits the text to 255 characters.
                unsigned char text[257] = {};
                VDBReadField(table, inkField, text, 256);
                const std::string plain(reinterpret_cast<const char*>(text) + 1,
                                        std::min<size_t>(text[0], 255));
                InkLevelTable levels{};
                SplitInkLevels(levels, *scheme, plain.c_str(), '|');
                uint8_t selection[kLayoutInkSelectionBytes];
                // The chip keeps the levels as raw bytes laid out like InkLevelTable. This copy
                // and the reverse one in the store branch take their sizes from different sides,
                // so the two sizes must be equal.
                std::memcpy(selection, &levels, sizeof selection);
                chip->SetInkSelection(selection);
                chip->SetInkTable(inks);
                // An empty text switches the flag off, and storing with the flag off writes an
                // empty text again, so a record without levels stays without them.
                chip->SetShowInksA(!plain.empty());
            } else {
                std::string text;
                if (chip->GetShowInksA()) {
                    InkLevelTable levels{};
                    uint8_t selection[kLayoutInkSelectionBytes];
                    chip->GetInkSelection(selection);
                    std::memcpy(&levels, selection, sizeof levels);
                    text = FormatInkLevelText(levels, inks, '|');
                }
                if (text.size() > 255) {
                    LogLine(NString(
                        "InkLevels: the ink levels of a card field pass 255 characters and are stored "
                        "empty"));
                    text.clear();
                }
                // The whole 256 bytes are written, and the zeros make sure that no stray bytes
                // follow a short text.
                unsigned char value[256] = {};
                value[0] = static_cast<unsigned char>(text.size());
                std::memcpy(value + 1, text.data(), text.size());
                VDBWriteField(table, inkField, kVDBModeCurrentRecord, value, sizeof value);
                changed = true;
            }
        }

        if (coloured) {
            // The key colour: the same field's colour in the record before.
            const fbl::REC_ID before = record - 1 >= 1 && record - 1 <= m_records->GetCount()
                                           ? m_records->RecordIdAt(record - 1)
                                           : 0;
            // At position 1 the position before is 0, so there is no earlier record and the key
            // colour is cleared. The same happens when the earlier record's field yields no
            // colour.
            NColor previous;
            if (before != 0 && table->put_RecID(before) && FieldColor(table, index, type, previous)) {
                uint8_t lab[4];
                LabBytes(previous, lab);
                SetLayoutKeyColor(lab);
            } else {
                ClearLayoutKeyColor();
            }
            // Reading the earlier record moved the table, so it is put back on the record being
            // filled for whatever reads it next.
            table->put_RecID(id);
        }
        // One update covers both the colour and the ink levels written above.
        if (store && changed)
            table->UpdateRecord();
        return true;
    } catch (const fbl::xException&) {
        // A database exception becomes a plain false, which also ends the walk in FillContainer.
        return false;
    }
}
