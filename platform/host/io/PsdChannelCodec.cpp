#include "platform/host/io/PsdChannelCodec.h"

#include "platform/base/ScopeGuard.h"

#include "platform/base/PackBits.h"
#include "platform/base/ParallelFor.h"
#include "platform/host/doc/SampleScale.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace tvrk::host {

size_t PsdChannelCodec::RowBytes(int32_t width, int depth)
{
    if (depth == 1)
        return (size_t(width) + 7) / 8;
    return size_t(width) * size_t(depth / 8);
}

namespace {

// Sample x of a file row on the host's scale, by depth.
uint8_t BitSample(const uint8_t* f, int32_t x)
{
    return (f[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
}
uint16_t WideSample(const uint8_t* f, int32_t x)
{
    return ScaleFileToHost16(uint16_t((f[2 * x] << 8) | f[2 * x + 1]));
}
uint32_t FloatSample(const uint8_t* f, int32_t x)
{
    return (uint32_t(f[4 * x]) << 24) | (uint32_t(f[4 * x + 1]) << 16) | (uint32_t(f[4 * x + 2]) << 8) |
           uint32_t(f[4 * x + 3]);
}

uint32_t FirstSample(const uint8_t* f, int depth)
{
    switch (depth) {
    case 1:
        return BitSample(f, 0);
    case 16:
        return WideSample(f, 0);
    case 32:
        return FloatSample(f, 0);
    default:
        return f[0];
    }
}

} // namespace

void PsdChannelCodec::StoreRow(const uint8_t* f, int depth, int32_t w, PlaneRowWriter& out, int32_t y,
                               std::vector<uint8_t>& scratch)
{
    if (depth == 8) {
        out.Put(y, f);
        return;
    }
    scratch.resize(size_t(w) * 4);
    if (depth == 1) {
        for (int32_t x = 0; x < w; ++x)
            scratch[size_t(x)] = BitSample(f, x);
    } else if (depth == 16) {
        auto* d = reinterpret_cast<uint16_t*>(scratch.data());
        for (int32_t x = 0; x < w; ++x)
            d[x] = WideSample(f, x);
    } else {
        auto* d = reinterpret_cast<uint32_t*>(scratch.data());
        for (int32_t x = 0; x < w; ++x)
            d[x] = FloatSample(f, x);
    }
    out.Put(y, scratch.data());
}

void PsdChannelCodec::LoadRow(const TiledPlane& plane, int32_t y, int depth, uint8_t* f,
                              std::vector<uint8_t>& scratch)
{
    const int32_t w = plane.Width();
    if (depth == 8) {
        plane.ReadRow(y, 0, w, f);
        return;
    }
    scratch.resize(size_t(w) * 4);
    plane.ReadRow(y, 0, w, scratch.data());
    if (depth == 1) {
        std::memset(f, 0, RowBytes(w, 1));
        for (int32_t x = 0; x < w; ++x)
            if (scratch[size_t(x)] < 128)
                f[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else if (depth == 16) {
        const auto* s = reinterpret_cast<const uint16_t*>(scratch.data());
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t v = ScaleHostToFile16(s[x]);
            f[2 * x] = uint8_t(v >> 8);
            f[2 * x + 1] = uint8_t(v);
        }
    } else {
        const auto* s = reinterpret_cast<const uint32_t*>(scratch.data());
        for (int32_t x = 0; x < w; ++x) {
            f[4 * x] = uint8_t(s[x] >> 24);
            f[4 * x + 1] = uint8_t(s[x] >> 16);
            f[4 * x + 2] = uint8_t(s[x] >> 8);
            f[4 * x + 3] = uint8_t(s[x]);
        }
    }
}

namespace {

void Unpredict(uint8_t* buf, int32_t width, int32_t height, int depth, size_t rowBytes)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = buf + size_t(y) * rowBytes;
        if (depth == 8) {
            for (size_t i = 1; i < rowBytes; ++i)
                row[i] = uint8_t(row[i] + row[i - 1]);
        } else if (depth == 16) {
            uint16_t prev = uint16_t((row[0] << 8) | row[1]);
            for (int32_t x = 1; x < width; ++x) {
                const uint16_t v = uint16_t(prev + ((row[2 * x] << 8) | row[2 * x + 1]));
                row[2 * x] = uint8_t(v >> 8);
                row[2 * x + 1] = uint8_t(v);
                prev = v;
            }
        } else if (depth == 32) {
            for (size_t i = 1; i < rowBytes; ++i)
                row[i] = uint8_t(row[i] + row[i - 1]);
            std::vector<uint8_t> tmp(row, row + rowBytes);
            for (int32_t x = 0; x < width; ++x)
                for (int b = 0; b < 4; ++b)
                    row[4 * x + b] = tmp[size_t(b) * size_t(width) + size_t(x)];
        }
    }
}

void Predict(uint8_t* buf, int32_t width, int32_t height, int depth, size_t rowBytes)
{
    std::vector<uint8_t> tmp(rowBytes);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = buf + size_t(y) * rowBytes;
        if (depth == 8) {
            for (size_t i = rowBytes; i-- > 1;)
                row[i] = uint8_t(row[i] - row[i - 1]);
        } else if (depth == 16) {
            for (int32_t x = width; x-- > 1;) {
                const uint16_t v =
                    uint16_t(((row[2 * x] << 8) | row[2 * x + 1]) - ((row[2 * x - 2] << 8) | row[2 * x - 1]));
                row[2 * x] = uint8_t(v >> 8);
                row[2 * x + 1] = uint8_t(v);
            }
        } else if (depth == 32) {
            for (int32_t x = 0; x < width; ++x)
                for (int b = 0; b < 4; ++b)
                    tmp[size_t(b) * size_t(width) + size_t(x)] = row[4 * x + b];
            std::memcpy(row, tmp.data(), rowBytes);
            for (size_t i = rowBytes; i-- > 1;)
                row[i] = uint8_t(row[i] - row[i - 1]);
        }
    }
}

// Channel data is read in pieces of about this many bytes, so that decoding a channel
// holds a piece of it, never the whole.
constexpr uint64_t kPiece = uint64_t(1) << 20;

// The table of coded row lengths of the planes, checked against what follows it.
std::vector<uint64_t> ReadRowLengths(PsdRange& r, bool psb, const std::vector<TiledPlane*>& planes)
{
    uint64_t rows = 0;
    for (TiledPlane* p : planes)
        rows += uint64_t(p->Height());
    const uint64_t field = psb ? 4 : 2;
    std::vector<uint8_t> hold;
    // Fewer bytes than the table needs fail at the first length that is not there, as
    // reading the lengths one by one would.
    base::ByteReader table = r.Window(rows * field, hold);
    std::vector<uint64_t> lengths;
    lengths.reserve(size_t(std::min<uint64_t>(rows, table.Remaining() / field)));
    uint64_t total = 0;
    for (uint64_t k = 0; k < rows; ++k) {
        lengths.push_back(psb ? table.U32() : table.U16());
        total += lengths.back();
    }
    r.Skip(rows * field);
    if (total > r.Remaining())
        r.Fail("run-length rows declare " + std::to_string(total) + " bytes, " +
               std::to_string(r.Remaining()) + " remain");
    return lengths;
}

// Rows [y0, y1) of a plane from its run-length rows (row y coded in lengths[y] bytes;
// r starts at row y0), read a piece at a time.
void DecodeRleRows(PsdRange& r, int depth, const uint64_t* lengths, TiledPlane& p, int32_t y0, int32_t y1,
                   PlaneRowWriter& out)
{
    const size_t rb = PsdChannelCodec::RowBytes(p.Width(), depth);
    std::vector<uint8_t> row(rb), scratch, hold;
    for (int32_t y = y0; y < y1;) {
        // Whole rows up to a piece (at least one row).
        int32_t end = y;
        uint64_t bytes = 0;
        while (end < y1 && (end == y || bytes + lengths[end] <= kPiece))
            bytes += lengths[end++];
        uint64_t at = r.Offset();
        const uint8_t* src = r.Take(bytes, hold);
        for (; y < end; ++y) {
            const size_t n = size_t(lengths[y]);
            if (!base::PackBits::Decode(src, n, row.data(), rb))
                r.FailAt(at, "run-length row " + std::to_string(y) + " does not decode to " +
                                 std::to_string(rb) + " bytes");
            PsdChannelCodec::StoreRow(row.data(), depth, p.Width(), out, y, scratch);
            src += n;
            at += n;
        }
    }
}

void CheckRaw(PsdRange& r, int depth, const TiledPlane& p)
{
    const size_t rb = PsdChannelCodec::RowBytes(p.Width(), depth);
    if (uint64_t(rb) * uint64_t(p.Height()) > r.Remaining())
        r.Fail("raw channel needs " + std::to_string(uint64_t(rb) * uint64_t(p.Height())) + " bytes, " +
               std::to_string(r.Remaining()) + " remain");
}

// Rows [y0, y1) of a plane stored raw (r starts at row y0).
void DecodeRaw(PsdRange& r, int depth, TiledPlane& p, int32_t y0, int32_t y1, PlaneRowWriter& out)
{
    const size_t rb = PsdChannelCodec::RowBytes(p.Width(), depth);
    const int32_t rowsPerPiece = int32_t(std::max<uint64_t>(1, kPiece / std::max<size_t>(rb, 1)));
    std::vector<uint8_t> scratch, hold;
    for (int32_t y = y0; y < y1;) {
        const int32_t end = y + std::min(rowsPerPiece, y1 - y);
        const uint8_t* src = r.Take(uint64_t(rb) * uint64_t(end - y), hold);
        for (; y < end; ++y, src += rb)
            PsdChannelCodec::StoreRow(src, depth, p.Width(), out, y, scratch);
    }
}

using Queue = std::function<void(std::function<void()>)>;

// The rows of one decoding job: whole tile rows, about a piece of samples or more. A
// job fills its tiles while they are fresh in the cache, and the jobs of all planes
// share the cores evenly, where a job a plane leaves most cores idle behind the last
// planes on a busy machine.
int32_t BandRows(const TiledPlane& p)
{
    const uint64_t rowBytes = std::max<uint64_t>(1, uint64_t(p.Width()) * uint64_t(p.BytesPerSample()));
    const uint64_t tileRows = uint64_t(p.TileHeight());
    const uint64_t rows = (kPiece + rowBytes - 1) / rowBytes;
    return int32_t(std::min<uint64_t>(uint64_t(p.Height()), (rows + tileRows - 1) / tileRows * tileRows));
}

// Queues the decoding of a plane's run-length rows (row y coded in lengths[k + y]
// bytes; r starts at row 0), a band of tile rows a job.
void QueueRleBands(PsdRange& r, int depth, const std::shared_ptr<const std::vector<uint64_t>>& lengths,
                   size_t k, TiledPlane& p, const Queue& queue)
{
    PlaneRowWriter::Prepare(p);
    const int32_t band = BandRows(p);
    for (int32_t y0 = 0; y0 < p.Height(); y0 += band) {
        const int32_t y1 = std::min(p.Height(), y0 + band);
        uint64_t bytes = 0;
        for (int32_t y = y0; y < y1; ++y)
            bytes += (*lengths)[k + size_t(y)];
        queue([rows = r.Sub(bytes, r.Section()), depth, &p, lengths, k, y0, y1]() mutable {
            PlaneRowWriter out(p, y0, y1);
            DecodeRleRows(rows, depth, lengths->data() + k, p, y0, y1, out);
        });
    }
}

// The same for a plane stored raw.
void QueueRawBands(PsdRange& r, int depth, TiledPlane& p, const Queue& queue)
{
    CheckRaw(r, depth, p);
    PlaneRowWriter::Prepare(p);
    const uint64_t rb = PsdChannelCodec::RowBytes(p.Width(), depth);
    const int32_t band = BandRows(p);
    for (int32_t y0 = 0; y0 < p.Height(); y0 += band) {
        const int32_t y1 = std::min(p.Height(), y0 + band);
        queue([rows = r.Sub(rb * uint64_t(y1 - y0), r.Section()), depth, &p, y0, y1]() mutable {
            PlaneRowWriter out(p, y0, y1);
            DecodeRaw(rows, depth, p, y0, y1, out);
        });
    }
}

// Inflates the rows of the planes one after the other, a row at a time, from the rest of
// the range read a piece at a time, so that no buffer of the whole channel is needed.
void DecodeZip(PsdRange& r, int depth, bool predict, const std::vector<TiledPlane*>& planes, bool adoptFill)
{
    const uint64_t at = r.Offset();
    const uint64_t compressed = r.Remaining();
    uint64_t size = 0;
    for (const TiledPlane* p : planes)
        size += uint64_t(PsdChannelCodec::RowBytes(p->Width(), depth)) * uint64_t(p->Height());
    // Deflate expands at most about 1032 times; a larger claim is not honest data.
    if (size > compressed * 1100 + 1024)
        r.FailAt(at, "deflated data of " + std::to_string(compressed) + " bytes cannot hold " +
                         std::to_string(size) + " bytes");
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        r.FailAt(at, "cannot start inflating");
    const tvrk::base::ScopeGuard end([&z] { inflateEnd(&z); });
    std::vector<uint8_t> hold;
    // More input once the last piece is used up.
    auto feed = [&] {
        if (z.avail_in == 0 && !r.AtEnd()) {
            const uint64_t piece = std::min(r.Remaining(), kPiece);
            z.next_in = const_cast<Bytef*>(r.Take(piece, hold));
            z.avail_in = uInt(piece);
        }
    };
    std::vector<uint8_t> row, scratch;
    uint64_t produced = 0;
    for (TiledPlane* p : planes) {
        const size_t rb = PsdChannelCodec::RowBytes(p->Width(), depth);
        row.resize(rb);
        PlaneRowWriter out(*p, adoptFill);
        for (int32_t y = 0; y < p->Height(); ++y) {
            z.next_out = row.data();
            z.avail_out = uInt(rb);
            while (z.avail_out > 0) {
                feed();
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (rc == Z_STREAM_END && z.avail_out > 0)
                    break;
                if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_out == 0))
                    r.FailAt(at, "deflated data is damaged after " +
                                     std::to_string(produced + rb - z.avail_out) + " bytes" +
                                     (z.msg ? std::string(": ") + z.msg : std::string()));
                if (rc == Z_BUF_ERROR && z.avail_in == 0 && r.AtEnd())
                    break;
            }
            if (z.avail_out > 0)
                r.FailAt(at, "deflated data gives " + std::to_string(produced + rb - z.avail_out) + " of " +
                                 std::to_string(size) + " bytes");
            produced += rb;
            if (predict)
                Unpredict(row.data(), p->Width(), 1, depth, rb);
            PsdChannelCodec::StoreRow(row.data(), depth, p->Width(), out, y, scratch);
        }
    }
    // Every row is there; the stream must end here, with its check value intact.
    uint8_t extra;
    for (;;) {
        feed();
        z.next_out = &extra;
        z.avail_out = 1;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END && z.avail_out == 1)
            break;
        if (z.avail_out == 0)
            r.FailAt(at, "deflated data holds more than " + std::to_string(size) + " bytes");
        if (rc != Z_OK)
            r.FailAt(at, "deflated data does not end after " + std::to_string(size) + " bytes" +
                             (z.msg ? std::string(": ") + z.msg : std::string()));
    }
}

