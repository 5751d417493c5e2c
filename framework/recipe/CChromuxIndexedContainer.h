#pragma once
// Base of the recipe section that keeps its entries by channel number, read in
// ascending channel order.

#include "framework/recipe/CChromuxItem.h"

#include <cstdint>
#include <map>
#include <memory>

class CChromuxVarContainer;

class CChromuxIndexedContainer
{
public:
    using ItemMap = std::map<int32_t, std::unique_ptr<CChromuxItem>>;

    CChromuxIndexedContainer();
    virtual ~CChromuxIndexedContainer();
    CChromuxIndexedContainer(const CChromuxIndexedContainer&) = delete;
    CChromuxIndexedContainer& operator=(const CChromuxIndexedContainer&) = delete;

    virtual uint32_t GetType() const;
    // Reads nothing; the sections have readers of their own.
    virtual int32_t Parse(const char* text, int32_t length);
    // Drops the variables link and empties the section.
    virtual void Init();
    virtual void Clear();
    // Stores the item under the key equal to the current count; false (and the
    // item is deleted) when that key is taken.
    virtual bool Add(std::unique_ptr<CChromuxItem> item);
    // Stores the item under `key` when the key is free and returns true (the map
    // takes `item`). When the key is taken the map keeps its entry, returns false
    // and `item` stays with the caller.
    virtual bool Insert(int32_t key, std::unique_ptr<CChromuxItem>& item);
    virtual void Reserved8();
    virtual bool Contains(int32_t key) const;
    // The item under `key` or null; the cursor moves to it (or to the end).
    virtual CChromuxItem* Find(int32_t key);
    virtual int32_t GetCount() const;
    virtual const ItemMap& GetList() const;
    virtual bool IsActive(const char* text, int32_t length, const char* key) const;
    virtual void SetVariables(CChromuxVarContainer* variables);
    virtual CChromuxVarContainer* GetVariables() const;
    virtual bool IsEmpty() const;
    virtual void Reinit();
    virtual void Reserved18();

    // The position of the last Find.
    ItemMap::const_iterator GetCursor() const { return m_cursor; }

protected:
    ItemMap m_items;
    ItemMap::const_iterator m_cursor;
    CChromuxVarContainer* m_variables = nullptr;
};
