#pragma once
// The arithmetic of the grid tools' drags and numeric dialogs, kept apart from the
// mouse so that each rule is one function: the rotate and scale drags, their tip texts,
// and what the offset, rotate and scale dialogs do to a grid when confirmed.

#include "libs/geometric/GridRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>

class CFGridSelection;

// The angle of position about the centre in degrees: atan(dv / dh), plus 180 when the
// centre lies right of the position. False where it is undefined (the position on the
// centre): the caller keeps its last angle.
bool AngleAbout(PointF centre, VPoint position, double& degrees);
// The rotation of a drag from start to now about the centre, snapped to a multiple of 45
// with shift. False when either angle is undefined.
bool RotateDragAngle(PointF centre, VPoint start, VPoint now, bool shift, double& degrees);
// A rotation snapped to the nearest multiple of 45 (the integer part decides).
double SnapTo45(double degrees);
// "45.0°": one decimal and the degree sign.
std::string RotateTipText(double degrees);
// Turns every point of from about the centre into to (same size): v' = cv + dh sin a +
// dv cos a, h' = ch + dh cos a - dv sin a, single precision; a positive angle turns
// clockwise on screen.
void RotateGridPoints(const CFGridSelection& from, CFGridSelection& to, PointF centre, double degrees);

// The scale drag: start relative to the bounds' centre decides each axis' direction (-1
// when the centre lies beyond it); the movement times the direction is added to the
// half extents; with shift both axes take the larger addition. An axis of zero extent
// keeps factor 1.
void ScaleDragFactors(const VRect& gridBounds, VPoint start, VPoint now, bool shift, double& factorH,
                      double& factorV);
// "150.0%\n80.0%": horizontal, then vertical; and the one-value form.
std::string ScaleTipText(double factorH, double factorV);
std::string ScaleTipText(double factor);

// The centre of the bounds in single precision, and half their integer extents.
PointF BoundsCentre(const VRect& bounds);
// The confirmed dialogs: the offset in pixels (values in their units converted at the
// resolution); the rotation about the bounds' centre; the scale about the centre or the
// top-left corner.
void OffsetGrid(CFGridSelection& grid, double h, int32_t unitH, double v, int32_t unitV, double resolution);
void RotateGrid(CFGridSelection& grid, double degrees);
void ScaleGrid(CFGridSelection& grid, double factorH, double factorV, bool aboutCentre);
// Every point of the grid is a finite number.
bool GridIsFinite(const CFGridSelection& grid);
