#include "framework/layout/CLayoutFilterRectItem.h"

#include "framework/host/stages/CPILayerFilter.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "libs/geometric/CDummyBuffer.h"
#include "libs/geometric/LengthUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

// Halves away from zero, kept inside 32 bits.
int32_t RoundAway(double value)
{
    const double r = std::round(value);
    if (!(r == r))
        return 0;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::fmin(std::fmax(r, kLow), kHigh));
}

bool ValueIs(const char* value, int32_t length, const char* word)
{
    const size_t n = std::strlen(word);
    return value && length >= 0 && static_cast<size_t>(length) == n && strncasecmp(value, word, n) == 0;
}

bool SelectionEmpty(const VRect& r)
{
    return !(r.left < r.right && r.top < r.bottom);
}

// The stage's colour mode code as a host image mode; -1 when it names none.
int16_t ImageModeOfCode(int16_t code)
{
    switch (code) {
    case 0:
        return 3;
    case 2:
        return 4;
    case 3:
        return 9;
    case 4:
        return 1;
    default:
        return -1;
    }
}

} // namespace

CLayoutFilterRectSource::~CLayoutFilterRectSource() = default;

CLayoutFilterRectItem::CLayoutFilterRectItem(CMemoryController* controller, CLayoutElement* parent,
                                             SourceTable table, CPILayerFilterCTNR* chain, int32_t stageIndex)
    : CLayoutItem(controller, parent)
{
    Init(table, chain, stageIndex, VRect{0, 0, 0, 0});
}

CLayoutFilterRectItem::CLayoutFilterRectItem(CMemoryController* controller, CLayoutElement* parent,
                                             SourceTable table, CPILayerFilterCTNR* chain, int32_t stageIndex,
                                             const VRect& selection)
    : CLayoutItem(controller, parent)
{
    Init(table, chain, stageIndex, selection);
}

CLayoutFilterRectItem::~CLayoutFilterRectItem()
{
    Release();
}

void CLayoutFilterRectItem::Init(SourceTable table, CPILayerFilterCTNR* chain, int32_t stageIndex,
                                 const VRect& selection)
{
    m_views.clear();
    m_rate = 1.0;
    m_originH = 0;
    m_originV = 0;
    m_rateMode = 0;
    m_originHFromSelection = 0;
    m_originVFromSelection = 0;
    m_fill = true;
    m_selection = selection;
    m_table = table;
    m_stageIndex = stageIndex;
    m_imageMode = 3;
    m_profile.fill(0);
    m_context = 0;
    m_chain = nullptr;
    SetFilterChain(chain);
    m_scratchOriginH = m_scratchOriginV = 0;
    m_buffer = std::make_unique<CDummyBuffer>();
    m_placeholder = false;
    m_chip = std::make_unique<CLayoutFilterColorItem>(m_controller, this);
    const uint8_t grey[4] = {0xC4, 0xC4, 0xC4, 0};
    m_chip->SetColor8(grey, 0, nullptr, nullptr, nullptr);
    AddKeys({"RATE=", "FILLREP=", "ORIGIN_H=", "ORIGIN_V="});
}

void CLayoutFilterRectItem::Release()
{
    m_chip.reset();
    RemoveView(-1);
    m_views.clear();
    m_buffer.reset();
}

CLayoutElement* CLayoutFilterRectItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutFilterRectItem(m_controller, parent, m_table, m_chain, m_stageIndex);
    copy->Assign(*this);
    return copy;
}

void CLayoutFilterRectItem::Assign(const CLayoutFilterRectItem& other)
{
    if (&other != this)
        CopyValues(other);
}

void CLayoutFilterRectItem::CopyValues(const CLayoutFilterRectItem& other)
{
    CopyItem(other);
    SetFilterChain(other.m_chain);
    m_rate = other.m_rate;
    m_originH = other.m_originH;
    m_originV = other.m_originV;
    m_rateMode = other.m_rateMode;
    m_originHFromSelection = other.m_originHFromSelection;
    m_originVFromSelection = other.m_originVFromSelection;
    m_fill = other.m_fill;
    m_selection = other.m_selection;
    m_table = other.m_table;
    m_stageIndex = other.m_stageIndex;
    m_placeholder = other.m_placeholder;
    m_imageWidth = other.m_imageWidth;
    m_imageHeight = other.m_imageHeight;
}

