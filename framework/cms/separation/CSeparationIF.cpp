/*
 * Holds the one out-of-line definition of the kernels' base destructor.
 */
#include "framework/cms/separation/CSeparationIF.h"

CSeparationIF::~CSeparationIF() = default;