struct CodedPlane
{
    std::vector<uint32_t> lengths;
    std::vector<uint8_t> data;
};

CodedPlane CodeRows(const TiledPlane& p, int depth)
{
    CodedPlane out;
    PsdChannelCodec::EncodeRleRows(p, depth, 0, p.Height(), out.data, out.lengths);
    return out;
}

// Codes the planes (in parallel when there are several) and writes the table of row
// lengths, then the rows. False, with nothing written, when a coded row of a document
// file (not a large one) is longer than its 16-bit length field can say.
bool EncodeRLE(const std::vector<const TiledPlane*>& planes, int depth, bool psb, base::ByteWriter& w)
{
    std::vector<CodedPlane> coded(planes.size());
    base::ParallelFor(planes.size(), 0, [&](size_t k) { coded[k] = CodeRows(*planes[k], depth); });
    for (const auto& c : coded)
        for (uint32_t n : c.lengths)
            if (!psb && n > 0xFFFF)
                return false;
    for (const auto& c : coded)
        for (uint32_t n : c.lengths) {
            if (psb)
                w.U32(n);
            else
                w.U16(uint16_t(n));
        }
    for (const auto& c : coded)
        w.Raw(c.data);
    return true;
}

} // namespace

void PsdChannelCodec::QueueChannel(PsdRange r, int depth, bool psb, TiledPlane& plane,
                                   const std::function<void(std::function<void()>)>& queue)
{
    const uint16_t compression = r.U16();
    if (plane.IsEmpty())
        return;
    // Every sample of a layer channel is written, so it takes the fill value of its
    // first, known before its bands are decoded at once.
    std::vector<uint8_t> hold;
    switch (compression) {
    case kRaw: {
        CheckRaw(r, depth, plane);
        plane.Fill(FirstSample(
            r.Window(uint64_t(std::max(1, depth / 8)), hold).Take(size_t(std::max(1, depth / 8))), depth));
        QueueRawBands(r, depth, plane, queue);
        break;
    }
    case kRLE: {
        auto lengths = std::make_shared<const std::vector<uint64_t>>(ReadRowLengths(r, psb, {&plane}));
        const size_t n = size_t((*lengths)[0]);
        std::vector<uint8_t> row(RowBytes(plane.Width(), depth));
        // A first row that does not decode fails in its band's job, in file order.
        if (base::PackBits::Decode(r.Window(n, hold).Take(n), n, row.data(), row.size()))
            plane.Fill(FirstSample(row.data(), depth));
        QueueRleBands(r, depth, lengths, 0, plane, queue);
        break;
    }
    case kZip:
    case kZipPredict:
        queue([r, depth, predict = compression == kZipPredict && depth != 1, &plane]() mutable {
            DecodeZip(r, depth, predict, {&plane}, true);
        });
        break;
    default:
        r.Fail("unknown compression " + std::to_string(compression));
    }
}

