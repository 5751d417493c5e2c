/*
 * Reads, writes and converts typed values held in a Cell, where fixed-width types live in num and
 * text or binary in bytes. The As functions turn a cell into an integer, a double or text, and the
 * Set functions store one of these in whatever type the cell has, then clear isNull. I_Value is a
 * handle on a shared Cell: its getters go through the As functions, and its writers first pass
 * CheckWritable and then mostly use the Set functions. ConvertCell joins the two halves, choosing
 * the route that loses least between two types. The As functions don't look at isNull, so callers
 * must test it themselves.
 */
#include "platform/dbkit/Internal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace fbl {

namespace {

// Copying with memcpy lets num be a plain byte array: no alignment is needed and no aliasing rule
// is broken. T must match the width of the cell's type.
template <class T> T Load(const Cell& c)
{
    T v;
    std::memcpy(&v, c.num, sizeof v);
    return v;
}

template <class T> void Put(Cell& c, T v)
{
    std::memcpy(c.num, &v, sizeof v);
}

bool IsFloating(VALUE_TYPE t)
{
    return t == kTypeFloat || t == kTypeDouble;
}

bool IsSigned(VALUE_TYPE t)
{
    return t == kTypeShort || t == kTypeLong || t == kTypeLLong;
}

// The value as a 64-bit integer (floating values truncate, saturating at the limits).
int64_t AsInt(const Cell& c)
{
    switch (c.type) {
    case kTypeBoolean:
    case kTypeByte:
        return c.num[0];
    case kTypeShort:
        return Load<int16_t>(c);
    case kTypeUShort:
        return Load<uint16_t>(c);
    case kTypeLong:
        return Load<int32_t>(c);
    case kTypeULong:
    case kTypeDate:
    case kTypeTime:
        return Load<uint32_t>(c);
    // Both 64-bit types share the signed load, so an unsigned value above INT64_MAX comes out
    // negative with its bits intact. Casting back to uint64_t restores it, which get_ULLong relies
    // on.
    case kTypeLLong:
    case kTypeULLong:
        return Load<int64_t>(c);
    case kTypeFloat:
    case kTypeDouble: {
        const double d = c.type == kTypeFloat ? Load<float>(c) : Load<double>(c);
        // NaN and out-of-range values are dealt with before the cast, which would be undefined for
        // them. The bound is 2^63 as a double.
        if (std::isnan(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return INT64_MAX;
        if (d <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    case kTypeString:
        return String::FromUtf8(c.bytes).parseInt();
    default:
        return 0;
    }
}

double AsDouble(const Cell& c)
{
    if (c.type == kTypeFloat)
        return Load<float>(c);
    if (c.type == kTypeDouble)
        return Load<double>(c);
    // Must not fall through to AsInt, which would turn 18446744073709551615 into -1.
    if (c.type == kTypeULLong)
        return static_cast<double>(Load<uint64_t>(c));
    if (c.type == kTypeString) {
        double d = 0;
        // Reads the longest leading number, so "1.5x" gives 1.5. Where nothing can be parsed, d
        // keeps its 0.
        std::from_chars(c.bytes.data(), c.bytes.data() + c.bytes.size(), d);
        return d;
    }
    return static_cast<double>(AsInt(c));
}

std::string AsText(const Cell& c)
{
    switch (c.type) {
    case kTypeString:
    case kTypeFixedBinary:
    case kTypeBLOB:
        return c.bytes;
    case kTypeDate:
        return PackedDateText(Load<uint32_t>(c));
    case kTypeTime:
        return PackedTimeText(Load<uint32_t>(c));
    case kTypeULLong:
        return std::to_string(Load<uint64_t>(c));
    case kTypeFloat:
    case kTypeDouble: {
        char text[64];
        // Without a precision, to_chars writes the shortest text that reads back to the same
        // value. Float is formatted as float for that reason: 0.1f gives "0.1", whereas widened to
        // double it would give 0.10000000149011612.
        const auto end = c.type == kTypeFloat ? std::to_chars(text, text + sizeof text, Load<float>(c)).ptr
                                              : std::to_chars(text, text + sizeof text, Load<double>(c)).ptr;
        return std::string(text, end);
    }
    default:
        return std::to_string(AsInt(c));
    }
}

// Stores an integer by keeping the low bits that fit the cell's type, with no range check: 300 in
// a Byte cell becomes 44, and -1 in a UShort cell becomes 65535. Date and Time take the number as
// their packed form. Binary types throw before the cell is touched.
void SetInt(Cell& c, int64_t v)
{
    switch (c.type) {
    case kTypeBoolean:
        c.num[0] = v != 0;
        break;
    case kTypeByte:
        c.num[0] = static_cast<uint8_t>(v);
        break;
    case kTypeShort:
    case kTypeUShort:
        Put(c, static_cast<uint16_t>(v));
        break;
    case kTypeLong:
    case kTypeULong:
    case kTypeDate:
    case kTypeTime:
        Put(c, static_cast<uint32_t>(v));
        break;
    case kTypeLLong:
    case kTypeULLong:
        Put(c, v);
        break;
    case kTypeFloat:
        Put(c, static_cast<float>(v));
        break;
    case kTypeDouble:
        Put(c, static_cast<double>(v));
        break;
    case kTypeString:
        c.bytes = CutText(std::to_string(v), c.maxLen);
        break;
    default:
        throw xException(kErrBadValue, "a number cannot be a binary value");
    }
    c.isNull = false;
}

void SetDouble(Cell& c, double v)
{
    if (c.type == kTypeFloat)
        Put(c, static_cast<float>(v));
    else if (c.type == kTypeDouble)
        Put(c, v);
    else if (c.type == kTypeString) {
        char text[64];
        c.bytes = CutText(std::string(text, std::to_chars(text, text + sizeof text, v).ptr), c.maxLen);
    } else if (IsBinaryType(c.type))
        throw xException(kErrBadValue, "a number cannot be a binary value");
    else if (std::isnan(v))
        SetInt(c, 0);
    else if (c.type == kTypeULLong && v >= 9.2233720368547758e18)
        Put(c, v >= 1.8446744073709552e19 ? UINT64_MAX : static_cast<uint64_t>(v));
    else
        SetInt(c, v >= 9.2233720368547758e18
                      ? INT64_MAX
                      : (v <= -9.2233720368547758e18 ? INT64_MIN : static_cast<int64_t>(v)));
    c.isNull = false;
}

// Stores raw bytes in the cell's own layout, without parsing them. Fixed-width types expect the
// host's byte order, as Load and Put use.
void SetBytes(Cell& c, const char* data, size_t size)
{
    if (c.type == kTypeFixedBinary) {
        // Filling with zeros first pads short input: 3 bytes with a maxLen of 5 end in two zeros.
        // Longer input is cut at maxLen.
        c.bytes.assign(c.maxLen, '\0');
        std::memcpy(c.bytes.data(), data, std::min<size_t>(size, c.maxLen));
    } else if (c.type == kTypeString) {
        c.bytes = CutText(std::string_view(data, size), c.maxLen);
    } else if (c.type == kTypeBLOB) {
        c.bytes.assign(data, size);
    } else {
        // Cleared first so that input shorter than the type leaves no bytes of the old value
        // behind.
        std::memset(c.num, 0, sizeof c.num);
        std::memcpy(c.num, data, std::min(size, TypeWidth(c.type)));
        // Keeps a Boolean at 0 or 1, whatever byte came in.
        if (c.type == kTypeBoolean)
            c.num[0] = c.num[0] != 0;
    }
    c.isNull = false;
}

// Parses text strictly for numeric cells: the whole text must be a number, so "12abc" throws here
// although AsInt reads 12 from it. A failed number parse throws before the cell changes.
void SetText(Cell& c, const std::string& text)
{
    switch (c.type) {
    case kTypeString:
    case kTypeFixedBinary:
    case kTypeBLOB:
        SetBytes(c, text.data(), text.size());
        return;
    case kTypeDate:
        Put(c, ParseDateText(text));
        break;
    case kTypeTime:
        Put(c, ParseTimeText(text));
        break;
    case kTypeFloat:
    case kTypeDouble: {
        double d = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec != std::errc() || end != text.data() + text.size())
            throw xException(kErrBadValue, "not a decimal number: " + text);
        SetDouble(c, d);
        break;
    }
    default: {
        const char* first = text.data();
        const char* last = first + text.size();
        // from_chars doesn't accept a leading plus sign.
        if (first != last && *first == '+')
            ++first;
        std::from_chars_result r{};
        // Types that aren't signed try the unsigned parse first, so that ULLong can take values
        // above INT64_MAX. A minus sign makes that parse fail, and the signed one below takes
        // over: "-1" in a ULLong cell is stored as 18446744073709551615.
        if (c.type == kTypeULLong || !IsSigned(c.type)) {
            uint64_t u = 0;
            r = std::from_chars(first, last, u);
            if (r.ec == std::errc() && r.ptr == last) {
                c.type == kTypeULLong ? Put(c, u) : SetInt(c, static_cast<int64_t>(u));
                break;
            }
        }
        int64_t s = 0;
        r = std::from_chars(first, last, s);
        if (r.ec != std::errc() || r.ptr != last)
            throw xException(kErrBadValue, "not a decimal integer: " + text);
        SetInt(c, s);
        break;
    }
    }
    c.isNull = false;
}

} // namespace

// The cell is shared, so a write through one I_Value shows in each other holder of the same cell.
// The writable flag belongs to the handle, not to the cell.
I_Value::I_Value(std::shared_ptr<Cell> cell, bool writable) : m_cell(std::move(cell)), m_writable(writable) {}

I_Value::~I_Value() = default;

void I_Value::CheckWritable() const
{
    if (!m_writable)
        throw xException(kErrReadOnly, "this value was handed out for reading");
}

VALUE_TYPE I_Value::get_Type() const
{
    return m_cell->type;
}

bool I_Value::get_IsNull() const
{
    return m_cell->isNull;
}

void I_Value::put_IsNull(bool isNull)
{
    CheckWritable();
    // Clearing the flag with false leaves the stored value as it is; no new value is set.
    if (isNull)
        m_cell->Clear();
    else
        m_cell->isNull = false;
}

bool I_Value::get_Boolean() const
{
    // Floating cells are compared as doubles because AsInt would truncate 0.5 to 0 and answer
    // false.
    return IsFloating(m_cell->type) ? AsDouble(*m_cell) != 0 : AsInt(*m_cell) != 0;
}
uint8_t I_Value::get_Byte() const
{
    // This and the other narrowing getters keep the low bits: 300 reads as 44, and -1 as 255.
    return static_cast<uint8_t>(AsInt(*m_cell));
}
int16_t I_Value::get_Short() const
{
    return static_cast<int16_t>(AsInt(*m_cell));
}
uint16_t I_Value::get_UShort() const
{
    return static_cast<uint16_t>(AsInt(*m_cell));
}
int32_t I_Value::get_Long() const
{
    return static_cast<int32_t>(AsInt(*m_cell));
}
uint32_t I_Value::get_ULong() const
{
    return static_cast<uint32_t>(AsInt(*m_cell));
}
int64_t I_Value::get_LLong() const
{
    return AsInt(*m_cell);
}
uint64_t I_Value::get_ULLong() const
{
    if (IsFloating(m_cell->type)) {
        const double d = AsDouble(*m_cell);
        // Floating cells bypass AsInt, which would stop at INT64_MAX. Negative values give 0, and
        // so does NaN, since it fails both comparisons.
        return d >= 1.8446744073709552e19 ? UINT64_MAX : (d >= 0 ? static_cast<uint64_t>(d) : 0);
    }
    return static_cast<uint64_t>(AsInt(*m_cell));
}
float I_Value::get_Float() const
{
    return static_cast<float>(AsDouble(*m_cell));
}
double I_Value::get_Double() const
{
    return AsDouble(*m_cell);
}
String I_Value::get_String() const
{
    return String::FromUtf8(AsText(*m_cell));
}

void I_Value::put_Boolean(bool v)
{
    CheckWritable();
    SetInt(*m_cell, v ? 1 : 0);
}
void I_Value::put_Byte(uint8_t v)
{
    CheckWritable();
    SetInt(*m_cell, v);
}
void I_Value::put_Short(int16_t v)
{
    CheckWritable();
    SetInt(*m_cell, v);
}
void I_Value::put_UShort(uint16_t v)
{
    CheckWritable();
    SetInt(*m_cell, v);
}
void I_Value::put_Long(int32_t v)
{
    CheckWritable();
    SetInt(*m_cell, v);
}
void I_Value::put_ULong(uint32_t v)
{
    CheckWritable();
    SetInt(*m_cell, v);
}
void I_Value::put_LLong(int64_t v)
{
    CheckWritable();
    SetInt(*m_cell, v);
}
void I_Value::put_ULLong(uint64_t v)
{
    CheckWritable();
    // Unsigned, floating and text cells are handled apart because SetInt takes a signed number and
    // would see values above INT64_MAX as negative. For the remaining integer types only the low
    // bits matter, so the cast does no harm.
    if (m_cell->type == kTypeULLong) {
        Put(*m_cell, v);
        m_cell->isNull = false;
    } else if (IsFloating(m_cell->type)) {
        SetDouble(*m_cell, static_cast<double>(v));
    } else if (m_cell->type == kTypeString) {
        SetBytes(*m_cell, std::to_string(v).data(), std::to_string(v).size());
    } else {
        SetInt(*m_cell, static_cast<int64_t>(v));
    }
}
void I_Value::put_Float(float v)
{
    CheckWritable();
    SetDouble(*m_cell, v);
}
void I_Value::put_Double(double v)
{
    CheckWritable();
    SetDouble(*m_cell, v);
}
void I_Value::put_String(const String& v)
{
    CheckWritable();
    SetText(*m_cell, v.toUtf8());
}

const unsigned char* I_Value::begin() const
{
    // A nonzero width means the value lives in num; zero means it lives in bytes. The pointer
    // leads into the cell itself and covers get_ByteLength bytes, and a later write to a text or
    // binary cell may move them.
    if (TypeWidth(m_cell->type) != 0)
        return m_cell->num;
    return reinterpret_cast<const unsigned char*>(m_cell->bytes.data());
}

// Writing through this pointer doesn't clear isNull; a null cell stays null until
// put_IsNull(false) or another put is called.
unsigned char* I_Value::begin_writable()
{
    CheckWritable();
    if (TypeWidth(m_cell->type) != 0)
        return m_cell->num;
    return reinterpret_cast<unsigned char*>(m_cell->bytes.data());
}

size_t I_Value::get_ByteLength() const
{
    const size_t width = TypeWidth(m_cell->type);
    return width != 0 ? width : m_cell->bytes.size();
}

size_t I_Value::CopyToIndirect(void* to, size_t capacity) const
{
    const size_t n = std::min(capacity, get_ByteLength());
    // memcpy needs valid pointers even for zero bytes, so the guard lets a caller pass null with a
    // capacity of 0.
    if (n != 0)
        std::memcpy(to, begin(), n);
    return n;
}

void I_Value::put_Data(const void* first, const void* last)
{
    CheckWritable();
    const auto* a = static_cast<const char*>(first);
    const auto* b = static_cast<const char*>(last);
    // The range is half-open: equal non-null pointers store an empty value, which is not the same
    // as null.
    if (a == nullptr || b < a)
        throw xException(kErrBadArgument, "put_Data needs a byte range");
    SetBytes(*m_cell, a, static_cast<size_t>(b - a));
}

smart_ptr<I_Value> I_Value::Clone() const
{
    // Copies the cell itself, so the clone is independent of the source and writable even when the
    // source is read-only.
    return make_counted<I_Value>(std::make_shared<Cell>(*m_cell), true);
}

} // namespace fbl

namespace fbl {

// Builds a new cell of the given type and leaves the source alone. A null source gives a null cell
// of the new type. Conversions that end in SetText can throw when the text doesn't parse.
Cell ConvertCell(const Cell& from, VALUE_TYPE type, uint32_t maxLen)
{
    Cell c;
    c.type = type;
    c.maxLen = maxLen;
    c.Clear();
    if (from.isNull)
        return c;
    // No conversion is needed here, but SetBytes still applies the new maxLen, so a value may be
    // cut or padded.
    if (from.type == type || (IsBinaryType(from.type) && IsBinaryType(type)))
        SetBytes(c, TypeWidth(from.type) ? reinterpret_cast<const char*>(from.num) : from.bytes.data(),
                 TypeWidth(from.type) ? TypeWidth(from.type) : from.bytes.size());
    else if (IsFloating(from.type) && TypeWidth(type) != 0)
        SetDouble(c, AsDouble(from));
    else if (TypeWidth(from.type) != 0 && TypeWidth(type) != 0 && from.type != kTypeDate &&
             from.type != kTypeTime)
        from.type == kTypeULLong&& IsFloating(type) ? SetDouble(c, AsDouble(from)) : SetInt(c, AsInt(from));
    else
        SetText(c, AsText(from));
    return c;
}

} // namespace fbl
