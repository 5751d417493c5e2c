/*
 * Creates, finds, names, reads and writes the fields of a library table through the database kit,
 * using plain byte buffers on the caller's side. A field's type comes from the kind code in its
 * name, or else from the kit type, and that type chooses the buffer form in ReadValue and
 * WriteValue. Colour and gradient codes pass a further check that the field is stored in the
 * matching form. Field indexes start at 1, and 0 means no field. The public read and write
 * functions wrap these two and turn exceptions into 0. Gradients are rebuilt through the colour
 * code before they are written.
 */
#include "plugins/colorations/library/VDBFields.h"

#include "plugins/colorations/library/DatabaseName.h"

#include "libs/utilities/NString.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include <vector>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

// Load and Store copy native integers straight into the buffers, and the colour helpers at the end
// take the low bytes of a 64-bit integer as the kit's bytes; both depend on this byte order.
static_assert(std::endian::native == std::endian::little, "the field buffers are little-endian");

namespace {

using tvrk::base::Utf;

std::string Utf8OfCString(const char* name)
{
    return name ? NString(name).GetUtf8() : std::string();
}

std::string Utf8OfPascal(const unsigned char* name)
{
    return name ? NString(name).GetUtf8() : std::string();
}

// Cuts at the first bar: "Color|RGB16" becomes "Color", and a name without a bar stays as it is.
std::string BaseOf(std::string name)
{
    const size_t bar = name.find('|');
    if (bar != std::string::npos)
        name.erase(bar);
    return name;
}

// Writes a length byte and up to 255 bytes of text, so out needs room for 256. No NUL is added.
void PutPascal(unsigned char* out, const std::string& text)
{
    const size_t n = Utf::Utf8Cut(text, 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

bool HasKindCode(int32_t type)
{
    return type == kFieldTypeInkLevels || (type >= kFieldTypeFirstColor && type <= kFieldTypeLastColor);
}

// The stored form a colour or gradient code needs: the kit type, and the fixed length
// of a fixed-length binary field.
bool StoredFormFits(const fbl::I_Field& field, int32_t type)
{
    // Expects a code from 100 to 141; callers check the range first, because any other code would
    // be judged like a 32-bit colour.
    const int32_t depth = ColorFieldTypeBitDepth(type);
    const bool gradient = GradientTypeSpaceIndex(type) >= 0;
    if (depth == 8)
        return field.get_Type() == (gradient ? fbl::kTypeBLOB : fbl::kTypeULong);
    if (depth == 16 && !gradient)
        return field.get_Type() == fbl::kTypeULLong;
    // What remains is fixed binary: 16 bytes for a 32-bit colour (four floats), 2528 or 4576 for a
    // gradient of 16 or 32 bits.
    const uint32_t size = gradient ? static_cast<uint32_t>(GradientValueSize(type)) : 16u;
    return field.get_Type() == fbl::kTypeFixedBinary && field.get_MaxLength() == size;
}

// The first byte ends up highest: 255, 0, 0, 0 becomes 0xFF000000. PutBigEndian is the exact
// reverse, so a colour survives a write and a read unchanged.
uint64_t BigEndian(const unsigned char* bytes, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i)
        v = v << 8 | bytes[i];
    return v;
}

void PutBigEndian(unsigned char* bytes, uint64_t v, int count)
{
    for (int i = count - 1; i >= 0; --i, v >>= 8)
        bytes[i] = static_cast<unsigned char>(v);
}

template <class T> T Load(const void* buffer)
{
    T v;
    std::memcpy(&v, buffer, sizeof v);
    return v;
}

template <class T> void Store(void* buffer, T v)
{
    std::memcpy(buffer, &v, sizeof v);
}

// A text handed over as bytes with the NString mark rules, read no further than length
// bytes when length is not 0.
std::string TextFromBuffer(const char* bytes, uint32_t length)
{
    // Without a length the text must end in a NUL of its own.
    if (length == 0)
        return NString(bytes).GetUtf8();
    if (length >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        uint32_t units = 0;
        // Stops at a zero unit or when no whole pair is left. With length 7, two units follow the
        // mark and the odd last byte is ignored.
        while (2 + 2 * units + 1 < length && (bytes[2 + 2 * units] != 0 || bytes[3 + 2 * units] != 0))
            ++units;
        return NString(bytes + 2, static_cast<int32_t>(units), NString::kEncodingUTF16LE).GetUtf8();
    }
    // The copy ends at the first NUL or at length, so bytes need not be terminated when a length
    // is given.
    return NString(std::string(bytes, strnlen(bytes, length))).GetUtf8();
}

// Returns 1 when the buffer holds the value and 0 otherwise. The type passed in, not the field's
// own, decides how many bytes are written, so the buffer has to suit that type.
int32_t ReadValue(const VDBTableRef& table, uint16_t index, int32_t type, void* buffer, uint32_t length)
{
    auto field = table ? table->get_Field(index) : nullptr;
    if (!field || buffer == nullptr)
        return 0;
    auto value = field->get_Value();
    auto* out = static_cast<unsigned char*>(buffer);
    switch (type) {
    case 2:
        *out = value->get_Boolean() ? 1 : 0;
        return 1;
    case 3:
        *out = value->get_Byte();
        return 1;
    case 4:
        Store(out, value->get_Short());
        return 1;
    case 5:
        Store(out, value->get_UShort());
        return 1;
    case 8:
        Store(out, value->get_Long());
        return 1;
    case 9:
        Store(out, value->get_ULong());
        return 1;
    case 12:
        Store(out, value->get_Float());
        return 1;
    case 13:
        Store(out, value->get_Double());
        return 1;
    case 16:
    case 17: {
        int32_t a = 0, b = 0, c = 0;
        // Dates and times are read as text and packed from their parts. The parse result is not
        // looked at: text without two separators gives a packed 0 and still counts as read.
        const std::string text = value->get_String().toUtf8();
        type == 16 ? ParseDateText(text.c_str(), a, b, c) : ParseTimeText(text.c_str(), a, b, c);
        Store(out, type == 16 ? PackDate(a, b, c) : PackTime(a, b, c));
        return 1;
    }
    case 19: {
        const std::string text = CopyDatabaseName(value->get_String().toUtf8());
        // Four bytes go to the three-byte UTF-8 mark and the NUL, so a length of 20 leaves 16 for
        // text. With length 0 the buffer must hold the field's maximum length plus 4.
        const uint32_t capacity = length != 0 ? length : field->get_MaxLength() + 4;
        // Empty text is a lone NUL without the mark, and counts as read.
        if (text.empty()) {
            *out = 0;
            return 1;
        }
        if (capacity < 4) {
            *out = 0;
            return 0;
        }
        const size_t n = Utf::Utf8Cut(text, capacity - 4);
        std::memcpy(out, "\xEF\xBB\xBF", 3);
        std::memcpy(out + 3, text.data(), n);
        out[3 + n] = 0;
        // Cut text is left in the buffer, terminated, but reported as 0.
        return n == text.size() ? 1 : 0;
    }
    case kFieldTypeInkLevels:
        // The length argument plays no part here; the buffer needs 256 bytes.
        PutPascal(out, CopyDatabaseName(value->get_String().toUtf8()));
        return 1;
    case 23: {
        auto blob = fbl::QueryInterface<fbl::I_FldBlob>(field);
        if (field->get_Type() != fbl::kTypeBLOB)
            return 0;
        const uint64_t size = blob->get_DataSize();
        // Length is an upper limit, and 0 asks for the whole BLOB, so the buffer must then hold
        // all of the stored data.
        blob->ReadData(out, length != 0 ? std::min<uint64_t>(length, size) : size);
        return 1;
    }
    default:
        break;
    }
    // Past this point raw stored bytes are interpreted, so a field whose name claims a kind its
    // storage does not match is refused.
    if (type < kFieldTypeFirstColor || type > kFieldTypeLastColor || !StoredFormFits(*field, type))
        return 0;
    const int32_t depth = ColorFieldTypeBitDepth(type);
    if (GradientTypeSpaceIndex(type) < 0 && depth == 8) {
        // The stored integer has the first component in its top byte: 0xFF000000 is written as
        // 255, 0, 0, 0.
        PutBigEndian(out, value->get_ULong(), 4);
        return 1;
    }
    if (GradientTypeSpaceIndex(type) < 0 && depth == 16) {
        PutBigEndian(out, value->get_ULLong(), 8);
        return 1;
    }
    if (depth == 8) {
        // An 8-bit gradient whose stored table is not 1504 bytes is not one of ours.
        auto blob = fbl::QueryInterface<fbl::I_FldBlob>(field);
        const uint32_t size = static_cast<uint32_t>(GradientValueSize(type));
        if (blob->get_DataSize() != size)
            return 0;
        // A length can shorten the copy but cannot take it past the table's 1504 bytes.
        blob->ReadData(out, std::min(length != 0 ? length : size, size));
        return 1;
    }
    // Colours of 32 bits and gradients of 16 and 32 bits come here. They are copied whole whatever
    // the length says, and a short copy counts as failure.
    return value->CopyToIndirect(out, value->get_ByteLength()) == value->get_ByteLength() ? 1 : 0;
}

// The counterpart of ReadValue, with the same buffer forms. It sets the value for a new or the
// current record but makes no call that adds or updates the record itself.
int32_t WriteValue(const VDBTableRef& table, uint16_t index, int32_t mode, int32_t type, const void* buffer,
                   uint32_t length)
{
    auto field = table ? table->get_Field(index) : nullptr;
    if (!field || buffer == nullptr || (mode != kVDBModeNewRecord && mode != kVDBModeCurrentRecord))
        return 0;
    // A record ID of 0 means there is no current record to change.
    if (mode == kVDBModeCurrentRecord && table->get_RecID() == 0)
        return 0;
    auto value = field->get_Value(mode == kVDBModeNewRecord ? fbl::forAdd : fbl::forUpdate);
    const auto* in = static_cast<const unsigned char*>(buffer);
    switch (type) {
    case 2:
        value->put_Boolean(*in != 0);
        return 1;
    case 3:
        value->put_Byte(*in);
        return 1;
    case 4:
        value->put_Short(Load<int16_t>(in));
        return 1;
    case 5:
        value->put_UShort(Load<uint16_t>(in));
        return 1;
    case 8:
        value->put_Long(Load<int32_t>(in));
        return 1;
    case 9:
        value->put_ULong(Load<uint32_t>(in));
        return 1;
    case 12:
        value->put_Float(Load<float>(in));
        return 1;
    case 13:
        value->put_Double(Load<double>(in));
        return 1;
    case 16:
    case 17: {
        int32_t a = 0, b = 0, c = 0;
        char text[48];
        // The packed integer goes back to text such as "2024/3/5", the form ReadValue parses. The
        // unpacked parts are small enough that 48 characters suffice.
        type == 16 ? UnpackDate(Load<uint32_t>(in), a, b, c) : UnpackTime(Load<uint32_t>(in), a, b, c);
        type == 16 ? FormatDateText(a, b, c, text, sizeof text) : FormatTimeText(a, b, c, text, sizeof text);
        value->put_String(fbl::String(text));
        return 1;
    }
    case 19:
        value->put_String(fbl::String::FromUtf8(TextFromBuffer(reinterpret_cast<const char*>(in), length)));
        return 1;
    case kFieldTypeInkLevels:
        value->put_String(fbl::String::FromUtf8(Utf8OfPascal(in)));
        return 1;
    case 23:
        if (field->get_Type() != fbl::kTypeBLOB)
            return 0;
        // Here the length is taken literally: 0 passes no bytes on, whereas in reading 0 stands
        // for the whole BLOB.
        fbl::QueryInterface<fbl::I_FldBlob>(field)->WriteData(in, length);
        return 1;
    default:
        break;
    }
    if (type < kFieldTypeFirstColor || type > kFieldTypeLastColor || !StoredFormFits(*field, type))
        return 0;
    const int32_t depth = ColorFieldTypeBitDepth(type);
    const bool gradient = GradientTypeSpaceIndex(type) >= 0;
    // A gradient table is stored as a gradient record makes it again, so that its
    // levels, stop mask and CMYK inversion always agree.
    std::vector<unsigned char> rebuilt;
    // From here on in may point into rebuilt, which is why the vector is declared outside this
    // block and lives until the store below. When the rebuild fails, no value is put.
    if (gradient) {
        rebuilt.resize(static_cast<size_t>(GradientValueSize(type)));
        if (!RebuildGradientTable(table, type, in, rebuilt.data()))
            return 0;
        in = rebuilt.data();
    }
    if (!gradient && depth == 8)
        value->put_ULong(static_cast<uint32_t>(BigEndian(in, 4)));
    else if (!gradient && depth == 16)
        value->put_ULLong(BigEndian(in, 8));
    else if (depth == 8)
        fbl::QueryInterface<fbl::I_FldBlob>(field)->WriteData(in,
                                                              static_cast<uint64_t>(GradientValueSize(type)));
    else
        value->put_Data(in, in + (gradient ? GradientValueSize(type) : 16));
    return 1;
}

} // namespace

std::string CopyDatabaseName(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    NString text(utf8, NString::kEncodingUTF8);
    text.Normalize(3);
    return text.GetStdString();
}

// Returns the index of the new field, or 0 when none was added. The table must not be null.
uint16_t VDBCreateField(const VDBTableRef& table, const char* name, int32_t type, uint16_t flags,
                        uint32_t maxLength)
{
    const uint16_t before = table->get_FieldCount();
    std::string utf8 = Utf8OfCString(name);
    // Kinds the kit does not know are kept in the name: "Color" with code 114 becomes
    // "Color|RGB16", which VDBFieldTypeOf reads back.
    if (HasKindCode(type))
        utf8 += "|" + std::string(FieldKindCode(type));
    const fbl::String kitName = fbl::String::FromUtf8(utf8);
    fbl::I_Table* t = table.get();
    const int32_t depth = ColorFieldTypeBitDepth(type);
    const bool gradient = GradientTypeSpaceIndex(type) >= 0;
    // The maximum length set here is what StoredFormFits later compares, so both must use the same
    // size.
    auto fixed = [&](int64_t size) {
        auto properties = fbl::make_counted<fbl::PropertyContainer>();
        properties->Add(fbl::make_counted<fbl::Prop_MaxLen>(size));
        t->CreateField(kitName, fbl::kTypeFixedBinary, flags, properties.get());
    };
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 16:
    case 17:
        // The cast works because these codes are the kit's own type values.
        fbl::CreateNumericField(t, kitName, static_cast<fbl::VALUE_TYPE>(type), flags);
        break;
    case 12:
        fbl::CreateFloatField(t, kitName, flags, fbl::String(), 0, 0);
        break;
    case 13:
        fbl::CreateDoubleField(t, kitName, flags, fbl::String(), 0, 0);
        break;
    case 19:
        fbl::CreateStringField(t, kitName, maxLength == 0 ? 256 : maxLength, flags);
        break;
    case 23:
        fbl::CreateBLOBField(t, kitName, 512, 0);
        break;
    case kFieldTypeInkLevels:
        fbl::CreateStringField(t, kitName, 256, flags);
        break;
    default:
        // Each branch creates the storage StoredFormFits expects for the code. For 8-bit gradients
        // the BLOB's size argument is 1504 rounded up to a multiple of 512, which is 1536. An
        // unknown code has depth -1 and creates nothing.
        if (depth == 8 && !gradient)
            fbl::CreateNumericField(t, kitName, fbl::kTypeULong, flags);
        else if (depth == 8)
            fbl::CreateBLOBField(t, kitName, (1504 + 511) / 512 * 512, 0);
        else if (depth == 16 && !gradient)
            fbl::CreateNumericField(t, kitName, fbl::kTypeULLong, flags);
        else if (depth > 0)
            fixed(gradient ? GradientValueSize(type) : 16);
        break;
    }
    const uint16_t after = table->get_FieldCount();
    // Success is judged by the field count: a table going from 5 to 6 fields returns 6, the last
    // index.
    return after != before ? after : 0;
}

