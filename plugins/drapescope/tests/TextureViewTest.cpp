// The texture view's chain over the host's channel ports: the texture stage shows the
// checkerboard or the current panel's texture file, tells the repeat stage after it the
// repeat of what it shows, and the repeat stage tiles it; the checkerboard's squares at
// the view's scale; the layer name the stage answers; and the preview buttons' painter
// drawing the chain's view.

#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "framework/layout/tests/swap/GradientChain.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "plugins/drapescope/CPILayerDrawerSwapGW.h"
#include "plugins/drapescope/CPILayerVirtualTexture.h"
#include "plugins/drapescope/tests/SolidPng.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Joins a texture stage and a repeat stage in one chain, steers the texture stage by messages and
// compares the pixels that come out of the chain's view. A message makes the texture stage choose
// its source and pass the tile size on to the repeat stage, which listens to it; Render then pulls
// the view, processes it and copies its port. The fixture links the stages before it sends the
// first message, and takes everything down in the opposite direction. Most checks depend on state
// left by earlier messages, so their order matters.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

namespace msg = drapescope_messages;
using tvrk::porttest::Composite;

const DrapescopeColor kRed{{220, 20, 10, 255}, 0};
const DrapescopeColor kBlue{{15, 25, 230, 255}, 0};

class TextureView : public tvrk::porttest::LayerPortsFixture
{
protected:
    TextureView() : model(&m_controller, 200, 100, 100.0) {}
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        // With tiles of 16 x 16, the 20 x 20 render in the checkerboard test crosses tile borders,
        // so the pattern also has to carry on correctly from one tile to the next.
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{16, 16});
        ASSERT_EQ(tvrk::extensions::StartExtensions(m_suite, &m_controller, 30000), 0);
        folder = std::filesystem::temp_directory_path() / ("drapeview-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        texture = std::make_unique<CPILayerVirtualTexture>(GetSharedFileList(), m_suite, &m_controller);
        repeater = std::make_unique<CPILayerRepeater>(m_suite, &m_controller);
        chain = std::make_unique<CPILayerFilterCTNR>(m_suite, &m_controller, &rgb);
        // The repeat stage has to be listening before the size message below, or it would miss the
        // checkerboard's tile.
        texture->AddListener(repeater.get());
        // The order of this list is the order of the chain: the texture is made first and repeated
        // after. The casts give both pointers the one type the list needs.
        for (CPILayerFilter* stage :
             {static_cast<CPILayerFilter*>(texture.get()), static_cast<CPILayerFilter*>(repeater.get())})
            chain->SetStageActiveAt(true, chain->AddStage(stage));
        id = chain->AddView(nullptr, -2);
        ASSERT_GE(id, 0);
        DrapescopeSquareSize size{4, 0}; // 4 px
        DrapescopeColor one = kRed, two = kBlue;
        // These parameters are locals of SetUp, so the stage has to take its copy during the call.
        texture->ListenToMessage(msg::kSquareSize, &size);
        texture->ListenToMessage(msg::kSquareColor1, &one);
        texture->ListenToMessage(msg::kSquareColor2, &two);
    }
    void TearDown() override
    {
        // The view goes while its chain still exists, and the chain goes before the stages because
        // it was given plain pointers to them. The extensions are stopped only after all three.
        chain->DeleteView(id);
        chain.reset();
        repeater.reset();
        texture.reset();
        tvrk::extensions::StopExtensions();
        std::filesystem::remove_all(folder);
        LayerPortsFixture::TearDown();
    }
    // A width x height RGB PNG of one colour.
    std::string WritePng(const std::string& name, int width, int height, std::array<uint8_t, 3> pixel)
    {
        const std::string path = (folder / name).string();
        drapescope::test::WriteSolidPng(path, width, height, {pixel.begin(), pixel.end()});
        return path;
    }
    CDrapescopePanel& AddPanel(int16_t fill, const std::string& path, double resolution)
    {
        CDrapescopePanel* panel = model.AddPanelWithRect(VRect{10, 10, 50, 90});
        panel->SetFillMode(fill);
        panel->SetTexturePath(path.c_str());
        panel->SetTextureResolution(resolution, false);
        return *panel;
    }
    // Renders the view over rect at the scale; its pixels, plane after plane.
    std::vector<uint8_t> Render(const VRect& rect, double scale)
    {
        bool changed = false, computed = false;
        // Pulling comes first and processing second; the port read below holds the result of both.
        // The checks are EXPECT because ASSERT cannot be used in a function that returns a value,
        // so a missing port is answered with an empty vector.
        EXPECT_EQ(chain->PullPixels(rect, rect, rgb, 3, scale, &rgb, 8, &changed, id), 0);
        EXPECT_EQ(chain->ProcessViewRect(nullptr, rect, &rgb, &computed, nullptr, nullptr, id), 0);
        CPILayerPort* port = chain->GetViewPort(id);
        EXPECT_NE(port, nullptr);
        return port ? Dump(*port, rgb, rect) : std::vector<uint8_t>();
    }
    static std::array<uint8_t, 3> PixelOf(const std::vector<uint8_t>& planes, const VRect& rect, int32_t x,
                                          int32_t y)
    {
        // One whole plane follows another. In a 20 x 20 rect a plane has 400 bytes, so x 5, y 1 is
        // at offset 25 and its colours are bytes 25, 425 and 825. The rect must be the one that
        // was rendered, and x and y must lie inside it.
        const size_t plane = size_t(rect.right - rect.left) * size_t(rect.bottom - rect.top);
        const size_t at = size_t(y - rect.top) * size_t(rect.right - rect.left) + size_t(x - rect.left);
        return {planes[at], planes[plane + at], planes[2 * plane + at]};
    }
    static std::array<uint8_t, 3> Rgb(const DrapescopeColor& c)
    {
        return {c.bytes[0], c.bytes[1], c.bytes[2]};
    }

    ChannelSelection rgb = Composite(0b111);
    CDrapescopeData model;
    std::filesystem::path folder;
    std::unique_ptr<CPILayerVirtualTexture> texture;
    std::unique_ptr<CPILayerRepeater> repeater;
    std::unique_ptr<CPILayerFilterCTNR> chain;
    int32_t id = -1;
};

