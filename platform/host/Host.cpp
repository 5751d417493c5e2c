/*
 * Holds the state of the one host in a process: its open documents, the plug-in host, the
 * notifiers and the event log. Documents are known by ID and the target is kept as an ID too, so
 * each use looks it up afresh. Opening and saving try a loaded format plug-in first and then the
 * built-in file code, and report failure by exceptions. Events go from Play to PlayInner, which
 * turns exceptions into result codes; Play then logs the outcome and, after a success, calls the
 * notifiers.
 */
#include "platform/host/Host.h"

#include "platform/base/FileFormatError.h"
#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/EventContext.h"
#include "platform/host/events/ObjectDescriptors.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/modules/FormatCall.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/suites/BasicSuite.h"
#include "platform/psapi/PSCodes.h"

#include <cassert>
#include <filesystem>

namespace tvrk::host {

namespace {
// Set at the end of the constructor and cleared by the destructor, with no lock around it.
Host* g_current = nullptr;

// The result keeps its dot: "Photo.PSD" gives ".psd" and "a.tar.gz" gives ".gz". A name without an
// extension gives an empty string, which the save methods treat as PSD. The cast is needed because
// tolower is undefined for negative char values.
std::string Extension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (auto& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
} // namespace

// The checks come before the changes to process-wide state, so a refused host leaves the tile size
// and the current host as they were. The constructing thread becomes the one that CheckThread
// accepts.
Host::Host(HostSettings settings)
    : m_settings(std::move(settings)), m_strings(std::make_unique<StringIds>()),
      m_thread(std::this_thread::get_id())
{
    if (g_current)
        throw std::logic_error("a process holds one host at a time");
    if (m_settings.tileWidth < 16 || m_settings.tileHeight < 16 || m_settings.tileWidth > 4096 ||
        m_settings.tileHeight > 4096)
        throw std::invalid_argument("tile sides run from 16 to 4096 pixels");
    // The default tile size is shared by the whole process, so the old one is kept for the
    // destructor to put back.
    m_previousTile = {TiledPlane::DefaultTileWidth(), TiledPlane::DefaultTileHeight()};
    TiledPlane::SetDefaultTileSize(m_settings.tileWidth, m_settings.tileHeight);
    g_current = this;
}

Host::~Host()
{
    // Plug-ins shut down while the documents they may ask about are still open.
    m_modules.reset();
    m_documents.clear();
    TiledPlane::SetDefaultTileSize(m_previousTile.first, m_previousTile.second);
    // Cleared last, so Current() still answers this host while the plug-ins above shut down.
    if (g_current == this)
        g_current = nullptr;
}

Host* Host::Current()
{
    return g_current;
}

// An assert, so it checks nothing in builds that define NDEBUG.
void Host::CheckThread() const
{
    assert(std::this_thread::get_id() == m_thread && "host suites are called on the host's thread");
}

// ---- documents ---------------------------------------------------------------------------------

void HostDocument::TargetComponents()
{
    // Collects indices into Channels(). Three component channels followed by another kind give 0,
    // 1, 2. If no channel is a component, all of them are targeted, so the list is empty only for
    // a document without channels.
    targetChannels.clear();
    const auto& channels = doc->Channels();
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].IsComponent())
            targetChannels.push_back(int(i));
    if (targetChannels.empty())
        for (size_t i = 0; i < channels.size(); ++i)
            targetChannels.push_back(int(i));
}

// Takes ownership, gives the document its ID and makes it the target. NewDocument and OpenDocument
// both end here.
int32_t Host::AddDocument(std::unique_ptr<Document> doc)
{
    if (!doc)
        throw std::invalid_argument("no document");
    auto hd = std::make_unique<HostDocument>();
    // IDs only count upwards, so the ID of a closed document is not handed out again and finds
    // nothing.
    const int32_t id = m_nextId++;
    doc->SetId(id);
    if (doc->Title().empty())
        doc->SetTitle("Untitled-" + std::to_string(m_untitled++));
    // Without a target layer the last one in the list is chosen; a choice already made is kept.
    if (doc->TargetLayerIds().empty() && !doc->Layers().empty())
        doc->TargetLayerIds().push_back(doc->Layers().back().id);
    hd->doc = std::move(doc);
    // Reads the channels through hd->doc, so the document has to be moved in first.
    hd->TargetComponents();
    m_documents.push_back(std::move(hd));
    m_targetId = id;
    return id;
}

