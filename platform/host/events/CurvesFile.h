#pragma once
// A curves file as the 'Crvs' event applies it: an ".amp" lookup table (its first 256
// bytes, the table of every channel). It comes from users: a file is read up to
// kMaxBytes, and one that does not read gives no curve. Curves images (".acv") need
// the spline of the curve library, which the host does not link: they give no curve.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvrk::host {

class CurvesFile
{
public:
    static constexpr size_t kMaxBytes = size_t(1) << 20;

    static std::optional<CurvesFile> Read(const std::string& path);
    // The bytes of an ".amp" table.
    static std::optional<CurvesFile> FromBytes(const std::vector<uint8_t>& bytes);

    // 8-bit values through the curve.
    uint8_t Map8(uint8_t v) const { return m_table8[v]; }
    // Host 16-bit values (0 to 32768) through the curve.
    uint16_t Map16(uint16_t v) const;

private:
    std::vector<uint8_t> m_table8;   // 256 entries
    std::vector<uint16_t> m_table16; // 32769 entries, host 16-bit scale
};

} // namespace tvrk::host
