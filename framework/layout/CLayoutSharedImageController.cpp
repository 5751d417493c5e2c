/*
 * Draws a picture file into a rectangle through shared lists of open files and rendered
 * rectangles, so the controller holds no pixels of its own. SetPath merely stores the resolved
 * path; the file is reached during Draw, which builds the reader chain on first use and again when
 * the shared file list has been replaced. DrawShared then describes the wanted rendering in a key,
 * acquires it, renders and paints it centred. The chain refers to a reader owned here, so the two
 * are taken apart in a fixed order by ReleaseChain.
 */
#include "framework/layout/CLayoutSharedImageController.h"

#include "libs/utilities/Boundary.h"
#include "platform/base/ScopeGuard.h"

#include "framework/cms/ColorDrawing.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/CPIImageRectSharedList.h"
#include "framework/host/stages/CPILayerFileSharedReader.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/SharedLists.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"

#include <algorithm>

// Rewrites colon-separated paths with slashes. A leading colon is dropped and a colon in second
// place is kept, as after a drive letter: ":Art:a.jpg" becomes "Art/a.jpg" and "C:Art:a.jpg"
// becomes "C:Art/a.jpg". Positions are counted in characters, so a multi-byte first letter still
// counts as one. Null text gives an empty path.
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
    // An empty path is returned as it is; appending it would yield the folder itself as the
    // picture.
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

CLayoutSharedImageController::~CLayoutSharedImageController()
{
    ReleaseChain();
}

