#pragma once
// One event as its handler sees it: the host, the event's descriptor and dialog
// option, the result descriptor it may leave, and the documents it changes. A handler
// checks its keys and objects before it changes anything; a document it announces with
// Change() is put back as it was when the handler fails, and gets one history state
// named after the event when it succeeds.

#include "platform/host/Host.h"
#include "platform/host/events/ObjectRef.h"

#include <memory>
#include <string>
#include <vector>

namespace tvrk::host {

class EventContext
{
public:
    EventContext(Host& host, DescriptorEventID event, const psapi::ActionDescriptor& descriptor,
                 int32_t option);

    Host& host;
    const DescriptorEventID event;
    const psapi::ActionDescriptor& in;
    const int32_t option;
    std::unique_ptr<psapi::ActionDescriptor> result;
    // Set by a handler whose dialog the user cancelled: the play then succeeds without a
    // result. Every other event played with option 1 answers with a result.
    bool cancelled = false;

    // The object of the reference under key ('null' by default); std::nullopt when the
    // descriptor has no reference there.
    std::optional<ObjectRef> Ref(DescriptorKeyID key = FourCC("null")) const;
    // As Ref, but a missing key or object is an error.
    ObjectRef RequireRef(DescriptorKeyID key = FourCC("null")) const;
    // The references of the list (or single reference) under key.
    std::vector<ObjectRef> RefList(DescriptorKeyID key = FourCC("null")) const;
    // The target document; an error when none is open.
    HostDocument& TargetDoc() const;
    // The object's document, which must exist.
    static HostDocument& DocOf(const ObjectRef& r);

    // Announces that the handler changes the document (call before changing it).
    void Change(HostDocument& hd, const std::string& stateName);
    // After success: records the history states. After failure: restores the documents.
    void Commit();
    void Rollback();

    // Whether the host shows its own dialog for this play.
    bool WantsDialog() const { return option == 1; }

private:
    struct Backup
    {
        HostDocument* doc;
        std::string stateName;
        Document copy;
        std::vector<int> targetChannels;
    };
    std::vector<Backup> m_backups;
};

// Handlers, by the Parts of the host's event set. Each answers false when the event's
// descriptor names something it does not handle, so the dispatcher can try the next.
namespace events {
bool DocumentEvent(EventContext& ctx);
bool ChannelEvent(EventContext& ctx);
bool LayerEvent(EventContext& ctx);
bool HistoryEvent(EventContext& ctx);
bool SplitMergeEvent(EventContext& ctx);
bool CurvesEvent(EventContext& ctx);
// The answer of an event that makes a document: its ID and title.
psapi::ActionDescriptor DocumentAnswer(const Document& doc);
} // namespace events

} // namespace tvrk::host
