// 'Prnt' in process: pages of documents of several modes and depths, the options they
// are laid out by, and what a print without a folder or a document answers.
#include "platform/base/PrivateTemp.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/tests/HostTestSupport.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstring>
#include <filesystem>

namespace tvrk::host {
namespace {

using namespace desc;
namespace fs = std::filesystem;

// Print parameters naming the binary encoding. The tests pass them where the encoding is not the
// subject.
psapi::ActionDescriptor Binary()
{
    psapi::ActionDescriptor d;
    PutEnum(d, FourCC("Encd"), FourCC("Encd"), FourCC("Bnry"));
    return d;
}

// Settings that differ from the defaults in two places: where pages are written and in which
// format.
HostSettings PrintingInto(const std::string& folder, print::PageFormat format)
{
    HostSettings s;
    s.outputFolder = folder;
    s.printFormat = format;
    return s;
}

// A new fixture is made for each test, so each test prints into a folder of its own that starts
// empty.
class PrintEvent : public testing::Test
{
protected:
    // libvips has to be initialised before any of its calls. Once per suite is enough, and a
    // nonzero answer means it failed.
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("tvrk_host_tests"), 0); }
    // The destructor runs after a failed assertion as well, and the folder name is still alive in
    // its body, as members are destroyed later.
    ~PrintEvent() override { base::PrivateTemp::RemoveTree(dir); }

    // Prints the document in a host of the format and answers the path written.
    std::string PrintOf(std::unique_ptr<Document> doc, print::PageFormat format)
    {
        // A fresh host for each call holds just this document, which makes it the target of the
        // print.
        Host host(PrintingInto(dir, format));
        host.AddDocument(std::move(doc));
        std::unique_ptr<psapi::ActionDescriptor> result;
        const psapi::ActionDescriptor d = Binary();
        EXPECT_EQ(host.Play(FourCC("Prnt"), &d, psapi::kDialogDontDisplay, &result), 0) << host.LastError();
        // Without a result the path is empty, so the caller's comparison of the path fails too
        // instead of a null pointer being read.
        if (!result)
            return {};
        return OptText(*result, FourCC("Nm  ")).value_or("");
    }

    // The first pixel of an image file and its size.
    struct Read
    {
        int width = 0, height = 0;
        std::vector<double> first;
    };
    // With a dpi the file is read as a PDF and rendered at that resolution; without one libvips
    // picks the loader from the file. At 72 dpi one pixel is one point, so the size read is the
    // page size in points.
    static Read ReadImage(const std::string& path, double dpi = 0)
    {
        Read r;
        VipsImage* image = nullptr;
        if (dpi > 0) {
            if (vips_pdfload(path.c_str(), &image, "dpi", dpi, nullptr) != 0)
                image = nullptr;
        } else {
            image = vips_image_new_from_file(path.c_str(), nullptr);
        }
        if (!image) {
            ADD_FAILURE() << path << ": " << vips_error_buffer();
            // The libvips error buffer accumulates, so it is cleared to keep this message out of
            // the next failure.
            vips_error_clear();
            return r;
        }
        r.width = vips_image_get_width(image);
        r.height = vips_image_get_height(image);
        // At most three bands are read, which leaves out an alpha band. An image with fewer bands
        // gives a shorter list, and the caller checks its length.
        for (int b = 0; b < std::min(3, vips_image_get_bands(image)); ++b) {
            double v = 0;
            VipsImage* band = nullptr;
            vips_extract_band(image, &band, b, nullptr);
            double* values = nullptr;
            int n = 0;
            // The point is returned in an array that libvips allocates and the caller frees. Each
            // extracted band is likewise a reference of its own, dropped before the next turn.
            if (vips_getpoint(band, &values, &n, 0, 0, nullptr) == 0 && n > 0) {
                v = values[0];
                g_free(values);
            }
            g_object_unref(band);
            r.first.push_back(v);
        }
        g_object_unref(image);
        return r;
    }

    std::string dir = base::PrivateTemp::MakeUniqueFolder("print-event-");
};

