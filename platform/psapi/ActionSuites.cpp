/*
 * Fills the function tables through which a caller works with descriptors, lists, references,
 * Unicode strings and aliases by pointer and error code. A put goes from its table slot to a value
 * builder, which makes a tagged ActionValue, and then to the store step of the descriptor or list.
 * A get finds the value first, then hands it to a reader that checks the type tag before copying
 * anything out. Descriptors and lists share these builders and readers, so a change to one shows
 * up in both suites. Nested objects, lists and references are copied on the way in and on the way
 * out, so the caller owns what it receives and still owns what it passed.
 */
#include "platform/psapi/ActionSuites.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/base/Utf.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/AliasHandle.h"
#include "platform/psapi/DescriptorBinary.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/ZString.h"

namespace psapi {

namespace {

// Runs a suite function body; memory failures become -108, nothing escapes.
template <class F> SPErr Guard(F&& body)
{
    // The callers build their values inside the lambda rather than before the Guard call, because
    // the building is what allocates. Moved out of the lambda, a failed allocation would escape
    // this try block.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kPSMemFullErr;
    } catch (...) { // no exception crosses a suite: the host's code is the answer
        return kPSParamErr;
    }
}

// Copies UTF-8 text into a caller's buffer of maxLength bytes, terminator included. Text that does
// not fit is shortened and still reported as kNoErr, so a caller that needs the whole string must
// ask for the length first.
SPErr CopyUtf8(const std::string& text, char* dst, uint32_t maxLength)
{
    // A zero maxLength has to be refused here: maxLength - 1 below is unsigned and would wrap to
    // 4294967295.
    if (dst == nullptr || maxLength == 0) {
        return kErrParm;
    }
    // One byte is held back for the terminator. With maxLength 5, "hello" is cut to a limit of 4
    // bytes, giving "hell" and the zero.
    const size_t n = tvrk::base::Utf::Utf8Cut(text, maxLength - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
    return kNoErr;
}

// ---- value builders -----------------------------------------------------------

ActionValue Integer(int32_t v)
{
    // The integer field also carries booleans and 64-bit integers, so the type tag is what tells a
    // reader how to take it.
    ActionValue a(kTypeInteger);
    a.integer = v;
    return a;
}
// Serves both plain and unit floats; the plain puts pass 0 as the unit.
ActionValue Float(DescriptorTypeID type, DescriptorUnitID unit, double v)
{
    ActionValue a(type);
    a.code = unit;
    // The double is kept as its bit pattern, not converted: 1.0 becomes 0x3FF0000000000000.
    // ReadFloat and ReadUnitFloat reverse this with the same bit_cast, so the value comes back bit
    // for bit.
    a.floatBits = std::bit_cast<uint64_t>(v);
    return a;
}
ActionValue Boolean(uint8_t v)
{
    ActionValue a(kTypeBoolean);
    // Any nonzero byte is stored as 1, so a put of 5 reads back as 1.
    a.integer = v != 0 ? 1 : 0;
    return a;
}
// Covers enumerations and classes. For an enumeration, code is the enumeration type and value the
// chosen member; for a class, code is the class and value stays 0.
ActionValue Code(DescriptorTypeID type, uint32_t code, uint32_t value = 0)
{
    ActionValue a(type);
    a.code = code;
    a.enumValue = value;
    return a;
}
ActionValue Integer64(int64_t v)
{
    ActionValue a(kTypeLargeInteger);
    a.integer = v;
    return a;
}
ActionValue Text(std::u16string text)
{
    ActionValue a(kTypeText);
    a.text = std::move(text);
    return a;
}
// Takes a copy of the bytes, used for raw data, aliases and paths. The tag passed in is the sole
// difference between those kinds.
ActionValue Bytes(DescriptorTypeID type, const void* data, size_t size)
{
    ActionValue a(type);
    // With size 0 the data pointer is not touched, so it may be null and the value keeps an empty
    // byte vector.
    if (size > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        a.bytes.assign(p, p + size);
    }
    return a;
}
// Stores a copy of d, so the caller keeps ownership of its descriptor and may change or free it
// afterwards. The class goes into the code field, where ReadObject picks it up again.
ActionValue Object(DescriptorTypeID type, DescriptorClassID cls, const ActionDescriptor& d)
{
    ActionValue a(type);
    a.code = cls;
    a.object = std::make_unique<ActionDescriptor>(d);
    return a;
}
ActionValue List(const ActionList& l)
{
    ActionValue a(kTypeList);
    a.list = std::make_unique<ActionList>(l);
    return a;
}
ActionValue Reference(const ActionReference& r)
{
    ActionValue a(kTypeReference);
    a.reference = std::make_unique<ActionReference>(r);
    return a;
}

// Builds a value for one of the typed puts; the store callback files it under
// a key (descriptor) or appends it (list).
template <class Store> SPErr PutText(Store store, const char* cstr)
{
    // Null is turned away before the conversion, which needs a terminated string to read.
    if (cstr == nullptr) {
        return kErrParm;
    }
    return store(Text(tvrk::base::Utf::Utf8ToUtf16(cstr)));
}

// ---- value readers ----------------------------------------------------------------

bool Is(const ActionValue* v, DescriptorTypeID type)
{
    // Needs a non-null value. DGet and LGet settle that before they run a reader, which is why the
    // readers make no such check.
    return v->type == type;
}

// Accepts the 32-bit tag alone: a value put as a 64-bit integer gives kPSWrongTypeErr here instead
// of being narrowed. ReadInteger64 is just as strict the other way round.
SPErr ReadInteger(const ActionValue* v, int32_t* out)
{
    if (!Is(v, kTypeInteger)) {
        return kPSWrongTypeErr;
    }
    *out = static_cast<int32_t>(v->integer);
    return kNoErr;
}
SPErr ReadFloat(const ActionValue* v, double* out)
{
    // A unit float is refused here, so its unit cannot get lost unnoticed; ReadUnitFloat is the
    // reader for it.
    if (!Is(v, kTypeFloat)) {
        return kPSWrongTypeErr;
    }
    *out = std::bit_cast<double>(v->floatBits);
    return kNoErr;
}
SPErr ReadUnitFloat(const ActionValue* v, DescriptorUnitID* unit, double* out)
{
    if (!Is(v, kTypeUnitFloat)) {
        return kPSWrongTypeErr;
    }
    // The unit is optional: a caller that wants the number alone passes null. The out pointer has
    // no such check because DGet and LGet have already made it.
    if (unit != nullptr) {
        *unit = v->code;
    }
    *out = std::bit_cast<double>(v->floatBits);
    return kNoErr;
}
// Gives the length in UTF-8 bytes without the terminator, though the text is held as UTF-16. A
// single "é" is one UTF-16 unit but two bytes, so the length is 2 and ReadString needs a maxLength
// of 3 to return it whole.
SPErr ReadStringLength(const ActionValue* v, uint32_t* length)
{
    if (!Is(v, kTypeText)) {
        return kPSWrongTypeErr;
    }
    *length = static_cast<uint32_t>(tvrk::base::Utf::Utf16ToUtf8(v->text).size());
    return kNoErr;
}
SPErr ReadString(const ActionValue* v, char* cstr, uint32_t maxLength)
{
    if (!Is(v, kTypeText)) {
        return kPSWrongTypeErr;
    }
    return CopyUtf8(tvrk::base::Utf::Utf16ToUtf8(v->text), cstr, maxLength);
}
SPErr ReadBoolean(const ActionValue* v, uint8_t* out)
{
    if (!Is(v, kTypeBoolean)) {
        return kPSWrongTypeErr;
    }
    *out = v->integer != 0 ? 1 : 0;
    return kNoErr;
}
// Hands out a new list copied from the stored one. The caller must free it, and changes made to it
// do not reach the value it came from.
SPErr ReadList(const ActionValue* v, PIActionList* out)
{
    // The second test guards the dereference below against a value that has the list tag but no
    // list behind it. ReadObject and ReadReference do the same for their pointers.
    if (!Is(v, kTypeList) || !v->list) {
        return kPSWrongTypeErr;
    }
    *out = new ActionList(*v->list);
    return kNoErr;
}
// The type argument separates plain from global objects; each getter asks for its own tag, and the
// other one counts as a wrong type. The caller owns the returned copy.
SPErr ReadObject(const ActionValue* v, DescriptorTypeID type, DescriptorClassID* cls, PIActionDescriptor* out)
{
    if (!Is(v, type) || !v->object) {
        return kPSWrongTypeErr;
    }
    if (cls != nullptr) {
        *cls = v->code;
    }
    *out = new ActionDescriptor(*v->object);
    return kNoErr;
}
// Reverses Code: the enumeration type comes from the code field and the member from enumValue. The
// type pointer may be null.
SPErr ReadEnumerated(const ActionValue* v, DescriptorEnumTypeID* type, DescriptorEnumID* out)
{
    if (!Is(v, kTypeEnumerated)) {
        return kPSWrongTypeErr;
    }
    if (type != nullptr) {
        *type = v->code;
    }
    *out = v->enumValue;
    return kNoErr;
}
SPErr ReadReference(const ActionValue* v, PIActionReference* out)
{
    if (!Is(v, kTypeReference) || !v->reference) {
        return kPSWrongTypeErr;
    }
    *out = new ActionReference(*v->reference);
    return kNoErr;
}
SPErr ReadClass(const ActionValue* v, DescriptorClassID* out)
{
    // Plain and global classes are both accepted, which lets one getter fill the GetClass and
    // GetGlobalClass slots. A caller that must tell them apart asks GetType.
    if (!Is(v, kTypeClass) && !Is(v, kTypeGlobalClass)) {
        return kPSWrongTypeErr;
    }
    *out = v->code;
    return kNoErr;
}
// Copies the stored bytes into a new host handle and passes that to the caller. Aliases and paths
// are both accepted, so the same getter fills the GetAlias and GetPath slots.
SPErr ReadAlias(const ActionValue* v, PSHandle* out)
{
    if (!Is(v, kTypeAlias) && !Is(v, kTypePath)) {
        return kPSWrongTypeErr;
    }
    // Handle sizes are signed 32-bit numbers. The test must come before the cast below, which
    // would otherwise turn a larger size into a wrong or negative one.
    if (v->bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return kPSMemFullErr;
    }
    HostHandle* h = HostHandle::NewCopy(v->bytes.data(), static_cast<int32_t>(v->bytes.size()));
    // NewCopy reports failure with a null pointer rather than an exception, so Guard would not
    // notice it.
    if (h == nullptr) {
        return kPSMemFullErr;
    }
    *out = h;
    return kNoErr;
}
SPErr ReadInteger64(const ActionValue* v, int64_t* out)
{
    if (!Is(v, kTypeLargeInteger)) {
        return kPSWrongTypeErr;
    }
    *out = v->integer;
    return kNoErr;
}
SPErr ReadDataLength(const ActionValue* v, int32_t* out)
{
    if (!Is(v, kTypeRawData)) {
        return kPSWrongTypeErr;
    }
    *out = static_cast<int32_t>(v->bytes.size());
    return kNoErr;
}
// Copies the whole byte block and is given no buffer size. The caller must first ask for the data
// length and provide at least that many bytes.
SPErr ReadData(const ActionValue* v, void* out)
{
    if (!Is(v, kTypeRawData)) {
        return kPSWrongTypeErr;
    }
    // Empty data succeeds without writing anything. The getters still demand a non-null out
    // pointer, even for a length of 0.
    if (!v->bytes.empty()) {
        std::memcpy(out, v->bytes.data(), v->bytes.size());
    }
    return kNoErr;
}
SPErr ReadZString(const ActionValue* v, ASZString* out)
{
    if (!Is(v, kTypeText)) {
        return kPSWrongTypeErr;
    }
    *out = ZString::Make(v->text);
    return kNoErr;
}

// ---- descriptor suite ----------------------------------------------------------------

// Files the value under the key of the descriptor.
SPErr DPut(PIActionDescriptor d, DescriptorKeyID key, ActionValue value)
{
    // The put functions leave the check of the descriptor to this point, so for them a null
    // descriptor comes back as kErrParm after the value has been built and dropped.
    if (d == nullptr) {
        return kErrParm;
    }
    d->Put(key, std::move(value));
    return kNoErr;
}

// Finds the key and runs the reader on its value.
template <class Out, class Reader>
SPErr DGet(PIActionDescriptor d, DescriptorKeyID key, Out* out, Reader read)
{
    // One check serves the typed getters: the descriptor and the main out pointer must be set.
    // Secondary results such as a unit or a class are left to the readers, which treat them as
    // optional.
    if (d == nullptr || out == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        const ActionValue* v = d->Find(key);
        // A missing key and a wrong type give different codes: kPSKeyNotFoundErr from here,
        // kPSWrongTypeErr from the reader. The reader runs inside Guard because many of them
        // allocate copies.
        return v == nullptr ? kPSKeyNotFoundErr : read(v, out);
    });
}

SPErr DMake(PIActionDescriptor* d)
{
    if (d == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        *d = new ActionDescriptor();
        return kNoErr;
    });
}
// Null is allowed and does nothing, as delete defines it. Lists, objects and references obtained
// from this descriptor are separate copies and stay valid.
SPErr DFree(PIActionDescriptor d)
{
    delete d;
    return kNoErr;
}
// Reports the tag without looking at the content, so it works for a value of any type. A caller
// that does not know what is stored asks this first and then picks the matching getter.
SPErr DGetType(PIActionDescriptor d, DescriptorKeyID key, DescriptorTypeID* type)
{
    return DGet(d, key, type, [](const ActionValue* v, DescriptorTypeID* out) {
        *out = v->type;
        return kNoErr;
    });
}
// Gives access by position where the other getters go by key. Together with GetCount it lets a
// caller walk through a descriptor whose keys it does not know.
SPErr DGetKey(PIActionDescriptor d, uint32_t index, DescriptorKeyID* key)
{
    if (d == nullptr || key == nullptr) {
        return kErrParm;
    }
    return d->GetKey(index, *key) ? kNoErr : kPSIndexRangeErr;
}
SPErr DHasKey(PIActionDescriptor d, DescriptorKeyID key, uint8_t* has)
{
    if (d == nullptr || has == nullptr) {
        return kErrParm;
    }
    *has = d->HasKey(key) ? 1 : 0;
    return kNoErr;
}
SPErr DGetCount(PIActionDescriptor d, uint32_t* count)
{
    if (d == nullptr || count == nullptr) {
        return kErrParm;
    }
    *count = static_cast<uint32_t>(d->GetCount());
    return kNoErr;
}
SPErr DIsEqual(PIActionDescriptor d, PIActionDescriptor other, uint8_t* equal)
{
    if (d == nullptr || other == nullptr || equal == nullptr) {
        return kErrParm;
    }
    *equal = (*d == *other) ? 1 : 0;
    return kNoErr;
}
SPErr DErase(PIActionDescriptor d, DescriptorKeyID key)
{
    if (d == nullptr) {
        return kErrParm;
    }
    // Erasing a key that is not there is reported as an error, not passed over as already done.
    return d->Erase(key) ? kNoErr : kPSKeyNotFoundErr;
}
SPErr DClear(PIActionDescriptor d)
{
    if (d == nullptr) {
        return kErrParm;
    }
    d->Clear();
    return kNoErr;
}

