#pragma once
// The order of a colour library's records ("__Code"), and whole-field changes: the
// highest code, record sets sorted by a field or by code, renumbering 1, 2, 3 ... in a
// sorted order, sorting colours by lightness, hue, saturation or darkness, converting
// a colour field to another space and profile, and changing a colour field's depth or
// its form (colour or gradient) through a new field that replaces it.
//
// Result codes: 0, a kit error's code, an integer raised inside, or -108; an output set
// is released first and stays null after an error.

#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>

using VDBArraySetRef = fbl::smart_ptr<fbl::ArraySet>;

// The highest "__Code" of the table, 0 for an empty table or one without that field.
// Never fails: an error ends the scan with the highest value found so far.
uint32_t VDBGetMaxCode(const VDBTableRef& table);
// The set (all records when null) in ascending order of the field.
int16_t VDBSortRecords(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& field,
                       const fbl::Set* set);
int16_t VDBSortRecordsByCode(VDBArraySetRef& out, const VDBTableRef& table, const fbl::Set* set);
// Sorts all records by the field ("__Code" when null) and writes the codes 1, 2, 3 ...
// in that order; -50 when the table has no "__Code" field to sort by.
int16_t VDBRenumberCodes(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& field);
// Rewrites "__Code" in the colour order of the mode (1 lightness, 2 colour, 3
// saturation, 4 darkness; any other mode only closes gaps in the numbering).
int16_t VDBSortColors(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& colourField,
                      uint8_t mode);
// Converts every value of the colour field to the target type's space and the target
// profile, renames the field to the target's kind code and answers all records by code.
int16_t VDBConvertColorField(VDBArraySetRef& out, const VDBTableRef& table, const VDBFieldRef& colourField,
                             int32_t targetType, const char* sourceProfile, const char* targetProfile,
                             int16_t intent, int8_t blackPoint);

// Field conversions. 0 (also when the field already has the depth), -50 for a field
// that is not a colour or gradient field or a depth other than 8, 16 and 32, -21 when
// the old or the new field cannot be found again, 236 when a value could not be
// written, 237 when one could not be read. After an error the old field is as it was
// and the new field is dropped; a null value stays null.
int16_t VDBChangeFieldDepth(const VDBTableRef& table, uint16_t index, int32_t depth);
// A colour field becomes a gradient field of its space and depth (flat gradients), a
// gradient field a colour field (the colour at level 0); "Color" and "Gradient" swap
// in the base name.
int16_t VDBToggleColorGradientField(const VDBTableRef& table, uint16_t index);
