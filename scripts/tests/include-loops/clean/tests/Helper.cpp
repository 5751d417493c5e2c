/*
 * Supplies the constant 1 to Probe and includes Probe.h without using it, which closes the loop
 * between the two.
 */
#include "clean/tests/Helper.h"

#include "clean/tests/Probe.h"

int Help()
{
    return 1;
}
