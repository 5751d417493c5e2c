// jovADMListSuite: the list operations go to the list object.
#include "libs/adm/jovADMListSuite.h"

#include "libs/adm/jovADMList.h"

// The virtual call picks the drop-down or menu version. Both accept 0 up to and including the
// count and give null outside that range.
jovADMEntry* jovADMListSuite::InsertEntry(jovADMList* list, int32_t index)
{
    return list ? list->InsertEntry(index) : nullptr;
}

// Out-of-range indexes are ignored. A successful removal also deletes the entry, so callers must
// drop pointers to it.
void jovADMListSuite::RemoveEntry(jovADMList* list, int32_t index)
{
    if (list)
        list->RemoveEntry(index);
}

jovADMEntry* jovADMListSuite::IndexEntry(jovADMList* list, int32_t index)
{
    return list ? list->IndexEntry(index) : nullptr;
}

// Gives null when no entry has the text.
jovADMEntry* jovADMListSuite::FindEntry(jovADMList* list, const char* text)
{
    return list ? list->FindEntry(text) : nullptr;
}

// Without a selection a filled drop-down list answers its first entry, whereas a menu list answers
// null until a command is chosen.
jovADMEntry* jovADMListSuite::GetActiveEntry(jovADMList* list)
{
    return list ? list->GetActiveEntry() : nullptr;
}

// In a menu list separators count too, since they are items of the menu.
int32_t jovADMListSuite::NumberOfEntries(jovADMList* list)
{
    return list ? list->NumberOfEntries() : 0;
}

// Answers null for every identifier; entries are reached by position or text instead.
jovADMEntry* jovADMListSuite::GetEntry(jovADMList*, int32_t)
{
    return nullptr;
}
jovADMEntry* jovADMListSuite::IndexSelectedEntry(jovADMList*, int32_t)
{
    return nullptr;
}
wxControl* jovADMListSuite::GetItem(jovADMList*)
{
    return nullptr;
}
int32_t jovADMListSuite::GetMenuID(jovADMList*)
{
    return 0;
}
void* jovADMListSuite::GetUserData(jovADMList*)
{
    return nullptr;
}
ADMEntryInitProc jovADMListSuite::GetInitProc(jovADMList*)
{
    return nullptr;
}
ADMEntryDrawProc jovADMListSuite::GetDrawProc(jovADMList*)
{
    return nullptr;
}
ADMEntryNotifyProc jovADMListSuite::GetNotifyProc(jovADMList*)
{
    return nullptr;
}
ADMEntryTrackProc jovADMListSuite::GetTrackProc(jovADMList*)
{
    return nullptr;
}
ADMEntryDestroyProc jovADMListSuite::GetDestroyProc(jovADMList*)
{
    return nullptr;
}
// The value is dropped, so GetMenuID still answers 0 afterwards.
void jovADMListSuite::SetMenuID(jovADMList*, int32_t) {}
// The pointer is not kept, so ownership of the data stays with the caller.
void jovADMListSuite::SetUserData(jovADMList*, void*) {}
// This and the proc setters below discard the proc, and the matching getters keep answering null.
void jovADMListSuite::SetInitProc(jovADMList*, ADMEntryInitProc) {}
void jovADMListSuite::SetDrawProc(jovADMList*, ADMEntryDrawProc) {}
void jovADMListSuite::SetNotifyProc(jovADMList*, ADMEntryNotifyProc) {}
void jovADMListSuite::SetTrackProc(jovADMList*, ADMEntryTrackProc) {}
void jovADMListSuite::SetDestroyProc(jovADMList*, ADMEntryDestroyProc) {}
