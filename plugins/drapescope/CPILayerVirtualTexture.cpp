/*
 * Presents two sources as one stage. Calls that change view state run on both, so that a switch
 * finds the same views and ids in either, while pixel calls go to the source that m_activeIndex
 * names. Messages only record the panel, the display mode or a pending change; ChooseSource then
 * turns that state into an index and a file. When something changed it sends out the new repeat
 * first and invalidates the chain last.
 */
#include "plugins/drapescope/CPILayerVirtualTexture.h"

#include "framework/host/stages/StageMessages.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"

#include <cmath>
#include <cstring>

namespace msg = drapescope_messages;

namespace {

constexpr int16_t kFillImage = 1;
constexpr int32_t kFirstTextureProperty = 17404;
constexpr int32_t kLastTextureProperty = 17407;

} // namespace

// m_file takes the constructor's list argument and not m_list, because members are initialised in
// the order of their declaration and m_list comes after m_file. The list is only pointed to, never
// deleted here, so it must outlive the stage.
CPILayerVirtualTexture::CPILayerVirtualTexture(CPIFileSharedList* list, const PSChannelPortsSuite3* suite,
                                               CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr), m_square(suite, controller),
      m_file(list, suite, controller), m_list(list)
{
}

CPILayerVirtualTexture::~CPILayerVirtualTexture()
{
    // The reader leaves its file held in the list unless it is told to let it go.
    m_file.SetFilePath(NPath(""));
}

// The casts let the const queries and the pixel calls share one selector. An index other than 1
// gives the checkerboard, so there is an active source even before the first message.
CPILayerFilterItem& CPILayerVirtualTexture::Active() const
{
    return m_activeIndex == 1 ? const_cast<CPILayerFileSharedReader&>(m_file)
                              : static_cast<CPILayerFilterItem&>(const_cast<CPILayerSquare&>(m_square));
}

template <class Call> void CPILayerVirtualTexture::BothSources(const Call& call)
{
    call(m_square);
    call(m_file);
}

CPILayerFilterItem* CPILayerVirtualTexture::GetSource(int32_t index) const
{
    if (index == 0)
        return const_cast<CPILayerSquare*>(&m_square);
    if (index == 1)
        return const_cast<CPILayerFileSharedReader*>(&m_file);
    return nullptr;
}

// ---- views: the bookkeeping goes to both sources ---------------------------------------

int32_t CPILayerVirtualTexture::AddView(CListener* listener, int32_t id)
{
    // The square settles the id and the reader is then asked for exactly that one, since later
    // calls pass a single id to both. If the reader answers with another id, the square's view is
    // taken back and the caller gets -1.
    const int32_t first = m_square.AddView(listener, id);
    if (first < 0)
        return -1;
    if (m_file.AddView(listener, first) != first) {
        m_square.DeleteView(first);
        return -1;
    }
    return first;
}

void CPILayerVirtualTexture::DeleteView(int32_t id)
{
    BothSources([&](CPILayerFilterItem& source) { source.DeleteView(id); });
}

bool CPILayerVirtualTexture::HasView(int32_t id) const
{
    // A view counts only when both sources hold it, because either may become the active one.
    return m_square.HasView(id) && m_file.HasView(id);
}

void CPILayerVirtualTexture::PurgeView(int32_t id)
{
    BothSources([&](CPILayerFilterItem& source) { source.PurgeView(id); });
}

void CPILayerVirtualTexture::BroadcastViewChanged(int32_t id, bool flag)
{
    BothSources([&](CPILayerFilterItem& source) { source.BroadcastViewChanged(id, flag); });
}

void CPILayerVirtualTexture::SetTileDirty(bool dirty, int32_t column, int32_t row, int32_t id)
{
    BothSources([&](CPILayerFilterItem& source) { source.SetTileDirty(dirty, column, row, id); });
}

void CPILayerVirtualTexture::SetTileDirtyInAllViews(bool dirty, int32_t column, int32_t row)
{
    BothSources([&](CPILayerFilterItem& source) { source.SetTileDirtyInAllViews(dirty, column, row); });
}

void CPILayerVirtualTexture::SetViewRectDirty(bool dirty, int32_t id, const VRect* rect)
{
    BothSources([&](CPILayerFilterItem& source) { source.SetViewRectDirty(dirty, id, rect); });
}

void CPILayerVirtualTexture::InvalidateViews(bool dirty, const VRect* rect)
{
    BothSources([&](CPILayerFilterItem& source) { source.InvalidateViews(dirty, rect); });
}

void CPILayerVirtualTexture::AddViewChannels(const ChannelSelection& selection)
{
    BothSources([&](CPILayerFilterItem& source) { source.AddViewChannels(selection); });
}

