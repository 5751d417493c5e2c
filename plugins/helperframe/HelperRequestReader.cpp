/*
 * Reads a helper's request out of a host action descriptor one key at a time and sorts failures
 * into two kinds. A key that is absent or of another type is recorded as a refusal and makes the
 * getter return false, while a failing suite call throws. Getters go through Check before fetching
 * a value, so a refused key leaves the caller's output untouched. The reader owns the descriptor
 * until its destructor frees it, and a recorded refusal stays set for the reader's whole life.
 */
#include "plugins/helperframe/HelperRequestReader.h"

#include "libs/utilities/NException.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/PSCodes.h"

#include <new>

namespace helper {

namespace {

// Turns a nonzero suite code into an NException carrying that code; what names the kind of data in
// the message.
void Succeed(SPErr err, const char* what)
{
    if (err != 0)
        throw NException(std::string("the request's ") + what + " cannot be read", int32_t(err));
}

// Frees an object read from the request, on every path.
class HeldObject
{
public:
    explicit HeldObject(const PSActionDescriptorSuite5& suite) : m_suite(suite) {}
    ~HeldObject()
    {
        // Still null when GetObject failed without handing over an object, and then there is
        // nothing to free.
        if (m_object)
            m_suite.Free(m_object);
    }
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    PIActionDescriptor* Out() { return &m_object; }
    PIActionDescriptor Get() const { return m_object; }

private:
    const PSActionDescriptorSuite5& m_suite;
    PIActionDescriptor m_object = nullptr;
};

} // namespace

HelperRequestReader::HelperRequestReader(const PSActionDescriptorSuite5& suite, PSHandle request)
    : m_suite(suite)
{
    if (!request)
        throw NException("the filter record carries no request", psapi::kPSParamErr);
    Succeed(m_suite.HandleToDescriptor(request, &m_descriptor), "descriptor");
    // Success with a null descriptor is rejected too, so the other methods can pass m_descriptor
    // on without testing it.
    if (!m_descriptor)
        throw NException("the request does not read", psapi::kPSBadDataErr);
}

HelperRequestReader::~HelperRequestReader()
{
    if (m_descriptor)
        m_suite.Free(m_descriptor);
}

bool HelperRequestReader::Has(DescriptorKeyID key) const
{
    uint8_t has = 0;
    Succeed(m_suite.HasKey(m_descriptor, key, &has), "keys");
    return has != 0;
}

HelperRequestReader::Presence HelperRequestReader::Check(DescriptorKeyID key, DescriptorTypeID type) const
{
    // The type is asked for only once the key is known to exist, and absence stays distinct from a
    // wrong type because Optional accepts the first and refuses the second.
    if (!Has(key))
        return Presence::Absent;
    DescriptorTypeID actual = 0;
    Succeed(m_suite.GetType(m_descriptor, key, &actual), "key types");
    return actual == type ? Presence::Present : Presence::WrongType;
}

// Only the first refusal is kept: if 'From' and then 'T   ' are missing, the code given for 'From'
// remains. The constant false lets a getter refuse and return in one statement.
bool HelperRequestReader::Refuse(DescriptorEnumID code, int32_t error)
{
    if (m_refusal == 0) {
        m_refusal = code;
        m_refusalError = error;
    }
    return false;
}

bool HelperRequestReader::Required(DescriptorKeyID key, DescriptorTypeID type, DescriptorEnumID missing)
{
    switch (Check(key, type)) {
    case Presence::Absent:
        return Refuse(missing, 0);
    case Presence::WrongType:
        return Refuse(missing, psapi::kPSWrongTypeErr);
    case Presence::Present:
        break;
    }
    return true;
}

// The return value says whether the request is still acceptable, present whether there is a value
// to fetch. An absent key gives true with present false, a wrong type gives false with present
// false, a match gives true with present true.
bool HelperRequestReader::Optional(DescriptorKeyID key, DescriptorTypeID type, DescriptorEnumID wrongType,
                                   bool& present)
{
    switch (Check(key, type)) {
    case Presence::Absent:
        present = false;
        return true;
    case Presence::WrongType:
        present = false;
        return Refuse(wrongType, psapi::kPSWrongTypeErr);
    case Presence::Present:
        break;
    }
    present = true;
    return true;
}

bool HelperRequestReader::Enumerated(DescriptorKeyID key, DescriptorEnumID missing, DescriptorEnumID& value)
{
    if (!Required(key, psapi::kTypeEnumerated, missing))
        return false;
    DescriptorEnumTypeID type = 0; // the enumeration's type is not looked at
    Succeed(m_suite.GetEnumerated(m_descriptor, key, &type, &value), "enumerations");
    return true;
}

bool HelperRequestReader::Address(DescriptorKeyID key, DescriptorEnumID missing, void*& value)
{
    if (!Required(key, psapi::kTypeFloat, missing))
        return false;
    double bits = 0;
    Succeed(m_suite.GetFloat(m_descriptor, key, &bits), "addresses");
    value = psapi::DoubleToAddress(bits);
    return true;
}

bool HelperRequestReader::Integer(DescriptorKeyID key, DescriptorEnumID missing, int32_t& value)
{
    if (!Required(key, psapi::kTypeInteger, missing))
        return false;
    Succeed(m_suite.GetInteger(m_descriptor, key, &value), "integers");
    return true;
}

bool HelperRequestReader::Integer64(DescriptorKeyID key, DescriptorEnumID missing, uint64_t& value)
{
    if (!Required(key, psapi::kTypeLargeInteger, missing))
        return false;
    int64_t bits = 0;
    Succeed(m_suite.GetInteger64(m_descriptor, key, &bits), "64-bit integers");
    // The conversion keeps the 64 bits as they are: a stored -1 reads as 0xFFFFFFFFFFFFFFFF.
    value = uint64_t(bits);
    return true;
}

// Fills values in the order of keys, so the array needs a slot for each of them. A refusal partway
// leaves earlier slots written, which is why Rect and Point read into local arrays and assign the
// caller's value only on success.
bool HelperRequestReader::IntegersOf(DescriptorKeyID key, DescriptorEnumID missing,
                                     std::initializer_list<DescriptorKeyID> keys, int32_t* values)
{
    if (!Required(key, psapi::kTypeObject, missing))
        return false;
    HeldObject object(m_suite);
    DescriptorClassID cls = 0;
    Succeed(m_suite.GetObject(m_descriptor, key, &cls, object.Out()), "objects");
    for (DescriptorKeyID inner : keys) {
        uint8_t has = 0;
        DescriptorTypeID type = 0;
        Succeed(m_suite.HasKey(object.Get(), inner, &has), "object keys");
        // A bad inner key is refused under the outer key's code, and HeldObject frees the object
        // on this early return.
        if (!has)
            return Refuse(missing, 0);
        Succeed(m_suite.GetType(object.Get(), inner, &type), "object key types");
        if (type != psapi::kTypeInteger)
            return Refuse(missing, psapi::kPSWrongTypeErr);
        Succeed(m_suite.GetInteger(object.Get(), inner, values++), "object integers");
    }
    return true;
}

bool HelperRequestReader::Rect(DescriptorKeyID key, DescriptorEnumID missing, VRect& value)
{
    int32_t sides[4] = {};
    if (!IntegersOf(key, missing, {FourCC("Top "), FourCC("Left"), FourCC("Btom"), FourCC("Rght")}, sides))
        return false;
    value = VRect{sides[0], sides[1], sides[2], sides[3]};
    return true;
}

bool HelperRequestReader::Point(DescriptorKeyID key, DescriptorEnumID missing, VPoint& value)
{
    int32_t hv[2] = {};
    if (!IntegersOf(key, missing, {FourCC("Hrzn"), FourCC("Vrtc")}, hv))
        return false;
    // The keys are read horizontal first but VPoint is filled vertical first: 'Hrzn' 10 and 'Vrtc'
    // 20 give hv {10, 20} and VPoint{20, 10}.
    value = VPoint{hv[1], hv[0]};
    return true;
}

bool HelperRequestReader::String(DescriptorKeyID key, DescriptorEnumID missing,
                                 std::unique_ptr<char[]>& value)
{
    if (!Required(key, psapi::kTypeText, missing))
        return false;
    uint32_t length = 0;
    Succeed(m_suite.GetStringLength(m_descriptor, key, &length), "text lengths");
    // One byte more than the text for its zero: a length of 5 allocates 6 bytes, and the zero
    // written below lands at index 5.
    const size_t size = size_t(length) + 1;
    value.reset(new (std::nothrow) char[size]);
    if (!value)
        throw NException("no memory for the request's text", psapi::kPSArrayFullErr);
    Succeed(m_suite.GetString(m_descriptor, key, value.get(), uint32_t(size)), "texts");
    value[size - 1] = '\0';
    return true;
}

bool HelperRequestReader::OptionalAddress(DescriptorKeyID key, DescriptorEnumID wrongType, void*& value)
{
    bool present = false;
    // Absent and wrong type both end in false with value unchanged; a caller that must tell them
    // apart asks Refused() afterwards. The other optional getters work the same way.
    if (!Optional(key, psapi::kTypeFloat, wrongType, present) || !present)
        return false;
    double bits = 0;
    Succeed(m_suite.GetFloat(m_descriptor, key, &bits), "addresses");
    value = psapi::DoubleToAddress(bits);
    return true;
}

bool HelperRequestReader::OptionalInteger(DescriptorKeyID key, DescriptorEnumID wrongType, int32_t& value)
{
    bool present = false;
    if (!Optional(key, psapi::kTypeInteger, wrongType, present) || !present)
        return false;
    Succeed(m_suite.GetInteger(m_descriptor, key, &value), "integers");
    return true;
}

bool HelperRequestReader::OptionalBoolean(DescriptorKeyID key, DescriptorEnumID wrongType, bool& value)
{
    bool present = false;
    if (!Optional(key, psapi::kTypeBoolean, wrongType, present) || !present)
        return false;
    uint8_t flag = 0;
    Succeed(m_suite.GetBoolean(m_descriptor, key, &flag), "flags");
    value = flag != 0;
    return true;
}

} // namespace helper
