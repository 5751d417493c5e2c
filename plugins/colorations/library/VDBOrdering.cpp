/*
 * Works on whole libraries: sorts record sets, renumbers the codes and rewrites colour fields.
 * Sorting by colour runs in two steps through the code field, a formula that is handed that field
 * and then VDBRenumberCodes, which sorts by it and writes consecutive numbers. Guarded turns
 * exceptions of the set-returning operations into result codes and keeps the output set null after
 * them. Depth and form changes go through ReplaceField, which fills a temporary field beside the
 * old one and lets it take the old one's place only after every value is copied. Throughout,
 * put_RecID chooses the record that the field objects then read or write, so it has to come before
 * each access.
 */
#include "plugins/colorations/library/VDBOrdering.h"

#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/StatusCheck.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFormulas.h"
#include "plugins/colorations/library/VDBSearch.h"

#include <cstring>

namespace {

// Runs an operation and turns what it raises into the result code.
template <class Op> int16_t Guarded(VDBArraySetRef& out, Op op)
{
    // The caller's old set goes before the operation starts, and the handlers clear out again in
    // case the operation had already assigned it. Operations must signal failure by throwing: a
    // non-zero return would not clear the set.
    out.reset();
    try {
        return op();
    } catch (const fbl::xException& e) {
        out.reset();
        return static_cast<int16_t>(e.get_ErrorCode());
    } catch (...) {
        out.reset();
        // A refused argument carries its own code; anything else is memory full.
        return static_cast<int16_t>(
            tvrk::StatusOfFailure(std::current_exception(), "library ordering", -108));
    }
}

} // namespace

