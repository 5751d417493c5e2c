/*
 * Supplies an image drawer whose tile walk and preparation steps both do nothing: each returns 0
 * at once and leaves its arguments untouched.
 */
#include "plugins/drapescope/CPILayerDrawerSwapGW.h"

CPILayerDrawerSwapGW::CPILayerDrawerSwapGW(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                           CPIPixelDisplay* display)
    : CPILayerFilterDrawerSwapGW(suite, display, controller, 0)
{
}

int16_t CPILayerDrawerSwapGW::NextTile(const VRect&, const VRect&, VRect&, VRect&, const void*)
{
    return 0;
}

int16_t CPILayerDrawerSwapGW::PrepareRect(const VRect&, const VRect&, const void*)
{
    return 0;
}