void PsdChannelCodec::DecodeImage(PsdRange& r, int depth, bool psb, const std::vector<TiledPlane*>& planes,
                                  const std::function<void(std::function<void()>)>& queue)
{
    const uint16_t compression = r.U16();
    switch (compression) {
    case kRaw:
        for (TiledPlane* p : planes)
            QueueRawBands(r, depth, *p, queue);
        break;
    case kRLE: {
        auto lengths = std::make_shared<const std::vector<uint64_t>>(ReadRowLengths(r, psb, planes));
        size_t k = 0;
        for (TiledPlane* p : planes) {
            QueueRleBands(r, depth, lengths, k, *p, queue);
            k += size_t(p->Height());
        }
        break;
    }
    case kZip:
    case kZipPredict:
        // The merged image holds one deflated stream of every plane.
        queue([rest = r.Sub(r.Remaining(), r.Section()), depth,
               predict = compression == kZipPredict && depth != 1,
               planes]() mutable { DecodeZip(rest, depth, predict, planes, false); });
        break;
    default:
        r.Fail("unknown compression " + std::to_string(compression));
    }
}

void PsdChannelCodec::EncodeChannel(const TiledPlane& plane, int depth, bool psb, uint16_t compression,
                                    std::vector<uint8_t>& out)
{
    base::ByteWriter w;
    if (plane.IsEmpty()) {
        w.U16(kRaw);
        out = std::move(w.Bytes());
        return;
    }
    if (depth == 1 && compression == kZipPredict)
        compression = kZip;
    w.U16(compression);
    if (compression == kRLE) {
        if (EncodeRLE({&plane}, depth, psb, w)) {
            out = std::move(w.Bytes());
            return;
        }
        // Rows too long for run-length coding in a document file: deflated instead.
        w.Bytes().clear();
        compression = kZip;
        w.U16(compression);
    }
    if (compression == kRaw)
        EncodeRawRows(plane, depth, 0, plane.Height(), w.Bytes());
    else
        EncodeZip(plane, depth, compression == kZipPredict, w.Bytes());
    out = std::move(w.Bytes());
}

