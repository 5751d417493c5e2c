/*
 * Prints small generated pages into a fresh folder and reads them back with other libraries:
 * libvips rasterises the PDFs and libpng decodes the PNGs. TestPage supplies the pixels and later
 * the expected values, so position, colour and physical size are compared with the source. Other
 * tests look at the folder itself: which number a page takes, what planted links and files still
 * hold, and what is left after a failed print. libvips must be started before a PDF is rasterised,
 * which the fixture does once for its suite.
 */
#include "platform/print/PrintPage.h"

#include "platform/base/PrivateTemp.h"

#include <gtest/gtest.h>
#include <png.h>
#include <vips/vips.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tvrk::print {
namespace {

namespace fs = std::filesystem;

// An RGB page with gradients and hard edges, its rows padded past their pixels.
struct TestPage
{
    // Members are initialised in the order they are declared, so rowBytes has to stay ahead of
    // pixels, which is sized from it. A page 300 wide has rows 905 bytes apart with 900 bytes of
    // pixels; a writer that ignored rowBytes would shear the image.
    TestPage(int32_t w, int32_t h)
        : width(w), height(h), rowBytes(size_t(w) * 3 + 5), pixels(rowBytes * size_t(h))
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = &pixels[size_t(y) * rowBytes + size_t(x) * 3];
                p[0] = uint8_t(x * 255 / w);
                p[1] = uint8_t(y * 255 / h);
                // Squares of 16 x 16 pixels give the hard edges, on which a shift by one pixel
                // shows clearly.
                p[2] = ((x / 16 + y / 16) % 2) ? 230 : 20;
            }
    }
    // The result only points into this page's vector, so the TestPage must outlive it and not be
    // resized.
    PageImage Image() const { return {width, height, rowBytes, pixels.data()}; }
    const uint8_t* At(int32_t x, int32_t y) const { return &pixels[size_t(y) * rowBytes + size_t(x) * 3]; }
    int32_t width, height;
    size_t rowBytes;
    std::vector<uint8_t> pixels;
};

class Printing : public testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("tvrk_print_tests"), 0); }
    void SetUp() override { m_dir = base::PrivateTemp::MakeUniqueFolder("print-"); }
    void TearDown() override { base::PrivateTemp::RemoveTree(m_dir); }

    // Lists every entry, names with a leading dot included, so a temporary file left behind would
    // show up as well.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.insert(e.path().filename().string());
        return names;
    }

    // The PDF's first page rasterised at dpi (RGB, 8 bits).
    static VipsImage* Rasterise(const std::string& path, double dpi)
    {
        // The caller owns the image and must unref it. On failure the libvips error goes into the
        // test's report, the error buffer is cleared for later calls, and null is returned.
        VipsImage* page = nullptr;
        if (vips_pdfload(path.c_str(), &page, "dpi", dpi, nullptr) != 0) {
            ADD_FAILURE() << vips_error_buffer();
            vips_error_clear();
            return nullptr;
        }
        return page;
    }

    static std::vector<uint8_t> Pixels(VipsImage* image)
    {
        size_t size = 0;
        // libvips allocates this block, so it goes back through g_free once the bytes are copied.
        // The result has as many bytes per pixel as the image has bands.
        void* memory = vips_image_write_to_memory(image, &size);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(memory), static_cast<uint8_t*>(memory) + size);
        g_free(memory);
        return bytes;
    }

    std::string m_dir;
};

TEST_F(Printing, APdfPageHasTheSizeOfTheImageAtItsResolutionAndScale)
{
    const TestPage page(300, 150);
    struct Case
    {
        double scale;
        int width72, height72;
    };
    // For scale 50, 300 pixels at 150 ppi are 2 inches or 144 points, halved to 72; the height of
    // 150 pixels gives 36 in the same way.
    for (const Case c : {Case{100, 144, 72}, Case{50, 72, 36}, Case{200, 288, 144}}) {
        const std::string path =
            PrintPage::Write(page.Image(), {150.0, c.scale}, m_dir, "page.psd", PageFormat::Pdf);
        // At 72 dpi one point becomes one pixel, so the raster's size is the page size in points.
        VipsImage* at72 = Rasterise(path, 72.0);
        ASSERT_TRUE(at72);
        EXPECT_EQ(vips_image_get_width(at72), c.width72) << c.scale;
        EXPECT_EQ(vips_image_get_height(at72), c.height72) << c.scale;
        g_object_unref(at72);
    }
}

