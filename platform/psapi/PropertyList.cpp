/*
 * Turns plug-in property lists from binary or JSON form into a vector of raw byte properties, and
 * back into binary. Parse checks only the framing (header, lengths, padding); whether the bytes
 * fit a value type is checked later, when a Get method decodes them. The Get methods look a
 * property up through Require and report through Fail, which names the module that Parse stored.
 * JSON takes another way in: AddJsonProperty checks a value and calls an Add method, which encodes
 * it and ends in AddBytes. Serialize then writes those bytes with headers and padding.
 */
#include "platform/psapi/PropertyList.h"

#include <cstring>
#include <sstream>

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

namespace psapi {

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kPropertyHeaderSize = 16;

// Rounds up to a multiple of 4: 5 gives (5 + 3) & ~3 = 8, while 0 and 4 stay as they are. Parse
// and Serialize must agree on it, or the next property header would be read from the wrong place.
size_t Padded(size_t n)
{
    return (n + 3) & ~static_cast<size_t>(3);
}

// Copies with memcpy because a field may lie at an address not aligned for T. The caller must have
// checked that sizeof(T) bytes are there.
template <class T> T ReadNative(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The width written is that of T, so where T is deduced, changing a field's type changes the
// layout.
template <class T> void AppendNative(std::vector<uint8_t>& out, T v)
{
    uint8_t bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    out.insert(out.end(), bytes, bytes + sizeof v);
}

} // namespace

std::string CodeToText(uint32_t code)
{
    std::string s = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((code >> shift) & 0xFF);
        // One byte outside printable ASCII turns the whole code into hex and drops the characters
        // gathered so far: 0x6B696E64 gives 'kind', 0x00000001 gives 0x1.
        if (c < 0x20 || c > 0x7E) {
            std::ostringstream hex;
            hex << "0x" << std::hex << std::uppercase << code;
            return hex.str();
        }
        s.push_back(static_cast<char>(c));
    }
    return s + "'";
}

bool PropertyList::Parse(const void* data, size_t size, std::string_view moduleName, PropertyList& list,
                         std::string& error)
{
    // Drops properties from an earlier use. After a failure inside the loop the list still holds
    // the properties read before the bad one, so only a true result means a complete list.
    list = PropertyList();
    list.m_moduleName = moduleName;
    const std::string where = "module " + std::string(moduleName) + ": property list";
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderSize) {
        error = where + " is shorter than its 8-byte header (" + std::to_string(size) + " bytes)";
        return false;
    }
    const auto version = ReadNative<int32_t>(bytes);
    const auto count = ReadNative<int32_t>(bytes + 4);
    if (version != kPropertyListVersion) {
        error = where + " has version " + std::to_string(version) + ", expected " +
                std::to_string(kPropertyListVersion);
        return false;
    }
    if (count < 0) {
        error = where + " has a negative property count " + std::to_string(count);
        return false;
    }
    size_t pos = kHeaderSize;
    // The count sizes no allocation; one that is too large ends at the first header that does not
    // fit. pos never passes size, so size - pos cannot wrap.
    for (int32_t i = 0; i < count; ++i) {
        const std::string which =
            where + ", property " + std::to_string(i + 1) + " of " + std::to_string(count);
        if (size - pos < kPropertyHeaderSize) {
            error = which + ": header runs past the end of the resource (" + std::to_string(size - pos) +
                    " bytes left)";
            return false;
        }
        Property p;
        p.vendor = ReadNative<uint32_t>(bytes + pos);
        p.key = ReadNative<uint32_t>(bytes + pos + 4);
        p.id = ReadNative<int32_t>(bytes + pos + 8);
        const auto length = ReadNative<int32_t>(bytes + pos + 12);
        const std::string named = which + " (" + CodeToText(p.key) + ")";
        pos += kPropertyHeaderSize;
        // Must come before the cast to size_t, which would turn -1 into a huge length.
        if (length < 0) {
            error = named + ": negative length " + std::to_string(length);
            return false;
        }
        const size_t padded = Padded(static_cast<size_t>(length));
        // The padding counts too, even after the last property: length 5 with 5 bytes left is
        // refused, as 8 are needed.
        if (size - pos < padded) {
            error = named + ": length " + std::to_string(length) + " runs past the end of the resource (" +
                    std::to_string(size - pos) + " bytes left)";
            return false;
        }
        p.data.assign(bytes + pos, bytes + pos + length);
        pos += padded;
        list.m_properties.push_back(std::move(p));
    }
    if (pos != size) {
        error = where + ": " + std::to_string(size - pos) + " bytes after the last of " +
                std::to_string(count) + " properties";
        return false;
    }
    return true;
}

