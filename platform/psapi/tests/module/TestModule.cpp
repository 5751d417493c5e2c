// A module with resources and nothing else, loaded by the resource tests.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t TvrkTestModuleAnswer()
{
    return 42;
}