// Looks before it creates, so calling it again adds nothing. If the second field fails, the first
// one stays in the table.
bool VDBEnsureSystemFields(const VDBTableRef& table)
{
    if (VDBGetCodeFieldIndex(table) == 0 && VDBCreateField(table, "__Code", 9, 0, 0) == 0)
        return false;
    if (VDBGetStatusFieldIndex(table) == 0 && VDBCreateField(table, "__Status", 2, 0, 0) == 0)
        return false;
    return true;
}

// The first match wins. Without fullName, "Color" finds "Color|RGB16"; with it, the kind code and
// its trailing spaces must be given too. Both sides are compared as kit strings, so the kit's
// equality rule applies.
static uint16_t FindByUtf8(const VDBTableRef& table, const std::string& name, bool fullName)
{
    if (!table)
        return 0;
    const fbl::String wanted = fbl::String::FromUtf8(name);
    const uint16_t count = table->get_FieldCount();
    for (uint16_t i = 1; i <= count; ++i) {
        const std::string fieldName = table->get_Field(i)->get_Name().toUtf8();
        if (fbl::String::FromUtf8(fullName ? fieldName : BaseOf(fieldName)) == wanted)
            return i;
    }
    return 0;
}

uint16_t VDBFindFieldByName(const VDBTableRef& table, const char* name, bool fullName)
{
    return FindByUtf8(table, Utf8OfCString(name), fullName);
}

