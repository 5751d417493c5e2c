// The hidden indexed-image import: given an indexed PSD or TIFF in a descriptor list
// 'idxK' of 'idxS' items ('Cmd ', 'Path'), it makes an 8-bit multichannel document with
// one mask channel per used palette colour (0 where the pixel has that colour, 255
// elsewhere) and answers the colours' RGB values under 'RLUT', 'GLUT' and 'BLUT'. The
// host runs prepare, start, continue and finish once per item (acquireAgain), then
// finalize when it said it would. A failure is answered with its reason too, as the text
// 'Msge' of the answer, the key a host and a calling plug-in read a failed play's
// reason from.

#include "platform/base/Utf.h"
#include "platform/psapi/PSAcquire.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSSuites.h"
#include "plugins/tabrion/readers/CRWPSDFile.h"
#include "plugins/tabrion/readers/CRWTiffFile.h"
#include "plugins/tabrion/readers/IndexedPlanes.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace tvrk::tabrion;

// Start answers these first three for files it turns down; kUnexpected stands for an exception
// other than a failed allocation.
constexpr int16_t kNotTiffOrPsd = -30000;
constexpr int16_t kNotIndexed = -30001;
constexpr int16_t kBadPlaneCount = -30005;
constexpr int16_t kUnexpected = 21069;
// Prepare does not treat this answer as a failure: the item simply has no 'Path', and g.path stays
// as it was.
constexpr int16_t kMissingParameter = -1715;
constexpr size_t kMaxResults = 50;
// Counted in bytes of the string as it is received, so a name with multi-byte characters reaches
// the limit with fewer characters.
constexpr uint32_t kMaxPath = 255;

// The state of one import sequence. PluginMain creates it on the first call and finds it again
// through *data until the last one. Prepare resets the sequence fields once; the rest is renewed
// item by item.
struct Globals
{
    // Set by PluginMain after a failing call and not cleared by later successes, so that Finalize
    // can still answer it.
    int16_t lastError = 0;
    // Why the last failure of the sequence happened, answered as 'Msge'.
    std::string reason;
    // 'Writ' gives one channel per used colour; with another command Start makes a single channel.
    uint32_t command = ::FourCC("WriD");
    std::string path;
    // Prepare only notes the long path; Start is the one that refuses it.
    bool pathTooLong = false;
    // The record's documentName points into this string, so it has to live on after Prepare
    // returns.
    std::u16string name;
    // Opened by Start, read a second time by Continue and closed by Finish, or earlier by a
    // failure.
    std::unique_ptr<CRWImageFile> reader;
    int16_t planes = 1;
    int32_t rows = 256;
    int32_t columns = 256;
    int16_t mode = 0;
    int16_t depth = 8;
    double hRes = 72;
    double vRes = 72;
    // Red, green and blue values by palette index, in that order.
    uint8_t lut[3][256] = {};
    // Filled by Start's first pass over the rows, then used by Continue for the masks and by
    // Finish for the colour lists.
    IndexedPlanes indexed;
    // Items still to come after the current one; Finish asks for another run while this is above
    // 0.
    uint32_t itemsLeft = 0;
    uint32_t nextItem = 0;
    bool firstDone = false;
    // Tells Finish whether this run took an item from the list, and so whether there is a result
    // to keep.
    bool itemRead = false;
    // Each kept result: the three lists.
    std::vector<std::array<std::string, 3>> results;
};

// Answers null both without a basic suite and when the host refuses the suite, so callers need one
// test only.
template <class Suite> const Suite* Acquire(SPBasicSuite* basic, const char* name, int32_t version)
{
    const void* s = nullptr;
    if (basic == nullptr || basic->AcquireSuite(name, version, &s) != 0)
        return nullptr;
    return static_cast<const Suite*>(s);
}