void PsdChannelCodec::EncodeRleRows(const TiledPlane& plane, int depth, int32_t y0, int32_t y1,
                                    std::vector<uint8_t>& out, std::vector<uint32_t>& lengths)
{
    std::vector<uint8_t> row(RowBytes(plane.Width(), depth)), scratch;
    lengths.reserve(lengths.size() + size_t(y1 - y0));
    for (int32_t y = y0; y < y1; ++y) {
        LoadRow(plane, y, depth, row.data(), scratch);
        lengths.push_back(uint32_t(base::PackBits::Encode(row.data(), row.size(), out)));
    }
}

void PsdChannelCodec::EncodeRawRows(const TiledPlane& plane, int depth, int32_t y0, int32_t y1,
                                    std::vector<uint8_t>& out)
{
    const size_t rb = RowBytes(plane.Width(), depth);
    std::vector<uint8_t> scratch;
    size_t at = out.size();
    out.resize(at + rb * size_t(y1 - y0));
    for (int32_t y = y0; y < y1; ++y, at += rb)
        LoadRow(plane, y, depth, out.data() + at, scratch);
}

void PsdChannelCodec::EncodeZip(const TiledPlane& plane, int depth, bool predict, std::vector<uint8_t>& out)
{
    EncodeZip(plane, depth, predict,
              [&](const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); });
}

