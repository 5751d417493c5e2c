// The layout layer in a chain over the host's channel ports, with an envelope whose
// layout has a 10 x 10 body of two rows and two columns and no header: without a data
// set only the transparent clear and the opaque white envelope area are drawn, and a
// tile outside the envelope stays transparent.
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/core/CPILayerLayout.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"
#include "plugins/colorations/core/NColorationsMarked.h"
#include "plugins/colorations/tests/stages/OriginMarker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tvrk::porttest {
namespace {

// The fields run top, left, bottom, right, so this is 60 rows by 80 columns and valid pixels end
// at x 79, y 59.
constexpr VRect kDocument{0, 0, 60, 80};

// Hands back borrowed pointers: the layout and the cell must outlive it. Its resolution is the
// 72.0 that the tests pass to GetBoundsPixels and SetOutputOrigin, so expected and drawn positions
// are in the same pixels.
class Envelope : public LayoutEnvelopeCalls
{
public:
    explicit Envelope(CLayout* layout, CLayoutContainer* cell = nullptr) : m_layout(layout), m_cell(cell) {}
    double GetEnvelopeResolution() const override { return 72.0; }
    CLayoutContainer* GetCellTemplate() const override { return m_cell; }
    CLayout* GetEnvelopeLayout() const override { return m_layout; }

private:
    CLayout* m_layout;
    CLayoutContainer* m_cell;
};

class LayoutLayerRenderTest : public LayerPortsFixture
{
protected:
    // The stage is added before the view, and the view's number is kept because pulling,
    // processing and reading back all need it.
    LayoutLayerRenderTest() : layer(m_suite, &m_controller), chain(m_suite, &m_controller, &defaults)
    {
        EXPECT_EQ(chain.AddStage(&layer), 0);
        view = chain.AddView(nullptr, -2);
        layout = std::make_unique<CLayout>(&m_controller, nullptr);
        EXPECT_EQ(layout->ParseTemplate("<BODY WIDTH=\"10\" HEIGHT=\"10\" <TEXT STRING=\"x\">>", nullptr), 0);
    }
    // The view goes while chain and layer are both alive. The members then die in reverse order,
    // the chain before the layer it was given.
    ~LayoutLayerRenderTest() override { chain.DeleteView(view); }
    // Two steps in a fixed order: PullPixels sets up the 8-bit request for the whole document,
    // then ProcessViewRect draws it. The first nonzero result is returned, so 0 means both
    // succeeded.
    int16_t Render()
    {
        bool changed = false, computed = false;
        ChannelSelection request = EmptyChannelSelection();
        request.mode = kRgb;
        request.mask[kChannelListComposite] = InheritMask;
        request.mask[kChannelListTransparency] = InheritMask;
        if (const int16_t result =
                chain.PullPixels(kDocument, kDocument, request, kRgb, 1.0, &defaults, 8, &changed, view))
            return result;
        return chain.ProcessViewRect(nullptr, kDocument, &defaults, &computed, nullptr, nullptr, view);
    }
    // A one-pixel rectangle and a mask with one bit select a single sample, so the first dumped
    // byte is the answer: 0 transparent, 255 opaque. It has a meaning only after Render.
    uint8_t Transparency(int32_t x, int32_t y)
    {
        ChannelSelection s = EmptyChannelSelection();
        s.mode = kRgb;
        s.mask[kChannelListTransparency] = 1;
        return Dump(*layer.GetViewPort(view), s, VRect{y, x, y + 1, x + 1})[0];
    }

