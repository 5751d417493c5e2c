/*
 * Keeps a list of heap-allocated containers that the array owns. Append hands one over, Clear
 * deletes them all, and the destructor ends in Clear. Copying goes through the assignment
 * operator, which empties the target and rebuilds the source's items as new objects, so two arrays
 * do not share a container.
 */
#include "libs/utilities/NDataContainerArray.h"

#include "libs/utilities/NClassInfo.h"
#include "libs/utilities/NDataContainer.h"

#include <iterator>
#include <memory>

NDataContainerArray::NDataContainerArray() = default;

NDataContainerArray::NDataContainerArray(const NDataContainerArray& other)
{
    *this = other;
}

NDataContainerArray::~NDataContainerArray()
{
    Clear();
}

NDataContainerArray& NDataContainerArray::operator=(const NDataContainerArray& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const NDataContainer* source : other.m_items) {
        if (source == nullptr)
            continue;
        std::unique_ptr<NBaseObject> made(NClassInfo::CreateObject(source->GetClassInfo()));
        auto* copy = dynamic_cast<NDataContainer*>(made.get());
        if (copy == nullptr)
            continue; // a class without a factory cannot be copied this way
        made.release();
        copy->CopyFrom(*source);
        m_items.push_back(copy);
    }
    return *this;
}

void NDataContainerArray::Clear()
{
    for (NDataContainer* item : m_items)
        delete item;
    m_items.clear();
}

void NDataContainerArray::Append(NDataContainer* container)
{
    std::unique_ptr<NDataContainer> owned(container);
    // The list node allocation may throw; owned still holds the container then and deletes it, so
    // the release comes only after the push.
    m_items.push_back(owned.get());
    owned.release();
}

NDataContainer* NDataContainerArray::GetAt(size_t index) const
{
    if (index >= m_items.size())
        return nullptr;
    return *std::next(m_items.begin(), static_cast<std::ptrdiff_t>(index));
}
