/*
 * Resolves the objects an event names and keeps the copies that undo a failed handler. Ref reads a
 * reference from the descriptor and resolves it against the host; RequireRef and RefList build on
 * the same resolver and turn a missing object into a HostError. Change copies a document into
 * m_backups, and Commit or Rollback later empties that list, so Change must run before the first
 * edit.
 */
#include "platform/host/events/EventContext.h"

#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/PSCodes.h"

namespace tvrk::host {

EventContext::EventContext(Host& h, DescriptorEventID e, const psapi::ActionDescriptor& d, int32_t o)
    : host(h), event(e), in(d), option(o)
{
}

std::optional<ObjectRef> EventContext::Ref(DescriptorKeyID key) const
{
    const auto* r = desc::OptReference(in, key);
    if (!r)
        return std::nullopt;
    return ObjectRefResolver::Resolve(host, *r);
}

ObjectRef EventContext::RequireRef(DescriptorKeyID key) const
{
    auto r = Ref(key);
    if (!r)
        throw HostError(psapi::kPSKeyNotFoundErr, "key '" + FourCCText(key) + "' is missing");
    if (r->missing)
        throw HostError(psapi::kPSIndexRangeErr, "the referenced object does not exist");
    return *r;
}

std::vector<ObjectRef> EventContext::RefList(DescriptorKeyID key) const
{
    std::vector<ObjectRef> out;
    if (const auto* list = desc::OptList(in, key)) {
        for (const auto& item : list->Items()) {
            if (item.type != psapi::kTypeReference || !item.reference)
                throw HostError(psapi::kPSWrongTypeErr,
                                "the list under '" + FourCCText(key) + "' holds a non-reference");
            out.push_back(ObjectRefResolver::Resolve(host, *item.reference));
        }
    } else {
        out.push_back(RequireRef(key));
    }
    // Missing list items are refused only after the whole list has resolved; an empty list passes
    // and gives an empty vector.
    for (const auto& r : out)
        if (r.missing)
            throw HostError(psapi::kPSIndexRangeErr, "a referenced object does not exist");
    return out;
}

HostDocument& EventContext::TargetDoc() const
{
    HostDocument* d = host.TargetDocument();
    if (!d)
        throw HostError(psapi::kPSIndexRangeErr, "no document is open");
    return *d;
}

HostDocument& EventContext::DocOf(const ObjectRef& r)
{
    if (!r.doc)
        throw HostError(psapi::kPSIndexRangeErr, "no document is open");
    return *r.doc;
}

void EventContext::Change(HostDocument& hd, const std::string& stateName)
{
    // The first call for a document wins: a second copy would already hold half-made changes, and
    // Rollback would restore those.
    for (const auto& b : m_backups)
        if (b.doc == &hd)
            return;
    m_backups.push_back(Backup{&hd, stateName, *hd.doc, hd.targetChannels});
}

void EventContext::Commit()
{
    for (auto& b : m_backups) {
        b.doc->doc->SetDirty(true);
        // History receives the copy from before the change; a document with a pending state name
        // is marked dirty but gets no state here.
        if (b.doc->pendingStateName.empty())
            b.doc->history.Record(b.stateName, b.copy);
    }
    m_backups.clear();
}

void EventContext::Rollback()
{
    // The content is replaced inside the existing Document, so pointers to that object stay valid.
    for (auto& b : m_backups) {
        *b.doc->doc = std::move(b.copy);
        b.doc->targetChannels = std::move(b.targetChannels);
    }
    m_backups.clear();
}

} // namespace tvrk::host