    // Declared before the chain, whose constructor takes its address, so it is filled by then.
    ChannelSelection defaults = RgbWithTransparency();
    CPILayerLayout layer;
    CPILayerFilterCTNR chain;
    int32_t view = -1;
    std::unique_ptr<CLayout> layout;
};

TEST_F(LayoutLayerRenderTest, WithoutADataSetOnlyTheEnvelopeAreaIsPainted)
{
    Envelope envelope(layout.get());
    layer.ListenToMessage(layout_messages::kEnvelope, &envelope);
    int32_t two = 2;
    layer.ListenToMessage(layout_messages::kRows, &two);
    layer.ListenToMessage(layout_messages::kColumns, &two);
    LayoutPixelBounds total{};
    // Asks with the same rows, columns, resolution and scale as the layer was given, so total is
    // where the envelope must appear.
    layout->GetBoundsPixels(total, true, 2, 2, 72.0, 1.0);
    ASSERT_GT(total.right, total.left);
    ASSERT_LT(total.right, kDocument.right) << "the envelope leaves part of the document outside";
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(Transparency(total.left, total.top), 255) << "inside: opaque";
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(Sample(*layer.GetViewPort(view), total.left, total.top, k), 255) << "white, plane " << k;
    // Same row as the opaque sample, two pixels past the exclusive right edge, so only the column
    // decides.
    EXPECT_EQ(Transparency(total.right + 2, total.top), 0) << "outside: transparent";
    EXPECT_EQ(Transparency(kDocument.right - 1, kDocument.bottom - 1), 0);
    // The envelope is a local and the layer belongs to the fixture, so the layer must let go of it
    // before the test returns.
    layer.ListenToMessage(layout_messages::kEnvelope, nullptr);
}

// The first cell's left edge is the body's left edge plus the engine's output origin.
TEST_F(LayoutLayerRenderTest, TheFirstCardSitsAtTheBodysCornerPlusTheOrigin)
{
    NColorations set;
    // One coloration for each of the 2 x 2 cells.
    for (int i = 0; i < 4; ++i)
        set.AddColoration(new NColoration(0, &set), false);
    NColorationsMarked marked(&set);
    CLayoutContainer cell(&m_controller, nullptr);
    // Cells of 10 x 10 pixels put the second column 10 pixels to the right of the first.
    cell.SetWidthPixels(72.0, 10, 1.0);
    cell.SetHeightPixels(72.0, 10, 1.0);
    cell.AddChild(new OriginMarker(&m_controller, &cell));
    Envelope envelope(layout.get(), &cell);
    layer.ListenToMessage(layout_messages::kEnvelope, &envelope);
    layer.ListenToMessage(layout_messages::kDataSet, &marked);
    int32_t two = 2;
    layer.ListenToMessage(layout_messages::kRows, &two);
    layer.ListenToMessage(layout_messages::kColumns, &two);
    LayoutPixelBounds total{}, header{}, rules{}, body{};
    layout->GetBoundsPixels(total, true, 2, 2, 72.0, 1.0, &header, &rules, &body);
    // Origin 3 across and 2 down. It has to be set before Render, since the cell positions are
    // built on top of it.
    SetOutputOrigin(72.0, 3, 2, 1.0);
    ASSERT_EQ(Render(), 0);
    CPILayerPort& port = *layer.GetViewPort(view);
    EXPECT_EQ(Sample(port, body.left + 3, body.top + 2, 0), 7) << "body corner plus the origin";
    // 13 is the cell width of 10 plus the origin's 3.
    EXPECT_EQ(Sample(port, body.left + 13, body.top + 2, 0), 7) << "the next cell";
    // One pixel left of the mark, to show that the mark starts exactly at 3.
    EXPECT_NE(Sample(port, body.left + 2, body.top + 2, 0), 7);
    // Drawing a cell moves the origin, so after Render the caller's value must be there again, not
    // the last cell's.
    EXPECT_EQ(GetOutputOriginH(72.0, 1.0), 3) << "the origin is put back";
    // The origin is set by a free function, not held by the fixture, so it would carry over into
    // later tests.
    SetOutputOrigin(72.0, 0, 0, 1.0);
    layer.ListenToMessage(layout_messages::kDataSet, nullptr);
    layer.ListenToMessage(layout_messages::kEnvelope, nullptr);
}

// 16-bit CMYK is stored as ink (0 none) where 8-bit stores its complement (255 none):
// the envelope's white comes out as no ink at both depths, and only the four colour
// planes are turned over, never the transparency.
TEST_F(LayoutLayerRenderTest, CMYKWhiteIsNoInkAt8And16Bits)
{
    constexpr int32_t kCmyk = 4;
    // Full opacity is 255 at 8 bits but 32768 at 16 bits, not 65535. White changes from 255 to 0
    // because the ink scale is reversed.
    const struct
    {
        int32_t depth;
        uint16_t white, opaque;
    } cases[] = {{8, 255, 255}, {16, 0, 32768}};
    Envelope envelope(layout.get());
    LayoutPixelBounds total{};
    int32_t two = 2;
    layout->GetBoundsPixels(total, true, 2, 2, 72.0, 1.0);
    ASSERT_LT(total.right + 2, kDocument.right);
    for (const auto& c : cases) {
        ChannelSelection cmyk = EmptyChannelSelection();
        cmyk.mode = kCmyk;
        cmyk.mask[kChannelListComposite] = 0b1111;
        cmyk.mask[kChannelListTransparency] = 0b1;
        // Each depth gets its own layer and chain with CMYK defaults; the fixture's pair is bound
        // to RGB.
        CPILayerLayout cmykLayer(m_suite, &m_controller);
        CPILayerFilterCTNR cmykChain(m_suite, &m_controller, &cmyk);
        ASSERT_EQ(cmykChain.AddStage(&cmykLayer), 0);
        const int32_t cmykView = cmykChain.AddView(nullptr, -2);
        // The layer's mode for CMYK is 2, while the host's selection uses 4. The message carries
        // only a pointer, so keep the variable an int16_t.
        int16_t mode = 2;
        cmykLayer.ListenToMessage(layout_messages::kSetMode, &mode);
        cmykLayer.ListenToMessage(layout_messages::kEnvelope, &envelope);
        cmykLayer.ListenToMessage(layout_messages::kRows, &two);
        cmykLayer.ListenToMessage(layout_messages::kColumns, &two);
        bool changed = false, computed = false;
        ChannelSelection request = EmptyChannelSelection();
        request.mode = kCmyk;
        request.mask[kChannelListComposite] = InheritMask;
        request.mask[kChannelListTransparency] = InheritMask;
        ASSERT_EQ(cmykChain.PullPixels(kDocument, kDocument, request, kCmyk, 1.0, &cmyk, c.depth, &changed,
                                       cmykView),
                  0);
        ASSERT_EQ(cmykChain.ProcessViewRect(nullptr, kDocument, &cmyk, &computed, nullptr, nullptr, cmykView),
                  0);
        CPILayerPort& port = *cmykLayer.GetViewPort(cmykView);
        ASSERT_EQ(port.GetDepth(), c.depth);
        const auto samples = [&](int32_t x, int32_t y) {
            const std::vector<uint8_t> bytes = Dump(port, cmyk, VRect{y, x, y + 1, x + 1});
            // Five planes give 5 bytes at 8 bits and 10 bytes at 16 bits: 10 * 8 / 16 is again 5
            // values.
            std::vector<uint16_t> values(bytes.size() * 8 / size_t(c.depth));
            for (size_t k = 0; k < values.size(); ++k)
                if (c.depth == 16)
                    std::memcpy(&values[k], &bytes[2 * k], 2);
                else
                    values[k] = bytes[k];
            return values;
        };
        // Four colour planes, then transparency: at 16 bits 0, 0, 0, 0, 32768.
        EXPECT_EQ(samples(total.left, total.top),
                  (std::vector<uint16_t>{c.white, c.white, c.white, c.white, c.opaque}))
            << c.depth << "-bit, inside";
        EXPECT_EQ(samples(total.right + 2, total.top).back(), 0) << c.depth << "-bit, outside: transparent";
        // Unbind, delete the view, then remove the stage, all before this round's chain and layer
        // are destroyed.
        cmykLayer.ListenToMessage(layout_messages::kEnvelope, nullptr);
        cmykChain.DeleteView(cmykView);
        cmykChain.RemoveStage(0);
    }
}

// No message is sent at all: rendering must still succeed, and the first and last pixels show that
// the clear covered the tile.
TEST_F(LayoutLayerRenderTest, WithoutAnEnvelopeTheTileIsTransparent)
{
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(Transparency(0, 0), 0);
    EXPECT_EQ(Transparency(kDocument.right - 1, kDocument.bottom - 1), 0);
}

} // namespace
} // namespace tvrk::porttest
