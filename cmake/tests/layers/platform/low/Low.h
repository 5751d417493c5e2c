// platform/ reaching up into libs/: refused whatever the table says.
#include "libs/high/High.h"
