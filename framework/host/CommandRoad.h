#pragma once
// What the automation plug-ins' commands share on their way from "Do It" to the
// command's answer: the command's work run so that what it throws becomes its answer
// (a plug-in object raised: its last error; a 32-bit integer, signed or not: that
// integer; a failed allocation -108, an NException its code; anything else 'fbar',
// the last three logged as "<where>: <reason>").

#include <cstdint>
#include <functional>

// The work's answer, or the code of what it threw. A null work answers 'Parm'.
int32_t RunCommandWork(const std::function<int32_t()>& work, const char* where = "command") noexcept;