void CPILayerVirtualTexture::RemoveViewChannels(const ChannelSelection& selection)
{
    BothSources([&](CPILayerFilterItem& source) { source.RemoveViewChannels(selection); });
}

void CPILayerVirtualTexture::SetViewActive(bool active, int32_t id)
{
    BothSources([&](CPILayerFilterItem& source) { source.SetViewActive(active, id); });
    m_active = active;
}

void CPILayerVirtualTexture::SetActive(bool active)
{
    BothSources([&](CPILayerFilterItem& source) { source.SetActive(active); });
    m_active = active;
}

bool CPILayerVirtualTexture::IsViewActive(int32_t id) const
{
    return m_square.IsViewActive(id) && m_file.IsViewActive(id);
}

bool CPILayerVirtualTexture::IsActive() const
{
    // Answered from the stage's own flag, which the two setters above keep; the sources are not
    // asked.
    return m_active;
}

void CPILayerVirtualTexture::SetTileSize(VPoint size)
{
    BothSources([&](CPILayerFilterItem& source) { source.SetTileSize(size); });
}

// ---- pixels: the active source --------------------------------------------------------

bool CPILayerVirtualTexture::IsViewTileDirty(int32_t column, int32_t row, int32_t id) const
{
    // The two sources keep separate tile states, so this answer can differ after a switch even for
    // the same view and tile.
    return Active().IsViewTileDirty(column, row, id);
}

bool CPILayerVirtualTexture::ViewNeedsRect(int32_t id, const VRect* rect) const
{
    return Active().ViewNeedsRect(id, rect);
}

CPILayerPort* CPILayerVirtualTexture::GetViewPort(int32_t id) const
{
    return Active().GetViewPort(id);
}

CBitMap2D* CPILayerVirtualTexture::GetViewTileMap(int32_t id) const
{
    return Active().GetViewTileMap(id);
}

const ChannelSelection* CPILayerVirtualTexture::GetOutputSelection() const
{
    return Active().GetOutputSelection();
}

int16_t CPILayerVirtualTexture::GetOutputColorType() const
{
    // Hands out the index given to SetLayer; neither source has a say in it.
    return int16_t(m_layerIndex);
}

bool CPILayerVirtualTexture::GetOutputProfileName(char* text, int32_t capacity) const
{
    if (!text)
        return true;
    // The capacity does not count the closing zero. With capacity 5 a name of 5 characters fits
    // and 6 bytes are written; a name of 6 gives an empty text and is not cut short.
    if (capacity < 0 || m_layerName.size() > size_t(capacity)) {
        text[0] = '\0';
        return true;
    }
    std::memcpy(text, m_layerName.c_str(), m_layerName.size() + 1);
    return true;
}

int16_t CPILayerVirtualTexture::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                               int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                               const VRect& rect, const ChannelSelection& selection,
                                               int32_t mode, double scale, const ChannelSelection& defaults,
                                               int32_t id)
{
    return Active().DescribeSource(sourceRect, sourceSelection, sourceMode, sourceScale, pixelCount, rect,
                                   selection, mode, scale, defaults, id);
}

int16_t CPILayerVirtualTexture::ApplyParameters(const ChannelSelection& defaults, int32_t id)
{
    return Active().ApplyParameters(defaults, id);
}

int16_t CPILayerVirtualTexture::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                           const ChannelSelection& selection, int32_t mode, double scale,
                                           const ChannelSelection* defaults, int32_t depth, bool* changed,
                                           int32_t id)
{
    return Active().PullPixels(requestRect, viewRect, selection, mode, scale, defaults, depth, changed, id);
}

int16_t CPILayerVirtualTexture::ProcessViewRect(CPILayerPort* source, const VRect& rect,
                                                const ChannelSelection* defaults, bool* computed,
                                                double* progressCount, double* progressTotal, int32_t id)
{
    return Active().ProcessViewRect(source, rect, defaults, computed, progressCount, progressTotal, id);
}

int16_t CPILayerVirtualTexture::Finish(int32_t id)
{
    return Active().Finish(id);
}

// ---- the choice of source -------------------------------------------------------------

VRapport CPILayerVirtualTexture::GetRepeatInfo() const
{
    // The checkerboard's description is the fallback. The reader fills a copy, which is taken only
    // when it returns 0, so a failed call cannot leave a half-written description in the result.
    VRapport repeat = m_square.GetRepeatInfo();
    if (m_activeIndex == 1) {
        VRapport file = repeat;
        if (m_file.GetRepeatInfo(file) == 0)
            repeat = file;
    }
    return repeat;
}

