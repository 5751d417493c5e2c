#include "platform/psapi/DescriptorBinary.h"

#include <bit>

#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/PSCodes.h"

namespace psapi {

namespace {

constexpr uint32_t kMagic = FourCC("TvDs");
constexpr uint32_t kVersion = 1;
constexpr uint32_t kFlagFromText = 1;

class Writer
{
public:
    std::vector<uint8_t> out;

    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v >> 32));
        U32(static_cast<uint32_t>(v));
    }
    void Text(const std::u16string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        for (char16_t c : s) {
            U16(c);
        }
    }
    void Bytes(const std::vector<uint8_t>& b)
    {
        U32(static_cast<uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }

    void Descriptor(const ActionDescriptor& d)
    {
        U32(static_cast<uint32_t>(d.GetCount()));
        for (const auto& [key, value] : d.Entries()) {
            U32(key);
            Value(value);
        }
    }

    void Reference(const ActionReference& r)
    {
        U32(static_cast<uint32_t>(r.GetCount()));
        for (const ReferencePart& p : r.Parts()) {
            U32(p.form);
            U32(p.desiredClass);
            switch (p.form) {
            case kFormName:
                Text(p.name);
                break;
            case kFormOffset:
                U32(static_cast<uint32_t>(p.offset));
                break;
            case kFormEnumerated:
                U32(p.enumType);
                U32(p.value);
                break;
            case kFormClass:
                break;
            default:
                U32(p.value);
                break;
            }
        }
    }

    void Value(const ActionValue& v)
    {
        U32(v.type);
        switch (v.type) {
        case kTypeInteger:
            U32(static_cast<uint32_t>(static_cast<int32_t>(v.integer)));
            break;
        case kTypeLargeInteger:
            U64(static_cast<uint64_t>(v.integer));
            break;
        case kTypeBoolean:
            U8(v.integer != 0 ? 1 : 0);
            break;
        case kTypeFloat:
            U64(v.floatBits);
            break;
        case kTypeUnitFloat:
            U32(v.code);
            U64(v.floatBits);
            break;
        case kTypeEnumerated:
            U32(v.code);
            U32(v.enumValue);
            break;
        case kTypeClass:
        case kTypeGlobalClass:
            U32(v.code);
            break;
        case kTypeText:
            Text(v.text);
            break;
        case kTypeRawData:
        case kTypeAlias:
        case kTypePath:
            Bytes(v.bytes);
            break;
        case kTypeObject:
        case kTypeGlobalObject:
            U32(v.code);
            Descriptor(v.object ? *v.object : ActionDescriptor());
            break;
        case kTypeList:
            U32(v.list ? static_cast<uint32_t>(v.list->GetCount()) : 0);
            if (v.list) {
                for (const ActionValue& item : v.list->Items()) {
                    Value(item);
                }
            }
            break;
        case kTypeReference:
            Reference(v.reference ? *v.reference : ActionReference());
            break;
        default:
            break; // no other type is ever stored
        }
    }
};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    std::string error;

    bool AtEnd() const { return m_pos == m_size; }
    size_t Position() const { return m_pos; }

    bool Fail(const std::string& what)
    {
        if (error.empty()) {
            error = "flattened descriptor, byte " + std::to_string(m_pos) + ": " + what;
        }
        return false;
    }

    bool Need(size_t n, const char* what)
    {
        if (m_size - m_pos < n) {
            return Fail(std::string(what) + " runs past the end of the data");
        }
        return true;
    }
    bool U8(uint8_t& v, const char* what)
    {
        if (!Need(1, what)) {
            return false;
        }
        v = m_data[m_pos++];
        return true;
    }
    bool U16(uint16_t& v, const char* what)
    {
        if (!Need(2, what)) {
            return false;
        }
        v = static_cast<uint16_t>((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool U32(uint32_t& v, const char* what)
    {
        if (!Need(4, what)) {
            return false;
        }
        v = (static_cast<uint32_t>(m_data[m_pos]) << 24) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 16) |
            (static_cast<uint32_t>(m_data[m_pos + 2]) << 8) | static_cast<uint32_t>(m_data[m_pos + 3]);
        m_pos += 4;
        return true;
    }
    bool U64(uint64_t& v, const char* what)
    {
        uint32_t hi = 0;
        uint32_t lo = 0;
        if (!U32(hi, what) || !U32(lo, what)) {
            return false;
        }
        v = (static_cast<uint64_t>(hi) << 32) | lo;
        return true;
    }
    bool Text(std::u16string& s, const char* what)
    {
        uint32_t n = 0;
        if (!U32(n, what) || !Need(static_cast<size_t>(n) * 2, what)) {
            return false;
        }
        s.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            uint16_t c = 0;
            U16(c, what);
            s[i] = static_cast<char16_t>(c);
        }
        return true;
    }
    bool Bytes(std::vector<uint8_t>& b, const char* what)
    {
        uint32_t n = 0;
        if (!U32(n, what) || !Need(n, what)) {
            return false;
        }
        b.assign(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return true;
    }

    bool Descriptor(ActionDescriptor& d, int depth, bool fromText)
    {
        if (depth > kMaxDescriptorDepth) {
            return Fail("objects nested deeper than " + std::to_string(kMaxDescriptorDepth));
        }
        d.SetFromText(fromText);
        uint32_t count = 0;
        if (!U32(count, "key count")) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t key = 0;
            ActionValue value;
            if (!U32(key, "key") || !Value(value, depth, fromText)) {
                return false;
            }
            if (d.HasKey(key)) {
                return Fail("key '" + CodeChars(key) + "' appears twice");
            }
            d.Put(key, std::move(value));
        }
        return true;
    }

    bool Reference(ActionReference& r)
    {
        uint32_t count = 0;
        if (!U32(count, "reference part count")) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            ReferencePart p;
            if (!U32(p.form, "reference form") || !U32(p.desiredClass, "reference class")) {
                return false;
            }
            bool ok = true;
            switch (p.form) {
            case kFormName:
                ok = Text(p.name, "reference name");
                break;
            case kFormOffset: {
                uint32_t v = 0;
                ok = U32(v, "reference offset");
                p.offset = static_cast<int32_t>(v);
                break;
            }
            case kFormEnumerated:
                ok = U32(p.enumType, "reference enumeration") && U32(p.value, "reference enumeration");
                break;
            case kFormClass:
                break;
            case kFormIndex:
            case kFormIdentifier:
            case kFormProperty:
                ok = U32(p.value, "reference value");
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

    bool Value(ActionValue& v, int depth, bool fromText)
    {
        if (!U32(v.type, "value type")) {
            return false;
        }
        switch (v.type) {
        case kTypeInteger: {
            uint32_t x = 0;
            if (!U32(x, "integer")) {
                return false;
            }
            v.integer = static_cast<int32_t>(x);
            return true;
        }
        case kTypeLargeInteger: {
            uint64_t x = 0;
            if (!U64(x, "64-bit integer")) {
                return false;
            }
            v.integer = static_cast<int64_t>(x);
            return true;
        }
        case kTypeBoolean: {
            uint8_t b = 0;
            if (!U8(b, "boolean")) {
                return false;
            }
            if (b > 1) {
                return Fail("boolean value " + std::to_string(b));
            }
            v.integer = b;
            return true;
        }
        case kTypeFloat:
            return U64(v.floatBits, "float");
        case kTypeUnitFloat:
            return U32(v.code, "unit") && U64(v.floatBits, "float");
        case kTypeEnumerated:
            return U32(v.code, "enumeration type") && U32(v.enumValue, "enumeration value");
        case kTypeClass:
        case kTypeGlobalClass:
            return U32(v.code, "class");
        case kTypeText:
            return Text(v.text, "text");
        case kTypeRawData:
        case kTypeAlias:
        case kTypePath:
            return Bytes(v.bytes, "data");
        case kTypeObject:
        case kTypeGlobalObject:
            v.object = std::make_unique<ActionDescriptor>();
            return U32(v.code, "object class") && Descriptor(*v.object, depth + 1, fromText);
        case kTypeList: {
            if (depth + 1 > kMaxDescriptorDepth) {
                return Fail("lists nested deeper than " + std::to_string(kMaxDescriptorDepth));
            }
            uint32_t count = 0;
            if (!U32(count, "list count")) {
                return false;
            }
            v.list = std::make_unique<ActionList>();
            for (uint32_t i = 0; i < count; ++i) {
                ActionValue item;
                if (!Value(item, depth + 1, fromText)) {
                    return false;
                }
                v.list->Append(std::move(item));
            }
            return true;
        }
        case kTypeReference:
            v.reference = std::make_unique<ActionReference>();
            return Reference(*v.reference);
        default:
            return Fail("unknown value type '" + CodeChars(v.type) + "'");
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

std::string CodeChars(uint32_t code)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((code >> shift) & 0xFF);
        s.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return s;
}

std::vector<uint8_t> FlattenDescriptor(const ActionDescriptor& descriptor)
{
    Writer w;
    w.U32(kMagic);
    w.U32(kVersion);
    w.U32(descriptor.IsFromText() ? kFlagFromText : 0);
    w.Descriptor(descriptor);
    return std::move(w.out);
}

bool UnflattenDescriptor(const uint8_t* data, size_t size, ActionDescriptor& descriptor, std::string* error)
{
    descriptor.Clear();
    Reader r(data, data != nullptr ? size : 0);
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t flags = 0;
    bool ok = r.U32(magic, "header") && (magic == kMagic || r.Fail("not a flattened descriptor")) &&
              r.U32(version, "header") &&
              (version == kVersion || r.Fail("version " + std::to_string(version))) &&
              r.U32(flags, "header") && r.Descriptor(descriptor, 0, (flags & kFlagFromText) != 0) &&
              (r.AtEnd() || r.Fail("bytes after the descriptor"));
    if (!ok) {
        descriptor = ActionDescriptor();
        if (error != nullptr) {
            *error = r.error;
        }
    }
    return ok;
}

} // namespace psapi