TEST_F(PrintEvent, DocumentsOfEveryKindPrintAsTheirCompositeInSrgb)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        int depth;
        // The first pixel's samples (8-bit scale) and what sRGB shows for them.
        std::vector<double> samples;
        // Left empty where the exact colour depends on the profile conversion; the test then asks
        // only that blue clearly leads.
        std::vector<double> shown;
    };
    const Case cases[] = {
        {"RGB", Document::kRGB, 8, {255, 0, 0}, {255, 0, 0}},
        {"16-bit RGB", Document::kRGB, 16, {0, 0, 255}, {0, 0, 255}},
        {"32-bit RGB", Document::kRGB, 32, {0, 255, 0}, {0, 255, 0}},
        // CMYK is kept inverted: full cyan and magenta, no yellow or black is a blue.
        {"CMYK", Document::kCMYK, 8, {0, 0, 255, 255}, {}},
        {"paper CMYK", Document::kCMYK, 16, {255, 255, 255, 255}, {255, 255, 255}},
        {"grey", Document::kGrayscale, 8, {0}, {0, 0, 0}},
        {"Lab white", Document::kLab, 8, {255, 128, 128}, {255, 255, 255}},
        {"multichannel", Document::kMultichannel, 8, {}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = std::make_unique<Document>(c.mode, 30, 20, c.depth, 150.0);
        doc->SetTitle(std::string(c.what) + ".psd");
        // This channel is added before the channel list is fetched below. The case sets no
        // samples, so the page is expected to be white.
        if (c.mode == Document::kMultichannel)
            doc->AddChannel("Gold", FourCC("Spot"), DocColor{}, 100, 255);
        auto& channels = doc->MutableChannels();
        for (size_t i = 0; i < c.samples.size(); ++i) {
            // Samples are given on the 8-bit scale and converted to the document's depth. For 32
            // bits, 255 becomes 1.0f, whose bit pattern is copied into the integer the plane
            // stores.
            const uint8_t v = uint8_t(c.samples[i]);
            uint32_t stored = v;
            if (c.depth == 16)
                stored = Scale8To16(v);
            else if (c.depth == 32) {
                const float f = v / 255.0f;
                std::memcpy(&stored, &f, 4);
            }
            channels[i].plane.Set(0, 0, stored);
        }
        const std::string path = PrintOf(std::move(doc), print::PageFormat::Png);
        // The title loses its .psd extension and gains a page number, so "grey.psd" is written as
        // "grey-print-001.png".
        ASSERT_EQ(path, dir + "/" + c.what + "-print-001.png");
        const Read r = ReadImage(path);
        EXPECT_EQ(r.width, 30);
        EXPECT_EQ(r.height, 20);
        ASSERT_EQ(r.first.size(), 3u);
        if (c.shown.empty()) {
            // For the inverted CMYK sample, blue must exceed red and green by more than 40 levels.
            EXPECT_GT(r.first[2], r.first[0] + 40) << r.first[0] << " " << r.first[1] << " " << r.first[2];
            EXPECT_GT(r.first[2], r.first[1] + 40);
            continue;
        }
        // Three levels of tolerance absorb rounding in the colour conversion.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(r.first[i], c.shown[i], 3) << i;
    }
}

TEST_F(PrintEvent, ThePageIsLaidOutByThePrintOptions)
{
    Host host(PrintingInto(dir, print::PageFormat::Pdf));
    host.AddDocument(std::make_unique<Document>(Document::kRGB, 300, 150, 8, 72.0));
    HostDocument& hd = *host.TargetDocument();
    hd.doc->SetTitle("motif.psd");
    // Cleared first, so that the check at the end can tell whether printing marked the document as
    // modified.
    hd.doc->SetDirty(false);
    const psapi::ActionDescriptor d = Binary();
    // Options never set: the document's own resolution.
    ASSERT_EQ(host.Play(FourCC("Prnt"), &d, psapi::kDialogDontDisplay, nullptr), 0) << host.LastError();
    EXPECT_EQ(ReadImage(dir + "/motif-print-001.pdf", 72.0).width, 300);

    // 300 by 150 pixels at 150 per inch are 2 by 1 inches, or 144 by 72 points. Half of that is
    // the 72 by 36 expected below.
    hd.doc->Print().resolution = 150.0;
    hd.doc->Print().scale = 50.0;
    // The history count and the copy are taken after the options are set, so any difference found
    // later comes from the print.
    const size_t states = hd.history.StateCount();
    const Document before = *hd.doc;
    std::unique_ptr<psapi::ActionDescriptor> result;
    ASSERT_EQ(host.Play(FourCC("Prnt"), &d, psapi::kDialogDontDisplay, &result), 0) << host.LastError();
    ASSERT_TRUE(result);
    // The first file is still there, so the number moves on to 002 and nothing is overwritten.
    EXPECT_EQ(OptText(*result, FourCC("Nm  ")), dir + "/motif-print-002.pdf");
    const Read r = ReadImage(dir + "/motif-print-002.pdf", 72.0);
    EXPECT_EQ(r.width, 72);
    EXPECT_EQ(r.height, 36);
    // Printing changes nothing in the document, its history or its modified state.
    EXPECT_TRUE(test::SameDocument(*hd.doc, before));
    EXPECT_EQ(hd.history.StateCount(), states);
    EXPECT_FALSE(hd.doc->IsDirty());

    // Another encoding, or none, prints the same.
    testing::internal::CaptureStderr();
    ASSERT_EQ(host.Play(FourCC("Prnt"), nullptr, psapi::kDialogDontDisplay, nullptr), 0) << host.LastError();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("encoding not given"), std::string::npos) << said;
    EXPECT_NE(said.find(dir + "/motif-print-003.pdf"), std::string::npos) << said;
}

TEST_F(PrintEvent, WithoutAFolderOrADocumentNothingIsPrinted)
{
    const psapi::ActionDescriptor d = Binary();
    // Counts the direct entries of a folder, without going into subfolders.
    const auto entries = [](const fs::path& p) { return std::distance(fs::directory_iterator(p), {}); };
    {
        Host nowhere{HostSettings{}};
        nowhere.AddDocument(std::make_unique<Document>(Document::kRGB, 4, 4, 8));
        // With no output folder set, a stray page could land in the working directory, so its
        // entry count is compared before and after the refused print.
        const fs::path cwd = fs::current_path();
        const auto here = entries(cwd);
        EXPECT_EQ(nowhere.Play(FourCC("Prnt"), &d, psapi::kDialogDontDisplay, nullptr),
                  psapi::kPSNotImplementedErr);
        EXPECT_EQ(nowhere.LastError(), "printing needs an output folder (tvrk --out-dir)");
        EXPECT_EQ(entries(cwd), here);
    }
    // Here the folder is set and the document is missing, which has to give a different error code
    // from the case above.
    Host empty(PrintingInto(dir, print::PageFormat::Pdf));
    EXPECT_EQ(empty.Play(FourCC("Prnt"), &d, psapi::kDialogDontDisplay, nullptr), psapi::kPSIndexRangeErr);
    EXPECT_EQ(entries(dir), 0);
}

} // namespace
} // namespace tvrk::host
