#pragma once
// What the card layer asks of the card it renders (a layout document whose items show
// colorations): to hear of the layer's views and to draw itself into a tile. The cards'
// card class implements it; tests use a fake.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CListener;
struct TImageRect;

class CardCalls
{
public:
    CardCalls() = default;
    CardCalls(const CardCalls&) = delete;
    CardCalls& operator=(const CardCalls&) = delete;
    virtual ~CardCalls() = default;

    virtual void ViewAdded(CListener* view, int32_t index) = 0;
    virtual void ViewRemoved(int32_t index) = 0;
    virtual void ViewReset(int32_t index) = 0;
    virtual void ViewRefreshed(int32_t index, bool flag) = 0;
    virtual void Notify(int32_t a, int32_t b, int32_t c) = 0;
    // Draws the part of the card in the tile image; 0 or an error code.
    virtual int16_t DrawCard(const VRect& drawRect, const TImageRect& tile, int32_t mode, int32_t viewIndex,
                             double zoom, const char* profileName, int32_t flag, int32_t intent,
                             uint8_t blackPoint) = 0;
    // The element under a point of the card (view pixels), or null.
    virtual void* ElementAt(int32_t h, int32_t v)
    {
        (void)h;
        (void)v;
        return nullptr;
    }
    // The element's rectangle in document pixels; false when the card does not know it.
    virtual bool ElementBounds(const void* element, VRect& bounds)
    {
        (void)element;
        (void)bounds;
        return false;
    }
};
