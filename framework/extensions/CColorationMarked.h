#pragma once
// What a list view sees of the framework's coloration lists: the items of one
// CColoration (CColorationMarked), the colorations of a CColorations list
// (CColorationsMarked) and the items of a trapping set (CTrappingMarked). The marks
// live in each element's CMarker part; the lists are not owned and may be missing.

#include "framework/separation/CListMarked.h"

#include <cstdint>

class CColoration;
class CMarker;

class CColorationMarked : public CListMarked
{
public:
    static constexpr int32_t kSwitchedOff = 4;

    explicit CColorationMarked(CColoration* coloration);

    CColoration* GetColoration() const;
    // Mark 4 asks whether the item is switched off for its mark mode: bit 256 for
    // mode 1, bit 512 for mode 2; otherwise the item's own marks answer.
    bool IsMarked(int32_t index, int32_t bits) const override;

    // The item at index through a data container (ColorationItemTransfer.h): written
    // into the drag, read from a drop; 0 without a coloration, item or container.
    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                        const unsigned char* name = nullptr, int32_t reserved = 0,
                        int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr) override;
    bool CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags) override;
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                        const unsigned char* name = nullptr) override;

    // The coloration's undo history; undo and redo release the texture files before
    // and acquire them after, since the items' textures may change.
    int16_t SaveUndoState(bool clearRedo) override;
    void DropUndoState() override;
    int16_t Undo() override;
    int16_t Redo() override;
    void ClearRedo() override;

    // Opens (acquire) or releases the texture file of every item that has one on the
    // process-wide shared-file list.
    virtual void AcquireTextures();
    virtual void ReleaseTextures();

private:
    int16_t Step(int16_t (CColoration::*step)());
    void ForEachTexture(bool acquire);
};

class CColorationsMarked : public CListMarked
{
public:
    explicit CColorationsMarked(CList* colorations);

    // An item of the coloration at index, addressed by a layout field name of the
    // coloration scope with an item part ("__CLR_ITM_" n "_" rest, length-prefixed):
    // written as its address ('fvOb', labelled with the rest) and serial ('fvSn'), read
    // through ReadCColorationItem unless the item is selected. 0, nothing put or read, for
    // any other name, a missing coloration or item.
    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                        const unsigned char* name = nullptr, int32_t reserved = 0,
                        int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr) override;
    bool CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags) override;
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                        const unsigned char* name = nullptr) override;

protected:
    // A coloration's marker is its second base.
    CMarker* MarkerAt(int32_t index) const override;
};

// The element of a trapping set as the list views need it: a marker part. The trapping
// plug-in's items implement it; their set is a CList of pointers to them.
class CTrappingElement
{
public:
    virtual ~CTrappingElement() = default;
    virtual CMarker& GetMarker() = 0;
};

class CTrappingMarked : public CListMarked
{
public:
    explicit CTrappingMarked(CList* trapping);

protected:
    CMarker* MarkerAt(int32_t index) const override;
};
