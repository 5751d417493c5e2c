// The painters: the pictures they render, read back from their images, the ruler's
// tick plan, the image kept between renders and the current port while they draw.
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/ColorDrawing.h"
#include "framework/cms/CurrentPort.h"
#include "framework/layout/CPICheckViewContainerDrawerGW.h"
#include "framework/layout/CPIGridDrawerGW.h"
#include "framework/layout/CPIHistogramDrawerGW.h"
#include "framework/layout/CPIRuleHDrawerGW.h"
#include "framework/layout/CPIRuleVDrawerGW.h"
#include "framework/layout/PainterParams.h"
#include "framework/layout/RulerTicks.h"
#include "framework/layout/tests/PainterPixels.h"
#include "framework/separation/CListMarked.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr _t_ADMRGBColor kBackground{0x2000, 0x3000, 0x4000}; // dark: white labels
constexpr _t_ADMRGBColor kLine{0xFF00, 0, 0};

// Entries of a checkable list: their marks are the kinds the painters ask for.
struct Entry : CMarker
{
    explicit Entry(int32_t marks) { SetMarks(marks); }
    ~Entry() = default;
};

class EntryStore
{
public:
    explicit EntryStore(std::vector<int32_t> marks) : m_list(&m_controller, sizeof(void*)), m_marked(&m_list)
    {
        for (int32_t m : marks)
            m_entries.push_back(std::make_unique<Entry>(m));
        for (auto& e : m_entries) {
            void* pointer = e.get();
            m_list.AddItems(&pointer, 1);
        }
    }
    CListMarked* Store() { return &m_marked; }

private:
    CNewDataController m_controller;
    std::vector<std::unique_ptr<Entry>> m_entries;
    CList m_list;
    CListMarked m_marked;
};

TEST(HistogramPainter, BarsScaleAndSampling)
{
    HistogramPainterParams p;
    p.lineColour = kLine;
    p.backgroundColour = kBackground;
    std::array<double, 256> values{};
    p.values = values.data();
    CPIHistogramDrawerGW painter;
    const VRect square{0, 0, 64, 256};

    // All zeros: every bar is 0, only the background.
    ASSERT_EQ(painter.Render(square, &p, nullptr), 0);
    for (int32_t h = 0; h < 256; h += 5)
        for (int32_t v = 0; v < 64; v += 7)
            ASSERT_TRUE(Is(painter.GetOffscreen(), h, v, kBackground)) << h << "," << v;

    // One dominant level reaches the top; the others stand a pixel high.
    values.fill(1);
    values[10] = 1000;
    ASSERT_EQ(painter.Render(square, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 10, 0, kLine));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 11, 0, kBackground));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 11, 62, kLine));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 11, 61, kBackground));

    // 128 columns take every second level: with the odd levels alone filled, nothing.
    for (size_t i = 0; i < 256; ++i)
        values[i] = i % 2 ? 50 : 0;
    ASSERT_EQ(painter.Render(VRect{0, 0, 64, 128}, &p, nullptr), 0);
    for (int32_t h = 0; h < 128; ++h)
        ASSERT_TRUE(Is(painter.GetOffscreen(), h, 62, kBackground)) << h;
    ASSERT_EQ(painter.Render(square, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 1, 62, kLine));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 0, 62, kBackground));
}

TEST(HistogramPainter, LevelsBeyondTheCountTableAndNoNumbers)
{
    // A rectangle taller than 256 pixels with large values and negative ones would
    // count past the table's ends; a value that is no number is skipped.
    std::array<double, 256> values{};
    values.fill(3);
    values[0] = 1e9;
    values[1] = -1e9;
    values[2] = std::nan("");
    HistogramPainterParams p{values.data(), kLine, kBackground};
    CPIHistogramDrawerGW painter;
    ASSERT_EQ(painter.Render(VRect{0, 0, 600, 256}, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 0, 0, kLine));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 2, 598, kBackground));
    // No values, or no height: the background alone (and no division by the height).
    p.values = nullptr;
    ASSERT_EQ(painter.Render(VRect{0, 0, 8, 8}, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 4, 4, kBackground));
}

