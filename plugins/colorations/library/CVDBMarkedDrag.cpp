// The records of a marked library in drag-and-drop data.

#include "libs/color/ColorSpaces.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/CDataContainer.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBRecordStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

using libcontainer::Item;
using libcontainer::kFloatTableCount;
using libcontainer::Tag;

namespace {

// Records that belong to the item as a whole go in under this name, a single zero byte; field
// records carry the field's base name instead.
constexpr unsigned char kEmptyName[1] = {0};

// One inclusive range test covers both kinds, so it depends on the colour and gradient type codes
// lying together between the two constants.
bool IsColorOrGradient(int32_t type)
{
    return type >= kFieldTypeFirstColor && type <= kFieldTypeLastColor;
}

// One matching record is enough, and only its presence is tested. A true result therefore does not
// promise that the record can later be read as a colour.
bool HasColorForm(CDataContainer& container)
{
    // The two tag arrays are walked in parallel, so the literal 7 must stay within the length of
    // both.
    for (size_t s = 0; s < 7; ++s)
        if (libcontainer::HasItem(container, libcontainer::kFloatTags[s]) ||
            libcontainer::HasItem(container, libcontainer::kTableTags[s]))
            return true;
    for (const uint32_t tag : {Tag("cPTR"), Tag("cXML"), Tag("gPTR"), Tag("gXML")})
        if (libcontainer::HasItem(container, tag))
            return true;
    return false;
}

} // namespace

// Adds the item's records in a fixed order: fields, extras, profile name, then the whole record.
// The first non-zero result ends the call and is returned; records added before it stay in the
// container. A missing table or record gives 0 with nothing added.
int16_t CVDBMarked::WriteItemToDrag(int32_t index, CDataContainer& container, bool noExtras,
                                    const int32_t* extraValue, const char* extraText)
{
    try {
        const VDBTableRef table = GetColorTable();
        const fbl::REC_ID id = RecordIdAt(index);
        // Making the record current has to come first: the field readers below get only the table
        // and a field number, and so read whatever record the table stands on.
        if (!table || id == 0 || !table->put_RecID(id))
            return 0;
        char profile[libcontainer::kProfileItemSize + 1] = {};
        VDBGetLibraryProfileName(table, profile, sizeof profile);
        NInkScheme* scheme = LibraryInkScheme(table, nullptr);
        bool gradientDone = false;
        bool colourDone = false;
        const uint16_t count = table->get_FieldCount();
        // Field numbers start at 1 and include count.
        for (uint16_t field = 1; field <= count; ++field) {
            if (VDBIsSystemField(table, field))
                continue;
            const int32_t type = VDBGetFieldType(table, field);
            unsigned char base[256] = {};
            VDBGetFieldBaseName(table, field, base);
            int16_t result = 0;
            if (type == kFieldTypeInkLevels && scheme != nullptr) {
                TInkLevelBlock levels{};
                // An ink field whose levels cannot be read is skipped and does not fail the drag.
                if (!InkLevelsOfField(table, field, *scheme, levels))
                    continue;
                const std::vector<uint8_t> record = libcontainer::InkLevelItemBytes(levels);
                InkSchemeTable inks{};
                scheme->GetInkTable(inks);
                const std::vector<uint8_t> table2372 = libcontainer::InkTableItemBytes(inks);
                // The levels and the ink table they refer to are two records under the same base
                // name. The table is tried only when the levels went in, so a failure is reported
                // with its own code.
                result = container.AddRecord(Tag("fIkL"), 0, base, record.data(),
                                             static_cast<uint32_t>(record.size()));
                if (result == 0)
                    result = container.AddRecord(Tag("fIkC"), 0, base, table2372.data(),
                                                 static_cast<uint32_t>(table2372.size()));
            } else if (!gradientDone && GradientTypeSpaceIndex(type) >= 0) {
                // The flag is set before the read, so only the first gradient field is ever tried,
                // even if reading it fails. Colours work the same way: with fields RGB colour, Lab
                // colour, gradient, the first and the third are written.
                gradientDone = true;
                NGradient gradient;
                if (!VDBReadGradient(table, field, gradient))
                    continue;
                // The depth must be set before the gradient is turned into XML; a library of
                // another depth passes its gradient on as read.
                if (VDBLibraryBitDepth(table) == 8)
                    gradient.SetBits(8);
                result = PutGradientXML(container, base, gradient);
            } else if (!colourDone && ColorTypeSpaceIndex(type) >= 0) {
                colourDone = true;
                NColor colour;
                if (!VDBReadColor(table, field, colour))
                    continue;
                result = PutColorXML(container, base, colour);
            }
            // A field that added nothing leaves result at 0, so the walk goes on.
            if (result != 0)
                return result;
        }
        if (!noExtras) {
            if (extraValue != nullptr)
                if (const int16_t result = container.AddRecord(Tag("gPrL"), 0, kEmptyName, extraValue, 4))
                    return result;
            // The text record has a fixed size of 256 bytes. At most 255 are copied into a zeroed
            // buffer, so a text of 300 bytes is cut to 255 and still ends in a zero.
            if (extraText != nullptr) {
                char text[256] = {};
                std::memcpy(text, extraText, strnlen(extraText, sizeof text - 1));
                if (const int16_t result = container.AddRecord(Tag("gPrS"), 0, kEmptyName, text, sizeof text))
                    return result;
            }
        }
        if (profile[0] != 0) {
            // This item has a fixed size too: the copy stops one byte short of it, so a long name
            // is cut and the last byte stays zero.
            char item[libcontainer::kProfileItemSize] = {};
            std::memcpy(item, profile, strnlen(profile, sizeof item - 1));
            if (const int16_t result = container.AddRecord(Tag("fvPf"), 0, kEmptyName, item, sizeof item))
                return result;
        }
        return LibraryRecordBlobToContainer(table, id, container, 0);
    } catch (const fbl::xException&) {
        // Only database exceptions become this code; others, such as a failed allocation, pass on
        // to the caller.
        return -3108;
    }
}

