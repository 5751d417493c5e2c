// The layout layer in a chain over the host's channel ports, with an envelope whose
// layout has a 10 x 10 body of two rows and two columns and no header: without a data
// set only the transparent clear and the opaque white envelope area are drawn, and a
// tile outside the envelope stays transparent.
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tests/LayerPortsFixture.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "plugins/colorations/core/CPILayerLayout.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"

#include <gtest/gtest.h>

#include <memory>

namespace tvrk::porttest {
namespace {

constexpr VRect kDocument{0, 0, 60, 80};

class Envelope : public LayoutEnvelopeCalls
{
public:
    explicit Envelope(CLayout* layout) : m_layout(layout) {}
    double GetEnvelopeResolution() const override { return 72.0; }
    CLayoutContainer* GetCellTemplate() const override { return nullptr; }
    CLayout* GetEnvelopeLayout() const override { return m_layout; }

private:
    CLayout* m_layout;
};

ChannelSelection DocumentRecord()
{
    ChannelSelection s = EmptyChannelSelection();
    s.mode = kRgb;
    s.mask[kChannelListComposite] = 0b111;
    s.mask[kChannelListTransparency] = 0b1;
    return s;
}

class LayoutLayerRenderTest : public LayerPortsFixture
{
protected:
    LayoutLayerRenderTest() : layer(m_suite, &m_controller), chain(m_suite, &m_controller, &defaults)
    {
        EXPECT_EQ(chain.AddStage(&layer), 0);
        view = chain.AddView(nullptr, -2);
        layout = std::make_unique<CLayout>(&m_controller, nullptr);
        EXPECT_EQ(layout->ParseTemplate("<BODY WIDTH=\"10\" HEIGHT=\"10\" <TEXT STRING=\"x\">>", nullptr), 0);
    }
    ~LayoutLayerRenderTest() override { chain.DeleteView(view); }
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
    uint8_t Transparency(int32_t x, int32_t y)
    {
        ChannelSelection s = EmptyChannelSelection();
        s.mode = kRgb;
        s.mask[kChannelListTransparency] = 1;
        return Dump(*layer.GetViewPort(view), s, VRect{y, x, y + 1, x + 1})[0];
    }

    ChannelSelection defaults = DocumentRecord();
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
    layout->GetBoundsPixels(total, true, 2, 2, 72.0, 1.0);
    ASSERT_GT(total.right, total.left);
    ASSERT_LT(total.right, kDocument.right) << "the envelope leaves part of the document outside";
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(Transparency(total.left, total.top), 255) << "inside: opaque";
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(Sample(*layer.GetViewPort(view), total.left, total.top, k), 255) << "white, plane " << k;
    EXPECT_EQ(Transparency(total.right + 2, total.top), 0) << "outside: transparent";
    EXPECT_EQ(Transparency(kDocument.right - 1, kDocument.bottom - 1), 0);
    layer.ListenToMessage(layout_messages::kEnvelope, nullptr);
}

TEST_F(LayoutLayerRenderTest, WithoutAnEnvelopeTheTileIsTransparent)
{
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(Transparency(0, 0), 0);
    EXPECT_EQ(Transparency(kDocument.right - 1, kDocument.bottom - 1), 0);
}

} // namespace
} // namespace tvrk::porttest
