/*
 * Anchors the kernels' common base with its out-of-line, defaulted destructor.
 */
#include "framework/separation/CSeparationIF.h"

CSeparationIF::~CSeparationIF() = default;
