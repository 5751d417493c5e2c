/*
 * Turns a descriptor tree into one flat run of bytes and back. Writer and Reader are mirror images
 * that walk the tree recursively, and the stream holds no sizes for whole values, so both must
 * agree on the payload of each type code. Writer puts out a count before each group of entries,
 * parts or items, and Reader takes exactly that many. A failed read throws through the whole
 * recursion and is turned into a false result in UnflattenDescriptor. A new value type or
 * reference form needs a matching case on both sides.
 */
#include "platform/psapi/DescriptorBinary.h"

#include <bit>

#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/PSCodes.h"

namespace psapi {

namespace base = tvrk::base;

namespace {

constexpr uint32_t kMagic = FourCC("TvDs");
constexpr uint32_t kVersion = 1;
constexpr uint32_t kFlagFromText = 1;

// Appends to one buffer in the order of the calls. The caller writes the header first, then the
// root descriptor.
class Writer
{
public:
    base::ByteWriter out;

    void U8(uint8_t v) { out.U8(v); }
    void U32(uint32_t v) { out.U32(v); }
    void U64(uint64_t v) { out.U64(v); }
    void Text(const std::u16string& s)
    {
        // The count is in UTF-16 code units, not bytes, and Reader::Text passes it on in the same
        // unit.
        U32(static_cast<uint32_t>(s.size()));
        out.Utf16(s);
    }
    void Bytes(const std::vector<uint8_t>& b)
    {
        U32(static_cast<uint32_t>(b.size()));
        out.Raw(b);
    }

    void Descriptor(const ActionDescriptor& d)
    {
        // A descriptor holding a single boolean takes 4 bytes of count, 4 of key, 4 of type and 1
        // of value: 13 in all, or 25 with the 12-byte file header.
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
            // Form and class come first for each part, because the reader needs the form to know
            // what follows.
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
                // The remaining forms carry one 32-bit number. The reader lists them by name and
                // refuses others, so a new form must be added there too.
                U32(p.value);
                break;
            }
        }
    }

    void Value(const ActionValue& v)
    {
        // The type code goes first, since it alone tells the reader which payload to expect.
        U32(v.type);
        switch (v.type) {
        case kTypeInteger:
            // Only the low 32 bits are kept: -2 is written as FFFFFFFE and gets its sign back in
            // Reader::Value.
            U32(static_cast<uint32_t>(static_cast<int32_t>(v.integer)));
            break;
        case kTypeLargeInteger:
            U64(static_cast<uint64_t>(v.integer));
            break;
        case kTypeBoolean:
            // Any nonzero integer becomes 1, because the reader refuses a boolean byte above 1.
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
            // A missing object is written as a descriptor with no keys, so it reads back as an
            // empty object and not as null.
            Descriptor(v.object ? *v.object : ActionDescriptor());
            break;
        case kTypeList:
            // A missing list is written as count 0 and likewise reads back as an empty list.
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

// Every read is checked by base::ByteReader, which throws FileFormatError naming the
// field being read and its offset; the reader's own checks fail the same way.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_r(data, size, 0, "flattened descriptor", "header") {}

    bool AtEnd() const { return m_r.AtEnd(); }

    // Checks chain as "read && read"; a failed one throws, so they return true.
    [[noreturn]] bool Fail(const std::string& what) { m_r.Fail(what); }

    bool U8(uint8_t& v, const char* what)
    {
        // The section is set before the read, so that an exception names the field that was being
        // read.
        m_r.SetSection(what);
        v = m_r.U8();
        return true;
    }
    bool U32(uint32_t& v, const char* what)
    {
        m_r.SetSection(what);
        v = m_r.U32();
        return true;
    }
    bool U64(uint64_t& v, const char* what)
    {
        m_r.SetSection(what);
        v = m_r.U64();
        return true;
    }
    bool Text(std::u16string& s, const char* what)
    {
        uint32_t n = 0;
        U32(n, what);
        s = m_r.Utf16(n);
        return true;
    }
    bool Bytes(std::vector<uint8_t>& b, const char* what)
    {
        uint32_t n = 0;
        U32(n, what);
        // Take checks the length against the data left before the vector grows, so an oversized
        // count fails here and not in a huge allocation.
        const uint8_t* p = m_r.Take(n);
        b.assign(p, p + n);
        return true;
    }

    bool Descriptor(ActionDescriptor& d, int depth, bool fromText)
    {
        // The root is at depth 0 and each object or list adds one, so depth 64 is still read and
        // 65 is refused. This bounds the recursion for hostile or damaged input.
        if (depth > kMaxDescriptorDepth) {
            return Fail("objects nested deeper than " + std::to_string(kMaxDescriptorDepth));
        }
        // The stream has a single from-text flag, in its header, so it is passed down and set on
        // each nested descriptor as well.
        d.SetFromText(fromText);
        uint32_t count = 0;
        if (!U32(count, "key count")) {
            return false;
        }
        // Nothing is reserved for the count. If it exceeds the entries present, the next read past
        // the end throws.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t key = 0;
            ActionValue value;
            if (!U32(key, "key") || !Value(value, depth, fromText)) {
                return false;
            }
            // Checked before Put, so that a repeated key is an error and neither value silently
            // wins.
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
                // The cast restores the sign: FFFFFFFF becomes an offset of -1.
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
                // An unknown form can't be skipped, because nothing in the stream tells how long
                // its payload is.
                return Fail("unknown reference form '" + CodeChars(p.form) + "'");
            }
            if (!ok) {
                return false;
            }
            r.Append(std::move(p));
        }
        return true;
    }

