/*
 * Reads lookup-table files, a header followed by tagged records, into channels of points and
 * blocks, and draws a channel's points as a table of 256 or 65,536 entries. A load runs in a fixed
 * order: the file header picks the layout of the first record, the first record gives the channel
 * count, the remaining records fill the channels, and only then are values derived from the blocks
 * and points sorted. The interpolation flag and output scale from the first record stay in the map
 * and steer every later raster call. Sorting also lets the linear table be drawn in one forward
 * pass.
 */
#include "libs/geometric/NCurveLUT.h"

#include "libs/geometric/TSerializer.h"
#include "libs/geometric/ToneCurveInterpolation.h"
#include "libs/geometric/ToneCurveTables.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFileStream.h"
#include "platform/base/ByteReader.h"

#include <algorithm>
#include <cmath>

N_IMPLEMENT_DYNCREATE(NCurveLUT, NCurveMap)

namespace {

using tvrk::base::ByteOrder;
using tvrk::base::ByteReader;

// Record identifiers of the lookup-table files.
enum : uint32_t {
    // These numbers are stored in the files and compared with each record's id, so they cannot be
    // renumbered.
    kHeaderPlain = 0,
    kChannelPlain = 1,
    kPoint16 = 2,
    kChannel = 7,
    kHeaderCount = 8,
    kPointPercent = 9,
    kHeaderScale = 10,
    kChannelOutput = 11,
    kValue14 = 14,
    kIgnored16 = 16,
    kValue17 = 17,
    kBlocks = 18,
    kBlock = 19,
    kValue20 = 20,
};

// Has to equal the size of NCurveItem::Block, because a block record of this length is copied
// whole into one.
constexpr uint32_t kBlockSize = 96;

// The fixed front part of a record, read by byte offset with little-endian numbers. Offsets are
// not checked here: offset plus 4 or 8 must lie within the layout size given to ReadLayout.
struct Layout
{
    std::vector<uint8_t> bytes;

    int32_t Int32(size_t offset) const
    {
        ByteReader r(bytes.data() + offset, 4, offset, "lookup table", "record", ByteOrder::Little);
        return r.S32();
    }
    double Double(size_t offset) const
    {
        ByteReader r(bytes.data() + offset, 8, offset, "lookup table", "record", ByteOrder::Little);
        return r.F64();
    }
    std::string Name() const
    {
        // Byte 0 is the length and the text follows it, so at most bytes 1 to 255 are used and the
        // layout needs 256 bytes.
        const size_t length = std::min<size_t>(bytes[0], 255);
        return std::string(reinterpret_cast<const char*>(bytes.data()) + 1, length);
    }
};

// Reads at most layout bytes of the current record: true when the record
// holds the whole layout (a longer record's rest is skipped by the next
// header read; a shorter one is not used).
bool ReadLayout(TSerializer& serializer, const TRecordHeader& header, uint32_t layout, Layout& out)
{
    const uint32_t n = std::min(header.size, layout);
    // Replaces the contents even when the answer turns out false, so one Layout can serve record
    // after record but holds only the latest.
    out.bytes.assign(layout, 0);
    if (!serializer.ReadData(out.bytes.data(), static_cast<int32_t>(n)))
        return false;
    return header.size >= layout;
}

// 65,535 / 257 = 255, so the full 16-bit range lands on the full byte range. Adding 0.5 rounds to
// the nearest: 385 gives 1 and 386 gives 2.
template <typename T> uint8_t ToByte(T value)
{
    return static_cast<uint8_t>(static_cast<int>(value / 257.0 + 0.5));
}

template <typename T> T HeldIn(double value, int top)
{
    // Written as a negated test so that a value that is not a number also gives 0. What remains
    // lies between 0 and top, where the cast is defined; it drops the fraction, 12.9 becoming 12.
    if (!(value > 0))
        return 0;
    if (value >= top)
        return static_cast<T>(top);
    return static_cast<T>(value);
}

// w[i] = the linear reading at i (0 outside the points) for i in 0 .. entries-1.
// Sorted inputs are read with a cursor; others point by point.
template <typename T> void LinearTable(const T* xs, const T* ys, int n, double* w, int entries)
{
    const bool sorted = std::is_sorted(xs, xs + n);
    int k = 0;
    for (int i = 0; i < entries; ++i) {
        // LoadFromFile sorts only the first m_channelCount channels, so points of a further
        // channel can arrive here in file order.
        if (!sorted) {
            // The two readers take different pointer types; if constexpr drops the branch that
            // would not compile for T.
            if constexpr (sizeof(T) == 1)
                w[i] = InterpolateTable8(xs, ys, n, i);
            else
                w[i] = InterpolateTable16(xs, ys, n, i);
            continue;
        }
        // i only grows, so the cursor never has to go back. It stops at the pair whose inputs
        // enclose i, and an i equal to an input still belongs to the pair ending there.
        while (k + 1 < n && xs[k + 1] < i)
            ++k;
        // True before the first input and after the last. With inputs 10 and 20, entries 9 and 21
        // are 0 while 20 still reads the second output.
        if (k + 1 >= n || i < xs[k]) {
            w[i] = 0;
            continue;
        }
        const double x0 = xs[k];
        const double x1 = xs[k + 1];
        // Happens when the first inputs are equal and i is that input. The first output is taken,
        // and the division by zero below is avoided.
        if (x1 == x0) {
            w[i] = ys[k];
            continue;
        }
        // With points (10, 0) and (20, 100), i = 15 gives t = 0.5 and a reading of 50.
        const double t = (i - x0) / (x1 - x0);
        w[i] = (1 - t) * ys[k] + t * ys[k + 1];
    }
}

} // namespace