bool CLayoutFilterRectItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                         const char* baseFolder)
{
    if (key == "RATE=") {
        if (ValueIs(value, length, "S")) {
            SetRateMode(1);
        } else if (ValueIs(value, length, "R")) {
            SetRateMode(2);
        } else if (ValueIs(value, length, "F")) {
            SetRateMode(3);
        } else {
            SetRate(LayoutValueToDouble(value, length) / 100.0);
            SetRateMode(0);
        }
        return true;
    }
    if (key == "FILLREP=") {
        if (ValueIs(value, length, "Y"))
            SetFillRepeat(true);
        else if (ValueIs(value, length, "N"))
            SetFillRepeat(false);
        return true;
    }
    if (key == "ORIGIN_H=" || key == "ORIGIN_V=") {
        const bool horizontal = key == "ORIGIN_H=";
        if (ValueIs(value, length, "S")) {
            horizontal ? SetOriginHFromSelection(1) : SetOriginVFromSelection(1);
        } else {
            const int32_t number = LayoutValueToInt(value, length);
            if (horizontal) {
                SetOriginH(number, 1.0);
                SetOriginHFromSelection(0);
            } else {
                SetOriginV(number, 1.0);
                SetOriginVFromSelection(0);
            }
        }
        return true;
    }
    // INDEX= goes through the element; the item's views must then be redrawn.
    const bool handled = CLayoutItem::SetAttribute(key, value, length, baseFolder);
    if (handled && key == "INDEX=")
        Invalidate(true);
    return handled;
}

void CLayoutFilterRectItem::Reset()
{
    CLayoutItem::Reset();
    RemoveView(-1);
    m_rate = 1.0;
    m_originH = 0;
    m_originV = 0;
    m_fill = true;
    m_rateMode = 0;
    m_originHFromSelection = 0;
    m_originVFromSelection = 0;
    m_table = nullptr;
    m_stageIndex = -1;
}

void CLayoutFilterRectItem::SetItemResolution(double resolution)
{
    SetResolution(resolution);
    Invalidate(true);
}

void CLayoutFilterRectItem::SetItemDataIndex(int32_t index)
{
    SetDataIndex(index);
    Invalidate(true);
}

int32_t CLayoutFilterRectItem::AddView(uint64_t context, int32_t key)
{
    if (!m_chain)
        return -1;
    // The chain's views carry a listener; the item draws on its own, so the context
    // stays with the item and no listener is registered.
    (void)context;
    const int32_t id = m_chain->AddView(nullptr, -2);
    if (id == -1)
        return -1;
    m_views.emplace_back(key, id);
    return id;
}

