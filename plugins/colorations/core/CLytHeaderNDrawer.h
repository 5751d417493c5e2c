#pragma once
// The painter of a layout's header section, which the layout layer draws once at the top
// of an envelope: the header is filled with the data of no particular element (index -1)
// and its items are drawn in order with the drawer's origin at minus the rectangle's
// top-left corner, so that items placed in layout coordinates land relative to the
// rectangle. The drawer's origin is put back on every way out.

#include "framework/layout/CLytNDrawer.h"

class CLayout;
class CLayoutFillData;

// The record Render hands to the header painter.
struct LayoutHeaderParams
{
    CLayout* layout = nullptr;
    CLayoutFillData* filler = nullptr; // may be null: nothing to fill
    double scale = 1.0;
};

class CLytHeaderNDrawer : public CLytNDrawer
{
public:
    CLytHeaderNDrawer() = default;

protected:
    // 0; nothing drawn without a header, with an empty one or when the filler refuses
    // index -1.
    int32_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
