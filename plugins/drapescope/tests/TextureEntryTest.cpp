// Image-filled panels take their texture from the shared list of image files: small PNG
// files written here are read whole, with their mode, transparency and repeat tile, and a
// panel whose file is missing, deleted mid-run or not given a list stays undrawn.

#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/ports/tests/PortTestSupport.h"
#include "framework/host/stages/SharedLists.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/tests/SolidPng.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Runs panels through PrepareDrapescopeEntry and checks the entry it fills: ready says whether
// there is something to draw, params what the filter would be given. The fixture starts the
// extensions, makes a folder of its own and sets up the context except for its texture source. A
// test writes a file, adds a panel that names it, points context.textures at a local
// DrapescopeTextures and calls Prepare. That local has to be in scope for as long as Prepare uses
// the context.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

class TextureEntries : public tvrk::porttest::HostPortsFixture
{
protected:
    // The model is given the controller's address, so controller must stay declared before model:
    // members are built in declaration order and destroyed in reverse.
    TextureEntries() : model(&controller, 200, 100, 100.0) {}
    void SetUp() override
    {
        HostPortsFixture::SetUp();
        ASSERT_EQ(tvrk::extensions::StartExtensions(m_suite, &controller, 30000), 0);
        // The process id in the name keeps test programs that run at the same time from deleting
        // each other's files.
        folder = std::filesystem::temp_directory_path() / ("drapetex-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        context.displayMode = 2;
        context.documentMode = 3;
        context.channelNames = &channels;
    }
    void TearDown() override
    {
        tvrk::extensions::StopExtensions();
        std::filesystem::remove_all(folder);
        HostPortsFixture::TearDown();
    }
    // A width x height PNG of one colour (bands bytes per pixel).
    std::string WritePng(const std::string& name, int width, int height, std::vector<uint8_t> pixel)
    {
        const std::string path = (folder / name).string();
        drapescope::test::WriteSolidPng(path, width, height, pixel);
        return path;
    }
    CDrapescopePanel& AddImagePanel(const std::string& path)
    {
        // VRect is ordered top, left, bottom, right, so this panel covers rows 10 to 50 and
        // columns 10 to 90 of the 200 x 100 photograph.
        CDrapescopePanel* panel = model.AddPanelWithRect(VRect{10, 10, 50, 90});
        panel->SetTexturePath(path.c_str());
        panel->SetFillMode(1);
        panel->SetTextureResolution(100, false);
        panel->SetShadowsName("ShadowsNone");
        panel->SetShadowsIndex(-2);
        return *panel;
    }
    static bool Prepare(DrapescopeEntry& entry, const CDrapescopePanel& panel,
                        const DrapescopeEntryContext& c)
    {
        // Starting from a blank entry matters because a test may reuse one: a ready flag left from
        // an earlier call could otherwise hide a texture that is now gone. The result and
        // entry.ready are separate answers, since an undrawn panel still returns true.
        entry = DrapescopeEntry{};
        entry.panel = &panel;
        entry.fillMode = panel.GetFillMode();
        return PrepareDrapescopeEntry(entry, panel, c);
    }
    static uint8_t At(const TImageRect& rect, int plane, int x, int y)
    {
        // Each coordinate is multiplied by its own step, so the same lookup serves interleaved and
        // planar images.
        return rect.Data[size_t(plane) * size_t(rect.PlaneStep) + size_t(y) * size_t(rect.RowStep) +
                         size_t(x) * size_t(rect.ColumnStep)];
    }

    CNewDataController controller;
    CDrapescopeData model;
    std::vector<std::string> channels = {"Red", "Green", "Blue"};
    DrapescopeEntryContext context;
    std::filesystem::path folder;
};

TEST_F(TextureEntries, PngTexturesAreReadWithModeTransparencyAndTile)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> pixel;
        int16_t mode;
        int16_t alphaPlane;
    };
    // The number of bytes in pixel decides the expected result: three give mode 3, a fourth adds
    // transparency as plane 3 after the colours, and one gives mode 1. An alphaPlane of -1 means
    // no transparency.
    const Case cases[] = {
        {"RGB", {10, 200, 30}, 3, -1},
        {"RGB with transparency", {10, 200, 30, 128}, 3, 3},
        {"grey", {77}, 1, -1},
    };
    DrapescopeTextures textures(GetSharedFileList(), m_suite, &controller);
    context.textures = &textures;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case (t0.png, t1.png, t2.png) keeps the shared file list from
        // answering with the image of an earlier case.
        const std::string path = WritePng("t" + std::to_string(n++) + ".png", 6, 4, c.pixel);
        CDrapescopePanel& panel = AddImagePanel(path);
        // Drawing at twice the size means stepping through the texture at half speed, hence the
        // textureScale of 0.5 expected below.
        panel.SetScale(2.0);
        DrapescopeEntry entry;
        ASSERT_TRUE(Prepare(entry, panel, context));
        ASSERT_TRUE(entry.ready);
        const DrapescopeFilterParams& p = entry.params;
        ASSERT_NE(p.texture, nullptr);
        EXPECT_EQ(p.textureMode, c.mode);
        EXPECT_EQ(p.alphaPlane, c.alphaPlane);
        EXPECT_DOUBLE_EQ(p.textureScale, 0.5);
        EXPECT_EQ(p.texture->Bounds.right, 6);
        EXPECT_EQ(p.texture->Bounds.bottom, 4);
        // Without a repeat of its own the whole image is the tile.
        EXPECT_EQ(p.repeat.right, 6);
        EXPECT_EQ(p.repeat.bottom, 4);
        // Column 5, row 3 is the last pixel of the 6 x 4 image, so a file read only in part would
        // show here.
        for (size_t k = 0; k < c.pixel.size(); ++k)
            EXPECT_EQ(At(*p.texture, int(k), 5, 3), c.pixel[k]) << "plane " << k;
        if (c.mode == 3 && c.alphaPlane < 0) {
            // Draped over a white photograph, the opaque texture shows as it is inside
            // the panel and nothing changes outside it.
            std::vector<uint8_t> white(200 * 100 * 3, 255), drawn = white;
            TImageRect source{}, destination{};
            // The pairs hold pointers, so the loop fills source and destination themselves. Both
            // are interleaved: 3 bytes a pixel, 200 pixels or 600 bytes a row, and planes one byte
            // apart.
            for (auto [rect, bytes] : {std::pair{&source, &white}, std::pair{&destination, &drawn}}) {
                rect->Bounds = VRect{0, 0, 100, 200};
                rect->LastChannel = 2;
                rect->ColumnStep = 3;
                rect->RowStep = 600;
                rect->PlaneStep = 1;
                rect->Data = bytes->data();
            }
            CDrapescopeFilter filter;
            filter.SetParameters(&entry.params);
            const VRect area = destination.Bounds;
            ASSERT_EQ(filter.FilterTile(&source, &destination, &area, &area), 0);
            // Row 30, column 50 is the middle of the panel, at byte (6000 + 50) * 3 = 18150. Row
            // 80, column 150 lies below and to the right of it, at byte 48450.
            const size_t inside = (30 * 200 + 50) * 3, outside = (80 * 200 + 150) * 3;
            EXPECT_EQ(std::vector<uint8_t>(drawn.begin() + long(inside), drawn.begin() + long(inside) + 3),
                      c.pixel);
            EXPECT_EQ(drawn[outside], 255);
        }
    }
}