// The checkerboard repeated over the view: squares of the size at scale 1 and of half of
// it at scale 0.5, colour 1 where the square's row and column have the same parity.
TEST_F(TextureView, CheckerboardIsRepeatedAtTheViewScale)
{
    EXPECT_EQ(texture->GetActiveIndex(), 0);
    // The smallest piece that repeats is two squares each way, so squares of 4 pixels give a tile
    // of 8 x 8.
    EXPECT_EQ(repeater->GetRepeatInfo().tileBottom, 8) << "the checkerboard's tile was told";
    EXPECT_EQ(repeater->GetRepeatInfo().tileRight, 8);
    const struct
    {
        double scale;
        int32_t square;
    } cases[] = {{1.0, 4}, {0.5, 2}};
    for (const auto& c : cases) {
        const VRect rect{0, 0, 20, 20};
        const std::vector<uint8_t> pixels = Render(rect, c.scale);
        ASSERT_FALSE(pixels.empty());
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // At scale 1, x 5, y 1 is in square column 1 and row 0; the sum is odd, so colour
                // 2 is expected. At x 5, y 5 the sum is 2 and colour 1 returns.
                const bool first = (x / c.square + y / c.square) % 2 == 0;
                ASSERT_EQ(PixelOf(pixels, rect, x, y), Rgb(first ? kRed : kBlue))
                    << "scale " << c.scale << " at " << x << ", " << y;
            }
    }

    // A new colour repaints the squares and the repeat after them.
    DrapescopeColor green{{0, 200, 0, 255}, 0};
    texture->ListenToMessage(msg::kSquareColor2, &green);
    const VRect rect{0, 0, 8, 8};
    EXPECT_EQ(PixelOf(Render(rect, 1.0), rect, 5, 1), Rgb(green));
}