// Writes the properties in the order they were added, duplicates included. One 4-byte property
// gives 8 + 16 + 4 = 28 bytes.
std::vector<uint8_t> PropertyList::Serialize() const
{
    std::vector<uint8_t> out;
    AppendNative<int32_t>(out, kPropertyListVersion);
    AppendNative<int32_t>(out, static_cast<int32_t>(m_properties.size()));
    for (const Property& p : m_properties) {
        AppendNative<uint32_t>(out, p.vendor);
        AppendNative<uint32_t>(out, p.key);
        AppendNative<int32_t>(out, p.id);
        // The length field holds the size without padding, so 15 bytes of data are recorded as 15
        // but take up 16.
        AppendNative<int32_t>(out, static_cast<int32_t>(p.data.size()));
        out.insert(out.end(), p.data.begin(), p.data.end());
        out.resize(out.size() + (Padded(p.data.size()) - p.data.size()), 0);
    }
    return out;
}

// Of several properties with the same key and vendor the first wins. The pointer leads into
// m_properties, so a later Add call or assignment to the list can invalidate it.
const Property* PropertyList::Find(uint32_t key, uint32_t vendor) const
{
    for (const Property& p : m_properties) {
        if (p.key == key && p.vendor == vendor) {
            return &p;
        }
    }
    return nullptr;
}

// Appends without looking for an existing key; a repeated one is stored and serialized, though
// Find keeps returning the first.
void PropertyList::AddBytes(uint32_t key, std::vector<uint8_t> data, uint32_t vendor, int32_t id)
{
    Property p;
    p.vendor = vendor;
    p.key = key;
    p.id = id;
    p.data = std::move(data);
    m_properties.push_back(std::move(p));
}

void PropertyList::AddInt32(uint32_t key, int32_t value)
{
    std::vector<uint8_t> data;
    AppendNative(data, value);
    AddBytes(key, std::move(data));
}

// No element count is stored; it follows from the data length divided by 4. An empty vector gives
// a property without data.
void PropertyList::AddInt32s(uint32_t key, const std::vector<int32_t>& values)
{
    std::vector<uint8_t> data;
    for (int32_t v : values) {
        AppendNative(data, v);
    }
    AddBytes(key, std::move(data));
}

