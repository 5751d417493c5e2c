#include "plugins/drapescope/CPILayerSquare.h"

#include "libs/geometric/LengthUnits.h"
#include "libs/rapport/RepeatRecords.h"
#include "plugins/drapescope/DrapescopePlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace msg = drapescope_messages;

namespace {

// The resolution of the display settings the checkerboard takes: a document's default.
constexpr double kDisplayResolution = 150.0;

} // namespace

CPILayerSquare::CPILayerSquare(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr)
{
}

void CPILayerSquare::Changed()
{
    InvalidateViews(true, nullptr);
}

void CPILayerSquare::SetSquareSize(const DrapescopeSquareSize& size)
{
    m_size = size;
    Changed();
}

void CPILayerSquare::SetResolution(double resolution)
{
    m_resolution = resolution;
    Changed();
}

void CPILayerSquare::SetColor1(const DrapescopeColor& color)
{
    m_color1 = color;
    Changed();
}

void CPILayerSquare::SetColor2(const DrapescopeColor& color)
{
    m_color2 = color;
    Changed();
}

int32_t CPILayerSquare::SquarePixels() const
{
    const double px = ConvertUnitValue(m_size.value, m_resolution, 0, m_size.unit, kLengthPixels);
    // A tile of 2q pixels and three of them must stay inside the transfers' side.
    if (!std::isfinite(px) || px < 1)
        return 1;
    return int32_t(std::min(std::trunc(px), double(DrapescopePlugin::kMaxDocumentSide)));
}

VRapport CPILayerSquare::GetRepeatInfo() const
{
    VRapport repeat;
    std::memset(&repeat, 0, sizeof repeat);
    const int32_t q = SquarePixels();
    const int32_t side = int32_t(std::min<int64_t>(int64_t{6} * q, DrapescopePlugin::kMaxDocumentSide));
    repeat.tileType = 1;
    repeat.offsetNum = 1;
    repeat.offsetDen = 1;
    // The 16-bit flags 128 at the two extra bytes, low byte first.
    repeat.extraByte1 = 128;
    repeat.extraByte2 = 0;
    repeat.tileTop = 0;
    repeat.tileLeft = 0;
    repeat.tileBottom = 2 * q;
    repeat.tileRight = 2 * q;
    repeat.secondTop = 0;
    repeat.secondLeft = 0;
    repeat.secondBottom = side;
    repeat.secondRight = side;
    return repeat;
}

Repeat CPILayerSquare::GetRepeatDisplay() const
{
    // The settings a document without its own gets (the resources caller's default).
    Repeat display{};
    rapport::ResetRepeat(&display, kDisplayResolution);
    return display;
}

void CPILayerSquare::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter) {
        CPILayerFilterItem::ListenToMessage(message, parameter);
        return;
    }
    switch (message) {
    case msg::kSquareSize:
        SetSquareSize(*static_cast<const DrapescopeSquareSize*>(parameter));
        return;
    case msg::kSquareColor1:
        SetColor1(*static_cast<const DrapescopeColor*>(parameter));
        return;
    case msg::kSquareColor2:
        SetColor2(*static_cast<const DrapescopeColor*>(parameter));
        return;
    default:
        CPILayerFilterItem::ListenToMessage(message, parameter);
    }
}
