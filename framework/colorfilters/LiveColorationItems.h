#pragma once
// Every framework coloration item alive in this process, by address and serial. A drag
// or a copy carries the address of its source item with its serial, in a data container
// that may also come from the clipboard or a file. An address alone does not name an
// item: once an item is destroyed the next one may be made at its address, so each item
// gets a serial on entering that no other item of this process gets, and a lookup
// answers only when both equal a live item's, compared as numbers and never dereferenced
// first. Items enter when made and leave when destroyed. Host thread only.

#include <cstdint>

class CColorationItem;

// The live item at that address with that serial, else null.
CColorationItem* FindLiveColorationItem(uint64_t address, uint64_t serial);
// The serial of a live item, else 0 (never a serial).
uint64_t LiveColorationItemSerial(const CColorationItem* item);

void EnterLiveColorationItem(CColorationItem* item);
void LeaveLiveColorationItem(const CColorationItem* item);