bool PropertyList::AddPascalString(uint32_t key, std::string_view text)
{
    // The length has to fit in the single leading byte. A refused text leaves the list unchanged.
    if (text.size() > 255) {
        return false;
    }
    std::vector<uint8_t> data;
    data.push_back(static_cast<uint8_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    AddBytes(key, std::move(data));
    return true;
}

// A zero inside the text is stored as well, but GetCString would stop at it.
void PropertyList::AddCString(uint32_t key, std::string_view text)
{
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    AddBytes(key, std::move(data));
}

// Appending field by field keeps struct padding out: 4 + 4 + 4 + 2 = 14 bytes precede the name,
// the offsets GetTerminology reads. A 15-character name gives 14 + 15 + 1 = 30 bytes.
void PropertyList::AddTerminology(uint32_t key, const Terminology& t)
{
    std::vector<uint8_t> data;
    AppendNative(data, t.version);
    AppendNative(data, t.classID);
    AppendNative(data, t.eventID);
    AppendNative(data, t.terminologyID);
    data.insert(data.end(), t.uniqueString.begin(), t.uniqueString.end());
    data.push_back(0);
    AddBytes(key, std::move(data));
}

// Returns false in every case, so a getter can report and leave in one statement.
bool PropertyList::Fail(uint32_t key, const std::string& what, std::string& error) const
{
    error = "module " + m_moduleName + ": property " + CodeToText(key) + ": " + what;
    return false;
}

// Uses Find's default vendor, so the typed getters do not see another vendor's property with the
// same key.
const Property* PropertyList::Require(uint32_t key, std::string& error) const
{
    const Property* p = Find(key);
    if (p == nullptr) {
        Fail(key, "missing", error);
    }
    return p;
}

// The casts here and in AddCode keep the bits, so a code whose first byte is 0x80 or more passes
// through a negative number unchanged.
bool PropertyList::GetCode(uint32_t key, uint32_t& value, std::string& error) const
{
    int32_t v = 0;
    if (!GetInt32(key, v, error)) {
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

bool PropertyList::GetInt32(uint32_t key, int32_t& value, std::string& error) const
{
    const Property* p = Require(key, error);
    if (p == nullptr) {
        return false;
    }
    // The size must match exactly: two numbers stored by AddInt32s make 8 bytes and are refused.
    if (p->data.size() != 4) {
        return Fail(key, "holds " + std::to_string(p->data.size()) + " bytes, not a 4-byte value", error);
    }
    value = ReadNative<int32_t>(p->data.data());
    return true;
}

bool PropertyList::GetPascalString(uint32_t key, std::string& value, std::string& error) const
{
    const Property* p = Require(key, error);
    if (p == nullptr) {
        return false;
    }
    // Emptiness is tested first because data[0] is the length byte. A length of 5 needs at least 6
    // bytes; further bytes are ignored.
    if (p->data.empty() || p->data.size() < 1u + p->data[0]) {
        return Fail(key, "Pascal string runs past its data", error);
    }
    value.assign(reinterpret_cast<const char*>(p->data.data()) + 1, p->data[0]);
    return true;
}

bool PropertyList::GetCString(uint32_t key, std::string& value, std::string& error) const
{
    const Property* p = Require(key, error);
    if (p == nullptr) {
        return false;
    }
    // An empty property holds no terminator (and no buffer to search).
    const auto* zero = p->data.empty()
                           ? nullptr
                           : static_cast<const uint8_t*>(std::memchr(p->data.data(), 0, p->data.size()));
    if (zero == nullptr) {
        return Fail(key, "C string without terminator", error);
    }
    value.assign(reinterpret_cast<const char*>(p->data.data()), static_cast<size_t>(zero - p->data.data()));
    return true;
}

bool PropertyList::GetTerminology(uint32_t key, Terminology& value, std::string& error) const
{
    const Property* p = Require(key, error);
    if (p == nullptr) {
        return false;
    }
    constexpr size_t kFixed = 4 + 4 + 4 + 2;
    // The shortest valid data is 15 bytes: the fixed fields and the lone zero of an empty name.
    if (p->data.size() < kFixed + 1) {
        return Fail(key, "terminology shorter than its fields", error);
    }
    const uint8_t* d = p->data.data();
    // The search starts behind the fixed fields, whose numbers may contain zero bytes; a version
    // of 0 would match at once.
    const auto* zero = static_cast<const uint8_t*>(std::memchr(d + kFixed, 0, p->data.size() - kFixed));
    if (zero == nullptr) {
        return Fail(key, "unique name without terminator", error);
    }
    // Nothing is written before the checks have passed, so a failed read leaves value untouched.
    value.version = ReadNative<int32_t>(d);
    value.classID = ReadNative<uint32_t>(d + 4);
    value.eventID = ReadNative<uint32_t>(d + 8);
    value.terminologyID = ReadNative<int16_t>(d + 12);
    value.uniqueString.assign(reinterpret_cast<const char*>(d + kFixed),
                              static_cast<size_t>(zero - (d + kFixed)));
    return true;
}

// ---- JSON description ----------------------------------------------------------------

namespace {

using Poco::Dynamic::Var;
using Poco::JSON::Array;
using Poco::JSON::Object;

bool JsonCode(const Object& o, const char* field, uint32_t& code, std::string& error)
{
    if (!o.has(field) || !o.get(field).isString()) {
        error = std::string("\"") + field + "\" missing or not a string";
        return false;
    }
    const std::string s = o.get(field).convert<std::string>();
    // This counts bytes, so a character that takes two bytes in UTF-8 uses up two of the four.
    if (s.size() != 4) {
        error = std::string("\"") + field + "\" is not four characters: \"" + s + "\"";
        return false;
    }
    // Same byte order as FourCC: "kind" gives 0x6B696E64 and so equals the constant
    // FourCC("kind").
    code = (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
    return true;
}

// Both limits are inclusive, and callers pass those of their target type so that the narrowing
// cast afterwards loses nothing. A number such as 1.5 is refused.
bool JsonInt(const Var& v, int64_t lo, int64_t hi, int64_t& out, const std::string& what, std::string& error)
{
    if (!v.isInteger()) {
        error = what + " is not an integer";
        return false;
    }
    out = v.convert<Poco::Int64>();
    if (out < lo || out > hi) {
        error = what + " out of range";
        return false;
    }
    return true;
}

// Adds one property on success and none on failure. The error text must be empty on entry, because
// the terminology branch tests it.
bool AddJsonProperty(const Object& o, PropertyList& list, std::string& error)
{
    uint32_t key = 0;
    uint32_t vendor = kPropertyVendorHost;
    if (!JsonCode(o, "key", key, error) || (o.has("vendor") && !JsonCode(o, "vendor", vendor, error))) {
        return false;
    }
    const std::string name = CodeToText(key);
    // Of the Add methods only AddBytes takes a vendor, hence the demand for "bytes".
    if (vendor != kPropertyVendorHost) {
        if (!o.has("bytes")) {
            error = name + ": a property of another vendor takes \"bytes\"";
            return false;
        }
    }
    int64_t n = 0;
    // The first value field found in the order of this chain decides; further ones are ignored.
    if (o.has("code")) {
        uint32_t code = 0;
        if (!JsonCode(o, "code", code, error)) {
            return false;
        }
        list.AddCode(key, code);
    } else if (o.has("int32")) {
        if (!JsonInt(o.get("int32"), INT32_MIN, INT32_MAX, n, name + " \"int32\"", error)) {
            return false;
        }
        list.AddInt32(key, static_cast<int32_t>(n));
    } else if (o.has("int32s")) {
        Array::Ptr a = o.getArray("int32s");
        if (a.isNull()) {
            error = name + " \"int32s\" is not an array";
            return false;
        }
        std::vector<int32_t> values;
        for (size_t i = 0; i < a->size(); ++i) {
            if (!JsonInt(a->get(static_cast<unsigned int>(i)), INT32_MIN, INT32_MAX, n, name + " \"int32s\"",
                         error)) {
                return false;
            }
            values.push_back(static_cast<int32_t>(n));
        }
        list.AddInt32s(key, values);
    } else if (o.has("pstring")) {
        // The Add call is part of the test: it runs only for a string, and a text that is too long
        // shares the message.
        if (!o.get("pstring").isString() ||
            !list.AddPascalString(key, o.get("pstring").convert<std::string>())) {
            error = name + " \"pstring\" is not a text of at most 255 bytes";
            return false;
        }
    } else if (o.has("cstring")) {
        if (!o.get("cstring").isString()) {
            error = name + " \"cstring\" is not a text";
            return false;
        }
        list.AddCString(key, o.get("cstring").convert<std::string>());
    } else if (o.has("bytes")) {
        Array::Ptr a = o.getArray("bytes");
        if (a.isNull()) {
            error = name + " \"bytes\" is not an array";
            return false;
        }
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < a->size(); ++i) {
            if (!JsonInt(a->get(static_cast<unsigned int>(i)), 0, 255, n, name + " \"bytes\"", error)) {
                return false;
            }
            bytes.push_back(static_cast<uint8_t>(n));
        }
        list.AddBytes(key, std::move(bytes), vendor);
    } else if (o.has("terminology")) {
        Object::Ptr t = o.getObject("terminology");
        if (t.isNull()) {
            error = name + " \"terminology\" is not an object";
            return false;
        }
        Terminology term;
        int64_t version = 0;
        int64_t id = 0;
        if (!JsonCode(*t, "class", term.classID, error) || !JsonCode(*t, "event", term.eventID, error) ||
            !t->has("version") ||
            !JsonInt(t->get("version"), INT32_MIN, INT32_MAX, version, "version", error) || !t->has("id") ||
            !JsonInt(t->get("id"), INT16_MIN, INT16_MAX, id, "id", error) || !t->has("unique") ||
            !t->get("unique").isString()) {
            // The code and range checks write their own message, while the presence tests and the
            // string test do not, so an empty error means that one of the latter failed.
            if (error.empty()) {
                error = "\"version\", \"id\" or \"unique\" missing";
            }
            error = name + " terminology: " + error;
            return false;
        }
        term.version = static_cast<int32_t>(version);
        term.terminologyID = static_cast<int16_t>(id);
        term.uniqueString = t->get("unique").convert<std::string>();
        list.AddTerminology(key, term);
    } else {
        error = name + ": no value (code, int32, int32s, pstring, cstring, bytes or terminology)";
        return false;
    }
    return true;
}

} // namespace

bool PropertyListFromJson(const std::string& text, PropertyList& list, std::string& error)
{
    list = PropertyList();
    try {
        Poco::JSON::Parser parser;
        const Var parsed = parser.parse(text);
        // The type is tested first because extract throws on a mismatch. A root that is not an
        // object thus gets the same message as a missing array.
        Object::Ptr root = parsed.type() == typeid(Object::Ptr) ? parsed.extract<Object::Ptr>() : nullptr;
        Array::Ptr properties = root.isNull() ? nullptr : root->getArray("properties");
        if (properties.isNull()) {
            error = "property list description: \"properties\" array missing";
            return false;
        }
        for (size_t i = 0; i < properties->size(); ++i) {
            Object::Ptr o = properties->getObject(static_cast<unsigned int>(i));
            std::string what;
            if (o.isNull()) {
                what = "not an object";
            } else if (AddJsonProperty(*o, list, what)) {
                continue;
            }
            error = "property list description, property " + std::to_string(i + 1) + ": " + what;
            // Drops the properties added before the bad one, so a failure leaves an empty list.
            list = PropertyList();
            return false;
        }
        return true;
    } catch (const Poco::Exception& e) {
        error = "property list description: " + e.displayText();
    } catch (const std::exception& e) {
        error = std::string("property list description: ") + e.what();
    }
    // Reached only from the handlers above; malformed text, for example, makes the parser throw.
    list = PropertyList();
    return false;
}

} // namespace psapi