Repeat CPILayerVirtualTexture::GetRepeatDisplay() const
{
    // Same pattern as GetRepeatInfo: the reader's settings replace the checkerboard's only on a 0
    // return.
    Repeat display = m_square.GetRepeatDisplay();
    if (m_activeIndex == 1) {
        Repeat file = display;
        if (m_file.GetRepeatDisplay(file) == 0)
            display = file;
    }
    return display;
}

void CPILayerVirtualTexture::SetLayer(int32_t index, const char* name)
{
    m_layerIndex = index;
    // A null name is stored as empty as well, and a name of exactly 256 characters is still kept.
    // Nothing is broadcast or invalidated by this.
    m_layerName = name && std::strlen(name) <= kMaxLayerName ? name : "";
}

void CPILayerVirtualTexture::ChooseSource()
{
    // The pending flag is taken over and cleared at once, so that one recorded change leads to one
    // announcement.
    bool changed = m_changed;
    m_changed = false;
    int32_t wanted = 0;
    // Each condition that fails leaves wanted at 0, so the checkerboard is the result of every
    // missing piece: no panel, another display mode, another fill or no list.
    if (m_currentPanel && m_displayMode == 2 && m_currentPanel->GetFillMode() == kFillImage && m_list) {
        std::string path;
        if (m_currentPanel->GetTexturePath(path) == 0 && !path.empty() &&
            NFile(NPath(path.c_str())).Exists()) {
            NPath current;
            m_file.GetFilePath(current);
            // A path the reader already holds is not set again and does not count as a change, so
            // repeated messages for the same texture cause no repaint.
            if (current.GetStdString(NString::kEncodingUTF8) == path) {
                wanted = 1;
            } else if (m_file.SetFilePath(NPath(path.c_str())) == 0) {
                wanted = 1;
                // Needed when one texture follows another: going from a.png to b.png, wanted and
                // m_activeIndex are both 1, and the index comparison below would see no change.
                changed = true;
            }
        }
    }
    // The resolution is brought up to date only when the checkerboard is to be shown; while a
    // texture is active the square keeps its old value until the next switch back.
    if (wanted == 0 && m_currentPanel) {
        const double resolution = m_currentPanel->GetTextureResolution();
        // Zero, negative, infinite and NaN resolutions are ignored and the square keeps its last
        // good one. An equal value is skipped so that it does not trigger a repaint.
        if (resolution > 0 && std::isfinite(resolution) && resolution != m_square.GetResolution()) {
            m_square.SetResolution(resolution);
            changed = true;
        }
    }
    if (wanted != m_activeIndex) {
        m_activeIndex = wanted;
        changed = true;
    }
    if (!changed)
        return;
    // Both are read after the index is set, so they describe the new source. The listeners receive
    // pointers to these locals and must copy what they want to keep.
    VRapport repeat = GetRepeatInfo();
    Repeat display = GetRepeatDisplay();
    BroadcastMessage(msg::kRepeatInfo, &repeat);
    BroadcastMessage(msg::kRepeatDisplay, &display);
    // Comes after the broadcasts, so that the new repeat has been sent before the views that
    // depend on it are marked for renewal.
    StageMessages::InvalidateFrom(*this);
}

void CPILayerVirtualTexture::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case msg::kCurrentPanel:
        // The panel is borrowed: it must stay valid until another message replaces it, since later
        // messages read it again through ChooseSource. Null is accepted and leads to the
        // checkerboard at its last resolution.
        m_currentPanel = static_cast<const CDrapescopePanel*>(parameter);
        break;
    case msg::kModelChanged:
    case msg::kModelReplaced:
    case msg::kPanelChanged:
        // Forces an announcement even if the source, path and resolution turn out the same.
        m_changed = true;
        break;
    case msg::kCheckerboard:
        m_displayMode = 1;
        break;
    case msg::kFillLow:
    case msg::kFillHigh:
        // Both fill messages store 2, the one mode in which ChooseSource looks for a texture.
        m_displayMode = 2;
        break;
    case msg::kSquareSize:
    case msg::kSquareColor1:
    case msg::kSquareColor2:
        // Without a value there is nothing to pass on, so the choice of source is not run either.
        if (!parameter)
            return;
        m_square.ListenToMessage(message, parameter);
        // The squares are painted anew, and their repeat follows their size.
        m_changed = true;
        break;
    default:
        // Nothing is stored for these: ChooseSource reads the fill and texture from the panel
        // itself, and announces only if the outcome differs.
        if (message >= kFirstTextureProperty && message <= kLastTextureProperty)
            break;
        // Other messages go to the base class and skip ChooseSource, so a change still pending
        // stays pending.
        CPILayerFilterItem::ListenToMessage(message, parameter);
        return;
    }
    ChooseSource();
}
