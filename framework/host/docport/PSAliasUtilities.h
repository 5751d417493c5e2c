#pragma once
// Alias handles and paths: the host names files in descriptors by alias handles (the
// file of a document, the target of an open command). Their layout is psapi's
// (AliasHandle.h): a 12-byte header, then the path as zero-terminated UTF-16.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

// The path an alias handle holds, in a buffer of length UTF-16 units; the buffer is left
// empty for a handle of 12 bytes or less and for one whose path bytes (terminator
// included) are more than length - 1. A path that is copied is zero-filled to the end
// of the buffer, whose last unit is always zero. The caller keeps the handle.
void PSAliasToPath(PSHandle alias, char16_t* buffer, int32_t length);
// A new alias handle for a zero-terminated UTF-16 path (the caller disposes it with the
// handle suite); null when the host cannot make one.
void PSPathToAlias(const char16_t* path, PSHandle* alias);
