#pragma once
// Layer ports over the host's channel-ports suite for the layer transfer tests: RGB
// ports with storage, a pattern painted into their channels, their channels read back,
// and the small filters the tests run.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/ports/tests/PortTestSupport.h"
#include "framework/host/tiles/CPSLayerProcs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tvrk::porttest {

constexpr int32_t kRgb = 3;

struct Workers
{
    explicit Workers(int32_t n) { SetStripWorkerCountForTesting(n); }
    ~Workers() { SetStripWorkerCountForTesting(0); }
};

inline ChannelSelection Composite(uint64_t mask, uint64_t transparency = 0)
{
    ChannelSelection s{};
    s.mask[kChannelListComposite] = mask;
    s.mask[kChannelListTransparency] = transparency;
    return s;
}

inline int32_t Pattern(int32_t x, int32_t y, int32_t k, int32_t seed)
{
    return (x * 7 + y * 13 + k * 50 + seed) & 0xFF;
}

// Byte address of sample (row, column, plane) of a record, counted from its data origin.
inline uint8_t* At(const TImageRect& image, int32_t row, int32_t column, int32_t plane)
{
    return image.Data + ptrdiff_t(row) * image.RowStep + ptrdiff_t(column) * image.ColumnStep +
           ptrdiff_t(plane) * image.PlaneStep;
}

inline int32_t SampleBytes(const TImageRect& image)
{
    return image.Kind >= 3 ? image.Depth / 8 : 1;
}

// Inverts the low byte of every sample of the destination area (8 or 16 bits, any
// layout), or copies the source into it when there is a source.
class InvertOrCopyFilter : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const int32_t planes = destination->LastChannel + 1;
        const int32_t bytes = SampleBytes(*destination);
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k < planes; ++k) {
                    uint8_t* d = At(*destination, r, c, k);
                    if (source)
                        std::memcpy(d, At(*source, r, c, k), size_t(bytes));
                    else
                        d[0] = static_cast<uint8_t>(~d[0]);
                }
        return 0;
    }
};

class LayerPortsFixture : public HostPortsFixture
{
protected:
    void TearDown() override
    {
        CPSLayerProcs::FreeStaticTileBuffers();
        HostPortsFixture::TearDown();
    }

    // An RGB layer port with storage over rect; mask names its composite channels,
    // transparency its transparency channel.
    std::unique_ptr<CPILayerPort> MakePort(const VRect& rect, int32_t depth = 8, uint64_t mask = 0b111,
                                           uint64_t transparency = 0)
    {
        return MakePort(rect, depth, Composite(mask, transparency));
    }
    // An RGB layer port with the channels of a selection, with storage over rect.
    std::unique_ptr<CPILayerPort> MakePort(const VRect& rect, int32_t depth, const ChannelSelection& channels)
    {
        auto port = std::make_unique<CPILayerPort>(m_suite, kRgb, "test", depth);
        EXPECT_EQ(port->SetChannels(channels), 0);
        EXPECT_EQ(port->SetRect(rect), 0);
        return port;
    }

    std::vector<PIChannelPort> HostPorts(const CPILayerPort& port, const ChannelSelection& s)
    {
        std::vector<PIChannelPort> ports(392);
        int32_t count = 0, transparencyAt = -1;
        EXPECT_EQ(port.CollectHostPorts(s, ports.data(), 392, &count, &transparencyAt), 0);
        ports.resize(size_t(count));
        return ports;
    }

    // Writes Pattern(seed) (masked to 12 bits at 16-bit depth) into every channel.
    void Paint(const CPILayerPort& port, const ChannelSelection& s, const VRect& rect, int32_t seed)
    {
        const int32_t bytes = port.GetDepth() / 8;
        const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        std::vector<uint8_t> plane(size_t(w) * size_t(h) * size_t(bytes));
        int32_t k = 0;
        for (PIChannelPort p : HostPorts(port, s)) {
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t v = Pattern(x + rect.left, y + rect.top, k, seed);
                    uint8_t* at = &plane[(size_t(y) * size_t(w) + size_t(x)) * size_t(bytes)];
                    if (bytes == 2) {
                        const uint16_t wide = uint16_t(v * 16 + k);
                        std::memcpy(at, &wide, 2);
                    } else {
                        *at = uint8_t(v);
                    }
                }
            PixelMemoryDesc d{plane.data(), w * bytes * 8, bytes * 8, 0, bytes * 8};
            VRect r = rect;
            EXPECT_EQ(m_suite->WritePixelsToBaseLevel(p, &r, &d), 0);
            ++k;
        }
    }

    // Every channel's samples over rect, plane after plane.
    std::vector<uint8_t> Dump(const CPILayerPort& port, const ChannelSelection& s, const VRect& rect)
    {
        const int32_t bytes = port.GetDepth() / 8;
        const size_t planeSize =
            size_t(rect.right - rect.left) * size_t(rect.bottom - rect.top) * size_t(bytes);
        const auto ports = HostPorts(port, s);
        std::vector<uint8_t> out(planeSize * ports.size());
        for (size_t k = 0; k < ports.size(); ++k) {
            PixelMemoryDesc d{out.data() + k * planeSize, (rect.right - rect.left) * bytes * 8, bytes * 8, 0,
                              bytes * 8};
            VRect r = rect;
            EXPECT_EQ(m_suite->ReadPixelsFromLevel(ports[k], 0, &r, &d), 0);
        }
        return out;
    }

    uint8_t Sample(const CPILayerPort& port, int32_t x, int32_t y, int32_t k)
    {
        return Dump(port, Composite(1ull << k), VRect{y, x, y + 1, x + 1})[0];
    }

    CNewDataController m_controller;
};

} // namespace tvrk::porttest
