#pragma once
// The pixel selection (all or nothing), snapshots of the history and the previous
// history state, one host event each. Results as PSDocumentCommands.h.

#include "framework/host/docport/PSDocumentCommands.h"

SPErr PSSelectAll(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSDeselect(PSControl control, PSDescriptors descriptors, PSReferences references);
// A snapshot of the whole document under the name: 'PARM', with nothing played, when the
// name is null or cannot be made a host string.
SPErr PSMakeSnapshot(PSControl control, PSDescriptors descriptors, PSReferences references, const char* name);
// The host's code when no snapshot has the name.
SPErr PSSelectSnapshot(PSControl control, PSDescriptors descriptors, PSReferences references,
                       const char* name);
SPErr PSPreviousHistoryState(PSControl control, PSDescriptors descriptors, PSReferences references);
