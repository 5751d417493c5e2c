#pragma once
// The pattern every command of the document port follows (make the descriptors and
// references, fill them in order, play the event, free everything on every path: the
// PSHeld holders do the freeing), its result codes, the "select" routines, the two
// property getters with the typed reader of one descriptor key, the reader of a
// result's message, and the plug-in suite table acquired at "Reload".
//
// Results are 32-bit: 0, a host code widened with its sign, or one of psapi's codes:
// 'PARM' (a text cannot be made into a host string, or a text read back does not fit),
// 'Parm' (a required output is null, a text length is missing, a suite is already held,
// no basic suite), 'stop' (the user cancelled the host's dialog), '!IMP' (a descriptor
// key of a type not read), -148 (a caller's output array is full). Host failures are
// returned, never thrown; only a suite the host cannot hand out is raised
// (CommandSuites.h).

#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"

#include <cstdint>
#include <functional>

// Plays one event. An event played with the host's dialog (option 1) that comes back
// without a result was cancelled: 'stop'. *result (when given) receives the result
// descriptor, which the caller frees.
SPErr PSPlayEvent(const PSActionControlSuite6* control, DescriptorEventID event,
                  PIActionDescriptor descriptor, int32_t dialogOption, PIActionDescriptor* result);

// Names one host object in a fresh reference (PutClass, PutIndex, PutProperty, ...).
using PSNameObject =
    std::function<SPErr(const PSActionReferenceSuite3& references, PIActionReference reference)>;
// Puts further keys into an event's descriptor.
using PSPutKeys =
    std::function<SPErr(const PSActionDescriptorSuite5& descriptors, PIActionDescriptor descriptor)>;

// The command pattern for an event on one object: a descriptor with the reference under
// 'null', then the keys of putKeys (when given), played with the dialog option.
SPErr PSPlayOnReference(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                        const PSActionReferenceSuite3* references, DescriptorEventID event,
                        const PSNameObject& name, const PSPutKeys& putKeys, int32_t dialogOption);

// Asks the host for the descriptor of the object a fresh reference names: the first
// failing code of making and naming the reference is returned; Get's own code goes to
// getResult, and *object (freed by the caller) stays null when the host has no such
// object.
SPErr PSGetReferencedObject(const PSNameObject& name, PIActionDescriptor* object, SPErr& getResult);

// Select routines: 'slct' on a reference to one object, played silently, with 'Extd'
// true only when extend is set. 'Parm' for a null suite.
SPErr PSSelectClass(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                    const PSActionReferenceSuite3* references, DescriptorClassID desiredClass, bool extend);
SPErr PSSelectByEnum(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                     const PSActionReferenceSuite3* references, DescriptorClassID desiredClass,
                     DescriptorEnumTypeID type, DescriptorEnumID value, bool extend);
SPErr PSSelectByID(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                   const PSActionReferenceSuite3* references, DescriptorClassID desiredClass, uint32_t id,
                   bool extend);
SPErr PSSelectByIndex(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                      const PSActionReferenceSuite3* references, DescriptorClassID desiredClass,
                      uint32_t index, bool extend);
// 'PARM' when the name is null or cannot be made into a host string.
SPErr PSSelectByName(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                     const PSActionReferenceSuite3* references, DescriptorClassID desiredClass,
                     const char* name, bool extend);

// Reads one key of a descriptor by its type into out; extra carries what the type needs
// beside the value (see the table in the source). An absent key answers 0 and leaves out
// as it was. Text comes back as marked UTF-8: extra points to the buffer size in bytes
// and a text that does not fit with its mark and terminator answers 'PARM'.
SPErr PSGetDescriptorItem(PIActionDescriptor descriptor, DescriptorKeyID key, void* out, uint32_t* extra);
// The host sample reader: the same, but text comes back as the plain UTF-8 the host
// gives. *extra is the number of bytes the buffer holds without its terminator and
// receives the text's length; a longer text (or a null extra) answers 'Parm'.
SPErr PSGetSampleDescriptorItem(PIActionDescriptor descriptor, DescriptorKeyID key, void* out,
                                uint32_t* extra);

// One property (key) of the object of class desiredClass named by an ordinal ('Trgt')
// or by a 1-based index. Key 0 hands the whole object descriptor out through out (a
// PIActionDescriptor* the caller frees). When the host has no such object the getters
// answer 0 and leave out as it was (key 0: null). The ordinal getter reads with the host
// sample reader, the index getter with PSGetDescriptorItem.
SPErr PSGetPropertyByOrdinal(DescriptorClassID desiredClass, DescriptorKeyID key, DescriptorEnumID ordinal,
                             void* out, uint32_t* extra);
SPErr PSGetPropertyByIndex(uint32_t index, DescriptorClassID desiredClass, DescriptorKeyID key, void* out,
                           uint32_t* extra);

// Copies the 'Msge' text of a result descriptor (cut on a character boundary, always
// terminated): 0 and the buffer untouched for a null descriptor or a result without a
// message.
SPErr PSGetResultMessage(const PSActionDescriptorSuite5* descriptors, PIActionDescriptor descriptor,
                         char* buffer, uint32_t size);
// Answers a play with a message (UTF-8) as the text 'Msge': the reason of a failure, the
// key the host and a calling plug-in read it from. The descriptor the play leaves gets
// the key, and one is made when it leaves none.
SPErr PSPutResultMessage(const PSActionDescriptorSuite5* descriptors, PIActionParameters* parameters,
                         const char* text);

// The plug-in suite table, a second table beside the shell's: acquired in its "Reload"
// handler, released in its "Unload" handler.
extern const PSColorSpaceSuite1* sPluginColorSpace;
extern const PSBufferSuite1* sPluginBuffer;
extern const SPPluginsSuite5* sPluginPlugins;
extern const PSGetFileListSuite4* sPluginGetFileList;
extern const ASZStringSuite1* sPluginZString;
SPErr AcquirePluginSuites();
void ReleasePluginSuites();
