#pragma once
// What the tone-curve editors share. A curve pane edits the point records of a
// curve it does not own (handed over by the curve message) in place with the
// mouse, draws it through a curve painter inside a one-pixel frame, broadcasts the
// input and output read-outs while the mouse moves and the curve when an edit is
// finished. The records are read as framework/layout/CurveAxes.h says: each pair
// is (v, h), v the value measured downward from the top of the curve area, h the
// input across; the dot the user drags is the out control.
//
// The curve area is the item inset by 2 at the top and left and 3 at the bottom
// and right; its scales are pixels per curve unit (width / 255 across, height /
// the value range down). An area without width or height gives scales of 0: the
// pane then draws its frame only and tracks nothing.

#include "framework/panes/ItemADMPane.h"
#include "libs/geometric/CCurve.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CCurveBezier;
class CPIDrawerGW;
class NOffscreen;

class CurvePane : public ItemADMPane
{
public:
    // Makes the kind's curve painter.
    using PainterFactory = std::unique_ptr<CPIDrawerGW> (*)();
    template <class Painter> static std::unique_ptr<CPIDrawerGW> MakePainter()
    {
        return std::make_unique<Painter>();
    }

    // valueRange: the curve units over the area's height. The painter is made by
    // makePainter at the first draw or notification, once the pane is on its dialog.
    CurvePane(wxControl* item, void* userData, PainterFactory makePainter, double valueRange);
    ~CurvePane() override;

    // Makes the painter and computes the scales from the curve area; runs at the first
    // draw or notification.
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    // Move, resize and curve messages, then the kind's own.
    void ListenToMessage(int32_t message, void* parameter) override;

    // top, left, bottom, right in item pixels.
    virtual void GetCurveArea(VRect& area);
    // Derives the anchors and in controls of every record from the dots.
    virtual void RecomputeControls() = 0;
    // The message numbers of a pane of the same kind (its clone's source).
    virtual void CopyValues(CurvePane* source);
    // The image drawn behind the curve (borrowed), and the curve being edited (null for none).
    virtual void SetBackdrop(NOffscreen* image);
    virtual NOffscreen* GetBackdrop();
    virtual CCurveBezier* GetCurve();
    // Broadcasts the curve message with the curve (listening off meanwhile).
    virtual void BroadcastCurve();
    // Every message field equal to oldMessage becomes newMessage.
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);
    // Broadcasts the input and then the output read-out of (h, v) in curve units.
    virtual void BroadcastPosition(int32_t h, int32_t v) = 0;

    double GetScaleX() const { return m_sx; }
    double GetScaleY() const { return m_sy; }
    // The record being edited, -1 for none.
    int32_t GetSelected() const { return m_selected; }

