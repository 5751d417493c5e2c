#pragma once
// An owning list of keyed containers: the child operations of the containers
// append to it, and it deletes what it holds.
#include <cstddef>
#include <list>

class NDataContainer;

class NDataContainerArray
{
public:
    using List = std::list<NDataContainer*>;

    NDataContainerArray();
    NDataContainerArray(const NDataContainerArray& other);
    virtual ~NDataContainerArray();
    // Deep copies: each container is re-created from its class record and copied.
    virtual NDataContainerArray& operator=(const NDataContainerArray& other);
    virtual void Clear();

    // Takes ownership of the container.
    void Append(NDataContainer* container);
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // The container at a position (0 first), or null beyond the end.
    NDataContainer* GetAt(size_t index) const;

    List::const_iterator begin() const { return m_items.begin(); }
    List::const_iterator end() const { return m_items.end(); }

private:
    List m_items;
};
