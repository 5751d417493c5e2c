/*
 * Works out an interleaved layout in 64-bit arithmetic, then backs it with the owned buffer,
 * replacing that buffer only when it is too small. The description is assembled in a local and
 * stored once the memory is there.
 */
#include "framework/colorfilters/NImageRect.h"

#include <limits>
#include <new>

NImageRect::~NImageRect() = default;

int32_t NImageRect::Allocate(int32_t width, int32_t height, int16_t depth, int16_t channels, int16_t space,
                             jovCMMProfile profile)
{
    NImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.depth = depth;
    desc.channels = channels;
    const int64_t sampleBytes = depth / 8;
    // For 100 x 50 pixels of 3 channels at 16 bits, the column step is 6, the row step 600 and the
    // size 30,000 bytes.
    const int64_t columnStep = static_cast<int64_t>(channels) * sampleBytes;
    const int64_t rowStep = columnStep * width;
    const int64_t bytes = rowStep * height;
    // The description's steps and the size are 32-bit: larger images are refused
    // rather than addressed through wrapped offsets.
    if (width < 0 || height < 0 || channels < 0 || sampleBytes <= 0 ||
        bytes > std::numeric_limits<int32_t>::max()) {
        // The buffer and its size stay, so a later image that fits can still use them.
        m_desc = NImageDesc();
        return -1;
    }
    desc.sampleStep = static_cast<int32_t>(sampleBytes);
    desc.columnStep = static_cast<int32_t>(columnStep);
    desc.rowStep = static_cast<int32_t>(rowStep);
    if (space != -1) {
        desc.kind = 2;
        desc.space = space;
        desc.profile = profile;
    }
    // A reused buffer keeps its old pixels.
    if (bytes > m_size) {
        m_buffer.reset();
        m_size = 0;
        m_buffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
        if (m_buffer == nullptr) {
            m_desc = NImageDesc();
            return -1;
        }
        m_size = static_cast<int32_t>(bytes);
    }
    desc.data = m_buffer.get();
    m_desc = desc;
    return 0;
}

void NImageRect::Free()
{
    m_buffer.reset();
    // A size of 0 makes the next non-empty Allocate request memory again.
    m_size = 0;
    m_desc.data = nullptr;
}
