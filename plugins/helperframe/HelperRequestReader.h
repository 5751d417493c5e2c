#pragma once
// The request of one helper run: the descriptor the host left in the filter record,
// read key by key in the order the command's protocol gives.
//
// A required key that is absent, or that holds a value of another type (requests come
// from other modules and are checked like any outside input), refuses the request: the
// getter returns false and Refusal() holds the key's result code, with -30911 as the
// error for a value of the wrong type. An optional getter returns false only when the
// key is absent. Any other failure of the descriptor suite throws an NException with the
// suite's code: the run then ends without an answer. The descriptor and every object
// read from it are freed on every path.

#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <memory>

namespace helper {

class HelperRequestReader
{
public:
    // Turns the handle into a descriptor; throws when the suite cannot.
    HelperRequestReader(const PSActionDescriptorSuite5& suite, PSHandle request);
    ~HelperRequestReader();
    HelperRequestReader(const HelperRequestReader&) = delete;
    HelperRequestReader& operator=(const HelperRequestReader&) = delete;

    bool Has(DescriptorKeyID key) const;

    // Required keys: false with the refusal set when absent or of another type.
    bool Enumerated(DescriptorKeyID key, DescriptorEnumID missing, DescriptorEnumID& value);
    // An address carried bit for bit in a float; 0 reads as null.
    bool Address(DescriptorKeyID key, DescriptorEnumID missing, void*& value);
    bool Integer(DescriptorKeyID key, DescriptorEnumID missing, int32_t& value);
    bool Integer64(DescriptorKeyID key, DescriptorEnumID missing, uint64_t& value);
    // An object with the integers 'Top ', 'Left', 'Btom', 'Rght' (its class is not looked at).
    bool Rect(DescriptorKeyID key, DescriptorEnumID missing, VRect& value);
    // An object with the integers 'Hrzn' and 'Vrtc'.
    bool Point(DescriptorKeyID key, DescriptorEnumID missing, VPoint& value);
    // A zero-terminated copy of a text; throws -148 when it cannot be allocated.
    bool String(DescriptorKeyID key, DescriptorEnumID missing, std::unique_ptr<char[]>& value);

    // Optional keys: false when absent (value untouched); a value of another type refuses
    // the request with the given code.
    bool OptionalAddress(DescriptorKeyID key, DescriptorEnumID wrongType, void*& value);
    bool OptionalInteger(DescriptorKeyID key, DescriptorEnumID wrongType, int32_t& value);
    bool OptionalBoolean(DescriptorKeyID key, DescriptorEnumID wrongType, bool& value);

    bool Refused() const { return m_refusal != 0; }
    DescriptorEnumID Refusal() const { return m_refusal; }
    int32_t RefusalError() const { return m_refusalError; }

private:
    enum class Presence { Absent, WrongType, Present };
    Presence Check(DescriptorKeyID key, DescriptorTypeID type) const;
    bool Refuse(DescriptorEnumID code, int32_t error);
    bool Required(DescriptorKeyID key, DescriptorTypeID type, DescriptorEnumID missing);
    bool Optional(DescriptorKeyID key, DescriptorTypeID type, DescriptorEnumID wrongType, bool& present);
    bool IntegersOf(DescriptorKeyID key, DescriptorEnumID missing,
                    std::initializer_list<DescriptorKeyID> keys, int32_t* values);

    const PSActionDescriptorSuite5& m_suite;
    PIActionDescriptor m_descriptor = nullptr;
    DescriptorEnumID m_refusal = 0;
    int32_t m_refusalError = 0;
};

} // namespace helper
