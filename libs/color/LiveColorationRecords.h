#pragma once
// Every coloration item record alive in this process, by address and serial. Drag and
// copy containers carry the address of their source item (and may name its gradient)
// with the item's serial, and a container may also come from the clipboard or a file.
// An address alone does not name an item: once an item is destroyed the next one may be
// made at its address, so each item gets a serial on entering that no other item of
// this process gets, and a lookup answers only when the address equals a live item (or
// that item's gradient) and the serial that item's, compared as numbers and never
// dereferenced first. Items enter when made and leave when destroyed. The registry is
// locked, since records are made on any thread; using what it answers is the host
// thread's business.

#include <cstdint>

class NColorationItem;
class NGradient;

// The live item at that address with that serial, else null.
NColorationItem* FindLiveColorationRecordItem(uint64_t address, uint64_t serial);
// The gradient at that address of the live item with that serial, else null.
NGradient* FindLiveColorationRecordGradient(uint64_t address, uint64_t serial);
// The serial of a live item, else 0 (never a serial).
uint64_t LiveColorationRecordSerial(const NColorationItem* item);

void EnterLiveColorationRecordItem(NColorationItem* item);
void LeaveLiveColorationRecordItem(const NColorationItem* item);
