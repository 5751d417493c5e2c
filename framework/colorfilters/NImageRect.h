#pragma once
// NImageRect: an interleaved image the coloration filter's stages write, with the
// buffer it owns. The buffer only grows: a later, smaller image reuses it, so a filter
// that renders band after band allocates once.
#include <cstdint>
#include <memory>

#include "framework/colorfilters/NImageDesc.h"

class NImageRect
{
public:
    NImageRect() = default;
    NImageRect(const NImageRect&) = delete;
    NImageRect& operator=(const NImageRect&) = delete;
    virtual ~NImageRect();

    // Describes an interleaved image of these dimensions over the buffer (kind 1; kind
    // 2 with space and profile when space is not -1), growing the buffer when it is too
    // small. 0, or -1 when the size does not fit or the memory cannot be had (the
    // description then has no data).
    int32_t Allocate(int32_t width, int32_t height, int16_t depth, int16_t channels, int16_t space,
                     jovCMMProfile profile);
    void Free();

    NImageDesc& GetDesc() { return m_desc; }
    const NImageDesc& GetDesc() const { return m_desc; }
    int32_t GetBufferSize() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_size = 0;
    NImageDesc m_desc;
};
