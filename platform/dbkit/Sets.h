#pragma once
// Sets of record ids. A BitSet holds records without order (a search answers one); an
// ArraySet keeps the order its ids were put in (a sort answers one). Both walk through
// an iterator whose First and Next answer 0 after the last id. Record ids are never 0.

#include "platform/dbkit/SmartPtr.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace fbl {

using REC_ID = uint32_t;

class SetIterator : public I_Unknown
{
public:
    explicit SetIterator(std::vector<REC_ID> ids) : m_ids(std::move(ids)) {}
    REC_ID First();
    REC_ID Next();

private:
    std::vector<REC_ID> m_ids;
    size_t m_at = 0;
};

class Set : public I_Unknown
{
public:
    virtual uint64_t get_Count() const = 0;
    virtual bool IsInclude(REC_ID id) const = 0;
    virtual smart_ptr<SetIterator> get_Iterator() const = 0;
    // The ids in the set's order.
    virtual std::vector<REC_ID> Ids() const = 0;
};

// Records without order; its iterator walks them by ascending id.
class BitSet : public Set
{
public:
    BitSet() = default;
    explicit BitSet(const std::vector<REC_ID>& ids);

    uint64_t get_Count() const override { return m_ids.size(); }
    bool IsInclude(REC_ID id) const override { return m_ids.count(id) != 0; }
    smart_ptr<SetIterator> get_Iterator() const override;
    std::vector<REC_ID> Ids() const override;
    // True when the id was not in the set.
    bool Include(REC_ID id);
    bool Remove(REC_ID id) { return m_ids.erase(id) != 0; }

private:
    std::unordered_set<REC_ID> m_ids;
};

// Records in the order they were put in.
class ArraySet : public Set
{
public:
    // Empty, with room for capacity ids.
    explicit ArraySet(uint64_t capacity = 0);
    // The ids of another set, in its iterator's order.
    explicit ArraySet(const Set& from);

    uint64_t get_Count() const override { return m_ids.size(); }
    bool IsInclude(REC_ID id) const override;
    smart_ptr<SetIterator> get_Iterator() const override;
    std::vector<REC_ID> Ids() const override { return m_ids; }

    // Makes room for capacity ids (never drops any).
    void Tune(uint64_t capacity);
    // Adds the id at the end, even when it is already in the set.
    void Append(REC_ID id);
    // Adds the id at the end when it is not in the set; true when it was added.
    bool Include(REC_ID id);
    // Removes the first occurrence of the id; true when there was one.
    bool Remove(REC_ID id);
    // The 1-based position of the first occurrence of the id, 0 when it is absent.
    uint64_t FindIndex(REC_ID id) const;
    // The id at a 1-based position, 0 outside 1..count.
    REC_ID get_ItemAt(uint64_t position) const;
    // A new set of the ids present in both, each once, in this set's order.
    smart_ptr<ArraySet> Intersection(const Set& other) const;

private:
    std::vector<REC_ID> m_ids;
};

} // namespace fbl