// A record stream is accepted at once, without looking at the table or at the stream's content.
// Otherwise both sides must fit: the table needs a colour or gradient field and the container a
// colour in some form. A database exception counts as a refusal.
bool CVDBMarked::CanAcceptDrag(CDataContainer& container) const
{
    if (libcontainer::HasItem(container, Tag("fvBO")))
        return true;
    try {
        const VDBTableRef table = GetColorTable();
        if (!table)
            return false;
        bool colourField = false;
        // The loop ends at the first match; the type alone decides, and system fields are not left
        // out here.
        for (uint16_t field = 1; field <= table->get_FieldCount() && !colourField; ++field)
            colourField = IsColorOrGradient(VDBGetFieldType(table, field));
        return colourField && HasColorForm(container);
    } catch (const fbl::xException&) {
        return false;
    }
}

// Only the XML form is tried. The float forms have readers of their own, to which ReadItemFromDrag
// turns when this one returns false.
bool CVDBMarked::ReadColorFromDrag(int32_t type, int32_t, CDataContainer& container, NColor& out) const
{
    return ReadContainerColorXML(type, container, 1, out);
}

// False means only that no gradient was read. A missing opacity record is no failure: the gradient
// then stays as read and the result is true.
bool CVDBMarked::ReadGradientFromDrag(int32_t type, int32_t flags, CDataContainer& container,
                                      NGradient& out) const
{
    if (!ReadContainerGradientXML(type, container, 1, out))
        return false;
    if ((flags & libcontainer::kApplyOpacity) == 0)
        return true;
    const auto bytes = Item(container, Tag("cOpt"), 1, 4);
    if (!bytes)
        return true;
    int32_t opacity = 255;
    std::memcpy(&opacity, bytes->data(), sizeof opacity);
    // Values outside the range are pulled to its ends: 300 becomes 255 and changes nothing, -20
    // becomes 0, and 128 gives a factor of about 0.502.
    opacity = std::clamp(opacity, 0, 255);
    if (opacity != 255) {
        // The faded gradient is built as a second object from out and assigned back only when
        // complete.
        NGradient faded(out, opacity / 255.0, nullptr);
        faded.SetLevels(256);
        out = faded;
    }
    return true;
}

bool CVDBMarked::ReadColorValuesFromDrag(int32_t type, int32_t, CDataContainer& container, float out[4],
                                         const char* profileName) const
{
    return ContainerFloatColor(container, 1, VDBFieldSpaceIndex(type),
                               profileName != nullptr ? profileName : "", out);
}

// The dropped table is not handed over directly: it becomes a 256-level gradient in the library's
// model space, tagged with the profile if one is named, and is then sampled into out.
// ReadItemFromDrag supplies room for kFloatTableCount floats.
bool CVDBMarked::ReadGradientTableFromDrag(int32_t type, int32_t, CDataContainer& container, float* out,
                                           const char* profileName) const
{
    const int32_t space = VDBFieldSpaceIndex(type);
    const int32_t model = LibraryModelSpace(space);
    const std::string profile = profileName != nullptr ? profileName : "";
    std::vector<float> table(kFloatTableCount);
    // A space without a model is refused before the container is read; out has not been touched at
    // this point.
    if (model == kSpaceNone || !ContainerFloatTable(container, 1, space, profile, table.data()))
        return false;
    NGradient gradient(256, model, table.data(), 0);
    if (!profile.empty())
        gradient.SetProfileFromName(NString(profile, NString::kEncodingUTF8));
    return FloatTableOfGradient(gradient, out);
}