    // Fills only the fields that the type uses; the others keep their defaults. The depth passed
    // in is that of the container holding this value.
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
            // Going through int32_t extends the sign into the 64-bit field, so FFFFFFFE becomes
            // -2.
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
            // The depth limit for objects is checked at the start of Descriptor, after the class
            // has been read.
            return U32(v.code, "object class") && Descriptor(*v.object, depth + 1, fromText);
        case kTypeList: {
            // Lists recurse through Value, which has no general depth check, so the limit is
            // applied here. A list inside a container at depth 63 is read; one inside a container
            // at depth 64 is refused.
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
    base::ByteReader m_r;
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
    // Only the root's flag is stored; on reading, the nested descriptors take the same one.
    w.U32(descriptor.IsFromText() ? kFlagFromText : 0);
    w.Descriptor(descriptor);
    // The buffer is moved out of the writer, which is about to be destroyed, to avoid a copy.
    return std::move(w.out.Bytes());
}

bool UnflattenDescriptor(const uint8_t* data, size_t size, ActionDescriptor& descriptor, std::string* error)
{
    descriptor.Clear();
    try {
        // Null data counts as zero bytes, so it ends in the ordinary error for a header cut short.
        Reader r(data, data != nullptr ? size : 0);
        uint32_t magic = 0;
        uint32_t version = 0;
        uint32_t flags = 0;
        r.U32(magic, "header");
        // The magic and version are checked before the flags and keys are read, so that foreign
        // data gets a clear message and not an error about some key.
        if (magic != kMagic)
            r.Fail("not a flattened descriptor");
        r.U32(version, "header");
        if (version != kVersion)
            r.Fail("version " + std::to_string(version));
        r.U32(flags, "header");
        r.Descriptor(descriptor, 0, (flags & kFlagFromText) != 0);
        // The data must end exactly where the root descriptor does; leftover bytes make the whole
        // input invalid.
        if (!r.AtEnd())
            r.Fail("bytes after the descriptor");
        return true;
    } catch (const base::FileFormatError& e) {
        // Entries read before the failure are dropped, so the caller never sees part of a
        // descriptor.
        descriptor = ActionDescriptor();
        if (error != nullptr) {
            *error = e.what();
        }
        return false;
    }
}

} // namespace psapi