// The suites a call needs, released when the call ends.
struct Suites
{
    explicit Suites(SPBasicSuite* b) : basic(b)
    {
        descriptor = Acquire<PSActionDescriptorSuite5>(basic, kPSActionDescriptorSuite,
                                                       kPSActionDescriptorSuiteVersion);
        list = Acquire<PSActionListSuite3>(basic, kPSActionListSuite, kPSActionListSuiteVersion);
    }
    ~Suites()
    {
        // Only a suite that was acquired is released; a non-null pointer also proves that basic is
        // not null.
        if (descriptor != nullptr)
            basic->ReleaseSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion);
        if (list != nullptr)
            basic->ReleaseSuite(kPSActionListSuite, kPSActionListSuiteVersion);
    }
    // A copy would release the same suites a second time.
    Suites(const Suites&) = delete;
    Suites& operator=(const Suites&) = delete;

    SPBasicSuite* basic;
    const PSActionDescriptorSuite5* descriptor = nullptr;
    const PSActionListSuite3* list = nullptr;
};

// Keeps the reason of a failure and answers its code.
int16_t Refuse(Globals& g, int16_t code, std::string reason)
{
    g.reason = std::move(reason);
    return code;
}

// The file named in a reason.
std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Serves the refusal text of Start, which asks only for modes other than indexed; indexed itself
// would come out as unknown. The deep modes share the name of their 8-bit form.
const char* ModeName(int16_t mode)
{
    switch (mode) {
    case kModeBitmap:
        return "bitmap";
    case kModeGray:
    case kModeGray16:
        return "greyscale";
    case kModeRGB:
    case kModeRGB48:
        return "RGB colour";
    case kModeCMYK:
    case kModeCMYK64:
        return "CMYK colour";
    case kModeMultichannel:
    case kModeDeepMultichannel:
        return "multichannel";
    case kModeDuotone:
    case kModeDuotone16:
        return "duotone";
    case kModeLab:
    case kModeLab48:
        return "Lab colour";
    default:
        return "an unknown mode";
    }
}

// A reader's failure in words: the reader's own reason, or its code.
std::string ReaderFailure(const CRWImageFile& reader, int16_t code)
{
    return reader.Reason().empty() ? "the reader answered " + std::to_string(code) : reader.Reason();
}

// Ends reading before closing the file and then drops the reader. Without a reader it does
// nothing, so failure paths and Finish may both call it.
void Forget(Globals& g)
{
    if (g.reader) {
        g.reader->FinishRead();
        g.reader->Close();
        g.reader.reset();
    }
}

// The base name of a path without its extension.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "/a/pic.old.psd" gives "pic.old". A dot in first place is
    // kept, so ".psd" does not become an empty name.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Takes the next item from the list and names the document after its path. The file itself is not