// The signedness of the pointer selects the overload: unsigned char means a length byte in front,
// plain char a NUL at the end. A cast between them changes how the name is read.
uint16_t VDBFindFieldByName(const VDBTableRef& table, const unsigned char* name, bool fullName)
{
    return FindByUtf8(table, Utf8OfPascal(name), fullName);
}

uint16_t VDBGetCodeFieldIndex(const VDBTableRef& table)
{
    return VDBFindFieldByName(table, "__Code", false);
}

uint16_t VDBGetStatusFieldIndex(const VDBTableRef& table)
{
    return VDBFindFieldByName(table, "__Status", false);
}

VDBFieldRef VDBGetCodeField(const VDBTableRef& table)
{
    return VDBGetFieldAt(table, VDBGetCodeFieldIndex(table));
}

VDBFieldRef VDBGetStatusField(const VDBTableRef& table)
{
    return VDBGetFieldAt(table, VDBGetStatusFieldIndex(table));
}

// Index 0, the "not found" of the searches, becomes a null field here, so a search result can be
// passed in unchecked.
VDBFieldRef VDBGetFieldAt(const VDBTableRef& table, uint16_t index)
{
    return table && index != 0 ? table->get_Field(index) : nullptr;
}

bool VDBIsSystemField(const VDBTableRef& table, uint16_t index)
{
    auto field = VDBGetFieldAt(table, index);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return field && field->get_Name().toUtf8().rfind("__", 0) == 0;
}