int32_t Host::NewDocument(int16_t mode, int32_t width, int32_t height, int depth, double resolution,
                          const std::string& title)
{
    // Written as a negation so that NaN, for which both comparisons are false, is refused as well.
    if (!(resolution > 0.0 && resolution <= 1e5))
        throw std::invalid_argument("resolution out of range");
    if (width > 300000 || height > 300000)
        throw std::invalid_argument("a document side holds at most 300000 pixels");
    auto doc = std::make_unique<Document>(mode, width, height, depth, resolution);
    doc->SetTitle(title);
    return AddDocument(std::move(doc));
}

int32_t Host::OpenDocument(const std::string& path)
{
    // A plug-in that claims the extension goes before the built-in reader, even for .psd. The flag
    // of FindFormat is false for reading and true for writing. Opening a file does not create the
    // plug-in host.
    if (m_modules)
        if (PluginModule* format = m_modules->FindFormat(Extension(path), false))
            return AddDocument(FormatCall::Read(*this, *format, path));
    return AddDocument(DocumentFile::Open(path));
}

void Host::SaveDocument(int32_t id, const std::string& path)
{
    HostDocument* hd = FindDocument(id);
    if (!hd)
        throw std::invalid_argument("no open document has ID " + std::to_string(id));
    const std::string ext = Extension(path);
    if (PluginModule* format = m_modules ? m_modules->FindFormat(ext, true) : nullptr) {
        FormatCall::Write(*this, *format, *hd->doc, path);
        // Reached only once Write has returned; if it throws, these three updates are skipped.
        hd->doc->SetFilePath(path);
        hd->doc->SetTitle(std::filesystem::path(path).filename().string());
        hd->doc->SetDirty(false);
    } else if (ext == ".psb")
        DocumentFile::SaveAsPSB(*hd->doc, path);
    else if (ext == ".tif" || ext == ".tiff")
        DocumentFile::SaveAsTIFF(*hd->doc, path, true, false);
    else if (ext == ".png")
        DocumentFile::ExportPNG(*hd->doc, path);
    else if (ext == ".psd" || ext.empty())
        DocumentFile::SaveAsPSD(*hd->doc, path);
    else
        CheckSaveTarget(path);
}

// Accepts the endings that SaveDocument can write and throws for the rest. The list must match the
// branches there: an ending accepted here without a branch of its own would let SaveDocument
// return with nothing written and no error. Called from its last branch, this ends in the
// exception.
void Host::CheckSaveTarget(const std::string& path) const
{
    const std::string ext = Extension(path);
    if (m_modules && m_modules->FindFormat(ext, true))
        return;
    if (ext == ".psb" || ext == ".tif" || ext == ".tiff" || ext == ".png" || ext == ".psd" || ext.empty())
        return;
    // A PSD under a name another program reads as its own format would be a failure
    // reported as a save: nothing is written.
    throw NotSupportedError("\"" + path + "\" not written: no loaded plug-in writes \"" + ext +
                            "\" files (the host itself writes .psd, .psb, .tif, .tiff and .png)");
}

void Host::SaveDocumentInPlace(int32_t id)
{
    HostDocument* hd = FindDocument(id);
    if (!hd)
        throw std::invalid_argument("no open document has ID " + std::to_string(id));
    const std::string path = hd->doc->FilePath();
    if (path.empty())
        throw std::invalid_argument("the document has no file yet");
    const std::string ext = Extension(path);
    if (PluginModule* format = m_modules ? m_modules->FindFormat(ext, true) : nullptr) {
        FormatCall::Write(*this, *format, *hd->doc, path);
        // Unlike SaveDocument this list has no .png, so a document whose file is "photo.png" is
        // refused here unless a loaded plug-in writes that format.
        hd->doc->SetDirty(false);
    } else if (ext == ".psd" || ext == ".psb" || ext == ".tif" || ext == ".tiff" || ext.empty())
        DocumentFile::Save(*hd->doc);
    else
        // A document read through a format module keeps that file's name: a PSD written
        // over it would destroy the file the user opened.
        throw NotSupportedError("\"" + path + "\" not saved: no loaded plug-in writes \"" + ext +
                                "\" files (the host itself writes .psd, .psb, .tif and .tiff)");
}

