/*
 * Serves as the source end of a chain: DescribeSource asks for no input, PullPixels settles the
 * view's channels and depth, and ProcessViewRect reads pending rectangles through the helper into
 * the view's port. The repeat tile and display settings have to be set before the reads that use
 * them, since each read maps its rectangle through the tile. The profile handle, colour type, name
 * and flag are replaced together by either profile setter and answer the chain's questions about
 * the source.
 */
#include "framework/host/stages/CPILayerReader.h"

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CMMSpaces.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/StageBusyScope.h"
#include "libs/geometric/CProportionalVRects.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/Boundary.h"

#include <cstring>
#include <limits>

namespace {

// Information items of the colour-management library the reader asks for.
constexpr int kInfoSpace = 1;
constexpr int kInfoDescription = 8;
// Larger than the longest name kept, so an overlong description is measured as too long and stored
// empty.
constexpr uint32_t kDescriptionBuffer = 512;

// Read pixels are always 8 bits per channel.
constexpr int32_t kReadDepth = 8;

// A helper status as the stage's 16-bit result; one that does not fit is a failure.
int16_t StageResult(int32_t status)
{
    // A plain cast could turn a failure into success: 65536 would wrap to 0.
    if (status < std::numeric_limits<int16_t>::min() || status > std::numeric_limits<int16_t>::max())
        return -108;
    return static_cast<int16_t>(status);
}

} // namespace

CPILayerReader::CPILayerReader(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr)
{
}

CPILayerReader::~CPILayerReader()
{
    CloseProfile();
}

void CPILayerReader::CloseProfile()
{
    // The handle is cleared afterwards, so a second call, such as the destructor's after a setter,
    // closes nothing twice.
    if (m_profile)
        CMMLibrary::Calls().m_closeProfile(&m_profile);
    m_profile = nullptr;
}

void CPILayerReader::StoreName(const char* name, size_t capacity)
{
    // An unterminated text reads as capacity bytes, more than any name kept.
    const size_t length = name ? strnlen(name, capacity) : 0;
    if (!name || length > kMaxProfileName) {
        m_profileName[0] = '\0';
        return;
    }
    std::memcpy(m_profileName, name, length);
    m_profileName[length] = '\0';
}

int16_t CPILayerReader::GetOutputColorType() const
{
    return m_colorType;
}

bool CPILayerReader::GetOutputProfileName(char* text, int32_t capacity) const
{
    if (!text)
        return true;
    const size_t length = std::strlen(m_profileName);
    // The sign is tested before the cast, because a negative capacity would become a huge size_t
    // and let the name through.
    if (!m_profileFlag || capacity < 0 || length > static_cast<size_t>(capacity))
        text[0] = '\0';
    else
        std::memcpy(text, m_profileName, length + 1);
    return true;
}

int16_t CPILayerReader::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                       int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                       const VRect& rect, const ChannelSelection&, int32_t mode, double scale,
                                       const ChannelSelection&, int32_t)
{
    // The pixel count comes from the rectangle given, so progress still has its amount of work;
    // the source rectangle is emptied only after this call has filled it.
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    *sourceRect = VRect{};
    *sourceMode = mode;
    return 0;
}

int16_t CPILayerReader::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                   const ChannelSelection& selection, int32_t mode, double scale,
                                   const ChannelSelection* defaults, int32_t, bool* changed, int32_t id)
{
    const CPILayerView* view = GetViewList()->GetView(id);
    if (!view)
        return -109;
    const int32_t resolved = GetViewList()->ResolveId(id);
    // A request for part of what the view holds keeps the view whole, so that asking for
    // fewer channels never throws away pixels already read.
    ChannelSelection request = selection;
    const ChannelSelection& held = *view->GetSelection();
    // With 0x7 held, a request for 0x1 becomes 0x7; a request for 0x9 has bit 0x8 outside the view
    // and stays 0x9. A zero mask stays zero, so a list nobody asked for is not added.
    for (int32_t k = 0; k < kChannelListCount; ++k)
        if (request.mask[k] != 0 && (request.mask[k] & ~held.mask[k]) == 0)
            request.mask[k] = held.mask[k];
    if (mode == -1)
        mode = defaults ? defaults->mode : -1;
    // The depth asked for is ignored, and the view is always set up with the reader's own.
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, request, mode, scale, defaults, kReadDepth,
                                          changed, resolved);
}

