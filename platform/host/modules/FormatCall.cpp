/*
 * Drives a format module through its selector sequences and moves pixels between the module's
 * buffer and a Document. The module asks for each transfer through advanceState, which finds the
 * call in progress by a thread-local pointer that Session sets and clears. Each transfer checks
 * the module's rectangle first, then copies plane by plane, straight along document rows or, when
 * transposed, through a cached band of columns. On a read the document is made between start and
 * continue, and the last band has to be flushed once the sequence is over. On a write one session
 * carries the same record through three sequences.
 */
#include "platform/host/modules/FormatCall.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"
#include "platform/host/Host.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace tvrk::host {

namespace {

// The largest value an int16_t holds. Write casts both sides to that type, so a larger document
// has to be refused before the cast.
constexpr int32_t kMaxSide = 32767;
// Document columns turned at once.
constexpr int32_t kBand = 64;

// Progress reports are dropped, but the record needs a real function here for a module that calls
// it without checking.
void NoProgress(int32_t, int32_t) {}

// The call in progress: advanceState takes no arguments. Format calls do not nest.
struct Current
{
    // Value-initialised, so imageRsrcData is null until someone sets it; Read takes null to mean
    // that no resource block was left.
    FormatRecord record{};
    Host* host = nullptr;
    Document* doc = nullptr;
    bool writing = false;
    int bytes = 1; // per sample
    // Reading transposed: module rows [x0, x0 + kBand) kept as document columns, each
    // plane's band row-major (a document row of kBand samples after the other), and
    // the span of document rows each column was given.
    int32_t x0 = -1;
    // When writing, the same layout caches columns read from the document, and the spans in
    // "given" are not used.
    std::vector<std::vector<uint8_t>> band;
    std::vector<std::pair<int32_t, int32_t>> given;
    SPErr failure = 0;
};
// Null outside a Session, which is also how Session detects a nested call. Being per thread, it
// lets calls on different threads run without seeing each other's record.
thread_local Current* t_current = nullptr;

// Answers 0 when no call is in progress, so the function can be called at any time.
uint8_t Abort()
{
    return t_current != nullptr && t_current->host->TestAbort() ? 1 : 0;
}

// Writes the band's columns into the document: per document row, each run of columns
// that were given that row.
void FlushBand(Current& c)
{
    // A negative x0 means no band is held. This makes the call harmless after a read without
    // transposition and after an earlier flush.
    if (c.x0 < 0)
        return;
    Document& doc = *c.doc;
    auto& channels = doc.MutableChannels();
    // The last band may be narrower: a document 100 columns wide has bands at 0 and 64, and the
    // second holds only 36 columns.
    const int32_t columns = std::min(kBand, doc.Width() - c.x0);
    for (size_t p = 0; p < c.band.size(); ++p) {
        const uint8_t* base = c.band[p].data();
        for (int32_t y = 0; y < doc.Height(); ++y) {
            int32_t i = 0;
            while (i < columns) {
                // Spans are half-open. A column the module did not hand over still has {0, 0},
                // covers no row, and so leaves the document's pixels alone.
                auto covers = [&](int32_t k) {
                    return c.given[size_t(k)].first <= y && y < c.given[size_t(k)].second;
                };
                if (!covers(i)) {
                    ++i;
                    continue;
                }
                // Neighbouring columns that cover this row go out in one WriteRow. If columns 0 to
                // 9 were given rows [0, 100) and column 10 only [0, 50), row 60 writes one run of
                // ten columns and skips column 10.
                int32_t j = i;
                while (j < columns && covers(j))
                    ++j;
                // The row stride is kBand samples even in a narrower last band, matching how
                // ReadBlock lays the band out.
                channels[p].plane.WriteRow(y, c.x0 + i, j - i, base + (int64_t(y) * kBand + i) * c.bytes);
                i = j;
            }
        }
    }
    // Marks the band as written, so a second flush does nothing and the next transposed row starts
    // a new band.
    c.x0 = -1;
}

// The bounds the module's rectangle lies in: its rows and columns (swapped with
// transposition).
bool CheckBlock(const Current& c, int32_t& rowsOut, int32_t& columnsOut)
{
    // Needs c.doc to be set, which AdvanceState checks first. For a document 300 wide and 200
    // high, a transposing module has 300 rows of 200 columns.
    const FormatRecord& r = c.record;
    const Document& doc = *c.doc;
    const bool t = r.needTranspose != 0;
    const int32_t rows = t ? doc.Width() : doc.Height();
    const int32_t columns = t ? doc.Height() : doc.Width();
    const PSRect16& rect = r.theRect;
    const int32_t planes = int32_t(doc.Channels().size());
    // Everything the copy loops use as an index or stride is checked here, since they check
    // nothing themselves. Negative strides are refused, so data is the lowest address touched.
    // Bitmap rows are addressed by bit from the start of the row, so they must reach rect.right:
    // with right at 20, two bytes (16 bits) are refused and three are enough.
    if (r.data == nullptr || rect.top < 0 || rect.left < 0 || rect.bottom > rows || rect.right > columns ||
        rect.top >= rect.bottom || rect.left >= rect.right || r.loPlane < 0 || r.hiPlane < r.loPlane ||
        r.hiPlane >= planes || (r.depth != 1 && r.colBytes < c.bytes) || r.rowBytes < 0 || r.planeBytes < 0 ||
        (r.depth == 1 && int64_t(r.rowBytes) * 8 < rect.right))
        return false;
    rowsOut = rows;
    columnsOut = columns;
    return true;
}

// A module row's samples [rect.left, rect.right) as one sample after the other. Bitmap
// rows are bits, most significant first, 1 a set (black) pixel: 0 in the document, and
// a clear one 255.
void UnpackRow(const Current& c, const uint8_t* src, uint8_t* row)
{
    // For bitmaps src is the start of the module's whole row, and rect.left is added here. For
    // other depths src already points at the rectangle's first sample.
    const FormatRecord& r = c.record;
    const int32_t width = r.theRect.right - r.theRect.left;
    if (r.depth == 1) {
        for (int32_t x = 0; x < width; ++x) {
            // With rect.left 8 and x 2, bit is 10: byte 1, mask 0x80 >> 2 = 0x20.
            const int32_t bit = r.theRect.left + x;
            row[x] = (src[bit >> 3] & (0x80 >> (bit & 7))) != 0 ? 0 : 255;
        }
        return;
    }
    // Gathers samples that lie colBytes apart, so interleaved data works too: with colBytes 3 and
    // one-byte samples, x = 2 comes from offset 6. Copying by memcpy puts no alignment demand on
    // the module's buffer.
    for (int32_t x = 0; x < width; ++x)
        std::memcpy(row + size_t(x) * c.bytes, src + int64_t(x) * r.colBytes, size_t(c.bytes));
}

// The reverse of UnpackRow, with the same addressing. For bitmaps a sample below 128 sets the bit.
// If rect.right is 10, the last step keeps the top two bits of byte 1 and clears the other six.
void PackRow(const Current& c, const uint8_t* row, uint8_t* dst)
{
    const FormatRecord& r = c.record;
    const int32_t width = r.theRect.right - r.theRect.left;
    if (r.depth == 1) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t bit = r.theRect.left + x;
            const auto mask = uint8_t(0x80 >> (bit & 7));
            // Changes one bit and keeps its neighbours, so pixels to the left of the rectangle in
            // a shared byte survive.
            dst[bit >> 3] = row[x] < 128 ? uint8_t(dst[bit >> 3] | mask) : uint8_t(dst[bit >> 3] & ~mask);
        }
        // The bits after the last pixel of its byte are 0, as in a file's row.
        if (const int32_t end = r.theRect.right; (end & 7) != 0)
            dst[end >> 3] = uint8_t(dst[end >> 3] & ~(0xFF >> (end & 7)));
        return;
    }
    for (int32_t x = 0; x < width; ++x)
        std::memcpy(dst + int64_t(x) * r.colBytes, row + size_t(x) * c.bytes, size_t(c.bytes));
}

