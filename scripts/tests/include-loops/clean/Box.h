#pragma once
// A container over the base, answering its virtual instead of being downcast.

#include "clean/Element.h"

class Box : public Element
{
public:
    bool TakePlace() override { return true; }
};
