#pragma once
// Finding records by the value of one field, ink-level text in its searched form, and
// the two walks that run a formula over a set of records (VDBFormulas.h has the
// formulas).

#include "platform/dbkit/Kit.h"
#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>
#include <string>

// A formula that only reads: run by VDBVisitSetForFormula, which stores nothing.
class FBL_ConstFormula
{
public:
    virtual ~FBL_ConstFormula() = default;
    // The current record's value bytes of the walked field (null for BLOB fields, whose
    // value the formula reads through the field) and whether the value is null.
    virtual bool Evaluate(fbl::REC_ID id, const unsigned char* value, bool isNull) = 0;
};

// A formula that may change the value bytes in place: run by VDBApplyFormulaToSet,
// which stores the record after every call.
class FBL_Formula
{
public:
    virtual ~FBL_Formula() = default;
    virtual bool Evaluate(fbl::REC_ID id, unsigned char* value, bool isNull) = 0;
};

// The records whose value of the field matches the text, or null (a missing field, a
// kind that is not searched: colours, gradients, binary BLOBs; a failing kit call).
// Numbers are read as decimals with "," as thousands separator (0 when the text is no
// number); texts are compared without case, and with partial the records whose text
// contains the searched text. For ink-level fields (92) text is length-prefixed and
// compared in its converted form (levels 0 to 255). The text is handed to the kit as a
// value, never as part of a query.
fbl::smart_ptr<fbl::BitSet> VDBSelectByFieldValue(const VDBTableRef& table, uint16_t index, const char* text,
                                                  bool partial);

// Rewrites ink-level text item by item (items split at "|" after normalising, an item
// without "=" dropped): direction 0 turns percentages into levels (p x 255 / 100,
// halves away from zero), direction 1 turns levels into percentages with at most two
// decimals ("Cyan=128" gives "Cyan=50.2%"). Items are joined with separator; the
// result begins with EF BB BF.
void ConvertInkLevelText(std::string& out, const char* text, int32_t direction, char separator);

// For every record of the set (ascending ids), makes it current and calls the formula
// with the field's value bytes; the applying walk stores each record after the call.
// Without field, table or set nothing happens; a kit error ends the walk at that record.
void VDBApplyFormulaToSet(const VDBFieldRef& field, FBL_Formula& formula, const fbl::Set* set,
                          int32_t option);
void VDBVisitSetForFormula(const VDBFieldRef& field, FBL_ConstFormula& formula, const fbl::Set* set,
                           int32_t option);
