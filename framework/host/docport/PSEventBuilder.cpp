/*
 * Builds the descriptor of one host event through chained calls and then plays it. The constructor
 * makes an empty descriptor, each put adds a key to it in call order, and Play sends the result.
 * The first error is kept in m_err and turns the later puts and the play into no-ops, so a caller
 * can chain freely and check once at the end. The PSRef functions return small callables that name
 * an object; Reference and ReferenceList run them on a fresh reference when the put happens.
 */
#include "framework/host/docport/PSEventBuilder.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSUnicodeText.h"
#include "platform/psapi/PSCodes.h"

// The control and descriptor suites are required even for a builder that is only nested in
// another. The reference and list suites may be null as long as Reference and ReferenceList are
// not used; those two check for them. A failed Make becomes the first error, so no put runs
// without a descriptor.
PSEventBuilder::PSEventBuilder(const PSActionControlSuite6* control,
                               const PSActionDescriptorSuite5* descriptors,
                               const PSActionReferenceSuite3* references, const PSActionListSuite3* lists)
    : m_control(control), m_descriptors(descriptors), m_references(references), m_lists(lists),
      m_descriptor(descriptors)
{
    if (!control || !descriptors)
        m_err = psapi::kErrParm;
    else
        m_err = descriptors->Make(m_descriptor.Out());
}

// Keeps the earliest error, since later ones are often only its consequences. Passing 0 changes
// nothing, which lets Object hand over a result without testing it.
PSEventBuilder& PSEventBuilder::Fail(SPErr err)
{
    if (!m_err)
        m_err = err;
    return *this;
}

// The gate for the puts: it runs the callable at once, so the locals captured by reference are
// still alive, and skips it after an error.
template <class Put> PSEventBuilder& PSEventBuilder::Do(const Put& put)
{
    if (!m_err)
        m_err = put();
    return *this;
}

// The reference is filled completely before it is put, so a name that fails leaves the key out of
// the descriptor.
PSEventBuilder& PSEventBuilder::Reference(DescriptorKeyID key, const PSNameObject& name)
{
    return Do([&] {
        if (!m_references)
            return psapi::kErrParm;
        PSHeldReference reference(m_references);
        SPErr err = m_references->Make(reference.Out());
        if (!err)
            err = name(*m_references, reference.Get());
        if (!err)
            err = m_descriptors->PutReference(m_descriptor.Get(), key, reference.Get());
        return err;
    });
}

// Puts one reference per name, in the order given, and stops at the first failure. The list enters
// the descriptor only when every name succeeded; an empty vector puts an empty list.
PSEventBuilder& PSEventBuilder::ReferenceList(DescriptorKeyID key, const std::vector<PSNameObject>& names)
{
    return Do([&] {
        if (!m_references || !m_lists)
            return psapi::kErrParm;
        PSHeldList list(m_lists);
        SPErr err = m_lists->Make(list.Out());
        for (size_t k = 0; k < names.size() && !err; ++k) {
            PSHeldReference reference(m_references);
            err = m_references->Make(reference.Out());
            if (!err)
                err = names[k](*m_references, reference.Get());
            if (!err)
                err = m_lists->PutReference(list.Get(), reference.Get());
        }
        if (!err)
            err = m_descriptors->PutList(m_descriptor.Get(), key, list.Get());
        return err;
    });
}

PSEventBuilder& PSEventBuilder::Integer(DescriptorKeyID key, int32_t value)
{
    return Do([&] { return m_descriptors->PutInteger(m_descriptor.Get(), key, value); });
}

PSEventBuilder& PSEventBuilder::Float(DescriptorKeyID key, double value)
{
    return Do([&] { return m_descriptors->PutFloat(m_descriptor.Get(), key, value); });
}

PSEventBuilder& PSEventBuilder::UnitFloat(DescriptorKeyID key, DescriptorUnitID unit, double value)
{
    return Do([&] { return m_descriptors->PutUnitFloat(m_descriptor.Get(), key, unit, value); });
}

PSEventBuilder& PSEventBuilder::Boolean(DescriptorKeyID key, bool value)
{
    return Do([&] { return m_descriptors->PutBoolean(m_descriptor.Get(), key, value ? 1 : 0); });
}

PSEventBuilder& PSEventBuilder::Enumerated(DescriptorKeyID key, DescriptorEnumTypeID type,
                                           DescriptorEnumID value)
{
    return Do([&] { return m_descriptors->PutEnumerated(m_descriptor.Get(), key, type, value); });
}

PSEventBuilder& PSEventBuilder::Class(DescriptorKeyID key, DescriptorClassID value)
{
    return Do([&] { return m_descriptors->PutClass(m_descriptor.Get(), key, value); });
}

// A null text is recorded as 'Parm' and does not reach the host.
PSEventBuilder& PSEventBuilder::Text(DescriptorKeyID key, const char* text)
{
    return Do(
        [&] { return text ? m_descriptors->PutString(m_descriptor.Get(), key, text) : psapi::kErrParm; });
}

