/*
 * Holds a channel's name and index, passes requests for its figures on to a counter it does not
 * own, and lets a list view mark and reorder such channels through a borrowed vector of pointers.
 * The vector may be null, which counts as empty, and single entries may be null too.
 */
#include "plugins/inkovar/CChnlViewItem.h"

#include "plugins/inkovar/CInkovarIF.h"

#include <cstring>

CChnlViewItem::~CChnlViewItem() = default;

bool CChnlViewItem::GetName(char* buffer, size_t size) const
{
    // The size must exceed the name's length to leave room for the zero: a 3-byte name needs 4.
    if (!buffer || m_name.size() >= size)
        return false;
    std::memcpy(buffer, m_name.c_str(), m_name.size() + 1);
    return true;
}

bool CChnlViewItem::SetName(const char* text)
{
    m_name = text ? text : "";
    return true;
}

double CChnlViewItem::GetInkAmount() const
{
    return m_counter ? m_counter->GetInkAmount(m_channel) : -1.0;
}

double CChnlViewItem::GetAreaCoverage() const
{
    return m_counter ? m_counter->GetAreaCoverage(m_channel) : -1.0;
}

int32_t NVectorMarked::GetCount() const
{
    return m_entries ? static_cast<int32_t>(m_entries->size()) : 0;
}

CChnlViewItem* NVectorMarked::EntryAt(int32_t index) const
{
    if (!m_entries || index < 0 || index >= GetCount())
        return nullptr;
    return (*m_entries)[static_cast<size_t>(index)];
}

bool NVectorMarked::MoveItem(int32_t from, int32_t to)
{
    const int32_t count = GetCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    CChnlViewItem* entry = (*m_entries)[static_cast<size_t>(from)];
    m_entries->erase(m_entries->begin() + from);
    // Because the entry was erased first, to is its final index: moving 0 to 2 in A B C D gives B
    // C A D. The last index equals end() by now, which insert accepts.
    m_entries->insert(m_entries->begin() + to, entry);
    return true;
}

bool NVectorMarked::IsMarked(int32_t index, int32_t bits) const
{
    const CChnlViewItem* entry = EntryAt(index);
    return entry && entry->HasMark(bits);
}

int32_t NVectorMarked::Mark(int32_t index, int32_t bits)
{
    if (index == kAllEntries) {
        int32_t changed = 0;
        // The conditional yields a copy of the vector, but the copied pointers still lead to the
        // real entries.
        for (CChnlViewItem* entry : m_entries ? *m_entries : std::vector<CChnlViewItem*>{})
            if (entry && !entry->HasMark(bits)) {
                entry->AddMarks(bits);
                ++changed;
            }
        return changed;
    }
    CChnlViewItem* entry = EntryAt(index);
    if (!entry)
        return 0;
    // Unlike the all-entries case, this answers 1 even if the marks were already set.
    entry->AddMarks(bits);
    return 1;
}

int32_t NVectorMarked::Unmark(int32_t index, int32_t bits)
{
    if (index == kAllEntries) {
        int32_t changed = 0;
        for (CChnlViewItem* entry : m_entries ? *m_entries : std::vector<CChnlViewItem*>{})
            if (entry && entry->HasMark(bits)) {
                entry->RemoveMarks(bits);
                ++changed;
            }
        return changed;
    }
    CChnlViewItem* entry = EntryAt(index);
    if (!entry)
        return 0;
    entry->RemoveMarks(bits);
    return 1;
}