uint16_t VDBFirstUserFieldIndex(const VDBTableRef& table)
{
    const uint16_t count = table ? table->get_FieldCount() : 0;
    for (uint16_t i = 1; i <= count; ++i)
        if (!VDBIsSystemField(table, i))
            return i;
    return 0;
}

// The name goes before the storage: a field "Color|RGB  " kept as an unsigned 32-bit integer gives
// 100, not 9.
int32_t VDBFieldTypeOf(const VDBFieldRef& field)
{
    if (!field)
        return 0;
    const int32_t fromName = FieldTypeFromName(field->get_Name().toUtf8());
    return fromName != 0 ? fromName : static_cast<int32_t>(field->get_Type());
}

int32_t VDBGetFieldType(const VDBTableRef& table, uint16_t index)
{
    return VDBFieldTypeOf(VDBGetFieldAt(table, index));
}

bool VDBGetFieldBaseNameOf(const VDBTableRef&, const VDBFieldRef& field, unsigned char* out)
{
    if (!field || out == nullptr)
        return false;
    PutPascal(out, CopyDatabaseName(BaseOf(field->get_Name().toUtf8())));
    return true;
}

bool VDBGetFieldBaseName(const VDBTableRef& table, uint16_t index, unsigned char* out)
{
    return VDBGetFieldBaseNameOf(table, VDBGetFieldAt(table, index), out);
}