// Tries the whole record stream first and falls back on filling the fields one by one. A field for
// which the container has no usable form keeps its value.
int16_t CVDBMarked::ReadItemFromDrag(int32_t index, CDataContainer& container, int32_t flags)
{
    try {
        const VDBTableRef table = GetColorTable();
        const fbl::REC_ID id = RecordIdAt(index);
        if (!table || id == 0 || !table->put_RecID(id))
            return 0;
        int16_t error = 0;
        if (const auto stream = Item(container, Tag("fvBO"))) {
            // The stream functions take a signed 32-bit size, so a larger item is capped before
            // the cast.
            const auto size = static_cast<int32_t>(std::min<size_t>(stream->size(), INT32_MAX));
            // The check comes before the read, so a stream that fails it never reaches the current
            // record.
            error = VDBCheckRecordStream(stream->data(), size);
            if (error == 0)
                error = VDBReadRecordFromStream(table.get(), stream->data(), size, kVDBModeCurrentRecord,
                                                nullptr);
            if (error == 0) {
                // A record read whole needs no field pass.
                table->UpdateRecord();
                return 0;
            }
        }
        char profile[libcontainer::kProfileItemSize + 1] = {};
        VDBGetLibraryProfileName(table, profile, sizeof profile);
        NInkScheme* scheme = LibraryInkScheme(table, nullptr);
        MixedInkColor mixed;
        const int32_t mode = kVDBModeCurrentRecord;
        const uint16_t count = table->get_FieldCount();
        for (uint16_t field = 1; field <= count; ++field) {
            if (VDBIsSystemField(table, field))
                continue;
            const int32_t type = VDBGetFieldType(table, field);
            const int32_t space = VDBFieldSpaceIndex(type);
            const int32_t depth = ColorFieldTypeBitDepth(type);
            if (ColorTypeSpaceIndex(type) >= 0) {
                NColor colour;
                float values[4] = {};
                std::vector<float> table32(kFloatTableCount);
                bool found = ReadColorFromDrag(type, flags, container, colour);
                // The fallbacks run from closest to loosest: XML colour, four float values, then a
                // gradient table asked for under the gradient type of the same space and depth.
                // From the table the first four floats serve as the colour; the comma expression
                // makes the copy part of the condition.
                if (!found && (ReadColorValuesFromDrag(type, 0, container, values, profile) ||
                               (ReadGradientTableFromDrag(GradientTypeCode(space, depth), 0, container,
                                                          table32.data(), profile) &&
                                (std::copy_n(table32.data(), 4, values), true)))) {
                    colour = ColorFromStorageFloats(space, values, profile);
                    // Floats that do not make a colour leave the space at kSpaceNone, and the
                    // field is then not written.
                    found = colour.GetSpace() != kSpaceNone;
                }
                if (found) {
                    VDBWriteColor(table, field, mode, colour);
                    table->UpdateRecord();
                }
            } else if (GradientTypeSpaceIndex(type) >= 0) {
                NGradient gradient;
                // The order mirrors the colour branch, with a single colour as the last resort.
                // Only this reader gets the flags, so opacity is applied to XML gradients and not
                // to the float forms.
                bool found = ReadGradientFromDrag(type, flags, container, gradient);
                std::vector<float> table32(kFloatTableCount);
                if (!found && ReadGradientTableFromDrag(type, 0, container, table32.data(), profile)) {
                    // The whole dropped table becomes the gradient: no stop is lost.
                    gradient = NGradient(256, LibraryModelSpace(space), table32.data(), 0);
                    if (profile[0] != 0)
                        gradient.SetProfileFromName(NString(std::string(profile), NString::kEncodingUTF8));
                    found = true;
                }
                float values[4] = {};
                if (!found &&
                    ReadColorValuesFromDrag(ColorTypeCode(space, depth), 0, container, values, profile)) {
                    const NColor colour = ColorFromStorageFloats(space, values, profile);
                    if ((found = colour.GetSpace() != kSpaceNone))
                        gradient = NGradient(256, colour, false, nullptr);
                }
                if (found) {
                    VDBWriteGradient(table, field, mode, gradient);
                    table->UpdateRecord();
                }
            } else if (type == kFieldTypeInkLevels && scheme != nullptr &&
                       StoreInkLevelsFromContainer(table, field, mode, container, *scheme, mixed)) {
                table->UpdateRecord();
            }
        }
        // All ink fields share this one object, so the mixed colour is stored once, after the walk
        // has seen every field.
        if (mixed.mixed) {
            StoreMixedInkColor(table, mode, mixed);
            table->UpdateRecord();
        }
        return error;
    } catch (const fbl::xException&) {
        return -3108;
    }
}

int16_t CVDBMarked::AddDragData(int32_t index, CDataContainer& drag, int32_t, const unsigned char*, int32_t,
                                int32_t*, unsigned char*)
{
    // Extras are allowed, but both pointers are null, so no gPrL or gPrS record is written.
    return WriteItemToDrag(index, drag, false, nullptr, nullptr);
}

bool CVDBMarked::CanAcceptDrop(int32_t, CDataContainer& drag, int32_t)
{
    // The target index plays no part: the answer is the same for every item of the library.
    return CanAcceptDrag(drag);
}

int16_t CVDBMarked::ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags, const unsigned char*)
{
    return ReadItemFromDrag(index, drag, flags);
}