TEST(GridPainter, DottedLinesMatchTheReference)
{
    const double fractions[] = {0.25, 0.5, 0.75};
    GridPainterParams p{3, fractions, 3, fractions, kLine, kBackground};
    CPIGridDrawerGW painter;
    ASSERT_EQ(painter.Render(VRect{0, 0, 100, 100}, &p, nullptr), 0);
    const auto onLine = [](int32_t x) { return x == 24 || x == 49 || x == 74; };
    for (int32_t v = 0; v < 100; ++v)
        for (int32_t h = 0; h < 100; ++h) {
            const bool dot = (onLine(v) && h % 2 == 1) || (onLine(h) && v % 2 == 1);
            ASSERT_TRUE(Is(painter.GetOffscreen(), h, v, dot ? kLine : kBackground)) << h << "," << v;
        }
    // No positions at all: the background.
    GridPainterParams none{0, nullptr, 0, nullptr, kLine, kBackground};
    ASSERT_EQ(painter.Render(VRect{0, 0, 100, 100}, &none, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 1, 24, kBackground));
}

RulerPainterParams PixelRuler(int32_t offset)
{
    RulerPainterParams p;
    p.resolution = 72;
    p.unit = 0;
    p.zoom = 1;
    p.offset = offset;
    p.labelStep = 10;
    p.labelSpacing = 10;
    p.minorStep = 2;
    p.minorSpacing = 2;
    p.longTickValue = 4;
    p.tickColour = kLine;
    p.backgroundColour = kBackground;
    return p;
}

TEST(RulerPainter, TicksAndLabelsFollowTheScrollPosition)
{
    // Scrolled to -15: the tick left of the first pixel stands for -20 and is labelled
    // 20, the next one (at 5, value -10) 10.
    RulerTicks ticks = PlanRulerTicks(PixelRuler(-15), 30);
    ASSERT_GE(ticks.majors.size(), 3u);
    EXPECT_EQ(ticks.majors[0].position, -5);
    EXPECT_EQ(ticks.majors[0].label, -20);
    EXPECT_EQ(ticks.majors[1].position, 5);
    EXPECT_EQ(ticks.majors[1].label, -10);
    EXPECT_EQ(FormatRulerLabel(ticks.majors[0].label), "20");
    EXPECT_EQ(FormatRulerLabel(-10), "10");
    // Not scrolled: ticks at 0, 10, 20 labelled 0, 10, 20; the second minor tick (value
    // 4) is the long one, and the count starts again after it.
    ticks = PlanRulerTicks(PixelRuler(0), 30);
    ASSERT_EQ(ticks.majors.size(), 3u);
    EXPECT_EQ(ticks.majors[2].position, 20);
    EXPECT_EQ(ticks.majors[2].label, 20);
    std::vector<bool> longs;
    for (const auto& m : ticks.minors)
        if (m.major == 0)
            longs.push_back(m.isLong);
    EXPECT_EQ(longs, (std::vector<bool>{false, true, false, true}));
    // A fractional minor step never meets the long value exactly.
    RulerPainterParams fractional = PixelRuler(0);
    fractional.minorStep = 0.1;
    fractional.longTickValue = 0.3;
    for (const auto& m : PlanRulerTicks(fractional, 30).minors)
        EXPECT_FALSE(m.isLong);
}

