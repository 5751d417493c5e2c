#pragma once
// One histogram of the image in a user item: 256 levels drawn as bars by the histogram
// painter, rendered once at the first draw and reused afterwards.

#include "framework/layout/CPIHistogramDrawerGW.h"
#include "framework/panes/ItemADMPane.h"

#include <cstdint>
#include <memory>

class SepHistogramPane : public ItemADMPane
{
public:
    // The table (256 values) is borrowed and must outlive the pane.
    SepHistogramPane(wxControl* item, int32_t pixelCount, const double* table);
    ~SepHistogramPane() override;

    // Renders the histogram over the item's bounds.
    int32_t Init() override;
    // The rendered image at the item's local origin plus (1, 1), inside its frame.
    void Draw(NDrawer* drawer) override;

    int32_t PixelCount() const { return m_pixelCount; }
    int32_t RenderCount() const { return m_renders; }

private:
    std::unique_ptr<CPIHistogramDrawerGW> m_painter;
    int32_t m_pixelCount;
    const double* m_table;
    bool m_initialised = false;
    int32_t m_renders = 0;
};
