// Reaches platform/side, which its library links; it links platform/low too, which
// nothing here includes.
#include "platform/side/Side.h"
