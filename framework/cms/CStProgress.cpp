/*
 * Forwards progress calls from free functions to the current receiver through virtual methods
 * whose base versions do nothing. The constructor, PushProgress, PopProgress and CurrentProgress
 * all work on one function-local slot. A receiver must be popped or replaced before it is
 * destroyed, because its destructor leaves the slot pointing at it.
 */
#include "framework/cms/CStProgress.h"

#include "framework/cms/CurrentSlot.h"

namespace {
CurrentSlot<CStProgress>& Slot()
{
    static CurrentSlot<CStProgress> slot;
    return slot;
}

// A lone zero length byte, so that a receiver given a null text can still read a length.
const uint8_t kEmptyText[1] = {0};
} // namespace

CStProgress::CStProgress(bool makeCurrent)
{
    if (makeCurrent)
        Slot().current = this;
}

CStProgress::~CStProgress() = default;

void CStProgress::SetProgressText(const uint8_t*) {}

void CStProgress::SetProgressSubText(const uint8_t*) {}

void CStProgress::ShowProgress() {}

void CStProgress::HideProgress() {}

void CStProgress::SetProgress(double, double) {}

CStProgress* CurrentProgress()
{
    return Slot().current;
}

void StProgressSetText(const uint8_t* text)
{
    if (CStProgress* p = CurrentProgress())
        p->SetProgressText(text ? text : kEmptyText);
}

void StProgressSetSubText(const uint8_t* text)
{
    if (CStProgress* p = CurrentProgress())
        p->SetProgressSubText(text ? text : kEmptyText);
}

void StProgressShow()
{
    if (CStProgress* p = CurrentProgress())
        p->ShowProgress();
}

void StProgressHide()
{
    if (CStProgress* p = CurrentProgress())
        p->HideProgress();
}

void StProgressSet(double done, double total)
{
    if (CStProgress* p = CurrentProgress())
        p->SetProgress(done, total);
}

void StProgressSetInt(int32_t done, int32_t total)
{
    StProgressSet(static_cast<double>(done), static_cast<double>(total));
}

void PushProgress(CStProgress* receiver)
{
    Slot().Push(receiver);
}

void PopProgress()
{
    Slot().Pop();
}
