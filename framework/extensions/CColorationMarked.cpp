/*
 * Answers list views, which address entries by index, by forwarding to the coloration, item or
 * trapping element behind that index. EntryAt hands back an untyped pointer that each adapter
 * casts to its own element type, so an adapter must be built over a list of exactly that type.
 * Undo and redo pass through one helper that keeps the shared texture files in step with the
 * items. Drags on a list of colorations reach a single item through a field name, looked up
 * between Lock and Unlock.
 */
#include "framework/extensions/CColorationMarked.h"

#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/LiveColorationItems.h"
#include "framework/extensions/ColorationItemTransfer.h"
#include "framework/extensions/TransferEntries.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/NPath.h"

CColorationMarked::CColorationMarked(CColoration* coloration) : CListMarked(coloration) {}

CColoration* CColorationMarked::GetColoration() const
{
    return static_cast<CColoration*>(GetContainer());
}

bool CColorationMarked::IsMarked(int32_t index, int32_t bits) const
{
    const auto* item = static_cast<const CColorationItem*>(EntryAt(index));
    if (item == nullptr)
        return false;
    // In modes 1 and 2 the hidden mark alone decides and other requested bits are ignored: bits 5
    // in mode 1 tests only kMarkHidden1. In any other mode the whole mask, 4 included, goes to
    // HasMark.
    if ((bits & kSwitchedOff) != 0) {
        if (item->GetMarkMode() == 1)
            return item->HasMark(CColorationItem::kMarkHidden1);
        if (item->GetMarkMode() == 2)
            return item->HasMark(CColorationItem::kMarkHidden2);
    }
    return item->HasMark(bits);
}

int16_t CColorationMarked::AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers,
                                       const unsigned char* /*name*/, int32_t /*reserved*/,
                                       int32_t* /*gradientPart*/, unsigned char* /*gradientLabel*/)
{
    auto* item = static_cast<CColorationItem*>(EntryAt(index));
    return item != nullptr ? WriteCColorationItem(*item, drag, modifiers) : 0;
}

bool CColorationMarked::CanAcceptDrop(int32_t /*index*/, CDataContainer& drag, int32_t /*flags*/)
{
    return GetColoration() != nullptr && CanReadCColorationItem(drag);
}

int16_t CColorationMarked::ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                                       const unsigned char* /*name*/)
{
    auto* item = static_cast<CColorationItem*>(EntryAt(index));
    return item != nullptr ? ReadCColorationItem(*item, drag, flags) : 0;
}

int16_t CColorationMarked::SaveUndoState(bool clearRedo)
{
    CColoration* coloration = GetColoration();
    return coloration != nullptr ? coloration->SaveUndoState(clearRedo) : 0;
}

void CColorationMarked::DropUndoState()
{
    if (CColoration* coloration = GetColoration())
        coloration->DropUndo();
}

// Shared body of Undo and Redo, which differ only in the member function passed in. Without a
// coloration it returns 1, unlike SaveUndoState, which returns 0 then.
int16_t CColorationMarked::Step(int16_t (CColoration::*step)())
{
    CColoration* coloration = GetColoration();
    if (coloration == nullptr)
        return 1;
    // Must come before the step, while the items still name the files that were opened. If undo
    // changes a texture from A to B, A is released here and B opened below; releasing afterwards
    // would release B and leave A open.
    ReleaseTextures();
    const int16_t status = (coloration->*step)();
    // Runs whatever the status, so a step that fails still gets the files released above opened
    // again.
    AcquireTextures();
    return status;
}

int16_t CColorationMarked::Undo()
{
    return Step(&CColoration::Undo);
}

int16_t CColorationMarked::Redo()
{
    return Step(&CColoration::Redo);
}

void CColorationMarked::ClearRedo()
{
    if (CColoration* coloration = GetColoration())
        coloration->ClearRedo();
}

