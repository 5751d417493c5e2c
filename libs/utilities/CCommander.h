#pragma once

#include "libs/utilities/CMemoryController.h"

#include <cstdint>

// A member of the process-wide chain of command handlers. Commands are offered
// to the members newest first until one handles them. Commanders constructed
// or destroyed while a command is being dispatched join or leave the chain
// when the dispatch ends; a destroyed commander is never asked again.
class CCommander
{
public:
    explicit CCommander(CMemoryController* controller);
    CCommander(const CCommander&) = delete;
    CCommander& operator=(const CCommander&) = delete;
    virtual ~CCommander();

    // True when handled; the default handles nothing.
    virtual bool ObeyCommand(uint32_t command, void* parameter);

    // Offers a command to the chain; true when a commander handled it.
    static bool DispatchCommand(uint32_t command, void* parameter);
};

uint16_t GetHiWord(int32_t value);
uint16_t GetLoWord(int32_t value);
// high × 65536 + low, each half taken as unsigned 16 bits.
int32_t MakeLong(uint16_t high, uint16_t low);