protected:
    // The mouse of one tracker event.
    struct Mouse
    {
        _t_ADMPoint point;  // item pixels
        int32_t x;          // pixels from the curve area's left
        int32_t y;          // and top
        int32_t action;     // -2 button up (also a double click), 1 dragged, 2 button down, 0 other
        bool doubleClick;   // 0x800
        uint32_t modifiers; // of the tracker
    };

    // A curve and scales to edit it with.
    virtual bool CanEdit() const;
    // Point editing (curve mode 0) and free-hand drawing (mode 1).
    virtual void TrackPoints(jovADMTracker* tracker);
    virtual void TrackPencil(jovADMTracker* tracker);
    // Point editing in mode 0, the pencil in mode 1; curves in other modes are left
    // to the default tracking.
    bool TrackByMode(jovADMTracker* tracker);

    // A message of the kind's own whose 32-bit param sets value (and redraws);
    // renumbered and copied with the shared ones. Registered once, at construction.
    void AddValueMessage(int32_t& message, int32_t& value);
    // A new pane of this class on a copy of the item, with these message numbers.
    template <class Pane> static ItemPane* ClonePane(Pane* source)
    {
        auto* pane = new Pane(source->CloneADMItem(), nullptr);
        pane->CopyValues(source);
        return pane;
    }

    // The start of a draw: Init when due, the frame, and inside it the rectangle to
    // draw the curve in. False (inside cleared) when there is nothing more to draw.
    bool BeginCurveDraw(NDrawer* drawer, _t_ADMRect& inside);
    // The area's size in pixels.
    int32_t AreaWidth();
    int32_t AreaHeight();
    // A dot near the mouse: its record (-1 for none) and the dot's offsets from the
    // mouse in pixels, the vertical one a pixel more.
    struct Hit
    {
        int32_t index = -1;
        int32_t dx = 0;
        int32_t dy = 0;
    };

    Mouse ReadMouse(jovADMTracker* tracker);
    // The first record whose dot, in pixels, lies within 3 pixels of (x, y) on both
    // axes; periodic: across taken modulo 256, from 5 pixels left of x to 1 right.
    Hit FindDot(int32_t x, int32_t y, bool periodic) const;
    // One of the framework's cursor pictures with its hot spot.
    void ShowCursor(const char* name, int32_t hotH, int32_t hotV);
    void ShowPointCursor(const Mouse& mouse, bool hit);
    void ShowPencilCursor();
    // Pixels to curve units at a scale and back, with the checked conversions (a
    // value out of their range stays as it is).
    static int32_t Units(int32_t pixels, double scale);
    static int32_t Pixels(int32_t units, double scale);
    // The pencil's part of one tracker event: a button down selects start (-1 for
    // none) and paints it, a drag paints once per pixel passed, stepping the
    // selection in the direction of the movement, a button up ends the edit and
    // broadcasts the curve when it changed.
    void PencilEdit(const Mouse& mouse, int32_t start, int32_t value);
    // The pencil's selection, its paint and its step (here one record).
    virtual void SelectPencil(int32_t index);
    virtual void PaintPencil(int32_t value);
    virtual void StepPencil(int32_t step);
    // Adds the movement since the last point to the accumulated one and gives that
    // in curve units.
    void AccumulateMovement(const Mouse& mouse, int32_t& dh, int32_t& dv);
    // After a write: the controls recomputed, the item redrawn, the edit marked as a change.
    void Edited();
    // The mouse is elsewhere than at the last event.
    bool MovedSinceLast(const Mouse& mouse) const;
    // Starts an edit at a button down: the point remembered, no movement, nothing modified.
    void BeginEdit(const Mouse& mouse);
    // The drag limits in curve units: vertically the area, horizontally minH .. maxH.
    void SetLimits(int32_t minH, int32_t maxH);
    // The area in curve units.
    VRect AreaUnits();
    // h and v held inside the drag limits.
    int32_t LimitH(int64_t h) const;
    int32_t LimitV(int64_t v) const;
    // The pencil's value: y, or with Shift the top (0), with Shift and Alt the bottom (100).
    static int32_t PencilValue(int32_t y, uint32_t modifiers);
    // units x range / 255 rounded half away from zero, held to 0 .. range.
    static int32_t ReadOut(int64_t units, int32_t range);
    // 100 - v held to 0 .. 100.
    static int32_t OutputPercent(int32_t v);
    // y for a pencil: held to 0 .. 100.
    static int32_t PencilY(int32_t y);
    // The first record whose dot, in pixels, lies a multiple of 256 pixels from x; -1 for none.
    int32_t RecordAtPencil(int32_t x) const;
    // A free-hand write: all three pairs of the record at (value, its own h), under a lock.
    void WritePencil(int32_t index, int32_t value);
    // The item is drawn again.
    void Invalidate();

    uint8_t m_firstTime = 1;
    CCurveBezier* m_curve = nullptr;
    double m_sx = 1.0;
    double m_sy = 1.0;
    NOffscreen* m_backdrop = nullptr;
    PainterFactory m_makePainter;
    std::unique_ptr<CPIDrawerGW> m_painter; // null until Init
    double m_valueRange;
    int32_t m_selected = -1;
    _t_ADMPoint m_last{};
    int32_t m_minH = 0;
    int32_t m_minV = 0;
    int32_t m_maxH = 0;
    int32_t m_maxV = 0;
    int32_t m_movedH = 0;
    int32_t m_movedV = 0;
    uint8_t m_modified = 0;
    int32_t m_moveMessage = kPaneMoveBy;
    int32_t m_resizeMessage = kPaneResizeBy;
    int32_t m_curveMessage = kPaneCurve;
    int32_t m_inputMessage = kPaneCurveInput;
    int32_t m_outputMessage = kPaneCurveOutput;
    std::vector<std::pair<int32_t*, int32_t*>> m_valueMessages;
};
