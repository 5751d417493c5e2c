#pragma once
// PSEventBuilder: the command pattern in one place. A builder owns the descriptor of an
// event (or of an object nested in one) and puts keys in the order they are called;
// the first failing call is kept and every later call does nothing, so a command is a
// list of puts followed by Play, which returns 0 or that first code. Everything made
// (descriptors, references, lists, host strings, the result) is freed when the builder
// goes.

#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSHeld.h"

#include <cstdint>
#include <functional>
#include <vector>

class PSEventBuilder
{
public:
    // 'Parm' as first failure when the control or descriptor suite is null. references
    // and lists are needed only by the calls that build references or lists.
    PSEventBuilder(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                   const PSActionReferenceSuite3* references = nullptr,
                   const PSActionListSuite3* lists = nullptr);
    PSEventBuilder(const PSEventBuilder&) = delete;
    PSEventBuilder& operator=(const PSEventBuilder&) = delete;

    // A builder of a nested object with the same suites; its failure passes to this
    // builder when it is put with Object.
    PSEventBuilder Nested() const { return PSEventBuilder(m_control, m_descriptors, m_references, m_lists); }

    SPErr Result() const { return m_err; }
    // Keeps a failure of the caller's own (the first one wins).
    PSEventBuilder& Fail(SPErr err);

    PSEventBuilder& Reference(DescriptorKeyID key, const PSNameObject& name);
    // A list of references, one for each name, under key.
    PSEventBuilder& ReferenceList(DescriptorKeyID key, const std::vector<PSNameObject>& names);
    PSEventBuilder& Integer(DescriptorKeyID key, int32_t value);
    PSEventBuilder& Float(DescriptorKeyID key, double value);
    PSEventBuilder& UnitFloat(DescriptorKeyID key, DescriptorUnitID unit, double value);
    PSEventBuilder& Boolean(DescriptorKeyID key, bool value);
    PSEventBuilder& Enumerated(DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value);
    PSEventBuilder& Class(DescriptorKeyID key, DescriptorClassID value);
    PSEventBuilder& Text(DescriptorKeyID key, const char* text);
    // The text as a host Unicode string: 'PARM' when it cannot be made one.
    PSEventBuilder& UnicodeText(DescriptorKeyID key, const char* text);
    PSEventBuilder& Alias(DescriptorKeyID key, PSHandle alias);
    PSEventBuilder& Data(DescriptorKeyID key, const void* bytes, int32_t length);
    PSEventBuilder& Object(DescriptorKeyID key, DescriptorClassID cls, PSEventBuilder& object);
    // A string ID turned into its identifier at this call (no caching); 0 after a failure.
    DescriptorTypeID Id(const char* stringID);

    // Plays the event with this descriptor (or with none), then frees the result.
    SPErr Play(DescriptorEventID event, int32_t dialogOption, bool withDescriptor = true);
    // Plays and hands the result descriptor to the caller's holder.
    SPErr Play(DescriptorEventID event, int32_t dialogOption, PSHeldDescriptor& result);

    const PSActionDescriptorSuite5* Descriptors() const { return m_descriptors; }
    PIActionDescriptor Descriptor() const { return m_descriptor.Get(); }

private:
    template <class Put> PSEventBuilder& Do(const Put& put);

    const PSActionControlSuite6* m_control;
    const PSActionDescriptorSuite5* m_descriptors;
    const PSActionReferenceSuite3* m_references;
    const PSActionListSuite3* m_lists;
    PSHeldDescriptor m_descriptor;
    SPErr m_err = 0;
};

// Reference forms the commands share.
PSNameObject PSRefClass(DescriptorClassID cls);
PSNameObject PSRefEnum(DescriptorClassID cls, DescriptorEnumTypeID type, DescriptorEnumID value);
PSNameObject PSRefTarget(DescriptorClassID cls);
PSNameObject PSRefIndex(DescriptorClassID cls, uint32_t index);
PSNameObject PSRefID(DescriptorClassID cls, uint32_t id);
PSNameObject PSRefName(DescriptorClassID cls, const char* name);
PSNameObject PSRefProperty(DescriptorClassID cls, DescriptorKeyID key);
// A property (propertyClass, key) of the target object of class targetClass.
PSNameObject PSRefTargetProperty(DescriptorClassID propertyClass, DescriptorKeyID key,
                                 DescriptorClassID targetClass);
// A property of the target document.
PSNameObject PSRefDocumentProperty(DescriptorKeyID key);
