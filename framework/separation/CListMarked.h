#pragma once
// A list of object pointers seen as marked entries. The entries of a plain
// list are objects whose first base is CMarker; the kinds of list whose
// entries carry their marker elsewhere say where (MarkerAt). The list is not
// owned and may be missing: then every query answers 0, false or -1.

#include "framework/separation/CContainerMarked.h"

class CMarker;

class CListMarked : public CContainerMarked
{
public:
    explicit CListMarked(CList* list);
    ~CListMarked() override;

    CList* GetContainer() const override;
    void SetContainer(CList* list) override;
    int32_t GetFirstIndex() const override;
    int32_t GetCount() const override;
    void* Lock() override;
    void Unlock() override;
    bool IsLocked() const override;
    bool MoveItem(int32_t from, int32_t to) override;
    int32_t GetReservedIndex() const override;
    int32_t FindIndex(const void* entry) const override;
    bool IsMarked(int32_t index, int32_t bits) const override;
    int32_t Mark(int32_t index, int32_t bits) override;
    int32_t Unmark(int32_t index, int32_t bits) override;

protected:
    // The marker of the entry at index, or null.
    virtual CMarker* MarkerAt(int32_t index) const;
    // The pointer stored at index, or null.
    void* EntryAt(int32_t index) const;

private:
    int32_t ChangeMarks(int32_t index, int32_t bits, bool add);

    CList* m_list;
};