NCurveLUT::NCurveLUT() = default;

NCurveLUT::~NCurveLUT()
{
    Close();
}

// The serializer works on the stream's raw pointer, so it is destroyed before the stream is
// closed. A finished load keeps both until the next load or the destructor.
void NCurveLUT::Close()
{
    m_serializer.reset();
    if (m_stream)
        m_stream->Close();
    m_stream.reset();
}

// Appends: a map with 2 channels given 3 more holds 5. A caller that wants a plain copy starts
// from a new map, as NCurve's assignment does.
void NCurveLUT::Assign(const NCurveMap& other)
{
    if (&other == this || !other.IsKindOf(NCurveLUT::GetThisClass()))
        return;
    const auto& theirs = static_cast<const NCurveLUT&>(other).m_channels;
    m_channels.insert(m_channels.end(), theirs.begin(), theirs.end());
}

void NCurveLUT::GetHeader(int16_t values[4]) const
{
    std::copy(m_header, m_header + 4, values);
}

// A number already in the table, or any number with an empty table, comes back unchanged. Numbers
// from 27 stand for places in the table: with 5, 6, 9 the number 29 gives place 2, which is 9.
int32_t MapChannelNumber(int32_t number, const int32_t* table, int32_t length)
{
    if (length <= 0)
        return number;
    for (int32_t i = 0; i < length; ++i)
        if (table[i] == number)
            return number;
    if (number >= 27 && number <= 34 && number - 27 <= length)
        return table[number - 27];
    return number;
}

// Needs m_header, whose third value decides whether the plain record carries an interpolation
// flag. True only says that a record was there: one that is too short or unknown leaves
// m_channelCount at the 0 set before, and LoadFromFile refuses that.
bool NCurveLUT::ReadFirstRecord()
{
    TRecordHeader header;
    if (!m_serializer->ReadRecordHeader(&header, -1))
        return false;
    Layout data;
    switch (header.id) {
    case kHeaderPlain: {
        const bool withFlag = m_header[2] >= 1;
        if (!ReadLayout(*m_serializer, header, withFlag ? 260 : 256, data))
            break;
        m_name = data.Name();
        if (withFlag) {
            m_interpolation = data.Int32(256);
            m_outputScale = 100.0;
            m_secondPercentage = 400.0;
        }
        break;
    }
    case kHeaderCount:
        // The name takes 256 bytes, followed by the flag (4), the percentage (8) and the count
        // (4), together 272. The record with a scale has 8 bytes more before the count.
        if (!ReadLayout(*m_serializer, header, 272, data))
            break;
        m_name = data.Name();
        m_interpolation = data.Int32(256);
        m_secondPercentage = data.Double(260);
        m_channelCount = data.Int32(268);
        // This record has no scale of its own; 100 makes the factor in Raster 1.
        m_outputScale = 100.0;
        break;
    case kHeaderScale:
        if (!ReadLayout(*m_serializer, header, 280, data))
            break;
        m_name = data.Name();
        m_interpolation = data.Int32(256);
        m_secondPercentage = data.Double(260);
        m_outputScale = data.Double(268);
        m_channelCount = data.Int32(276);
        break;
    default:
        break;
    }
    return true;
}

