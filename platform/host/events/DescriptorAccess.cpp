/*
 * Builds and reads the typed values of action descriptors for the host's events. The Put functions
 * fill an ActionValue of the right type and move it into the descriptor. On the way back the Opt
 * readers go through Typed, which separates a missing key from a wrong type, and the Get readers
 * add an error for the missing key. Which field of a value counts depends on its type: code, for
 * one, holds a unit, an enumeration type or a class.
 */
#include "platform/host/events/DescriptorAccess.h"
#include "platform/base/Utf.h"

#include "platform/host/HostError.h"
#include "platform/host/doc/DocTypes.h"
#include "platform/psapi/AliasHandle.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>

namespace tvrk::host::desc {

namespace {

psapi::ActionValue Value(DescriptorTypeID type)
{
    return psapi::ActionValue(type);
}

// Floating values are kept as their 64-bit pattern. memcpy moves the bits without a numeric
// conversion, and AsDouble reverses it.
uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

// Returns null for a missing key and throws for a value whose type is not in the list, so a caller
// that gets a pointer may read the fields of the listed types without a further test. The pointer
// refers to the value found in d, not to a copy.
const psapi::ActionValue* Typed(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                std::initializer_list<DescriptorTypeID> types)
{
    const psapi::ActionValue* v = d.Find(key);
    if (!v)
        return nullptr;
    for (DescriptorTypeID t : types)
        if (v->type == t)
            return v;
    throw HostError(psapi::kPSWrongTypeErr,
                    "key '" + FourCCText(key) + "' holds a value of type '" + FourCCText(v->type) + "'");
}

// Turns an Opt reader's empty answer into an error. A wrong type has already thrown inside that
// reader, so an empty optional here means that the key is absent.
template <class T> T Required(std::optional<T> v, DescriptorKeyID key)
{
    if (!v)
        throw HostError(psapi::kPSKeyNotFoundErr, "key '" + FourCCText(key) + "' is missing");
    return *v;
}

} // namespace

void PutInt(psapi::ActionDescriptor& d, DescriptorKeyID key, int32_t value)
{
    auto v = Value(psapi::kTypeInteger);
    v.integer = value;
    d.Put(key, std::move(v));
}

void PutBool(psapi::ActionDescriptor& d, DescriptorKeyID key, bool value)
{
    auto v = Value(psapi::kTypeBoolean);
    v.integer = value ? 1 : 0;
    d.Put(key, std::move(v));
}

void PutFloat(psapi::ActionDescriptor& d, DescriptorKeyID key, double value)
{
    auto v = Value(psapi::kTypeFloat);
    v.floatBits = Bits(value);
    d.Put(key, std::move(v));
}

// The unit travels in code, where OptNumber looks for it when the type is kTypeUnitFloat.
void PutUnit(psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorUnitID unit, double value)
{
    auto v = Value(psapi::kTypeUnitFloat);
    v.floatBits = Bits(value);
    v.code = unit;
    d.Put(key, std::move(v));
}

void PutText(psapi::ActionDescriptor& d, DescriptorKeyID key, const std::string& utf8)
{
    auto v = Value(psapi::kTypeText);
    v.text = base::Utf::Utf8ToUtf16(utf8);
    d.Put(key, std::move(v));
}

void PutEnum(psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorEnumTypeID type,
             DescriptorEnumID value)
{
    auto v = Value(psapi::kTypeEnumerated);
    v.code = type;
    v.enumValue = value;
    d.Put(key, std::move(v));
}

// The value gets its own descriptor, copy-constructed from object, so the caller keeps ownership
// of the one passed in. PutList and ReferenceValue do the same for lists and references.
psapi::ActionValue ObjectValue(DescriptorClassID cls, const psapi::ActionDescriptor& object)
{
    auto v = Value(psapi::kTypeObject);
    v.code = cls;
    v.object = std::make_unique<psapi::ActionDescriptor>(object);
    return v;
}

void PutObject(psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorClassID cls,
               const psapi::ActionDescriptor& object)
{
    d.Put(key, ObjectValue(cls, object));
}

void PutList(psapi::ActionDescriptor& d, DescriptorKeyID key, const psapi::ActionList& list)
{
    auto v = Value(psapi::kTypeList);
    v.list = std::make_unique<psapi::ActionList>(list);
    d.Put(key, std::move(v));
}

psapi::ReferencePart Part(DescriptorFormID form, DescriptorClassID cls, uint32_t value)
{
    psapi::ReferencePart p;
    p.form = form;
    p.desiredClass = cls;
    p.value = value;
    return p;
}

psapi::ActionValue ReferenceValue(const psapi::ActionReference& reference)
{
    auto v = Value(psapi::kTypeReference);
    v.reference = std::make_unique<psapi::ActionReference>(reference);
    return v;
}

void PutReference(psapi::ActionDescriptor& d, DescriptorKeyID key, const psapi::ActionReference& reference)
{
    d.Put(key, ReferenceValue(reference));
}

// The alias is built in a temporary handle and its bytes are copied into the value. The handle
// belongs to this function and is disposed of once the copy is made.
void PutAliasPath(psapi::ActionDescriptor& d, DescriptorKeyID key, const std::string& utf8Path)
{
    PSHandle h = psapi::MakeAliasHandle(base::Utf::Utf8ToUtf16(utf8Path));
    if (!h)
        throw HostError(psapi::kPSMemFullErr, "no memory for an alias");
    auto v = Value(psapi::kTypeAlias);
    v.bytes.assign(h->Data(), h->Data() + h->GetSize());
    psapi::HostHandle::Dispose(h);
    d.Put(key, std::move(v));
}

void PutData(psapi::ActionDescriptor& d, DescriptorKeyID key, const std::vector<uint8_t>& bytes)
{
    auto v = Value(psapi::kTypeRawData);
    v.bytes = bytes;
    d.Put(key, std::move(v));
}

// The two integer types are converted; any other type is taken to hold a double's bits in
// floatBits. The type is not checked, so the caller must pass a numeric value.
double AsDouble(const psapi::ActionValue& v)
{
    if (v.type == psapi::kTypeInteger || v.type == psapi::kTypeLargeInteger)
        return double(v.integer);
    double d;
    std::memcpy(&d, &v.floatBits, 8);
    return d;
}

// Unlike OptObject this does not throw on a wrong type, so an event can probe what a key holds
// before it decides how to read it.
DescriptorClassID ObjectClass(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const psapi::ActionValue* v = d.Find(key);
    return v && (v->type == psapi::kTypeObject || v->type == psapi::kTypeGlobalObject) ? v->code : 0;
}

std::optional<int32_t> OptInt(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    // Large integers are refused here as a wrong type, although AsDouble can read them.
    const auto* v = Typed(d, key, {psapi::kTypeInteger});
    return v ? std::optional<int32_t>(int32_t(v->integer)) : std::nullopt;
}

std::optional<bool> OptBool(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const auto* v = Typed(d, key, {psapi::kTypeBoolean});
    return v ? std::optional<bool>(v->integer != 0) : std::nullopt;
}

// Accepts plain integers too, so an integer 72 reads as 72.0. A value without a unit sets *unit to
// 0; a missing key leaves *unit as the caller set it.
std::optional<double> OptNumber(const psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorUnitID* unit)
{
    const auto* v = Typed(d, key, {psapi::kTypeFloat, psapi::kTypeUnitFloat, psapi::kTypeInteger});
    if (!v)
        return std::nullopt;
    if (unit)
        *unit = v->type == psapi::kTypeUnitFloat ? v->code : 0;
    return AsDouble(*v);
}

std::optional<std::string> OptText(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const auto* v = Typed(d, key, {psapi::kTypeText});
    return v ? std::optional<std::string>(base::Utf::Utf16ToUtf8(v->text)) : std::nullopt;
}

std::optional<DescriptorEnumID> OptEnum(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                        DescriptorEnumTypeID* type)
{
    const auto* v = Typed(d, key, {psapi::kTypeEnumerated});
    if (!v)
        return std::nullopt;
    if (type)
        *type = v->code;
    return v->enumValue;
}

// The object stays owned by the value inside d, so the pointer must not be deleted or outlive it.
// When the key is missing, *cls is not written.
const psapi::ActionDescriptor* OptObject(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                         DescriptorClassID* cls)
{
    const auto* v = Typed(d, key, {psapi::kTypeObject, psapi::kTypeGlobalObject});
    if (!v)
        return nullptr;
    if (cls)
        *cls = v->code;
    return v->object.get();
}

const psapi::ActionList* OptList(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const auto* v = Typed(d, key, {psapi::kTypeList});
    return v ? v->list.get() : nullptr;
}

const psapi::ActionReference* OptReference(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const auto* v = Typed(d, key, {psapi::kTypeReference});
    return v ? v->reference.get() : nullptr;
}

std::optional<DescriptorClassID> OptClass(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    // A class and a global class both carry their ID in code, so callers need not tell them apart.
    const auto* v = Typed(d, key, {psapi::kTypeClass, psapi::kTypeGlobalClass});
    return v ? std::optional<DescriptorClassID>(v->code) : std::nullopt;
}

std::optional<std::string> OptAliasPath(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const auto* v = Typed(d, key, {psapi::kTypeAlias, psapi::kTypePath});
    if (!v)
        return std::nullopt;
    // The path decoder works on a handle, so the stored bytes are copied into a temporary one. It
    // is disposed of after the path has been taken out as a string of its own.
    PSHandle h = psapi::HostHandle::NewCopy(v->bytes.data(), int32_t(v->bytes.size()));
    if (!h)
        throw HostError(psapi::kPSMemFullErr, "no memory for an alias");
    std::u16string path = psapi::AliasHandlePath(h);
    psapi::HostHandle::Dispose(h);
    return base::Utf::Utf16ToUtf8(path);
}

std::optional<std::vector<uint8_t>> OptData(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const auto* v = Typed(d, key, {psapi::kTypeRawData});
    return v ? std::optional<std::vector<uint8_t>>(v->bytes) : std::nullopt;
}

int32_t GetInt(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    return Required(OptInt(d, key), key);
}

double GetNumber(const psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorUnitID* unit)
{
    return Required(OptNumber(d, key, unit), key);
}

std::string GetText(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    return Required(OptText(d, key), key);
}

// Drops the enumeration's type; a caller that must check it uses OptEnum with its third argument.
DescriptorEnumID GetEnum(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    return Required(OptEnum(d, key), key);
}

// Tests the pointer itself because Required works on optionals. The reference points into d, so d
// has to stay alive while it is used.
const psapi::ActionDescriptor& GetObject(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                         DescriptorClassID* cls)
{
    const auto* o = OptObject(d, key, cls);
    if (!o)
        throw HostError(psapi::kPSKeyNotFoundErr, "key '" + FourCCText(key) + "' is missing");
    return *o;
}

const psapi::ActionReference& GetReference(const psapi::ActionDescriptor& d, DescriptorKeyID key)
{
    const auto* r = OptReference(d, key);
    if (!r)
        throw HostError(psapi::kPSKeyNotFoundErr, "key '" + FourCCText(key) + "' is missing");
    return *r;
}

} // namespace tvrk::host::desc
