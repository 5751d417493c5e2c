#pragma once
// What the two fills of indexed-colour lists share: the walk to one entry of the
// list with the list locked while the entry is handled, and the colour a row
// shows for an entry.

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/layout/CLayoutElement.h"

#include <cstdint>
#include <cstring>

// The element kinds a row of an indexed list fills: colour chips, gradient chips
// and fields, and with withIcon the boolean icon fields too.
bool IsIndexedListElementKind(uint32_t kind, bool withIcon);

// The colour bytes as a row shows them: each complemented (255 - v) while the
// entry is highlighted (inverted).
void ShownIndexedColor(const CColorIndexedItem& entry, const uint8_t color[4], uint8_t shown[4]);

// False without a list, an entry at row or an element; otherwise handle (entry)
// runs with the list locked, and true. The list is unlocked on every way out,
// exceptions included, when this call locked it.
template <class Handle>
bool WithIndexedEntry(CColorIndexed* list, int32_t row, CLayoutElement* element, Handle&& handle)
{
    if (!list)
        return false;
    struct Lock
    {
        explicit Lock(CColorIndexed& l) : m_list(l), m_locked(l.Lock() != nullptr) {}
        ~Lock()
        {
            if (m_locked)
                m_list.Unlock();
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        CColorIndexed& m_list;
        bool m_locked;
    } lock(*list);
    const void* slot = list->GetItemPtr(row);
    CColorIndexedItem* entry = nullptr;
    if (slot)
        std::memcpy(&entry, slot, sizeof entry);
    if (!entry || !element)
        return false;
    handle(*entry);
    return true;
}