// The records form a flat list, so the latest channel record decides where the points and blocks
// after it go. Indexes match only because LoadFromFile empties m_channels first.
void NCurveLUT::ReadRecords()
{
    int32_t remap[64];
    std::fill(remap, remap + 64, -1);
    int current = -1;
    // The place the next block record fills; it starts again at 0 with each channel and each
    // accepted block count.
    size_t blockPosition = 0;
    TRecordHeader header;
    Layout data;
    while (m_serializer->ReadRecordHeader(&header, -1)) {
        const bool inChannel = current >= 0 && current < kMaxChannels;
        // Fetched anew for each record, because adding a channel can move the vector's elements.
        // Null before the first channel and beyond the limit, which makes the cases below skip
        // their data.
        NCurveItem* channel = inChannel ? &m_channels[static_cast<size_t>(current)] : nullptr;
        switch (header.id) {
        case kChannelPlain:
        case kChannel:
        case kChannelOutput: {
            ++current;
            m_channels.emplace_back();
            blockPosition = 0;
            // A channel over the limit is still added, without data, and current still moves on,
            // so the records that follow do not end up in the last accepted channel.
            if (current >= kMaxChannels) {
                m_serializer->SkipRecords(header.level);
                break;
            }
            NCurveItem& added = m_channels.back();
            added.Clear();
            if (header.id == kChannelPlain) {
                added.m_number = -1;
                break;
            }
            const uint32_t layout = header.id == kChannel ? 32 : 24;
            // A short record leaves the new channel in place with its default values, so the
            // points after it still belong to the right channel.
            if (!ReadLayout(*m_serializer, header, layout, data))
                break;
            added.m_number = MapChannelNumber(data.Int32(0), remap, m_channelCount);
            if (header.id == kChannel) {
                added.m_percentA = data.Double(24);
            } else {
                // The two layouts differ: here the output share is at byte 8 and the other
                // percentage at 16, whereas the 32-byte layout has that percentage at 24.
                added.m_outputPercent = data.Double(8);
                added.m_percentA = data.Double(16);
            }
            break;
        }
        case kPoint16:
        case kPointPercent:
            if (channel == nullptr) {
                m_serializer->SkipRecords(header.level);
                break;
            }
            if (header.id == kPoint16) {
                // Both coordinates are stored in 32 bits and only the low 16 are kept, so 65,536
                // would become 0.
                if (ReadLayout(*m_serializer, header, 8, data))
                    channel->m_points.emplace_back(static_cast<uint16_t>(data.Int32(0) & 0xFFFF),
                                                   static_cast<uint16_t>(data.Int32(4) & 0xFFFF));
            } else if (ReadLayout(*m_serializer, header, 24, data)) {
                // The percentages are the doubles at bytes 8 and 16; the first 8 bytes of the
                // record are not used.
                channel->m_points.push_back(NItemLUT::FromPercent(data.Double(8), data.Double(16)));
            }
            break;
        case kBlocks: {
            if (channel == nullptr || !ReadLayout(*m_serializer, header, 16, data)) {
                m_serializer->SkipRecords(header.level);
                break;
            }
            // Held in 64 bits so that the multiplication by 96 cannot overflow: the largest 32-bit
            // count gives about 206 thousand million.
            const int64_t count = data.Int32(4);
            // Each block arrives in a record of its own: a count the rest of the
            // file cannot hold is refused before anything is allocated.
            if (count < 0 || count * kBlockSize > m_serializer->GetRemainingBytes())
                break;
            // Blocks start as zeros. If the record of the first one never comes, its flag stays
            // clear and DeriveChannelValues passes over the channel.
            channel->m_blocks.assign(static_cast<size_t>(count), NCurveItem::Block{});
            channel->m_blockValue = data.Double(8);
            blockPosition = 0;
            break;
        }
        case kBlock:
            // Covers blocks beyond the announced count as well as blocks that arrive before any
            // count, when the list is empty.
            if (channel == nullptr || blockPosition >= channel->m_blocks.size()) {
                m_serializer->SkipRecords(header.level);
                break;
            }
            // The position advances only after a complete block, so a short record leaves its
            // place to the next one.
            if (ReadLayout(*m_serializer, header, kBlockSize, data))
                std::copy(data.bytes.begin(), data.bytes.end(), channel->m_blocks[blockPosition++].begin());
            break;
        case kValue14:
            if (ReadLayout(*m_serializer, header, 8, data))
                m_record14 = data.Double(0);
            break;
        case kValue17:
        case kValue20:
            if (ReadLayout(*m_serializer, header, 4, data))
                (header.id == kValue17 ? m_record17 : m_record20) = data.Int32(0);
            break;
        case kIgnored16:
            // Nothing is read or skipped here; the next header read passes over the contents.
            break;
        default:
            m_serializer->SkipRecords(header.level);
            break;
        }
    }
}

