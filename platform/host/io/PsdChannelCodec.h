#pragma once
// Channel data of the layered document files: rows of big-endian samples, stored raw,
// run-length coded (PackBits, with a table of coded row lengths), or deflated with or
// without prediction. Converts between the files' samples and the host's (16-bit
// 0..65535 <-> 0..32768; bitmap bits, 1 = black, <-> 0 / 255).

#include "platform/base/ByteWriter.h"
#include "platform/host/doc/TiledPlane.h"
#include "platform/host/io/PsdRange.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tvrk::host {

class PsdChannelCodec
{
public:
    enum : uint16_t { kRaw = 0, kRLE = 1, kZip = 2, kZipPredict = 3 };

    static size_t RowBytes(int32_t width, int depth);

    // One layer channel: its compression field and data (all of r). The field, and the
    // table of row lengths, are read and checked here; decoding the rows is handed to
    // queue, in file order, as jobs that may run on other threads at once (a band of
    // tile rows each; one for the whole channel when deflated, which is one stream).
    // Every sample of the plane is written, so it takes the fill value of its first.
    static void QueueChannel(PsdRange r, int depth, bool psb, TiledPlane& plane,
                             const std::function<void(std::function<void()>)>& queue);
    static void EncodeChannel(const TiledPlane& plane, int depth, bool psb, uint16_t compression,
                              std::vector<uint8_t>& out);

    // The merged image: one compression field for every plane, each plane's rows
    // following the previous plane's (RLE: every row length first), queued as a layer
    // channel's are, each plane keeping its fill value (one job for all planes when
    // deflated).
    static void DecodeImage(PsdRange& r, int depth, bool psb, const std::vector<TiledPlane*>& planes,
                            const std::function<void(std::function<void()>)>& queue);
    static void EncodeImage(const std::vector<const TiledPlane*>& planes, int depth, bool psb,
                            uint16_t compression, base::ByteWriter& w);

    // Rows y0..y1 of a plane for a file, appended to out: run-length coded (with each
    // row's coded length appended to lengths) or raw.
    static void EncodeRleRows(const TiledPlane& plane, int depth, int32_t y0, int32_t y1,
                              std::vector<uint8_t>& out, std::vector<uint32_t>& lengths);
    static void EncodeRawRows(const TiledPlane& plane, int depth, int32_t y0, int32_t y1,
                              std::vector<uint8_t>& out);
    // The whole plane as one deflated stream, with prediction or without, appended to
    // out or handed to put a piece at a time. Rows enter the stream one at a time, so
    // no copy of the channel is made.
    static void EncodeZip(const TiledPlane& plane, int depth, bool predict, std::vector<uint8_t>& out);
    static void EncodeZip(const TiledPlane& plane, int depth, bool predict,
                          const std::function<void(const uint8_t*, size_t)>& put);

    // File row -> the next row of a plane of the given width; plane row -> file row.
    static void StoreRow(const uint8_t* fileRow, int depth, int32_t width, PlaneRowWriter& out, int32_t y,
                         std::vector<uint8_t>& scratch);
    static void LoadRow(const TiledPlane& plane, int32_t y, int depth, uint8_t* fileRow,
                        std::vector<uint8_t>& scratch);
};

} // namespace tvrk::host
