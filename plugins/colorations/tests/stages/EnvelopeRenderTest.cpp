// An envelope of a card rendered through a layout layer in a chain of its own and copied
// into a card's pixel target: the envelope's area is painted white at the item's place
// (TOP=, LEFT=), one body cell per element of its coloration, clipped to the target,
// and nothing else of the target is touched; a host mode the layer cannot render, or
// an item with nothing to show, leaves the target as it was.
#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "framework/layout/CLayoutBody.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/StatusCheck.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/cards/CLayoutEnvelopItem.h"
#include "plugins/colorations/core/CPILayerLayout.h"
#include "plugins/colorations/tests/stages/OriginMarker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tvrk::porttest {
namespace {

constexpr uint8_t kUntouched = 0x11;
constexpr uint8_t kMark = OriginMarker::kValue;

// A planar 8-bit RGB picture over bounds, every sample kUntouched.
struct Target
{
    explicit Target(const VRect& bounds)
        : width(bounds.right - bounds.left), height(bounds.bottom - bounds.top),
          bytes(size_t(width) * size_t(height) * 3, kUntouched)
    {
        std::memset(&image, 0, sizeof image);
        image.Kind = 3;
        image.Depth = 8;
        image.Bounds = bounds;
        image.FirstChannel = 0;
        image.LastChannel = 2;
        image.ColumnStep = 1;
        image.RowStep = width;
        image.PlaneStep = width * height;
        for (int16_t k = 0; k < 3; ++k)
            image.ChannelTable[k] = k;
        image.Data = bytes.data();
    }
    // The sample at card pixel (x, y).
    uint8_t At(int32_t x, int32_t y, int32_t plane) const
    {
        return bytes[size_t(plane) * size_t(width) * size_t(height) +
                     size_t(y - image.Bounds.top) * size_t(width) + size_t(x - image.Bounds.left)];
    }
    bool AllUntouched() const
    {
        for (uint8_t b : bytes)
            if (b != kUntouched)
                return false;
        return true;
    }
    int32_t width, height;
    std::vector<uint8_t> bytes;
    TImageRect image;
};

class EnvelopeRenderTest : public LayerPortsFixture
{
protected:
    EnvelopeRenderTest()
        : layer(m_suite, &m_controller), chain(m_suite, &m_controller, &defaults),
          coloration(kSpaceRGB, nullptr), marked(&coloration)
    {
        EXPECT_EQ(chain.AddStage(&layer), 0);
        for (int i = 0; i < 3; ++i)
            coloration.AddItem(new NColorationItem(kSpaceRGB, &coloration), false);
        elements[0] = &marked;
    }
    // An envelope at (left 7, top 5) whose body is a 10 x 10 cell with a marker, filled by
    // the fixture's coloration stage, another or none.
    std::unique_ptr<CLayoutEnvelopItem> MakeEnvelope(int32_t index, bool withStage = true,
                                                     CLayoutFillData* stage = nullptr)
    {
        auto item = std::make_unique<CLayoutEnvelopItem>(&m_controller, nullptr, elements, &layer,
                                                         withStage ? (stage ? stage : &filler) : nullptr);
        EXPECT_EQ(item->ParseTemplate("<BODY WIDTH=\"10\" HEIGHT=\"10\">", nullptr), 0);
        EXPECT_NE(item->GetBody(), nullptr);
        if (item->GetBody())
            item->GetBody()->AddChild(new OriginMarker(&m_controller, item->GetBody()));
        item->SetTop(5, 1.0);
        item->SetLeft(7, 1.0);
        item->SetDataIndex(index);
        return item;
    }
    static LayoutRenderPass Pass(const Target& target, int32_t mode)
    {
        LayoutRenderPass pass;
        pass.destination = &target.image;
        pass.mode = mode;
        pass.scale = 1.0;
        pass.profileName = "";
        return pass;
    }

