#pragma once
// A coloration set as the marked container of the coloration list: position i is
// coloration i of the set, its marks are the coloration's mark word (the row selection).
// Drags and drops on a row address one item of the coloration through the name of the
// layout element under the pointer, "__CLR_ITM_" n "_" remainder.
//
// A drag carries the item's address ('fvOb') with its registry serial beside it ('fvSn').
// Such bytes may come from anywhere, so a drop only uses an address this process put
// into a drag itself that still equals an item of a live marked set whose serial is the
// one beside it (not an item made at that address since); any other is refused and never
// dereferenced.

#include "framework/separation/CContainerMarked.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NColoration;
class NColorationItem;
class NColorations;

inline constexpr uint32_t kColorationItemFlavor = 0x66764F62;    // 'fvOb'
inline constexpr uint32_t kColorationLibraryFlavor = 0x6676424F; // 'fvBO'

// What the framework's marked coloration supplies for one item.
struct ColorationItemDragServices
{
    // The item's colour-library data block; empty for none.
    std::function<std::vector<uint8_t>(const NColorationItem&)> libraryBlock;
    // Applies the dropped flavours to target; dragged is the live item the drag's
    // 'fvOb' names, or null without one.
    std::function<int16_t(NColorationItem& target, CDataContainer& drag, int32_t flags,
                          NColorationItem* dragged)>
        receiveDrop;
};

// The services of the framework's coloration items: the item's colour-library block
// (EncodeColorLibData) and the drop receiver that applies the dropped flavours
// (ReadColorationItem), which finds a dragged live item itself.
ColorationItemDragServices ColorationItemTransferServices();

class NColorationsMarked : public CContainerMarked
{
public:
    // Flag bit of AddDragData: the item's address only.
    static constexpr int32_t kAddressOnly = 0x80;

    explicit NColorationsMarked(NColorations* set, ColorationItemDragServices services = {});
    ~NColorationsMarked() override;

    NColorations* GetColorations() const { return m_set; }

    // The set is no list of the framework: null here, the set through Lock.
    CList* GetContainer() const override { return nullptr; }
    void SetContainer(CList*) override {}
    int32_t GetFirstIndex() const override { return 0; }
    int32_t GetCount() const override;
    void* Lock() override { return m_set; }
    void Unlock() override {}
    bool IsLocked() const override { return false; }
    bool MoveItem(int32_t from, int32_t to) override;
    int32_t GetReservedIndex() const override { return -1; }
    int32_t FindIndex(const void*) const override { return -1; }
    bool IsMarked(int32_t index, int32_t bits) const override;
    int32_t Mark(int32_t index, int32_t bits) override;
    int32_t Unmark(int32_t index, int32_t bits) override;

    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                        const unsigned char* name = nullptr, int32_t reserved = 0,
                        int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr) override;
    bool CanAcceptDrop(int32_t, CDataContainer&, int32_t) override { return false; }
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                        const unsigned char* name = nullptr) override;

    // A whole set has no undo of its own.
    int16_t Undo() override { return 1; }
    int16_t Redo() override { return 1; }
    void ClearRedo() override {}

    // The live item a drag's 'fvOb' names (see above), or null.
    static NColorationItem* DraggedItem(CDataContainer& drag);

private:
    NColoration* ColorationAt(int32_t index) const;
    // The item of the row's coloration an element name addresses, and the name's remainder.
    NColorationItem* ItemOfElement(int32_t index, const unsigned char* name, std::string& remainder) const;
    template <class Change> int32_t ChangeMarks(int32_t index, int32_t bits, Change change);

    NColorations* m_set;
    ColorationItemDragServices m_services;
};
