#pragma once
// What a list view sees of one coloration record: its items (channels) as marked
// entries. NColorationMarked keeps the marks in each item's run-time tag, so views
// over one coloration share them; NColorationCommonMarked keeps one mark word per
// item position in an array of its own, so a view can hold marks the items do not
// carry. Neither owns the coloration, which may be missing: then every query answers
// 0, false or -1.
//
// Indexes count items as NColoration::GetItemAt does: when the owning set hides its
// extra items, the item with "ChannelNo" -2 is not counted. Mark 4 is the "switched
// off" mark: for a coloration whose flag word (its mode flag) has 0x10 it stands for
// bit 256 of the mark word, with 0x20 for bit 512.

#include "framework/extensions/records/CArray.h"
#include "framework/separation/CContainerMarked.h"

#include <cstdint>
#include <memory>

class CMemoryController;
class NColoration;
class NColorationItem;

class NColorationMarked : public CContainerMarked
{
public:
    static constexpr int32_t kSwitchedOff = 4;
    // Added to the state word when the owning set hides its extra items.
    static constexpr int32_t kHidesExtraItems = 0x1000000;

    explicit NColorationMarked(NColoration* coloration);
    ~NColorationMarked() override;

    NColoration* GetColoration() const { return m_coloration; }
    virtual void SetColoration(NColoration* coloration);

    // A coloration record is no CList: these answer null and ignore the list.
    CList* GetContainer() const override;
    void SetContainer(CList* list) override;
    int32_t GetFirstIndex() const override;
    int32_t GetCount() const override;
    // The coloration; nothing is locked.
    void* Lock() override;
    void Unlock() override;
    bool IsLocked() const override;
    // Moves by the items' integer "ID"s, then sorts the items by them.
    bool MoveItem(int32_t from, int32_t to) override;
    int32_t GetReservedIndex() const override;
    int32_t FindIndex(const void* entry) const override;
    bool IsMarked(int32_t index, int32_t bits) const override;
    int32_t Mark(int32_t index, int32_t bits) override;
    int32_t Unmark(int32_t index, int32_t bits) override;

    // The item at index through a data container (ColorationRecordTransfer.h): written
    // into the drag, read from a drop; 0 without a coloration or item.
    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                        const unsigned char* name = nullptr, int32_t reserved = 0,
                        int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr) override;
    // Any entry the record reader takes (the index is not used).
    bool CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags) override;
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                        const unsigned char* name = nullptr) override;

    // The undo of the installed coloration undo provider (ColorationUndoHook.h).
    int16_t SaveUndoState(bool clearRedo) override;
    void DropUndoState() override;
    int16_t Undo() override;
    int16_t Redo() override;
    void ClearRedo() override;

    // The stored state word, with kHidesExtraItems when the owning set hides them.
    int32_t GetUserValue() const override;

    // Opens (acquire) or releases every item's texture file on the process-wide
    // shared-file list, the path made absolute against the owning set's file.
    virtual void AcquireTextures();
    virtual void ReleaseTextures();

protected:
    NColorationItem* ItemAt(int32_t index) const;

private:
    int32_t ChangeTags(int32_t index, int32_t bits, bool add);
    void ForEachTexture(bool acquire);

    NColoration* m_coloration;
};

class NColorationCommonMarked : public NColorationMarked
{
public:
    // The array starts with one zero word per item (one without a coloration).
    NColorationCommonMarked(CMemoryController* controller, NColoration* coloration);
    ~NColorationCommonMarked() override;

    // Mark 4 has no special meaning here.
    bool IsMarked(int32_t index, int32_t bits) const override;
    // The array first grows (never shrinks) to the coloration's item count.
    int32_t Mark(int32_t index, int32_t bits) override;
    int32_t Unmark(int32_t index, int32_t bits) override;

    const CArray& GetMarks() const { return *m_marks; }

private:
    int32_t ChangeWords(int32_t index, int32_t bits, bool add);

    std::unique_ptr<CArray> m_marks;
};
