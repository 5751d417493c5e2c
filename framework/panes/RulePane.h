#pragma once
// The state every ruler of a preview keeps: document length, resolution and unit, the
// zoom and offset the preview announces, and tick steps chosen so that labels stay
// readable at every zoom (labels at least 32 screen pixels apart, minor ticks at least
// 5). By itself a RulePane is drawn by the dialog manager; RuleHPane and RuleVPane paint
// through their ruler painters.
//
// Obeys 18001 (double zoom) and 18080 (double resolution), each recomputing the steps
// and invalidating the item when the value changes, and 18101, 18102 (move, resize).

#include "framework/panes/ItemADMPane.h"

// The steps of a ruler in display units and their spacings in screen pixels, as the
// ruler painters take them.
struct RulerSteps
{
    double labelStep = 100;
    double minorStep = 10;
    double longTickValue = 50;
    double labelSpacing = 100;
    double minorSpacing = 10;
};

class RulePane : public ItemADMPane
{
public:
    // Units: 0 pixels, 1 points, 2 inches, 3 millimetres, 4 centimetres, 5 picas,
    // 6 repeats (of documentLength), 7 metres.
    RulePane(wxControl* item, double documentLength, double resolution, int32_t unit, void* userData);
    ~RulePane() override;

    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // Recomputes the steps for the current zoom, resolution and unit; the minor spacing.
    virtual double ComputeSteps();
    virtual int32_t GetUnit();
    // Stores the unit; the steps follow at the next change of zoom or resolution.
    virtual void SetUnit(int32_t unit);

    // The first label step (1 .. 50000) whose spacing reaches 32 pixels and the first
    // minor step (0.1 .. 50000) whose spacing reaches 5, the last ones when none does.
    static RulerSteps ComputeStepsFor(double zoom, double resolution, double documentLength, int32_t unit);
    // Screen pixels of a value in display units already multiplied by the zoom.
    static double UnitsToPixels(double value, double resolution, double documentLength, int32_t unit);

    double GetZoom() const { return m_zoom; }
    double GetResolution() const { return m_resolution; }
    int32_t GetOffset() const { return m_offset; }
    const RulerSteps& GetSteps() const { return m_steps; }

protected:
    double m_documentLength;
    double m_resolution;
    int32_t m_unit;
    double m_zoom = 1.0;
    int32_t m_offset = 0;
    RulerSteps m_steps;
};
