// A nested component including the one around it, which its row (not an add-on) refuses
// though it lists it.
#include "libs/high/High.h"
