#pragma once
// Whether the user asked a long operation to stop, answered by the current
// abort tester (a progress dialog installs one while it is shown); without one
// StTestAbort answers false. One saved slot, as for the progress receiver
// (CStProgress.h): a push saves the current tester and a pop restores it and
// empties the slot.
//
// Host thread only: the current and the saved tester are unguarded
// process-wide pointers.

class CStTestAbort
{
public:
    // Does not make the tester current.
    CStTestAbort();
    CStTestAbort(const CStTestAbort&) = delete;
    CStTestAbort& operator=(const CStTestAbort&) = delete;
    virtual ~CStTestAbort();
    // The base answers false.
    virtual bool TestAbort();
};

CStTestAbort* CurrentTestAbort();
bool StTestAbort();
void PushTestAbort(CStTestAbort* tester);
void PopTestAbort();