// Takes one block from the module into the document. Transposed rows only reach the band here;
// they get into the document when a row outside the band arrives, or by the final FlushBand in
// Read.
PSErr ReadBlock(Current& c)
{
    int32_t rows = 0, columns = 0;
    if (!CheckBlock(c, rows, columns))
        return psapi::kPSParamErr;
    FormatRecord& r = c.record;
    Document& doc = *c.doc;
    auto& channels = doc.MutableChannels();
    const auto* data = static_cast<const uint8_t*>(r.data);
    const PSRect16& rect = r.theRect;
    const int32_t width = rect.right - rect.left;
    // Holds one plane's samples of one row, packed together as WriteRow wants them. CheckBlock has
    // made sure the width is positive.
    std::vector<uint8_t> row(size_t(width) * size_t(c.bytes));
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        // Entered for the first row and whenever y leaves the band held. The old band has to be
        // flushed before the buffers are reassigned, or its pixels would be lost.
        if (r.needTranspose && (c.x0 < 0 || y < c.x0 || y >= c.x0 + kBand)) {
            FlushBand(c);
            // Bands start at multiples of kBand: y = 130 gives 130 - 2 = 128.
            c.x0 = y - y % kBand;
            // Room for kBand samples in each document row of every plane, so memory grows with
            // height and plane count but not with the document's width.
            c.band.assign(channels.size(),
                          std::vector<uint8_t>(size_t(kBand) * size_t(doc.Height()) * c.bytes));
            c.given.assign(kBand, {0, 0});
        }
        for (int16_t p = r.loPlane; p <= r.hiPlane; ++p) {
            // Rows count from rect.top and planes from loPlane, because data points at the first
            // of both. The 64-bit products keep large strides from overflowing.
            UnpackRow(c, data + int64_t(y - rect.top) * r.rowBytes + int64_t(p - r.loPlane) * r.planeBytes,
                      row.data());
            if (!r.needTranspose) {
                channels[size_t(p)].plane.WriteRow(y, rect.left, width, row.data());
                continue;
            }
            // Module row y is document column y.
            uint8_t* band = c.band[size_t(p)].data();
            // Turns the row into a column of the band. With x0 = 128 and y = 130, the sample at
            // module column 5 goes to index 5 * 64 + 2 = 322.
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(band + (int64_t(rect.left + x) * kBand + (y - c.x0)) * c.bytes,
                            row.data() + size_t(x) * c.bytes, size_t(c.bytes));
        }
        // The span is in module columns, which are document rows, the form FlushBand tests
        // against.
        if (r.needTranspose)
            c.given[size_t(y - c.x0)] = {rect.left, rect.right};
    }
    return psapi::kNoErr;
}

