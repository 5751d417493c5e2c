/*
 * Owns items under unique integer keys, next to a plain pointer to the variables. Add numbers an
 * item by the current count, Insert takes the caller's key, and Find leaves m_cursor on what it
 * found. Changes to the items are reported through CChromuxItem::NoteChange.
 */
#include "framework/recipe/CChromuxIndexedContainer.h"

#include "framework/recipe/CChromuxContainer.h"
#include "framework/recipe/CChromuxParser.h"

// m_items must be declared before m_cursor, because members are built in declaration order and
// this reads it.
CChromuxIndexedContainer::CChromuxIndexedContainer() : m_cursor(m_items.end()) {}

CChromuxIndexedContainer::~CChromuxIndexedContainer()
{
    CChromuxIndexedContainer::Clear();
}

uint32_t CChromuxIndexedContainer::GetType() const
{
    return ChromuxFourCC("CICN");
}

int32_t CChromuxIndexedContainer::Parse(const char*, int32_t)
{
    return 0;
}

void CChromuxIndexedContainer::Init()
{
    m_variables = nullptr;
    Clear();
}

void CChromuxIndexedContainer::Clear()
{
    m_items.clear();
    CChromuxItem::NoteChange();
    // Clearing invalidates iterators to the items, so a cursor left by Find must not stay.
    m_cursor = m_items.end();
}

bool CChromuxIndexedContainer::Add(std::unique_ptr<CChromuxItem> item)
{
    if (!item)
        return false;
    // With keys 0 and 1 present the new key is 2. If Insert already used that key, as with a lone
    // item under 1, the new item is destroyed.
    if (!m_items.emplace(GetCount(), std::move(item)).second)
        return false;
    CChromuxItem::NoteChange();
    return true;
}

bool CChromuxIndexedContainer::Insert(int32_t key, std::unique_ptr<CChromuxItem>& item)
{
    // The key is tested before the move, so on false the caller still owns the item.
    if (!item || m_items.count(key) != 0)
        return false;
    m_items.emplace(key, std::move(item));
    CChromuxItem::NoteChange();
    return true;
}

void CChromuxIndexedContainer::Reserved8() {}

bool CChromuxIndexedContainer::Contains(int32_t key) const
{
    return m_items.count(key) != 0;
}

CChromuxItem* CChromuxIndexedContainer::Find(int32_t key)
{
    const auto it = m_items.find(key);
    // A miss puts the cursor at the end; Contains asks without moving it.
    m_cursor = it;
    return it == m_items.end() ? nullptr : it->second.get();
}

int32_t CChromuxIndexedContainer::GetCount() const
{
    return static_cast<int32_t>(m_items.size());
}

const CChromuxIndexedContainer::ItemMap& CChromuxIndexedContainer::GetList() const
{
    return m_items;
}

bool CChromuxIndexedContainer::IsActive(const char* text, int32_t length, const char* key) const
{
    return CChromuxParser::IsActive(text, length, key);
}

void CChromuxIndexedContainer::SetVariables(CChromuxVarContainer* variables)
{
    m_variables = variables;
}

CChromuxVarContainer* CChromuxIndexedContainer::GetVariables() const
{
    return m_variables;
}

bool CChromuxIndexedContainer::IsEmpty() const
{
    return m_items.empty();
}

void CChromuxIndexedContainer::Reinit()
{
    Init();
}

void CChromuxIndexedContainer::Reserved18() {}