// Gets the string suite on its own, not through the constructor. A text that cannot be converted
// is recorded as 'PARM', unlike the 'Parm' of Text for null.
PSEventBuilder& PSEventBuilder::UnicodeText(DescriptorKeyID key, const char* text)
{
    return Do([&] {
        PSHeldZString string(RequireZStringSuite());
        if (!PSMakeUnicodeString(text, string.Out()))
            return psapi::kErrPARM;
        return m_descriptors->PutZString(m_descriptor.Get(), key, string.Get());
    });
}

PSEventBuilder& PSEventBuilder::Alias(DescriptorKeyID key, PSHandle alias)
{
    return Do([&] { return m_descriptors->PutAlias(m_descriptor.Get(), key, alias); });
}

// Takes the bytes before the length, while the suite call wants the length first.
PSEventBuilder& PSEventBuilder::Data(DescriptorKeyID key, const void* bytes, int32_t length)
{
    return Do([&] { return m_descriptors->PutData(m_descriptor.Get(), key, length, bytes); });
}

PSEventBuilder& PSEventBuilder::Object(DescriptorKeyID key, DescriptorClassID cls, PSEventBuilder& object)
{
    // The nested builder's error is taken over first, so a half-built object is not put; an error
    // already held here wins over it.
    Fail(object.Result());
    return Do([&] { return m_descriptors->PutObject(m_descriptor.Get(), key, cls, object.Descriptor()); });
}

// Can be used directly as the key of another put. If the lookup fails, the 0 returned is harmless
// to the event, because the recorded error makes that put do nothing.
DescriptorTypeID PSEventBuilder::Id(const char* stringID)
{
    DescriptorTypeID id = 0;
    Do([&] { return m_control->StringIDToTypeID(stringID, &id); });
    return m_err ? 0 : id;
}

// The host's answer is held only for the length of this call; the other overload hands it to the
// caller. Without withDescriptor the event is sent with a null descriptor, but errors from earlier
// puts still stop it.
SPErr PSEventBuilder::Play(DescriptorEventID event, int32_t dialogOption, bool withDescriptor)
{
    PSHeldDescriptor result(m_descriptors);
    Do([&] {
        return PSPlayEvent(m_control, event, withDescriptor ? m_descriptor.Get() : nullptr, dialogOption,
                           result.Out());
    });
    return m_err;
}

SPErr PSEventBuilder::Play(DescriptorEventID event, int32_t dialogOption, PSHeldDescriptor& result)
{
    Do([&] { return PSPlayEvent(m_control, event, m_descriptor.Get(), dialogOption, result.Out()); });
    return m_err;
}

PSNameObject PSRefClass(DescriptorClassID cls)
{
    return [cls](const PSActionReferenceSuite3& r, PIActionReference ref) { return r.PutClass(ref, cls); };
}

// The values are captured by copy, because the callable runs later, when a builder makes the
// reference.
PSNameObject PSRefEnum(DescriptorClassID cls, DescriptorEnumTypeID type, DescriptorEnumID value)
{
    return [=](const PSActionReferenceSuite3& r, PIActionReference ref) {
        return r.PutEnumerated(ref, cls, type, value);
    };
}

PSNameObject PSRefTarget(DescriptorClassID cls)
{
    return PSRefEnum(cls, FourCC("Ordn"), FourCC("Trgt"));
}

PSNameObject PSRefIndex(DescriptorClassID cls, uint32_t index)
{
    return
        [=](const PSActionReferenceSuite3& r, PIActionReference ref) { return r.PutIndex(ref, cls, index); };
}

PSNameObject PSRefID(DescriptorClassID cls, uint32_t id)
{
    return [=](const PSActionReferenceSuite3& r, PIActionReference ref) {
        return r.PutIdentifier(ref, cls, id);
    };
}

// Captures the pointer and not the characters, so the text must stay alive until the reference is
// built. A null name is reported as 'PARM' at that point, not here.
PSNameObject PSRefName(DescriptorClassID cls, const char* name)
{
    return [=](const PSActionReferenceSuite3& r, PIActionReference ref) {
        return name ? r.PutName(ref, cls, name) : psapi::kErrPARM;
    };
}

PSNameObject PSRefProperty(DescriptorClassID cls, DescriptorKeyID key)
{
    return
        [=](const PSActionReferenceSuite3& r, PIActionReference ref) { return r.PutProperty(ref, cls, key); };
}

// Puts the property first and its owner second, the order that names a property of the target
// object. The owner is added only if the property was accepted.
PSNameObject PSRefTargetProperty(DescriptorClassID propertyClass, DescriptorKeyID key,
                                 DescriptorClassID targetClass)
{
    return [=](const PSActionReferenceSuite3& r, PIActionReference ref) {
        const SPErr err = r.PutProperty(ref, propertyClass, key);
        return err ? err : r.PutEnumerated(ref, targetClass, FourCC("Ordn"), FourCC("Trgt"));
    };
}

// With the key 'Rslt', for example, this names the resolution of the target document.
PSNameObject PSRefDocumentProperty(DescriptorKeyID key)
{
    return PSRefTargetProperty(FourCC("Prpr"), key, FourCC("Dcmn"));
}
