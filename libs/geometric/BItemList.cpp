/*
 * Keeps a chain through one next pointer per item; Append walks to its end and DeleteChain deletes
 * followers one by one.
 */
#include "libs/geometric/BItemList.h"

BItemList::BItemList() = default;

BItemList::~BItemList() = default;

BItemList* BItemList::GetNext() const
{
    return m_next;
}

void BItemList::SetNext(BItemList* item)
{
    m_next = item;
}

void BItemList::Append(BItemList* item)
{
    BItemList* last = this;
    while (last->m_next)
        last = last->m_next;
    last->m_next = item;
}

BItemList* BItemList::DeleteChain()
{
    while (BItemList* follower = m_next) {
        m_next = follower->m_next;
        // Cut loose first, so the deleted item holds no link.
        follower->m_next = nullptr;
        delete follower;
    }
    return nullptr;
}