// touched before Start, so a missing file does not show here.
int16_t Prepare(AcquireRecord* r, Globals& g)
{
    r->maxData = 0;
    if (r->bufferProcs == nullptr)
        return Refuse(g, psapi::kPSUserCanceledErr, "the host lacks the buffer procedures");
    // Prepare runs once per item, but the position in the list and the last error belong to the
    // whole sequence and may be reset only on its first run.
    if (!g.firstDone) {
        g.firstDone = true;
        g.command = ::FourCC("WriD");
        g.path.clear();
        g.planes = 1;
        g.rows = g.columns = 256;
        g.hRes = g.vRes = 72;
        g.nextItem = 0;
        g.itemsLeft = 0;
        g.lastError = 0;
        g.reason.clear();
    }
    // If this run finds no item, Finish must not keep a result or ask for another run.
    g.itemRead = false;
    g.pathTooLong = false;
    Suites s(r->sSPBasic);
    if (s.descriptor == nullptr || s.list == nullptr)
        return Refuse(g, psapi::kPSUserCanceledErr, "the host lacks the descriptor or list suite");
    PIActionDescriptor outer = nullptr;
    if (r->descriptorParameters == nullptr || r->descriptorParameters->descriptor == nullptr ||
        s.descriptor->HandleToDescriptor(r->descriptorParameters->descriptor, &outer) != 0)
        return 0; // nothing to import: the document keeps its defaults
    int16_t result = 0;
    PIActionList items = nullptr;
    if (s.descriptor->GetList(outer, ::FourCC("idxK"), &items) == 0) {
        uint32_t count = 0;
        s.list->GetCount(items, &count);
        // With 3 items and nextItem 1 this gives 2, and taking the item below leaves 1. The
        // comparison keeps the unsigned difference from wrapping when the list is shorter than
        // nextItem.
        g.itemsLeft = count > g.nextItem ? count - g.nextItem : 0;
        if (g.itemsLeft > 0) {
            DescriptorClassID type = 0;
            PIActionDescriptor item = nullptr;
            if (s.list->GetObject(items, g.nextItem, &type, &item) == 0) {
                DescriptorEnumTypeID enumType = 0;
                DescriptorEnumID command = 0;
                // An item without 'Cmd ' leaves the command as it was, at first 'WriD'.
                if (s.descriptor->GetEnumerated(item, ::FourCC("Cmd "), &enumType, &command) == 0)
                    g.command = command;
                // Room for more than the limit, so that a longer path is refused
                // rather than cut into the name of another file.
                std::vector<char> path(4096, 0);
                const SPErr err =
                    s.descriptor->GetString(item, ::FourCC("Path"), path.data(), uint32_t(path.size()));
                if (err == 0) {
                    g.path = path.data();
                    g.pathTooLong = g.path.size() > kMaxPath;
                    if (g.pathTooLong)
                        g.path.clear();
                } else if (err != kMissingParameter) {
                    // The code is kept rather than returned at once, because the item, the list
                    // and the outer descriptor still have to be freed.
                    result = Refuse(g, int16_t(err), "the item's 'Path' does not read");
                }
                s.descriptor->Free(item);
            }
            // The item counts as taken even if its object or path could not be read, so the next
            // Prepare moves on instead of meeting it again.
            g.itemRead = true;
            ++g.nextItem;
            --g.itemsLeft;
        }
        s.list->Free(items);
    }
    s.descriptor->Free(outer);
    g.name = tvrk::base::Utf::Utf8ToUtf16(BaseName(g.path));
    // The host gets a pointer, not a string of its own: it holds until the next Prepare assigns
    // g.name or the globals are deleted.
    r->documentName = g.name.c_str();
    return result;
}

// One row of palette indices, after asking the abort procedure and reporting progress.
int16_t NextRow(AcquireRecord* r, Globals& g, int32_t row, uint8_t* indices)
{
    if (r->abortProc != nullptr && r->abortProc() != 0)
        return Refuse(g, psapi::kPSUserCanceledErr, {}); // the user's answer needs no reason
    // Start and Continue both read the image through here, so the progress runs over the rows
    // twice.
    if (r->progressProc != nullptr)
        r->progressProc(row, g.rows);
    const uint8_t* data = nullptr;
    int32_t length = 0;
    // The row stays in the reader's memory; nothing here frees it, and the indices are unpacked
    // into the caller's array at once.
    const int16_t err = g.reader->ReadRow(row, 0, &data, &length);
    if (err != 0)
        return Refuse(g, err, Quoted(g.path) + ": " + ReaderFailure(*g.reader, err));
    // Samples deeper than 8 bits, or a row shorter than its columns.
    if (!UnpackIndices(data, length, g.depth, g.columns, indices))
        return Refuse(g, -36,
                      g.depth > 8 ? Quoted(g.path) + " holds samples of " + std::to_string(g.depth) +
                                        " bits; palette indices have 1, 2, 4 or 8"
                                  : Quoted(g.path) + ": row " + std::to_string(row) + " holds " +
                                        std::to_string(length) + " bytes, fewer than its " +
                                        std::to_string(g.columns) + " pixels need");
    return 0;
}

