/*
 * Probe passes on what Help returns, so this source needs the helper's header.
 */
#include "clean/tests/Probe.h"

#include "clean/tests/Helper.h"

int Probe()
{
    return Help();
}
