#pragma once
// A checksum (FNV-1a) of planes' samples, row by row, that benchmarks report beside their
// figures: a change that must keep its results shows the same value as the version before.
#include "platform/host/doc/TiledPlane.h"

#include <cstdint>
#include <vector>

namespace tvrk::host::bench {

class PlaneDigest
{
public:
    void Add(const TiledPlane& plane)
    {
        m_row.resize(size_t(plane.Width()) * size_t(plane.BytesPerSample()));
        for (int32_t y = 0; y < plane.Height(); ++y) {
            plane.ReadRow(y, 0, plane.Width(), m_row.data());
            for (uint8_t v : m_row)
                m_value = (m_value ^ v) * 16777619u;
        }
    }
    // The low 24 bits, as a benchmark counter (a double) holds them exactly.
    double Counter() const { return double(m_value & 0xFFFFFF); }

private:
    uint32_t m_value = 2166136261u;
    std::vector<uint8_t> m_row;
};

} // namespace tvrk::host::bench
