#pragma once
// What a list view of the dialogs sees of any list: entries with mark bits
// (bit 1 selected, bit 2 enabled / checked), searches for marked entries, moves,
// drag data and drops, and undo. The view's model holds one of these and never
// the list itself; each kind of list has its own wrapper.
//
// Index 0x7FFFFFFF in Mark and Unmark means every entry.

#include <cstdint>

class CDataContainer;
class CList;

class CContainerMarked
{
public:
    static constexpr int32_t kAllEntries = 0x7FFFFFFF;
    static constexpr int32_t kSelected = 1;
    static constexpr int32_t kEnabled = 2;

    CContainerMarked() = default;
    CContainerMarked(const CContainerMarked&) = delete;
    CContainerMarked& operator=(const CContainerMarked&) = delete;
    virtual ~CContainerMarked();

    virtual CList* GetContainer() const = 0;
    virtual void SetContainer(CList* list) = 0;
    virtual int32_t GetFirstIndex() const = 0;
    virtual int32_t GetCount() const = 0;
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool IsLocked() const = 0;
    virtual bool MoveItem(int32_t from, int32_t to) = 0;
    virtual int32_t GetReservedIndex() const = 0;
    virtual int32_t FindIndex(const void* entry) const = 0;
    virtual bool IsMarked(int32_t index, int32_t bits) const = 0;
    // The number of entries changed.
    virtual int32_t Mark(int32_t index, int32_t bits) = 0;
    virtual int32_t Unmark(int32_t index, int32_t bits) = 0;

    virtual int32_t CountMarked(int32_t bits) const;
    // Indexes, or -1 when no entry is marked there.
    virtual int32_t FirstMarked(int32_t bits) const;
    virtual int32_t LastMarked(int32_t bits) const;
    virtual int32_t NextMarked(int32_t index, int32_t bits) const;
    virtual int32_t PreviousMarked(int32_t index, int32_t bits) const;

    // Drag flavours of the entry at index into drag; 0 here. A view that drags one
    // element of a cell also hands the modifiers, the element's data name
    // (length-prefixed), a reserved value and the element's gradient part and its
    // label; the separation wrappers do not use them.
    virtual int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                                const unsigned char* name = nullptr, int32_t reserved = 0,
                                int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr);
    // False here.
    virtual bool CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags);
    // 0 here. flags are the drop's modifiers; name is the data name of the element
    // dropped on (length-prefixed), null for the whole entry.
    virtual int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                                const unsigned char* name = nullptr);

    virtual int16_t SaveUndoState(bool clearRedo);
    virtual void DropUndoState();
    // 1 here: nothing to undo or redo.
    virtual int16_t Undo();
    virtual int16_t Redo();
    virtual void ClearRedo();

    virtual int32_t GetUserValue() const;
    virtual void SetUserValue(int32_t value);

private:
    int32_t m_userValue = 0;
};