// Which source the stage shows, for the current panel and the display mode, and the
// repeat the repeat stage is told.
TEST_F(TextureView, SourceFollowsThePanelAndTheDisplay)
{
    // Width and height differ so that a tile told with its sides swapped would be noticed.
    const std::string file = WritePng("denim.png", 6, 5, {90, 140, 200});
    CDrapescopePanel& image = AddPanel(1, file, 50);
    // This panel names the same good file, so only its fill mode can keep the texture from being
    // shown. The three panels also have different resolutions, which tells whose value the
    // checkerboard took.
    CDrapescopePanel& colour = AddPanel(2, file, 25);
    CDrapescopePanel& missing = AddPanel(1, (folder / "none.png").string(), 100);
    const struct
    {
        const char* what;
        CDrapescopePanel* panel;
        int32_t display; // 17302, 17303 or 17304
        int32_t source;
        // The checkerboard takes over a panel's resolution only when it is the source shown. That
        // is why the last row expects 100, left by the missing-file panel before it, and not the
        // image panel's own 50.
        double squareResolution;
    } cases[] = {
        {"no panel", nullptr, msg::kFillLow, 0, 72},
        {"an image panel in checkerboard mode", &image, msg::kCheckerboard, 0, 50},
        {"an image panel filled", &image, msg::kFillHigh, 1, 50},
        {"a colour panel filled", &colour, msg::kFillLow, 0, 25},
        {"an image panel whose file is missing", &missing, msg::kFillLow, 0, 100},
        {"the image panel again", &image, msg::kFillLow, 1, 100},
    };
    // The cases share one stage and build on each other, so reordering them changes the expected
    // resolutions.
    for (const auto& c : cases) {
        texture->ListenToMessage(c.display, nullptr);
        texture->ListenToMessage(msg::kCurrentPanel, c.panel);
        EXPECT_EQ(texture->GetActiveIndex(), c.source) << c.what;
        EXPECT_EQ(texture->Square().GetResolution(), c.squareResolution) << c.what;
        const VRapport told = repeater->GetRepeatInfo();
        EXPECT_EQ(told.tileBottom, c.source == 1 ? 5 : 2 * texture->Square().SquarePixels()) << c.what;
        EXPECT_EQ(told.tileRight, c.source == 1 ? 6 : 2 * texture->Square().SquarePixels()) << c.what;
        if (c.source == 1) {
            // The area is 13 wide and 10 high. Its last pixel, x 12, y 9, falls in the third tile
            // across (12 / 6 = 2) and the second down (9 / 5 = 1), so it has colour only if the
            // image is repeated both ways.
            const VRect rect{0, 0, 10, 13};
            const std::vector<uint8_t> pixels = Render(rect, 1.0);
            ASSERT_FALSE(pixels.empty()) << c.what;
            EXPECT_EQ(PixelOf(pixels, rect, 12, 9), (std::array<uint8_t, 3>{90, 140, 200})) << c.what;
        }
    }

    // A texture file deleted while shown: the next change of the panel shows the
    // checkerboard.
    std::filesystem::remove(file);
    // The last case left the image panel current in a fill mode, so only the missing file can
    // bring the checkerboard back.
    texture->ListenToMessage(msg::kPanelChanged, &image);
    EXPECT_EQ(texture->GetActiveIndex(), 0);
    const VRect rect{0, 0, 4, 4};
    EXPECT_EQ(PixelOf(Render(rect, 1.0), rect, 0, 0), Rgb(kRed));
}

