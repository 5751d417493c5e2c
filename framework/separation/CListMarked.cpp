/*
 * Adapts a CList to the marked-entry interface. Queries and changes of marks go through MarkerAt,
 * which gets its pointer from EntryAt, so a subclass with another entry layout overrides MarkerAt
 * alone. Mark and Unmark share ChangeMarks and differ just in its last argument.
 */
#include "framework/separation/CListMarked.h"

#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"

CListMarked::CListMarked(CList* list) : m_list(list) {}

CListMarked::~CListMarked() = default;

CList* CListMarked::GetContainer() const
{
    return m_list;
}

void CListMarked::SetContainer(CList* list)
{
    m_list = list;
}

int32_t CListMarked::GetFirstIndex() const
{
    return 0;
}

int32_t CListMarked::GetCount() const
{
    return m_list ? m_list->GetCount() : 0;
}

void* CListMarked::Lock()
{
    return m_list ? m_list->Lock() : nullptr;
}

void CListMarked::Unlock()
{
    if (m_list)
        m_list->Unlock();
}

bool CListMarked::IsLocked() const
{
    return m_list && m_list->IsLocked();
}

bool CListMarked::MoveItem(int32_t from, int32_t to)
{
    return m_list && m_list->MoveItems(from, to, 1);
}

int32_t CListMarked::GetReservedIndex() const
{
    return -1;
}

int32_t CListMarked::FindIndex(const void*) const
{
    return -1;
}

void* CListMarked::EntryAt(int32_t index) const
{
    void* entry = nullptr;
    // kLastItem is turned away before GetItem sees it, so it gives null and not an entry.
    if (!m_list || index == CList::kLastItem || !m_list->GetItem(index, &entry))
        return nullptr;
    return entry;
}

CMarker* CListMarked::MarkerAt(int32_t index) const
{
    // Entries of a plain list: objects whose first base is the marker.
    return static_cast<CMarker*>(EntryAt(index));
}

bool CListMarked::IsMarked(int32_t index, int32_t bits) const
{
    const CMarker* marker = MarkerAt(index);
    return marker && marker->HasMark(bits);
}

int32_t CListMarked::ChangeMarks(int32_t index, int32_t bits, bool add)
{
    const auto change = [&](CMarker& marker) {
        if (add)
            marker.AddMarks(bits);
        else
            marker.RemoveMarks(bits);
    };
    // A single index answers 1 whenever the entry has a marker, even if the bits already stood as
    // asked; 0 means there was no marker.
    if (index != kAllEntries) {
        CMarker* marker = MarkerAt(index);
        if (!marker)
            return 0;
        change(*marker);
        return 1;
    }
    // Every entry, counting those that change.
    int32_t changed = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        CMarker* marker = MarkerAt(i);
        // HasMark differing from add means the entry is not yet in the wanted state. Entries
        // without a marker are passed over and not counted.
        if (marker && marker->HasMark(bits) != add) {
            change(*marker);
            ++changed;
        }
    }
    return changed;
}

int32_t CListMarked::Mark(int32_t index, int32_t bits)
{
    return ChangeMarks(index, bits, true);
}

int32_t CListMarked::Unmark(int32_t index, int32_t bits)
{
    return ChangeMarks(index, bits, false);
}