void Host::CloseDocument(int32_t id)
{
    const int i = FindDocumentIndex(id);
    if (i < 0)
        throw std::invalid_argument("no open document has ID " + std::to_string(id));
    // Destroys the HostDocument, so pointers to it from FindDocument or DocumentAt dangle
    // afterwards. Those to other documents stay valid, because the vector moves only the owning
    // pointers. Unsaved changes are not asked about.
    m_documents.erase(m_documents.begin() + i);
    // The target moves to the document added last, not the one used last; 0 means none. Closing a
    // document that is not the target leaves the target alone.
    if (m_targetId == id)
        m_targetId = m_documents.empty() ? 0 : m_documents.back()->doc->Id();
}

HostDocument* Host::DocumentAt(size_t index)
{
    return index < m_documents.size() ? m_documents[index].get() : nullptr;
}

int Host::FindDocumentIndex(int32_t id) const
{
    for (size_t i = 0; i < m_documents.size(); ++i)
        if (m_documents[i]->doc->Id() == id)
            return int(i);
    return -1;
}

HostDocument* Host::FindDocument(int32_t id)
{
    const int i = FindDocumentIndex(id);
    return i < 0 ? nullptr : m_documents[size_t(i)].get();
}

// Null when no document is open, so callers have to check.
HostDocument* Host::TargetDocument()
{
    return FindDocument(m_targetId);
}

void Host::SetTargetDocument(int32_t id)
{
    if (FindDocumentIndex(id) < 0)
        throw std::invalid_argument("no open document has ID " + std::to_string(id));
    m_targetId = id;
}

// The mark is a length of m_created noted earlier. With five entries and a mark of 3 the answer
// holds entries 3 and 4; a mark at or past the end gives an empty list.
std::vector<int32_t> Host::CreatedSince(size_t mark) const
{
    std::vector<int32_t> out;
    for (size_t i = mark; i < m_created.size(); ++i)
        out.push_back(m_created[i]);
    return out;
}

// ---- plug-ins ----------------------------------------------------------------------------------

PluginHost& Host::Modules()
{
    // Made on first use. Methods that must not create it, such as OpenDocument, test m_modules
    // themselves.
    if (!m_modules)
        m_modules = std::make_unique<PluginHost>(*this);
    return *m_modules;
}

size_t Host::LoadPluginFolder(const std::string& folder)
{
    return Modules().LoadFolder(folder);
}

const std::vector<std::string>& Host::PluginMessages()
{
    return Modules().Messages();
}

// ---- events ------------------------------------------------------------------------------------

SPErr Host::Play(DescriptorEventID event, const psapi::ActionDescriptor* descriptor, int32_t dialogOption,
                 std::unique_ptr<psapi::ActionDescriptor>* result)
{
    CheckThread();
    // Cleared before anything can fail, so an answer left from an earlier call is not mistaken for
    // this one's.
    if (result)
        result->reset();
    std::unique_ptr<psapi::ActionDescriptor> answer;
    // Counts plays inside plays: an event handler that calls Play raises it to 2. Notifiers run
    // after the decrement, so the events they play do not count as nested in this one.
    ++m_playDepth;
    const SPErr err = PlayInner(event, descriptor, dialogOption, &answer);
    --m_playDepth;
    EventLogEntry entry;
    entry.event = event;
    // The log keeps its own copies, since the caller's descriptor may be gone when the log is read
    // and the answer is handed on below.
    if (descriptor)
        entry.descriptor = *descriptor;
    entry.dialogOption = dialogOption;
    entry.result = err;
    entry.hadResult = answer != nullptr;
    if (answer)
        entry.answer = *answer;
    if (err != 0)
        entry.message = m_lastError;
    m_log.push_back(std::move(entry));
    // An index, not a reference or back(): a notifier may call Play, which appends further entries
    // and may move the vector's storage. Since C++17 the right side of an assignment is evaluated
    // first, so the entry is looked up after that.
    const size_t logged = m_log.size() - 1;
    if (err == 0)
        m_log[logged].notified = RunNotifiers(event, descriptor, dialogOption);
    // Done after an error too: an event nobody answers returns a failure code together with a
    // descriptor that names it.
    if (result)
        *result = std::move(answer);
    return err;
}

