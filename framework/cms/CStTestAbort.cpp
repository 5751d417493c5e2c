/*
 * Holds the current abort tester in one process-wide slot, which pushes and pops change and
 * StTestAbort asks.
 */
#include "framework/cms/CStTestAbort.h"

#include "framework/cms/CurrentSlot.h"

namespace {
CurrentSlot<CStTestAbort>& Slot()
{
    // Made on first use, so a call during static initialisation finds it ready.
    static CurrentSlot<CStTestAbort> slot;
    return slot;
}
} // namespace

CStTestAbort::CStTestAbort() = default;

CStTestAbort::~CStTestAbort() = default;

bool CStTestAbort::TestAbort()
{
    return false;
}

CStTestAbort* CurrentTestAbort()
{
    return Slot().current;
}

bool StTestAbort()
{
    CStTestAbort* tester = CurrentTestAbort();
    return tester ? tester->TestAbort() : false;
}

void PushTestAbort(CStTestAbort* tester)
{
    Slot().Push(tester);
}

void PopTestAbort()
{
    Slot().Pop();
}