void PsdChannelCodec::EncodeZip(const TiledPlane& plane, int depth, bool predict,
                                const std::function<void(const uint8_t*, size_t)>& put)
{
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK)
        throw std::runtime_error("cannot deflate a channel");
    const tvrk::base::ScopeGuard end([&z] { deflateEnd(&z); });
    const size_t rb = RowBytes(plane.Width(), depth);
    std::vector<uint8_t> row(rb), scratch, piece(size_t(1) << 16);
    for (int32_t y = 0; y <= plane.Height(); ++y) {
        const bool last = y == plane.Height();
        if (!last) {
            LoadRow(plane, y, depth, row.data(), scratch);
            if (predict)
                Predict(row.data(), plane.Width(), 1, depth, rb);
        }
        z.next_in = row.data();
        z.avail_in = last ? 0 : uInt(rb);
        int rc = Z_OK;
        do {
            z.next_out = piece.data();
            z.avail_out = uInt(piece.size());
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error("cannot deflate a channel");
            if (z.avail_out < piece.size())
                put(piece.data(), piece.size() - z.avail_out);
        } while (z.avail_in > 0 || (last && rc != Z_STREAM_END));
    }
}

void PsdChannelCodec::EncodeImage(const std::vector<const TiledPlane*>& planes, int depth, bool psb,
                                  uint16_t compression, base::ByteWriter& w)
{
    if (compression == kRLE) {
        const size_t at = w.Pos();
        w.U16(kRLE);
        if (EncodeRLE(planes, depth, psb, w))
            return;
        w.Bytes().resize(at); // rows too long for run-length coding: raw instead
    }
    w.U16(kRaw);
    for (const TiledPlane* p : planes)
        EncodeRawRows(*p, depth, 0, p->Height(), w.Bytes());
}

} // namespace tvrk::host