TEST(RulerPainter, SpacingsThatCannotAdvanceGiveTheBackgroundOnly)
{
    struct Case
    {
        const char* what;
        void (*change)(RulerPainterParams&);
    };
    const Case cases[] = {
        {"label spacing 0", [](RulerPainterParams& p) { p.labelSpacing = 0; }},
        {"label spacing negative", [](RulerPainterParams& p) { p.labelSpacing = -3; }},
        {"minor spacing 0", [](RulerPainterParams& p) { p.minorSpacing = 0; }},
        // A resolution far below one pixel per inch: ticks closer than a pixel.
        {"label spacing below a pixel",
         [](RulerPainterParams& p) { p.labelSpacing = p.minorSpacing = 0.001; }},
        {"minor spacing below a pixel", [](RulerPainterParams& p) { p.minorSpacing = 0.001; }},
        {"label step below 1", [](RulerPainterParams& p) { p.labelStep = 0.99; }},
        {"zoom 0", [](RulerPainterParams& p) { p.zoom = 0; }},
    };
    for (const Case& c : cases) {
        RulerPainterParams p = PixelRuler(-7);
        c.change(p);
        EXPECT_TRUE(PlanRulerTicks(p, 40).majors.empty()) << c.what;
        CPIRuleHDrawerGW ruler;
        ASSERT_EQ(ruler.Render(VRect{0, 0, 16, 40}, &p, nullptr), 0) << c.what;
        for (int32_t h = 0; h < 40; ++h)
            ASSERT_TRUE(Is(ruler.GetOffscreen(), h, 15, kBackground)) << c.what << " " << h;
    }
    // The last accepted label step.
    RulerPainterParams p = PixelRuler(0);
    p.labelStep = 1;
    EXPECT_FALSE(PlanRulerTicks(p, 40).majors.empty());
}

TEST(RulerPainter, TicksAreDrawnAcrossEitherAxis)
{
    const RulerPainterParams p = PixelRuler(0);
    CPIRuleHDrawerGW horizontal;
    ASSERT_EQ(horizontal.Render(VRect{0, 0, 16, 30}, &p, nullptr), 0);
    NOffscreen* h = horizontal.GetOffscreen();
    EXPECT_TRUE(Is(h, 10, 8, kLine));  // major tick, full height
    EXPECT_TRUE(Is(h, 12, 15, kLine)); // short minor tick
    EXPECT_TRUE(Is(h, 12, 12, kBackground));
    EXPECT_TRUE(Is(h, 14, 11, kLine)); // long minor tick
    EXPECT_TRUE(Is(h, 14, 10, kBackground));
    CPIRuleVDrawerGW vertical;
    ASSERT_EQ(vertical.Render(VRect{0, 0, 30, 16}, &p, nullptr), 0);
    NOffscreen* v = vertical.GetOffscreen();
    EXPECT_TRUE(Is(v, 0, 10, kLine));
    EXPECT_TRUE(Is(v, 15, 12, kLine));
    EXPECT_TRUE(Is(v, 12, 12, kBackground));
    EXPECT_TRUE(Is(v, 11, 14, kLine));
}

TEST(PainterBase, ImageIsKeptForOneSizeAndCopiedOut)
{
    const double fractions[] = {0.5};
    GridPainterParams p{1, fractions, 1, fractions, kLine, kBackground};
    CPIGridDrawerGW painter;
    NOffscreen target(20, 20);
    NDrawer* drawer = target.GetDrawer();
    // Before any render: nothing is drawn and the answer is 0.
    EXPECT_EQ(painter.GetOffscreen(), nullptr);
    EXPECT_EQ(painter.DrawToPort(0, 0, drawer), 0);
    EXPECT_EQ(Pixel(&target, 5, 4), (std::array<int, 4>{0, 0, 0, 0}));

    ASSERT_EQ(painter.Render(VRect{0, 0, 10, 10}, &p, nullptr), 0);
    NOffscreen* first = painter.GetOffscreen();
    ASSERT_EQ(painter.Render(VRect{0, 0, 10, 10}, &p, nullptr), 0);
    EXPECT_EQ(painter.GetOffscreen(), first);
    ASSERT_EQ(painter.Render(VRect{0, 0, 12, 14}, &p, nullptr), 0);
    EXPECT_EQ(painter.GetOffscreen()->GetWidth(), 14);
    EXPECT_EQ(painter.GetOffscreen()->GetHeight(), 12);

    ASSERT_EQ(painter.Render(VRect{0, 0, 10, 10}, &p, nullptr), 0);
    EXPECT_EQ(painter.DrawToPort(3, 2, drawer), 0);
    EXPECT_TRUE(Is(&target, 3 + 1, 2 + 4, kLine)); // the dot at (1, 4) of the image
    EXPECT_TRUE(Is(&target, 3, 2, kBackground));
    EXPECT_EQ(Pixel(&target, 2, 2)[3], 0);
    target.ReleaseDrawer(drawer);
}