TEST_F(Printing, APdfPageRasterisedAtItsResolutionGivesBackItsPixels)
{
    const TestPage page(300, 150);
    const std::string path = PrintPage::Write(page.Image(), {150.0, 100.0}, m_dir, "page", PageFormat::Pdf);
    // Rasterised at the image's own resolution, each raster pixel covers exactly one image pixel,
    // so the two can be compared directly without resampling.
    VipsImage* image = Rasterise(path, 150.0);
    ASSERT_TRUE(image);
    ASSERT_EQ(vips_image_get_width(image), 300);
    ASSERT_EQ(vips_image_get_height(image), 150);
    // The raster may have a fourth band for alpha, so pixels are stepped over by the band count
    // and only the first three are compared.
    const int bands = vips_image_get_bands(image);
    const std::vector<uint8_t> got = Pixels(image);
    g_object_unref(image);
    int worst = 0;
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(
                    worst, std::abs(int(got[(size_t(y) * 300 + size_t(x)) * size_t(bands) + size_t(c)]) -
                                    int(page.At(x, y)[c])));
    // The image is embedded without loss; a difference of 2 per channel is left for the
    // rasteriser's rounding.
    EXPECT_LE(worst, 2);
}

TEST_F(Printing, APdfImageAtAPositionStartsThere)
{
    const TestPage page(120, 80);
    // Not centred, 30 pixels in and 20 down. At 72 ppi and scale 100 an image pixel is one point,
    // so positions on the page and in the raster at 72 dpi are the same numbers.
    PageSetup setup{72.0, 100.0, false, 30.0, 20.0};
    const std::string path = PrintPage::Write(page.Image(), setup, m_dir, "page", PageFormat::Pdf);
    VipsImage* image = Rasterise(path, 72.0);
    ASSERT_TRUE(image);
    ASSERT_EQ(vips_image_get_width(image), 120);
    const int bands = vips_image_get_bands(image);
    const std::vector<uint8_t> got = Pixels(image);
    g_object_unref(image);
    auto pixel = [&](int32_t x, int32_t y) { return &got[(size_t(y) * 120 + size_t(x)) * size_t(bands)]; };
    // The page's corner is paper; the image's corner lies at the position.
    EXPECT_GE(pixel(5, 5)[0], 250);
    EXPECT_GE(pixel(5, 5)[2], 250);
    // The first point lies 10 pixels inside the image, away from its edge. The page stays 120 x
    // 80, so the shifted image runs off it: the last page pixel (119, 79) shows image pixel (119 -
    // 30, 79 - 20) = (89, 59).
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pixel(30 + 10, 20 + 10)[c], page.At(10, 10)[c], 2) << c;
        EXPECT_NEAR(pixel(119, 79)[c], page.At(89, 59)[c], 2) << c;
    }
}

// The pHYs of a PNG and its rows, through libpng.
struct PngRead
{
    uint32_t xPerMetre = 0, yPerMetre = 0;
    // libpng leaves the values alone when a file has no pHYs, so -1 stays and matches no libpng
    // unit.
    int unit = -1;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rows;
};