int32_t VDBFieldValueSizeOf(const VDBFieldRef& field)
{
    if (!field)
        return 0;
    const int32_t type = VDBFieldTypeOf(field);
    if (type == kFieldTypeInkLevels)
        return 256;
    if (GradientTypeSpaceIndex(type) >= 0)
        return GradientValueSize(type);
    // Four components of depth / 8 bytes each: 4, 8 or 16 bytes.
    if (ColorTypeSpaceIndex(type) >= 0)
        return ColorFieldTypeBitDepth(type) / 2;
    switch (field->get_Type()) {
    case fbl::kTypeBoolean:
    case fbl::kTypeByte:
        return 1;
    case fbl::kTypeShort:
    case fbl::kTypeUShort:
        return 2;
    case fbl::kTypeLong:
    case fbl::kTypeULong:
    case fbl::kTypeFloat:
    case fbl::kTypeDate:
    case fbl::kTypeTime:
        return 4;
    case fbl::kTypeDouble:
        return 8;
    case fbl::kTypeString:
        return static_cast<int32_t>(field->get_MaxLength());
    case fbl::kTypeBLOB:
        // This is the size of the data now in the field, not a fixed limit, so ask again after
        // moving to another record.
        return static_cast<int32_t>(
            std::min<uint64_t>(fbl::QueryInterface<fbl::I_FldBlob>(field)->get_DataSize(), INT32_MAX));
    default:
        return 0;
    }
}

