// The nested component's test code may include the component around it, which its row
// lists.
#include "libs/high/High.h"
