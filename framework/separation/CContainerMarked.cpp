/*
 * Counts and searches marked entries using just GetFirstIndex, GetCount and IsMarked, which a
 * derived wrapper supplies. The first and last searches are the next and previous searches started
 * one step outside the range. Drag, drop and undo get do-nothing answers that a wrapper may
 * override, and one user value is kept for the caller.
 */
#include "framework/separation/CContainerMarked.h"

CContainerMarked::~CContainerMarked() = default;

int32_t CContainerMarked::CountMarked(int32_t bits) const
{
    int32_t count = 0;
    const int32_t first = GetFirstIndex();
    for (int32_t i = first; i < first + GetCount(); ++i)
        if (IsMarked(i, bits))
            ++count;
    return count;
}

int32_t CContainerMarked::FirstMarked(int32_t bits) const
{
    return NextMarked(GetFirstIndex() - 1, bits);
}

int32_t CContainerMarked::LastMarked(int32_t bits) const
{
    // Starts one past the end: with first index 0 and 5 entries, the search begins at entry 4.
    return PreviousMarked(GetFirstIndex() + GetCount(), bits);
}

int32_t CContainerMarked::NextMarked(int32_t index, int32_t bits) const
{
    const int32_t end = GetFirstIndex() + GetCount();
    // The 64-bit counter keeps index + 1 from overflowing at 0x7FFFFFFF. Positions below the first
    // index are passed over without asking IsMarked.
    for (int64_t i = static_cast<int64_t>(index) + 1; i < end; ++i)
        if (i >= GetFirstIndex() && IsMarked(static_cast<int32_t>(i), bits))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CContainerMarked::PreviousMarked(int32_t index, int32_t bits) const
{
    const int32_t first = GetFirstIndex();
    const int32_t last = first + GetCount() - 1;
    for (int64_t i = static_cast<int64_t>(index) - 1; i >= first; --i)
        if (i <= last && IsMarked(static_cast<int32_t>(i), bits))
            return static_cast<int32_t>(i);
    return -1;
}

int16_t CContainerMarked::AddDragData(int32_t, CDataContainer&, int32_t, const unsigned char*, int32_t,
                                      int32_t*, unsigned char*)
{
    return 0;
}

bool CContainerMarked::CanAcceptDrop(int32_t, CDataContainer&, int32_t)
{
    return false;
}

int16_t CContainerMarked::ReceiveDrop(int32_t, CDataContainer&, int32_t, const unsigned char*)
{
    return 0;
}

int16_t CContainerMarked::SaveUndoState(bool)
{
    return 0;
}

void CContainerMarked::DropUndoState() {}

int16_t CContainerMarked::Undo()
{
    return 1;
}

int16_t CContainerMarked::Redo()
{
    return 1;
}

void CContainerMarked::ClearRedo() {}

int32_t CContainerMarked::GetUserValue() const
{
    return m_userValue;
}

void CContainerMarked::SetUserValue(int32_t value)
{
    m_userValue = value;
}
