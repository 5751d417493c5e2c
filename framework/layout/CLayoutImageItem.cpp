/*
 * Turns a PATH value into a decoded picture and paints it, framed by the base item, at the item's
 * position. SetPath converts and resolves the text, reads the file and replaces m_picture; Draw
 * works out the pixel size and paints m_picture or the copy in m_resized. That copy is derived
 * from m_picture, so FreeImages drops both along with the resolution. Relative paths are resolved
 * while SetPath runs, so the base folder has to be in place before it.
 */
#include "framework/layout/CLayoutImageItem.h"

#include "framework/cms/CStRWGWorldPtr.h"
#include "framework/layout/CLayoutSharedImageController.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <array>
#include <cmath>

CLayoutImageItem::CLayoutImageItem(CMemoryController* controller, CLayoutElement* parent,
                                   const NPath* baseFolder)
    : CLayoutItem(controller, parent)
{
    RegisterImageAttributes(baseFolder);
}

CLayoutImageItem::~CLayoutImageItem() = default;

void CLayoutImageItem::RegisterImageAttributes(const NPath* baseFolder)
{
    m_picture.reset();
    m_resized.reset();
    Reset();
    // Reset clears m_baseFolder as well, so the folder is stored after it.
    m_baseFolder = baseFolder ? *baseFolder : NPath();
    AddKeys({"PATH="});
}

CLayoutElement* CLayoutImageItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutImageItem(m_controller, parent, &m_baseFolder);
    *copy = *this;
    return copy;
}

CLayoutImageItem& CLayoutImageItem::operator=(const CLayoutImageItem& other)
{
    if (&other != this)
        CopyImageValues(other);
    return *this;
}

void CLayoutImageItem::CopyImageValues(const CLayoutImageItem& other)
{
    CopyItem(other);
    m_fullPath = other.m_fullPath;
    m_givenPath = other.m_givenPath;
    m_baseFolder = other.m_baseFolder;
    m_factor = other.m_factor;
    // Clears the resolution too, so copying from an item without a picture leaves this one empty.
    // The images are duplicated because each item owns and deletes its own.
    FreeImages();
    if (other.m_picture) {
        m_picture = std::make_unique<NOffscreen>(*other.m_picture);
        if (other.m_resized)
            m_resized = std::make_unique<NOffscreen>(*other.m_resized);
        m_pictureResolution = other.m_pictureResolution;
        m_secondValue = other.m_secondValue;
    }
}

void CLayoutImageItem::Reset()
{
    CLayoutItem::Reset();
    m_fullPath = NPath();
    m_givenPath = NPath();
    m_baseFolder = NPath();
    m_factor = 1.0;
    FreeImages();
}

void CLayoutImageItem::FreeImages()
{
    m_picture.reset();
    m_resized.reset();
    m_pictureResolution = 0;
}

void CLayoutImageItem::SetScale(double scale)
{
    CLayoutItem::SetScale(scale);
    // The factor accumulates: two calls with 0.5 turn 1.0 into 0.25.
    m_factor *= scale;
}

bool CLayoutImageItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                    const char* baseFolder)
{
    if (key == "PATH=") {
        // The value is bounded by length, so it is copied into a terminated string; a negative
        // length gives an empty path. A failed load still counts as a handled key.
        SetPath(std::string(value, static_cast<size_t>(std::max(length, 0))).c_str());
        return true;
    }
    return CLayoutItem::SetAttribute(key, value, length, baseFolder);
}

bool CLayoutImageItem::IsPathRelative() const
{
    return !m_givenPath.GetUtf8().empty() && m_givenPath.IsRelative();
}

bool CLayoutImageItem::ResolvePath(const NPath& folder, NPath& out) const
{
    // An empty or absolute given path leaves out untouched.
    if (!IsPathRelative())
        return false;
    NPath full(folder);
    full.Append(m_givenPath);
    out = full.GetAbsolute();
    return true;
}

int16_t CLayoutImageItem::SetPath(const char* text)
{
    const std::string given = ConvertLayoutPath(text);
    m_givenPath = NPath(NString(given, NString::kEncodingUTF8));
    m_fullPath = ResolveLayoutPath(given, m_baseFolder);
    // Zeroed, so deleting a slot that the reader did not fill does nothing.
    std::array<NOffscreen*, 32> pictures{};
    int32_t resolution = 0, second = 0;
    const int16_t result = StReadGWorld(m_fullPath, pictures.data(), &resolution, &second);
    // Only the first picture is kept, whatever the reader returned.
    std::unique_ptr<NOffscreen> first(pictures[0]);
    for (size_t i = 1; i < pictures.size(); ++i)
        delete pictures[i];
    if (result == 0 && first) {
        FreeImages();
        m_picture = std::move(first);
        m_pictureResolution = resolution;
        m_secondValue = second;
    } else {
        FreeImages();
    }
    return result;
}

void CLayoutImageItem::Draw(NDrawer* drawer, double scale)
{
    if (!m_visible || !m_picture || m_pictureResolution <= 0)
        return;
    const double a = GetResolution();
    const int32_t top = PlaceTopPixels(a, scale);
    const int32_t left = PlaceLeftPixels(a, scale);
    // A 300 dpi picture (300 x 65536) with factor and scale 1 gives g = 0.24; at an item
    // resolution of 144, l = 0.48, so 1000 pixels become 480. The resolution check above keeps
    // this division away from zero.
    const double g = 72.0 / (m_pictureResolution / 65536.0) * m_factor * scale;
    const double l = g * a / 72.0;
    int32_t width = m_picture->GetWidth();
    int32_t height = m_picture->GetHeight();
    if (!IsWidthAuto())
        width = GetWidthPixels(a, g, 0);
    else if (!ScaleLongChecked(width, l))
        return;
    if (!IsHeightAuto())
        height = GetHeightPixels(a, g, 0);
    else if (!ScaleLongChecked(height, l))
        return;
    DrawFrame(drawer, top, left, top + height, left + width, scale);
    if (width <= 0 || height <= 0)
        return;
    NOffscreen* shown = m_picture.get();
    if (m_picture->GetWidth() != width || m_picture->GetHeight() != height) {
        // The copy is rebuilt when the target size changes, so repeated draws at one size resample
        // once.
        if (m_resized && (m_resized->GetWidth() != width || m_resized->GetHeight() != height))
            m_resized.reset();
        if (!m_resized)
            m_resized = std::make_unique<NOffscreen>(*m_picture, width, height);
        shown = m_resized.get();
    }
    drawer->DrawOffscreen(shown, NDrawerPoint{top, left});
}