// Paints a swatch through the global drawer, which names no context of its own.
class SwatchPainter : public CPIGridDrawerGW
{
public:
    cairo_t* portWhileDrawing = nullptr;
    cairo_t* drawerPort = nullptr;

protected:
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override
    {
        const int16_t result = CPIGridDrawerGW::DrawContent(rect, drawer, params);
        portWhileDrawing = GetCurrentPort();
        drawerPort = drawer->GetHDC();
        StDrawRGBColor(NRGBColor{0xFFFF, 0, 0}, Rect16{0, 0, 2, 2}, nullptr, nullptr);
        return result;
    }
};

std::vector<void*> g_displayed;

PSErr RecordDisplay(const PSPixelMap*, const VRect*, int32_t, int32_t, void* context)
{
    g_displayed.push_back(context);
    return 0;
}

TEST(CurrentPort, HeldWhileAPainterDrawsAndPutBackAfter)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* outer = cairo_create(surface);
    SetCurrentPort(outer);
    CNewDataController controller;
    g_displayed.clear();
    {
        CPSCMMDraw global(&RecordDisplay, &controller, nullptr, true);
        GridPainterParams p{0, nullptr, 0, nullptr, kLine, kBackground};
        SwatchPainter painter;
        ASSERT_EQ(painter.Render(VRect{0, 0, 4, 4}, &p, nullptr), 0);
        ASSERT_NE(painter.drawerPort, nullptr);
        EXPECT_EQ(painter.portWhileDrawing, painter.drawerPort);
        // The global drawer painted into the painter's context.
        ASSERT_EQ(g_displayed.size(), 1u);
        EXPECT_EQ(g_displayed[0], painter.drawerPort);
        // After the render the port is the caller's again, not the released one.
        EXPECT_EQ(GetCurrentPort(), outer);
    }
    SetCurrentPort(nullptr);
    cairo_destroy(outer);
    cairo_surface_destroy(surface);
}

class CheckColumnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        m_folder = fs::temp_directory_path() / ("painters-checks-" + std::to_string(::getpid()));
        fs::create_directories(m_folder / "Painters.pkg" / "images");
        // A handler added here is removed again: a host started by another test of the
        // program may have ended wx's own clean-up already.
        m_addedPng = !wxImage::FindHandler(wxBITMAP_TYPE_PNG);
        if (m_addedPng)
            wxImage::AddHandler(new wxPNGHandler);
        // Two solid pictures: unchecked blue, checked green.
        const std::pair<int, std::array<unsigned char, 3>> pictures[] = {{300, {0, 0, 0xFF}},
                                                                         {301, {0, 0xFF, 0}}};
        for (const auto& [id, rgb] : pictures) {
            wxImage picture(4, 4);
            picture.SetRGB(wxRect(0, 0, 4, 4), rgb[0], rgb[1], rgb[2]);
            ASSERT_TRUE(picture.SaveFile(
                wxString((m_folder / "Painters.pkg" / "images" / (std::to_string(id) + ".png")).string()),
                wxBITMAP_TYPE_PNG));
        }
        SPPlatformFileSpecification spec{};
        std::strncpy(spec.path, (m_folder / "Painters.8li").string().c_str(), sizeof spec.path - 1);
        jovADMBasicSuite4::m_pluginFileSpec[Plugin()] = spec;
    }
    void TearDown() override
    {
        jovADMBasicSuite4::m_pluginFileSpec.erase(Plugin());
        std::filesystem::remove_all(m_folder);
        if (m_addedPng)
            wxImage::RemoveHandler(wxImage::FindHandler(wxBITMAP_TYPE_PNG)->GetName());
    }
    static SPPlugin* Plugin() { return reinterpret_cast<SPPlugin*>(0x8612); }
    std::filesystem::path m_folder;
    bool m_addedPng = false;
};

