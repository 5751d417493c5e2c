/*
 * Placing does nothing; only the include of Container.h ties the item to its container.
 */
#include "loop/Item.h"

#include "loop/Container.h"

void Item::Place() {}