// Fills the module's buffer from the document, the mirror of ReadBlock. The band is only a cache
// here, reloaded when y leaves it and kept from one advanceState to the next, so it relies on the
// document not changing during the save.
PSErr WriteBlock(Current& c)
{
    int32_t rows = 0, columns = 0;
    if (!CheckBlock(c, rows, columns))
        return psapi::kPSParamErr;
    FormatRecord& r = c.record;
    const Document& doc = *c.doc;
    const auto& channels = doc.Channels();
    auto* data = static_cast<uint8_t*>(r.data);
    const PSRect16& rect = r.theRect;
    const int32_t width = rect.right - rect.left;
    std::vector<uint8_t> row(size_t(width) * size_t(c.bytes));
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        if (r.needTranspose && (c.x0 < 0 || y < c.x0 || y >= c.x0 + kBand)) {
            // Document columns [x0, x0 + kBand) of every plane, a document row at a time.
            c.x0 = y - y % kBand;
            // Reads no further than the document's right edge; the band's rows stay kBand samples
            // apart all the same.
            const int32_t n = std::min(kBand, doc.Width() - c.x0);
            c.band.assign(channels.size(),
                          std::vector<uint8_t>(size_t(kBand) * size_t(doc.Height()) * c.bytes));
            for (size_t p = 0; p < channels.size(); ++p)
                for (int32_t docY = 0; docY < doc.Height(); ++docY)
                    channels[p].plane.ReadRow(docY, c.x0, n,
                                              c.band[p].data() + int64_t(docY) * kBand * c.bytes);
        }
        // Both branches leave one plane's samples packed in row, so PackRow need not know about
        // transposition.
        for (int16_t p = r.loPlane; p <= r.hiPlane; ++p) {
            if (r.needTranspose) {
                const uint8_t* band = c.band[size_t(p)].data();
                for (int32_t x = 0; x < width; ++x)
                    std::memcpy(row.data() + size_t(x) * c.bytes,
                                band + (int64_t(rect.left + x) * kBand + (y - c.x0)) * c.bytes,
                                size_t(c.bytes));
            } else {
                channels[size_t(p)].plane.ReadRow(y, rect.left, width, row.data());
            }
            PackRow(c, row.data(),
                    data + int64_t(y - rect.top) * r.rowBytes + int64_t(p - r.loPlane) * r.planeBytes);
        }
    }
    return psapi::kNoErr;
}