SPErr DPutInteger(PIActionDescriptor d, DescriptorKeyID k, int32_t v)
{
    return Guard([&] { return DPut(d, k, Integer(v)); });
}
SPErr DPutFloat(PIActionDescriptor d, DescriptorKeyID k, double v)
{
    return Guard([&] { return DPut(d, k, Float(kTypeFloat, 0, v)); });
}
SPErr DPutUnitFloat(PIActionDescriptor d, DescriptorKeyID k, DescriptorUnitID u, double v)
{
    return Guard([&] { return DPut(d, k, Float(kTypeUnitFloat, u, v)); });
}
// Two steps are nested here: PutText checks and converts the string, then calls the inner lambda
// to file the result under the key. The list suite passes an appending lambda to the same helper.
SPErr DPutString(PIActionDescriptor d, DescriptorKeyID k, const char* s)
{
    return Guard([&] { return PutText([&](ActionValue v) { return DPut(d, k, std::move(v)); }, s); });
}
SPErr DPutBoolean(PIActionDescriptor d, DescriptorKeyID k, uint8_t v)
{
    return Guard([&] { return DPut(d, k, Boolean(v)); });
}
SPErr DPutList(PIActionDescriptor d, DescriptorKeyID k, PIActionList l)
{
    // The list is dereferenced while the value is being built, before DPut makes its own check, so
    // a null argument has to be stopped here. The other puts that take an object pointer do the
    // same.
    if (l == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return DPut(d, k, List(*l)); });
}
SPErr DPutObject(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID c, PIActionDescriptor v)
{
    if (v == nullptr) {
        return kErrParm;
    }
    // The copy of v is finished before DPut runs. Putting a descriptor into itself therefore
    // stores a snapshot of its earlier state and makes no cycle.
    return Guard([&] { return DPut(d, k, Object(kTypeObject, c, *v)); });
}
SPErr DPutGlobalObject(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID c, PIActionDescriptor v)
{
    if (v == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return DPut(d, k, Object(kTypeGlobalObject, c, *v)); });
}
SPErr DPutEnumerated(PIActionDescriptor d, DescriptorKeyID k, DescriptorEnumTypeID t, DescriptorEnumID v)
{
    return Guard([&] { return DPut(d, k, Code(kTypeEnumerated, t, v)); });
}
SPErr DPutReference(PIActionDescriptor d, DescriptorKeyID k, PIActionReference r)
{
    if (r == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return DPut(d, k, Reference(*r)); });
}
SPErr DPutClass(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID c)
{
    return Guard([&] { return DPut(d, k, Code(kTypeClass, c)); });
}
SPErr DPutGlobalClass(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID c)
{
    return Guard([&] { return DPut(d, k, Code(kTypeGlobalClass, c)); });
}
// Shared by the alias and path puts. The handle's bytes are copied as they stand, without a look
// at their layout, and the handle stays with the caller.
SPErr DPutAliasOfType(PIActionDescriptor d, DescriptorKeyID k, DescriptorTypeID type, PSHandle h)
{
    if (h == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return DPut(d, k, Bytes(type, h->Data(), static_cast<size_t>(h->GetSize()))); });
}
SPErr DPutAlias(PIActionDescriptor d, DescriptorKeyID k, PSHandle h)
{
    return DPutAliasOfType(d, k, kTypeAlias, h);
}
SPErr DPutPath(PIActionDescriptor d, DescriptorKeyID k, PSHandle h)
{
    return DPutAliasOfType(d, k, kTypePath, h);
}
SPErr DPutInteger64(PIActionDescriptor d, DescriptorKeyID k, int64_t v)
{
    return Guard([&] { return DPut(d, k, Integer64(v)); });
}
SPErr DPutData(PIActionDescriptor d, DescriptorKeyID k, int32_t length, const void* data)
{
    // A negative length must be caught before the cast to size_t, where -1 would become the
    // largest possible size. A null pointer is fine when the length is 0, and stores empty data.
    if (length < 0 || (length > 0 && data == nullptr)) {
        return kErrParm;
    }
    return Guard([&] { return DPut(d, k, Bytes(kTypeRawData, data, static_cast<size_t>(length))); });
}
SPErr DPutZString(PIActionDescriptor d, DescriptorKeyID k, ASZString z)
{
    if (z == nullptr) {
        return kErrParm;
    }
    // Stores the text itself, not the string object, so the caller can release z afterwards
    // without affecting the value.
    return Guard([&] { return DPut(d, k, Text(z->Text())); });
}

