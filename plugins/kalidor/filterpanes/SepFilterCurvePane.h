#pragma once
// A curve editor of the framework bound to the filter being edited: it takes the filter's
// curve for its axis from the filter list's binding message, shows the separation item's
// colour (base marker) and the colour under the image preview's eyedropper (current
// marker) on its axis, paints a histogram or a grid behind the curve, and records one undo
// state on the filter's separation around each mouse edit that changes the curve.
//
// The markers are the base editors' value messages' fields: the hue editor's hue shift
// and marker hue, the level editors' red and green levels (the blue level is the levels
// pane's third marker).

#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/layout/CPIDrawerGW.h"
#include "framework/layout/CPIGridDrawerGW.h"
#include "framework/layout/CPIHistogramDrawerGW.h"
#include "framework/layout/PainterParams.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/geometric/CCurveBezier.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemValues.h"
#include "plugins/kalidor/filterpanes/SepFilterCurves.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

#include <memory>

template <class Base> class SepFilterCurvePane : public Base
{
public:
    // histogram: 256 bins for the axis, null for the levels pane, which draws a grid.
    SepFilterCurvePane(wxControl* item, SepCurveAxis axis, int32_t histogramCount, const double* histogram)
        : Base(item, nullptr), m_axis(axis), m_histogramCount(histogramCount), m_histogram(histogram),
          m_backup(std::make_unique<CCurveBezier>(GetGlobalDataController()))
    {
    }
    ~SepFilterCurvePane() override = default;

    int32_t Init() override
    {
        const int32_t result = Base::Init();
        const bool dark = GetPanelBrightness() >= 2;
        const uint16_t grey = dark ? 0x5FFF : 0xA000;
        const _t_ADMRGBColor line{grey, grey, grey};
        const _t_ADMRGBColor background = *GetPanelColor(15);
        VRect area{};
        this->GetCurveArea(area);
        if (m_histogram) {
            m_background = std::make_unique<CPIHistogramDrawerGW>();
            HistogramPainterParams p;
            p.values = m_histogram;
            p.lineColour = line;
            p.backgroundColour = background;
            m_background->Render(VRect{0, 0, area.bottom - area.top + 1, area.right - area.left + 1}, &p,
                                 nullptr);
        } else {
            m_background = std::make_unique<CPIGridDrawerGW>();
            static const double kQuarters[] = {0.25, 0.5, 0.75};
            GridPainterParams p;
            p.verticalCount = p.horizontalCount = 3;
            p.verticalPositions = p.horizontalPositions = kQuarters;
            p.lineColour = line;
            p.backgroundColour = background;
            const int32_t width = area.right - area.left + 3 + 2 - 4;
            const int32_t height = area.bottom - area.top + 3 + 2 - 4;
            m_background->Render(VRect{0, 0, height, width}, &p, nullptr);
        }
        this->SetBackdrop(m_background->GetOffscreen());
        return result;
    }

    bool Track(jovADMTracker* tracker) override
    {
        if (!this->m_curve)
            return Base::Track(tracker);
        const auto mouse = this->ReadMouse(tracker);
        if (mouse.action == 2) {
            BeginChange(false);
            m_backup->CopyFrom(*this->m_curve);
        }
        const bool handled = Base::Track(tracker);
        // Judged after the editor took the release, which can still change the curve
        // (a double click removes a point).
        if (mouse.action == -2 && this->m_curve) {
            if (this->m_curve->IsEqual(*m_backup))
                CancelChange();
            else
                CommitChange();
        }
        return handled;
    }

    void ListenToMessage(int32_t message, void* parameter) override
    {
        using M = KalidorMessages;
        switch (message) {
        case M::kSepCurrentItem:
        case M::kSepItemColor:
            ItemChanged(static_cast<CSeparationItem*>(parameter));
            return;
        case M::kFilterCurrent:
            Bind(static_cast<CSeparationFilter*>(parameter));
            return;
        case M::kImagePickPress:
        case M::kImagePickDrag:
            if (parameter && CurrentFromSample(*static_cast<const EyedropperSample*>(parameter)))
                this->Invalidate();
            return;
        default:
            if (!OwnMessage(message, parameter))
                Base::ListenToMessage(message, parameter);
        }
    }

    virtual int16_t BeginChange(bool clearRedo) { return BeginSepChange(m_undoTarget, clearRedo); }
    virtual void CancelChange() { CancelSepChange(m_undoTarget); }
    virtual void CommitChange() { CommitSepChange(m_undoTarget); }

    CSeparationFilter* GetFilter() const { return m_filter; }

protected:
    // The axis position of the sample, false (nothing changes) for a sample taken with
    // modifier keys or without a colour.
    bool SamplePosition(const EyedropperSample& sample, int32_t& position) const
    {
        uint8_t rgb[4];
        if (sample.modifiers != 0 || !ReduceSampleTo8(sample, rgb))
            return false;
        position = SepCurvePosition(rgb, m_axis);
        return true;
    }
    // The markers the subclass keeps them in.
    virtual void SetBaseMarker(int32_t position) = 0;
    virtual void SetCurrentMarker(int32_t position) = 0;
    virtual bool CurrentFromSample(const EyedropperSample& sample)
    {
        int32_t position = 0;
        if (!SamplePosition(sample, position))
            return false;
        SetCurrentMarker(position);
        return true;
    }
    virtual void ItemChanged(CSeparationItem* item)
    {
        uint8_t rgb[4];
        if (SepItemRGB(item, rgb))
            SetBaseMarker(SepCurvePosition(rgb, m_axis));
        this->Invalidate();
    }
    // A message of the subclass's own; false for the base's.
    virtual bool OwnMessage(int32_t, void*) { return false; }
    // Sets the edited curve as the base's curve message does.
    void SetCurve(CCurveBezier* curve)
    {
        this->m_curve = curve;
        this->m_selected = -1;
    }
    void Bind(CSeparationFilter* filter)
    {
        m_filter = filter;
        m_undoTarget = OwnerSeparation(filter);
        SetCurve(SepFilterCurve(filter, m_axis));
        this->Invalidate();
    }

    SepCurveAxis m_axis;
    int32_t m_histogramCount;
    const double* m_histogram;
    std::unique_ptr<CPIDrawerGW> m_background;
    CSeparationFilter* m_filter = nullptr;
    CSeparation* m_undoTarget = nullptr;
    std::unique_ptr<CCurveBezier> m_backup;
};