// Reads an open PNG into r; false when libpng gave up. libpng's errors jump back to the
// setjmp here, so this frame keeps nothing that changes after it (the file is closed by
// the caller, on one road for both outcomes).
bool ReadPngFrom(FILE* f, PngRead& r)
{
    // With no error handlers given, libpng uses its own, which jumps to the setjmp below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    // Reads the header and the chunks ahead of the pixels; the getters below have nothing to
    // answer from before this.
    png_read_info(png, info);
    png_get_pHYs(png, info, &r.xPerMetre, &r.yPerMetre, &r.unit);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    // Rows are packed without padding, three bytes a pixel, which fits the 8-bit RGB expected just
    // above.
    r.rows.resize(size_t(r.width) * 3 * r.height);
    for (uint32_t y = 0; y < r.height; ++y)
        png_read_row(png, r.rows.data() + size_t(y) * r.width * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A file that cannot be opened or decoded gives an empty PngRead with unit -1 and no size, so the
// caller's checks fail instead of comparing half-read rows.
PngRead ReadPng(const std::string& path)
{
    PngRead r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return r;
    const bool read = ReadPngFrom(f, r);
    std::fclose(f);
    return read ? r : PngRead{};
}

TEST_F(Printing, APngPageCarriesThePixelsAndThePrintedSize)
{
    const TestPage page(300, 150);
    struct Case
    {
        // The density is resolution / 0.0254 / (scale / 100), rounded to a whole number: 72 ppi
        // gives 2834.6, stored as 2835, and 150 ppi at scale 50 gives 11811.
        double resolution, scale;
        uint32_t perMetre;
    };
    // 150 ppi is 5905.5 pixels per metre; scale 50 prints them twice as dense.
    for (const Case c : {Case{150, 100, 5906}, Case{150, 50, 11811}, Case{72, 100, 2835}}) {
        const std::string path =
            PrintPage::Write(page.Image(), {c.resolution, c.scale}, m_dir, "page", PageFormat::Png);
        const PngRead r = ReadPng(path);
        EXPECT_EQ(r.unit, PNG_RESOLUTION_METER);
        EXPECT_EQ(r.xPerMetre, c.perMetre);
        EXPECT_EQ(r.yPerMetre, c.perMetre);
        ASSERT_EQ(r.width, 300u);
        ASSERT_EQ(r.height, 150u);
        // Compared row by row, since the source rows are 905 bytes apart and the decoded ones 900.
        for (int32_t y = 0; y < 150; ++y)
            ASSERT_EQ(std::memcmp(&r.rows[size_t(y) * 900], page.At(0, y), 900), 0) << y;
    }
}

TEST_F(Printing, PagesAreNumberedAndNeverWrittenThroughWhatIsThere)
{
    const TestPage page(8, 8);
    EXPECT_EQ(PrintPage::Write(page.Image(), {}, m_dir, "motif.psd", PageFormat::Pdf),
              m_dir + "/motif-print-001.pdf");
    EXPECT_EQ(PrintPage::Write(page.Image(), {}, m_dir, "motif.psd", PageFormat::Pdf),
              m_dir + "/motif-print-002.pdf");
    // Numbers are counted per format.
    EXPECT_EQ(PrintPage::Write(page.Image(), {}, m_dir, "motif.psd", PageFormat::Png),
              m_dir + "/motif-print-001.png");

    // A link planted at the first free number is skipped; its target keeps its bytes.
    const std::string target = m_dir + "/target.txt";
    std::ofstream(target) << "keep";
    // One link has a target and the next dangles. The dangling one matters because an ordinary
    // creating open would follow it and make the file it names. Both numbers count as taken, so
    // the page gets 003.
    fs::create_symlink(target, m_dir + "/other-print-001.png");
    fs::create_symlink(m_dir + "/nowhere", m_dir + "/other-print-002.png");
    EXPECT_EQ(PrintPage::Write(page.Image(), {}, m_dir, "other", PageFormat::Png),
              m_dir + "/other-print-003.png");
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_TRUE(fs::is_symlink(m_dir + "/other-print-001.png"));
    EXPECT_FALSE(fs::exists(m_dir + "/nowhere"));
}

TEST_F(Printing, TitlesBecomePlainNames)
{
    struct Case
    {
        std::string title, stem;
    };
    // "../../etc/passwd" keeps its whole text because a dot before a slash starts no extension;
    // its slashes turn into "_" and then the leading dots go. The NUL title needs its length of
    // 10, or the string would end at the NUL. In the last case 199 bytes and a three-byte
    // character make 202, over the limit of 200, so the whole character is dropped and 199 remain.
    const Case cases[] = {
        {"motif.psd", "motif"},
        {"a.b.tif", "a.b"},
        {"no extension", "no extension"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {".hidden.psd", "hidden"},
        {"back\\slash", "back_slash"},
        {std::string("nul\0in.psd", 10), "nul_in"},
        {"", "Untitled"},
        {"...", "Untitled"},
        {".psd", "Untitled"},
        // 300 two-byte characters are cut to 100 of them, never inside one.
        {[] {
             std::string s;
             for (int i = 0; i < 300; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += "\xC3\xA9";
             return s;
         }()},
        {std::string(199, 'a') + "\xE2\x82\xAC" + ".psd", std::string(199, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintPage::Stem(c.title), c.stem) << c.title;

    // The page lands in the folder whatever the title says.
    const TestPage page(4, 4);
    // ".psd" goes first, the slashes give ".._up_.x", and losing the leading dots leaves "_up_.x".
    EXPECT_EQ(PrintPage::Write(page.Image(), {}, m_dir, "../up/.x.psd", PageFormat::Png),
              m_dir + "/_up_.x-print-001.png");
    EXPECT_EQ(Names(), std::set<std::string>{"_up_.x-print-001.png"});
}

TEST_F(Printing, WhenEveryNumberIsTakenThePrintFails)
{
    const TestPage page(4, 4);
    for (const char* n : {"001", "002", "003"})
        std::ofstream(m_dir + "/full-print-" + n + ".pdf") << n;
    try {
        // The last argument lowers the highest number to 3, so three files are enough to exhaust
        // the range.
        PrintPage::Write(page.Image(), {}, m_dir, "full.psd", PageFormat::Pdf, 3);
        ADD_FAILURE() << "printed";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EEXIST);
    }
    // Still three names, so no temporary file stayed behind, and the contents of 002 show that a
    // taken file is not overwritten.
    EXPECT_EQ(Names().size(), 3u);
    std::ifstream in(m_dir + "/full-print-002.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "002");
}

TEST_F(Printing, AFailedPrintLeavesNothing)
{
    TestPage page(400, 300);
    // Noise, so that no format squeezes the page below the limit set further down.
    uint32_t seed = 12345;
    // The sequence is fixed, so each run prints the same page. The top byte is taken because the
    // low bits of such a generator repeat after short periods.
    for (uint8_t& b : page.pixels)
        b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    // The folder is a file: nothing can be made in it.
    const std::string file = m_dir + "/not-a-folder";
    std::ofstream(file) << "x";
    for (const PageFormat format : {PageFormat::Pdf, PageFormat::Png}) {
        try {
            PrintPage::Write(page.Image(), {}, file, "t", format);
            ADD_FAILURE() << "printed";
        } catch (const std::system_error& e) {
            // A path component that is a regular file gives ENOTDIR, and that errno must reach the
            // caller unchanged.
            EXPECT_EQ(e.code().value(), ENOTDIR);
        }
    }
    EXPECT_EQ(Names(), std::set<std::string>{"not-a-folder"});

    // The disk fills up while the page is written: neither the temporary file nor the
    // empty file of its number is left.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit drops, so the process may raise it again afterwards. Writing past it
    // normally kills the process with SIGXFSZ; with the signal ignored, the write fails with an
    // error instead, much as on a full disk.
    small.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int failures = 0;
    for (const PageFormat format : {PageFormat::Pdf, PageFormat::Png}) {
        try {
            PrintPage::Write(page.Image(), {}, m_dir, "full", format);
        } catch (const std::exception&) {
            // The type of exception is left open, as the failure may surface as a file error or as
            // one from the PDF or PNG library.
            ++failures;
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler apply to the whole process, so both are put back before anything
    // else is checked or written.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(Names(), std::set<std::string>{"not-a-folder"});

    // A set-up that cannot be printed takes no number either.
    for (const PageSetup bad : {PageSetup{0.0, 100.0}, PageSetup{150.0, -1.0}, PageSetup{NAN, 100.0}})
        EXPECT_THROW(PrintPage::Write(page.Image(), bad, m_dir, "bad", PageFormat::Png),
                     std::invalid_argument);
    // An empty image has no size and no pixels, and is refused before any file is made.
    EXPECT_THROW(PrintPage::Write(PageImage{}, {}, m_dir, "bad", PageFormat::Pdf), std::invalid_argument);
    EXPECT_EQ(Names(), std::set<std::string>{"not-a-folder"});
}

TEST(PageFormats, AreNamedPdfAndPng)
{
    EXPECT_EQ(PrintPage::FormatNamed("pdf"), PageFormat::Pdf);
    EXPECT_EQ(PrintPage::FormatNamed("png"), PageFormat::Png);
    // Names match in lower case only.
    EXPECT_EQ(PrintPage::FormatNamed("PDF"), std::nullopt);
    EXPECT_EQ(PrintPage::FormatNamed(""), std::nullopt);
    EXPECT_STREQ(PrintPage::FormatName(PageFormat::Png), "png");
}

} // namespace
} // namespace tvrk::print