int32_t VDBGetFieldValueSize(const VDBTableRef& table, uint16_t index)
{
    return VDBFieldValueSizeOf(VDBGetFieldAt(table, index));
}

// The caller owns the entries and releases them with VDBFreeFieldList. Pass a new or freed list,
// since the old pointer is overwritten at once.
int16_t VDBGetFieldList(const VDBTableRef& table, VDBFieldList& list)
{
    list = VDBFieldList();
    try {
        const uint16_t count = table->get_FieldCount();
        // One entry more than there are fields, so that entries[i] belongs to field i; entry 0
        // stays zeroed.
        list.entries = new VDBFieldListEntry[static_cast<size_t>(count) + 1]();
        list.count = count;
        for (uint16_t i = 1; i <= count; ++i) {
            auto field = table->get_Field(i);
            VDBFieldListEntry& entry = list.entries[i];
            entry.isSystem = field->get_Name().toUtf8().rfind("__", 0) == 0 ? 1 : 0;
            entry.type = static_cast<uint8_t>(VDBFieldTypeOf(field));
            VDBGetFieldBaseNameOf(table, field, entry.baseName);
            entry.valueSize = VDBFieldValueSizeOf(field);
        }
    } catch (const std::exception&) {
        // The entries made so far stay in the list, so it has to be freed after a failure as well.
        return -108;
    }
    return 0;
}