// Reads the whole image once just to count the palette indices in use. The number of channels must
// stand in the record before Continue delivers pixels, so Continue has to read the rows a second
// time.
int16_t Start(AcquireRecord* r, Globals& g)
{
    if (r->bufferProcs == nullptr)
        return Refuse(g, psapi::kPSUserCanceledErr, "the host lacks the buffer procedures");
    // A reader or counts left by the previous item would otherwise mix with this one.
    Forget(g);
    g.indexed.Clear();
    if (g.pathTooLong)
        return Refuse(g, -43, "the path is longer than " + std::to_string(kMaxPath) + " bytes");
    // Four bytes tell both formats apart; "got" lets a shorter or empty file be turned down
    // without looking at bytes that were not read.
    uint8_t head[4] = {};
    size_t got = 0;
    if (std::FILE* f = std::fopen(g.path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    } else {
        // Taken at once, since building the message may call functions that change errno.
        const int error = errno;
        return Refuse(g, -43, "cannot open " + Quoted(g.path) + ": " + std::strerror(error));
    }
    if (CRWImageFile::IsTiff(head, got))
        g.reader = std::make_unique<CRWTiffFile>(g.path);
    else if (CRWImageFile::IsPsd(head, got))
        g.reader = std::make_unique<CRWPSDFile>(g.path);
    else
        return Refuse(g, kNotTiffOrPsd,
                      Quoted(g.path) + " is neither a TIFF file (it starts with \"II\" or \"MM\") nor a "
                                       "PSD file (\"8BPS\")");

    CRWImageFile& reader = *g.reader;
    // Has to run while the reader still exists: the reason is fetched from it, and Forget destroys
    // it.
    const auto readerFailure = [&](int16_t code) {
        return Refuse(g, code, Quoted(g.path) + ": " + ReaderFailure(reader, code));
    };
    int16_t err = reader.Open(1);
    if (err == 0)
        err = reader.ReadHeader();
    // The cast is null for a TIFF reader, which then goes through GetProperty below; after a
    // failed open or header neither branch runs.
    if (auto* psd = dynamic_cast<CRWPSDFile*>(&reader); err == 0 && psd != nullptr) {
        g.mode = psd->Mode();
        g.rows = psd->Rows();
        g.columns = psd->Columns();
        g.depth = psd->Depth();
        g.hRes = psd->HorizontalResolution();
        g.vRes = psd->VerticalResolution();
    } else if (err == 0) {
        // The base reader's GetProperty refuses a size that is not exactly its field's, so 2, 4
        // and 8 must match the int16_t, int32_t and double fields here.
        err = reader.GetProperty(::FourCC("Mode"), &g.mode, 2);
        if (err == 0)
            err = reader.GetProperty(::FourCC("Rows"), &g.rows, 4);
        if (err == 0)
            err = reader.GetProperty(::FourCC("Cols"), &g.columns, 4);
        if (err == 0)
            err = reader.GetProperty(::FourCC("Dpth"), &g.depth, 2);
        if (err == 0)
            err = reader.GetProperty(::FourCC("HRes"), &g.hRes, 8);
        if (err == 0)
            err = reader.GetProperty(::FourCC("VRes"), &g.vRes, 8);
    }
    // One chain, so that the first failure gives the reason: the reader's own, then the mode, then
    // the size.
    if (err != 0)
        err = readerFailure(err);
    else if (g.mode != kModeIndexed)
        err = Refuse(g, kNotIndexed,
                     Quoted(g.path) + " is not in indexed colour: its image is " + ModeName(g.mode) +
                         (reader.Reason().empty() ? std::string() : " (" + reader.Reason() + ")"));
    // The record holds 16-bit sizes.
    else if (g.rows <= 0 || g.columns <= 0 || g.rows > 32767 || g.columns > 32767)
        err = Refuse(g, -36,
                     Quoted(g.path) + " is " + std::to_string(g.columns) + " x " + std::to_string(g.rows) +
                         " pixels; the import makes documents of 1 to 32767 pixels a side");
    // The palette is kept in g because Finish turns it into the answered lists.
    for (int t = 0; err == 0 && t < 3; ++t)
        if ((err = reader.GetProperty(::FourCC(t == 0   ? "rLUT"
                                               : t == 1 ? "gLUT"
                                                        : "bLUT"),
                                      g.lut[t], 256)) != 0)
            err = Refuse(g, err, Quoted(g.path) + ": the reader gives no palette");
    if (err == 0 && (err = reader.PrepareRead()) != 0)
        err = readerFailure(err);
    // A refused file gets this far too, and its width may be negative; converted to size_t that
    // would ask for an enormous array.
    std::vector<uint8_t> indices(size_t(g.columns > 0 ? g.columns : 0));
    for (int32_t row = 0; err == 0 && row < g.rows; ++row) {
        err = NextRow(r, g, row, indices.data());
        if (err == 0)
            g.indexed.Count(indices.data(), g.columns);
    }
    // Closes the first pass; the file stays open, and Continue begins its own pass with
    // PrepareRead.
    if (err == 0 && (err = reader.FinishRead()) != 0)
        err = readerFailure(err);
    // The reasons were copied into g by now, so the reader can go.
    if (err != 0) {
        Forget(g);
        return err;
    }
    int used = g.indexed.MapChannels();
    // A picture using 5 colours gives 5 channels with 'Writ' and 1 otherwise.
    g.planes = int16_t(g.command == ::FourCC("Writ") ? used : 1);
    if (g.planes < 1 || g.planes > IndexedPlanes::kMaxPlanes) {
        Forget(g);
        return Refuse(g, kBadPlaneCount,
                      Quoted(g.path) + " uses " + std::to_string(used) +
                          " palette colours: a document takes 1 to " +
                          std::to_string(IndexedPlanes::kMaxPlanes) + " channels");
    }
    r->imageMode = kModeMultichannel;
    // Height comes first. The casts lose nothing, as both sides were limited to 32767 above.
    r->imageSize = PSPoint16{int16_t(g.rows), int16_t(g.columns)};
    r->depth = 8;
    r->planes = g.planes;
    // Resolutions are 16.16 fixed-point numbers and keep only their whole part: 72.9 becomes 72 x
    // 65536 = 4718592.
    r->imageHRes = int32_t(std::trunc(g.hRes)) << 16;
    r->imageVRes = int32_t(std::trunc(g.vRes)) << 16;
    return 0;
}

// The second pass: each row of indices becomes one mask row per channel, and each mask row is
// handed over by its own advanceState call. 100 rows in 3 channels make 300 calls.
int16_t Continue(AcquireRecord* r, Globals& g)
{
    // Only a Start that succeeded leaves a reader behind.
    if (!g.reader)
        return Refuse(g, -36, "no image was started");
    if (r->advanceState == nullptr || r->bufferProcs == nullptr) {
        Forget(g);
        return Refuse(g, psapi::kPSUserCanceledErr, "the host lacks advanceState or the buffer procedures");
    }
    CRWImageFile& reader = *g.reader;
    int16_t err = reader.PrepareRead();
    if (err != 0)
        err = Refuse(g, err, Quoted(g.path) + ": " + ReaderFailure(reader, err));
    // Stays null until the host has given memory; the clean-up at the end tests it.
    PSBufferID buffer = nullptr;
    const int32_t planeBytes = g.columns;
    // Room for one row of each channel, laid end to end: 640 columns and 3 channels take 1920
    // bytes, with channel 2 starting at byte 1280.
    if (err == 0 && r->bufferProcs->allocateProc(planeBytes * g.planes, &buffer) != 0)
        err = Refuse(g, -108,
                     "the host has no buffer for " + std::to_string(g.planes) + " rows of " +
                         std::to_string(planeBytes) + " bytes");
    auto* base = err == 0 ? static_cast<uint8_t*>(r->bufferProcs->lockProc(buffer, 0)) : nullptr;
    if (err == 0 && base == nullptr)
        err = Refuse(g, -108, "the host's row buffer does not lock");
    std::vector<uint8_t> indices(size_t(g.columns));
    std::vector<uint8_t*> planes;
    for (int j = 0; err == 0 && j < g.planes; ++j)
        planes.push_back(base + size_t(j) * size_t(planeBytes));
    for (int32_t row = 0; err == 0 && row < g.rows; ++row) {
        err = NextRow(r, g, row, indices.data());
        if (err != 0)
            break;
        // One call fills the row of all channels, so the inner loop only has to point the record
        // at each.
        g.indexed.Masks(indices.data(), g.columns, planes.data(), g.planes);
        for (int16_t j = 0; j < g.planes && err == 0; ++j) {
            r->data = planes[size_t(j)];
            // A rectangle one row high; the bottom and right edges lie just outside it.
            r->theRect = VRect{row, 0, row + 1, g.columns};
            r->loPlane = r->hiPlane = j;
            r->colBytes = 1;
            r->rowBytes = g.columns;
            // No distance between planes is needed, since each call carries a single one.
            r->planeBytes = 0;
            err = int16_t(r->advanceState());
            if (err != 0)
                err = Refuse(g, err,
                             "the host refused row " + std::to_string(row) + " of channel " +
                                 std::to_string(j));
        }
    }
    // Runs after a failed row as well, so that PrepareRead is always followed by its end; its own
    // code counts only if nothing failed before.
    const int16_t finished = reader.FinishRead();
    if (err == 0)
        err = finished;
    // The record must not keep pointing into a buffer that is freed next.
    r->data = nullptr;
    if (buffer != nullptr) {
        r->bufferProcs->unlockProc(buffer);
        r->bufferProcs->freeProc(buffer);
    }
    // After a success the reader stays open for Finish to close.
    if (err != 0)
        Forget(g);
    return err;
}

// Puts the kept results under 'idxK' in the record's descriptor, and the reason of the
// sequence's failure as 'Msge', and forgets the results.
int16_t ReturnResults(AcquireRecord* r, Globals& g)
{
    // With neither a result nor a reason, the host's descriptor is left as it came.
    if ((g.results.empty() && g.reason.empty()) || r->descriptorParameters == nullptr)
        return 0;
    Suites s(r->sSPBasic);
    if (s.descriptor == nullptr || s.list == nullptr)
        return psapi::kPSUserCanceledErr;
    PIActionDescriptor outer = nullptr;
    PIActionList items = nullptr;
    if (s.descriptor->Make(&outer) != 0 || s.list->Make(&items) != 0)
        return -108;
    for (const auto& lists : g.results) {
        PIActionDescriptor item = nullptr;
        // A result without a descriptor is left out, and the others are still answered.
        if (s.descriptor->Make(&item) != 0)
            continue;
        s.descriptor->PutString(item, ::FourCC("RLUT"), lists[0].c_str());
        s.descriptor->PutString(item, ::FourCC("GLUT"), lists[1].c_str());
        s.descriptor->PutString(item, ::FourCC("BLUT"), lists[2].c_str());
        s.list->PutObject(items, ::FourCC("idxS"), item);
        s.descriptor->Free(item);
    }
    s.descriptor->PutList(outer, ::FourCC("idxK"), items);
    s.list->Free(items);
    // The code comes from an earlier call of the sequence. An abort by the user leaves an empty
    // reason and therefore no 'Msge'.
    if (g.lastError != 0 && !g.reason.empty())
        s.descriptor->PutString(outer, ::FourCC("Msge"), g.reason.c_str());
    PSHandle handle = nullptr;
    const SPErr err = s.descriptor->AsHandle(outer, &handle);
    s.descriptor->Free(outer);
    if (err != 0)
        return int16_t(err);
    // The old handle goes only once the new one exists, so the failures above leave the record
    // with its former descriptor.
    if (r->descriptorParameters->descriptor != nullptr && r->handleProcs != nullptr)
        r->handleProcs->disposeProc(r->descriptorParameters->descriptor);
    r->descriptorParameters->descriptor = handle;
    g.results.clear();
    return 0;
}

int16_t Finish(AcquireRecord* r, Globals& g)
{
    // Set before anything else here can fail, since PluginMain reads it to decide whether the
    // sequence is over.
    r->acquireAgain = g.itemRead && g.itemsLeft > 0 ? 1 : 0;
    if (g.itemRead) {
        // The lists must be made now: the next Start clears the counts and loads another palette.
        std::array<std::string, 3> lists;
        for (int t = 0; t < 3; ++t)
            lists[size_t(t)] = g.indexed.List(g.lut[t]);
        // From the 51st result on, the newest replaces the last one kept, and the list stays at
        // 50.
        if (g.results.size() >= kMaxResults)
            g.results.back() = std::move(lists);
        else
            g.results.push_back(std::move(lists));
    }
    int16_t err = 0;
    // If the host can finalize, the results wait in g and are answered there together.
    if (!r->canFinalize)
        err = ReturnResults(r, g);
    Forget(g);
    return err;
}

int16_t Run(int16_t selector, AcquireRecord* r, Globals& g)
{
    switch (selector) {
    case kAcquireSelectorPrepare:
        return Prepare(r, g);
    case kAcquireSelectorStart:
        return Start(r, g);
    case kAcquireSelectorContinue:
        return Continue(r, g);
    case kAcquireSelectorFinish:
        return Finish(r, g);
    // A failure in handing over the results goes first; otherwise the sequence ends with the last
    // error of its items.
    case kAcquireSelectorFinalize: {
        const int16_t err = ReturnResults(r, g);
        return err != 0 ? err : g.lastError;
    }
    default:
        return 0;
    }
}

} // namespace

