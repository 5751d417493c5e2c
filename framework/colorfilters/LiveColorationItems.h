#pragma once
// Every framework coloration item alive in this process, by address. A drag or a copy
// carries the address of its source item in a data container that may also come from
// the clipboard or a file; an address is only ever used when it equals a live item,
// compared as a number and never dereferenced first. Items enter when made and leave
// when destroyed. Host thread only.

#include <cstdint>

class CColorationItem;

// The live item at that address, else null.
CColorationItem* FindLiveColorationItem(uint64_t address);

void EnterLiveColorationItem(CColorationItem* item);
void LeaveLiveColorationItem(const CColorationItem* item);
