// jovADMEntrySuite: the entry operations go to the entry object.
#include "libs/adm/jovADMEntrySuite.h"

#include "libs/adm/jovADMEntry.h"

// A null entry is ignored here and in the other setters that forward to the entry.
void jovADMEntrySuite::Select(jovADMEntry* entry, int32_t flag)
{
    if (entry)
        entry->Select(flag);
}

int32_t jovADMEntrySuite::IsSelected(jovADMEntry* entry)
{
    return entry ? entry->IsSelected() : 0;
}

void jovADMEntrySuite::Check(jovADMEntry* entry, int32_t flag)
{
    if (entry)
        entry->Check(flag);
}

int32_t jovADMEntrySuite::IsChecked(jovADMEntry* entry)
{
    return entry ? entry->IsChecked() : 0;
}

void jovADMEntrySuite::Enable(jovADMEntry* entry, int32_t flag)
{
    if (entry)
        entry->Enable(flag);
}

// A null entry reads as disabled, whereas IsActive answers 1 for it.
int32_t jovADMEntrySuite::IsEnabled(jovADMEntry* entry)
{
    return entry ? entry->IsEnabled() : 0;
}

void jovADMEntrySuite::MakeSeparator(jovADMEntry* entry, int32_t flag)
{
    if (entry)
        entry->MakeSeparator(flag);
}

int32_t jovADMEntrySuite::IsSeparator(jovADMEntry* entry)
{
    return entry ? entry->IsSeparator() : 0;
}

void jovADMEntrySuite::SetText(jovADMEntry* entry, const char* text)
{
    if (entry)
        entry->SetText(text);
}

// A null entry still yields a terminated, empty string, so the caller can read the buffer. With a
// null buffer or a length of 0 or less nothing is written.
void jovADMEntrySuite::GetText(jovADMEntry* entry, char* buffer, int32_t length)
{
    if (entry)
        entry->GetText(buffer, length);
    else if (buffer && length > 0)
        buffer[0] = '\0';
}

// Counts characters, so it is not a buffer size for GetText, which also writes a signature, UTF-8
// bytes and a zero byte.
int32_t jovADMEntrySuite::GetTextLength(jovADMEntry* entry)
{
    return entry ? entry->GetTextLength() : 0;
}

void jovADMEntrySuite::SetID(jovADMEntry* entry, int32_t id)
{
    if (entry)
        entry->SetID(id);
}

// Calls the entry's GetIndex, not its GetID, so both suite methods give the same number.
int32_t jovADMEntrySuite::GetID(jovADMEntry* entry)
{
    return entry ? entry->GetIndex() : 0;
}

int32_t jovADMEntrySuite::GetIndex(jovADMEntry* entry)
{
    return entry ? entry->GetIndex() : 0;
}

jovADMList* jovADMEntrySuite::GetList(jovADMEntry* entry)
{
    return entry ? entry->GetList() : nullptr;
}

void jovADMEntrySuite::SetPictureID(jovADMEntry* entry, SPPlugin* plugin, int32_t pictureID, float scaleX,
                                    float scaleY)
{
    if (entry)
        entry->SetPictureID(plugin, pictureID, scaleX, scaleY);
}

// The answer is 1 for every entry, null included.
int32_t jovADMEntrySuite::IsActive(jovADMEntry*)
{
    return 1;
}
int32_t jovADMEntrySuite::DefaultTrack(jovADMEntry*, jovADMTracker*)
{
    return 1;
}
// No entry is made here, so callers must expect null.
jovADMEntry* jovADMEntrySuite::Create(jovADMList*)
{
    return nullptr;
}
void* jovADMEntrySuite::GetUserData(jovADMEntry*)
{
    return nullptr;
}
void jovADMEntrySuite::Activate(jovADMEntry*, int32_t) {}
// The entry is left alone: it belongs to its list or menu item and is deleted with it.
void jovADMEntrySuite::Destroy(jovADMEntry*) {}
void jovADMEntrySuite::DefaultDraw(jovADMEntry*, NDrawer*) {}
void jovADMEntrySuite::DefaultNotify(jovADMEntry*, jovADMNotifier*) {}
void jovADMEntrySuite::SendNotify(jovADMEntry*, const char*) {}
// Nothing is stored, in line with GetUserData, which answers null.
void jovADMEntrySuite::SetUserData(jovADMEntry*, void*) {}