// The one entry point, called once per selector. It keeps the globals in *data between calls,
// turns exceptions into codes and deletes the globals when the sequence ends.
TVRK_PLUGIN_EXPORT void PluginMain(int16_t selector, void* block, intptr_t* data, int16_t* result)
{
    *result = 0;
    // The about call is answered before the block is taken for an acquire record.
    if (selector == kAcquireSelectorAbout || block == nullptr || data == nullptr)
        return;
    auto* r = static_cast<AcquireRecord*>(block);
    auto* g = reinterpret_cast<Globals*>(*data);
    if (g == nullptr) {
        // The allocation lies outside the try block, so it must report failure by null and not by
        // throwing.
        g = new (std::nothrow) Globals;
        if (g == nullptr) {
            *result = -108;
            return;
        }
        *data = reinterpret_cast<intptr_t>(g);
    }
    int16_t err = 0;
    // An exception must not pass into the host; the open file is given up before the code is
    // answered.
    try {
        err = Run(selector, r, *g);
    } catch (const std::bad_alloc&) {
        Forget(*g);
        err = -108;
    } catch (...) {
        Forget(*g);
        err = kUnexpected;
    }
    if (err != 0)
        g->lastError = err;
    *result = err;
    // The last run of the sequence ends the module's data.
    const bool last = (selector == kAcquireSelectorFinalize) ||
                      (selector == kAcquireSelectorFinish && !r->acquireAgain && !r->canFinalize) ||
                      (err != 0 && !r->canFinalize);
    // A failure ends the sequence at once only if no finalize call will follow; otherwise the
    // globals stay, as Finalize answers the kept results and reason. Zeroing *data makes the next
    // call begin anew.
    if (last) {
        delete g;
        *data = 0;
    }
}
