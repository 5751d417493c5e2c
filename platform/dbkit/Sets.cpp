/*
 * Walks, searches and combines sets of record ids. Both kinds of set give their iterator a copy of
 * the ids, so a walk does not see later changes to the set. One keeps a hash set and sorts when
 * its ids are asked for; the other keeps a vector, scans it for lookups and can hold an id twice.
 * Id 0 is refused on adding, because walks and position lookups answer 0 for no record.
 */
#include "platform/dbkit/Sets.h"

#include "platform/dbkit/Exception.h"
#include "platform/dbkit/Properties.h"

#include <algorithm>

namespace fbl {

REC_ID SetIterator::First()
{
    m_at = 0;
    return m_ids.empty() ? 0 : m_ids[m_at];
}

REC_ID SetIterator::Next()
{
    if (m_at >= m_ids.size())
        return 0;
    // The step comes before the read, so a walk begins with First: on a new iterator over 5 and 7,
    // Next alone answers 7. At the end m_at stays put and further calls answer 0.
    ++m_at;
    return m_at < m_ids.size() ? m_ids[m_at] : 0;
}

BitSet::BitSet(const std::vector<REC_ID>& ids) : m_ids(ids.begin(), ids.end()) {}

bool BitSet::Include(REC_ID id)
{
    if (id == 0)
        throw xException(kErrBadArgument, "record id 0 names no record");
    return m_ids.insert(id).second;
}

std::vector<REC_ID> BitSet::Ids() const
{
    std::vector<REC_ID> ids(m_ids.begin(), m_ids.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

smart_ptr<SetIterator> BitSet::get_Iterator() const
{
    return make_counted<SetIterator>(Ids());
}

ArraySet::ArraySet(uint64_t capacity)
{
    Tune(capacity);
}

ArraySet::ArraySet(const Set& from) : m_ids(from.Ids()) {}

bool ArraySet::IsInclude(REC_ID id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

smart_ptr<SetIterator> ArraySet::get_Iterator() const
{
    return make_counted<SetIterator>(m_ids);
}

void ArraySet::Tune(uint64_t capacity)
{
    // A capacity is a hint: a wild one must not exhaust memory.
    constexpr uint64_t kMostReserved = uint64_t{1} << 24;
    m_ids.reserve(static_cast<size_t>(std::min(capacity, kMostReserved)));
}

void ArraySet::Append(REC_ID id)
{
    if (id == 0)
        throw xException(kErrBadArgument, "record id 0 names no record");
    m_ids.push_back(id);
}

bool ArraySet::Include(REC_ID id)
{
    if (IsInclude(id))
        return false;
    Append(id);
    return true;
}

bool ArraySet::Remove(REC_ID id)
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end())
        return false;
    m_ids.erase(it);
    return true;
}

uint64_t ArraySet::FindIndex(REC_ID id) const
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? 0 : static_cast<uint64_t>(it - m_ids.begin()) + 1;
}

REC_ID ArraySet::get_ItemAt(uint64_t position) const
{
    return position >= 1 && position <= m_ids.size() ? m_ids[position - 1] : 0;
}

smart_ptr<Property_Imp> PropertyContainer::FindProperty(const String& name) const
{
    for (const auto& p : m_items)
        if (p->get_Name() == name)
            return p;
    return nullptr;
}

smart_ptr<ArraySet> ArraySet::Intersection(const Set& other) const
{
    // Sorting the other side once keeps this O(n log n) for sets of any kind; a BitSet's
    // own lookup would do too, but an ArraySet's is linear.
    std::vector<REC_ID> theirs = other.Ids();
    std::sort(theirs.begin(), theirs.end());
    theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
    std::vector<bool> taken(theirs.size(), false);
    auto result = make_counted<ArraySet>(std::min<uint64_t>(m_ids.size(), theirs.size()));
    for (REC_ID id : m_ids) {
        const auto at = std::lower_bound(theirs.begin(), theirs.end(), id);
        if (at == theirs.end() || *at != id)
            continue;
        const auto position = static_cast<size_t>(at - theirs.begin());
        if (taken[position])
            continue;
        // The mark keeps a repeated id out of the result. With 7, 3, 7 here and 3, 7 on the other
        // side, the first 7 takes position 1, 3 takes position 0, and the second 7 is skipped,
        // which leaves 7, 3.
        taken[position] = true;
        result->Append(id);
    }
    return result;
}

} // namespace fbl
