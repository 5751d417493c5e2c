/*
 * Writes a descriptor tree as readable JSON and parses that text back. Writing goes through
 * DescriptorArray and ValueObject, which call each other for nested objects; JsonReader mirrors
 * them with Descriptor and Value. Where plain JSON can't carry a value exactly, an extra "bits" or
 * "units" field holds it in hexadecimal, and the reader prefers that field to the readable one.
 * JsonReader methods report failure by returning false or null after recording a message, and
 * DescriptorFromJson also turns exceptions into that message. The nesting limit is the one used by
 * the binary form.
 */
#include "platform/psapi/DescriptorJson.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include "platform/base/Utf.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/DescriptorBinary.h"
#include "platform/psapi/PSCodes.h"

namespace psapi {

namespace {

using Poco::Dynamic::Var;
using Poco::JSON::Array;
using Poco::JSON::Object;

// DescriptorFromJson demands exactly this name and version, so changing either one makes existing
// texts unreadable.
constexpr const char* kFormatName = "tvrk.descriptor";
constexpr int kFormatVersion = 1;

// ---- writing ------------------------------------------------------------------

Var CodeVar(uint32_t code)
{
    // A code whose four bytes all print becomes a string, otherwise the whole code becomes a
    // number: 41424344 is written as "ABCD", but 00000005 as 5. The JSON type tells
    // JsonReader::Code which form it has, so the string "1234" and the number 1234 stay different
    // codes.
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((code >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) {
            return Var(static_cast<Poco::UInt32>(code));
        }
        s.push_back(static_cast<char>(c));
    }
    return Var(s);
}

std::string Base64(const std::vector<uint8_t>& bytes)
{
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    // Turns off line breaks, which JsonReader::Bytes would refuse.
    encoder.rdbuf()->setLineLength(0);
    encoder.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes the last incomplete group and its padding; without it the end of the data
    // could be missing from the string.
    encoder.close();
    return out.str();
}

std::string HexBits(uint64_t bits)
{
    // Sixteen digits and the terminator. Leading zeros are kept because JsonReader::Bits insists
    // on 16 digits; the bits of 1.0 give 3FF0000000000000.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016" PRIX64, bits);
    return buffer;
}

// True when the text holds a surrogate without its partner, which no UTF-8 text can
// carry.
bool HasLoneSurrogate(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Steps over the second half of a valid pair, which would otherwise be taken for a
            // lone surrogate. D83D DE00 passes, while D83D at the end of the text, or DE00 without
            // a lead, returns true.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// Text as readable UTF-8 in field; a text with a lone surrogate (which UTF-8 shows as
// U+FFFD) also carries its exact code units in "units", four hex digits each.
void PutText(Object& o, const char* field, std::u16string_view text)
{
    o.set(field, tvrk::base::Utf::Utf16ToUtf8(text));
    if (HasLoneSurrogate(text)) {
        std::string hex;
        // Four digits and the terminator; a char16_t never needs more than four.
        char unit[5];
        for (const char16_t c : text) {
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
            hex += unit;
        }
        o.set("units", hex);
    }
}

// Declared ahead because descriptors contain values and values contain descriptors. List items use
// the default null key and so get no "key" field.
Array::Ptr DescriptorArray(const ActionDescriptor& d);
Object::Ptr ValueObject(const ActionValue& v, const uint32_t* key = nullptr);

void PutFloat(Object& o, uint64_t bits)
{
    const double value = std::bit_cast<double>(bits);
    // JSON has no notation for infinity or NaN, so "value" is null for them and only "bits"
    // carries the number.
    if (std::isfinite(value)) {
        o.set("value", value);
    } else {
        o.set("value", Var());
    }
    // Written for finite values too, so that reading back doesn't depend on how the decimal text
    // was rounded.
    o.set("bits", HexBits(bits));
}

Array::Ptr ReferenceArray(const ActionReference& r)
{
    Array::Ptr parts = new Array();
    for (const ReferencePart& p : r.Parts()) {
        // Keeps the fields in the order they are set, which makes the text stable and easy to
        // compare.
        Object::Ptr o = new Object(Poco::JSON_PRESERVE_KEY_ORDER);
        o->set("form", CodeVar(p.form));
        o->set("class", CodeVar(p.desiredClass));
        switch (p.form) {
        case kFormName:
            PutText(*o, "name", p.name);
            break;
        case kFormOffset:
            o->set("value", p.offset);
            break;
        case kFormEnumerated:
            o->set("enumType", CodeVar(p.enumType));
            o->set("value", CodeVar(p.value));
            break;
        case kFormProperty:
            o->set("value", CodeVar(p.value));
            break;
        case kFormClass:
            break;
        default:
            // Index and identifier are plain numbers, not codes, so they stay numeric even when
            // their bytes happen to print. The reader takes them with Int64 and not with Code.
            o->set("value", static_cast<Poco::UInt32>(p.value));
            break;
        }
        parts->add(o);
    }
    return parts;
}

// Fields in a fixed order: key (descriptor entries only), type, then the value's own.
Object::Ptr ValueObject(const ActionValue& v, const uint32_t* key)
{
    Object::Ptr o = new Object(Poco::JSON_PRESERVE_KEY_ORDER);
    if (key != nullptr) {
        o->set("key", CodeVar(*key));
    }
    o->set("type", CodeVar(v.type));
    switch (v.type) {
    case kTypeInteger:
        o->set("value", static_cast<int32_t>(v.integer));
        break;
    case kTypeLargeInteger:
        o->set("value", static_cast<Poco::Int64>(v.integer));
        // Past 2^53 a JSON number is not read back exactly by every reader (ours
        // included), so the eight bytes go along as they do for floats.
        if (v.integer > (int64_t{1} << 53) || v.integer < -(int64_t{1} << 53)) {
            // The cast keeps the two's complement pattern: -9007199254740993, one below the limit,
            // is written as FFDFFFFFFFFFFFFF.
            o->set("bits", HexBits(static_cast<uint64_t>(v.integer)));
        }
        break;
    case kTypeBoolean:
        // Written as true or false, since the reader doesn't accept 0 or 1 here.
        o->set("value", v.integer != 0);
        break;
    case kTypeFloat:
        PutFloat(*o, v.floatBits);
        break;
    case kTypeUnitFloat:
        o->set("unit", CodeVar(v.code));
        PutFloat(*o, v.floatBits);
        break;
    case kTypeEnumerated:
        o->set("enumType", CodeVar(v.code));
        o->set("value", CodeVar(v.enumValue));
        break;
    case kTypeClass:
    case kTypeGlobalClass:
        o->set("value", CodeVar(v.code));
        break;
    case kTypeText:
        PutText(*o, "value", v.text);
        break;
    case kTypeRawData:
    case kTypeAlias:
    case kTypePath:
        o->set("value", Base64(v.bytes));
        break;
    case kTypeObject:
    case kTypeGlobalObject:
        o->set("class", CodeVar(v.code));
        // A missing object is written as an empty array of keys, so it reads back as an empty
        // object and not as null.
        o->set("value", DescriptorArray(v.object ? *v.object : ActionDescriptor()));
        break;
    case kTypeList: {
        Array::Ptr items = new Array();
        if (v.list) {
            for (const ActionValue& item : v.list->Items()) {
                items->add(ValueObject(item));
            }
        }
        o->set("value", items);
        break;
    }
    case kTypeReference:
        o->set("value", ReferenceArray(v.reference ? *v.reference : ActionReference()));
        break;
    default:
        break;
    }
    return o;
}

Array::Ptr DescriptorArray(const ActionDescriptor& d)
{
    // An array of entries, not a JSON object keyed by code, because a key may be written as a
    // number and JSON member names must be strings. It also keeps the order of Entries.
    Array::Ptr keys = new Array();
    for (const auto& [key, value] : d.Entries()) {
        keys->add(ValueObject(value, &key));
    }
    return keys;
}

// ---- reading --------------------------------------------------------------------

class JsonReader
{
public:
    // Empty until the first failure. DescriptorFromJson hands it to the caller only when reading
    // fails.
    std::string error;

    bool Fail(const std::string& what)
    {
        // The first message wins, as it was made closest to the cause. Returning false lets
        // callers write "return Fail(...)".
        if (error.empty()) {
            error = "descriptor text" + (m_path.empty() ? std::string() : " at " + m_path) + ": " + what;
        }
        return false;
    }

    // Reads both forms that CodeVar writes: a string of four characters or an integer from 0 to
    // 4294967295.
    bool Code(const Object& o, const char* field, uint32_t& code)
    {
        if (!o.has(field)) {
            return Fail(std::string("\"") + field + "\" missing");
        }
        const Var v = o.get(field);
        if (v.isString()) {
            const std::string s = v.convert<std::string>();
            // The size counts UTF-8 bytes, so an accented letter takes up more than one of the
            // four.
            if (s.size() != 4) {
                return Fail(std::string("\"") + field + "\" is not four characters: \"" + s + "\"");
            }
            // The closing 0 takes the place of the terminator that a four-character string literal
            // would have.
            code = FourCC({s[0], s[1], s[2], s[3], 0});
            return true;
        }
        if (v.isInteger()) {
            // Converted as 64 bits first, so that a negative or too large number is caught before
            // it is narrowed.
            const auto n = v.convert<Poco::Int64>();
            if (n < 0 || n > static_cast<Poco::Int64>(UINT32_MAX)) {
                return Fail(std::string("\"") + field + "\" out of range");
            }
            code = static_cast<uint32_t>(n);
            return true;
        }
        return Fail(std::string("\"") + field + "\" is not a code");
    }

    // Both limits are inclusive. The number is stored in out before the range check, so after a
    // false result it must not be used.
    bool Int64(const Object& o, const char* field, Poco::Int64 lo, Poco::Int64 hi, Poco::Int64& out)
    {
        if (!o.has(field) || !o.get(field).isInteger()) {
            return Fail(std::string("\"") + field + "\" missing or not an integer");
        }
        out = o.get(field).convert<Poco::Int64>();
        if (out < lo || out > hi) {
            return Fail(std::string("\"") + field + "\" out of range");
        }
        return true;
    }

    bool String(const Object& o, const char* field, std::string& out)
    {
        if (!o.has(field) || !o.get(field).isString()) {
            return Fail(std::string("\"") + field + "\" missing or not a string");
        }
        out = o.get(field).convert<std::string>();
        return true;
    }

    // The text of field, or the exact code units of "units" when the writer kept them.
    bool Text(const Object& o, const char* field, std::u16string& out)
    {
        std::string text;
        // The readable field must be present even when "units" replaces it. While "units" remains,
        // an edit to the readable text has no effect.
        if (!String(o, field, text)) {
            return false;
        }
        if (!o.has("units")) {
            out = tvrk::base::Utf::Utf8ToUtf16(text);
            return true;
        }
        std::string hex;
        if (!String(o, "units", hex)) {
            return false;
        }
        // Checking the digits first keeps std::stoul from throwing or stopping early. "D83D0041"
        // gives the two units D83D and 0041; an empty string gives an empty text.
        if (hex.size() % 4 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return Fail("\"units\" is not groups of 4 hexadecimal digits");
        }
        out.clear();
        for (size_t i = 0; i < hex.size(); i += 4) {
            out.push_back(static_cast<char16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
        }
        return true;
    }

    bool Bits(const Object& o, uint64_t& bits)
    {
        std::string hex;
        if (!String(o, "bits", hex)) {
            return false;
        }
        // Exactly 16 digits always fit in 64 bits, so std::stoull can't overflow.
        if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return Fail("\"bits\" is not 16 hexadecimal digits");
        }
        bits = std::stoull(hex, nullptr, 16);
        return true;
    }

    bool Float(const Object& o, uint64_t& bits)
    {
        // With "bits" present, "value" isn't looked at, so a number edited by hand counts only
        // once "bits" is removed.
        if (o.has("bits")) {
            return Bits(o, bits);
        }
        if (!o.has("value") || !o.get("value").isNumeric()) {
            return Fail("float without \"bits\" or a numeric \"value\"");
        }
        bits = std::bit_cast<uint64_t>(o.get("value").convert<double>());
        return true;
    }

    bool Bytes(const Object& o, std::vector<uint8_t>& bytes)
    {
        std::string text;
        if (!String(o, "value", text)) {
            return false;
        }
        // Spaces and line breaks are refused too, in keeping with the unbroken text that Base64
        // writes. An empty string passes and gives no bytes.
        if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
            std::string::npos) {
            return Fail("\"value\" is not Base64");
        }
        std::istringstream in(text);
        Poco::Base64Decoder decoder(in);
        bytes.assign(std::istreambuf_iterator<char>(decoder), std::istreambuf_iterator<char>());
        return true;
    }

    // A null result always comes with a recorded error, so callers need only return false.
    Array::Ptr ArrayField(const Object& o, const char* field)
    {
        if (!o.has(field)) {
            Fail(std::string("\"") + field + "\" missing");
            return nullptr;
        }
        Array::Ptr a = o.getArray(field);
        if (a.isNull()) {
            Fail(std::string("\"") + field + "\" is not an array");
        }
        return a;
    }

    bool Descriptor(const Array& keys, ActionDescriptor& d, int depth)
    {
        if (depth > kMaxDescriptorDepth) {
            return Fail("objects nested deeper than " + std::to_string(kMaxDescriptorDepth));
        }
        // Set on each nested descriptor as well, since they are all read through this method. The
        // text itself stores no such flag.
        d.SetFromText(true);
        // Each level extends the path it was given and restores it on success. On failure the path
        // stays where it is, so an exception caught in DescriptorFromJson is still reported with
        // its place.
        const std::string base = m_path;
        for (size_t i = 0; i < keys.size(); ++i) {
            // An entry is named by its index until its key is known, then by the key: "[1]"
            // becomes "/abcd", and a key inside that object "/abcd/efgh".
            m_path = base + "[" + std::to_string(i) + "]";
            Object::Ptr entry = keys.getObject(static_cast<unsigned int>(i));
            if (entry.isNull()) {
                return Fail("entry is not an object");
            }
            uint32_t key = 0;
            if (!Code(*entry, "key", key)) {
                return false;
            }
            m_path = base + "/" + CodeChars(key);
            // Tested before the value is read, so the message points at the repeated key itself.
            if (d.HasKey(key)) {
                return Fail("key appears twice");
            }
            ActionValue value;
            if (!Value(*entry, value, depth)) {
                return false;
            }
            d.Put(key, std::move(value));
        }
        m_path = base;
        return true;
    }

    // Doesn't extend the path, so an error in a part is reported at the value that holds the
    // reference.
    bool Reference(const Array& parts, ActionReference& r)
    {
        for (size_t i = 0; i < parts.size(); ++i) {
            Object::Ptr o = parts.getObject(static_cast<unsigned int>(i));
            if (o.isNull()) {
                return Fail("reference part is not an object");
            }
            ReferencePart p;
            if (!Code(*o, "form", p.form) || !Code(*o, "class", p.desiredClass)) {
                return false;
            }
            Poco::Int64 n = 0;
            bool ok = true;
            switch (p.form) {
            case kFormName:
                ok = Text(*o, "name", p.name);
                break;
            case kFormOffset:
                ok = Int64(*o, "value", INT32_MIN, INT32_MAX, n);
                // After a failed read n may be 0 or out of range, but the part is then dropped at
                // the check of ok below.
                p.offset = static_cast<int32_t>(n);
                break;
            case kFormEnumerated:
                ok = Code(*o, "enumType", p.enumType) && Code(*o, "value", p.value);
                break;
            case kFormProperty:
                ok = Code(*o, "value", p.value);
                break;
            case kFormClass:
                break;
            case kFormIndex:
            case kFormIdentifier:
                // The range is that of uint32_t, so the cast after it loses nothing in an accepted
                // part.
                ok = Int64(*o, "value", 0, UINT32_MAX, n);
                p.value = static_cast<uint32_t>(n);
                break;
            default:
                return Fail("unknown reference form '" + CodeChars(p.form) + "'");
            }
            if (!ok) {
                return false;
            }
            r.Append(std::move(p));
        }
        return true;
    }

    // Picks the fields by "type" and passes over any it doesn't know. The depth is that of the
    // container holding this value.
    bool Value(const Object& o, ActionValue& v, int depth)
    {
        if (!Code(o, "type", v.type)) {
            return false;
        }
        Poco::Int64 n = 0;
        switch (v.type) {
        case kTypeInteger:
            if (!Int64(o, "value", INT32_MIN, INT32_MAX, n)) {
                return false;
            }
            v.integer = n;
            return true;
        case kTypeLargeInteger:
            // The writer adds "bits" only beyond 2^53 in either direction; when it is there it
            // replaces "value", which may have been rounded.
            if (o.has("bits")) {
                uint64_t bits = 0;
                if (!Bits(o, bits)) {
                    return false;
                }
                v.integer = static_cast<int64_t>(bits);
                return true;
            }
            if (!Int64(o, "value", INT64_MIN, INT64_MAX, n)) {
                return false;
            }
            v.integer = n;
            return true;
        case kTypeBoolean:
            if (!o.has("value") || !o.get("value").isBoolean()) {
                return Fail("\"value\" missing or not true/false");
            }
            v.integer = o.get("value").convert<bool>() ? 1 : 0;
            return true;
        case kTypeFloat:
            return Float(o, v.floatBits);
        case kTypeUnitFloat:
            return Code(o, "unit", v.code) && Float(o, v.floatBits);
        case kTypeEnumerated:
            return Code(o, "enumType", v.code) && Code(o, "value", v.enumValue);
        case kTypeClass:
        case kTypeGlobalClass:
            return Code(o, "value", v.code);
        case kTypeText:
            return Text(o, "value", v.text);
        case kTypeRawData:
        case kTypeAlias:
        case kTypePath:
            return Bytes(o, v.bytes);
        case kTypeObject:
        case kTypeGlobalObject: {
            if (!Code(o, "class", v.code)) {
                return false;
            }
            Array::Ptr keys = ArrayField(o, "value");
            if (keys.isNull()) {
                return false;
            }
            v.object = std::make_unique<ActionDescriptor>();
            // The depth limit for objects is checked at the start of Descriptor.
            return Descriptor(*keys, *v.object, depth + 1);
        }
        case kTypeList: {
            // Lists recurse through Value, so they need their own check. The limit matches the
            // binary reader's, which keeps both forms open to the same nesting.
            if (depth + 1 > kMaxDescriptorDepth) {
                return Fail("lists nested deeper than " + std::to_string(kMaxDescriptorDepth));
            }
            Array::Ptr items = ArrayField(o, "value");
            if (items.isNull()) {
                return false;
            }
            v.list = std::make_unique<ActionList>();
            const std::string base = m_path;
            for (size_t i = 0; i < items->size(); ++i) {
                // Items are named by position after the list's own path, such as "/abcd[0]".
                m_path = base + "[" + std::to_string(i) + "]";
                Object::Ptr item = items->getObject(static_cast<unsigned int>(i));
                if (item.isNull()) {
                    return Fail("list item is not an object");
                }
                ActionValue value;
                if (!Value(*item, value, depth + 1)) {
                    return false;
                }
                v.list->Append(std::move(value));
            }
            m_path = base;
            return true;
        }
        case kTypeReference: {
            Array::Ptr parts = ArrayField(o, "value");
            if (parts.isNull()) {
                return false;
            }
            v.reference = std::make_unique<ActionReference>();
            return Reference(*parts, *v.reference);
        }
        default:
            return Fail("unknown value type '" + CodeChars(v.type) + "'");
        }
    }

private:
    std::string m_path;
};

} // namespace

std::string DescriptorToJson(const ActionDescriptor& descriptor)
{
    Object root(Poco::JSON_PRESERVE_KEY_ORDER);
    root.set("format", kFormatName);
    root.set("version", kFormatVersion);
    root.set("keys", DescriptorArray(descriptor));
    std::ostringstream out;
    // Indents by one space per level, which keeps deep trees readable without making the text much
    // larger.
    root.stringify(out, 1);
    return out.str();
}

bool DescriptorFromJson(const std::string& text, ActionDescriptor& descriptor, std::string* error)
{
    descriptor = ActionDescriptor();
    // Declared outside the try block, so that its path and error are still there for the catch
    // clauses.
    JsonReader reader;
    bool ok = false;
    try {
        Poco::JSON::Parser parser;
        // Each level of descriptor nesting takes two JSON levels (an array of keys and
        // an entry), so the parser's own limit must leave room for the deepest
        // descriptor the binary form takes; deeper ones are refused below with a
        // message that says so.
        parser.setDepth(2 * kMaxDescriptorDepth + 16);
        const Var parsed = parser.parse(text);
        // The root may be an array or a plain value, and extracting the wrong type would throw;
        // testing first gives the plainer message below.
        Object::Ptr root = parsed.type() == typeid(Object::Ptr) ? parsed.extract<Object::Ptr>() : nullptr;
        if (root.isNull()) {
            reader.Fail("not a JSON object");
        } else if (!root->has("format") || root->get("format").toString() != kFormatName) {
            reader.Fail("\"format\" is not \"tvrk.descriptor\"");
        } else if (!root->has("version") || !root->get("version").isInteger() ||
                   root->get("version").convert<int>() != kFormatVersion) {
            reader.Fail("unsupported \"version\"");
        } else if (Array::Ptr keys = reader.ArrayField(*root, "keys"); !keys.isNull()) {
            ok = reader.Descriptor(*keys, descriptor, 0);
        }
    } catch (const Poco::Exception& e) {
        // Malformed JSON arrives here. This clause must come before the one for std::exception,
        // from which Poco::Exception derives, to get the fuller display text.
        reader.Fail(e.displayText());
    } catch (const std::exception& e) {
        reader.Fail(e.what());
    }
    if (!ok) {
        // Keys read before the failure are dropped, so a false result always leaves the descriptor
        // empty. After a success, error is left as it was.
        descriptor = ActionDescriptor();
        if (error != nullptr) {
            *error = reader.error;
        }
    }
    return ok;
}

} // namespace psapi
