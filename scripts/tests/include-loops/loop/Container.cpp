/*
 * Parsing makes one item on the stack and places it, which needs the item's full type.
 */
#include "loop/Container.h"

#include "loop/Item.h"

void Container::Parse()
{
    Item item;
    item.Place();
}
