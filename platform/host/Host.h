#pragma once
// The host as a library: the one face through which a program (tvrk, the framework's
// tests, an outside check) creates a host, keeps documents open in it, plays events on
// them with a descriptor and dialog option, reads the event log and hands in-process
// callers the basic suite from which every other suite is acquired.
//
// One host serves a process at a time (the suites are plain C tables, so they reach it
// through Host::Current()). Suites and events are called on the thread that made the
// host; debug builds check it. Nothing thrown inside the host crosses a suite: every
// failure becomes a host result code.

#include "platform/host/HostSettings.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/DocumentHistory.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/PSSuites.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tvrk::host {

class StringIds;
class PluginHost;

// A document open in the host with what the host keeps beside the model.
struct HostDocument
{
    std::unique_ptr<Document> doc;
    DocumentHistory history;
    // Target channels, as indexes into the document's channel list (all components
    // after opening).
    std::vector<int> targetChannels;
    // Targets every component channel; a document without components (multichannel)
    // targets all its channels, so that it always has a target channel.
    void TargetComponents();
    // Name of the history state an event records (empty: the event's own name).
    std::string pendingStateName;
};

// One played event: what was asked, with which option, and what it answered.
struct EventLogEntry
{
    DescriptorEventID event = 0;
    psapi::ActionDescriptor descriptor;
    int32_t dialogOption = 0;
    SPErr result = 0;
    bool hadResult = false;
    // A copy of the result descriptor, when there was one.
    std::optional<psapi::ActionDescriptor> answer;
    // The host's text for the event's failure (empty on success).
    std::string message;
    // Notifiers called after the event.
    int notified = 0;
};

// The host's own dialogs, installed by a program that runs with dialogs. Each answers
// false when the user cancels.
class HostDialogs
{
public:
    virtual ~HostDialogs() = default;
    // The path of a document to open.
    virtual bool ChooseFileToOpen(std::string& path) = 0;
    // The name of a duplicate (prefilled with a proposal).
    virtual bool ConfirmDuplicate(std::string& name) = 0;
    // A colour picked from rgb (three bytes), answered in rgb.
    virtual bool PickColor(const std::string& prompt, uint8_t rgb[3]) = 0;
    // Shows a named cursor (the host's cursor names).
    virtual void SetCursor(const std::string& name) = 0;
};

// Shows the progress plug-ins report through the progress suite, installed by a program
// that has somewhere to show it.
class HostProgress
{
public:
    virtual ~HostProgress() = default;
    // The step now running (UTF-8); its amount starts again at 0.
    virtual void Step(const std::string& text) = 0;
    // done of total; a total of 0 or less shows no amount.
    virtual void Amount(double done, double total) = 0;
    // The work is over: what shows the progress goes away.
    virtual void End() = 0;
};

// What the module side knows of a loaded plug-in, for the suites that answer about it.
class PluginDirectory
{
public:
    virtual ~PluginDirectory() = default;
    virtual bool FilePath(SPPlugin* plugin, std::string& path) = 0;
    virtual bool Name(SPPlugin* plugin, std::string& name) = 0;
};

using Notifier = void (*)(DescriptorEventID event, PIActionDescriptor descriptor, int32_t playMode,
                          void* data);

// Plays events the host itself does not know (the plug-ins' events). Answers
// std::nullopt when it has no plug-in for the event, else the play's result code.
using PluginEventPlayer = std::function<std::optional<SPErr>(
    DescriptorEventID event, const psapi::ActionDescriptor* descriptor, int32_t dialogOption,
    std::unique_ptr<psapi::ActionDescriptor>* result)>;

