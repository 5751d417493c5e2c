/*
 * Builds alias handles from a UTF-16 path and reads the path back, going by the handle's size and
 * the first zero unit.
 */
#include "platform/psapi/AliasHandle.h"

#include <cstring>

#include "platform/psapi/HostHandle.h"

namespace psapi {

PSHandle MakeAliasHandle(std::u16string_view path)
{
    // A path of 3 units takes (3 + 1) * 2 = 8 bytes, so the handle has 20.
    const size_t pathBytes = (path.size() + 1) * sizeof(char16_t);
    // Handle sizes are int32_t, so a sum that would overflow is refused before the cast.
    if (pathBytes > static_cast<size_t>(INT32_MAX - kAliasPathOffset)) {
        return nullptr;
    }
    HostHandle* handle = HostHandle::New(static_cast<int32_t>(kAliasPathOffset + pathBytes));
    if (handle == nullptr) {
        return nullptr;
    }
    uint8_t* data = handle->Data();
    const uint32_t header[3] = {kAliasSignature, kAliasVersion, static_cast<uint32_t>(pathBytes)};
    std::memcpy(data, header, sizeof header);
    if (!path.empty()) {
        std::memcpy(data + kAliasPathOffset, path.data(), path.size() * sizeof(char16_t));
    }
    // The terminator is already zero (New clears the block).
    return handle;
}

std::u16string AliasHandlePath(PSHandle alias)
{
    std::u16string path;
    if (alias == nullptr || alias->GetSize() <= kAliasPathOffset) {
        return path;
    }
    const uint8_t* data = alias->Data();
    // An odd last byte is dropped: 17 bytes hold 2 whole units.
    const size_t units = static_cast<size_t>(alias->GetSize() - kAliasPathOffset) / sizeof(char16_t);
    for (size_t i = 0; i < units; ++i) {
        char16_t c;
        std::memcpy(&c, data + kAliasPathOffset + i * sizeof(char16_t), sizeof c);
        if (c == 0) {
            break;
        }
        path.push_back(c);
    }
    return path;
}

} // namespace psapi
