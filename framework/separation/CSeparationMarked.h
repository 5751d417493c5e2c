#pragma once
// A separation seen as marked entries (the items' own markers; bit 2 follows
// each item's enabled flag from construction on), with its undo history, drag
// data and drops.
//
// Drag data of an item: one 'pSEP' "SeparationData" flavour with the item's
// address, then one 'pFIL' "FilterData" flavour per filter in list order, each
// with the object's serial beside it.
//
// Drops onto the item at an index (flag 0x20: filters may be dropped; 0x80:
// the dropped filters subtract): a colour ('fRGB', without filters) becomes
// the item's colour in type 0 and its ramp is rebuilt. Dragged filters merge
// into the item by a drop mode: 2 (append copies) when more than one filter is
// dragged or the item has none or several, 0 (combine) when one filter meets
// an item of exactly one; 0x80 turns 0 into 1 (combine subtracting) and 2 into
// 3 (append copies at intensity -200 where the filter has one). Combining: a
// filter of another tag, or a separation-driven, channel, CMY or Lab filter, is
// appended (at -200 when subtracting); HSB, HSL, black and white filters whose
// level curve has the same points as the item's first filter's add (subtract)
// their curve tables into it, else they are appended (at -200 when
// subtracting); indexed-colour and median filters of the same tag are left
// alone. Dragged addresses are used only when they are live items or filters
// with the serial beside them (SepDragFlavors.h); others are ignored.

#include "framework/separation/CListMarked.h"

class CSeparation;

// True when either list is missing, their counts differ or any pair of points
// differs in one of its six 32-bit values.
bool CurvePointsDiffer(const CList* a, const CList* b);

class CSeparationMarked : public CListMarked
{
public:
    static constexpr int32_t kAcceptFilters = 0x20;
    static constexpr int32_t kSubtract = 0x80;

    explicit CSeparationMarked(CSeparation* separation);
    ~CSeparationMarked() override;

    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                        const unsigned char* name = nullptr, int32_t reserved = 0,
                        int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr) override;
    bool CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags) override;
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                        const unsigned char* name = nullptr) override;

    int16_t SaveUndoState(bool clearRedo) override;
    void DropUndoState() override;
    int16_t Undo() override;
    int16_t Redo() override;
    void ClearRedo() override;

protected:
    CMarker* MarkerAt(int32_t index) const override;

private:
    CSeparation* Separation() const;
};
