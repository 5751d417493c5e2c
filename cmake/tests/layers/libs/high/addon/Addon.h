// An add-on including its parent, which its mark allows.
#include "libs/high/High.h"
