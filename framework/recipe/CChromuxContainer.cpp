/*
 * Owns a section's items in the order Add receives them, next to a plain pointer to the variables.
 * Adding or clearing calls CChromuxItem::NoteChange. Reinit leads through Init to the virtual
 * Clear, so an override of either takes part.
 */
#include "framework/recipe/CChromuxContainer.h"

#include "framework/recipe/CChromuxParser.h"

CChromuxContainer::CChromuxContainer() = default;

CChromuxContainer::~CChromuxContainer()
{
    CChromuxContainer::Clear();
}

uint32_t CChromuxContainer::GetType() const
{
    return ChromuxFourCC("CCNT");
}

int32_t CChromuxContainer::Parse(const char*, int32_t)
{
    return 0;
}

void CChromuxContainer::Init()
{
    m_variables = nullptr;
    Clear();
}

void CChromuxContainer::Clear()
{
    m_items.clear();
    CChromuxItem::NoteChange();
}

void CChromuxContainer::Add(std::unique_ptr<CChromuxItem> item)
{
    // A null item is dropped without a change notice, so Add puts no null entry in the list;
    // FindFirst relies on this, as it dereferences the entries.
    if (item) {
        m_items.push_back(std::move(item));
        CChromuxItem::NoteChange();
    }
}

int32_t CChromuxContainer::Reserved7()
{
    return 0;
}

void CChromuxContainer::Reserved8() {}

bool CChromuxContainer::Reserved9()
{
    return false;
}

CChromuxItem* CChromuxContainer::GetAt(int32_t position) const
{
    // The range test comes before the cast, since -1 as size_t would become a huge index.
    if (position < 0 || position >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(position)].get();
}

int32_t CChromuxContainer::GetCount() const
{
    return static_cast<int32_t>(m_items.size());
}

const CChromuxContainer::ItemList& CChromuxContainer::GetList() const
{
    return m_items;
}

bool CChromuxContainer::IsActive(const char* text, int32_t length, const char* key) const
{
    return CChromuxParser::IsActive(text, length, key);
}

void CChromuxContainer::SetVariables(CChromuxVarContainer* variables)
{
    m_variables = variables;
}

CChromuxVarContainer* CChromuxContainer::GetVariables() const
{
    return m_variables;
}

bool CChromuxContainer::IsEmpty() const
{
    return m_items.empty();
}

void CChromuxContainer::Reinit()
{
    Init();
}

void CChromuxContainer::Reserved18() {}