SPErr DGetInteger(PIActionDescriptor d, DescriptorKeyID k, int32_t* v)
{
    return DGet(d, k, v, ReadInteger);
}
SPErr DGetFloat(PIActionDescriptor d, DescriptorKeyID k, double* v)
{
    return DGet(d, k, v, ReadFloat);
}
SPErr DGetUnitFloat(PIActionDescriptor d, DescriptorKeyID k, DescriptorUnitID* u, double* v)
{
    // DGet passes one out pointer to its reader, so the unit pointer travels in the capture. That
    // is why u may be null while a null v gives kErrParm. The object and enumeration getters
    // follow the same pattern.
    return DGet(d, k, v, [u](const ActionValue* a, double* out) { return ReadUnitFloat(a, u, out); });
}
SPErr DGetStringLength(PIActionDescriptor d, DescriptorKeyID k, uint32_t* n)
{
    return DGet(d, k, n, ReadStringLength);
}
SPErr DGetString(PIActionDescriptor d, DescriptorKeyID k, char* s, uint32_t max)
{
    // The buffer size is captured, since the reader signature has no room for it. Text longer than
    // max - 1 bytes is shortened by CopyUtf8 without an error.
    return DGet(d, k, s, [max](const ActionValue* a, char* out) { return ReadString(a, out, max); });
}
SPErr DGetBoolean(PIActionDescriptor d, DescriptorKeyID k, uint8_t* v)
{
    return DGet(d, k, v, ReadBoolean);
}
SPErr DGetList(PIActionDescriptor d, DescriptorKeyID k, PIActionList* v)
{
    return DGet(d, k, v, ReadList);
}
SPErr DGetObject(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID* c, PIActionDescriptor* v)
{
    return DGet(d, k, v, [c](const ActionValue* a, PIActionDescriptor* out) {
        return ReadObject(a, kTypeObject, c, out);
    });
}
SPErr DGetGlobalObject(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID* c, PIActionDescriptor* v)
{
    return DGet(d, k, v, [c](const ActionValue* a, PIActionDescriptor* out) {
        return ReadObject(a, kTypeGlobalObject, c, out);
    });
}
SPErr DGetEnumerated(PIActionDescriptor d, DescriptorKeyID k, DescriptorEnumTypeID* t, DescriptorEnumID* v)
{
    return DGet(d, k, v,
                [t](const ActionValue* a, DescriptorEnumID* out) { return ReadEnumerated(a, t, out); });
}
SPErr DGetReference(PIActionDescriptor d, DescriptorKeyID k, PIActionReference* v)
{
    return DGet(d, k, v, ReadReference);
}
SPErr DGetClass(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID* v)
{
    return DGet(d, k, v, ReadClass);
}
SPErr DGetAlias(PIActionDescriptor d, DescriptorKeyID k, PSHandle* v)
{
    return DGet(d, k, v, ReadAlias);
}
SPErr DGetInteger64(PIActionDescriptor d, DescriptorKeyID k, int64_t* v)
{
    return DGet(d, k, v, ReadInteger64);
}
SPErr DGetDataLength(PIActionDescriptor d, DescriptorKeyID k, int32_t* v)
{
    return DGet(d, k, v, ReadDataLength);
}
SPErr DGetData(PIActionDescriptor d, DescriptorKeyID k, void* v)
{
    return DGet(d, k, v, ReadData);
}
SPErr DGetZString(PIActionDescriptor d, DescriptorKeyID k, ASZString* v)
{
    return DGet(d, k, v, ReadZString);
}

