/*
 * Turns typed text into a value of a field's own type and has the kit find the matching records,
 * rewrites ink-level text between levels and percentages, and runs formulas over a set of records.
 * A search strips the byte order mark, parses or normalises the text by field type, fills a clone
 * of the field's value and passes it to FindValue. Both walks share one template, which moves the
 * table's current record as it goes, so a caller that needs its old position must save it first.
 * Kit exceptions raised in a search or a walk are caught here.
 */
#include "plugins/colorations/library/VDBSearch.h"

#include "libs/utilities/NString.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBInkLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kMark = "\xEF\xBB\xBF";

std::string Nfc(const std::string& utf8)
{
    NString text(utf8, NString::kEncodingUTF8);
    text.Normalize(2);
    return text.GetStdString();
}

// Drops the mark only at the very start, so text from ConvertInkLevelText, which puts one there,
// and typed text are compared in the same form.
std::string WithoutMark(std::string text)
{
    if (text.rfind(kMark, 0) == 0)
        text.erase(0, 3);
    return text;
}

// The text without its thousands separators.
std::string Digits(std::string_view text)
{
    std::string kept;
    for (const char c : text)
        if (c != ',')
            kept += c;
    return kept;
}

// Decimal integers and floats as the search box reads them: 0 when the text is no
// number, so "abc" looks for the records holding 0.
long long IntegerOf(const std::string& text)
{
    // "1,234" gives 1234 and "12abc" gives 12, since strtoll stops at the first character that
    // does not fit.
    const std::string kept = Digits(text);
    char* end = nullptr;
    const long long v = std::strtoll(kept.c_str(), &end, 10);
    return end == kept.c_str() ? 0 : v;
}

unsigned long long UnsignedOf(const std::string& text)
{
    const std::string kept = Digits(text);
    // strtoull accepts a minus sign and wraps the result, so "-1" would search for
    // 18446744073709551615; text with a minus counts as 0 instead.
    if (kept.find('-') != std::string::npos)
        return 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(kept.c_str(), &end, 10);
    return end == kept.c_str() ? 0 : v;
}

double DoubleOf(const std::string& text)
{
    const std::string kept = Digits(text);
    char* end = nullptr;
    const double v = std::strtod(kept.c_str(), &end);
    // strtod also reads "inf" and "nan" and overflows on "1e999"; these become 0, so the result is
    // finite.
    return end == kept.c_str() || !std::isfinite(v) ? 0.0 : v;
}

// A level written as a percentage with two decimals at most, trailing zeros dropped.
std::string PercentOf(long long level)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(level) * 100.0 / 255.0);
    std::string s = text;
    // The format guarantees a decimal point, where the stripping of zeros stops: level 255 gives
    // "100.00", then "100." and "100", while 128 gives "50.20" and "50.2".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s + "%";
}

// The text must hold a "%", as erasing at a failed find would throw; ConvertInkLevelText checks
// for it first. "50%" gives 127.5 and so "128".
std::string LevelOfPercent(std::string level)
{
    level.erase(level.find('%'), 1);
    const double p = std::strtod(level.c_str(), nullptr);
    const double v = std::round(p * 255.0 / 100.0);
    // Clamping comes before the cast because converting a double outside the range of long long is
    // undefined.
    return std::to_string(std::isfinite(v) ? static_cast<long long>(std::clamp(v, -1e15, 1e15)) : 0);
}

} // namespace

void ConvertInkLevelText(std::string& out, const char* text, int32_t direction, char separator)
{
    const std::string normal = NormalizeInkLevelText(text, '|');
    std::string joined;
    bool first = true;
    size_t pos = 0;
    // The test is <= so that an empty normalised text still makes one pass; its empty item is
    // dropped, leaving only the mark. For the last item bar becomes the size, and pos then passes
    // it and ends the loop.
    while (pos <= normal.size()) {
        size_t bar = normal.find('|', pos);
        if (bar == std::string::npos)
            bar = normal.size();
        const std::string item = normal.substr(pos, bar - pos);
        pos = bar + 1;
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = item.substr(0, equals);
        std::string level = item.substr(equals + 1);
        const bool percent = level.find('%') != std::string::npos;
        // Items already in the wanted form pass through unchanged, so mixed text comes out
        // uniform.
        if (direction == 0 && percent)
            level = LevelOfPercent(level);
        else if (direction == 1 && !percent)
            level = PercentOf(std::strtoll(level.c_str(), nullptr, 10));
        if (!first)
            joined += separator;
        first = false;
        joined += name + "=" + level;
    }
    out = kMark + joined;
}