int NCurveLUT::LoadFromFile(const std::string& path)
{
    try {
        // Ends an earlier load first, while its serializer still has a stream, and then drops its
        // channels, since ReadRecords appends.
        Close();
        m_channels.clear();
        m_stream = std::make_unique<NFileStream>();
        if (m_stream->Open(NFile(path), NFileStream::kInBinary) != 0) {
            m_stream.reset();
            return -1;
        }
        m_serializer = std::make_unique<TSerializer>(m_stream.get());
        // Defaults for values whose records may be absent; without the reset they would carry over
        // from an earlier file.
        m_record14 = 1.0;
        m_channelCount = 0;
        m_stream->SetPosition(0);
        if (m_serializer->ReadHeader(&m_header[0], &m_header[1], &m_header[2], &m_header[3]) != 0)
            return -1;
        if (!ReadFirstRecord())
            return -1;
        if (m_channelCount < 1)
            return -1;
        // Limited before ReadRecords, which passes the count on as the length of a fixed-size
        // table, and before the loops over channels.
        m_channelCount = std::min(m_channelCount, static_cast<int32_t>(kMaxChannels));
        ReadRecords();
        DeriveChannelValues();
        const size_t sorted = std::min(m_channels.size(), static_cast<size_t>(m_channelCount));
        // The sort is stable, so points with equal inputs keep their file order, and LinearTable
        // takes the first of them.
        for (size_t j = 0; j < sorted; ++j)
            std::stable_sort(m_channels[j].m_points.begin(), m_channels[j].m_points.end(),
                             NItemLUT::IsInputLess);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// Reads each channel's blocks as samples evenly spaced from 0 to 100 percent and interpolates at
// the channel's output share. With 5 blocks the step is 25; a share of 60 falls between blocks 2
// and 3 with t = (60 - 50) / 25 = 0.4, giving 0.6 of the lower value plus 0.4 of the upper. The
// result depends on the file's block order.
void NCurveLUT::DeriveChannelValues()
{
    // These values stand when no channel has usable blocks, and m_derived then stays 0.
    m_reference[0] = 100.0;
    m_reference[1] = 0.0;
    m_reference[2] = 0.0;
    m_derived = 0;
    const size_t channels = std::min(m_channels.size(), static_cast<size_t>(m_channelCount));
    for (size_t j = 0; j < channels; ++j) {
        const NCurveItem& channel = m_channels[j];
        const size_t n = channel.m_blocks.size();
        // Only the first block's flag is tested, and the count is tested before it because an
        // empty list has no first block.
        if (n == 0 || (channel.m_blocks[0][0] & 2) == 0)
            continue;
        size_t lo = n - 1;
        size_t hi = n - 1;
        double t = 0;
        // A single block serves as both ends with t at 0; the step would otherwise divide by zero.
        if (n > 1) {
            const double step = 100.0 / static_cast<double>(n - 1);
            const double position = std::floor(channel.m_outputPercent / step);
            // A percentage outside the blocks (or not a number) uses the last pair.
            const double i =
                position >= 0 && position < static_cast<double>(n) ? position : static_cast<double>(n - 1);
            const auto index = static_cast<size_t>(i);
            // At the last block there is no next one, so both ends stay there: with 5 blocks a
            // share of 100 gives t = 0 and the last block's own value.
            if (index + 1 < n) {
                lo = index;
                hi = index + 1;
            }
            t = (channel.m_outputPercent - static_cast<double>(lo) * step) / step;
        }
        for (int c = 0; c < 3; ++c) {
            const double a = NCurveItem::BlockValue(channel.m_blocks[lo], c);
            const double b = NCurveItem::BlockValue(channel.m_blocks[hi], c);
            m_interpolated[j][c] = t <= 1 ? (1 - t) * a + t * b : (b - a) * (1 - t) + a;
            m_upper[j][c] = b;
        }
        // The first value is the largest over the channels used, and at least 100; the other two
        // come from the last channel used.
        m_reference[0] = std::max(m_reference[0], NCurveItem::BlockValue(channel.m_blocks[0], 0));
        m_reference[1] = NCurveItem::BlockValue(channel.m_blocks[0], 1);
        m_reference[2] = NCurveItem::BlockValue(channel.m_blocks[0], 2);
        m_derived = 1;
    }
}

int NCurveLUT::GetPoints(int index, NCurvePoints& list) const
{
    if (index < 0 || index >= Count())
        return -1;
    for (const NItemLUT& point : m_channels[static_cast<size_t>(index)].m_points)
        list.push_back(MakeCurvePoint(point.GetOutput(), point.GetInput()));
    return 0;
}

template <typename T, size_t N>
bool NCurveLUT::Raster(int32_t* table, int index,
                       int (*raster)(const std::vector<NItemLUT>&, T*, int, double)) const
{
    try {
        // The point count is tested here because the raster functions return 0 for fewer than two
        // points as well, without drawing anything.
        if (index < 0 || index >= Count() || m_channels[static_cast<size_t>(index)].m_points.size() < 2)
            return false;
        const NCurveItem& channel = m_channels[static_cast<size_t>(index)];
        // Two percentages multiplied as fractions: an output scale of 50 and a channel share of 80
        // give 0.4.
        const double scale = (m_outputScale / 100) * (channel.m_outputPercent / 100);
        // Drawn in the narrow type and then widened to the caller's 32-bit entries, which stay
        // untouched if drawing throws.
        std::vector<T> local(N, 0);
        raster(channel.m_points, local.data(), m_interpolation, scale);
        std::copy(local.begin(), local.end(), table);
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool NCurveLUT::Raster8(int32_t* table, int index) const
{
    return Raster<uint8_t, 256>(table, index, RasterLUTPoints8);
}

bool NCurveLUT::Raster16(int32_t* table, int index) const
{
    // The entry count has to match what the function writes, since the buffer is allocated from
    // it.
    return Raster<uint16_t, 65536>(table, index, RasterLUTPoints16);
}

std::string NCurveLUT::GetCurveName(int index) const
{
    if (index < 0 || index >= Count())
        return std::string();
    // A channel whose record gave no number is named "-1".
    return std::to_string(m_channels[static_cast<size_t>(index)].m_number);
}

int NCurveLUT::Count() const
{
    return static_cast<int>(m_channels.size());
}

int RasterLUTPoints16(const std::vector<NItemLUT>& points, uint16_t* table, int smooth, double scale)
{
    const int n = static_cast<int>(points.size());
    if (n <= 1)
        return 0;
    std::vector<uint16_t> xs(points.size());
    std::vector<uint16_t> ys(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        xs[k] = points[k].GetInput();
        ys[k] = points[k].GetOutput();
    }
    std::vector<double> linear(65536);
    LinearTable(xs.data(), ys.data(), n, linear.data(), 65536);
    std::vector<uint16_t> w(65536);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = HeldIn<uint16_t>(linear[i], 65535);
    // Two points define only a line, so smoothing needs at least three.
    if (smooth != 0 && n > 2) {
        // Outside the points the smooth table holds the end points' outputs;
        // inside, entries the chords do not reach keep the linear reading.
        const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
        // *low and *high are inputs used as table positions, while the iterators' distances find
        // the matching outputs. With a highest input of 65,535 the second fill is empty.
        std::fill(w.begin(), w.begin() + *low, ys[static_cast<size_t>(low - xs.begin())]);
        std::fill(w.begin() + *high + 1, w.end(), ys[static_cast<size_t>(high - xs.begin())]);
        SplineTable16(xs.data(), ys.data(), n, w.data());
    }
    // Turns both axes round. With scale 0.5 the reading 65,535 at i = 65,535 is cut to 32,767 and
    // stored as 32,768 in entry 0. Limiting the product to 65,535 keeps the subtraction from going
    // below zero.
    for (int i = 0; i < 65536; ++i)
        table[65535 - i] =
            static_cast<uint16_t>(65535 - HeldIn<int>(w[static_cast<size_t>(i)] * scale, 65535));
    return 0;
}

int RasterLUTPoints8(const std::vector<NItemLUT>& points, uint8_t* table, int smooth, double scale)
{
    const int n = static_cast<int>(points.size());
    if (n <= 1)
        return 0;
    std::vector<uint8_t> xs(points.size());
    std::vector<uint8_t> ys(points.size());
    // Reduced to bytes before interpolating, so inputs that differ in 16 bits can become equal:
    // 257 and 300 are both 1.
    for (size_t k = 0; k < points.size(); ++k) {
        xs[k] = ToByte(points[k].GetInput());
        ys[k] = ToByte(points[k].GetOutput());
    }
    uint8_t w[256];
    if (smooth != 0 && n > 2) {
        SplineTable8(xs.data(), ys.data(), n, w);
    } else {
        double linear[256];
        LinearTable(xs.data(), ys.data(), n, linear, 256);
        for (int i = 0; i < 256; ++i)
            w[i] = HeldIn<uint8_t>(linear[i], 255);
    }
    // The entries are stored in reverse order: a reading of 100 at i = 200 with scale 0.5 puts 50
    // into entry 55.
    for (int i = 0; i < 256; ++i)
        table[255 - i] = HeldIn<uint8_t>(w[i] * scale, 255);
    return 0;
}
