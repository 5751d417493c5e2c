#pragma once
// The bar of a progress window: an item pane that fills its item with a lit bar in
// proportion to done / total, and is itself a progress receiver. While it runs an
// item timer keeps the dialog manager polling the item.

#include "framework/cms/CStProgress.h"
#include "framework/panes/ItemADMPane.h"

#include <cstdint>

class wxTimer;

// A bar lit from the top in the base colour (panel colour 20): the upper half darkens
// red and green toward the middle, the lower half runs between two tints of the base
// colour's hue.
void DrawGelBar(NDrawer* drawer, const _t_ADMRect& rect);
// The colour DrawGelBar gives row y of the rectangle.
_t_ADMRGBColor GelBarRowColor(const _t_ADMRect& rect, int32_t y);
// The width of a bar of done / total on an inner width (the whole width when total
// is 0), rounded half away from zero.
int32_t ProgressBarWidth(int32_t innerWidth, double done, double total);
// A progress bar in a local rectangle: a frame in panel colour 9, the inside in panel
// colour 18 and the bar of done / total from its left. Drawing is left clipped to the
// inside, which is returned.
_t_ADMRect DrawProgressBar(NDrawer* drawer, const _t_ADMRect& local, double done, double total);

class ProgressBarPane : public ItemADMPane, public CStProgress
{
public:
    ProgressBarPane(wxControl* item, void* userData);
    ~ProgressBarPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;

    virtual void Start();
    virtual void Stop();
    virtual void SetValue(int32_t done, int32_t total);
    virtual void SetValue(double done, double total);

    void SetProgress(double done, double total) override;

    double GetValue() const { return m_value; }
    double GetTotal() const { return m_total; }
    bool IsRunning() const { return m_timer != nullptr; }

private:
    static int TimerProc(wxControl* item, wxTimer* timer);

    double m_value = 0;
    double m_total = 0;
    wxTimer* m_timer = nullptr;
};