int16_t CPILayerReader::ProcessViewRect(CPILayerPort*, const VRect& rect, const ChannelSelection*,
                                        bool* computed, double* progressCount, double* progressTotal,
                                        int32_t id)
{
    return tvrk::AtBoundary("CPILayerReader::ProcessViewRect", -108, [&]() -> int16_t {
        VRect area{};
        double pixels = 0;
        CPILayerView* view = nullptr;
        if (const int16_t checked = CheckedView(id, rect, view, &area, &pixels))
            return checked;
        const int32_t resolved = GetViewList()->ResolveId(id);
        CPILayerPort* port = view->GetLayerPort();
        const StageBusyScope busy(*this);
        if (computed)
            *computed = false;
        // When nothing in the area is pending the read is skipped and computed stays false, but
        // progress below still advances.
        if (ViewNeedsRect(resolved, &area)) {
            // The helper cannot be entered twice, so a nested request gives up here and its tiles
            // stay pending for a later one.
            if (IsCallRunning())
                return -36;
            // The view shows the document's repeat tile scaled by the view's scale.
            const VRect tile{m_repeat.tileTop, m_repeat.tileLeft, m_repeat.tileBottom, m_repeat.tileRight};
            // Scaled in place, then used as the view side of the mapping. For a tile of 0 to 1000
            // at scale 0.5 the scaled tile is 0 to 500, so view rows 100 to 200 come from document
            // rows 200 to 400.
            VRect scaled = tile;
            if (!ScaleRectChecked(scaled, view->GetScale()))
                return -108;
            VRect document{};
            CProportionalVRects(tile, scaled).UnmapRect(document, area);
            const ChannelSelection& s = *view->GetSelection();
            // The document rectangle says where to read and the area where to write in the port;
            // the masks come from the view's selection, not from the current request.
            const int32_t status = TransferPixels(
                kRead, port, &m_repeat, &m_display, document, area, false, s.mask[kChannelListComposite],
                s.mask[kChannelListLayerMask], s.mask[kChannelListTransparency],
                s.mask[kChannelListMergedComposite], s.mask[kChannelListMergedTransparency],
                s.mask[kChannelListAlpha], s.mask[kChannelListSelection], false, nullptr);
            if (status != 0)
                return StageResult(status);
            // Marked valid only after a successful read, so every earlier return leaves the area
            // to be read again.
            SetViewRectDirty(false, resolved, &area);
            if (computed)
                *computed = true;
        }
        // A cancel noticed here comes after the read, so the pixels just stored remain valid
        // although the call returns -108.
        if (AdvanceProgress(pixels, progressCount, progressTotal))
            return -108;
        return 0;
    });
}

void* CPILayerReader::GetOutputProfile() const
{
    return m_profile;
}

void CPILayerReader::SetRepeatInfo(const VRapport& repeat)
{
    m_repeat = repeat;
}

void CPILayerReader::SetRepeatDisplay(const Repeat& display)
{
    m_display = display;
}

void CPILayerReader::SetSourceProfileRef(jovCMMProfile profile)
{
    // All four fields are reset first, so both early returns leave no profile, colour type -1, an
    // empty name and a clear flag.
    CloseProfile();
    m_colorType = -1;
    m_profileName[0] = '\0';
    m_profileFlag = false;
    if (!profile)
        return;
    // The reader keeps a reference of its own, which CloseProfile gives back without touching the
    // caller's.
    m_profile = CMMLibrary::Calls().m_retainProfile(profile);
    if (!m_profile)
        return;
    int32_t space = -1;
    if (CMMLibrary::Calls().m_getProfileInformation(m_profile, kInfoSpace, &space, sizeof space) == 0)
        m_colorType = ColorTypeFromCMMSpace(space);
    char description[kDescriptionBuffer] = {};
    if (CMMLibrary::Calls().m_getProfileInformation(m_profile, kInfoDescription, description,
                                                    kDescriptionBuffer) == 0)
        StoreName(description, kDescriptionBuffer);
    // Set even if a query above failed; the name is then answered as empty text and the colour
    // type stays -1.
    m_profileFlag = true;
}

void CPILayerReader::SetSourceProfile(int16_t colorType, const char* name)
{
    CloseProfile();
    m_colorType = colorType;
    // One byte beyond the limit is enough to notice an overlong name: 300 characters measure as
    // 256, which exceeds 255, and the name is stored empty.
    StoreName(name, kMaxProfileName + 1);
    m_profileFlag = true;
    if (name)
        m_profile = CMMLibrary::Calls().m_loadProfileFromName(name, 0);
}

void CPILayerReader::ListenToMessage(int32_t message, void* parameter)
{
    // The flag message stops here. It changes neither name nor handle, so setting the flag again
    // brings the same name back; a null parameter leaves the flag as it is.
    if (message != kProfileFlagMessage) {
        CPILayerFilterItem::ListenToMessage(message, parameter);
        return;
    }
    if (parameter)
        m_profileFlag = *static_cast<const uint8_t*>(parameter) != 0;
}
