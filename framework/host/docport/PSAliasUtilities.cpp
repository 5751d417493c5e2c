/*
 * Converts between alias handles and UTF-16 paths through the host's handle and alias suites. Both
 * functions empty or null a usable output before they ask for a suite, so a later early return
 * still leaves a defined result.
 */
#include "framework/host/docport/PSAliasUtilities.h"

#include "framework/host/docport/CommandSuites.h"
#include "platform/psapi/AliasHandle.h"

#include <algorithm>
#include <string>

void PSAliasToPath(PSHandle alias, char16_t* buffer, int32_t length)
{
    if (!buffer || length <= 0)
        return;
    buffer[0] = 0;
    if (!alias)
        return;
    const PSHandleSuite2& handles = RequireHandleSuite();
    const int32_t size = handles.GetSize(alias);
    // The text's bytes are weighed against the buffer's units: stricter than needed,
    // never short.
    if (size <= psapi::kAliasPathOffset || size - psapi::kAliasPathOffset > length - 1)
        return;
    void* data = nullptr;
    uint8_t wasLocked = 0;
    handles.SetLock(alias, 1, &data, &wasLocked);
    if (data) {
        const std::u16string path = psapi::AliasHandlePath(alias);
        const size_t copied = std::min(path.size(), static_cast<size_t>(length - 1));
        std::copy_n(path.begin(), copied, buffer);
        std::fill(buffer + copied, buffer + length, u'\0');
    }
    // Puts back the lock state found above, so a handle that was locked on entry is still locked
    // on return.
    void* ignored = nullptr;
    uint8_t lockedNow = 0;
    handles.SetLock(alias, wasLocked, &ignored, &lockedNow);
}

void PSPathToAlias(const char16_t* path, PSHandle* alias)
{
    if (!alias)
        return;
    *alias = nullptr;
    if (!path)
        return;
    // A handle that comes back together with a failure code is disposed here, since the caller
    // sees null and could not dispose it.
    PSHandle made = nullptr;
    if (RequireAliasSuite().NewAliasFromWidePath(path, &made) == 0)
        *alias = made;
    else if (made)
        RequireHandleSuite().Dispose(made);
}
