#pragma once
// One hue-mask entry: a trapezoid over the hue circle for one ink channel. No
// ink below the hue of point 0, rising to the level of point 1, held to point 2
// and falling to none at point 3. Each hue is raised by 360 degrees while it
// lies below the one before it, so that a range may run across 0 degrees.

#include "framework/recipe/CChromuxItem.h"

#include "libs/utilities/NSegment.h"

#include <array>
#include <cstdint>

class CChromuxMaskItem : public CChromuxItem
{
public:
    struct Point
    {
        int32_t level = 0; // 0..65535
        int32_t hue = 0;   // degrees
    };

    CChromuxMaskItem();
    ~CChromuxMaskItem() override;

    void Initialize() override;
    // Channel and points zero, active again, edges rebuilt.
    void Reset() override;

    virtual int32_t GetPoint0(Point& out) const;
    virtual int32_t GetPoint1(Point& out) const;
    virtual int32_t GetPoint2(Point& out) const;
    virtual int32_t GetPoint3(Point& out) const;
    // Each stores the point and rebuilds the edges.
    virtual void SetPoint0(const Point& point);
    virtual void SetPoint1(const Point& point);
    virtual void SetPoint2(const Point& point);
    virtual void SetPoint3(const Point& point);
    virtual void SetActive(int32_t active);
    virtual int32_t GetActive() const;
    // Raises each hue below the one before it by 360 (points 1, 2, 3 in turn) and
    // sets the three edges and the outline from the points.
    virtual void Rebuild();
    // Edge k (0, 1, 2) from point k to point k + 1, hue as x and level as y.
    virtual const NSegment* GetSegment(int32_t k) const;
    virtual const double* GetOutlineHues() const;
    virtual const double* GetOutlineLevels() const;

    void SetChannel(int32_t channel)
    {
        m_channel = channel;
        NoteChange();
    }
    int32_t GetChannel() const { return m_channel; }
    // The four points as Rebuild left them: the end points of the edges.
    const std::array<Point, 4>& GetPoints() const { return m_points; }
    bool IsActiveMask() const { return m_active != 0; }

    // An edge ready for the mask's level at a hue u: where it meets the vertical line
    // through u (1·x + 0·y - u = 0), worked out as the line intersection does. An edge
    // of the vertical line's slope (vertical, or -1, which marks vertical) gives no
    // crossing and no level; any other has b = 1, so the crossing's y,
    // (1·c - (-u)·a) / (0·a - 1·b), is exactly -(c + u·a).
    struct Edge
    {
        double from = 0, to = 0; // the hues of its end points
        double a = 0, c = 0;     // its line a·x + y + c = 0
        bool crosses = false;
        // An edge that runs across 360 degrees is met by a hue up to `to - 360` one
        // turn up.
        bool wraps = false;
        double turn = 0; // to - 360
    };
    // The edges as Rebuild left them.
    const std::array<Edge, 3>& GetEdges() const { return m_prepared; }

private:
    int32_t m_channel = 0;
    std::array<Point, 4> m_points{};
    int32_t m_active = 1;
    std::array<NSegment, 3> m_edges;
    std::array<Edge, 3> m_prepared{};
    double m_outlineHues[5] = {};
    double m_outlineLevels[5] = {};
};
