#pragma once
// Every coloration item record alive in this process, by address. Drag and copy
// containers carry the address of their source item (and may name its gradient), and a
// container may also come from the clipboard or a file: an address is only ever used
// when it equals a live item, or that item's gradient, compared as a number and never
// dereferenced first. Items enter when made and leave when destroyed. The registry is
// locked, since records are made on any thread; using what it answers is the host
// thread's business.

#include <cstdint>

class NColorationItem;
class NGradient;

// The live item at that address, else null.
NColorationItem* FindLiveColorationRecordItem(uint64_t address);
// The gradient of a live item at that address, else null.
NGradient* FindLiveColorationRecordGradient(uint64_t address);

void EnterLiveColorationRecordItem(NColorationItem* item);
void LeaveLiveColorationRecordItem(const NColorationItem* item);
