/*
 * Builds a drawer's starting state with the clip equal to the bounds: a 40 x 30 surface gives 0,
 * 0, 40, 30 for both.
 */
#include "libs/utilities/gui/NDrawerState.h"

NDrawerState NDrawerState::ForSurface(cairo_t* context, int32_t width, int32_t height)
{
    NDrawerState state;
    state.deviceContext = context;
    state.bounds[0] = 0;
    state.bounds[1] = 0;
    state.bounds[2] = width;
    state.bounds[3] = height;
    for (int i = 0; i < 4; ++i)
        state.clip[i] = state.bounds[i];
    return state;
}