void CLayoutFilterRectItem::RemoveView(int32_t key)
{
    if (!m_chain)
        return;
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (key == -1 || it->first == key) {
            m_chain->DeleteView(it->second);
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
}

bool CLayoutFilterRectItem::HasView(int32_t key) const
{
    return m_chain && FindView(key) != -1;
}

void CLayoutFilterRectItem::ClearViewCache(int32_t key)
{
    if (!m_chain)
        return;
    for (const auto& [k, id] : m_views)
        if (key == -1 || k == key)
            m_chain->PurgeView(id);
}

void CLayoutFilterRectItem::SetViewActive(int32_t key, bool active)
{
    if (!m_chain)
        return;
    for (const auto& [k, id] : m_views)
        if (key == -1 || k == key)
            m_chain->SetViewActive(active, id);
}

int32_t CLayoutFilterRectItem::FindView(int32_t key) const
{
    for (const auto& [k, id] : m_views)
        if (k == key)
            return id;
    return -1;
}

void CLayoutFilterRectItem::Invalidate(bool flag)
{
    if (!m_chain || m_stageIndex < 0 || m_stageIndex >= m_chain->GetStageCount())
        return;
    CPILayerFilter* stage = m_chain->GetStage(m_stageIndex);
    if (!stage)
        return;
    for (const auto& view : m_views)
        m_chain->SetViewRectDirtyFrom(flag, stage, view.second, nullptr);
}

void CLayoutFilterRectItem::SetRate(double rate)
{
    m_rate = rate;
    Invalidate(true);
}

void CLayoutFilterRectItem::SetRateMode(int32_t mode)
{
    m_rateMode = mode;
    Invalidate(true);
}

bool CLayoutFilterRectItem::UsesSelection(int32_t flag) const
{
    return m_rateMode == 1 || flag != 0;
}

int32_t CLayoutFilterRectItem::SelectionOrigin(int32_t flag, int32_t selectionValue,
                                               const CScaledLong& stored, double scale) const
{
    if (!UsesSelection(flag))
        return stored.Get(scale);
    if (flag != 0 && flag != 1)
        return 0;
    if (SelectionEmpty(m_selection))
        return 0;
    return RoundAway(selectionValue * scale);
}

int32_t CLayoutFilterRectItem::GetOriginH(double scale) const
{
    return SelectionOrigin(m_originHFromSelection, m_selection.left, m_originH, scale);
}

int32_t CLayoutFilterRectItem::GetOriginV(double scale) const
{
    return SelectionOrigin(m_originVFromSelection, m_selection.top, m_originV, scale);
}

void CLayoutFilterRectItem::SetOriginH(int32_t value, double scale)
{
    m_originH.Set(value, scale);
    Invalidate(true);
}

void CLayoutFilterRectItem::SetOriginV(int32_t value, double scale)
{
    m_originV.Set(value, scale);
    Invalidate(true);
}

void CLayoutFilterRectItem::SetOriginHFromSelection(int32_t flag)
{
    m_originHFromSelection = flag;
    Invalidate(true);
}

void CLayoutFilterRectItem::SetOriginVFromSelection(int32_t flag)
{
    m_originVFromSelection = flag;
    Invalidate(true);
}

void CLayoutFilterRectItem::SetFillRepeat(bool fill)
{
    m_fill = fill;
    Invalidate(true);
}

void CLayoutFilterRectItem::SetSelectionRect(const VRect& rect)
{
    m_selection = rect;
    Invalidate(true);
}

void CLayoutFilterRectItem::SetSourceTable(SourceTable table)
{
    m_table = table;
    Invalidate(true);
}

void CLayoutFilterRectItem::SetFilterChain(CPILayerFilterCTNR* chain)
{
    RemoveView(-1);
    m_views.clear();
    m_chain = chain;
}

void CLayoutFilterRectItem::SetStageIndex(int32_t index)
{
    m_stageIndex = index;
    Invalidate(true);
}

void CLayoutFilterRectItem::SetSourceImageSize(int32_t width, int32_t height)
{
    m_imageWidth = std::max(width, 0);
    m_imageHeight = std::max(height, 0);
}

CLayoutFilterRectSource* CLayoutFilterRectItem::BoundStage() const
{
    if (!m_chain || m_stageIndex < 0 || m_stageIndex >= m_chain->GetStageCount())
        return nullptr;
    return dynamic_cast<CLayoutFilterRectSource*>(m_chain->GetStage(m_stageIndex));
}

void CLayoutFilterRectItem::GetImageSize(double& width, double& height) const
{
    width = m_imageWidth;
    height = m_imageHeight;
    if (width == 0 && height == 0)
        if (const CLayoutFilterRectSource* stage = BoundStage())
            stage->GetImageSize(width, height);
}

void CLayoutFilterRectItem::ComputeGeometry(double scale)
{
    double a = 0, b = 0;
    GetImageSize(a, b);
    const int32_t oh = GetOriginH(scale);
    const int32_t ov = GetOriginV(scale);
    const double r = GetResolution();
    const int32_t w = GetWidthPixels(r, scale, 0);
    const int32_t h = GetHeightPixels(r, scale, 0);
    const int32_t border = GetBorderHeightPixels(r, scale);
    int32_t m = w - 2 * border;
    int32_t o = h - 2 * border;
    double u = 0;
    int32_t left = oh, top = ov;
    switch (m_rateMode) {
    case 0:
        u = m_rate;
        left = RoundAway(oh * u);
        top = RoundAway(ov * u);
        break;
    case 1:
        if (!SelectionEmpty(m_selection)) {
            const double sw = static_cast<double>(m_selection.right) - m_selection.left;
            const double sh = static_cast<double>(m_selection.bottom) - m_selection.top;
            const double fit = std::min(m / sw, o / sh);
            const double capped = std::min(1.0, fit);
            m = RoundAway(sw * capped);
            o = RoundAway(sh * capped);
            left = RoundAway(m_selection.left * capped);
            top = RoundAway(m_selection.top * capped);
            u = capped / scale;
        } else {
            u = m_rate;
            left = RoundAway(oh * u);
            top = RoundAway(ov * u);
        }
        break;
    case 2:
        u = 1;
        if (a != 0 && b != 0 && !m_fill) {
            m = std::min(m, RoundAway(a));
            o = std::min(o, RoundAway(b));
        }
        break;
    case 3:
        if (a != 0 && b != 0) {
            const double fit = std::min(m / a, o / b);
            const double capped = std::min(1.0, fit);
            left = RoundAway(GetOriginH(1) * capped);
            top = RoundAway(GetOriginV(1) * capped);
            u = capped / scale;
            if (!m_fill) {
                m = RoundAway(capped * a);
                o = RoundAway(capped * b);
            }
        } else {
            u = m_rate;
        }
        break;
    default:
        m = o = 0;
        u = 0;
        break;
    }
    m_sourceRect = VRect{top, left, top + o, left + m};
    m_effectiveRate = u;
    m_centerH = (w - m) / 2;
    m_centerV = (h - o) / 2;
}

std::array<double, 4> CLayoutFilterRectItem::GetSourceRect(double scale)
{
    ComputeGeometry(scale);
    const double r = GetResolution();
    const double rate = m_effectiveRate;
    auto points = [&](int32_t pixels) {
        const double value = ConvertUnitValue(pixels, r, 72.0, kLengthPixels, kLengthPoints);
        return rate != 0 ? value / rate : 0.0;
    };
    return {points(m_sourceRect.top), points(m_sourceRect.left), points(m_sourceRect.bottom),
            points(m_sourceRect.right)};
}

int16_t CLayoutFilterRectItem::BindStageSource()
{
    const int32_t index = GetDataIndex();
    if (!m_table || !*m_table || !m_chain || index < 0 || m_stageIndex == -1)
        return -50;
    const uint64_t reference = (*m_table)[index];
    CLayoutFilterRectSource* stage = BoundStage();
    if (reference == 0 || !stage)
        return -360;
    stage->SetSourceReference(reference);
    const int16_t mode = ImageModeOfCode(stage->GetColorModeCode());
    if (mode != -1)
        m_imageMode = mode;
    m_profile.fill(0);
    if (!stage->GetSourceProfileName(m_profile.data(), static_cast<int32_t>(m_profile.size())))
        m_profile.fill(0);
    m_profile.back() = 0;
    return 0;
}

int16_t CLayoutFilterRectItem::PreparePixelBuffer(const VRect& request, int16_t bitsPerPixel,
                                                  int32_t channels)
{
    const int32_t width = request.right - request.left;
    const int32_t height = request.bottom - request.top;
    const int32_t planes = std::clamp(channels, 4, static_cast<int32_t>(kImageRectChannels));
    if (m_scratchOriginH == 0 && m_scratchOriginV == 0 && width == m_scratchWidth &&
        height == m_scratchHeight && bitsPerPixel == m_scratchDepth && planes <= m_scratchPlanes &&
        m_scratch.Data)
        return 0;
    if (width < 0 || height < 0 || bitsPerPixel <= 0)
        return -50;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel) + 7) / 8;
    const uint64_t planeBytes = rowBytes * static_cast<uint64_t>(height);
    const uint64_t total = planeBytes * static_cast<uint64_t>(planes);
    if (planeBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        total > std::numeric_limits<uint32_t>::max())
        return -108;
    const int32_t reserved = m_buffer->Reserve(static_cast<uint32_t>(std::max<uint64_t>(total, 1)));
    if (reserved != 0)
        return static_cast<int16_t>(reserved);
    m_scratch = TImageRect{};
    m_scratch.Kind = 3;
    m_scratch.Bounds = request;
    m_scratch.FirstChannel = 0;
    m_scratch.LastChannel = static_cast<int16_t>(planes - 1);
    m_scratch.ColumnStep = bitsPerPixel / 8;
    m_scratch.RowStep = static_cast<int32_t>(rowBytes);
    m_scratch.PlaneStep = static_cast<int32_t>(planeBytes);
    for (int16_t i = 0; i < static_cast<int16_t>(kImageRectChannels); ++i)
        m_scratch.ChannelTable[i] = i;
    m_scratch.Data = m_buffer->GetData();
    m_scratch.Depth = bitsPerPixel;
    m_scratchOriginH = m_scratchOriginV = 0;
    m_scratchWidth = width;
    m_scratchHeight = height;
    m_scratchDepth = bitsPerPixel;
    m_scratchPlanes = planes;
    return 0;
}

