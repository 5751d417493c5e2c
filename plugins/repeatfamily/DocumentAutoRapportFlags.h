#pragma once
// Whether the automatic rapport is on, per open document: the rapport plug-in records it
// when it writes a document's rapport, and the automatic repeat monitor asks it before it
// replays a move. One pair per document id, in the order of first use, kept until the
// module unloads. Host thread only.

#include <cstdint>

// Sets the flag of the document, adding it when the id is new.
void SetDocumentAutoRapportFlag(int32_t documentId, bool active);
// Whether the document has a flag; active is written only when it has.
bool GetDocumentAutoRapportFlag(int32_t documentId, bool* active);
