// The host's own suites: channel ports, notifiers and history suspension, colour
// spaces, the display procedure, buffers, resources and host properties.

#include "platform/host/tests/HostTestSupport.h"
#include "platform/host/tests/TestDocuments.h"

#include "platform/host/doc/TiledPlane.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/ZString.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tvrk::host::test {
namespace {

using namespace desc;

// Calls the host's suites the way a plug-in would, through their function tables, and checks the
// returned codes together with what the calls left in the document. SetUp adds one document to the
// host and fetches the channel ports table; a test then makes ports on that document or on scratch
// storage and moves samples through them. Rectangles run top, left, bottom, right, and memory
// layouts are given in bits. Ports that last for one call are released in TearDown, so a test that
// makes a global port has to dispose of it itself.
class HostSuites : public HostFixture
{
protected:
    // SmallTiles is static, so it can run here, before the base class and the members exist.
    HostSuites() : HostFixture(SmallTiles()) {}
    static psapi::ActionDescriptor With8()
    {
        psapi::ActionDescriptor d;
        PutInt(d, FourCC("Dpth"), 8);
        return d;
    }
    static psapi::ActionDescriptor With1(const psapi::ActionReference& r)
    {
        psapi::ActionDescriptor d;
        PutReference(d, FourCC("null"), r);
        return d;
    }
    // Tiles of 16 make small rectangles cross tile edges: a document of 40 x 30 pixels already
    // takes 3 tiles across and 2 down, the last ones partly filled.
    static HostSettings SmallTiles()
    {
        HostSettings s = Settings();
        s.tileWidth = 16;
        s.tileHeight = 16;
        return s;
    }
    // The document is 16 bits deep, 40 wide and 30 high, so its whole area as a VRect is {0, 0,
    // 30, 40}. The host owns it after AddDocument; tests reach it by docId or as the target.
    void SetUp() override
    {
        auto doc = std::make_unique<Document>(MakeRichDocument(16, 40, 30));
        docId = host.AddDocument(std::move(doc));
        ports = suites::GetChannelPortsSuite();
    }
    void TearDown() override { ChannelPorts::ReleaseCallPorts(); }
    int32_t docId = 0;
    const PSChannelPortsSuite3* ports = nullptr;
};

// Writes a rectangle from interleaved memory with padded rows, reads it back into planar memory
// stored bottom row first, and compares the samples, so an error in stride, offset or tile
// splitting shows up as a wrong value at a known x and y.
TEST_F(HostSuites, PortTransfersWithOddStridesCrossTiles)
{
    // Scratch storage in tiles of 16: the rectangle crosses four tiles.
    PIChannelPort port = nullptr;
    const VRect area{3, 5, 40, 45};
    ASSERT_EQ(ports->New(&port, &area, 16, 0), 0);
    VPoint origin{}, tile{};
    ASSERT_EQ(ports->GetTilingGrid(port, 0, &origin, &tile), 0);
    EXPECT_EQ(origin.v, 3);
    EXPECT_EQ(origin.h, 5);
    EXPECT_EQ(tile.v, 16);
    EXPECT_EQ(tile.h, 16);
    // Measured from the port's origin (3, 5), the rows run from 7 to 25 and the columns from 7 to
    // 27. Both ranges pass 16, which is what makes the transfer cross a tile edge in each
    // direction.
    VRect r{10, 12, 29, 33}; // 19 rows x 21 columns
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Interleaved memory: three samples a pixel, rows padded to 7 extra bytes, starting 2 bytes in.
    const int32_t colBytes = 6, rowBytes = w * colBytes + 7;
    // A row takes 21 * 6 + 7 = 133 bytes, an odd number, so every second row starts at an odd
    // address. That is why the samples go in by memcpy below and not through a uint16_t pointer.
    std::vector<uint8_t> src(size_t(rowBytes * h + 2), 0xEE);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The remainder keeps samples within 0 to 32768, the range of 16-bit samples here. The
            // largest value used is 18 * 1000 + 20 * 7 = 18140, so no two rows repeat each other
            // by wrapping.
            const uint16_t v = uint16_t((y * 1000 + x * 7) % 32769);
            std::memcpy(&src[size_t(2 + y * rowBytes + x * colBytes)], &v, 2);
        }
    // In bits: 1064 from row to row, 48 from pixel to pixel, and a start 16 bits in, which skips
    // the 2 leading bytes.
    const PixelMemoryDesc in{src.data(), rowBytes * 8, colBytes * 8, 16, 16};
    ASSERT_EQ(ports->WritePixelsToBaseLevel(port, &r, &in), 0);
    // Read back as planar memory with a negative row stride (bottom row first).
    std::vector<uint16_t> dst(size_t(w * h), 0);
    // The offset points at the last row in memory, 18 * 21 * 16 = 6048 bits or sample 378, and the
    // stride of -336 bits steps back from there. Row y of the rectangle therefore lands at (h - 1
    // - y) * w.
    const PixelMemoryDesc out{dst.data(), -w * 16, 16, (h - 1) * w * 16, 16};
    ASSERT_EQ(ports->ReadPixelsFromLevel(port, 0, &r, &out), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(dst[size_t((h - 1 - y) * w + x)], (y * 1000 + x * 7) % 32769) << x << "," << y;
    // The untouched border reads as the fill.
    VRect corner{3, 5, 4, 6};
    // Starts at 77 so that the 0 expected below can only come from the read.
    uint16_t one = 77;
    const PixelMemoryDesc single{&one, 16, 16, 0, 16};
    ASSERT_EQ(ports->ReadPixelsFromLevel(port, 0, &corner, &single), 0);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(ports->Dispose(&port), 0);
    EXPECT_EQ(port, nullptr);
}

// Tries rectangles and memory layouts just inside and just outside what a port accepts, then a
// read-only port, and last a port whose document is gone. The document is closed at the end
// because the earlier checks need it.
TEST_F(HostSuites, PortRefusalsAtTheirBoundaries)
{
    PIChannelPort port = ChannelPorts::Make(docId, ChannelPorts::Plane::DocumentChannel, 0, 3, true);
    std::vector<uint16_t> buf(64 * 64);
    // Rows of 64 samples and 64 rows hold even the refused rectangle of 30 x 41, so a refusal
    // comes from the port's limits and not from a lack of memory.
    const PixelMemoryDesc m{buf.data(), 64 * 16, 16, 0, 16};
    struct Case
    {
        const char* what;
        VRect rect;
        int32_t depth;
        SPErr code;
    };
    const Case cases[] = {
        {"whole document", {0, 0, 30, 40}, 16, 0},
        {"one past the right edge", {0, 0, 30, 41}, 16, psapi::kPSParamErr},
        {"one above the top", {-1, 0, 30, 40}, 16, psapi::kPSParamErr},
        {"empty", {5, 5, 5, 9}, 16, psapi::kPSParamErr},
        {"depth mismatch", {0, 0, 1, 1}, 8, psapi::kPSParamErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the depth differs from the shared layout. In the accepted case the read fills the
        // buffer first and the write puts the same samples back, so the document's values stay as
        // they were.
        PixelMemoryDesc mem = m;
        mem.depth = c.depth;
        VRect r = c.rect;
        EXPECT_EQ(ports->ReadPixelsFromLevel(port, 0, &r, &mem), c.code);
        EXPECT_EQ(ports->WritePixelsToBaseLevel(port, &r, &mem), c.code);
    }
    VRect r{0, 0, 1, 1};
    EXPECT_EQ(ports->ReadPixelsFromLevel(port, 1, &r, &m), psapi::kPSParamErr) << "only level 0";
    // A start 3 bits in does not fall on a byte, so a 16-bit sample cannot begin there.
    const PixelMemoryDesc unaligned{buf.data(), 64 * 16, 16, 3, 16};
    EXPECT_EQ(ports->ReadPixelsFromLevel(port, 0, &r, &unaligned), psapi::kPSParamErr);
    EXPECT_EQ(ports->ReadPixelsFromLevel(reinterpret_cast<PIChannelPort>(&buf[0]), 0, &r, &m),
              psapi::kPSParamErr)
        << "not a port of the host";

    // The merged composite is read only; the alpha channel's port writes into the document.
    PIChannelPort merged = ChannelPorts::Make(docId, ChannelPorts::Plane::Merged, 0, 0, true);
    // Set to 1 beforehand, so the 0 has to be written by the call.
    uint8_t can = 1;
    EXPECT_EQ(ports->CanWrite(merged, &can), 0);
    EXPECT_EQ(can, 0);
    EXPECT_EQ(ports->WritePixelsToBaseLevel(merged, &r, &m), psapi::kPSParamErr);
    buf[0] = 12345;
    ASSERT_EQ(ports->WritePixelsToBaseLevel(port, &r, &m), 0);
    EXPECT_EQ(Target().Channels()[3].plane.Get(0, 0), 12345u);

    // A port whose document closed fails instead of reaching freed memory.
    host.CloseDocument(docId);
    // The code differs from that of a bad handle: the port itself still exists, and it is the
    // document behind it that can no longer be found.
    EXPECT_EQ(ports->ReadPixelsFromLevel(port, 0, &r, &m), psapi::kPSIndexRangeErr);
}

// Follows one layer port through reads inside, across and beside the layer, then through a write
// that grows the layer. Port rectangles are in document coordinates while the planes are indexed
// from the layer's own corner as Get(x, y), so document row 3, column 4 is Get(0, 0) until the
// layer grows.
TEST_F(HostSuites, LayerPortsSitAtTheLayersBounds)
{
    const DocLayer& motif = Target().Layers()[2];
    PIChannelPort port = ChannelPorts::Make(docId, ChannelPorts::Plane::LayerColor, motif.id, 1, true);
    VPoint origin{}, tile{};
    ASSERT_EQ(ports->GetTilingGrid(port, 0, &origin, &tile), 0);
    EXPECT_EQ(origin.v, 3);
    EXPECT_EQ(origin.h, 4);
    uint16_t v = 0;
    const PixelMemoryDesc m{&v, 16, 16, 0, 16};
    VRect r{3, 4, 4, 5};
    ASSERT_EQ(ports->ReadPixelsFromLevel(port, 0, &r, &m), 0);
    EXPECT_EQ(v, motif.colorPlanes[1].Get(0, 0));
    v = 999;
    ASSERT_EQ(ports->WritePixelsToBaseLevel(port, &r, &m), 0);
    EXPECT_EQ(Target().Layers()[2].colorPlanes[1].Get(0, 0), 999u);
    EXPECT_TRUE(Target().IsDirty());
    // Around the layer, inside the document, the layer reads as never painted: paper for
    // its colour, 0 for its transparency; past the document the port refuses.
    const uint32_t paper = Target().PaperValue(1);
    const DocLayer& l = Target().Layers()[2];
    std::vector<uint16_t> row(3, 1);
    const PixelMemoryDesc three{row.data(), 48, 16, 0, 16};
    // Columns 3, 4 and 5 of row 3. The layer starts at column 4, so the expected samples are
    // paper, then the 999 written above, then the layer's second sample.
    VRect across{3, 3, 4, 6}; // one pixel left of the layer, two inside
    ASSERT_EQ(ports->ReadPixelsFromLevel(port, 0, &across, &three), 0);
    EXPECT_EQ(row, (std::vector<uint16_t>{uint16_t(paper), uint16_t(l.colorPlanes[1].Get(0, 0)),
                                          uint16_t(l.colorPlanes[1].Get(1, 0))}));
    PIChannelPort alpha =
        ChannelPorts::Make(docId, ChannelPorts::Plane::LayerTransparency, motif.id, 0, true);
    VRect corner{0, 0, 1, 1};
    v = 7;
    ASSERT_EQ(ports->ReadPixelsFromLevel(alpha, 0, &corner, &m), 0);
    EXPECT_EQ(v, 0);
    // Two by two pixels shrink to one whose centre falls on row 1, column 1. That is above and
    // left of the layer, so a scaled read must give paper there as well.
    const PSScaling scaled{{0, 0, 2, 2}, {0, 0, 1, 1}};
    v = 7;
    VRect delivered{};
    ASSERT_EQ(ports->ReadScaledPixels(port, &delivered, &scaled, &m), 0);
    EXPECT_EQ(v, paper);
    // Row 29, column 39 is the document's last pixel and lies outside the layer, which ends before
    // row 23 and column 30, yet it can be read. One column more leaves the document and is
    // refused.
    VRect lastInside{29, 39, 30, 40}, pastDocument{29, 39, 30, 41};
    EXPECT_EQ(ports->ReadPixelsFromLevel(port, 0, &lastInside, &m), 0);
    EXPECT_EQ(ports->ReadPixelsFromLevel(port, 0, &pastDocument, &m), psapi::kPSParamErr);
    // A write beside the layer grows it to take the write in: its pixels stay where they
    // were, the new area is never painted (paper, transparent) but for the write; a write
    // past the document is refused and grows nothing.
    const PixelRect before = Target().Layers()[2].bounds;
    const uint32_t transparencyBefore = Target().Layers()[2].transparency.Get(0, 0);
    v = 55;
    ASSERT_EQ(ports->WritePixelsToBaseLevel(port, &corner, &m), 0);
    const DocLayer& grown = Target().Layers()[2];
    // Bounds of {3, 4, 23, 30} become {0, 0, 23, 30}: the top and left edges move out to the
    // written pixel and the other two stay.
    EXPECT_EQ(grown.bounds, (PixelRect{0, 0, before.bottom, before.right}));
    EXPECT_EQ(grown.colorPlanes[1].Get(0, 0), 55u);
    // The plane now starts at the document's corner, so the sample that was at Get(0, 0) is found
    // at x = 4, y = 3.
    EXPECT_EQ(grown.colorPlanes[1].Get(uint32_t(before.left), uint32_t(before.top)), 999u);
    EXPECT_EQ(grown.colorPlanes[0].Get(0, 0), Target().PaperValue(0));
    EXPECT_EQ(grown.transparency.Get(0, 0), 0u);
    EXPECT_EQ(grown.transparency.Get(uint32_t(before.left), uint32_t(before.top)), transparencyBefore);
    EXPECT_EQ(ports->WritePixelsToBaseLevel(port, &pastDocument, &m), psapi::kPSParamErr);
    EXPECT_EQ(Target().Layers()[2].bounds, grown.bounds);
}

// A copy from port to port gives its destination what a read of the source and a write
// of those samples give a twin of it: between scratch ports on one grid and on cells cut
// otherwise, within one port moved over itself either way, from a layer read around its
// bounds (its never-painted value there), into a layer past its bounds (which grows it)
// and from the read-only merged composite. Each case runs on two documents alike, the
// copy on one and the read and write on the other.
TEST_F(HostSuites, PortCopiesGiveWhatAReadAndAWriteGive)
{
    // Built by the same call as the fixture's document, so both start with the same content, and
    // whatever differs at the end was caused by the copy.
    const int32_t twinId = host.AddDocument(std::make_unique<Document>(MakeRichDocument(16, 40, 30)));
    const VRect document{0, 0, 30, 40};
    // A 16-bit scratch port over rect, painted from seed (0: never written).
    const auto scratch = [&](const VRect& rect, int seed) {
        PIChannelPort port = nullptr;
        EXPECT_EQ(ports->New(&port, &rect, 16, 0), 0);
        if (seed != 0) {
            const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
            std::vector<uint16_t> samples(size_t(w) * size_t(h));
            // Samples step by 37 from a start set by the seed, so neighbours differ and two ports
            // with different seeds can be told apart. The remainder keeps them at 32768 or below.
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = uint16_t((i * 37 + size_t(seed) * 1000) % 32769);
            const PixelMemoryDesc m{samples.data(), w * 16, 16, 0, 16};
            VRect r = rect;
            EXPECT_EQ(ports->WritePixelsToBaseLevel(port, &r, &m), 0);
        }
        return port;
    };
    const auto readAll = [&](PIChannelPort port, const VRect& rect) {
        const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        // Filled with 1 so that zeros from never-written storage must have been delivered by the
        // read.
        std::vector<uint16_t> samples(size_t(w) * size_t(h), 1);
        const PixelMemoryDesc m{samples.data(), w * 16, 16, 0, 16};
        VRect r = rect;
        EXPECT_EQ(ports->ReadPixelsFromLevel(port, 0, &r, &m), 0);
        return samples;
    };
    // Looks the layer's id up in the document asked for, so that the test does not rely on both
    // documents giving their layers the same ids.
    const auto motif = [&](int32_t doc) { return host.FindDocument(doc)->doc->Layers()[2].id; };
    struct Ends
    {
        PIChannelPort from, to;
    };
    const VRect wide{0, 0, 48, 48};
    // Scratch ports painted from these seeds (one seed: one port, both ends).
    const auto scratches = [&](int from, int to) {
        // from and to are captured by value because they are parameters of the enclosing lambda
        // and are gone when the returned one runs; scratch and wide belong to the test and may be
        // captured by reference.
        return [&, from, to](int32_t) {
            const PIChannelPort source = scratch(wide, from);
            return Ends{source, to == from ? source : scratch(wide, to)};
        };
    };
    const struct
    {
        const char* what;
        std::function<Ends(int32_t doc)> make;
        // from and to have the same size in these cases. Moving {0, 0, 32, 32} to {16, 16, 48, 48}
        // shifts by whole tiles of 16, while {3, 5, 30, 27} to {10, 1, 37, 23} shifts by 7 rows
        // and -4 columns, so source and destination tiles are cut at different places.
        VRect from, to, read; // read: the destination's area compared afterwards
    } cases[] = {
        {"scratch ports, one grid", scratches(1, 2), VRect{0, 0, 32, 32}, VRect{16, 16, 48, 48}, wide},
        {"scratch ports, cells cut otherwise", scratches(1, 2), VRect{3, 5, 30, 27}, VRect{10, 1, 37, 23},
         wide},
        {"a never-written source", scratches(0, 2), VRect{0, 0, 32, 48}, VRect{16, 0, 48, 48}, wide},
        {"one port, moved down and right", scratches(3, 3), VRect{0, 0, 40, 40}, VRect{5, 7, 45, 47}, wide},
        {"one port, moved up and left", scratches(3, 3), VRect{5, 7, 45, 47}, VRect{0, 0, 40, 40}, wide},
        {"a layer around its bounds into a channel",
         [&](int32_t doc) {
             // The source covers rows 0 to 29 and columns 0 to 33, more than the layer's {3, 4,
             // 23, 30} on every side, so paper has to be copied along with the painted samples.
             return Ends{ChannelPorts::Make(doc, ChannelPorts::Plane::LayerColor, motif(doc), 1, false),
                         ChannelPorts::Make(doc, ChannelPorts::Plane::DocumentChannel, 0, 3, true)};
         },
         VRect{0, 0, 30, 34}, VRect{0, 6, 30, 40}, document},
        {"a channel into a layer past its bounds",
         [&](int32_t doc) {
             // The destination {0, 0, 20, 30} starts above and left of the layer, so the copy has
             // to grow it to {0, 0, 23, 30} before the samples fit.
             return Ends{ChannelPorts::Make(doc, ChannelPorts::Plane::DocumentChannel, 0, 0, false),
                         ChannelPorts::Make(doc, ChannelPorts::Plane::LayerColor, motif(doc), 2, true)};
         },
         VRect{10, 10, 30, 40}, VRect{0, 0, 20, 30}, document},
        {"the merged composite into a scratch port",
         [&](int32_t doc) {
             return Ends{ChannelPorts::Make(doc, ChannelPorts::Plane::Merged, 0, 1, false), scratch(wide, 4)};
         },
         VRect{0, 0, 30, 40}, VRect{8, 4, 38, 44}, wide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases that touch the documents change both in the same way, so each later case still
        // starts from equal content.
        const Ends copied = c.make(docId), written = c.make(twinId);
        VRect from = c.from, to = c.to;
        ASSERT_EQ(ports->CopyPixels(copied.from, &from, copied.to, &to), 0);
        // The whole source is in memory before the write starts, which makes this the right answer
        // for the overlapping moves too. With a shift of 5 rows and 7 columns, a copy that went
        // tile by tile in the wrong order would pick up samples it had already overwritten.
        std::vector<uint16_t> samples = readAll(written.from, c.from);
        const PixelMemoryDesc m{samples.data(), (c.from.right - c.from.left) * 16, 16, 0, 16};
        // Taken from the case again, so that nothing the copy may have stored through its pointer
        // reaches the write.
        to = c.to;
        ASSERT_EQ(ports->WritePixelsToBaseLevel(written.to, &to, &m), 0);
        // The area compared is larger than the destination, so a copy that spilled over its edges
        // is noticed as well.
        EXPECT_EQ(readAll(copied.to, c.read), readAll(written.to, c.read));
    }
    const Document& one = *host.FindDocument(docId)->doc;
    const Document& twin = *host.FindDocument(twinId)->doc;
    // The copied layer must have grown exactly as far as the written one; the next check makes
    // sure that both did grow, since two unchanged layers would also be equal.
    EXPECT_EQ(one.Layers()[2].bounds, twin.Layers()[2].bounds);
    EXPECT_NE(one.Layers()[2].bounds, (PixelRect{3, 4, 23, 30})) << "the layer grew";
    EXPECT_TRUE(one.Channels()[3].plane.SameSamples(twin.Channels()[3].plane));
    EXPECT_TRUE(one.Layers()[2].colorPlanes[2].SameSamples(twin.Layers()[2].colorPlanes[2]));
}

// A copy that the read or the write would refuse fails with their code and leaves the
// destination, and its document, as they were.
TEST_F(HostSuites, RefusedPortCopiesChangeNothing)
{
    const VRect wide{0, 0, 48, 48};
    PIChannelPort channel = ChannelPorts::Make(docId, ChannelPorts::Plane::DocumentChannel, 0, 3, true);
    PIChannelPort merged = ChannelPorts::Make(docId, ChannelPorts::Plane::Merged, 0, 0, false);
    PIChannelPort scratch = nullptr, narrow = nullptr, disposed = nullptr;
    ASSERT_EQ(ports->New(&scratch, &wide, 16, 0), 0);
    ASSERT_EQ(ports->New(&narrow, &wide, 8, 0), 0);
    ASSERT_EQ(ports->New(&disposed, &wide, 16, 0), 0);
    // No port is made after this one goes, so no other can take its place.
    const PIChannelPort gone = disposed;
    ASSERT_EQ(ports->Dispose(&disposed), 0);
    const VRect tile{0, 0, 16, 16};
    // Each row breaks one rule and keeps to the others, so the code it gets belongs to that rule.
    // The rectangles at {20, 30, 36, 46} fit the 48 x 48 scratch port but pass the document's 30
    // rows and 40 columns.
    const struct
    {
        const char* what;
        PIChannelPort from;
        VRect fromRect;
        PIChannelPort to;
        VRect toRect;
        SPErr code;
    } cases[] = {
        {"rectangles of two sizes", scratch, tile, channel, VRect{0, 0, 16, 17}, psapi::kPSParamErr},
        {"two depths", narrow, tile, channel, tile, psapi::kPSParamErr},
        {"a source rectangle past the document", merged, VRect{20, 30, 36, 46}, channel, tile,
         psapi::kPSParamErr},
        {"a destination rectangle past the document", scratch, VRect{20, 30, 36, 46}, channel,
         VRect{20, 30, 36, 46}, psapi::kPSParamErr},
        {"a read-only destination", scratch, tile, merged, tile, psapi::kPSParamErr},
        {"a source that is no port", gone, tile, channel, tile, psapi::kPSParamErr},
        {"a destination that is no port", scratch, tile, gone, tile, psapi::kPSParamErr},
    };
    Document& document = *host.FindDocument(docId)->doc;
    // A copy of the channel's plane taken before any attempt; it is compared after each one, so
    // even a partly done copy would show.
    const TiledPlane before = document.Channels()[3].plane;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each attempt, so a dirty flag afterwards can only come from the refused
        // copy.
        document.SetDirty(false);
        VRect from = c.fromRect, to = c.toRect;
        EXPECT_EQ(ports->CopyPixels(c.from, &from, c.to, &to), c.code);
        EXPECT_FALSE(document.IsDirty());
        EXPECT_TRUE(document.Channels()[3].plane.SameSamples(before));
    }
    // Nor does a refused copy beside a layer grow the layer.
    PIChannelPort layer =
        ChannelPorts::Make(docId, ChannelPorts::Plane::LayerColor, document.Layers()[2].id, 0, true);
    const PixelRect bounds = document.Layers()[2].bounds;
    // The first rectangle is read from the merged composite and passes the document's edge; the
    // second lies inside but is read from the 8-bit port, which differs from the layer in depth.
    // Both aim at {0, 0, 16, 16}, partly outside the layer, where a copy that went ahead would
    // have grown it.
    for (const VRect& from : {VRect{20, 30, 36, 46}, VRect{0, 0, 16, 16}}) {
        VRect in = from, beside{0, 0, 16, 16};
        EXPECT_EQ(ports->CopyPixels(from.top == 0 ? narrow : merged, &in, layer, &beside),
                  psapi::kPSParamErr);
        EXPECT_EQ(document.Layers()[2].bounds, bounds);
    }
    VRect r = tile;
    // A null pointer, for a rectangle or for a port, gives kErrParm, while a handle that is not
    // null but names no port gives kPSParamErr in the table above.
    EXPECT_EQ(ports->CopyPixels(scratch, nullptr, channel, &r), psapi::kErrParm);
    EXPECT_EQ(ports->CopyPixels(scratch, &r, nullptr, &r), psapi::kErrParm);
    // A port whose document closed fails as its read does.
    host.CloseDocument(docId);
    EXPECT_EQ(ports->CopyPixels(channel, &r, scratch, &r), psapi::kPSIndexRangeErr);
}

// A port is one until it is disposed of, or its call ends (a global scratch port outlives
// it), among many made and disposed of in any order; whatever else is passed as a port,
// never.
TEST_F(HostSuites, PortsAreValidUntilTheyGo)
{
    const VRect area{0, 0, 4, 4};
    // Calls nest: BeginCall returns a mark, and EndCall with that mark ends the local ports made
    // since then. The inner call below must end before the outer one.
    const int outer = ChannelPorts::BeginCall();
    std::vector<PIChannelPort> made;
    // Ports with an odd index are global and those with an even index local. Together with the
    // removal of every third one this gives all four combinations of kind and fate.
    for (int i = 0; i < 300; ++i) {
        PIChannelPort port = nullptr;
        ASSERT_EQ(ports->New(&port, &area, 8, uint8_t(i % 2)), 0);
        made.push_back(port);
    }
    const int inner = ChannelPorts::BeginCall();
    PIChannelPort innerLocal = nullptr, innerGlobal = nullptr;
    ASSERT_EQ(ports->New(&innerLocal, &area, 8, 0), 0);
    ASSERT_EQ(ports->New(&innerGlobal, &area, 8, 1), 0);
    PIChannelPort innerDocument =
        ChannelPorts::Make(docId, ChannelPorts::Plane::DocumentChannel, 0, 0, false);
    for (size_t i = 0; i < made.size(); i += 3) {
        // Dispose sets the handle it is given to null, so a copy is passed. The entry in made
        // keeps its old value and can be used to try the same port a second time.
        PIChannelPort handle = made[i];
        ASSERT_EQ(ports->Dispose(&handle), 0);
        EXPECT_EQ(ports->Dispose(&made[i]), psapi::kPSParamErr) << "disposed of twice";
    }
    // Ends the inner local port and the inner document port only. The outer call's ports, made
    // before the mark, must stay valid, and so must the global one.
    ChannelPorts::EndCall(inner);
    EXPECT_FALSE(ChannelPorts::IsValid(innerLocal));
    EXPECT_FALSE(ChannelPorts::IsValid(innerDocument));
    EXPECT_TRUE(ChannelPorts::IsValid(innerGlobal));
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(ChannelPorts::IsValid(made[i]), i % 3 != 0) << i;
    uint8_t canWrite = 0;
    EXPECT_EQ(ports->CanWrite(made[0], &canWrite), psapi::kPSParamErr);
    EXPECT_EQ(ports->CanWrite(made[1], &canWrite), 0);
    // Now the outer local ports go too. What is left are the odd indexes that are no multiple of
    // 3, such as 1, 5 and 7: 100 of the 300.
    ChannelPorts::EndCall(outer);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(ChannelPorts::IsValid(made[i]), i % 3 != 0 && i % 2 == 1) << i;
    int notAPort = 0;
    EXPECT_FALSE(ChannelPorts::IsValid(reinterpret_cast<PIChannelPort>(&notAPort)));
    EXPECT_FALSE(ChannelPorts::IsValid(nullptr));
    // The remaining ports are global and no call will end them, so they are disposed of here to
    // leave nothing behind for other tests.
    for (PIChannelPort port : made)
        if (ChannelPorts::IsValid(port))
            ports->Dispose(&port);
    ports->Dispose(&innerGlobal);
}

// Threads that each take tiles of their own write and read one port at once: the first
// writes of a plane never written before (whose table of tiles is made then) lose nothing,
// and a layer written on one thread while others read the merged composite (made again
// from the layers meanwhile) fails no call and ends with every write in place.
// A scratch tile written whole with zeros, the value fresh storage reads, gives its memory
// back and reads zeros; a part of a tile, a document's channel and memory laid out bottom
// up are written as ever.
TEST_F(HostSuites, ScratchTilesWrittenWholeWithZerosGiveTheirMemoryBack)
{
    // Set before New because a port takes its grid when it is made. The grid is put back right
    // after, so ports made later in this test use the usual tiles of 16 again.
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    PIChannelPort port = nullptr;
    const VRect all{0, 0, 256, 200}; // tiles of 128 x 128, the right column 72 wide
    ASSERT_EQ(ports->New(&port, &all, 8, 0), 0);
    ChannelPorts::ResetTestControls();
    // Filled with 7, so that all four tiles hold memory and a later zero can be told from a sample
    // that was left alone.
    std::vector<uint8_t> image(256 * 200, 7);
    const PixelMemoryDesc whole{image.data(), 200 * 8, 8, 0, 8};
    VRect everything = all;
    ASSERT_EQ(ports->WritePixelsToBaseLevel(port, &everything, &whole), 0);
    const auto read = [&](VRect r) {
        std::vector<uint8_t> out(size_t(r.bottom - r.top) * size_t(r.right - r.left), 99);
        const PixelMemoryDesc m{out.data(), (r.right - r.left) * 8, 8, 0, 8};
        EXPECT_EQ(ports->ReadPixelsFromLevel(port, 0, &r, &m), 0);
        return out;
    };
    // One byte a sample for a full tile, 16384 bytes. The tile at the right uses only 128 * 72 =
    // 9216 of them but is stored at full size, so it too gives back 16384.
    const size_t tileBytes = 128 * 128;
    struct Case
    {
        const char* what;
        VRect rect;
        bool bottomUp;
        bool released;
    };
    // The cases run on one port, in order, and each takes a different tile: a tile that was
    // already given back would have no memory left to release.
    const Case cases[] = {
        {"a whole tile", {0, 0, 128, 128}, false, true},
        {"the narrow tile at the right", {128, 128, 256, 200}, false, true},
        {"half a tile", {0, 128, 64, 200}, false, false},
        {"a whole tile, rows bottom up", {128, 0, 256, 128}, true, false},
    };
    for (const Case& c : cases) {
        const int32_t w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
        std::vector<uint8_t> zeros(size_t(w) * size_t(h), 0);
        // The bottom-up layout starts at the last row, 127 * 128 * 8 = 130048 bits in, and steps
        // back 1024 bits a row. The zeros are the same, but here the tile is expected to keep its
        // memory.
        const PixelMemoryDesc m = c.bottomUp ? PixelMemoryDesc{zeros.data(), -w * 8, 8, (h - 1) * w * 8, 8}
                                             : PixelMemoryDesc{zeros.data(), w * 8, 8, 0, 8};
        // Taken just before the write, so the comparison counts what this one write released and
        // nothing from earlier cases.
        const size_t kept = tilememory::Kept();
        VRect r = c.rect;
        ASSERT_EQ(ports->WritePixelsToBaseLevel(port, &r, &m), 0) << c.what;
        EXPECT_EQ(tilememory::Kept(), kept + (c.released ? tileBytes : 0)) << c.what;
        EXPECT_EQ(read(c.rect), zeros) << c.what;
    }
    // What no write touched keeps its samples.
    EXPECT_EQ(read(VRect{64, 128, 128, 200}), std::vector<uint8_t>(64 * 72, 7));

    // A document's channel keeps its tiles, its fill value written or not: a history state
    // may share them.
    const TiledPlane& plane = host.FindDocument(docId)->doc->Channels()[0].plane;
    PIChannelPort channel = ChannelPorts::Make(docId, ChannelPorts::Plane::DocumentChannel, 0, 0, true);
    std::vector<uint16_t> fill(16 * 16, uint16_t(plane.FillValue()));
    const PixelMemoryDesc m{fill.data(), 16 * 16, 16, 0, 16};
    VRect tile{0, 0, 16, 16};
    const size_t held = plane.AllocatedTiles();
    ASSERT_EQ(ports->WritePixelsToBaseLevel(channel, &tile, &m), 0);
    // At least one tile must be held after the write, and no fewer than before. With the fill
    // value written, a plane that dropped its tile would still read correctly, so only this count
    // shows the difference.
    EXPECT_GE(plane.AllocatedTiles(), std::max<size_t>(held, 1));
    std::vector<uint16_t> back(16 * 16, 99);
    const PixelMemoryDesc b{back.data(), 16 * 16, 16, 0, 16};
    ASSERT_EQ(ports->ReadPixelsFromLevel(channel, 0, &tile, &b), 0);
    EXPECT_EQ(back, fill);
    EXPECT_EQ(ports->Dispose(&port), 0);
}

// Has three parts, in order: whole tiles of a fresh scratch port, small cells of a layer that
// share tiles, and a layer written while other threads read the merged composite. Workers record
// failures in variables, and the checks run on the test's own thread after the joins.
TEST_F(HostSuites, PortsTakeTilesOnSeveralThreadsAtOnce)
{
    constexpr int32_t kSide = 64, kTile = 16, kThreads = 8;
    const VRect all{0, 0, kSide, kSide};
    // The first writes to a port happen once in its life, so each round makes a new port to give
    // the threads another chance to meet there.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        PIChannelPort fresh = nullptr;
        ASSERT_EQ(ports->New(&fresh, &all, 8, 0), 0);
        std::vector<std::thread> threads;
        std::vector<SPErr> codes(size_t(kThreads), 0);
        for (int32_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::vector<uint8_t> tile(size_t(kTile) * kTile);
                const PixelMemoryDesc m{tile.data(), kTile * 8, 8, 0, 8};
                // There are 4 x 4 = 16 cells and 8 threads, so thread t takes cells t and t + 8
                // and no cell has two writers. Cell 9 is in row 2, column 1, which gives the
                // rectangle {32, 16, 48, 32}.
                for (int32_t cell = t; cell < (kSide / kTile) * (kSide / kTile); cell += kThreads) {
                    VRect r{cell / (kSide / kTile) * kTile, cell % (kSide / kTile) * kTile, 0, 0};
                    r.bottom = r.top + kTile;
                    r.right = r.left + kTile;
                    // Cells are numbered from 1 in the samples, so that a lost write, which reads
                    // as 0, cannot pass for cell 0.
                    std::fill(tile.begin(), tile.end(), uint8_t(cell + 1));
                    // Each thread has its own element of codes, so no lock is needed. Combining
                    // with |= keeps an early failure from being covered by a later success.
                    codes[size_t(t)] |= ports->WritePixelsToBaseLevel(fresh, &r, &m);
                    std::fill(tile.begin(), tile.end(), uint8_t(0));
                    codes[size_t(t)] |= ports->ReadPixelsFromLevel(fresh, 0, &r, &m);
                    if (tile[0] != uint8_t(cell + 1) || tile.back() != uint8_t(cell + 1))
                        codes[size_t(t)] |= -1;
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(codes, std::vector<SPErr>(size_t(kThreads), 0));
        std::vector<uint8_t> whole(size_t(kSide) * kSide);
        const PixelMemoryDesc m{whole.data(), kSide * 8, 8, 0, 8};
        VRect r = all;
        ASSERT_EQ(ports->ReadPixelsFromLevel(fresh, 0, &r, &m), 0);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                ASSERT_EQ(whole[size_t(y) * kSide + size_t(x)],
                          uint8_t((y / kTile) * (kSide / kTile) + x / kTile + 1))
                    << y << "," << x;
    }

    // Cells of 4 x 4 from row 4, column 8 cut across the layer's tiles of 16 (its plane
    // starts at row 3, column 4): threads writing their own cells share tiles that hold no memory
    // yet, and no write is lost.
    Target().MutableLayers()[2].colorPlanes[1].Fill(0);
    PIChannelPort across =
        ChannelPorts::Make(docId, ChannelPorts::Plane::LayerColor, Target().Layers()[2].id, 1, true);
    {
        std::vector<std::thread> threads;
        std::atomic<int32_t> failed{0};
        for (int32_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::vector<uint16_t> samples(16);
                const PixelMemoryDesc m{samples.data(), 4 * 16, 16, 0, 16};
                // The 20 cells lie in 4 rows of 5, and thread t takes every eighth: thread 0 gets
                // 0, 8 and 16. Cell 16 is in row 3, column 1 and covers {16, 12, 20, 16} in the
                // document.
                for (int32_t cell = t; cell < 4 * 5; cell += kThreads) {
                    VRect r{4 + cell / 5 * 4, 8 + cell % 5 * 4, 0, 0};
                    r.bottom = r.top + 4;
                    r.right = r.left + 4;
                    std::fill(samples.begin(), samples.end(), uint16_t(cell + 1));
                    if (ports->WritePixelsToBaseLevel(across, &r, &m) != 0)
                        ++failed;
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(failed.load(), 0);
        const TiledPlane& written = Target().Layers()[2].colorPlanes[1];
        for (int32_t cell = 0; cell < 4 * 5; ++cell)
            for (int32_t k = 0; k < 16; ++k) {
                // Turns sample k of a cell into plane coordinates by taking off the layer's
                // corner. Sample 15 of cell 17 gives y = 4 + 12 + 3 - 3 = 16 and x = 8 + 8 + 3 - 4
                // = 15, which is past the first row of tiles although the cell starts at row 13 of
                // the plane.
                const int32_t y = 4 + cell / 5 * 4 + k / 4 - 3, x = 8 + cell % 5 * 4 + k % 4 - 4;
                ASSERT_EQ(written.Get(x, y), uint32_t(cell + 1)) << "cell " << cell;
            }
    }

    const DocLayer& motif = Target().Layers()[2];
    const int32_t layerId = motif.id;
    const VRect cell{3, 4, 3 + kTile, 4 + kTile}; // the layer's first tile
    PIChannelPort layer = ChannelPorts::Make(docId, ChannelPorts::Plane::LayerColor, layerId, 0, true);
    std::vector<PIChannelPort> merged;
    for (int32_t k = 0; k < 3; ++k)
        merged.push_back(ChannelPorts::Make(docId, ChannelPorts::Plane::Merged, 0, k, false));
    // Tells the readers when to stop. It is atomic because this thread changes it while they read
    // it.
    std::atomic<bool> writing{true};
    std::atomic<int32_t> failures{0};
    std::vector<std::thread> readers;
    // Four readers share three ports, one for each colour channel, so readers 0 and 3 use the same
    // port at the same time.
    for (int32_t t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            std::vector<uint16_t> plane(40 * 30);
            const PixelMemoryDesc m{plane.data(), 40 * 16, 16, 0, 16};
            while (writing.load()) {
                VRect r{0, 0, 30, 40};
                if (ports->ReadPixelsFromLevel(merged[size_t(t % 3)], 0, &r, &m) != 0)
                    ++failures;
            }
        });
    std::vector<uint16_t> samples(size_t(kTile) * kTile);
    const PixelMemoryDesc m{samples.data(), kTile * 16, 16, 0, 16};
    for (uint16_t value = 1; value <= 200; ++value) {
        std::fill(samples.begin(), samples.end(), value);
        VRect r = cell;
        // Counted and not asserted: an ASSERT would leave the function while the readers are still
        // joinable, and destroying a joinable std::thread ends the program.
        if (ports->WritePixelsToBaseLevel(layer, &r, &m) != 0)
            ++failures;
    }
    // Has to come before the joins, as the readers loop until they see it.
    writing = false;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // The last value written was 200, so both corners of the tile must hold it; a smaller value
    // would mean that a later write was lost.
    EXPECT_EQ(Target().Layers()[2].colorPlanes[0].Get(0, 0), 200u);
    EXPECT_EQ(Target().Layers()[2].colorPlanes[0].Get(kTile - 1, kTile - 1), 200u);
}

// A scaled read takes, for each destination pixel, the one source sample under its centre, without
// blending. The test also checks that the memory between interleaved pixels is left alone.
TEST_F(HostSuites, ScaledReadsTakeTheSampleUnderEachCentre)
{
    PIChannelPort port = nullptr;
    const VRect area{0, 0, 8, 8};
    // Made global, since the end of the test checks that it outlives the release of the call's
    // ports.
    ASSERT_EQ(ports->New(&port, &area, 8, 1), 0);
    std::vector<uint8_t> src(64);
    // A sample is its row times 8 plus its column, so the expected lists below can be read back as
    // positions: 54 is row 6, column 6.
    for (int i = 0; i < 64; ++i)
        src[size_t(i)] = uint8_t(i);
    VRect all = area;
    const PixelMemoryDesc in{src.data(), 64, 8, 0, 8};
    ASSERT_EQ(ports->WritePixelsToBaseLevel(port, &all, &in), 0);
    struct Case
    {
        VRect source;
        VRect destination;
        std::vector<uint8_t> expected;
        int32_t step = 1; // bytes from one destination pixel to the next
    };
    const std::vector<uint8_t> doubled{0, 0, 1, 1, 0, 0, 1, 1, 8, 8, 9, 9, 8, 8, 9, 9};
    const std::vector<uint8_t> same{19, 20, 21, 22, 27, 28, 29, 30, 35, 36, 37, 38};
    // In the first case one destination pixel covers 4 source pixels, so the centres are at 0.5 *
    // 4 = 2 and 1.5 * 4 = 6, giving 2 * 8 + 2 = 18 and then 22, 50 and 54. In the fourth, three
    // columns share four: the centres 4.67, 6 and 7.33 fall in columns 4, 6 and 7.
    const Case cases[] = {
        {{0, 0, 8, 8}, {0, 0, 2, 2}, {18, 22, 50, 54}},               // halved twice: centres at 2 and 6
        {{0, 0, 2, 2}, {10, 10, 14, 14}, doubled},                    // doubled
        {{0, 0, 2, 2}, {10, 10, 14, 14}, doubled, 3},                 // doubled into interleaved memory
        {{4, 4, 8, 8}, {0, 0, 1, 3}, {52, 54, 55}},                   // row 6, columns 4, 6, 7
        {{2, 3, 5, 7}, {9, 9, 12, 13}, same},                         // 1:1 anywhere: the rows as they are
        {{2, 3, 5, 7}, {0, 0, 3, 4}, same, 2},                        // 1:1 into interleaved memory
        {{0, 0, 8, 1}, {0, 0, 8, 1}, {0, 8, 16, 24, 32, 40, 48, 56}}, // a 1:1 column
    };
    for (const auto& c : cases) {
        const int32_t w = c.destination.right - c.destination.left,
                      h = c.destination.bottom - c.destination.top;
        // Filled with 0xFF, a value that no source sample has, so bytes the read did not touch can
        // be recognised.
        std::vector<uint8_t> out(size_t(w * h * c.step), 0xFF);
        const PixelMemoryDesc m{out.data(), w * c.step * 8, c.step * 8, 0, 8};
        const PSScaling s{c.source, c.destination};
        VRect delivered{};
        ASSERT_EQ(ports->ReadScaledPixels(port, &delivered, &s, &m), 0);
        EXPECT_TRUE(VRectEquals(delivered, c.destination));
        std::vector<uint8_t> picked, between;
        // Separates the bytes at pixel positions from those in between. With a step of 3, bytes 0,
        // 3 and 6 are pixels; with a step of 1 the second list stays empty.
        for (size_t i = 0; i < out.size(); ++i)
            (i % size_t(c.step) == 0 ? picked : between).push_back(out[i]);
        EXPECT_EQ(picked, c.expected);
        // Interleaved memory keeps the bytes between its pixels.
        EXPECT_EQ(between, std::vector<uint8_t>(between.size(), 0xFF));
    }
    // Row 8 is one past the port's 8 rows. The source must lie inside the port even though the
    // single centre, at row 4.5, would.
    const PSScaling outside{{0, 0, 9, 8}, {0, 0, 1, 1}};
    uint8_t b = 0;
    const PixelMemoryDesc one{&b, 8, 8, 0, 8};
    VRect d{};
    EXPECT_EQ(ports->ReadScaledPixels(port, &d, &outside, &one), psapi::kPSParamErr);
    // A global port outlives the call; a local one does not.
    PIChannelPort local = nullptr;
    ASSERT_EQ(ports->New(&local, &area, 8, 0), 0);
    ChannelPorts::ReleaseCallPorts();
    EXPECT_TRUE(ChannelPorts::IsValid(port));
    EXPECT_FALSE(ChannelPorts::IsValid(local));
    ports->Dispose(&port);
}

// The notifier is a plain function without access to the fixture, so it reports through these
// globals. A test that counts calls has to set the counter back first.
int g_notified = 0;
DescriptorEventID g_lastEvent = 0;
psapi::ActionDescriptor g_lastDescriptor;

void Notifier(DescriptorEventID event, PIActionDescriptor d, int32_t, void*)
{
    ++g_notified;
    g_lastEvent = event;
    // Copies the descriptor itself and not the pointer, so the test can compare it after Play has
    // returned.
    g_lastDescriptor = *d;
}

TEST_F(HostSuites, NotifiersRunOncePerEventWithItsDescriptor)
{
    g_notified = 0;
    // Stands in for a plug-in as the key of the registration: RemoveNotify has to be given the
    // same pointer and event as AddNotify.
    auto* plugin = reinterpret_cast<SPPlugin*>(0x1234);
    const PSActionControlSuite6* control = suites::GetActionControlSuite();
    ASSERT_EQ(control->AddNotify(plugin, FourCC("All "), Notifier, nullptr), 0);
    psapi::ActionDescriptor d;
    PutInt(d, FourCC("Dpth"), 8);
    ASSERT_EQ(control->Play(nullptr, FourCC("CnvM"), &d, psapi::kDialogSilent), 0);
    EXPECT_EQ(g_notified, 1);
    EXPECT_EQ(g_lastEvent, FourCC("CnvM"));
    EXPECT_TRUE(g_lastDescriptor == d);
    // A failing event notifies nobody.
    EXPECT_NE(control->Play(nullptr, FourCC("Zzzz"), nullptr, psapi::kDialogSilent), 0);
    EXPECT_EQ(g_notified, 1);
    ASSERT_EQ(control->RemoveNotify(plugin, FourCC("All ")), 0);
    // The event itself still succeeds after the removal; only the count, which stays at 1, shows
    // that the notifier is no longer called.
    ASSERT_EQ(control->Play(nullptr, FourCC("CnvM"), &d, psapi::kDialogSilent), 0);
    EXPECT_EQ(g_notified, 1);
    EXPECT_NE(control->RemoveNotify(plugin, FourCC("All ")), 0);
}

struct SuspendCall
{
    const PSActionControlSuite6* control;
    int plays = 0;
};

// Runs inside SuspendHistory, which hands it the pointer it was given. It stops at the first
// failing change and passes that code on; plays then tells how many went through. The last depth
// is 16, so a document that began at 8 ends visibly changed.
SPErr ThreeChanges(void* p)
{
    auto* call = static_cast<SuspendCall*>(p);
    for (int32_t depth : {16, 8, 16}) {
        psapi::ActionDescriptor d;
        PutInt(d, FourCC("Dpth"), depth);
        if (SPErr e = call->control->Play(nullptr, FourCC("CnvM"), &d, psapi::kDialogSilent))
            return e;
        ++call->plays;
    }
    return 0;
}

TEST_F(HostSuites, SuspendHistoryGivesOneState)
{
    // Puts the document at 8 bits first. The suspended changes end at 16, so the depth alone tells
    // whether stepping back undid all of them or only the last, which would also leave 8 but not
    // with a single new state.
    ASSERT_EQ(Play(FourCC("CnvM"), With8()), 0);
    const size_t before = host.TargetDocument()->history.StateCount();
    SuspendCall call{suites::GetActionControlSuite()};
    psapi::ActionReference r = Ref({Ordinal(FourCC("Dcmn"))});
    ASZString name = psapi::ZString::Make(u"Cv Tesmaro");
    ASSERT_EQ(call.control->SuspendHistory(&r, ThreeChanges, &call, name), 0);
    name->Release();
    EXPECT_EQ(call.plays, 3);
    auto& history = host.TargetDocument()->history;
    ASSERT_EQ(history.StateCount(), before + 1);
    EXPECT_EQ(history.StateName(history.StateCount() - 1), "Cv Tesmaro");
    EXPECT_EQ(Target().Depth(), 16);
    ASSERT_EQ(Play(FourCC("slct"), With1(Ref({Ordinal(FourCC("HstS"), FourCC("Prvs"))}))), 0);
    EXPECT_EQ(Target().Depth(), 8) << "one step back undoes the whole suspension";
    psapi::ActionReference layer = Ref({Ordinal(FourCC("Lyr "))});
    // A reference to a layer names no document whose history could be suspended, so it is refused
    // with the code for a wrong type.
    EXPECT_EQ(call.control->SuspendHistory(&layer, ThreeChanges, &call, nullptr), psapi::kPSWrongTypeErr);
}

// A command that makes a document and changes it inside a history state of its own,
// while the state of the document it was started on is still open.
struct NestedCall
{
    Host* host;
    SuspendCall changes;
    int32_t made = 0;
};

SPErr MakeAndChange(void* p)
{
    auto* call = static_cast<NestedCall*>(p);
    call->made = call->host->NewDocument(Document::kRGB, 8, 8, 8, 72.0, "S-made");
    // Resolved after NewDocument, when the new document has become the target. The same reference
    // made by the test itself meant the source document.
    psapi::ActionReference r = Ref({Ordinal(FourCC("Dcmn"))}); // the new target
    ASZString name = psapi::ZString::Make(u"Inner");
    const SPErr err = call->changes.control->SuspendHistory(&r, ThreeChanges, &call->changes, name);
    name->Release();
    return err;
}

// Opens a state on the source document, and inside it a second one on a new document. Each history
// must get only its own state, under its own name, whatever the order in which the two close.
TEST_F(HostSuites, SuspendHistoryNestsOnAnotherDocument)
{
    ASSERT_EQ(Play(FourCC("CnvM"), With8()), 0);
    // Kept as a reference, because the target changes while the callback runs and TargetDocument
    // would then give the new document.
    HostDocument& source = *host.TargetDocument();
    const size_t before = source.history.StateCount();
    NestedCall call{&host, SuspendCall{suites::GetActionControlSuite()}};
    psapi::ActionReference r = Ref({Ordinal(FourCC("Dcmn"))});
    ASZString name = psapi::ZString::Make(u"Outer");
    ASSERT_EQ(call.changes.control->SuspendHistory(&r, MakeAndChange, &call, name), 0);
    name->Release();
    EXPECT_EQ(call.changes.plays, 3);
    ASSERT_EQ(source.history.StateCount(), before + 1);
    EXPECT_EQ(source.history.StateName(before), "Outer");
    EXPECT_EQ(source.doc->Depth(), 8) << "the inner changes went to the new document";
    HostDocument* made = host.FindDocument(call.made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->doc->Depth(), 16);
    ASSERT_EQ(made->history.StateCount(), 1u);
    EXPECT_EQ(made->history.StateName(0), "Inner");
    // No name may be left waiting on either document, or a later change could be recorded under
    // it.
    EXPECT_TRUE(made->pendingStateName.empty());
    EXPECT_TRUE(source.pendingStateName.empty());
}

// Watching suspended inside a history state stays suspended for the rest of the state,
// also when a nested step gives it back, and is as before the state once it closes.
struct WatchCall
{
    Host* host;
    std::vector<int> sets; // 1 or 0 set in the state, 2 a nested state setting 1 then 0
    bool inState = false;
};

SPErr SetWatching(void* p)
{
    auto* call = static_cast<WatchCall*>(p);
    for (const int set : call->sets) {
        if (set == 2) {
            // The nested state is opened on the same document through the host directly, and
            // within it watching is suspended and given back at once.
            call->host->SuspendHistory(call->host->TargetDocument()->doc->Id(), "Nested", [&] {
                call->host->SetWatchSuspended(true);
                call->host->SetWatchSuspended(false);
                return SPErr(0);
            });
        } else {
            call->host->SetWatchSuspended(set != 0);
        }
    }
    // Read as the last step of the callback, while the outer state is still open; the value after
    // it has closed is checked by the test.
    call->inState = call->host->WatchSuspended();
    return 0;
}

TEST_F(HostSuites, WatchingSuspendedInAHistoryStateHoldsToItsEnd)
{
    struct Case
    {
        const char* what;
        bool before;
        std::vector<int> sets;
        bool inState, after;
    };
    // before is the value set ahead of the state, inState the one at the end of the callback, and
    // after the one once the state has closed. With {1, 0} from false, the 0 does not take effect
    // inside, so inState is true, and closing restores false. With {0} alone from true, nothing
    // was suspended inside, so the 0 counts at once and remains.
    const Case cases[] = {
        {"suspended, then given back", false, {1, 0}, true, false},
        {"suspended, then a step that gives it back", false, {1, 2}, true, false},
        {"only the step", false, {2}, true, false},
        {"given back alone", true, {0}, false, false},
        {"suspended before the state", true, {1, 0}, true, true},
        {"nothing set", true, {}, true, true},
    };
    const PSActionControlSuite6* control = suites::GetActionControlSuite();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.SetWatchSuspended(c.before);
        WatchCall call{&host, c.sets};
        psapi::ActionReference r = Ref({Ordinal(FourCC("Dcmn"))});
        ASZString name = psapi::ZString::Make(u"Watch");
        ASSERT_EQ(control->SuspendHistory(&r, SetWatching, &call, name), 0);
        name->Release();
        EXPECT_EQ(call.inState, c.inState);
        EXPECT_EQ(host.WatchSuspended(), c.after);
    }
    // Outside a history state each value is taken as it comes.
    host.SetWatchSuspended(true);
    host.SetWatchSuspended(false);
    EXPECT_FALSE(host.WatchSuspended());
}

// Converts single colours in place and checks them against known results, then the change between
// 8 and 16 bits, and last a colour object through its whole life from Make to Delete.
TEST_F(HostSuites, ColorSpaceConversionsThroughTheWorkingProfiles)
{
    const PSColorSpaceSuite1* cs = suites::GetColorSpaceSuite();
    struct Case
    {
        const char* what;
        int16_t from, to;
        PSColor8 in;
        PSColor8 expected;
        int tolerance;
    };
    // A colour has four components; RGB, Lab and HSB use the last three and grey only the last.
    // CMYK counts the other way round from ink, so white is 255 in all four. Conversions get a
    // small tolerance for rounding, while equal spaces must give the exact input.
    const Case cases[] = {
        {"white RGB to grey",
         kColorServicesRGB,
         kColorServicesGray,
         {{0, 255, 255, 255}},
         {{0, 0, 0, 255}},
         1},
        {"black RGB to grey", kColorServicesRGB, kColorServicesGray, {{0, 0, 0, 0}}, {{0, 0, 0, 0}}, 1},
        {"white RGB to Lab",
         kColorServicesRGB,
         kColorServicesLab,
         {{0, 255, 255, 255}},
         {{0, 255, 128, 128}},
         1},
        {"red to HSB", kColorServicesRGB, kColorServicesHSB, {{0, 255, 0, 0}}, {{0, 0, 255, 255}}, 1},
        {"HSB back to red", kColorServicesHSB, kColorServicesRGB, {{0, 0, 255, 255}}, {{0, 255, 0, 0}}, 1},
        {"white RGB to CMYK is no ink",
         kColorServicesRGB,
         kColorServicesCMYK,
         {{0, 255, 255, 255}},
         {{255, 255, 255, 255}},
         2},
        {"equal spaces copy", kColorServicesCMYK, kColorServicesCMYK, {{1, 2, 3, 4}}, {{1, 2, 3, 4}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PSColor8 color = c.in;
        ASSERT_EQ(cs->Convert8(c.from, c.to, &color, 1), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(color.c[k], c.expected.c[k], c.tolerance) << k;
    }
    PSColor8 c{{0, 10, 20, 30}};
    EXPECT_EQ(cs->Convert8(7, kColorServicesRGB, &c, 1), psapi::kPSParamErr);
    EXPECT_EQ(cs->Convert8(-1, kColorServicesRGB, &c, 1), psapi::kPSParamErr);
    // 8 <-> 16 at the scale ends.
    PSColor16 wide{};
    PSColor8 narrow{{0, 1, 128, 255}};
    cs->Convert8to16(&narrow, &wide, 1);
    EXPECT_EQ(wide.c[0], 0);
    // Scaling is by 32768 / 255 with rounding: 1 gives 128.5 and so 129, 128 gives 16448.25 and so
    // 16448, and 255 gives 32768 exactly. Going back must return the very same bytes.
    EXPECT_EQ(wide.c[1], 129);
    EXPECT_EQ(wide.c[2], 16448);
    EXPECT_EQ(wide.c[3], 32768);
    PSColor8 back{};
    cs->Convert16to8(&wide, &back, 1);
    EXPECT_EQ(std::memcmp(back.c, narrow.c, 4), 0);
    // The picker is a host dialog: cancelled without dialogs.
    PSColorID id = nullptr;
    ASSERT_EQ(cs->Make(&id), 0);
    EXPECT_EQ(cs->StuffComponents(id, kColorServicesRGB, 0, 255, 0, 0), 0);
    EXPECT_EQ(cs->PickColor(id, "Pick"), psapi::kPSUserCanceledErr);
    uint8_t c0, c1, c2, c3, gamut;
    ASSERT_EQ(cs->ExtractComponents(id, kColorServicesGray, &c0, &c1, &c2, &c3, &gamut), 0);
    // The grey value of pure red depends on the working profiles, so only a wide range is checked:
    // neither black nor close to white.
    EXPECT_GT(c3, 40);
    EXPECT_LT(c3, 150);
    cs->Delete(&id);
    EXPECT_EQ(id, nullptr);
}

// Draws a small map into an image surface and reads the surface's memory, to check channel order,
// placement and that nothing outside the target is touched.
TEST_F(HostSuites, DisplayPaintsIntoACairoContext)
{
    const PSUIHooksSuite1* ui = suites::GetUIHooksSuite();
    // A 2 x 2 16-bit RGB map, planar.
    uint16_t planes[3][4] = {{32768, 0, 0, 32768}, {0, 32768, 0, 32768}, {0, 0, 32768, 32768}};
    PSPixelMap map{};
    map.version = kPixelMapVersion;
    map.bounds = {0, 0, 2, 2};
    map.imageMode = psapi::kImageModeRGB16;
    // Two samples of 2 bytes make a row of 4 bytes, and two rows make a plane of 8. Taking one
    // sample from each plane gives red and green in the first row, blue and white in the second.
    map.rowBytes = 4;
    map.colBytes = 2;
    map.planeBytes = 8;
    map.baseAddr = planes;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(s);
    const VRect all{0, 0, 2, 2};
    ASSERT_EQ(ui->DisplayPixels(&map, &all, 1, 2, cr), 0);
    // Cairo may hold drawing back, so the surface has to be flushed before its memory is read
    // directly.
    cairo_surface_flush(s);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    // The stride comes in bytes and a pixel has 4, so this is the distance between rows in pixels.
    const int stride = cairo_image_surface_get_stride(s) / 4;
    EXPECT_EQ(px[1 * stride + 2] & 0xFFFFFF, 0xFF0000u); // red at (row 1, column 2)
    EXPECT_EQ(px[1 * stride + 3] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(px[2 * stride + 3] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[0], 0u) << "nothing outside";
    // Three rows are asked of a map that has two, so the call must refuse instead of reading past
    // the planes.
    const VRect outside{0, 0, 3, 2};
    EXPECT_EQ(ui->DisplayPixels(&map, &outside, 0, 0, cr), psapi::kPSParamErr);
    map.imageMode = psapi::kImageModeIndexed;
    EXPECT_EQ(ui->DisplayPixels(&map, &all, 0, 0, cr), psapi::kPSParamErr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    // Ticks run at 60 a second: never backwards.
    const uint32_t t0 = ui->TickCount();
    EXPECT_GE(ui->TickCount(), t0);
    EXPECT_EQ(ui->TestAbort(), 0);
}

// Checks three small suites in turn: the document's resources, counted from 1, then memory
// buffers, then host properties reached in two ways that must agree.
TEST_F(HostSuites, ResourcesBuffersAndHostProperties)
{
    const PSResourceSuite3* res = suites::GetResourceSuite();
    EXPECT_EQ(res->Count(FourCC("Colo")), 2);
    PSHandle h = res->Get(FourCC("Colo"), 2);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetSize(), 5);
    EXPECT_EQ(res->Add(FourCC("Colo"), h), 0);
    // The handle from Get belongs to the caller and still does after Add. The count of 3 that
    // follows shows that the added resource does not go away with it.
    psapi::HostHandle::Dispose(h);
    EXPECT_EQ(res->Count(FourCC("Colo")), 3);
    res->Delete(FourCC("Colo"), 1);
    EXPECT_EQ(res->Count(FourCC("Colo")), 2);
    EXPECT_EQ(res->Get(FourCC("Colo"), 3), nullptr);
    EXPECT_EQ(res->Get(FourCC("Colo"), 0), nullptr);
    EXPECT_EQ(res->Add(FourCC("Colo"), nullptr), psapi::kPSNilHandleErr);

    const PSBufferSuite1* buf = suites::GetBufferSuite();
    // The first argument is the size wanted and the second the least that will do; 100 bytes can
    // be had, so the buffer gets the full size and not the minimum of 10.
    uint32_t size = 100;
    void* b = buf->New(&size, 10);
    ASSERT_TRUE(b);
    EXPECT_EQ(buf->GetSize(b), 100u);
    std::memset(b, 1, 100);
    buf->Dispose(&b);
    EXPECT_EQ(b, nullptr);
    uint32_t huge = 0xFFFFFFFF;
    EXPECT_EQ(buf->New(&huge, 0xFFFFFFF0), nullptr);

    // The properties answer the same through a filter's record and through the property
    // suite that every plug-in acquires by name.
    const void* suite = nullptr;
    // Paired with ReleaseSuite at the end of the test; propertySuite points into the acquired
    // suite and is used only between the two.
    ASSERT_EQ(host.BasicSuite()->AcquireSuite(kPSPropertySuite, kPSPropertySuiteVersion, &suite), 0);
    const auto* propertySuite = static_cast<const PSPropertySuite1*>(suite);
    const PropertyProcs* record = suites::GetPropertyProcs();
    const struct
    {
        const char* way;
        GetPropertyProc get;
        SetPropertyProc set;
    } ways[] = {{"filter record", record->getPropertyProc, record->setPropertyProc},
                {"property suite", propertySuite->getPropertyProc, propertySuite->setPropertyProc}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // Set back for each way, or the value left by the first would satisfy the checks of the
        // second.
        host.SetWatchSuspended(false);
        intptr_t v = 0;
        ASSERT_EQ(w.get(FourCC("8BIM"), FourCC("vers"), 0, &v, nullptr), 0);
        EXPECT_EQ(v, 0x00040000);
        ASSERT_EQ(w.set(FourCC("8BIM"), FourCC("wtch"), 0, 1, nullptr), 0);
        EXPECT_TRUE(host.WatchSuspended());
        ASSERT_EQ(w.get(FourCC("8BIM"), FourCC("wtch"), 0, &v, nullptr), 0);
        EXPECT_EQ(v, 1);
        // Only index 0 of this property exists. The refused call asks for 0, so the value that is
        // still true shows that it changed nothing.
        EXPECT_NE(w.set(FourCC("8BIM"), FourCC("wtch"), 1, 0, nullptr), 0);
        EXPECT_TRUE(host.WatchSuspended());
        // The value is fixed point with 16 bits of fraction: -10 * 65536 stands for -10.0. A
        // negative one also shows that the sign survives the trip through intptr_t.
        ASSERT_EQ(w.set(FourCC("8BIM"), FourCC("rorH"), 0, intptr_t(-10 * 65536), nullptr), 0);
        EXPECT_EQ(Target().RulerOrigin().h, -10.0);
        EXPECT_NE(w.get(FourCC("8BIM"), FourCC("Zzzz"), 0, &v, nullptr), 0);
        EXPECT_NE(w.get(FourCC("Zzzz"), FourCC("vers"), 0, &v, nullptr), 0);
    }
    host.BasicSuite()->ReleaseSuite(kPSPropertySuite, kPSPropertySuiteVersion);
}

// The progress suite hands a plug-in's steps and amounts to the program's display in
// order; without one installed the calls still succeed and show nothing.
TEST_F(HostSuites, ProgressReachesTheProgramsDisplay)
{
    // Turns each call into a line of text in one list, so a single comparison checks the calls,
    // their arguments and their order.
    struct Recording : HostProgress
    {
        std::vector<std::string>* seen;
        void Step(const std::string& text) override { seen->push_back("step " + text); }
        void Amount(double done, double total) override
        {
            // Cast to int because std::to_string of a double adds six decimals: 3 would read
            // 3.000000.
            seen->push_back("amount " + std::to_string(int(done)) + "/" + std::to_string(int(total)));
        }
        void End() override { seen->push_back("end"); }
    };
    const void* suite = nullptr;
    ASSERT_EQ(host.BasicSuite()->AcquireSuite(kTvrkProgressSuite, kTvrkProgressSuiteVersion, &suite), 0);
    const auto* progress = static_cast<const TvrkProgressSuite1*>(suite);
    EXPECT_EQ(progress->SetStep("nobody looks"), 0);
    EXPECT_EQ(progress->SetAmount(1, 2), 0);
    EXPECT_EQ(progress->End(), 0);

    std::vector<std::string> seen;
    Recording display;
    display.seen = &seen;
    host.SetProgress(&display);
    EXPECT_EQ(progress->SetStep("Filtrando..."), 0);
    EXPECT_EQ(progress->SetAmount(3, 4), 0);
    // A null text is accepted and arrives at the display as an empty string, hence the bare step
    // in the expected list.
    EXPECT_EQ(progress->SetStep(nullptr), 0);
    EXPECT_EQ(progress->End(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"step Filtrando...", "amount 3/4", "step ", "end"}));
    // display is a local of this test while the host belongs to the fixture and lives longer, so
    // the host must let go of the pointer before the test returns.
    host.SetProgress(nullptr);
    host.BasicSuite()->ReleaseSuite(kTvrkProgressSuite, kTvrkProgressSuiteVersion);
}

} // namespace
} // namespace tvrk::host::test