constexpr _t_ADMRGBColor kSelected{0x8000, 0x8000, 0};
constexpr _t_ADMRGBColor kUnselected{0x4000, 0x4000, 0x4000};
constexpr _t_ADMRGBColor kSeparator{0xFF00, 0xFF00, 0xFF00};
constexpr _t_ADMRGBColor kBlue{0, 0, 0xFF00};
constexpr _t_ADMRGBColor kGreen{0, 0xFF00, 0};

TEST_F(CheckColumnTest, CellsShowSelectionCheckAndSeparators)
{
    // Entries: plain, checked, selected, selected and checked.
    EntryStore store({0, 2, 1, 3});
    CPICheckViewContainerDrawerGW painter(300, &kSeparator, &kUnselected, &kSelected);
    CheckColumnPainterParams p{Plugin(), store.Store(), 10, 8, 0, 2, 1.0};
    // Cells of 10 × 10; five rows, the last beyond the entries.
    ASSERT_EQ(painter.Render(VRect{0, 0, 50, 10}, &p, nullptr), 0);
    NOffscreen* image = painter.GetOffscreen();
    EXPECT_TRUE(Is(image, 0, 0, kBlue));
    EXPECT_TRUE(Is(image, 5, 5, kUnselected));
    EXPECT_TRUE(Is(image, 0, 10, kGreen));
    EXPECT_TRUE(Is(image, 5, 25, kSelected));
    EXPECT_TRUE(Is(image, 0, 20, kBlue));
    EXPECT_TRUE(Is(image, 0, 30, kGreen));
    EXPECT_TRUE(Is(image, 5, 39, kSeparator)); // the separator under the fourth cell
    EXPECT_TRUE(Is(image, 5, 9, kSeparator));
    EXPECT_EQ(Pixel(image, 5, 45)[3], 0); // no entry: left as cleared

    // Gaps of 0: no separators.
    CheckColumnPainterParams noGaps{Plugin(), store.Store(), 10, 10, 0, 0, 1.0};
    ASSERT_EQ(painter.Render(VRect{0, 0, 50, 10}, &noGaps, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 5, 9, kUnselected));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 5, 39, kSelected));

    // Scrolled by half a cell: the first entry's lower half, then the second entry.
    ASSERT_EQ(painter.Render(VRect{5, 0, 25, 10}, &p, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 5, 4, kSeparator));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 5, 3, kUnselected));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 0, 6, kGreen));
    EXPECT_TRUE(Is(painter.GetOffscreen(), 5, 8, kUnselected));
}

TEST_F(CheckColumnTest, CellsOfNoSizeDrawNothing)
{
    EntryStore store({1, 1});
    CPICheckViewContainerDrawerGW painter(300, nullptr, nullptr, nullptr);
    CheckColumnPainterParams p{Plugin(), store.Store(), 0, 8, 0, 0, 1.0};
    ASSERT_EQ(painter.Render(VRect{0, 0, 20, 10}, &p, &kBackground), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 5, 5, kBackground));
    // The default selection fill is black: the dialog manager has no highlight colour.
    CheckColumnPainterParams sized{nullptr, store.Store(), 10, 10, 0, 0, 1.0};
    ASSERT_EQ(painter.Render(VRect{0, 0, 20, 10}, &sized, nullptr), 0);
    EXPECT_TRUE(Is(painter.GetOffscreen(), 5, 5, (_t_ADMRGBColor{0, 0, 0})));
}

} // namespace
