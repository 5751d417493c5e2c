#pragma once
// Progress of long operations (reading and writing pixels, filter chains,
// combinations), reported without knowing who shows it. The worker calls the
// St... functions below; they reach the current receiver, which a progress
// dialog or a progress-bar pane installs while it is shown. Without a current
// receiver every function does nothing.
//
// One saved slot, not a stack: PushProgress saves the current receiver in the
// single slot and makes the given one current; PopProgress makes the saved one
// current and empties the slot. After two pushes the first pop restores the
// receiver of the first push and the second leaves none current. Callers pair a
// push with a pop around one operation.
//
// Host thread only: the current and the saved receiver are unguarded
// process-wide pointers.

#include <cstdint>

class CStProgress
{
public:
    // With makeCurrent set the new receiver becomes current; otherwise the
    // current one is left alone.
    explicit CStProgress(bool makeCurrent);
    CStProgress(const CStProgress&) = delete;
    CStProgress& operator=(const CStProgress&) = delete;
    // Does not touch the current receiver.
    virtual ~CStProgress();

    // Texts are length-prefixed (a length byte, then the characters). The base
    // implementations do nothing.
    virtual void SetProgressText(const uint8_t* text);
    virtual void SetProgressSubText(const uint8_t* text);
    virtual void ShowProgress();
    virtual void HideProgress();
    virtual void SetProgress(double done, double total);
};

// The current receiver, or null.
CStProgress* CurrentProgress();

// Null texts are passed on as the empty length-prefixed text.
void StProgressSetText(const uint8_t* text);
void StProgressSetSubText(const uint8_t* text);
void StProgressShow();
void StProgressHide();
void StProgressSet(double done, double total);
void StProgressSetInt(int32_t done, int32_t total);
void PushProgress(CStProgress* receiver);
void PopProgress();
