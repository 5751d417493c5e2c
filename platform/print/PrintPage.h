#pragma once
// A printed page as a file of its own in a named folder: a one-page PDF or a PNG.
//
// Pages are numbered: "<title without its last extension>-print-NNN.pdf" (or ".png"),
// NNN being the first free number from 001. A number is taken by creating its file
// exclusively and without following a link, so a file or a link already at a name is
// skipped and never written through. The page itself goes to a temporary file in the
// folder and is renamed onto the taken name only once complete: a print that fails
// leaves neither a partial page nor the empty file of its number.
//
// Failures throw std::system_error (file errors, with their errno; EEXIST when every
// number is taken), std::invalid_argument (a page or set-up that cannot be printed)
// or std::runtime_error (the PDF or PNG library failed).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvrk::print {

// 8-bit RGB rows (sRGB), rowBytes apart; the caller keeps the pixels.
struct PageImage
{
    int32_t width = 0;
    int32_t height = 0;
    size_t rowBytes = 0;
    const uint8_t* pixels = nullptr;
};

// How the image lies on the page: its resolution in pixels per inch, its scale in
// percent and either centred or at a position given in image pixels from the page's
// top left corner.
struct PageSetup
{
    double resolution = 72.0;
    double scale = 100.0;
    bool centered = true;
    double positionX = 0.0;
    double positionY = 0.0;
};

enum class PageFormat { Pdf, Png };

class PrintPage
{
public:
    static constexpr int kLastNumber = 999;
    static constexpr size_t kMaxStem = 200;
    // zlib's level for PNG pages (its own default).
    static constexpr int kPngCompression = 6;

    // Writes the page and answers the path written. lastNumber bounds the numbers
    // tried (the default is kLastNumber).
    //
    // PDF: one page of image size / resolution x 72 x scale / 100 points, the image
    // embedded losslessly at its own pixel size, centred or at its position.
    // PNG: the pixels themselves, with the physical size of the page as pHYs (the
    // resolution divided by scale / 100, in pixels per metre).
    static std::string Write(const PageImage& page, const PageSetup& setup, const std::string& folder,
                             const std::string& title, PageFormat format, int lastNumber = kLastNumber);

    // The stem of the page names: the title without its last extension, made a plain
    // name ("/", "\" and NUL become "_", leading dots go, cut at kMaxStem bytes on a
    // character boundary); "Untitled" when nothing is left.
    static std::string Stem(const std::string& title);

    // "pdf" and "png"; std::nullopt for anything else.
    static std::optional<PageFormat> FormatNamed(std::string_view name);
    static const char* FormatName(PageFormat format);
};

} // namespace tvrk::print
