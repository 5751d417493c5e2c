#include "libs/geometric/NCurveACV.h"

#include "libs/geometric/ToneCurveTables.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <algorithm>
#include <sstream>

N_IMPLEMENT_DYNCREATE(NCurveACV, NCurveMap)

NCurveACV::NCurveACV() = default;
NCurveACV::~NCurveACV() = default;

void NCurveACV::Assign(const NCurveMap& other)
{
    if (&other == this || !other.IsKindOf(NCurveACV::GetThisClass()))
        return;
    m_curves = static_cast<const NCurveACV&>(other).m_curves;
}

bool NCurveACV::IsEqual(const NCurveMap& other) const
{
    if (!other.IsKindOf(NCurveACV::GetThisClass()))
        return false;
    const auto& theirs = static_cast<const NCurveACV&>(other).m_curves;
    if (static_cast<int16_t>(m_curves.size()) != static_cast<int16_t>(theirs.size()))
        return false;
    const size_t n = std::min(m_curves.size(), theirs.size());
    for (size_t c = 0; c < n; ++c) {
        const NCurvePoints& a = m_curves[c];
        const NCurvePoints& b = theirs[c];
        if (static_cast<int16_t>(a.size()) != static_cast<int16_t>(b.size()))
            return false;
        if (!std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())),
                        b.begin()))
            return false;
    }
    return true;
}

int NCurveACV::LoadFromStream(std::istream& stream)
{
    try {
        Poco::BinaryReader reader(stream, Poco::BinaryReader::BIG_ENDIAN_BYTE_ORDER);
        int16_t version = 0;
        int16_t count = 0;
        reader >> version >> count;
        if (!reader.good() || count < 0)
            return -1;
        for (int16_t c = 0; c < count; ++c) {
            int16_t points = 0;
            reader >> points;
            if (!reader.good() || points < 0)
                return -1;
            NCurvePoints curve;
            for (int16_t p = 0; p < points; ++p) {
                int16_t output = 0;
                int16_t input = 0;
                reader >> output >> input;
                // A cut image never gives invented points: the curve is dropped.
                if (!reader.good())
                    return -1;
                curve.push_back(MakeCurvePoint(input, output));
            }
            m_curves.push_back(std::move(curve));
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

int NCurveACV::LoadFromFile(const std::string& path)
{
    try {
        const NFile file(path);
        const uint64_t size = file.Exists() ? file.GetSize() : 0;
        NFileStream stream;
        if (stream.Open(file, NFileStream::kInBinary) != 0)
            return -1;
        // An image holds at most 32,767 curves of 32,767 points.
        if (size > (1u << 31))
            return -1;
        std::string bytes(static_cast<size_t>(size), '\0');
        int32_t done = 0;
        while (done < static_cast<int32_t>(size)) {
            const int32_t n = stream.Read(bytes.data() + done, static_cast<int32_t>(size) - done);
            if (n <= 0)
                break;
            done += n;
        }
        bytes.resize(static_cast<size_t>(done));
        std::istringstream in(bytes);
        return LoadFromStream(in);
    } catch (...) {
        return -1;
    }
}

int NCurveACV::SaveToFile(const std::string& path)
{
    try {
        std::ostringstream out;
        const int result = WriteStream(out);
        WriteFileReplacing(path, out.str());
        return result;
    } catch (...) {
        return -1;
    }
}

int NCurveACV::WriteStream(std::ostream& stream) const
{
    try {
        Poco::BinaryWriter writer(stream, Poco::BinaryWriter::BIG_ENDIAN_BYTE_ORDER);
        writer << static_cast<int16_t>(4) << static_cast<int16_t>(m_curves.size());
        for (const NCurvePoints& curve : m_curves) {
            writer << static_cast<int16_t>(curve.size());
            for (const int32_t point : curve)
                writer << CurvePointLow(point) << CurvePointHigh(point);
        }
        writer.flush();
        return writer.good() ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int NCurveACV::GetPoints(int index, NCurvePoints& list) const
{
    if (index < 0 || index >= Count())
        return -1;
    const NCurvePoints& curve = m_curves[static_cast<size_t>(index)];
    list.insert(list.end(), curve.begin(), curve.end());
    return 0;
}

int NCurveACV::SetPoints(int index, const NCurvePoints& list)
{
    if (index < 0 || index >= Count())
        return -1;
    try {
        m_curves[static_cast<size_t>(index)] = list;
        return 0;
    } catch (...) {
        return -1;
    }
}

int NCurveACV::PushBack(const NCurvePoints& list)
{
    try {
        m_curves.push_back(list);
        return 0;
    } catch (...) {
        return -1;
    }
}

bool NCurveACV::Raster(int32_t* table, int index, int32_t scale) const
{
    try {
        NCurvePoints points;
        if (GetPoints(index, points) != 0 || points.empty())
            return false;
        const int n = static_cast<int>(points.size());
        std::vector<int32_t> x(points.size());
        std::vector<int32_t> y(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            x[i] = CurvePointHigh(points[i]) * scale;
            y[i] = CurvePointLow(points[i]) * scale;
        }
        const int32_t top = 255 * scale;
        const int32_t entries = top + 1;
        // The constant ends; values outside the table's range are held at its ends.
        const int32_t first = x.front();
        const int32_t last = x.back();
        if (first >= 0)
            std::fill(table, table + std::min(first, top) + 1, std::clamp(y.front(), 0, top));
        if (last <= top)
            std::fill(table + std::max(last, 0), table + entries, std::clamp(y.back(), 0, top));
        SplineFillTable(x.data(), y.data(), n, 0, top, table, entries, first);
        return true;
    } catch (...) {
        return false;
    }
}

bool NCurveACV::Raster8(int32_t* table, int index) const
{
    return Raster(table, index, 1);
}

bool NCurveACV::Raster16(int32_t* table, int index) const
{
    return Raster(table, index, 257);
}

int NCurveACV::Count() const
{
    return static_cast<int>(m_curves.size());
}
