#include "platform/host/events/CurvesFile.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace tvrk::host {

std::optional<CurvesFile> CurvesFile::Read(const std::string& path)
{
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (auto& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".amp")
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> bytes(kMaxBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    return FromBytes(bytes);
}

std::optional<CurvesFile> CurvesFile::FromBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    CurvesFile f;
    f.m_table8.resize(256);
    f.m_table16.resize(32769);
    // One 256-byte table per channel, the first for them all.
    if (bytes.empty() || bytes.size() % 256 != 0)
        return std::nullopt;
    std::copy(bytes.begin(), bytes.begin() + 256, f.m_table8.begin());
    for (size_t v = 0; v < f.m_table16.size(); ++v) {
        // Linear between the table's steps.
        const double x = double(v) * 255.0 / 32768.0;
        const size_t i = std::min<size_t>(size_t(x), 254);
        const double t = x - double(i);
        const double y = f.m_table8[i] * (1.0 - t) + f.m_table8[i + 1] * t;
        f.m_table16[v] = uint16_t(std::clamp(y * 32768.0 / 255.0 + 0.5, 0.0, 32768.0));
    }
    return f;
}

uint16_t CurvesFile::Map16(uint16_t v) const
{
    return m_table16[std::min<size_t>(v, 32768)];
}

} // namespace tvrk::host
