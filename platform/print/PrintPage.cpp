/*
 * Prints a page image into a new numbered PDF or PNG file. Write checks its input, claims the
 * first free number by creating an empty file, and has the atomic save call WritePdf or WritePng
 * on a temporary file. Both take the printed size from resolution and scale: the PDF as its page
 * size, the PNG as pixels per metre. Failures travel as exceptions, and the claimed number is
 * given back before they leave Write.
 */
#include "platform/print/PrintPage.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Utf.h"
#include "platform/print/PngRows.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tvrk::print {

namespace {

// The number is an argument, so that a caller can save errno before a cleanup call changes it.
[[noreturn]] void ThrowErrno(int error, const std::string& what, const std::string& path)
{
    throw std::system_error(error, std::generic_category(), what + " \"" + path + "\"");
}

// Width is known to be positive before it is converted to size_t, where a negative one would turn
// huge. A row of 100 pixels needs at least 300 bytes; more is allowed as padding. The position is
// checked just when it is used, on a page that is not centred.
void Check(const PageImage& page, const PageSetup& setup)
{
    if (page.width <= 0 || page.height <= 0 || !page.pixels)
        throw std::invalid_argument("a page without pixels");
    if (page.rowBytes < size_t(page.width) * 3)
        throw std::invalid_argument("page rows shorter than their pixels");
    if (!std::isfinite(setup.resolution) || setup.resolution <= 0.0)
        throw std::invalid_argument("a print resolution that is not a positive number");
    if (!std::isfinite(setup.scale) || setup.scale <= 0.0)
        throw std::invalid_argument("a print scale that is not a positive number");
    if (!setup.centered && (!std::isfinite(setup.positionX) || !std::isfinite(setup.positionY)))
        throw std::invalid_argument("a page position that is not a number");
}

// The temporary page file for writing (it exists: the atomic save made it).
int OpenForWriting(const std::string& temp)
{
    // Without O_CREAT a temporary file that has vanished is an error, and O_NOFOLLOW refuses a
    // symbolic link put in its place.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        ThrowErrno(errno, "cannot write the page", temp);
    return fd;
}

// ---- PDF

struct PdfSink
{
    int fd = -1;
    // Cairo passes on a mere write error, so the errno behind it is kept here for the message.
    int error = 0;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length)
{
    auto* sink = static_cast<PdfSink*>(closure);
    // A write may take fewer bytes than offered, so the rest is offered again. A result of 0 sets
    // no errno and is recorded as EIO, which also keeps the loop from spinning.
    while (length > 0) {
        const ssize_t n = ::write(sink->fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            sink->error = n < 0 ? errno : EIO;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += n;
        length -= unsigned(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

// Cairo's image surfaces end at 32767 pixels a side, so larger pages are embedded as
// several images side by side, each at its own pixel size.
constexpr int32_t kPdfTile = 8192;

void WritePdf(const std::string& temp, const PageImage& page, const PageSetup& setup)
{
    // A point is 1/72 inch and the scale a percentage: at 300 pixels an inch and scale 100 a pixel
    // is 0.24 points, so 3000 pixels make 720 points.
    const double pointsPerPixel = 72.0 / setup.resolution * setup.scale / 100.0;
    const double width = page.width * pointsPerPixel, height = page.height * pointsPerPixel;
    // Finite settings can still overflow here, for instance with a tiny resolution.
    if (!std::isfinite(width) || !std::isfinite(height))
        throw std::invalid_argument("a page size that is not a number");
    PdfSink sink{OpenForWriting(temp), 0};
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(WriteToSink, &sink, width, height);
    cairo_t* cr = cairo_create(pdf);
    // The page is exactly the image's size: centred, the image starts at its corner.
    if (!setup.centered)
        cairo_translate(cr, setup.positionX * pointsPerPixel, setup.positionY * pointsPerPixel);
    // From here on the units are pixels, so tiles are placed by their pixel offsets. The shift
    // above comes first because it is already in points.
    cairo_scale(cr, pointsPerPixel, pointsPerPixel);
    for (int32_t top = 0; top < page.height && cairo_status(cr) == CAIRO_STATUS_SUCCESS; top += kPdfTile) {
        const int32_t rows = std::min(kPdfTile, page.height - top);
        for (int32_t left = 0; left < page.width; left += kPdfTile) {
            // A width of 10000 gives columns of 8192 and 1808.
            const int32_t columns = std::min(kPdfTile, page.width - left);
            cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows);
            if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(tile);
                break;
            }
            cairo_surface_flush(tile);
            unsigned char* data = cairo_image_surface_get_data(tile);
            // Cairo chooses the stride, so rows are stepped by it and not by columns times four.
            const int stride = cairo_image_surface_get_stride(tile);
            for (int32_t y = 0; y < rows; ++y) {
                const uint8_t* in = page.pixels + size_t(top + y) * page.rowBytes + size_t(left) * 3;
                auto* out = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
                for (int32_t x = 0; x < columns; ++x, in += 3)
                    out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            }
            // Tells cairo that the pixels were changed behind its back; the flush before the
            // writing is the other half of that rule.
            cairo_surface_mark_dirty(tile);
            cairo_set_source_surface(cr, tile, left, top);
            // No smoothing: a reader shows the pixels as they are.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            // The drawing context holds its own reference to the tile for as long as it needs one.
            cairo_surface_destroy(tile);
        }
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes out what cairo still holds, through WriteToSink, so the descriptor must
    // stay open until then and the errors are judged afterwards.
    cairo_surface_finish(pdf);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    const bool closed = ::close(sink.fd) == 0;
    // Tested before cairo's status, as the errno says more than a general write error.
    if (sink.error)
        ThrowErrno(sink.error, "cannot write the page", temp);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make the PDF page: " + std::string(cairo_status_to_string(status)));
    if (!closed)
        ThrowErrno(errno, "cannot write the page", temp);
}

// ---- PNG

void WritePng(const std::string& temp, const PageImage& page, const PageSetup& setup)
{
    // The printed size of the page: scale 50 prints the pixels twice as dense.
    const double ppm = std::round(setup.resolution * 100.0 / setup.scale / 0.0254);
    // 300 pixels an inch at scale 100 is 11811 a metre, at scale 50 it is 23622. A value that
    // rounds to 0 would leave the size out of the file, and the upper bound keeps the conversion
    // to an integer in range.
    if (!(ppm >= 1.0 && ppm <= double(INT32_MAX)))
        throw std::invalid_argument("a print resolution a PNG cannot carry");
    const int fd = OpenForWriting(temp);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        // Until fdopen succeeds the descriptor is still this function's to close; afterwards
        // fclose closes both.
        ThrowErrno(error, "cannot write the page", temp);
    }
    char text[256] = "";
    PngRowsFormat format;
    format.width = uint32_t(page.width);
    format.height = uint32_t(page.height);
    format.pixelsPerMetre = uint32_t(ppm);
    format.compression = PrintPage::kPngCompression;
    const bool ok = WritePngRows(f, format, page.pixels, page.rowBytes, text);
    const int error = errno;
    // Closing flushes the stream's buffer, so a full disk may first show here.
    const bool closed = std::fclose(f) == 0;
    if (!ok)
        throw std::runtime_error("cannot write the PNG page \"" + temp + "\": " + text +
                                 (error ? std::string(" (") + std::strerror(error) + ")" : ""));
    if (!closed)
        ThrowErrno(errno, "cannot write the page", temp);
}

// Takes the empty file of a number back after a failed print, unless something else
// has been put at the name meanwhile.
void ReleaseNumber(const std::string& path)
{
    struct stat st;
    // The claimed file is empty, so one with content belongs to somebody else and stays; lstat
    // looks at a link itself, not at its target.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(path.c_str());
}

} // namespace

std::string PrintPage::Stem(const std::string& title)
{
    std::string name = title;
    // The extension of the last path component only: a dot before a separator is part
    // of a folder's name.
    const size_t dot = name.rfind('.');
    // Separators are looked for before they become underscores: "/home/u/my.doc" gives
    // "_home_u_my", while "a.b/c" keeps its dot and gives "a.b_c".
    const size_t separator = name.find_last_of("/\\");
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        name.resize(dot);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    // Leading dots would hide the file. A name of nothing but dots is erased whole and ends as
    // "Untitled".
    name.erase(0, name.find_first_not_of('.'));
    name.resize(base::Utf::Utf8Cut(name, kMaxStem));
    return name.empty() ? "Untitled" : name;
}

// The match is exact, so "PDF" in capitals gives no format.
std::optional<PageFormat> PrintPage::FormatNamed(std::string_view name)
{
    if (name == "pdf")
        return PageFormat::Pdf;
    if (name == "png")
        return PageFormat::Png;
    return std::nullopt;
}

const char* PrintPage::FormatName(PageFormat format)
{
    return format == PageFormat::Png ? "png" : "pdf";
}

std::string PrintPage::Write(const PageImage& page, const PageSetup& setup, const std::string& folder,
                             const std::string& title, PageFormat format, int lastNumber)
{
    Check(page, setup);
    if (folder.empty())
        throw std::invalid_argument("no folder to print into");
    const std::string prefix = folder + "/" + Stem(title) + "-print-";
    const std::string extension = std::string(".") + FormatName(format);
    std::string path;
    // The lowest free number wins, starting with 001. O_EXCL makes the test and the claim one
    // step, so two programs printing at once cannot take the same name.
    for (int n = 1; n <= std::min(lastNumber, kLastNumber) && path.empty(); ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        const std::string candidate = prefix + number + extension;
        // 0666: the umask gives the page the usual permissions.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            path = candidate;
        } else if (errno != EEXIST && errno != ELOOP) {
            // A name already taken, even by a link, moves on to the next number. Other errors,
            // such as a missing folder, would recur with each number and end the search.
            ThrowErrno(errno, "cannot create the page", candidate);
        }
    }
    // Also reached when lastNumber is below 1, as the loop then tries nothing.
    if (path.empty())
        ThrowErrno(EEXIST, "every page number is taken for", prefix + "NNN" + extension);
    try {
        base::AtomicFile::WriteWith(path, [&](const std::string& temp) {
            if (format == PageFormat::Pdf)
                WritePdf(temp, page, setup);
            else
                WritePng(temp, page, setup);
        });
    } catch (...) {
        // The claim is undone before the exception goes on, so a failed print does not use up a
        // number.
        ReleaseNumber(path);
        throw;
    }
    return path;
}

} // namespace tvrk::print