// Writes the descriptor in its flattened form into a new handle, which then belongs to the caller.
// DHandleToDescriptor is the way back.
SPErr DAsHandle(PIActionDescriptor d, PSHandle* out)
{
    if (d == nullptr || out == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        const std::vector<uint8_t> bytes = FlattenDescriptor(*d);
        if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
            // A lambda without a declared return type needs the same type from each return
            // statement. The cast brings this error code to SPErr, matching the kNoErr at the end.
            return static_cast<SPErr>(kPSMemFullErr);
        }
        HostHandle* h = HostHandle::NewCopy(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (h == nullptr) {
            return static_cast<SPErr>(kPSMemFullErr);
        }
        *out = h;
        return kNoErr;
    });
}
// Builds a new descriptor from flattened bytes. The handle is read but not freed, so it stays with
// the caller.
SPErr DHandleToDescriptor(PSHandle h, PIActionDescriptor* out)
{
    if (h == nullptr || out == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        // The unique_ptr owns the descriptor until parsing has succeeded. If the data is bad or an
        // exception is thrown, the half-filled object is deleted and the caller's pointer is left
        // as it was.
        auto d = std::make_unique<ActionDescriptor>();
        if (!UnflattenDescriptor(h->Data(), static_cast<size_t>(h->GetSize()), *d)) {
            return static_cast<SPErr>(kPSBadDataErr);
        }
        *out = d.release();
        return kNoErr;
    });
}

