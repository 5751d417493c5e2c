#pragma once
// The pixel selection (all or nothing), snapshots of the history and the previous
// history state, one host event each. Results as PSDocumentCommands.h.

#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSHeld.h"

SPErr PSSelectAll(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSDeselect(PSControl control, PSDescriptors descriptors, PSReferences references);
// A snapshot of the whole document under the name: 'PARM', with nothing played, when the
// name is null or cannot be made a host string.
SPErr PSMakeSnapshot(PSControl control, PSDescriptors descriptors, PSReferences references, const char* name);
// The host's code when no snapshot has the name.
SPErr PSSelectSnapshot(PSControl control, PSDescriptors descriptors, PSReferences references,
                       const char* name);
SPErr PSPreviousHistoryState(PSControl control, PSDescriptors descriptors, PSReferences references);

// Points the holder (made over the reference suite) at the target document: 0, or the
// host's code when the reference cannot be made or pointed (then nothing is held).
SPErr PSTargetDocumentReference(PSHeldReference& reference);
// procedure(data) as one step of the target document's history, the state named name:
// the host's code when the reference to the target cannot be had (nothing ran), else
// what the host's suspended history answers. A missing suite raises as its Require does.
SPErr PSSuspendTargetHistory(ASZString name, SPErr (*procedure)(void*), void* data);
