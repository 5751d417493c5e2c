#pragma once
// 'Stop' or 'Strt' to the panel event center with nothing else, as the shell sends them
// around a command run with its dialog. Its status is not looked at and nothing it raises
// stops the command: a missing panel event center is reported once in the process (a
// warning on stderr without a display).

#include "platform/psapi/PSTypes.h"

void TellPanels(DescriptorEnumID command);
