#pragma once
// A curves file as the 'Crvs' event applies it: an ".amp" lookup table (its first 256
// bytes, the table of every channel) or an ".acv" curves image (its first curve, the
// curve of every channel, drawn by the natural spline of platform/base/CurvesImage.h, as
// the curve library draws it). It comes from users: a file is read up to kMaxBytes,
// and one that does not read, or a curves image that is cut or whose first curve has
// no point, gives no curve.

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
    // The bytes of an ".acv" curves image.
    static std::optional<CurvesFile> FromCurvesImage(const std::vector<uint8_t>& bytes);

    // 8-bit values through the curve.
    uint8_t Map8(uint8_t v) const { return m_table8[v]; }
    // Host 16-bit values (0 to 32768) through the curve.
    uint16_t Map16(uint16_t v) const;

private:
    static CurvesFile FromTable(const uint8_t* table8);

    std::vector<uint8_t> m_table8;   // 256 entries
    std::vector<uint16_t> m_table16; // 32769 entries, host 16-bit scale
};

} // namespace tvrk::host
