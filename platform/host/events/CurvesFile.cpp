/*
 * Loads a tone curve from a file and turns it into two lookup tables, one for 8-bit samples and
 * one for host 16-bit samples. Read picks the decoder by the file's extension, and both decoders
 * end in FromTable, which derives the 16-bit table from 256 8-bit entries. Input that does not fit
 * gives std::nullopt instead of an exception.
 */
#include "platform/host/events/CurvesFile.h"

#include "platform/base/CurvesImage.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace tvrk::host {

std::optional<CurvesFile> CurvesFile::Read(const std::string& path)
{
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (auto& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".amp" && ext != ".acv")
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte above the limit is asked for, so a file of exactly kMaxBytes passes while a longer
    // one shows itself by its count.
    std::vector<uint8_t> bytes(kMaxBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    return ext == ".acv" ? FromCurvesImage(bytes) : FromBytes(bytes);
}

std::optional<CurvesFile> CurvesFile::FromBytes(const std::vector<uint8_t>& bytes)
{
    // One 256-byte table per channel, the first for them all.
    if (bytes.size() > kMaxBytes || bytes.empty() || bytes.size() % 256 != 0)
        return std::nullopt;
    return FromTable(bytes.data());
}

std::optional<CurvesFile> CurvesFile::FromCurvesImage(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    std::vector<base::CurvesImageCurve> curves;
    if (base::ReadCurvesImage(bytes.data(), bytes.size(), curves) != 0 || curves.empty())
        return std::nullopt;
    int32_t table[256] = {};
    if (!base::CurvesImageTable(curves.front(), 1, table))
        return std::nullopt;
    uint8_t table8[256];
    // Clamped before the cast, which would wrap: 260 would become 4.
    for (int i = 0; i < 256; ++i)
        table8[i] = uint8_t(std::clamp(table[i], 0, 255));
    return FromTable(table8);
}

CurvesFile CurvesFile::FromTable(const uint8_t* table8)
{
    CurvesFile f;
    f.m_table8.assign(table8, table8 + 256);
    f.m_table16.resize(32769);
    for (size_t v = 0; v < f.m_table16.size(); ++v) {
        // Linear between the table's steps.
        const double x = double(v) * 255.0 / 32768.0;
        // The cap at 254 keeps i + 1 inside the table. At v = 32768, x is 255, i is 254 and t is
        // 1, which gives exactly the last entry.
        const size_t i = std::min<size_t>(size_t(x), 254);
        const double t = x - double(i);
        const double y = f.m_table8[i] * (1.0 - t) + f.m_table8[i + 1] * t;
        f.m_table16[v] = uint16_t(std::clamp(y * 32768.0 / 255.0 + 0.5, 0.0, 32768.0));
    }
    return f;
}

uint16_t CurvesFile::Map16(uint16_t v) const
{
    // Values above 32768 take the last entry instead of reading past the table.
    return m_table16[std::min<size_t>(v, 32768)];
}

} // namespace tvrk::host