// The module's way to hand over or fetch a block. On a read there is no document until start has
// answered 0, so a call made before that gets a parameter error.
PSErr AdvanceState()
{
    Current* c = t_current;
    if (c == nullptr || c->doc == nullptr)
        return psapi::kPSParamErr;
    if (c->host->TestAbort())
        return psapi::kPSUserCanceledErr;
    // The caller is the module, which expects a result code, so a failed band or row allocation is
    // turned into one here.
    try {
        return c->writing ? WriteBlock(*c) : ReadBlock(*c);
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    }
}

// Owns an open descriptor for its lifetime. A failed open throws from the constructor, so the
// destructor only ever sees a valid descriptor.
class FileDescriptor
{
public:
    // O_CLOEXEC keeps the descriptor from passing to programs the process may start meanwhile.
    FileDescriptor(const std::string& path, int flags) : m_fd(::open(path.c_str(), flags | O_CLOEXEC))
    {
        if (m_fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open \"" + path + "\"");
    }
    ~FileDescriptor() { ::close(m_fd); }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Runs the module's selectors with one data slot; the slot's handle is the host's and
// goes when the sequence ends.
class Session
{
public:
    Session(Host& host, PluginModule& module, Current& current) : m_module(module), m_current(current)
    {
        // Checked before anything is changed. A constructor that throws gets no destructor call,
        // so the outer call's t_current stays as it was.
        if (t_current != nullptr)
            throw HostError(psapi::kPSParamErr,
                            "a format module cannot be called inside another format call");
        FormatRecord& r = current.record;
        r.version = kFormatRecordVersion;
        r.canTranspose = 1;
        r.abortProc = Abort;
        r.progressProc = NoProgress;
        r.advanceState = AdvanceState;
        r.handleProcs = psapi::GetHandleProcs();
        r.bufferProcs = psapi::GetBufferProcs();
        r.sSPBasic = host.BasicSuite();
        r.plugInRef = module.Ref();
        current.host = &host;
        // Set last, once the record is filled in, so callbacks find a complete call.
        t_current = &current;
    }
    ~Session()
    {
        // Runs on exceptions as well, so a refused call does not block the next one. The resource
        // handle goes here whether the host made it (Write) or the module left it (Read), so it
        // must be used before the session ends.
        t_current = nullptr;
        psapi::HostHandle::Dispose(reinterpret_cast<PSHandle>(m_data));
        psapi::HostHandle::Dispose(m_current.record.imageRsrcData);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int16_t Call(int16_t selector)
    {
        // Starts at 0, so a module that writes no result counts as having succeeded.
        int16_t result = 0;
        ++m_module.depth;
        m_module.FilterEntry()(selector, &m_current.record, &m_data, &result);
        --m_module.depth;
        return result;
    }
    // prepare, start, continue while each answers 0; finish whenever start ran.
    int16_t Sequence(int16_t prepare, const std::function<int16_t()>& afterStart = {})
    {
        // The four selectors of a sequence are consecutive numbers, so the prepare selector is
        // enough to name them. When prepare fails, start has not run and there is nothing to
        // finish.
        int16_t result = Call(prepare);
        if (result != 0)
            return result;
        result = Call(int16_t(prepare + 1));
        // Runs between start and continue, when the module has described the image but not yet
        // handed over pixels. Its non-zero answer skips continue just as a module's would.
        if (result == 0 && afterStart)
            result = afterStart();
        if (result == 0)
            result = Call(int16_t(prepare + 2));
        // Runs after a failed start or continue too. Its own result counts only when nothing
        // failed earlier, so the first cause is the one reported.
        const int16_t finished = Call(int16_t(prepare + 3));
        return result != 0 ? result : finished;
    }

private:
    PluginModule& m_module;
    Current& m_current;
    intptr_t m_data = 0;
};

// A save the module ended with 1 was cancelled (or refused with a message of its own):
// reported as a cancel. A read it ended with 1 it refused with its own message.
[[noreturn]] void Refuse(const PluginModule& module, int16_t result, const char* what, bool writing)
{
    // Only a 1 from a save is changed; on a read the code stays 1.
    const SPErr code = result == 1 && writing ? psapi::kPSUserCanceledErr : SPErr(result);
    throw FormatModuleError(code, "\"" + module.Info().name + "\" " + what + " with result " +
                                      std::to_string(code) +
                                      (result != 1 ? ""
                                       : writing   ? " (it told why, or its dialog was cancelled)"
                                                   : " (it told why)"));
}

// The document a read described (the module's rows are columns with transposition).
std::unique_ptr<Document> NewDocument(const PluginModule& module, const FormatRecord& r)
{
    // v counts the module's rows and h its columns. With transposition, v = 300 and h = 200 make a
    // document 300 wide and 200 high.
    const int32_t v = r.imageSize.v;
    const int32_t h = r.imageSize.h;
    const int32_t width = r.needTranspose ? v : h;
    const int32_t height = r.needTranspose ? h : v;
    const std::string name = "\"" + module.Info().name + "\" described ";
    if (v < 1 || h < 1)
        throw FormatModuleError(psapi::kPSParamErr, name + "an empty image");
    if (r.depth != 1 && r.depth != 8 && r.depth != 16)
        throw FormatModuleError(psapi::kPSParamErr, name + "samples of " + std::to_string(r.depth) +
                                                        " bits; the host takes 1 (bitmap), 8 or 16");
    if (!Document::IsSupported(r.imageMode, r.depth))
        throw FormatModuleError(psapi::kPSParamErr, name + "image mode " + std::to_string(r.imageMode) +
                                                        " at " + std::to_string(r.depth) +
                                                        " bits, which it cannot take");
    const int components = Document::ComponentCount(r.imageMode);
    // Asks for at least one plane even where the mode counts no components. Planes beyond the
    // components are allowed, up to the channel limit.
    if (r.planes < std::max(components, 1) || r.planes > psapi::kMaxDocumentChannels)
        throw FormatModuleError(psapi::kPSParamErr, name + std::to_string(r.planes) + " planes");
    // The resolution is 16.16 fixed point: 4718592 / 65536 is 72. Zero or a negative value falls
    // back to 72.
    const double resolution = r.imageHRes > 0 ? r.imageHRes / 65536.0 : 72.0;
    auto doc = std::make_unique<Document>(r.imageMode, width, height, r.depth, resolution);
    auto& channels = doc->MutableChannels();
    // Adds just the planes the constructor did not make: with three channels there and four planes
    // described, only index 3 is added. Plane numbers then match channel indexes, as ReadBlock and
    // CheckBlock need.
    for (int i = int(channels.size()); i < r.planes; ++i)
        channels.push_back(Document::FileChannel(r.imageMode, i, width, height, r.depth));
    return doc;
}

} // namespace

std::unique_ptr<Document> FormatCall::Read(Host& host, PluginModule& module, const std::string& path)
{
    // Opened first, so a file that cannot be opened throws before the module is called. Locals go
    // in reverse order: the session ends while the record and the descriptor still exist.
    FileDescriptor file(path, O_RDONLY);
    Current current;
    Session session(host, module, current);
    FormatRecord& r = current.record;
    r.dataFork = file.Get();
    std::unique_ptr<Document> doc;
    const int16_t result = session.Sequence(kFormatSelectorReadPrepare, [&]() -> int16_t {
        doc = NewDocument(module, r);
        // From here on advanceState accepts blocks. Its sample size has to be set along with the
        // document, as the band and row buffers are sized from it.
        current.doc = doc.get();
        current.bytes = Document::BytesFor(r.depth);
        return 0;
    });
    if (result != 0)
        Refuse(module, result, "did not read the file", false);
    if (!doc)
        throw FormatModuleError(psapi::kPSParamErr, "\"" + module.Info().name + "\" described no image");
    // No later row comes to push out the last band, so it is written here. This must come before
    // doc is cleared, since FlushBand writes through it.
    FlushBand(current);
    current.doc = nullptr;
    if (doc->Mode() == Document::kIndexed) {
        // The palette is three tables of 256 one after the other: red, green, blue. Write splits
        // it the same way.
        std::vector<uint8_t> palette(768);
        std::memcpy(palette.data(), r.redLUT, 256);
        std::memcpy(palette.data() + 256, r.greenLUT, 256);
        std::memcpy(palette.data() + 512, r.blueLUT, 256);
        doc->SetPalette(std::move(palette));
    }
    // Decoded while the session is alive, since its destructor disposes of this handle.
    if (PSHandle block = r.imageRsrcData; block != nullptr && block->GetSize() > 0) {
        base::ByteReader reader(block->Data(), size_t(block->GetSize()), 0, "format module",
                                "image resources");
        doc->Resources() = ResourceBlockCodec::Decode(reader);
    }
    doc->SetFilePath(path);
    doc->SetTitle(std::filesystem::path(path).filename().string());
    // Comes after the pixels and the other setters, so a freshly opened document counts as
    // unchanged whatever those did to the flag.
    doc->SetDirty(false);
    return doc;
}

void FormatCall::Write(Host& host, PluginModule& module, const Document& doc, const std::string& path)
{
    // The format record's sizes are 16-bit, and the module names its own largest image.
    const int32_t maxRows = module.Info().maxRows > 0 ? std::min(module.Info().maxRows, kMaxSide) : kMaxSide;
    // A module limit of 0 or less means none was given: 0 yields 32767, 30000 stays, and 40000 is
    // cut to 32767.
    const int32_t maxColumns =
        module.Info().maxColumns > 0 ? std::min(module.Info().maxColumns, kMaxSide) : kMaxSide;
    if (doc.Width() > maxColumns || doc.Height() > maxRows)
        throw FormatModuleError(psapi::kPSParamErr,
                                "\"" + module.Info().name + "\" writes images of at most " +
                                    std::to_string(maxColumns) + " x " + std::to_string(maxRows) + " pixels");
    // Refusals leave this function as exceptions, which is how WriteTo learns that the target must
    // not be replaced.
    base::AtomicFile::WriteTo(path, [&](int fd, const std::string&) {
        Current current;
        Session session(host, module, current);
        FormatRecord& r = current.record;
        r.dataFork = fd;
        r.imageMode = doc.Mode();
        // Rows come first: the height goes into v and the width into h.
        r.imageSize = {int16_t(doc.Height()), int16_t(doc.Width())};
        r.depth = int16_t(doc.Depth());
        // The image's own planes: the components, every channel of a multichannel one.
        r.planes = int16_t(doc.Mode() == Document::kMultichannel ? int32_t(doc.Channels().size())
                                                                 : std::max(doc.ComponentChannelCount(), 1));
        // 16.16 fixed point, rounded to the nearest step: 300 becomes 19660800.
        r.imageHRes = r.imageVRes = int32_t(std::lround(doc.Resolution() * 65536.0));
        if (doc.Mode() == Document::kIndexed && doc.Palette().size() >= 768) {
            std::memcpy(r.redLUT, doc.Palette().data(), 256);
            std::memcpy(r.greenLUT, doc.Palette().data() + 256, 256);
            std::memcpy(r.blueLUT, doc.Palette().data() + 512, 256);
        }
        base::ByteWriter w;
        ResourceBlockCodec::Encode(doc.Resources(), w);
        // With no resources the handle stays null and the size 0. Otherwise the copy belongs to
        // the record, and the session's destructor frees it even when a sequence is refused.
        if (!w.Bytes().empty()) {
            r.imageRsrcData = psapi::HostHandle::NewCopy(w.Bytes().data(), int32_t(w.Bytes().size()));
            if (r.imageRsrcData == nullptr)
                throw FormatModuleError(psapi::kPSMemFullErr, "no memory for the document's resources");
            r.imageRsrcSize = int32_t(w.Bytes().size());
        }
        current.doc = const_cast<Document*>(&doc); // read only while writing
        current.writing = true;
        current.bytes = doc.BytesPerSample();
        // All three share one session, so what the module keeps in its data slot or the record
        // during the options sequence is still there when it writes.
        for (const int16_t first :
             {kFormatSelectorOptionsPrepare, kFormatSelectorEstimatePrepare, kFormatSelectorWritePrepare}) {
            // Each sequence starts without a cached band and loads its own on the first transposed
            // row.
            current.x0 = -1;
            if (const int16_t result = session.Sequence(first))
                Refuse(module, result, "did not write the file", true);
        }
    });
}

} // namespace tvrk::host