void VDBFreeFieldList(const VDBTableRef&, VDBFieldList& list)
{
    delete[] list.entries;
    // Clearing the pointer makes a second call do nothing, as deleting null is allowed.
    list = VDBFieldList();
}

int32_t VDBReadFieldValue(const VDBTableRef& table, uint16_t index, int32_t type, void* buffer,
                          uint32_t length)
{
    try {
        return ReadValue(table, index, type, buffer, length);
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t VDBReadField(const VDBTableRef& table, uint16_t index, void* buffer, uint32_t length)
{
    try {
        // The type is looked up inside the try block because that lookup also calls the kit.
        return ReadValue(table, index, VDBGetFieldType(table, index), buffer, length);
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t VDBWriteFieldValue(const VDBTableRef& table, uint16_t index, int32_t mode, int32_t type,
                           const void* buffer, uint32_t length)
{
    try {
        return WriteValue(table, index, mode, type, buffer, length);
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t VDBWriteField(const VDBTableRef& table, uint16_t index, int32_t mode, const void* buffer,
                      uint32_t length)
{
    try {
        return WriteValue(table, index, mode, VDBGetFieldType(table, index), buffer, length);
    } catch (const std::exception&) {
        return 0;
    }
}

// Changes the name only, never the storage. Given a colour kind the storage does not fit, later
// reads and writes by that kind return 0.
bool VDBSetFieldNameAndKindOf(const VDBTableRef&, const VDBFieldRef& field, const unsigned char* baseName,
                              int32_t type)
{
    if (!field)
        return false;
    std::string name = Utf8OfPascal(baseName);
    if (HasKindCode(type))
        name += "|" + std::string(FieldKindCode(type));
    field->put_Name(fbl::String::FromUtf8(name));
    return true;
}

bool VDBSetFieldNameAndKind(const VDBTableRef& table, uint16_t index, const unsigned char* baseName,
                            int32_t type)
{
    return VDBSetFieldNameAndKindOf(table, VDBGetFieldAt(table, index), baseName, type);
}

bool VDBColorStoredFormFits(const fbl::I_Field& field, int32_t type)
{
    // The range test has to come first: with a code such as 9, StoredFormFits alone would accept a
    // 16-byte fixed binary field.
    return type >= kFieldTypeFirstColor && type <= kFieldTypeLastColor && StoredFormFits(field, type);
}

void VDBColorBufferFromKit(int32_t depth, const unsigned char* kit, unsigned char* buffer)
{
    if (depth == 8 || depth == 16) {
        const int n = depth == 8 ? 4 : 8;
        // Starting from zero keeps the upper half clear when only four bytes are copied in. Kit
        // bytes 0, 0, 0, 255 are the integer 0xFF000000 and come out as 255, 0, 0, 0.
        uint64_t v = 0;
        std::memcpy(&v, kit, static_cast<size_t>(n));
        PutBigEndian(buffer, v, n);
    } else {
        // Four floats have the same form on both sides. Any depth other than 8 and 16 ends here,
        // and the two buffers must not overlap.
        std::memcpy(buffer, kit, 16);
    }
}

void VDBColorKitFromBuffer(int32_t depth, const unsigned char* buffer, unsigned char* kit)
{
    if (depth == 8 || depth == 16) {
        const int n = depth == 8 ? 4 : 8;
        const uint64_t v = BigEndian(buffer, n);
        // Takes the low n bytes of the integer, which come first in memory on a little-endian
        // machine, and so undoes VDBColorBufferFromKit.
        std::memcpy(kit, &v, static_cast<size_t>(n));
    } else {
        std::memcpy(kit, buffer, 16);
    }
}
