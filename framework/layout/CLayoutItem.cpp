/*
 * Gives layout elements their colours, border values and frame, and serves as the base that
 * picture items build on. Attribute text is parsed into the members by SetAttribute, and Draw
 * turns the element's position and size into a pixel rectangle for DrawFrame. Subclasses that
 * compute their own rectangle call DrawFrame directly and reuse CopyItem and Reset for the shared
 * state. A new member therefore needs a line in both ResetItem and CopyItem.
 */
#include "framework/layout/CLayoutItem.h"

#include "libs/utilities/gui/NDrawer.h"

namespace {

uint8_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return 0;
}

} // namespace

bool ParseLayoutColor(const char* value, int32_t length, NRGBColor& color)
{
    if (length < 1 || value[0] != '#')
        return false;
    // Missing characters count as 0, like any other character that is no digit.
    auto at = [&](int32_t i) { return i < length ? value[i] : '0'; };
    // Two digits form a byte that goes into the high half of the channel: "#FF8000" gives 65280,
    // 32768 and 0. A short "#F" reads as F0 and gives a red of 61440.
    auto channel = [&](int32_t i) {
        return static_cast<uint16_t>((HexDigit(at(i)) * 16 + HexDigit(at(i + 1))) * 256);
    };
    color = NRGBColor{channel(1), channel(3), channel(5)};
    return true;
}

CLayoutItem::CLayoutItem(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutElement(controller, parent)
{
    ResetItem();
    AddKeys({"BORDER_WIDTH=", "BORDER_HEIGHT=", "FORECOLOR=", "BACKGROUND=", "BORDER_COLOR="});
}

CLayoutItem::~CLayoutItem() = default;

CLayoutElement* CLayoutItem::Clone(CLayoutElement* parent) const
{
    // A subclass needs its own Clone, since this one creates a plain CLayoutItem whatever the
    // object's real type.
    auto* copy = new CLayoutItem(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutItem& CLayoutItem::operator=(const CLayoutItem& other)
{
    if (&other != this)
        CopyItem(other);
    return *this;
}

void CLayoutItem::ResetItem()
{
    m_foreColor = NRGBColor{0, 0, 0};
    m_hasBackground = false;
    m_background = NRGBColor{65535, 65535, 65535};
    m_borderWidth = 0;
    m_borderHeight = 0;
    m_borderColor = NRGBColor{0, 0, 0};
}

void CLayoutItem::Reset()
{
    ResetElement();
    ResetItem();
}

bool CLayoutItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                               const char* baseFolder)
{
    if (key == "BORDER_WIDTH=") {
        // Attribute values are stored at scale 1; the getters apply the drawing scale later.
        SetBorderWidth(LayoutValueToDouble(value, length), 1);
        return true;
    }
    if (key == "BORDER_HEIGHT=") {
        SetBorderHeight(LayoutValueToDouble(value, length), 1);
        return true;
    }
    if (key == "FORECOLOR=" || key == "BACKGROUND=" || key == "BORDER_COLOR=") {
        NRGBColor color;
        // A value without "#" keeps the earlier colour and does not switch the background on, yet
        // the key still counts as handled.
        if (ParseLayoutColor(value, length, color)) {
            if (key == "FORECOLOR=") {
                m_foreColor = color;
            } else if (key == "BACKGROUND=") {
                m_background = color;
                m_hasBackground = true;
            } else {
                m_borderColor = color;
            }
        }
        return true;
    }
    return CLayoutElement::SetAttribute(key, value, length, baseFolder);
}

int32_t CLayoutItem::GetBorderWidthPixels(double resolution, double scale) const
{
    return LayoutPointsToPixels(GetBorderWidth(scale), resolution);
}

void CLayoutItem::SetBorderWidthPixels(double resolution, int32_t pixels, double scale)
{
    // The stored value is in points, so the pixels are converted with the resolution before the
    // scale is taken into account.
    SetBorderWidth(LayoutPixelsToPoints(pixels, resolution), scale);
}

int32_t CLayoutItem::GetBorderHeightPixels(double resolution, double scale) const
{
    return LayoutPointsToPixels(GetBorderHeight(scale), resolution);
}

void CLayoutItem::SetBorderHeightPixels(double resolution, int32_t pixels, double scale)
{
    SetBorderHeight(LayoutPixelsToPoints(pixels, resolution), scale);
}

void CLayoutItem::Draw(NDrawer* drawer, double scale)
{
    const double r = GetResolution();
    const int32_t top = PlaceTopPixels(r, scale);
    const int32_t left = PlaceLeftPixels(r, scale);
    const int32_t bottom = top + GetHeightPixels(r, scale, 0);
    const int32_t right = left + GetWidthPixels(r, scale, 0);
    // Visibility is tested here and not in DrawFrame, so a subclass calling DrawFrame has to test
    // m_visible itself.
    if (m_visible)
        DrawFrame(drawer, top, left, bottom, right, scale);
}

void CLayoutItem::DrawFrame(NDrawer* drawer, int32_t top, int32_t left, int32_t bottom, int32_t right,
                            double scale)
{
    const NDrawerRect rect{top, left, bottom, right};
    // The background goes first, because painting it later would cover the border.
    if (m_hasBackground) {
        drawer->SetForeColor(m_background);
        drawer->PaintRect(rect);
    }
    const double r = GetResolution();
    // The test uses pixel values, so a border that converts to 0 pixels in both directions is not
    // drawn. The values only switch the outline on; they are not passed on as its thickness.
    if (GetBorderWidthPixels(r, scale) != 0 || GetBorderHeightPixels(r, scale) != 0) {
        drawer->SetForeColor(m_borderColor);
        drawer->FrameRect(rect);
    }
}

void CLayoutItem::CopyItem(const CLayoutItem& other)
{
    CopyFrom(other, true);
    m_foreColor = other.m_foreColor;
    m_hasBackground = other.m_hasBackground;
    m_background = other.m_background;
    m_borderWidth = other.m_borderWidth;
    m_borderHeight = other.m_borderHeight;
    m_borderColor = other.m_borderColor;
}
