// Any bytes as a resource block: read in, then counted, read, removed from and added
// to; the block left behind must read strictly, every record padded.
#include "framework/extensions/fuzz/ControllerExercise.h"
#include "libs/utilities/CNewDataController.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNewDataController memory;
    CPSRsrcController controller(&memory);
    controller.SetData(data, static_cast<int32_t>(size));
    tvrk::fuzz::ExerciseController(controller);
    return 0;
}