void CLayoutFilterRectItem::PlaceChip(double scale)
{
    const double r = GetResolution();
    m_chip->SetResolution(r);
    m_chip->SetTopPixels(r, PlaceTopPixels(r, scale) + 1, scale);
    m_chip->SetLeftPixels(r, PlaceLeftPixels(r, scale) + 1, scale);
    m_chip->SetWidthPixels(r, GetWidthPixels(r, scale, 0) - 2, scale);
    m_chip->SetHeightPixels(r, GetHeightPixels(r, scale, 0) - 2, scale);
}

void CLayoutFilterRectItem::Draw(NDrawer* drawer, double scale)
{
    if (!m_visible)
        return;
    if (GetDataIndex() < 0 && m_placeholder && m_chip) {
        PlaceChip(scale);
        m_chip->Draw(drawer, scale);
    } else if (GetDataIndex() >= 0) {
        ComputeGeometry(scale);
        // The chain's picture needs its view; a failed registration leaves only the frame.
        if (FindView(-2) == -1)
            AddView(m_context, -2);
        BindStageSource();
    }
    CLayoutItem::Draw(drawer, scale);
}

int16_t CLayoutFilterRectItem::RenderToOutput(const LayoutRenderPass& pass)
{
    if (GetDataIndex() < 0) {
        if (!m_placeholder || !m_chip)
            return 0;
        PlaceChip(pass.scale);
        return m_chip->RenderToOutput(pass);
    }
    ComputeGeometry(pass.scale);
    if (FindView(pass.extra) == -1 && AddView(0, pass.extra) == -1)
        return -108;
    return BindStageSource();
}