// Tries the host's own events, then the plug-in player, and fails if neither answers. The reason
// for a caught exception goes to m_lastError, which Play copies into the log.
SPErr Host::PlayInner(DescriptorEventID event, const psapi::ActionDescriptor* descriptor,
                      int32_t dialogOption, std::unique_ptr<psapi::ActionDescriptor>* result)
{
    try {
        if (dialogOption < psapi::kDialogDontDisplay || dialogOption > psapi::kDialogSilent)
            throw HostError(psapi::kPSParamErr,
                            "dialog option " + std::to_string(dialogOption) + " is not 0, 1 or 2");
        static const psapi::ActionDescriptor empty;
        EventContext ctx(*this, event, descriptor ? *descriptor : empty, dialogOption);
        bool handled = false;
        try {
            // The first group that returns true ends the chain, so the order decides who gets an
            // event that two groups could take.
            handled = events::SplitMergeEvent(ctx) || events::DocumentEvent(ctx) ||
                      events::ChannelEvent(ctx) || events::LayerEvent(ctx) || events::HistoryEvent(ctx) ||
                      events::CurvesEvent(ctx);
        } catch (...) {
            // Undone while ctx still exists; the rethrow then reaches the outer handlers, which
            // choose the code.
            ctx.Rollback();
            throw;
        }
        if (handled) {
            ctx.Commit();
            // A caller tells a cancelled dialog by the missing result, so an event the
            // user let through answers with one: its own descriptor.
            if (ctx.WantsDialog() && !ctx.cancelled && !ctx.result)
                ctx.result = std::make_unique<psapi::ActionDescriptor>(ctx.in);
            *result = std::move(ctx.result);
            return psapi::kNoErr;
        }
        // An empty return means that the player does not know the event. Any code it does return
        // is final, errors included.
        if (m_pluginPlayer)
            if (auto r = m_pluginPlayer(event, descriptor, dialogOption, result))
                return *r;
        // Nothing answers: the result names what was asked for, so that a caller can say so.
        const auto text = m_strings->ToText(event);
        // Uses the event's registered text in double quotes if there is one, otherwise its four
        // characters in single quotes.
        const std::string name = text ? "\"" + *text + "\"" : "'" + FourCCText(event) + "'";
        auto answer = std::make_unique<psapi::ActionDescriptor>();
        desc::PutText(*answer, FourCC("Msge"), "No host event or plug-in answers to " + name + ".");
        *result = std::move(answer);
        // The result was filled before this throw, so it survives the handler below and reaches
        // the caller with the error.
        throw HostError(psapi::kPSNotImplementedErr,
                        "the host has no event " + name + " for these arguments");
    } catch (const HostError& e) {
        m_lastError = e.what();
        return e.Code();
    } catch (const NotSupportedError& e) {
        m_lastError = e.what();
        return psapi::kPSNotImplementedErr;
    } catch (const base::FileFormatError& e) {
        m_lastError = e.what();
        return psapi::kPSBadDataErr;
    } catch (const std::bad_alloc&) {
        m_lastError = "out of memory";
        return psapi::kPSMemFullErr;
    } catch (const std::exception& e) {
        // Has to stay last: the first matching handler wins, and this one would also take
        // std::bad_alloc.
        m_lastError = e.what();
        return psapi::kPSCantErr;
    }
}

int Host::RunNotifiers(DescriptorEventID event, const psapi::ActionDescriptor* descriptor,
                       int32_t dialogOption)
{
    const auto entries = m_notifiers; // a notifier may remove itself
    int called = 0;
    for (const auto& n : entries) {
        // An entry for 'All ' matches whatever the event is. As the loop runs over a copy, an
        // entry removed during the run is still called, and one added during it waits for the next
        // event.
        if (n.event != FourCC("All ") && n.event != event)
            continue;
        // Each notifier gets a fresh copy, so its changes reach neither the next one nor the
        // caller's descriptor. Without a descriptor it gets an empty one, not null.
        psapi::ActionDescriptor copy = descriptor ? *descriptor : psapi::ActionDescriptor();
        n.notifier(event, &copy, dialogOption, n.data);
        ++called;
    }
    return called;
}

SPErr Host::Get(const psapi::ActionReference& reference, std::unique_ptr<psapi::ActionDescriptor>* result)
{
    CheckThread();
    if (!result)
        return psapi::kErrParm;
    result->reset();
    try {
        const ObjectRef ref = ObjectRefResolver::Resolve(*this, reference);
        auto whole = ObjectDescriptors::Describe(*this, ref);
        // Nothing to describe is a success with a null result, as is a missing property below.
        // Callers have to test the result and not only the code.
        if (!whole)
            return psapi::kNoErr;
        // Property 0 means that the reference names no single property, so the whole description
        // is returned.
        if (ref.property == 0) {
            *result = std::make_unique<psapi::ActionDescriptor>(std::move(*whole));
            return psapi::kNoErr;
        }
        if (const psapi::ActionValue* v = whole->Find(ref.property)) {
            auto d = std::make_unique<psapi::ActionDescriptor>();
            // One property comes back wrapped in a descriptor that holds just that key.
            d->Put(ref.property, *v);
            *result = std::move(d);
        }
        return psapi::kNoErr;
    } catch (const HostError& e) {
        m_lastError = e.what();
        return e.Code();
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return psapi::kPSCantErr;
    }
}