fbl::smart_ptr<fbl::BitSet> VDBSelectByFieldValue(const VDBTableRef& table, uint16_t index, const char* text,
                                                  bool partial)
{
    try {
        const VDBFieldRef field = VDBGetFieldAt(table, index);
        if (!field || text == nullptr)
            return nullptr;
        const int32_t type = VDBFieldTypeOf(field);
        std::string utf8;
        if (type == kFieldTypeInkLevels) {
            // Length-prefixed: the converted form is what the field's texts are
            // compared with.
            std::string converted;
            const std::string given = NString(reinterpret_cast<const unsigned char*>(text)).GetUtf8();
            // With partial the items are joined by "%", the wildcard of the LIKE comparison below:
            // the items Cyan=50% and Black=10% become "Cyan=128%Black=26", which also matches
            // records with other inks between the two.
            ConvertInkLevelText(converted, given.c_str(), 0, partial ? '%' : '|');
            utf8 = Nfc(WithoutMark(converted));
        } else {
            utf8 = WithoutMark(NString(text).GetUtf8());
        }
        // A clone of the field's value, so that the search value has the field's type.
        const fbl::smart_ptr<fbl::I_Value> value = field->get_Value(fbl::forRead)->Clone();
        switch (type) {
        case 2:
            value->put_Boolean(IntegerOf(utf8) != 0);
            return field->FindValue(*value);
        case 3:
            value->put_Byte(static_cast<uint8_t>(IntegerOf(utf8)));
            return field->FindValue(*value);
        case 4:
            value->put_Short(static_cast<int16_t>(IntegerOf(utf8)));
            return field->FindValue(*value);
        case 5:
            value->put_UShort(static_cast<uint16_t>(IntegerOf(utf8)));
            return field->FindValue(*value);
        case 8:
            value->put_Long(static_cast<int32_t>(IntegerOf(utf8)));
            return field->FindValue(*value);
        case 9:
            value->put_ULong(static_cast<uint32_t>(IntegerOf(utf8)));
            return field->FindValue(*value);
        case 11:
            // IntegerOf stops at 2^63 - 1, so the unsigned 64-bit type has its own parser.
            value->put_ULLong(UnsignedOf(utf8));
            return field->FindValue(*value);
        case 12:
            value->put_Float(static_cast<float>(DoubleOf(utf8)));
            return field->FindValue(*value);
        case 13:
            value->put_Double(DoubleOf(utf8));
            return field->FindValue(*value);
        case 16:
        case 17:
            value->put_String(fbl::String::FromUtf8(utf8));
            return field->FindValue(*value);
        case 21:
            value->put_Data(utf8.data(), utf8.data() + utf8.size());
            return field->FindValue(*value);
        case 19:
        case kFieldTypeInkLevels: {
            // Ink-level text was already normalised when it was converted; type 19 is normalised
            // only here.
            std::string pattern = type == 19 ? Nfc(utf8) : utf8;
            if (partial) {
                // The added wildcards let the text stand anywhere: "red" becomes "%red%". Without
                // partial the same LIKE comparison runs with no wildcards added.
                pattern = "%" + pattern + "%";
                if (auto local = fbl::QueryInterface<fbl::I_Localizable>(field)) {
                    // Locale and collation are set on the field, not on the value, and must be in
                    // place before FindValue runs.
                    local->put_LocaleName(fbl::String("en_EN"));
                    local->put_CollationAttribute(5);
                }
            }
            value->put_String(fbl::String::FromUtf8(pattern));
            return field->FindValue(*value, fbl::kCompareLike);
        }
        default:
            return nullptr;
        }
    } catch (const fbl::xException&) {
        return nullptr;
    }
}

namespace {

// Bytes chooses const or writable access to the value, and store whether the record is written
// back; the two must agree, as they do in both callers below.
template <class Formula, class Bytes>
void Walk(const VDBFieldRef& field, Formula& formula, const fbl::Set* set, bool store)
{
    try {
        // Thrown inside the function's own try, so a missing field, set or table ends the walk
        // silently before a record is touched.
        if (!field || set == nullptr)
            throw fbl::xException(-108, "no field or set");
        const fbl::smart_ptr<fbl::I_Table> table = field->get_Table();
        if (!table)
            throw fbl::xException(-108, "no table");
        const fbl::VALUE_TYPE kitType = field->get_Type();
        const bool bytes = kitType != fbl::kTypeBLOB && kitType != 24 && kitType != 25;
        const fbl::smart_ptr<fbl::SetIterator> it = set->get_Iterator();
        for (fbl::REC_ID id = it->First(); id != 0; id = it->Next()) {
            // An id that the table cannot make current is skipped, and the walk goes on.
            if (!table->put_RecID(id))
                continue;
            // Read before the value is fetched for update, so the formula gets the null state from
            // before its own change.
            const bool isNull = field->get_IsNull();
            Bytes pointer = nullptr;
            // Holds the value while the formula works through the pointer into it.
            fbl::smart_ptr<fbl::I_Value> value;
            if (bytes) {
                value = field->get_Value(store ? fbl::forUpdate : fbl::forRead);
                if constexpr (std::is_const_v<std::remove_pointer_t<Bytes>>)
                    pointer = value->begin();
                else
                    pointer = value->begin_writable();
            }
            // The result of Evaluate is ignored: returning false neither ends the walk nor
            // prevents the store.
            formula.Evaluate(id, pointer, isNull);
            if (store)
                table->UpdateRecord();
        }
    } catch (const fbl::xException&) {
        // The walk ends at the record that failed.
    }
}

} // namespace

void VDBApplyFormulaToSet(const VDBFieldRef& field, FBL_Formula& formula, const fbl::Set* set, int32_t)
{
    Walk<FBL_Formula, unsigned char*>(field, formula, set, true);
}

void VDBVisitSetForFormula(const VDBFieldRef& field, FBL_ConstFormula& formula, const fbl::Set* set, int32_t)
{
    Walk<FBL_ConstFormula, const unsigned char*>(field, formula, set, false);
}
