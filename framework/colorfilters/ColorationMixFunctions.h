#pragma once
// The stored function of each operation code: it performs exactly the operation the
// mixer runs inline for that code. Set-up stores it beside the code; the mixer calls a
// stored function only for a code above its inline range (a host that installs its own
// function stores -1), so these serve whoever runs an operation outside the mixer.
#include <cstdint>

#include "framework/colorfilters/MixState.h"

namespace colorationmix {

// Null for a code outside the operation's range.
MixReadOp ReadFunction(int32_t code);
MixInkOp InkFunction(int32_t code);
MixKernelOp KernelFunction(int32_t code);
MixBaseOp BaseFunction(int32_t code);
MixFinishOp FinishFunction(int32_t code);
MixBackgroundOp BackgroundFunction(int32_t code);

} // namespace colorationmix