    ChannelSelection defaults = RgbWithTransparency();
    CPILayerLayout layer;
    CPILayerFilterCTNR chain;
    NColoration coloration;
    NColorationMarked marked;
    NColorationMarked* elements[2] = {nullptr, nullptr};
    CLayoutFillFromNColoration filler;
};

TEST_F(EnvelopeRenderTest, TheEnvelopeLandsAtItsPlaceInTheTarget)
{
    const struct
    {
        const char* what;
        VRect bounds;
    } cases[] = {
        {"the whole envelope inside", VRect{0, 0, 50, 40}},
        {"the target starts inside the envelope", VRect{12, 10, 60, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto envelope = MakeEnvelope(0);
        ASSERT_NE(envelope->GetViewId(), -1) << "a view of the layer's chain";
        int32_t rows = 0, columns = 0;
        envelope->GetGrid(rows, columns);
        ASSERT_EQ(rows, 3);
        ASSERT_EQ(columns, 1);
        LayoutPixelBounds extent{};
        envelope->GetPixelExtent(extent, 72.0, 1.0);
        ASSERT_EQ(extent.right - extent.left, 10);
        ASSERT_EQ(extent.bottom - extent.top, 30);
        const VRect box{5, 7, 35, 17};

        Target target(c.bounds);
        ASSERT_EQ(envelope->RenderToOutput(Pass(target, 3)), 0);
        for (int32_t y = c.bounds.top; y < c.bounds.bottom; ++y)
            for (int32_t x = c.bounds.left; x < c.bounds.right; ++x) {
                const bool inside = y >= box.top && y < box.bottom && x >= box.left && x < box.right;
                const bool corner = inside && x == box.left && (y - box.top) % 10 == 0;
                const uint8_t red = target.At(x, y, 0), green = target.At(x, y, 2);
                if (!inside) {
                    ASSERT_EQ(red, kUntouched) << "outside at " << x << "," << y;
                    ASSERT_EQ(green, kUntouched) << "outside at " << x << "," << y;
                } else if (corner) {
                    ASSERT_EQ(red, kMark) << "a cell's corner at " << x << "," << y;
                } else {
                    ASSERT_EQ(red, 255) << "white at " << x << "," << y;
                    ASSERT_EQ(green, 255) << "white at " << x << "," << y;
                }
            }
    }
}

TEST_F(EnvelopeRenderTest, NothingToRenderLeavesTheTarget)
{
    const VRect bounds{0, 0, 50, 40};
    const struct
    {
        const char* what;
        int32_t index, mode;
        bool withStage;
        int16_t status;
    } cases[] = {
        {"a greyscale target", 0, 1, true, -36},
        {"an indexed target", 0, 2, true, -36},
        {"no coloration stage", 0, 3, false, -50},
        {"no element at the index: an empty envelope", 1, 3, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto envelope = MakeEnvelope(c.index, c.withStage);
        Target target(bounds);
        EXPECT_EQ(envelope->RenderToOutput(Pass(target, c.mode)), c.status);
        EXPECT_TRUE(target.AllUntouched());
    }
    auto envelope = MakeEnvelope(0);
    Target away(VRect{100, 100, 120, 120});
    EXPECT_EQ(envelope->RenderToOutput(Pass(away, 3)), 0) << "the target misses the envelope";
    EXPECT_TRUE(away.AllUntouched());
}

// A coloration stage that fails as the envelope hands it its element ends the render with
// the failure's own code, told once with its reason, and the target stays as it was.
TEST_F(EnvelopeRenderTest, AStageFailingToTakeItsElementEndsTheRenderWithItsCode)
{
    constexpr int32_t kCode = -4711;
    class FailingStage : public CLayoutFillFromNColoration
    {
    public:
        bool armed = false;
        void SetSource(void* source) override
        {
            if (armed)
                tvrk::ThrowStatus(kCode, "the coloration's colours could not be converted");
            CLayoutFillFromNColoration::SetSource(source);
        }
    } failing;
    auto envelope = MakeEnvelope(0, true, &failing);
    Target target(VRect{0, 0, 50, 40});
    std::vector<std::string> heard;
    failing.armed = true;
    {
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        EXPECT_EQ(envelope->RenderToOutput(Pass(target, 3)), kCode);
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("the coloration's colours could not be converted"), std::string::npos)
        << heard[0];
    EXPECT_TRUE(target.AllUntouched());
}

// A card renders its envelope into the target through the same layer.
TEST_F(EnvelopeRenderTest, ACardRendersItsEnvelopeIntoTheTarget)
{
    CCard card(&m_controller, nullptr);
    auto model = MakeEnvelope(0);
    CLayoutEnvelopItem* item = card.AddEnvelopeItem(model.get(), elements, &layer, &filler);
    ASSERT_NE(item, nullptr);
    item->GetBody()->AddChild(new OriginMarker(&m_controller, item->GetBody()));
    item->SetTop(5, 1.0);
    item->SetLeft(7, 1.0);
    item->SetDataIndex(0);
    model.reset();
    Target target(VRect{0, 0, 50, 40});
    ASSERT_EQ(card.RenderToOutput(Pass(target, 3)), 0);
    EXPECT_EQ(target.At(7, 5, 0), kMark);
    EXPECT_EQ(target.At(8, 6, 1), 255);
    EXPECT_EQ(target.At(6, 6, 1), kUntouched);
    EXPECT_EQ(target.At(8, 36, 1), kUntouched);
}

// A card from a template: each envelope lands at its template place with the extent its
// arrangement gives, the second clipped by the target's right edge.
TEST_F(EnvelopeRenderTest, ACardFromATemplateRendersBothEnvelopes)
{
    NColoration second(kSpaceRGB, nullptr);
    for (int i = 0; i < 4; ++i)
        second.AddItem(new NColorationItem(kSpaceRGB, &second), false);
    NColorationMarked secondMarked(&second);
    elements[1] = &secondMarked;
    CardTemplateSources sources;
    sources.elements = elements;
    sources.renderer = &layer;
    sources.colorationStage = &filler;
    CCard card(&m_controller, nullptr);
    ASSERT_EQ(card.LoadTemplate(NPath(std::string(TVRK_TEST_DATA) + "/cards/TwoCells.crd"), sources), 0);
    ASSERT_EQ(card.GetEnvelopeItems().size(), 2u);
    // The filter rectangles have no chain here; only the envelopes are under test.
    card.SetShowFilterItems(false);
    Target target(VRect{0, 0, 300, 400});
    ASSERT_EQ(card.RenderToOutput(Pass(target, 3)), 0);
    const struct
    {
        const char* what;
        int32_t x, y;
        bool white;
    } points[] = {
        {"first envelope, its corner", 220, 10, true},
        {"first envelope: one column of 120", 339, 12, true},
        {"right of the first envelope", 340, 12, false},
        {"first envelope: two elements without the back", 221, 69, true},
        {"below the first envelope", 221, 70, false},
        {"left of the envelopes", 219, 12, false},
        {"second envelope, its corner", 220, 200, true},
        {"second envelope: three columns, cut at the edge", 399, 201, true},
        {"second envelope: two rows", 221, 259, true},
        {"below the second envelope", 221, 260, false},
        {"between the envelopes", 221, 120, false},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.what);
        if (p.white)
            EXPECT_EQ(target.At(p.x, p.y, 1), 255);
        else
            EXPECT_EQ(target.At(p.x, p.y, 1), kUntouched);
    }
}

} // namespace
} // namespace tvrk::porttest
