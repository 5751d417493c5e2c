/*
 * Holds curves as lists of packed points and moves them to and from the ACV image. Both loads end
 * in the stream version, which gathers all bytes before the shared image reader parses them;
 * saving builds the image in memory and then hands it to the file writer. The two raster calls
 * differ only in the scale they pass to one common routine. Loading adds to the curves held, so a
 * map that should hold one image alone has to start empty. Exceptions in loading, saving, changing
 * and drawing are reported and become -1 or false.
 */
#include "libs/geometric/NCurveACV.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"
#include "platform/base/CurvesImage.h"

#include <Poco/BinaryWriter.h>

#include <algorithm>
#include <iterator>
#include <sstream>

N_IMPLEMENT_DYNCREATE(NCurveACV, NCurveMap)

NCurveACV::NCurveACV() = default;
NCurveACV::~NCurveACV() = default;

void NCurveACV::Assign(const NCurveMap& other)
{
    // The class test comes first because the static_cast below is valid only for an NCurveACV or a
    // class derived from it.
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
    // Sizes equal as 16-bit numbers can still differ by a multiple of 65,536, so the walk stops at
    // the shorter list. The points of each curve are compared under the same limit.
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
        // Reads raw bytes up to the end of the stream; formatted input would drop bytes that look
        // like white space.
        const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        std::vector<tvrk::base::CurvesImageCurve> curves;
        const int result =
            tvrk::base::ReadCurvesImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), curves);
        // Runs whatever the result was, so curves completed before an error are kept while the
        // caller still gets the error code.
        for (const tvrk::base::CurvesImageCurve& curve : curves) {
            NCurvePoints points;
            for (const tvrk::base::CurvesImagePoint& p : curve)
                points.push_back(MakeCurvePoint(p.input, p.output));
            m_curves.push_back(std::move(points));
        }
        return result;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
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
        // A read may deliver fewer bytes than asked for, so it is repeated until the size is
        // reached or nothing more comes.
        while (done < static_cast<int32_t>(size)) {
            const int32_t n = stream.Read(bytes.data() + done, static_cast<int32_t>(size) - done);
            if (n <= 0)
                break;
            done += n;
        }
        // Cuts off the part that was never read; its zero bytes would otherwise be parsed as
        // counts and points.
        bytes.resize(static_cast<size_t>(done));
        std::istringstream in(bytes);
        return LoadFromStream(in);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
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
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// Writes the layout that LoadFromStream reads. The point with input 64 and output 80 becomes the
// bytes 00 50 00 40, the low half of the packed point first.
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
        // Stream errors set a state instead of throwing by default, so the state is tested once,
        // after the flush.
        return writer.good() ? 0 : -1;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// Appends to the list, which is why Raster starts from an empty one.
int NCurveACV::GetPoints(int index, NCurvePoints& list) const
{
    if (index < 0 || index >= Count())
        return -1;
    const NCurvePoints& curve = m_curves[static_cast<size_t>(index)];
    list.insert(list.end(), curve.begin(), curve.end());
    return 0;
}

// Replaces an existing curve only; a new one comes in through PushBack. An empty list is accepted,
// but Raster then answers false for that curve.
int NCurveACV::SetPoints(int index, const NCurvePoints& list)
{
    if (index < 0 || index >= Count())
        return -1;
    try {
        m_curves[static_cast<size_t>(index)] = list;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int NCurveACV::PushBack(const NCurvePoints& list)
{
    try {
        m_curves.push_back(list);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

bool NCurveACV::Raster(int32_t* table, int index, int32_t scale) const
{
    try {
        NCurvePoints points;
        if (GetPoints(index, points) != 0 || points.empty())
            return false;
        tvrk::base::CurvesImageCurve curve;
        // Unpacks each point into input and output, the order in which the image reader's points
        // are built.
        for (const int32_t point : points)
            curve.push_back({int16_t(CurvePointHigh(point)), int16_t(CurvePointLow(point))});
        return tvrk::base::CurvesImageTable(curve, scale, table);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NCurveACV::Raster8(int32_t* table, int index) const
{
    return Raster(table, index, 1);
}

bool NCurveACV::Raster16(int32_t* table, int index) const
{
    // 255 × 257 = 65,535, so the scale takes the end of the 8-bit range exactly to the end of the
    // 16-bit range.
    return Raster(table, index, 257);
}

int NCurveACV::Count() const
{
    // Signed, so that a negative index can be compared with it directly.
    return static_cast<int>(m_curves.size());
}
