/*
 * Plays an import module and adds the documents it produces to the host. Run repeats prepare,
 * start, continue and finish for as long as the module asks for another round, then calls finalize
 * once. After start the module's description becomes a document; during continue the module hands
 * over pixels through AdvanceState, which finds that document by a thread-local pointer. A
 * document reaches the host only when its whole round answered 0. The play's parameters go in as a
 * flattened descriptor handle, and the handle found there at the end is turned into the caller's
 * result.
 */
#include "platform/host/modules/ImportCall.h"

#include "platform/base/Utf.h"
#include "platform/host/HostError.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSAcquire.h"
#include "platform/psapi/PSCodes.h"

#include <memory>
#include <new>

namespace tvrk::host {

namespace {

// Progress reports are dropped; the record just needs a function to point to.
void NoProgress(int32_t, int32_t) {}

// The call in progress: advanceState takes no arguments. Imports do not nest.
struct Current
{
    Host* host = nullptr;
    AcquireRecord record{};
    // Set only from a successful start until the round ends. AdvanceState takes null to mean that
    // there is nowhere to put pixels yet.
    std::unique_ptr<Document> doc;
};
// Non-null only while Run is calling the module, which is also how Run detects an import inside an
// import.
thread_local Current* t_current = nullptr;

// The host's cancel (a test may set one) answers the module's abort checks.
uint8_t Abort()
{
    return t_current != nullptr && t_current->host->TestAbort() ? 1 : 0;
}

// Copies the module's rectangle for planes loPlane to hiPlane into the document's channels, with
// no transposition and no bitmap form.
PSErr AdvanceState()
{
    Current* c = t_current;
    if (c == nullptr || !c->doc)
        return psapi::kPSParamErr;
    const AcquireRecord& r = c->record;
    Document& doc = *c->doc;
    auto& channels = doc.MutableChannels();
    const VRect& rect = r.theRect;
    // Rectangle and planes must lie within the document, as the loops below do no checks. colBytes
    // has to be 1 so that a row's samples are adjacent and WriteRow can take them straight from
    // the module's memory.
    if (r.data == nullptr || rect.top < 0 || rect.left < 0 || rect.bottom > doc.Height() ||
        rect.right > doc.Width() || rect.top >= rect.bottom || rect.left >= rect.right || r.loPlane < 0 ||
        r.hiPlane < r.loPlane || size_t(r.hiPlane) >= channels.size() || r.colBytes != 1)
        return psapi::kPSParamErr;
    const auto* base = static_cast<const uint8_t*>(r.data);
    // Offsets count from the rectangle's top and the first plane: with rowBytes 100 and top 10,
    // row 12 of plane loPlane starts at 200.
    for (int16_t p = r.loPlane; p <= r.hiPlane; ++p)
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            channels[size_t(p)].plane.WriteRow(y, rect.left, rect.right - rect.left,
                                               base + int64_t(y - rect.top) * r.rowBytes +
                                                   int64_t(p - r.loPlane) * r.planeBytes);
    return psapi::kNoErr;
}

// The document a start described: multichannel 8-bit planes, or refused.
std::unique_ptr<Document> NewDocument(const AcquireRecord& r, const std::u16string& name)
{
    const int32_t rows = r.imageSize.v;
    const int32_t columns = r.imageSize.h;
    // Only this one kind of image is taken, which is why AdvanceState can treat a sample as one
    // byte. Empty sizes and plane counts outside 1 to the channel limit are refused as well.
    if (r.imageMode != psapi::kImageModeMultichannel || r.depth != 8 || r.planes < 1 ||
        r.planes > psapi::kMaxDocumentChannels || rows <= 0 || columns <= 0)
        throw HostError(psapi::kPSParamErr, "the import module described no 8-bit multichannel document");
    // The resolution is 16.16 fixed point, so 19660800 becomes 300.
    auto doc = std::make_unique<Document>(Document::kMultichannel, columns, rows, 8, r.imageHRes / 65536.0);
    auto& channels = doc->MutableChannels();
    for (int i = 0; i < r.planes; ++i)
        channels.push_back(Document::FileChannel(Document::kMultichannel, i, columns, rows, 8));
    doc->SetTitle(base::Utf::Utf16ToUtf8(name));
    return doc;
}

} // namespace

SPErr ImportCall::Run(Host& host, PluginModule& module, const psapi::ActionDescriptor* descriptor,
                      int32_t option, std::unique_ptr<psapi::ActionDescriptor>* result)
{
    if (t_current != nullptr)
        throw HostError(psapi::kPSParamErr, "an import module cannot be played inside an import");
    Current current;
    current.host = &host;
    AcquireRecord& r = current.record;
    PIDescriptorParameters params{};
    params.descriptorParametersVersion = kDescriptorParametersVersion;
    params.playInfo = int16_t(option);
    params.recordInfo = int16_t(option);
    // A null descriptor is allowed and leaves the handle null. A failure here throws before
    // t_current is set, so there is no call to undo.
    if (descriptor != nullptr &&
        psapi::GetActionDescriptorSuite()->AsHandle(const_cast<psapi::ActionDescriptor*>(descriptor),
                                                    &params.descriptor) != 0)
        throw HostError(psapi::kPSMemFullErr, "the request does not flatten");
    r.version = kAcquireRecordVersion;
    r.canFinalize = 1;
    r.abortProc = Abort;
    r.progressProc = NoProgress;
    r.advanceState = AdvanceState;
    r.handleProcs = psapi::GetHandleProcs();
    r.bufferProcs = psapi::GetBufferProcs();
    // The record points at a local, which is fine because the module's calls all happen before Run
    // returns.
    r.descriptorParameters = &params;
    r.sSPBasic = host.BasicSuite();
    r.plugInRef = module.Ref();

    PluginMainProc entry = module.FilterEntry();
    // Set once the record is complete. Both ways out below must clear it, since it points at a
    // local.
    t_current = &current;
    SPErr err = psapi::kNoErr;
    try {
        // At most one run per list item the module may hold, and a bound on a module
        // that keeps asking.
        for (int run = 0; run < 1000; ++run) {
            // Cleared for each round, so another round needs a fresh request and an old name
            // cannot carry over to the next document.
            r.acquireAgain = 0;
            r.documentName = nullptr;
            int16_t answer = 0;
            entry(kAcquireSelectorPrepare, &r, &module.Data(), &answer);
            // Copied right after prepare, so the title does not depend on what the module does
            // with its string afterwards.
            const std::u16string name = r.documentName != nullptr ? std::u16string(r.documentName) : u"";
            if (answer == 0)
                entry(kAcquireSelectorStart, &r, &module.Data(), &answer);
            if (answer == 0) {
                // Has to come between start, which describes the image, and continue, which
                // delivers the pixels. A description it refuses throws and ends the whole play.
                current.doc = NewDocument(r, name);
                entry(kAcquireSelectorContinue, &r, &module.Data(), &answer);
            }
            int16_t finished = 0;
            // Runs whatever the earlier selectors answered; its own result counts only if they all
            // answered 0.
            entry(kAcquireSelectorFinish, &r, &module.Data(), &finished);
            if (answer == 0)
                answer = finished;
            // Documents from earlier rounds stay with the host when a later round fails.
            if (answer == 0 && current.doc)
                host.NoteCreated(host.AddDocument(std::move(current.doc)));
            // Drops the document of a failed round, so the next one starts with none.
            current.doc.reset();
            if (answer != 0) {
                err = answer;
                break;
            }
            if (!r.acquireAgain)
                break;
        }
        int16_t answer = 0;
        // Called once after the last round, even a failed one. Its answer is reported only when no
        // round failed.
        entry(kAcquireSelectorFinalize, &r, &module.Data(), &answer);
        if (err == 0)
            err = answer;
    } catch (...) {
        // Without this the pointer would outlive the local it points at, and the next import on
        // this thread would be refused as nested.
        t_current = nullptr;
        psapi::HostHandle::Dispose(params.descriptor);
        throw;
    }
    t_current = nullptr;
    // The handle is read back before it is disposed of. If it cannot be turned into a descriptor,
    // *result is left as it was and the error code does not change.
    if (params.descriptor != nullptr && result != nullptr) {
        PIActionDescriptor d = nullptr;
        if (psapi::GetActionDescriptorSuite()->HandleToDescriptor(params.descriptor, &d) == 0 && d)
            result->reset(d);
    }
    psapi::HostHandle::Dispose(params.descriptor);
    return err;
}

} // namespace tvrk::host
