#pragma once
// A boolean field that draws a small bitmap (borrowed, never copied or freed)
// when its value is true, and nothing else.

#include "framework/layout/CLayoutFieldItem.h"

#include <cairo.h>

class CLayoutIconItem : public CLayoutFieldItem
{
public:
    CLayoutIconItem(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutIconItem() override;

    uint32_t GetKind() const override { return kLayoutKindIcon; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutIconItem& operator=(const CLayoutIconItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    void Reset() override;

    cairo_surface_t* GetIcon() const { return m_icon; }
    void SetIcon(cairo_surface_t* icon) { m_icon = icon; }
    void ResetItem() { Reset(); }
    void CopyIconValues(const CLayoutIconItem& other);

private:
    cairo_surface_t* m_icon = nullptr;
};
