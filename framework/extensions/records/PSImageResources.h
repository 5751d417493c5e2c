#pragma once
// Image-resource blocks held in host handles, reached through the host's handle
// procedures: the document's resource block a format plug-in is handed (handle and
// size). A resource of a four-character type other than "8BIM" travels in a record
// whose identifier is 4000 or more and whose data begins with the type.
//
// Matching (type, index): for "8BIM" the record whose identifier is the index; for any
// other type the index-th record (from 1) whose data begins with the type.
// Statuses: 0, -108 when memory fails, 1 for no block, no match or a malformed record
// (one without the signature or whose sizes run past the block).

#include "platform/psapi/PSProcs.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

// Appends one unpadded record with an empty name at the block's current size, growing
// the block handle or creating it. For a type other than "8BIM" the type precedes the
// data and the identifier must be 4000 or more (-50 otherwise: it would not read back).
// -50 also when dataSize is negative or beyond the data handle.
PSErr PSAddImageResource(const HandleProcs* procs, PSHandle* block, int32_t* blockSize, ResType type,
                         int16_t id, PSHandle data, int32_t dataSize);
// Rewrites the block with every record padded to an even length.
PSErr PSPadImageResources(const HandleProcs* procs, PSHandle* block, int32_t* blockSize);
// For "8BIM" the records whose identifier is 4000 or more; otherwise the records whose
// data begins with the type. The count stops at a malformed record.
int16_t PSCountImageResources(const HandleProcs* procs, PSHandle block, int32_t blockSize, ResType type);
// Removes the matching record; removing the whole block disposes it (handle null, size 0).
PSErr PSDeleteImageResource(const HandleProcs* procs, PSHandle* block, int32_t* blockSize, ResType type,
                            int16_t index);
// Copies the matching record's data (after the type of a typed record) into a new
// handle; out values start as null and 0.
PSErr PSGetImageResource(const HandleProcs* procs, PSHandle block, int32_t blockSize, ResType type,
                         int16_t index, PSHandle* data, int32_t* dataSize);
