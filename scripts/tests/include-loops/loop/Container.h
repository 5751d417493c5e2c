#pragma once
// A container whose source makes its items.

class Container
{
public:
    void Parse();
};
