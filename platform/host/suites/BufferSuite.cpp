// The buffer suite: plain blocks from the heap, with their size kept in front.
#include "platform/host/suites/HostSuites.h"

#include <cstdint>
#include <cstdlib>

namespace tvrk::host::suites {

namespace {

constexpr uint32_t kMaxBlock = 0x40000000u; // what the host hands out at most
constexpr size_t kHeader = 16;              // size word, padded to keep the data aligned

void* New(uint32_t* size, uint32_t minSize)
{
    uint32_t want = size && *size ? *size : minSize;
    if (want < minSize)
        want = minSize;
    if (want > kMaxBlock || minSize > kMaxBlock)
        return nullptr;
    auto* raw = static_cast<uint8_t*>(std::malloc(kHeader + (want ? want : 1)));
    if (!raw)
        return nullptr;
    *reinterpret_cast<uint32_t*>(raw) = want;
    if (size)
        *size = want;
    return raw + kHeader;
}

void Dispose(void** buffer)
{
    if (!buffer || !*buffer)
        return;
    std::free(static_cast<uint8_t*>(*buffer) - kHeader);
    *buffer = nullptr;
}

uint32_t GetSize(void* buffer)
{
    return buffer ? *reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(buffer) - kHeader) : 0;
}

uint32_t GetSpace()
{
    return kMaxBlock;
}

const PSBufferSuite1 kSuite = {New, Dispose, GetSize, GetSpace};

} // namespace

const PSBufferSuite1* GetBufferSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
