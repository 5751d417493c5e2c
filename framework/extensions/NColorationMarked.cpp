/*
 * Lets a list view treat the items of one coloration as entries that can be marked. Requests find
 * their item by index through the coloration, and marks are bits: the base class keeps them in the
 * item's user tag, while the common variant overrides reading and writing to use a word array
 * indexed by position. Undo, drag and drop and texture files are handed on to other parts of the
 * framework. The coloration pointer is not owned, so it must stay valid or be replaced through
 * SetColoration.
 */
#include "framework/extensions/NColorationMarked.h"

#include "framework/extensions/ColorationRecordTransfer.h"
#include "framework/extensions/ColorationUndoHook.h"

#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/SharedLists.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NPath.h"

#include <algorithm>

namespace {

int32_t ItemID(const NColorationItem& item)
{
    // An item without an "ID" counts as 0, so MoveItem treats it as if that were its place in the
    // order.
    int value = 0;
    return item.GetInt("ID", value) ? value : 0;
}

} // namespace

NColorationMarked::NColorationMarked(NColoration* coloration) : m_coloration(coloration) {}

NColorationMarked::~NColorationMarked() = default;

void NColorationMarked::SetColoration(NColoration* coloration)
{
    m_coloration = coloration;
}

CList* NColorationMarked::GetContainer() const
{
    return nullptr;
}

void NColorationMarked::SetContainer(CList* /*list*/) {}

int32_t NColorationMarked::GetFirstIndex() const
{
    return 0;
}

int32_t NColorationMarked::GetCount() const
{
    return m_coloration != nullptr ? m_coloration->CountItems(0) : 0;
}

void* NColorationMarked::Lock()
{
    return m_coloration;
}

void NColorationMarked::Unlock() {}

bool NColorationMarked::IsLocked() const
{
    return false;
}

NColorationItem* NColorationMarked::ItemAt(int32_t index) const
{
    return m_coloration != nullptr ? m_coloration->GetItemAt(index) : nullptr;
}

bool NColorationMarked::MoveItem(int32_t from, int32_t to)
{
    NColorationItem* moved = ItemAt(from);
    NColorationItem* target = ItemAt(to);
    if (moved == nullptr || target == nullptr)
        return false;
    // Read before the loop, which changes the target's ID as well.
    const int32_t saved = ItemID(*target);
    // The items between the two places shift by one to close the gap. With IDs 10, 11, 12, 13,
    // moving 1 to 3 turns 12 and 13 into 11 and 12, and the moved item takes 13. Moving 3 to 1
    // turns 11 and 12 into 12 and 13, and the moved item takes 11. Equal indexes give an empty
    // range and change no ID.
    const int32_t step = from < to ? -1 : 1;
    const int32_t first = from < to ? from + 1 : to;
    const int32_t last = from < to ? to : from - 1;
    for (int32_t i = first; i <= last; ++i)
        if (NColorationItem* item = ItemAt(i))
            item->SetInt("ID", ItemID(*item) + step);
    moved->SetInt("ID", saved);
    // Sorted once, after all IDs are set: sorting earlier could change which item an index names
    // during the loop.
    m_coloration->SortItems();
    return true;
}

int32_t NColorationMarked::GetReservedIndex() const
{
    return -1;
}

int32_t NColorationMarked::FindIndex(const void* /*entry*/) const
{
    return -1;
}

bool NColorationMarked::IsMarked(int32_t index, int32_t bits) const
{
    const NColorationItem* item = ItemAt(index);
    if (item == nullptr)
        return false;
    const int32_t word = item->GetUserTag();
    if ((bits & kSwitchedOff) != 0) {
        // With either flag set, one bit decides and the rest of the mask is ignored; 0x10 goes
        // first if both are set. Under 0x10, mask 4 is true for tag 256 and false for tag 4. With
        // neither flag the mask is tested as it stands.
        const int32_t flags = m_coloration->GetSpace();
        if ((flags & 0x10) != 0)
            return (word & 256) != 0;
        if ((flags & 0x20) != 0)
            return (word & 512) != 0;
    }
    return (word & bits) != 0;
}

int32_t NColorationMarked::ChangeTags(int32_t index, int32_t bits, bool add)
{
    if (m_coloration == nullptr)
        return 0;
    auto change = [&](NColorationItem& item) {
        const int32_t tag = item.GetUserTag();
        item.SetUserTag(add ? (tag | bits) : (tag & ~bits));
    };
    // A single entry answers 1 whenever the item exists, even if its tag already had the wanted
    // bits.
    if (index != kAllEntries) {
        NColorationItem* item = ItemAt(index);
        if (item == nullptr)
            return 0;
        change(*item);
        return 1;
    }
    int32_t changed = 0;
    for (auto it = m_coloration->ItemsBegin(); it != m_coloration->ItemsEnd(); ++it) {
        // Only items whose overlap with the mask differs from the wanted state are written and
        // counted: adding 4 to tags 0, 4 and 1 gives 4, 4 and 5 and returns 2.
        const bool shares = ((*it)->GetUserTag() & bits) != 0;
        if (shares != add) {
            change(**it);
            ++changed;
        }
    }
    return changed;
}

int32_t NColorationMarked::Mark(int32_t index, int32_t bits)
{
    return ChangeTags(index, bits, true);
}

int32_t NColorationMarked::Unmark(int32_t index, int32_t bits)
{
    return ChangeTags(index, bits, false);
}

int16_t NColorationMarked::SaveUndoState(bool clearRedo)
{
    // The provider is fetched at each call and not kept, so a newly installed one takes effect at
    // once. The coloration is passed on even when it is null.
    return CurrentColorationUndoProvider().RecordStep(m_coloration, clearRedo);
}