TEST_F(TextureView, LayerNameAndIndex)
{
    EXPECT_EQ(texture->GetOutputColorType(), -1);
    EXPECT_EQ(texture->GetSource(0), &texture->Square());
    EXPECT_NE(texture->GetSource(1), nullptr);
    EXPECT_EQ(texture->GetSource(2), nullptr);
    const std::string longest(CPILayerVirtualTexture::kMaxLayerName, 'n');
    const struct
    {
        const char* what;
        std::string name;
        // The capacity does not count the terminating zero: 7 is enough for the seven letters of
        // "Layer 1". With 6 the answer is an empty name, not a shortened one, and the call still
        // returns true.
        int32_t capacity;
        std::string answered;
    } cases[] = {
        {"a name that fits", "Layer 1", 63, "Layer 1"},
        {"exactly the buffer", "Layer 1", 7, "Layer 1"},
        {"a buffer too short", "Layer 1", 6, ""},
        {"the longest name kept", longest, 256, longest},
        {"a longer name is stored empty", longest + "n", 300, ""},
    };
    for (const auto& c : cases) {
        texture->SetLayer(3, c.name.c_str());
        // One extra byte is for the terminator. Filling with 'x' makes sure that an empty answer
        // was really written and is not just a zeroed buffer.
        std::vector<char> text(size_t(c.capacity) + 1, 'x');
        EXPECT_TRUE(texture->GetOutputProfileName(text.data(), c.capacity)) << c.what;
        EXPECT_EQ(std::string(text.data()), c.answered) << c.what;
        // The layer index is kept even when the name was too long to be stored.
        EXPECT_EQ(texture->GetOutputColorType(), 3) << c.what;
    }
}

// The preview buttons' painter draws the chain's view as it stands into its image.
TEST_F(TextureView, ButtonPainterDrawsTheView)
{
    const VRect rect{0, 0, 8, 8};
    // The painter shows what the view already holds, so the view has to be rendered first.
    ASSERT_FALSE(Render(rect, 1.0).empty());
    swaptest::WritingDisplay display;
    CPILayerDrawerSwapGW painter(m_suite, &m_controller, &display);
    LayerPreviewParams params;
    params.chain = chain.get();
    params.output = id;
    params.viewData = &rgb;
    params.mode = 3;
    params.profileName = "";
    params.tileState = &rgb;
    // Mapping the rect onto itself makes image pixels and view pixels the same, so the colours can
    // be checked at plain checkerboard positions.
    painter.SetMapping(rect, rect);
    ASSERT_EQ(painter.RenderAll(rect, rect, rect, true, &params), 0);
    NOffscreen* image = painter.GetFrontImage();
    ASSERT_NE(image, nullptr);
    jovADMImageSuite2 images;
    const uint8_t* base = images.BeginBaseAddressAccess(image);
    const int32_t stride = images.GetByteWidth(image);
    // The image has 4 bytes a pixel with blue first, so the bytes are turned round to compare with
    // Rgb. The lambda may be used only until EndBaseAddressAccess; the checks in between are
    // EXPECT, so a failure does not skip that call.
    const auto shown = [&](int32_t x, int32_t y) {
        const uint8_t* p = base + ptrdiff_t(y) * stride + ptrdiff_t(x) * 4;
        return std::array<uint8_t, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(shown(1, 1), Rgb(kRed));
    EXPECT_EQ(shown(5, 1), Rgb(kBlue));
    EXPECT_EQ(shown(5, 5), Rgb(kRed));
    images.EndBaseAddressAccess(image);

    // A tile-by-tile render has no tiles of its own: it ends at once.
    ASSERT_EQ(painter.BeginRender(rect, rect, rect, true), 0);
    VRect tileSource{}, tileView{};
    bool done = false;
    // The limit of 8 rounds turns a render that never reports done into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 8 && !done; ++i)
        ASSERT_EQ(painter.RenderNextPart(tileSource, tileView, done, &params), 0);
    EXPECT_TRUE(done);
}

} // namespace
