#pragma once
// The host's error table, for every entry point of the modules: the shell's and the
// listener plug-ins' alike.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

// The host result code of a raised 16-bit error number: every row of the host error
// table is compared and the last one with that number wins; 'PARM' when none has it.
SPErr HostCodeFromErrorNumber(int16_t number);
