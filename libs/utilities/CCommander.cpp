/*
 * Keeps one process-wide list of the living commanders and walks it backwards to find one that
 * obeys a command. Constructors and destructors edit the list directly while it is unlocked.
 * During a dispatch it is locked, so new commanders wait in a side vector and destroyed ones only
 * have their slot blanked. FinishDispatch settles both once the list is unlocked again, and drops
 * the list when it is left empty.
 */
#include "libs/utilities/CCommander.h"

#include "libs/utilities/CList.h"
#include "libs/utilities/CListIterator.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// The chain exists while there are commanders; the first commander of each
// period supplies its controller.
struct CommanderChain
{
    std::unique_ptr<CList> list;
    std::vector<CCommander*> pendingAdditions;
    bool hasEmptySlots = false;
};

CommanderChain& Chain()
{
    static CommanderChain chain;
    return chain;
}

// ObeyCommand may itself dispatch a command. The inner call then finds the list still locked by
// the outer one and leaves the cleanup to it.
void FinishDispatch()
{
    CommanderChain& chain = Chain();
    if (!chain.list || chain.list->IsLocked())
        return;
    if (chain.hasEmptySlots) {
        const CCommander* none = nullptr;
        for (int32_t index = chain.list->IndexOf(&none); index >= 0; index = chain.list->IndexOf(&none))
            chain.list->RemoveItems(index, 1);
        chain.hasEmptySlots = false;
    }
    std::vector<CCommander*> additions;
    additions.swap(chain.pendingAdditions);
    for (CCommander* commander : additions)
        chain.list->AddItems(&commander, 1);
    if (chain.list->GetCount() == 0)
        chain.list.reset();
}
} // namespace

CCommander::CCommander(CMemoryController* controller)
{
    CommanderChain& chain = Chain();
    if (!chain.list)
        chain.list = std::make_unique<CList>(10, controller, static_cast<int32_t>(sizeof(CCommander*)));
    CCommander* self = this;
    if (chain.list->IsLocked())
        chain.pendingAdditions.push_back(self);
    else
        chain.list->AddItems(&self, 1);
}

CCommander::~CCommander()
{
    CommanderChain& chain = Chain();
    auto pending = std::find(chain.pendingAdditions.begin(), chain.pendingAdditions.end(), this);
    // A commander destroyed before it joined the list is known only to this vector; left there,
    // FinishDispatch would add a dangling pointer.
    if (pending != chain.pendingAdditions.end()) {
        chain.pendingAdditions.erase(pending);
        return;
    }
    if (!chain.list)
        return;
    const CCommander* self = this;
    if (chain.list->IsLocked()) {
        const int32_t index = chain.list->IndexOf(&self);
        if (index >= 0) {
            CCommander* none = nullptr;
            // Removing the item here would shift the slots under the running iterator, so the slot
            // stays and holds null, which DispatchCommand skips.
            chain.list->SetItem(index, &none);
            chain.hasEmptySlots = true;
        }
        return;
    }
    chain.list->RemoveItem(&self);
    if (chain.list->GetCount() == 0 && chain.pendingAdditions.empty())
        chain.list.reset();
}

bool CCommander::ObeyCommand(uint32_t, void*)
{
    return false;
}

bool CCommander::DispatchCommand(uint32_t command, void* parameter)
{
    CommanderChain& chain = Chain();
    if (!chain.list)
        return false;
    CList& list = *chain.list; // not deleted while locked
    CListIterator iterator(list, -2);
    list.Lock();
    bool obeyed = false;
    try {
        while (void* slot = iterator.PreviousPtr()) {
            CCommander* commander = nullptr;
            std::memcpy(&commander, slot, sizeof commander);
            if (commander != nullptr && commander->ObeyCommand(command, parameter)) {
                obeyed = true;
                break;
            }
        }
    } catch (...) {
        CListReleaseLock(iterator);
        FinishDispatch();
        throw;
    }
    list.Unlock();
    FinishDispatch();
    return obeyed;
}

uint16_t GetHiWord(int32_t value)
{
    // The shift works on the unsigned value, so no sign bits move in: -65536 gives 65535, not -1.
    return static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
}

uint16_t GetLoWord(int32_t value)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

int32_t MakeLong(uint16_t high, uint16_t low)
{
    return static_cast<int32_t>(uint32_t{high} << 16 | low);
}