// Looks at every record, so the cost grows with the library. Records without a code are passed
// over: the codes 3, 7, null and 5 give 7.
uint32_t VDBGetMaxCode(const VDBTableRef& table)
{
    uint32_t highest = 0;
    try {
        const VDBFieldRef code = VDBGetCodeField(table);
        if (!code)
            return 0;
        const auto all = table->SelectAllRecords();
        const auto it = all->get_Iterator();
        // The iterator answers id 0 when it runs out, which makes 0 the end mark of this and the
        // other walks here.
        for (fbl::REC_ID id = it->First(); id != 0; id = it->Next())
            if (table->put_RecID(id) && !code->get_IsNull())
                highest = std::max(highest, code->get_Value(fbl::forRead)->get_ULong());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return highest;
}

int16_t VDBSortRecords(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& field,
                       const fbl::Set* set)
{
    return Guarded(out, [&]() -> int16_t {
        // Thrown rather than returned, so that Guarded handles it like any other failure and out
        // stays null.
        if (!table || !field)
            tvrk::ThrowStatus(-50, "no table or no field to sort by");
        out = table->Sort(set, field, true);
        return 0;
    });
}

int16_t VDBSortRecordsByCode(VDBArraySetRef& out, const VDBTableRef& table, const fbl::Set* set)
{
    // A null table is passed on with a null field, and VDBSortRecords answers for both; the code
    // field is not looked up on a null table.
    return VDBSortRecords(out, table, table ? VDBGetCodeField(table) : VDBFieldRef(), set);
}

// Sorts first and numbers afterwards. The sorted set is complete before any code changes, so
// rewriting the field that was sorted by does not disturb the walk. Codes 4, 9 and 20 become 1, 2
// and 3.
int16_t VDBRenumberCodes(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& field)
{
    const VDBFieldRef code = table ? VDBGetCodeField(table) : VDBFieldRef();
    VDBArraySetRef order;
    const int16_t sorted = VDBSortRecords(order, table, field ? field : code, nullptr);
    if (sorted != 0) {
        // Guarded has not yet touched the caller's set on this path, so it is released here to
        // keep out null after an error.
        out.reset();
        return sorted;
    }
    return Guarded(out, [&]() -> int16_t {
        uint32_t counter = 1;
        const auto it = order->get_Iterator();
        for (fbl::REC_ID id = it->First(); id != 0; id = it->Next()) {
            // The counter moves only after a write, so a record that cannot be reached leaves no
            // gap in the numbers.
            if (!table->put_RecID(id))
                continue;
            code->get_Value(fbl::forUpdate)->put_ULong(counter);
            table->UpdateRecord();
            ++counter;
        }
        table->Flush();
        out = order;
        return 0;
    });
}

// The formula pass leaves out null even on success; the set the caller receives comes from the
// renumbering that follows.
int16_t VDBSortColors(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& colourField,
                      uint8_t mode)
{
    const int16_t keyed = Guarded(out, [&]() -> int16_t {
        const VDBFieldRef code = table ? VDBGetCodeField(table) : VDBFieldRef();
        if (!code || !colourField)
            tvrk::ThrowStatus(-50, "the library has no code field or no colour field");
        CVDFSortColors formula(static_cast<uint8_t>(VDBFieldTypeOf(colourField)), colourField, mode, code);
        const auto all = table->SelectAllRecords();
        VDBVisitSetForFormula(colourField, formula, all.get(), 0);
        return 0;
    });
    // The null field means "sort by code", which is the field the formula was given. After a
    // failed first step the renumbering is not run.
    return keyed != 0 ? keyed : VDBRenumberCodes(out, table, nullptr);
}

int16_t VDBConvertColorField(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& colourField,
                             int32_t targetType, const char* sourceProfile, const char* targetProfile,
                             int16_t intent, int8_t blackPoint)
{
    const int16_t converted = Guarded(out, [&]() -> int16_t {
        if (!table || !colourField)
            tvrk::ThrowStatus(-50, "no table or no colour field to convert");
        const int32_t sourceType = VDBFieldTypeOf(colourField);
        const int32_t depth = VDBLibraryBitDepth(table);
        // The values are rewritten inside the same field, so source and target must both have a
        // colour space, share one depth and be both colours or both gradients. An 8-bit RGB colour
        // may become an 8-bit CMYK colour, but not a 16-bit one and not a gradient.
        if (VDBFieldSpaceIndex(sourceType) < 0 || VDBFieldSpaceIndex(targetType) < 0 ||
            ColorFieldTypeBitDepth(sourceType) != ColorFieldTypeBitDepth(targetType) ||
            (GradientTypeSpaceIndex(sourceType) < 0) != (GradientTypeSpaceIndex(targetType) < 0))
            tvrk::ThrowStatus(-50,
                              "the colour field cannot be converted to a space of another kind or depth");
        const auto formula =
            CreateConvertColorSpace(static_cast<uint8_t>(sourceType), static_cast<uint8_t>(targetType),
                                    colourField, depth, sourceProfile, targetProfile, intent, blackPoint);
        const auto all = table->SelectAllRecords();
        VDBApplyFormulaToSet(colourField, *formula, all.get(), 0);
        // Only the type part of the field's identity changes: the base name is read back and set
        // again with the target type, after all values are in the new form.
        unsigned char base[256];
        if (!VDBGetFieldBaseNameOf(table, colourField, base) ||
            !VDBSetFieldNameAndKindOf(table, colourField, base, targetType))
            tvrk::ThrowStatus(-50, "the converted field cannot be renamed for its new kind");
        table->Flush();
        return 0;
    });
    return converted != 0 ? converted : VDBSortRecordsByCode(out, table, nullptr);
}

// ---- field conversions -----------------------------------------------------------------

namespace {

enum class Change { Depth, Toggle };

// Checks the field and the request before touching the table, then creates "TMP", copies record by
// record, and finally renames the new field and drops the old. A failure while copying drops the
// new field instead.
int16_t ReplaceField(const VDBTableRef& table, uint16_t index, Change change, int32_t depth)
{
    if (!table)
        return -50;
    const int32_t oldType = VDBGetFieldType(table, index);
    const int32_t space = VDBFieldSpaceIndex(oldType);
    const int32_t oldDepth = ColorFieldTypeBitDepth(oldType);
    const bool gradient = GradientTypeSpaceIndex(oldType) >= 0;
    if (space < 0)
        return -50;
    int32_t newType = 0;
    if (change == Change::Depth) {
        if (depth != 8 && depth != 16 && depth != 32)
            return -50;
        if (depth == oldDepth)
            return 0;
        newType = gradient ? GradientTypeCode(space, depth) : ColorTypeCode(space, depth);
    } else {
        newType = gradient ? GradientToColorType(oldType) : ColorToGradientType(oldType);
    }
    unsigned char base[256];
    if (!VDBGetFieldBaseName(table, index, base))
        return -50;
    const VDBFieldRef old = VDBGetFieldAt(table, index);
    // Bit 2 stands for nullable and bit 4 for indexed, so a field that is both gives 6. The new
    // field needs the same nullability, because records without a value are skipped and stay null.
    const uint16_t flags =
        static_cast<uint16_t>((old->get_Nullable() ? 2 : 0) | (old->get_Indexed() ? 4 : 0));
    // Flat gradients are made at the library's depth.
    const int32_t libraryDepth = VDBLibraryBitDepth(table);
    // The answer is not looked at here; whether the field exists is decided by the name lookup
    // below, which ends in -21 when it is missing.
    VDBCreateField(table, "TMP", newType, flags, 0);
    const uint16_t from = VDBFindFieldByName(table, base, false);
    const uint16_t to = VDBFindFieldByName(table, reinterpret_cast<const unsigned char*>("\x03TMP"), false);
    if (from == 0 || to == 0)
        return -21;
    const VDBFieldRef fresh = VDBGetFieldAt(table, to);
    int16_t result = 0;
    try {
        const auto all = table->SelectAllRecords();
        const auto it = all->get_Iterator();
        // The test of result ends the walk at the first value that fails, since the new field will
        // be dropped anyway.
        for (fbl::REC_ID id = it->First(); id != 0 && result == 0; id = it->Next()) {
            if (!table->put_RecID(id))
                continue;
            // A record without a value keeps none.
            if (old->get_IsNull())
                continue;
            if (!gradient) {
                NColor colour;
                if (!VDBReadColor(table, from, colour)) {
                    result = 237;
                } else if (change == Change::Depth) {
                    result = VDBWriteColor(table, to, kVDBModeCurrentRecord, colour) ? 0 : 236;
                } else {
                    // A single colour becomes a ramp with the same colour at both ends, levels 0
                    // and 255.
                    NGradient flat(256, colour, true, nullptr);
                    flat.SetColorAt(0, colour, 0);
                    flat.SetColorAt(255, colour, 0);
                    flat.SetBits(libraryDepth);
                    result = VDBWriteGradient(table, to, kVDBModeCurrentRecord, flat) ? 0 : 236;
                }
            } else {
                NGradient g(256, kSpaceRGB, false, nullptr);
                if (!VDBReadGradient(table, from, g)) {
                    result = 237;
                } else if (change == Change::Depth) {
                    result = VDBWriteGradient(table, to, kVDBModeCurrentRecord, g) ? 0 : 236;
                } else {
                    // Only level 0 survives: a ramp from red to blue becomes red, and toggling
                    // back gives a flat red ramp, not the earlier one.
                    result = VDBWriteColor(table, to, kVDBModeCurrentRecord, g.GetColorAt(0)) ? 0 : 236;
                }
            }
            // A record is saved only when its value was converted; a failed one is left unsaved.
            if (result == 0)
                table->UpdateRecord();
        }
    } catch (const fbl::xException&) {
        // A code set before the exception is kept, and an exception without one counts as a value
        // that could not be written.
        result = result != 0 ? result : 236;
    }
    if (result != 0) {
        // Two fields of one base name would make every lookup by name ambiguous: the
        // half-filled new field goes, the old one keeps every value.
        try {
            // An error while dropping is swallowed, so the caller still receives the code of the
            // copy that failed.
            table->DropField(fresh);
            table->Flush();
        } catch (const fbl::xException&) {
        }
        return result;
    }
    unsigned char name[256];
    // A toggled field changes "Color" to "Gradient" in its name or the reverse. When the name
    // cannot be swapped, it keeps the old base name. Two fields can then share one base name until
    // the drop, which is why the drop goes by field reference and not by name.
    if (change == Change::Toggle && SwapColorGradientName(base, name))
        VDBSetFieldNameAndKindOf(table, fresh, name, newType);
    else
        VDBSetFieldNameAndKindOf(table, fresh, base, newType);
    table->DropField(old);
    table->Flush();
    return 0;
}

} // namespace

int16_t VDBChangeFieldDepth(const VDBTableRef& table, uint16_t index, int32_t depth)
{
    // ReplaceField catches kit errors only while copying and cleaning up. Those from creating,
    // renaming or dropping a field in its other steps arrive here and become the result code.
    try {
        return ReplaceField(table, index, Change::Depth, depth);
    } catch (const fbl::xException& e) {
        return static_cast<int16_t>(e.get_ErrorCode());
    }
}

int16_t VDBToggleColorGradientField(const VDBTableRef& table, uint16_t index)
{
    try {
        // The depth argument is not read for a toggle, so 0 is only a filler.
        return ReplaceField(table, index, Change::Toggle, 0);
    } catch (const fbl::xException& e) {
        return static_cast<int16_t>(e.get_ErrorCode());
    }
}
