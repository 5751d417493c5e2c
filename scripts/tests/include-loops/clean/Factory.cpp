// The factory in a file of its own: it includes what it makes, and nothing includes it.
#include "clean/Box.h"
#include "clean/Element.h"

Element* MakeElement()
{
    return new Box;
}
