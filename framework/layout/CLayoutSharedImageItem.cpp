/*
 * Shows a picture inside a layout item by passing the work to one picture controller that the item
 * owns. Attribute text is parsed here, while the path, base folder, rate mode and picture factor
 * live in the controller. A change of the item's scale is passed on as a change of that factor,
 * and drawing turns the item's geometry into pixels, hands the rectangle to the controller and
 * then adds the frame. The controller can be deleted while the item lives on, so its users here
 * test for it first.
 */
#include "framework/layout/CLayoutSharedImageItem.h"

#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// A single character is tried as a letter first: "z" gives mode 4 with percent 0. A lone digit
// such as "5" matches no letter, goes on to the number parse and gives mode 0 with percent 5.
int32_t ParseLayoutRate(const char* value, int32_t length, double& percent)
{
    percent = 0;
    if (length == 1) {
        switch (std::toupper(static_cast<unsigned char>(value[0]))) {
        case 'S':
            return 1;
        case 'R':
            return 2;
        case 'F':
            return 3;
        case 'Z':
            return 4;
        default:
            break;
        }
    }
    // A negative length counts as an empty value; cast to size_t it would ask for a huge string.
    percent = NString(std::string(value, static_cast<size_t>(std::max(length, 0))), NString::kEncodingUTF8)
                  .ToDouble();
    // Everything scales by new / old scale, so a scale of 0 (or not finite) would
    // wreck the geometry for good: such a rate leaves the scale alone.
    if (!(percent > 0 && std::isfinite(percent)))
        percent = 0;
    return 0;
}

CLayoutSharedImageItem::CLayoutSharedImageItem(CMemoryController* controller, CLayoutElement* parent,
                                               const NPath* baseFolder)
    : CLayoutFieldItem(controller, parent),
      m_image(std::make_unique<CLayoutSharedImageController>(controller, baseFolder))
{
    m_image->Reset();
    AddKeys({"PATH=", "RATE="});
}

CLayoutSharedImageItem::~CLayoutSharedImageItem() = default;

CLayoutElement* CLayoutSharedImageItem::Clone(CLayoutElement* parent) const
{
    // If the source has lost its controller, the copy still gets a freshly reset one from the
    // constructor, with an empty base folder.
    const NPath folder = GetBaseFolder();
    auto* copy = new CLayoutSharedImageItem(m_controller, parent, &folder);
    *copy = *this;
    return copy;
}

CLayoutSharedImageItem& CLayoutSharedImageItem::operator=(const CLayoutSharedImageItem& other)
{
    if (&other != this)
        CopySharedImageValues(other);
    return *this;
}

void CLayoutSharedImageItem::CopySharedImageValues(const CLayoutSharedImageItem& other)
{
    CopyItem(other);
    if (m_image && other.m_image)
        m_image->CopyFrom(*other.m_image);
}

void CLayoutSharedImageItem::Reset()
{
    CLayoutFieldItem::Reset();
    if (m_image)
        m_image->Reset();
}

void CLayoutSharedImageItem::SetScale(double scale)
{
    // The old scale has to be read before the base call replaces it. The factor grows by ratios:
    // going from 1 to 0.5 and then to 0.25 multiplies it by 0.5 twice, so it ends at 0.25. An old
    // scale of 0 has no ratio and leaves the factor alone.
    const double old = m_scale;
    CLayoutFieldItem::SetScale(scale);
    if (m_image && old != 0 && scale / old != 1.0)
        m_image->MultiplyFactor(scale / old);
}

bool CLayoutSharedImageItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                          const char* baseFolder)
{
    if (key == "PATH=") {
        // The value is marked as UTF-8 because the controller's path setter expects a
        // zero-terminated text that may start with a mark.
        SetImagePath(
            AddBOM(std::string(value, static_cast<size_t>(std::max(length, 0))), NString::kEncodingUTF8)
                .c_str());
        return true;
    }
    if (key == "RATE=") {
        double percent = 0;
        const int32_t mode = ParseLayoutRate(value, length, percent);
        // The percentage goes through SetScale and not straight to the factor, so RATE=50 on an
        // item at scale 1 changes both the item's scale and the picture factor. The mode is set to
        // 0 even when the number was rejected.
        if (mode == 0 && percent > 0)
            SetScale(percent / 100.0);
        SetRateMode(mode);
        return true;
    }
    return CLayoutFieldItem::SetAttribute(key, value, length, baseFolder);
}

const NPath& CLayoutSharedImageItem::GetImagePath() const
{
    static const NPath none;
    return m_image ? m_image->GetPath() : none;
}

int16_t CLayoutSharedImageItem::SetImagePath(const char* text)
{
    return m_image ? m_image->SetPath(text) : -109;
}

const NPath& CLayoutSharedImageItem::GetBaseFolder() const
{
    static const NPath none;
    return m_image ? m_image->GetBaseFolder() : none;
}

void CLayoutSharedImageItem::SetBaseFolder(const NPath& folder)
{
    if (m_image)
        m_image->SetBaseFolder(folder);
}

int32_t CLayoutSharedImageItem::GetRateMode() const
{
    return m_image ? m_image->GetMode() : 0;
}

void CLayoutSharedImageItem::SetRateMode(int32_t mode)
{
    if (m_image)
        m_image->SetMode(mode);
}

void CLayoutSharedImageItem::Draw(NDrawer* drawer, double scale)
{
    // The place and size calls also run for a hidden item; only the drawing is skipped.
    const double r = GetResolution();
    const int32_t top = PlaceTopPixels(r, scale);
    const int32_t left = PlaceLeftPixels(r, scale);
    const int32_t width = GetWidthPixels(r, scale, 0);
    const int32_t height = GetHeightPixels(r, scale, 0);
    if (!m_visible)
        return;
    if (m_image)
        m_image->Draw(drawer,
                      Rect16{static_cast<int16_t>(top), static_cast<int16_t>(left),
                             static_cast<int16_t>(top + height), static_cast<int16_t>(left + width)},
                      scale);
    // The frame comes last so that it lies over the picture, and it is drawn even when there is no
    // controller.
    DrawFrame(drawer, top, left, top + height, left + width, scale);
}
