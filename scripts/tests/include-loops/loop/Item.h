#pragma once
// An item whose source reaches back into its container.

class Item
{
public:
    void Place();
};