TEST_F(TextureEntries, PanelsWithoutATextureToHandStayUndrawn)
{
    const std::string path = WritePng("gone.png", 4, 4, {1, 2, 3});
    CDrapescopePanel& panel = AddImagePanel(path);
    DrapescopeEntry entry;

    // No list given: no texture, no error.
    ASSERT_TRUE(Prepare(entry, panel, context));
    EXPECT_FALSE(entry.ready);

    DrapescopeTextures textures(GetSharedFileList(), m_suite, &controller);
    context.textures = &textures;
    ASSERT_TRUE(Prepare(entry, panel, context));
    // The entry must be ready once before the file is removed, or the check after the removal
    // would prove nothing.
    EXPECT_TRUE(entry.ready);

    // The file deleted mid-run: the panel is left undrawn from the next pull on.
    std::filesystem::remove(path);
    ASSERT_TRUE(Prepare(entry, panel, context));
    EXPECT_FALSE(entry.ready);

    CDrapescopePanel& missing = AddImagePanel((folder / "never.png").string());
    ASSERT_TRUE(Prepare(entry, missing, context));
    EXPECT_FALSE(entry.ready);

    // A file that is no image.
    const std::string text = (folder / "text.png").string();
    FILE* f = fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The file exists and opens, so unlike never.png it can only fail when its content is read as
    // an image. It is closed before Prepare so that the text has reached the disk.
    fputs("not an image", f);
    fclose(f);
    CDrapescopePanel& broken = AddImagePanel(text);
    ASSERT_TRUE(Prepare(entry, broken, context));
    EXPECT_FALSE(entry.ready);
}

} // namespace