void CColorationMarked::ForEachTexture(bool acquire)
{
    CColoration* coloration = GetColoration();
    CPIFileSharedList* files = GetSharedFileList();
    if (coloration == nullptr || files == nullptr)
        return;
    // Goes item by item without merging equal paths: two items with the same texture make two Open
    // calls and later two Release calls. Acquire and release therefore balance as long as the
    // items' textures do not change in between.
    for (int32_t i = 0; i < coloration->GetCount(); ++i) {
        const CColorationItem* item = coloration->GetItemAt(i);
        if (item == nullptr || !item->HasTexture())
            continue;
        const NPath path = item->GetAbsoluteTexturePath();
        if (path.IsEmpty())
            continue;
        if (acquire)
            files->Open(path);
        else
            files->Release(path);
    }
}

void CColorationMarked::AcquireTextures()
{
    ForEachTexture(true);
}

void CColorationMarked::ReleaseTextures()
{
    ForEachTexture(false);
}

CColorationsMarked::CColorationsMarked(CList* colorations) : CListMarked(colorations) {}

namespace {

// The item a field name addresses in the coloration, with the rest of the name.
CColorationItem* AddressedItem(CColoration* coloration, const unsigned char* name, std::string& rest)
{
    if (coloration == nullptr || name == nullptr)
        return nullptr;
    rest.assign(reinterpret_cast<const char*>(name) + 1, name[0]);
    if (ParseNameScopePrefix(rest, true) != kLayoutScopeColoration || StripItemPrefix(rest, true) != 0)
        return nullptr;
    const int32_t n = SplitIndexPrefix(rest, true);
    return n >= 0 && n < coloration->GetCount() ? coloration->GetItemAt(n) : nullptr;
}

} // namespace

int16_t CColorationsMarked::AddDragData(int32_t index, CDataContainer& drag, int32_t /*modifiers*/,
                                        const unsigned char* name, int32_t /*reserved*/,
                                        int32_t* /*gradientPart*/, unsigned char* /*gradientLabel*/)
{
    // A name that finds no item falls through with status 0 instead of returning early, so the
    // unlocking below is reached on that path too.
    Lock();
    std::string rest;
    int16_t status = 0;
    if (CColorationItem* item = AddressedItem(static_cast<CColoration*>(EntryAt(index)), name, rest))
        status = transfer::PutIdentity(drag, transfer::Tag("fvOb"), transfer::kSourceSerialTag, rest.c_str(),
                                       item, LiveColorationItemSerial(item));
    if (IsLocked())
        Unlock();
    return status;
}

bool CColorationsMarked::CanAcceptDrop(int32_t /*index*/, CDataContainer& /*drag*/, int32_t /*flags*/)
{
    // No field name reaches this call, so it cannot tell which item is meant and refuses every
    // drag. ReceiveDrop does get a name and can still read into an item.
    return false;
}

int16_t CColorationsMarked::ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                                        const unsigned char* name)
{
    Lock();
    std::string rest;
    int16_t status = 0;
    if (CColorationItem* item = AddressedItem(static_cast<CColoration*>(EntryAt(index)), name, rest);
        item != nullptr && item->IsSelected() == 0)
        status = ReadCColorationItem(*item, drag, flags);
    if (IsLocked())
        Unlock();
    return status;
}

CMarker* CColorationsMarked::MarkerAt(int32_t index) const
{
    auto* coloration = static_cast<CColoration*>(EntryAt(index));
    // The marker is not at the start of a CColoration, so the entry must first be cast to its full
    // type; the second cast then shifts the pointer to the marker part.
    return coloration != nullptr ? static_cast<CMarker*>(coloration) : nullptr;
}

CTrappingMarked::CTrappingMarked(CList* trapping) : CListMarked(trapping) {}

CMarker* CTrappingMarked::MarkerAt(int32_t index) const
{
    // Entries have to be stored as CTrappingElement pointers. The cast from an untyped pointer
    // shifts nothing, so an address stored as a derived type with another base in front would be
    // misread.
    auto* element = static_cast<CTrappingElement*>(EntryAt(index));
    return element != nullptr ? &element->GetMarker() : nullptr;
}
