#include "framework/layout/CLayoutSharedImageController.h"

#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NString.h"

#include <algorithm>

std::string ConvertLayoutPath(const char* text)
{
    const std::string bytes = StripBOM(text ? std::string(text) : std::string());
    std::string out;
    out.reserve(bytes.size());
    size_t character = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Continuation bytes belong to the character before them.
        const bool starts = (static_cast<uint8_t>(c) & 0xC0) != 0x80;
        if (c == ':') {
            if (character == 1)
                out += ':';
            else if (character != 0)
                out += '/';
        } else {
            out += c;
        }
        if (starts || i == 0)
            ++character;
    }
    return out;
}

NPath ResolveLayoutPath(const std::string& given, const NPath& folder)
{
    NPath path(NString(given, NString::kEncodingUTF8));
    if (given.empty() || !path.IsRelative())
        return path;
    NPath full(folder);
    full.Append(NString(given, NString::kEncodingUTF8));
    return full;
}

CLayoutSharedImageController::CLayoutSharedImageController(CMemoryController* controller,
                                                           const NPath* baseFolder)
    : m_controller(controller)
{
    Reset();
    if (baseFolder)
        SetBaseFolder(*baseFolder);
}

CLayoutSharedImageController::~CLayoutSharedImageController() = default;

CLayoutSharedImageController&
CLayoutSharedImageController::operator=(const CLayoutSharedImageController& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

void CLayoutSharedImageController::Draw(NDrawer*, const Rect16&, double)
{
    // The shared picture cache is installed by the framework extensions of the plug-ins
    // that have one; this build of the framework has none to draw through.
}

void CLayoutSharedImageController::Reset()
{
    ClearPath();
    m_factor = 1.0;
    m_mode = 3;
}

void CLayoutSharedImageController::ClearPath()
{
    m_fullPath = NPath();
}

int16_t CLayoutSharedImageController::SetPath(const char* text)
{
    m_fullPath = ResolveLayoutPath(ConvertLayoutPath(text), m_baseFolder);
    return 0;
}

void CLayoutSharedImageController::CopyFrom(const CLayoutSharedImageController& other)
{
    m_fullPath = other.m_fullPath;
    m_baseFolder = other.m_baseFolder;
    m_factor = other.m_factor;
    m_mode = other.m_mode;
}

double CLayoutSharedImageController::PictureScale(int32_t mode, double factor, double scale,
                                                  int32_t rectWidth, int32_t rectHeight, int32_t fileWidth,
                                                  int32_t fileHeight)
{
    double s = scale;
    if ((mode == 3 || mode == 4) && fileWidth > 0 && fileHeight > 0) {
        const double h = static_cast<double>(rectWidth) / fileWidth;
        const double v = static_cast<double>(rectHeight) / fileHeight;
        s = mode == 3 ? std::min(h, v) : std::max(h, v);
    }
    return std::min(s * factor, 1.0);
}

Point32 CLayoutSharedImageController::CenteredCorner(const Rect16& rect, int32_t outputWidth,
                                                     int32_t outputHeight)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    return Point32{rect.top + height / 2 - outputHeight / 2, rect.left + width / 2 - outputWidth / 2};
}

uint32_t CLayoutSharedImageController::PictureKey(const NPath& path)
{
    NChecksum crc(NChecksum::kCRC32);
    crc.Update(path.GetAbsolute().GetBytesWithBOM(NString::kEncodingUTF8));
    return crc.GetValue();
}
