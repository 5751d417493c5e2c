#pragma once
// The process-wide server-action list of the colorations plug-in: the first holder
// creates it, the last one deletes it. The plug-in object holds one from "Reload" to
// "Unload"; every user reaches the list through List(). Host thread only.

#include <cstdint>

class CServerActions;

class CStServerActions
{
public:
    CStServerActions();
    CStServerActions(const CStServerActions&) = delete;
    CStServerActions& operator=(const CStServerActions&) = delete;
    ~CStServerActions();

    // The list, or null while no holder lives.
    static CServerActions* List();
    static int32_t GetInstanceCount();
    // The number of actions of the list (0 without one).
    int32_t GetCount() const;
};