int16_t NColorationMarked::AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers,
                                       const unsigned char* /*name*/, int32_t /*reserved*/,
                                       int32_t* /*gradientPart*/, unsigned char* /*gradientLabel*/)
{
    NColorationItem* item = ItemAt(index);
    return item != nullptr ? WriteColorationItem(*item, drag, modifiers) : 0;
}

bool NColorationMarked::CanAcceptDrop(int32_t /*index*/, CDataContainer& drag, int32_t /*flags*/)
{
    // Says only that the data can be read; ReceiveDrop still answers 0 when there is no item at
    // the index.
    return m_coloration != nullptr && CanReadColorationItem(drag);
}

int16_t NColorationMarked::ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                                       const unsigned char* /*name*/)
{
    NColorationItem* item = ItemAt(index);
    return item != nullptr ? ReadColorationItem(*item, drag, flags) : 0;
}

void NColorationMarked::DropUndoState()
{
    CurrentColorationUndoProvider().DiscardStep(m_coloration);
}

int16_t NColorationMarked::Undo()
{
    return CurrentColorationUndoProvider().Undo(m_coloration);
}

int16_t NColorationMarked::Redo()
{
    return CurrentColorationUndoProvider().Redo(m_coloration);
}

void NColorationMarked::ClearRedo()
{
    CurrentColorationUndoProvider().ClearRedo(m_coloration);
}

int32_t NColorationMarked::GetUserValue() const
{
    int32_t word = CContainerMarked::GetUserValue();
    // Worked out at each query and not stored, so it follows the owning set's current setting. A
    // coloration without an owner adds nothing.
    if (m_coloration != nullptr && m_coloration->GetOwner() != nullptr &&
        m_coloration->GetOwner()->GetHideExtraItems())
        word |= kHidesExtraItems;
    return word;
}

void NColorationMarked::ForEachTexture(bool acquire)
{
    CPIFileSharedList* files = GetSharedFileList();
    if (m_coloration != nullptr && files != nullptr)
        ReleaseOrAcquireColorationTextures(*m_coloration, *files, acquire);
}

void NColorationMarked::AcquireTextures()
{
    ForEachTexture(true);
}

void NColorationMarked::ReleaseTextures()
{
    ForEachTexture(false);
}

// At least one word is requested, so a missing or empty coloration still gets an array that
// ChangeWords can grow later.
NColorationCommonMarked::NColorationCommonMarked(CMemoryController* controller, NColoration* coloration)
    : NColorationMarked(coloration),
      m_marks(std::make_unique<CArray>(controller,
                                       std::max(coloration != nullptr ? coloration->CountItems(0) : 1, 1),
                                       static_cast<int32_t>(sizeof(int32_t))))
{
    // Cleared explicitly, so no entry starts out marked whatever the new array holds.
    const int32_t zero = 0;
    for (int32_t i = 0; i < m_marks->GetCount(); ++i)
        m_marks->SetItem(i, &zero);
}

NColorationCommonMarked::~NColorationCommonMarked() = default;

bool NColorationCommonMarked::IsMarked(int32_t index, int32_t bits) const
{
    // Items added since the last Mark or Unmark may have no word yet; they read as unmarked.
    if (GetColoration() == nullptr || index < 0 || index >= m_marks->GetCount())
        return false;
    int32_t word = 0;
    if (!m_marks->GetItem(index, &word))
        return false;
    return (word & bits) != 0;
}

int32_t NColorationCommonMarked::ChangeWords(int32_t index, int32_t bits, bool add)
{
    NColoration* coloration = GetColoration();
    if (coloration == nullptr)
        return 0;
    const int32_t items = coloration->CountItems(0);
    const int32_t had = m_marks->GetCount();
    // With 3 words and 5 items, words 3 and 4 are added and cleared. SetCount answers 0 for
    // success; after a failure the work goes on with the words already there.
    if (items > had && m_marks->SetCount(items) == 0) {
        const int32_t zero = 0;
        for (int32_t i = had; i < items; ++i)
            m_marks->SetItem(i, &zero);
    }
    if (m_marks->Lock() == nullptr)
        return 0;
    // The word is written in either case, but the answer tells only whether its overlap with the
    // mask differed from the wanted state: adding 6 to word 2 stores 6 and is not counted, because
    // one bit was already shared.
    auto change = [&](int32_t i) {
        int32_t word = 0;
        m_marks->GetItem(i, &word);
        const bool shares = (word & bits) != 0;
        word = add ? (word | bits) : (word & ~bits);
        m_marks->SetItem(i, &word);
        return shares != add;
    };
    int32_t result = 0;
    if (index != kAllEntries) {
        if (index >= 0 && index < m_marks->GetCount()) {
            change(index);
            result = 1;
        }
    } else {
        // The array can be longer than the item count, as it does not shrink, or shorter after a
        // failed growth, so the smaller of the two is the limit.
        const int32_t end = std::min(items, m_marks->GetCount());
        for (int32_t i = 0; i < end; ++i)
            result += change(i) ? 1 : 0;
    }
    // Both branches, and an index out of range, come through here, so the lock taken above is
    // released.
    m_marks->Unlock();
    return result;
}

int32_t NColorationCommonMarked::Mark(int32_t index, int32_t bits)
{
    return ChangeWords(index, bits, true);
}

int32_t NColorationCommonMarked::Unmark(int32_t index, int32_t bits)
{
    return ChangeWords(index, bits, false);
}