// C++ requires designated initializers to follow the order in which the struct declares its
// members, so a new entry must go in at the matching place. GetGlobalClass and GetPath reuse the
// class and alias getters, whose readers accept both tags.
const PSActionDescriptorSuite5 kDescriptorSuite = {
    .Make = DMake,
    .Free = DFree,
    .GetType = DGetType,
    .GetKey = DGetKey,
    .HasKey = DHasKey,
    .GetCount = DGetCount,
    .IsEqual = DIsEqual,
    .Erase = DErase,
    .Clear = DClear,
    .PutInteger = DPutInteger,
    .PutFloat = DPutFloat,
    .PutUnitFloat = DPutUnitFloat,
    .PutString = DPutString,
    .PutBoolean = DPutBoolean,
    .PutList = DPutList,
    .PutObject = DPutObject,
    .PutGlobalObject = DPutGlobalObject,
    .PutEnumerated = DPutEnumerated,
    .PutReference = DPutReference,
    .PutClass = DPutClass,
    .PutGlobalClass = DPutGlobalClass,
    .PutAlias = DPutAlias,
    .PutPath = DPutPath,
    .PutInteger64 = DPutInteger64,
    .PutData = DPutData,
    .PutZString = DPutZString,
    .GetInteger = DGetInteger,
    .GetFloat = DGetFloat,
    .GetUnitFloat = DGetUnitFloat,
    .GetStringLength = DGetStringLength,
    .GetString = DGetString,
    .GetBoolean = DGetBoolean,
    .GetList = DGetList,
    .GetObject = DGetObject,
    .GetGlobalObject = DGetGlobalObject,
    .GetEnumerated = DGetEnumerated,
    .GetReference = DGetReference,
    .GetClass = DGetClass,
    .GetGlobalClass = DGetClass,
    .GetAlias = DGetAlias,
    .GetPath = DGetAlias,
    .GetInteger64 = DGetInteger64,
    .GetDataLength = DGetDataLength,
    .GetData = DGetData,
    .GetZString = DGetZString,
    .AsHandle = DAsHandle,
    .HandleToDescriptor = DHandleToDescriptor,
};

// ---- list suite --------------------------------------------------------------------------

SPErr LAppend(PIActionList l, ActionValue value)
{
    // As with DPut, this is where the put functions catch a null list. The list puts take no
    // index; a value is added by appending.
    if (l == nullptr) {
        return kErrParm;
    }
    l->Append(std::move(value));
    return kNoErr;
}

template <class Out, class Reader> SPErr LGet(PIActionList l, uint32_t index, Out* out, Reader read)
{
    if (l == nullptr || out == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        const ActionValue* v = l->At(index);
        // An index without an element gives kPSIndexRangeErr, where the descriptor suite would
        // answer kPSKeyNotFoundErr. The readers behind both are the same, so type errors do not
        // differ.
        return v == nullptr ? kPSIndexRangeErr : read(v, out);
    });
}

SPErr LMake(PIActionList* l)
{
    if (l == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        *l = new ActionList();
        return kNoErr;
    });
}
// Null is accepted, as in DFree. Values read out of the list earlier are copies and outlive it.
SPErr LFree(PIActionList l)
{
    delete l;
    return kNoErr;
}
SPErr LGetType(PIActionList l, uint32_t i, DescriptorTypeID* t)
{
    return LGet(l, i, t, [](const ActionValue* v, DescriptorTypeID* out) {
        *out = v->type;
        return kNoErr;
    });
}
SPErr LGetCount(PIActionList l, uint32_t* n)
{
    if (l == nullptr || n == nullptr) {
        return kErrParm;
    }
    *n = static_cast<uint32_t>(l->GetCount());
    return kNoErr;
}
SPErr LClear(PIActionList l)
{
    if (l == nullptr) {
        return kErrParm;
    }
    l->Clear();
    return kNoErr;
}
SPErr LPutInteger(PIActionList l, int32_t v)
{
    return Guard([&] { return LAppend(l, Integer(v)); });
}
SPErr LPutFloat(PIActionList l, double v)
{
    return Guard([&] { return LAppend(l, Float(kTypeFloat, 0, v)); });
}
SPErr LPutUnitFloat(PIActionList l, DescriptorUnitID u, double v)
{
    return Guard([&] { return LAppend(l, Float(kTypeUnitFloat, u, v)); });
}
SPErr LPutString(PIActionList l, const char* s)
{
    return Guard([&] { return PutText([&](ActionValue v) { return LAppend(l, std::move(v)); }, s); });
}
SPErr LPutBoolean(PIActionList l, uint8_t v)
{
    return Guard([&] { return LAppend(l, Boolean(v)); });
}
SPErr LPutList(PIActionList l, PIActionList v)
{
    if (v == nullptr) {
        return kErrParm;
    }
    // The argument list is copied before the append takes place, so a list can be put into itself:
    // it gains a copy of its former content as one nested element.
    return Guard([&] { return LAppend(l, List(*v)); });
}
SPErr LPutObject(PIActionList l, DescriptorClassID c, PIActionDescriptor v)
{
    if (v == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return LAppend(l, Object(kTypeObject, c, *v)); });
}
SPErr LPutEnumerated(PIActionList l, DescriptorEnumTypeID t, DescriptorEnumID v)
{
    return Guard([&] { return LAppend(l, Code(kTypeEnumerated, t, v)); });
}
SPErr LPutReference(PIActionList l, PIActionReference r)
{
    if (r == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return LAppend(l, Reference(*r)); });
}
SPErr LPutClass(PIActionList l, DescriptorClassID c)
{
    return Guard([&] { return LAppend(l, Code(kTypeClass, c)); });
}
SPErr LPutAlias(PIActionList l, PSHandle h)
{
    if (h == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return LAppend(l, Bytes(kTypeAlias, h->Data(), static_cast<size_t>(h->GetSize()))); });
}
SPErr LPutInteger64(PIActionList l, int64_t v)
{
    return Guard([&] { return LAppend(l, Integer64(v)); });
}
SPErr LPutData(PIActionList l, int32_t length, const void* data)
{
    // Same rule as in DPutData: no negative length, and null data just with length 0.
    if (length < 0 || (length > 0 && data == nullptr)) {
        return kErrParm;
    }
    return Guard([&] { return LAppend(l, Bytes(kTypeRawData, data, static_cast<size_t>(length))); });
}
SPErr LPutZString(PIActionList l, ASZString z)
{
    if (z == nullptr) {
        return kErrParm;
    }
    return Guard([&] { return LAppend(l, Text(z->Text())); });
}

