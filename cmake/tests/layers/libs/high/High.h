// A component with no row, and one the table does not allow.
#include "libs/stray/Stray.h"
#include "platform/side/Side.h"