class Host
{
public:
    explicit Host(HostSettings settings = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host of this process, or null.
    static Host* Current();

    const HostSettings& Settings() const { return m_settings; }
    void SetDialogs(std::unique_ptr<HostDialogs> dialogs) { m_dialogs = std::move(dialogs); }
    HostDialogs* Dialogs() const { return m_settings.dialogs ? m_dialogs.get() : nullptr; }
    // The program keeps its progress display alive while the host may call it.
    void SetProgress(HostProgress* progress) { m_progress = progress; }
    HostProgress* Progress() const { return m_progress; }
    // Where the reasons of failures a plug-in caught go (the failure report suite); set
    // before plug-ins run, called from any of their threads. None: each plug-in tells its
    // own.
    using FailureSink = std::function<void(const std::string& reason)>;
    void SetFailureSink(FailureSink sink) { m_failureSink = std::move(sink); }
    const FailureSink& GetFailureSink() const { return m_failureSink; }

    // ---- documents (the last made, opened or selected one is the target) ----------------
    // Takes the document in, gives it an ID and makes it the target; answers the ID.
    int32_t AddDocument(std::unique_ptr<Document> doc);
    // A new document filled with white; title "Untitled-n" unless given.
    int32_t NewDocument(int16_t mode, int32_t width, int32_t height, int depth, double resolution,
                        const std::string& title = {});
    // Opens a PSD, PSB or TIFF file (throws the codec's errors).
    int32_t OpenDocument(const std::string& path);
    // Saves in the format the extension names: a loaded format module's, else .psb,
    // .tif/.tiff, .png, .psd or none (PSD); any other extension throws NotSupportedError
    // and writes nothing. The document takes the path unless it is a PNG export.
    void SaveDocument(int32_t id, const std::string& path);
    // Throws SaveDocument's NotSupportedError where it would refuse the path's extension,
    // so that a command can refuse its output before it does any work.
    void CheckSaveTarget(const std::string& path) const;
    // Saves a document to the file it came from, in that file's format: a loaded format
    // module's when one writes the extension, the host's own for .psd, .psb, .tif/.tiff or
    // none; any other extension throws NotSupportedError and leaves the file as it was.
    void SaveDocumentInPlace(int32_t id);
    void CloseDocument(int32_t id);
    size_t DocumentCount() const { return m_documents.size(); }
    // 0-based position in the order the documents were opened.
    HostDocument* DocumentAt(size_t index);
    HostDocument* FindDocument(int32_t id);
    int FindDocumentIndex(int32_t id) const; // 0-based, -1 when none
    HostDocument* TargetDocument();
    void SetTargetDocument(int32_t id);
    // IDs of documents made by events since the mark was set (plug-ins that make
    // result documents leave them open).
    std::vector<int32_t> CreatedSince(size_t mark) const;
    size_t CreationMark() const { return m_created.size(); }

    // ---- plug-ins ---------------------------------------------------------------------------
    // Loads the modules of a plug-in folder (only folders the program names: loading runs
    // their code); answers how many were added. Problems are in PluginMessages().
    size_t LoadPluginFolder(const std::string& folder);
    const std::vector<std::string>& PluginMessages();
    PluginHost& Modules();

    // ---- events ------------------------------------------------------------------------------
    // Plays an event (a host event or, through the plug-in player, a plug-in's). *result
    // receives the result descriptor or stays null. Never throws.
    SPErr Play(DescriptorEventID event, const psapi::ActionDescriptor* descriptor, int32_t dialogOption,
               std::unique_ptr<psapi::ActionDescriptor>* result);
    // The descriptor of the referenced object (or of one property of it); *result stays
    // null when the object or property does not exist. Never throws.
    SPErr Get(const psapi::ActionReference& reference, std::unique_ptr<psapi::ActionDescriptor>* result);
    // The text of the last failure of Play or Get.
    const std::string& LastError() const { return m_lastError; }
    void SetLastError(std::string text) { m_lastError = std::move(text); }
    const std::vector<EventLogEntry>& EventLog() const { return m_log; }
    void SetPluginEventPlayer(PluginEventPlayer player) { m_pluginPlayer = std::move(player); }
    void SetPluginDirectory(PluginDirectory* directory) { m_pluginDirectory = directory; }
    PluginDirectory* Plugins() const { return m_pluginDirectory; }

    // Runs callback as one history state of the document named name.
    SPErr SuspendHistory(int32_t documentId, const std::string& name, const std::function<SPErr()>& callback);

    SPErr AddNotify(SPPlugin* plugin, DescriptorEventID event, Notifier notifier, void* data);
    SPErr RemoveNotify(SPPlugin* plugin, DescriptorEventID event);
    size_t NotifierCount() const { return m_notifiers.size(); }

    // ---- suites ------------------------------------------------------------------------------
    SPBasicSuite* BasicSuite();
    // Acquisitions not yet released, per suite name.
    int32_t AcquireCount(const std::string& suiteName) const;
    StringIds& Strings() { return *m_strings; }

    // Host properties of the filter record's property procedures. Watching suspended
    // inside a history state stays suspended for the rest of that state, whatever is set
    // after it, and comes back as it was before the state when the state closes.
    bool WatchSuspended() const { return m_watchSuspended; }
    void SetWatchSuspended(bool s)
    {
        if (s && m_historyOpen)
            m_watchHeldForState = true;
        m_watchSuspended = s || m_watchHeldForState;
    }
    // The abort test of the UI-hooks suite: false until it has been asked calls times
    // (from then on true); a negative count never cancels. For tests of cancelled work.
    void SetCancelAfter(int32_t calls)
    {
        m_cancelAfter = calls;
        m_abortTests = 0;
    }
    bool TestAbort() { return m_cancelAfter >= 0 && ++m_abortTests > m_cancelAfter; }

    // Debug builds check that suites run on the thread that made the host.
    void CheckThread() const;

    // ---- used by the suites and events ------------------------------------------------
    void NoteCreated(int32_t id) { m_created.push_back(id); }
    std::vector<std::unique_ptr<HostDocument>>& Documents() { return m_documents; }
    void AdjustAcquireCount(const std::string& suiteName, int32_t delta);

private:
    SPErr PlayInner(DescriptorEventID event, const psapi::ActionDescriptor* descriptor, int32_t dialogOption,
                    std::unique_ptr<psapi::ActionDescriptor>* result);
    int RunNotifiers(DescriptorEventID event, const psapi::ActionDescriptor* descriptor,
                     int32_t dialogOption);

    struct NotifierEntry
    {
        SPPlugin* plugin;
        DescriptorEventID event;
        Notifier notifier;
        void* data;
    };

    HostSettings m_settings;
    std::unique_ptr<HostDialogs> m_dialogs;
    HostProgress* m_progress = nullptr;
    FailureSink m_failureSink;
    std::vector<std::unique_ptr<HostDocument>> m_documents;
    int32_t m_targetId = 0;
    int32_t m_nextId = 1;
    int32_t m_untitled = 1;
    std::vector<int32_t> m_created;
    std::vector<EventLogEntry> m_log;
    std::vector<NotifierEntry> m_notifiers;
    PluginEventPlayer m_pluginPlayer;
    PluginDirectory* m_pluginDirectory = nullptr;
    std::string m_lastError;
    std::unique_ptr<StringIds> m_strings;
    std::unique_ptr<PluginHost> m_modules;
    std::vector<std::pair<std::string, int32_t>> m_acquired;
    bool m_watchSuspended = false;
    bool m_historyOpen = false;
    bool m_watchHeldForState = false;
    int32_t m_cancelAfter = -1;
    int32_t m_abortTests = 0;
    int m_playDepth = 0;
    std::pair<int32_t, int32_t> m_previousTile{256, 256};
    std::thread::id m_thread;
};

} // namespace tvrk::host
