/*
 * Picks the reader or writer for a document's file and keeps the document's path, title and dirty
 * flag in step with it. Opening goes by the first bytes of the file, while saving again goes by
 * the extension of the stored path. Each save runs its writer first and only then updates the
 * document, so a writer that throws leaves path, title and flag as they were. The PNG export
 * brings the composite up to date, writes it and leaves that state alone.
 */
#include "platform/host/io/DocumentFile.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/FileFormatError.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PngWriter.h"
#include "platform/host/io/PsdReader.h"
#include "platform/host/io/PsdWriter.h"
#include "platform/host/io/TiffReader.h"
#include "platform/host/io/TiffWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tvrk::host {

namespace {

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Looks for the dot in the file name alone, so a dotted folder does not count: "/a.b/c" gives an
// empty string and "/a.b/Plan.TIF" gives "tif".
std::string LowerExtension(const std::string& path)
{
    const std::string name = FileName(path);
    const size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

void Saved(Document& doc, const std::string& path)
{
    doc.SetFilePath(path);
    doc.SetTitle(FileName(path));
    doc.SetDirty(false);
}

} // namespace

std::unique_ptr<Document> DocumentFile::Open(const std::string& path)
{
    // TIFF goes to libtiff by name; layered files are read a section at a time.
    std::vector<uint8_t> head(8, 0);
    // The count really read goes to the sniffers with the buffer, so a file shorter than 8 bytes
    // is not judged by the zero padding.
    size_t got = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head.data(), 1, head.size(), f);
        std::fclose(f);
    } else {
        throw std::runtime_error("cannot open \"" + path + "\": " + std::strerror(errno));
    }
    std::unique_ptr<Document> doc;
    if (TiffReader::Sniff(head.data(), got)) {
        doc = TiffReader::Read(path);
    } else if (PsdReader::Sniff(head.data(), got)) {
        doc = PsdReader::ReadFile(path);
    } else {
        throw base::FileFormatError("document", "header", 0,
                                    "\"" + path + "\" is neither a PSD, PSB nor TIFF file");
    }
    doc->SetFilePath(path);
    doc->SetTitle(FileName(path));
    doc->SetDirty(false);
    return doc;
}

void DocumentFile::SaveAsPSD(Document& doc, const std::string& path)
{
    PsdWriter::Save(doc, path, {});
    Saved(doc, path);
}

void DocumentFile::SaveAsPSB(Document& doc, const std::string& path)
{
    PsdWriteOptions o;
    o.largeDocument = true;
    PsdWriter::Save(doc, path, o);
    Saved(doc, path);
}

void DocumentFile::SaveAsTIFF(Document& doc, const std::string& path, bool macByteOrder, bool lzw)
{
    base::AtomicFile::WriteTo(
        path, [&](int fd, const std::string& temp) { TiffWriter::Write(doc, fd, temp, macByteOrder, lzw); });
    Saved(doc, path);
}

void DocumentFile::Save(Document& doc)
{
    // A document never opened or saved has no path to take a format from; the caller must use one
    // of the SaveAs functions first.
    if (doc.FilePath().empty())
        throw std::invalid_argument("the document has no file yet");
    // The extension alone decides here, not the format the file had when opened: an unknown or
    // absent one is written as PSD under the same name. A TIFF is rewritten little-endian with
    // LZW, whatever its earlier byte order.
    const std::string ext = LowerExtension(doc.FilePath());
    if (ext == "psb")
        SaveAsPSB(doc, doc.FilePath());
    else if (ext == "tif" || ext == "tiff")
        SaveAsTIFF(doc, doc.FilePath(), false, true);
    else
        SaveAsPSD(doc, doc.FilePath());
}

void DocumentFile::ExportPNG(const Document& doc, const std::string& path)
{
    // Must come before the write, since PngWriter reads the channel planes as they are.
    doc.UpdateComposite();
    base::AtomicFile::WriteTo(path,
                              [&](int fd, const std::string& temp) { PngWriter::Write(doc, fd, temp); });
}

} // namespace tvrk::host
