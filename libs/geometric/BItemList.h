#pragma once
// Base of the items that live in a singly linked chain (the host port's ports
// and tile buffers). An item does not own the one after it; DeleteChain is the
// one operation that deletes followers.

class BItemList
{
public:
    BItemList();
    BItemList(const BItemList&) = delete;
    BItemList& operator=(const BItemList&) = delete;
    virtual ~BItemList();

    virtual BItemList* GetNext() const;
    virtual void SetNext(BItemList* item);
    // Links item behind the last item of the chain that starts here.
    virtual void Append(BItemList* item);
    // Deletes every item after this one, this one staying with no next; returns null.
    virtual BItemList* DeleteChain();

private:
    BItemList* m_next = nullptr;
};
