// A provider library of a later table version, which the loader must not use.
#include "platform/colorengine/ChromuxProvider.h"

namespace {
const ChromuxProvider kTable = {
    CHROMUX_PROVIDER_VERSION + 1, sizeof(ChromuxProvider), nullptr, nullptr, nullptr, nullptr};
}

extern "C" __attribute__((visibility("default"))) const ChromuxProvider* tvrk_chromux_provider(void)
{
    return &kTable;
}