SPErr LGetInteger(PIActionList l, uint32_t i, int32_t* v)
{
    return LGet(l, i, v, ReadInteger);
}
SPErr LGetFloat(PIActionList l, uint32_t i, double* v)
{
    return LGet(l, i, v, ReadFloat);
}
SPErr LGetUnitFloat(PIActionList l, uint32_t i, DescriptorUnitID* u, double* v)
{
    return LGet(l, i, v, [u](const ActionValue* a, double* out) { return ReadUnitFloat(a, u, out); });
}
SPErr LGetStringLength(PIActionList l, uint32_t i, uint32_t* n)
{
    return LGet(l, i, n, ReadStringLength);
}
SPErr LGetString(PIActionList l, uint32_t i, char* s, uint32_t max)
{
    return LGet(l, i, s, [max](const ActionValue* a, char* out) { return ReadString(a, out, max); });
}
SPErr LGetBoolean(PIActionList l, uint32_t i, uint8_t* v)
{
    return LGet(l, i, v, ReadBoolean);
}
SPErr LGetList(PIActionList l, uint32_t i, PIActionList* v)
{
    return LGet(l, i, v, ReadList);
}
// Returns plain objects; a global object held in the list gives kPSWrongTypeErr, and this suite
// has no separate getter for it.
SPErr LGetObject(PIActionList l, uint32_t i, DescriptorClassID* c, PIActionDescriptor* v)
{
    return LGet(l, i, v, [c](const ActionValue* a, PIActionDescriptor* out) {
        return ReadObject(a, kTypeObject, c, out);
    });
}
SPErr LGetEnumerated(PIActionList l, uint32_t i, DescriptorEnumTypeID* t, DescriptorEnumID* v)
{
    return LGet(l, i, v,
                [t](const ActionValue* a, DescriptorEnumID* out) { return ReadEnumerated(a, t, out); });
}
SPErr LGetReference(PIActionList l, uint32_t i, PIActionReference* v)
{
    return LGet(l, i, v, ReadReference);
}
SPErr LGetClass(PIActionList l, uint32_t i, DescriptorClassID* v)
{
    return LGet(l, i, v, ReadClass);
}
SPErr LGetAlias(PIActionList l, uint32_t i, PSHandle* v)
{
    return LGet(l, i, v, ReadAlias);
}
SPErr LGetInteger64(PIActionList l, uint32_t i, int64_t* v)
{
    return LGet(l, i, v, ReadInteger64);
}
SPErr LGetDataLength(PIActionList l, uint32_t i, int32_t* v)
{
    return LGet(l, i, v, ReadDataLength);
}
SPErr LGetData(PIActionList l, uint32_t i, void* v)
{
    return LGet(l, i, v, ReadData);
}
SPErr LGetZString(PIActionList l, uint32_t i, ASZString* v)
{
    return LGet(l, i, v, ReadZString);
}

// Smaller than the descriptor table: there are no puts for global objects, global classes or
// paths. The class and alias getters still accept the global class and path tags, because they use
// the shared readers.
const PSActionListSuite3 kListSuite = {
    .Make = LMake,
    .Free = LFree,
    .GetType = LGetType,
    .GetCount = LGetCount,
    .Clear = LClear,
    .PutInteger = LPutInteger,
    .PutFloat = LPutFloat,
    .PutUnitFloat = LPutUnitFloat,
    .PutString = LPutString,
    .PutBoolean = LPutBoolean,
    .PutList = LPutList,
    .PutObject = LPutObject,
    .PutEnumerated = LPutEnumerated,
    .PutReference = LPutReference,
    .PutClass = LPutClass,
    .PutAlias = LPutAlias,
    .PutInteger64 = LPutInteger64,
    .PutData = LPutData,
    .PutZString = LPutZString,
    .GetInteger = LGetInteger,
    .GetFloat = LGetFloat,
    .GetUnitFloat = LGetUnitFloat,
    .GetStringLength = LGetStringLength,
    .GetString = LGetString,
    .GetBoolean = LGetBoolean,
    .GetList = LGetList,
    .GetObject = LGetObject,
    .GetEnumerated = LGetEnumerated,
    .GetReference = LGetReference,
    .GetClass = LGetClass,
    .GetAlias = LGetAlias,
    .GetInteger64 = LGetInteger64,
    .GetDataLength = LGetDataLength,
    .GetData = LGetData,
    .GetZString = LGetZString,
};

// ---- reference suite ------------------------------------------------------------------------

SPErr RAppend(PIActionReference r, ReferencePart part)
{
    if (r == nullptr) {
        return kErrParm;
    }
    // Has its own Guard, since growing the vector may throw. Callers that merely fill in numbers
    // can therefore do without one; those that convert or copy a name need their own as well.
    return Guard([&] {
        r->Append(std::move(part));
        return kNoErr;
    });
}

// Starts a part with its form and class; the remaining fields keep their defaults of 0 and an
// empty name. The caller then sets the field that belongs to the form.
ReferencePart Part(DescriptorFormID form, DescriptorClassID cls)
{
    ReferencePart p;
    p.form = form;
    p.desiredClass = cls;
    return p;
}

// Runs the reader on the first part when it has the form (any form when 0).
template <class Out, class Reader>
SPErr RGet(PIActionReference r, DescriptorFormID form, Out* out, Reader read)
{
    if (r == nullptr || out == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        // Looks at the first part alone, which is the object itself. To read a container, the
        // caller takes RGetContainer's result and asks that one.
        const ReferencePart* p = r->At(0);
        if (p == nullptr) {
            return static_cast<SPErr>(kPSIndexRangeErr);
        }
        // Asking for a field that belongs to another form is an error, so a caller never mistakes,
        // say, an index for an identifier: both live in the same value field. An empty reference
        // has already been answered with kPSIndexRangeErr.
        if (form != 0 && p->form != form) {
            return static_cast<SPErr>(kPSWrongTypeErr);
        }
        return read(*p, out);
    });
}