CLayoutSharedImageController&
CLayoutSharedImageController::operator=(const CLayoutSharedImageController& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

void CLayoutSharedImageController::Draw(NDrawer* drawer, const Rect16& rect, double scale)
{
    // A picture that cannot be drawn leaves its rectangle empty: nothing is reported.
    try {
        DrawShared(drawer, rect, scale);
    } catch (...) {
        tvrk::TellCurrentFailure("CLayoutSharedImageController::Draw");
    }
}

bool CLayoutSharedImageController::Init(CPIFileSharedList* files)
{
    // Done before anything can fail, so a failed Init leaves no half-built chain, and the next
    // Draw tries again.
    ReleaseChain();
    // Raises the host's code when the suite cannot be had.
    const PSChannelPortsSuite3* suite = ShellChannelPortsSuite();
    auto* controller = dynamic_cast<CNewDataController*>(m_controller);
    auto chain = std::make_unique<CPILayerFilterCTNR>(suite, controller, nullptr);
    auto reader = std::make_unique<CPILayerFileSharedReader>(files, suite, controller);
    if (chain->AddStage(reader.get()) < 0)
        return false;
    reader->SetActive(true);
    // The members are filled after the stage has been accepted; until then the local pointers own
    // both objects and free them on an early return.
    m_chain = std::move(chain);
    m_reader = std::move(reader);
    m_files = files;
    return true;
}

void CLayoutSharedImageController::ReleaseChain()
{
    // The stages are unlinked while the reader still exists. Going from the last to the first
    // keeps the remaining indexes valid.
    if (m_chain)
        for (int32_t i = m_chain->GetStageCount() - 1; i >= 0; --i)
            m_chain->RemoveStage(i);
    // The file is let go only while its list is still the installed one: a list the
    // plug-in already took down is gone with everything it held.
    if (m_reader && m_files == GetSharedFileList())
        m_reader->SetFilePath(NPath());
    m_chain.reset();
    m_reader.reset();
    m_files = nullptr;
}

void CLayoutSharedImageController::DrawShared(NDrawer* drawer, const Rect16& rect, double scale)
{
    CPIFileSharedList* files = GetSharedFileList();
    CPIImageRectSharedList* rectangles = GetImageRectSharedList();
    if (!drawer || !files || !rectangles)
        return;
    // A chain built on another file list is not reused, because its reader was created for that
    // list.
    if ((!m_chain || m_files != files) && !Init(files))
        return;
    // Stage 0 is the reader that Init added.
    auto* reader = dynamic_cast<CPILayerFileSharedReader*>(m_chain->GetStage(0));
    if (!reader || reader->SetFilePath(m_fullPath) != 0)
        return;
    if (!NFile(m_fullPath).Exists())
        return;
    CPILayerPort* image = reader->GetSharedImage();
    if (!image)
        return;

    // The key gathers what the rendering depends on: file, bounds, channels, mode and scale. It is
    // declared before the guard, which refers to it when releasing.
    CPIImageRectKey key;
    key.identifier = PictureKey(m_fullPath);
    key.bounds = image->GetRect();
    if (const ChannelSelection* channels = reader->GetOutputSelection())
        key.request = *channels;
    key.mode = image->GetMode();
    key.scale = PictureScale(m_mode, m_factor, scale, rect.right - rect.left, rect.bottom - rect.top,
                             key.bounds.right - key.bounds.left, key.bounds.bottom - key.bounds.top);
    if (rectangles->Acquire(key) != 0)
        return;
    // Released on every path from here, the drawing's own failures included.
    const tvrk::base::ScopeGuard held([rectangles, &key] { rectangles->Release(key); });
    // Declared after the guard, so the record is destroyed before the key is released.
    CPIImageRectSharedRecord record;
    if (rectangles->Render(key, *m_chain, record) != 0)
        return;
    const VRect& out = record.pixels.Bounds;
    const Point32 at = CenteredCorner(rect, out.right - out.left, out.bottom - out.top);
    StDrawImageRect(&record.pixels, static_cast<int16_t>(key.mode), at.h, at.v, drawer->GetHDC(), nullptr);
}

void CLayoutSharedImageController::Reset()
{
    // The base folder and the chain survive a reset; path, factor and mode do not.
    ClearPath();
    m_factor = 1.0;
    m_mode = 3;
}

void CLayoutSharedImageController::ClearPath()
{
    m_fullPath = NPath();
    // The shared file is let go with the path.
    if (m_reader && m_files == GetSharedFileList())
        m_reader->SetFilePath(NPath());
}

int16_t CLayoutSharedImageController::SetPath(const char* text)
{
    // Nothing is opened here, so a missing file shows up as an empty rectangle in Draw and not in
    // the result.
    m_fullPath = ResolveLayoutPath(ConvertLayoutPath(text), m_baseFolder);
    return 0;
}

void CLayoutSharedImageController::CopyFrom(const CLayoutSharedImageController& other)
{
    // The chain is not shared with the copy; each controller builds its own when it first draws.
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
    // Mode 3 fits the whole file into the rectangle and mode 4 covers the rectangle: a 1000 x 1000
    // file in 200 x 100 gives ratios 0.2 and 0.1, so mode 3 takes 0.1 and mode 4 takes 0.2. Both
    // replace the caller's scale. Other modes, or a file without a size, keep it.
    if ((mode == 3 || mode == 4) && fileWidth > 0 && fileHeight > 0) {
        const double h = static_cast<double>(rectWidth) / fileWidth;
        const double v = static_cast<double>(rectHeight) / fileHeight;
        s = mode == 3 ? std::min(h, v) : std::max(h, v);
    }
    // The cap at 1.0 means a small picture is not enlarged.
    return std::min(s * factor, 1.0);
}

Point32 CLayoutSharedImageController::CenteredCorner(const Rect16& rect, int32_t outputWidth,
                                                     int32_t outputHeight)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // The vertical value comes first. For top 10, left 20 and a size of 200 x 100, a 100 x 100
    // output starts at top 10, left 70; a 200 x 200 output starts at top -40, above the rectangle.
    return Point32{rect.top + height / 2 - outputHeight / 2, rect.left + width / 2 - outputWidth / 2};
}

uint32_t CLayoutSharedImageController::PictureKey(const NPath& path)
{
    NChecksum crc(NChecksum::kCRC32);
    // The absolute form is hashed so that different relative spellings do not depend on how the
    // path was given.
    crc.Update(path.GetAbsolute().GetBytesWithBOM(NString::kEncodingUTF8));
    return crc.GetValue();
}
