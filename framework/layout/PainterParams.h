#pragma once
// The parameter records the panes hand to the painters' Render.

#include "libs/adm/ADMRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>

class CContainerMarked;
class CCurveBezier;
class NOffscreen;
struct SPPlugin;

struct HistogramPainterParams
{
    const double* values = nullptr; // 256 levels, or null
    _t_ADMRGBColor lineColour{};
    _t_ADMRGBColor backgroundColour{};
};

struct GridPainterParams
{
    int32_t verticalCount = 0;
    const double* verticalPositions = nullptr; // fractions of the width
    int32_t horizontalCount = 0;
    const double* horizontalPositions = nullptr; // fractions of the height
    _t_ADMRGBColor lineColour{};
    _t_ADMRGBColor backgroundColour{};
};

struct RulerPainterParams
{
    double repeatSize = 0; // pixels of one repeat (unit 6)
    double resolution = 72;
    int32_t unit = 0; // display unit of ConvertUnitValue
    double zoom = 1;
    int32_t offset = 0; // scroll position of the first pixel, screen pixels
    double labelStep = 1;
    double minorStep = 0;
    double longTickValue = 0;
    double labelSpacing = 0; // screen pixels between labelled ticks
    double minorSpacing = 0;
    _t_ADMRGBColor tickColour{};
    _t_ADMRGBColor backgroundColour{};
    int32_t fontSize = 7;
};

struct CheckColumnPainterParams
{
    SPPlugin* plugin = nullptr;
    CContainerMarked* items = nullptr; // bit 1 selected, bit 2 checked
    int32_t checkWidth = 0;
    int32_t itemHeight = 0;
    int32_t gapH = 0;
    int32_t gapV = 0;
    double scale = 1; // panel resolution / 72
};

// One channel of the colour field: fixed at its value, or running from `from` to `to`
// across (role 1) or down (role 2) the field. Other roles play no part.
struct SpectrumChannel
{
    uint8_t value = 0;
    int32_t role = 0;
    uint8_t from = 0;
    uint8_t to = 0;
};

constexpr int32_t kSpectrumFixed = 0;
constexpr int32_t kSpectrumHorizontal = 1;
constexpr int32_t kSpectrumVertical = 2;

// Longest profile name a spectrum record carries; a longer one is taken as none.
constexpr size_t kSpectrumProfileLength = 256;

struct SpectrumPainterParams
{
    char profileName[kSpectrumProfileLength + 1] = {}; // of the picker's colour space
    int32_t mode = 0;                                  // 0 RGB, 1 HSB, 2 CMYK, 3 Lab
    SpectrumChannel channels[4];                       // one per byte of a pixel
};

struct SliderPainterParams
{
    uint8_t startColour[3] = {};
    uint8_t endColour[3] = {};
    char profileName[kSpectrumProfileLength + 1] = {};
    int16_t mode = 0;
};

// Copies a profile name into a spectrum record: empty when null or longer than the
// record holds.
void SetSpectrumProfileName(char (&target)[kSpectrumProfileLength + 1], const char* name);

// The tone-curve painters. The curve's records are read as CurveAxes.h says.
struct LevelCurvePainterParams
{
    CCurveBezier* curve = nullptr;
    VRect strokeRect{}; // pixels; stroked points are clamped to it
    double xScale = 1;  // pixels per curve unit across
    double yScale = 1;  // and down
    int32_t redLevel = 0;
    int32_t greenLevel = -1; // -1: no marker
    int32_t blueLevel = -1;
    NOffscreen* backdrop = nullptr; // drawn first, or null
    _t_ADMRGBColor curveColour{};
    _t_ADMRGBColor backgroundColour{}; // fills the rectangle instead of a missing backdrop
};

struct HueCurvePainterParams
{
    CCurveBezier* curve = nullptr;
    VRect strokeRect{}; // the hue pane passes -255 .. 765 hue steps across, so that the copies show
    double xScale = 1;
    double yScale = 1;
    int32_t redHue = 0;
    int32_t greenHue = -1;          // -1: no marker
    NOffscreen* backdrop = nullptr; // 256 hue steps wide, drawn twice, or null
    _t_ADMRGBColor curveColour{};
    _t_ADMRGBColor backgroundColour{}; // fills the rectangle instead of a missing backdrop
};