SPErr RMake(PIActionReference* r)
{
    if (r == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        *r = new ActionReference();
        return kNoErr;
    });
}
SPErr RFree(PIActionReference r)
{
    delete r;
    return kNoErr;
}
SPErr RGetForm(PIActionReference r, DescriptorFormID* v)
{
    // Form 0 switches the form check off, because the caller is asking here what the form is.
    // RGetDesiredClass does the same, as a part of any form has a class.
    return RGet(r, 0, v, [](const ReferencePart& p, DescriptorFormID* out) {
        *out = p.form;
        return kNoErr;
    });
}
SPErr RGetDesiredClass(PIActionReference r, DescriptorClassID* v)
{
    return RGet(r, 0, v, [](const ReferencePart& p, DescriptorClassID* out) {
        *out = p.desiredClass;
        return kNoErr;
    });
}
SPErr RPutName(PIActionReference r, DescriptorClassID c, const char* name)
{
    if (name == nullptr) {
        return kErrParm;
    }
    // The conversion and the assignment of the name can both run out of memory before RAppend is
    // reached, so its inner Guard would not be enough.
    return Guard([&] {
        ReferencePart p = Part(kFormName, c);
        p.name = tvrk::base::Utf::Utf8ToUtf16(name);
        return RAppend(r, std::move(p));
    });
}
SPErr RPutNameZString(PIActionReference r, DescriptorClassID c, ASZString name)
{
    if (name == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        ReferencePart p = Part(kFormName, c);
        p.name = name->Text();
        return RAppend(r, std::move(p));
    });
}
// Index, identifier and property puts all end here and store their number in the same field. The
// form recorded beside it is what keeps them apart.
SPErr RPutValue(PIActionReference r, DescriptorFormID form, DescriptorClassID c, uint32_t value)
{
    ReferencePart p = Part(form, c);
    p.value = value;
    return RAppend(r, std::move(p));
}
SPErr RPutIndex(PIActionReference r, DescriptorClassID c, uint32_t v)
{
    return RPutValue(r, kFormIndex, c, v);
}
SPErr RPutIdentifier(PIActionReference r, DescriptorClassID c, uint32_t v)
{
    return RPutValue(r, kFormIdentifier, c, v);
}
SPErr RPutProperty(PIActionReference r, DescriptorClassID c, DescriptorKeyID v)
{
    return RPutValue(r, kFormProperty, c, v);
}
// Offsets have a signed field of their own, so a negative offset such as -1 is stored and returned
// unchanged.
SPErr RPutOffset(PIActionReference r, DescriptorClassID c, int32_t v)
{
    ReferencePart p = Part(kFormOffset, c);
    p.offset = v;
    return RAppend(r, std::move(p));
}
SPErr RPutEnumerated(PIActionReference r, DescriptorClassID c, DescriptorEnumTypeID t, DescriptorEnumID v)
{
    ReferencePart p = Part(kFormEnumerated, c);
    p.enumType = t;
    p.value = v;
    return RAppend(r, std::move(p));
}
SPErr RPutClass(PIActionReference r, DescriptorClassID c)
{
    return RAppend(r, Part(kFormClass, c));
}

// Counts UTF-8 bytes without the terminator, as ReadStringLength does. RGetName needs a max of at
// least one more to return the whole name.
SPErr RGetNameLength(PIActionReference r, uint32_t* n)
{
    return RGet(r, kFormName, n, [](const ReferencePart& p, uint32_t* out) {
        *out = static_cast<uint32_t>(tvrk::base::Utf::Utf16ToUtf8(p.name).size());
        return kNoErr;
    });
}
SPErr RGetName(PIActionReference r, char* name, uint32_t max)
{
    return RGet(r, kFormName, name, [max](const ReferencePart& p, char* out) {
        return CopyUtf8(tvrk::base::Utf::Utf16ToUtf8(p.name), out, max);
    });
}
SPErr RGetNameZString(PIActionReference r, ASZString* z)
{
    return RGet(r, kFormName, z, [](const ReferencePart& p, ASZString* out) {
        *out = ZString::Make(p.name);
        return kNoErr;
    });
}
// Counterpart of RPutValue: the form passed in must match the one stored, otherwise RGet answers
// kPSWrongTypeErr.
SPErr RGetValue(PIActionReference r, DescriptorFormID form, uint32_t* v)
{
    return RGet(r, form, v, [](const ReferencePart& p, uint32_t* out) {
        *out = p.value;
        return kNoErr;
    });
}
SPErr RGetIndex(PIActionReference r, uint32_t* v)
{
    return RGetValue(r, kFormIndex, v);
}
SPErr RGetIdentifier(PIActionReference r, uint32_t* v)
{
    return RGetValue(r, kFormIdentifier, v);
}
SPErr RGetProperty(PIActionReference r, DescriptorKeyID* v)
{
    return RGetValue(r, kFormProperty, v);
}
SPErr RGetOffset(PIActionReference r, int32_t* v)
{
    return RGet(r, kFormOffset, v, [](const ReferencePart& p, int32_t* out) {
        *out = p.offset;
        return kNoErr;
    });
}
SPErr RGetEnumerated(PIActionReference r, DescriptorEnumTypeID* t, DescriptorEnumID* v)
{
    return RGet(r, kFormEnumerated, v, [t](const ReferencePart& p, DescriptorEnumID* out) {
        // The enumeration type is optional, as in ReadEnumerated; the value pointer is required
        // and has been checked by RGet.
        if (t != nullptr) {
            *t = p.enumType;
        }
        *out = p.value;
        return kNoErr;
    });
}
// Returns a new reference made of the parts after the first, which the caller must free. For a
// property of a document, parts [property, document] give [document]; asking that one again gives
// null. Repeating the call until null appears walks the path outward.
SPErr RGetContainer(PIActionReference r, PIActionReference* out)
{
    if (r == nullptr || out == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        *out = nullptr;
        // Having no container is a normal result, not an error: a reference with one part, or
        // none, yields kNoErr and a null pointer. Callers must test the pointer as well as the
        // code.
        if (r->GetCount() <= 1) {
            return kNoErr;
        }
        // Held by unique_ptr because an Append may throw partway through. The partial copy is then
        // deleted, and the caller sees the null set at the start.
        auto container = std::make_unique<ActionReference>();
        for (size_t i = 1; i < r->GetCount(); ++i) {
            // At returns null past the end, but i stays below GetCount, so the dereference is in
            // range.
            container->Append(*r->At(i));
        }
        *out = container.release();
        return kNoErr;
    });
}