SPErr Host::SuspendHistory(int32_t documentId, const std::string& name,
                           const std::function<SPErr()>& callback)
{
    CheckThread();
    HostDocument* hd = FindDocument(documentId);
    if (!hd)
        return psapi::kPSIndexRangeErr;
    // A non-empty pending name marks a suspension already open on this document. The inner
    // callback then simply runs, and its changes become part of the outer state.
    if (!hd->pendingStateName.empty())
        return callback();
    Document before = *hd->doc;
    // The name may not stay empty, because an empty one means that no suspension is open.
    hd->pendingStateName = name.empty() ? std::string("Plug-in") : name;
    // Saved and restored because a suspension of another document may run inside this callback and
    // pass through here as well.
    const bool watchBefore = m_watchSuspended;
    const bool historyBefore = m_historyOpen;
    const bool heldBefore = m_watchHeldForState;
    m_historyOpen = true;
    m_watchHeldForState = false;
    SPErr err = psapi::kNoErr;
    try {
        err = callback();
    } catch (...) { // a step that throws fails with the host's code; the plug-in's entry told its reason
        err = psapi::kPSCantErr;
    }
    // Puts the earlier watch setting back only if the flag was raised during the callback;
    // otherwise a change made there stays. It must be read before the flag itself is restored
    // below.
    if (m_watchHeldForState)
        m_watchSuspended = watchBefore;
    m_historyOpen = historyBefore;
    m_watchHeldForState = heldBefore;
    // The document may have been closed inside the callback.
    if (HostDocument* again = FindDocument(documentId)) {
        // Recorded even if the callback failed, with the copy taken beforehand as the earlier
        // state. The name is cleared only after Record has used it, and that opens the document to
        // the next suspension.
        again->history.Record(again->pendingStateName, before);
        again->pendingStateName.clear();
    }
    return err;
}

SPErr Host::AddNotify(SPPlugin* plugin, DescriptorEventID event, Notifier notifier, void* data)
{
    if (!notifier)
        return psapi::kErrParm;
    // A plug-in has at most one entry for an event. Adding it again swaps the function and data in
    // place, so it keeps its position in the calling order.
    for (auto& n : m_notifiers)
        if (n.plugin == plugin && n.event == event) {
            n.notifier = notifier;
            n.data = data;
            return psapi::kNoErr;
        }
    m_notifiers.push_back({plugin, event, notifier, data});
    return psapi::kNoErr;
}

// Removing the first match is enough, because AddNotify keeps each pair of plug-in and event
// unique. A pair that is not there gives an error.
SPErr Host::RemoveNotify(SPPlugin* plugin, DescriptorEventID event)
{
    for (size_t i = 0; i < m_notifiers.size(); ++i)
        if (m_notifiers[i].plugin == plugin && m_notifiers[i].event == event) {
            m_notifiers.erase(m_notifiers.begin() + std::ptrdiff_t(i));
            return psapi::kNoErr;
        }
    return psapi::kPSIndexRangeErr;
}

// ---- suites ------------------------------------------------------------------------------------

SPBasicSuite* Host::BasicSuite()
{
    return suites::GetBasicSuite();
}

// A suite name that was never counted answers 0, the same as one whose count has gone back to 0.
int32_t Host::AcquireCount(const std::string& suiteName) const
{
    for (const auto& [name, count] : m_acquired)
        if (name == suiteName)
            return count;
    return 0;
}

void Host::AdjustAcquireCount(const std::string& suiteName, int32_t delta)
{
    // Bound by reference so that the addition changes the stored count and not a copy. An entry
    // stays in the list when its count returns to 0.
    for (auto& [name, count] : m_acquired)
        if (name == suiteName) {
            count += delta;
            return;
        }
    m_acquired.emplace_back(suiteName, delta);
}

} // namespace tvrk::host