const PSActionReferenceSuite3 kReferenceSuite = {
    .Make = RMake,
    .Free = RFree,
    .GetForm = RGetForm,
    .GetDesiredClass = RGetDesiredClass,
    .PutName = RPutName,
    .PutNameZString = RPutNameZString,
    .PutIndex = RPutIndex,
    .PutIdentifier = RPutIdentifier,
    .PutOffset = RPutOffset,
    .PutEnumerated = RPutEnumerated,
    .PutProperty = RPutProperty,
    .PutClass = RPutClass,
    .GetNameLength = RGetNameLength,
    .GetName = RGetName,
    .GetNameZString = RGetNameZString,
    .GetIndex = RGetIndex,
    .GetIdentifier = RGetIdentifier,
    .GetOffset = RGetOffset,
    .GetEnumerated = RGetEnumerated,
    .GetProperty = RGetProperty,
    .GetContainer = RGetContainer,
};

// ---- Unicode string suite ----------------------------------------------------------------------

SPErr ZMakeFromUnicode(const char16_t* src, size_t length, ASZString* out)
{
    // Null text is allowed with length 0 and makes an empty string. The length counts UTF-16 units
    // and decides where the text ends, so no terminator is needed and zeros inside the text are
    // kept.
    if (out == nullptr || (src == nullptr && length > 0)) {
        return kErrParm;
    }
    return Guard([&] {
        *out = ZString::Make(length > 0 ? std::u16string(src, length) : std::u16string());
        return kNoErr;
    });
}
SPErr ZMakeFromCString(const char* src, size_t length, ASZString* out)
{
    // Here the length counts UTF-8 bytes, not characters: "é" is passed with length 2 and becomes
    // one UTF-16 unit.
    if (out == nullptr || (src == nullptr && length > 0)) {
        return kErrParm;
    }
    return Guard([&] {
        *out = ZString::Make(length > 0 ? tvrk::base::Utf::Utf8ToUtf16(std::string(src, length))
                                        : std::u16string());
        return kNoErr;
    });
}
SPErr ZAddRef(ASZString z)
{
    if (z == nullptr) {
        return kErrParm;
    }
    z->AddRef();
    return kNoErr;
}
// Unlike ZAddRef, this accepts null and reports success, so cleanup code can release a string that
// was never made.
SPErr ZRelease(ASZString z)
{
    if (z != nullptr) {
        z->Release();
    }
    return kNoErr;
}
// Counts UTF-16 units without a terminator. A character outside the basic plane is a surrogate
// pair and counts as 2.
SPErr ZLengthAsUnicodeCString(ASZString z, size_t* n)
{
    if (z == nullptr || n == nullptr) {
        return kErrParm;
    }
    *n = z->Text().size();
    return kNoErr;
}
SPErr ZAsUnicodeCString(ASZString z, char16_t* dst, size_t dstLength, uint8_t check)
{
    if (z == nullptr || dst == nullptr) {
        return kErrParm;
    }
    const std::u16string& text = z->Text();
    size_t n = text.size();
    if (n > dstLength) {
        // The check flag decides what happens to text that is too long: nonzero refuses it and
        // leaves the buffer untouched, zero shortens it and still returns kNoErr.
        if (check != 0) {
            return kErrParm;
        }
        // Never leave half of a surrogate pair at the end.
        n = tvrk::base::Utf::Utf16Cut(text, dstLength);
    }
    std::copy_n(text.data(), n, dst);
    dst[n] = 0;
    return kNoErr;
}
SPErr ZLengthAsCString(ASZString z, size_t* n)
{
    if (z == nullptr || n == nullptr) {
        return kErrParm;
    }
    // The string is held as UTF-16, so its byte length is found by converting it and measuring the
    // result. That allocates, hence the Guard, which the UTF-16 length above does not need.
    return Guard([&] {
        *n = tvrk::base::Utf::Utf16ToUtf8(z->Text()).size();
        return kNoErr;
    });
}
SPErr ZAsCString(ASZString z, char* dst, size_t dstLength, uint8_t check)
{
    if (z == nullptr || dst == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        // The conversion has to come first, because the comparison with dstLength is in UTF-8
        // bytes and that size is not known before.
        const std::string text = tvrk::base::Utf::Utf16ToUtf8(z->Text());
        if (text.size() > dstLength && check != 0) {
            return kErrParm;
        }
        const size_t n = tvrk::base::Utf::Utf8Cut(text, dstLength);
        std::memcpy(dst, text.data(), n);
        dst[n] = 0;
        return kNoErr;
    });
}

const ASZStringSuite1 kZStringSuite = {
    .MakeFromUnicode = ZMakeFromUnicode,
    .MakeFromCString = ZMakeFromCString,
    .AddRef = ZAddRef,
    .Release = ZRelease,
    .LengthAsUnicodeCString = ZLengthAsUnicodeCString,
    .AsUnicodeCString = ZAsUnicodeCString,
    .LengthAsCString = ZLengthAsCString,
    .AsCString = ZAsCString,
};

// ---- alias suite ----------------------------------------------------------------------------------

SPErr NewAliasFromWidePath(const char16_t* path, PSHandle* alias)
{
    if (path == nullptr || alias == nullptr) {
        return kErrParm;
    }
    return Guard([&] {
        // The path must end in a zero unit: the string_view is built from a bare pointer and scans
        // for the end. That is also why null is refused above.
        PSHandle h = MakeAliasHandle(std::u16string_view(path));
        // MakeAliasHandle can signal failure by returning null, which is reported as a memory
        // error; the caller's pointer is not written in that case.
        if (h == nullptr) {
            return static_cast<SPErr>(kPSMemFullErr);
        }
        *alias = h;
        return kNoErr;
    });
}

// Filled by position, not by member name, so a further function must be added in the order the
// struct declares.
const PSAliasSuite1 kAliasSuite = {NewAliasFromWidePath};

} // namespace

// The table is a constant with static storage, so the pointer stays valid while the program runs
// and must not be freed. The other suite getters below work the same way.
const PSActionDescriptorSuite5* GetActionDescriptorSuite()
{
    return &kDescriptorSuite;
}
const PSActionReferenceSuite3* GetActionReferenceSuite()
{
    return &kReferenceSuite;
}
const PSActionListSuite3* GetActionListSuite()
{
    return &kListSuite;
}
const ASZStringSuite1* GetZStringSuite()
{
    return &kZStringSuite;
}
const PSAliasSuite1* GetAliasSuite()
{
    return &kAliasSuite;
}

} // namespace psapi
