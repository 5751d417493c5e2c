/*
 * Shows a scaled rectangle of a layer filter chain's image inside a layout item's box, on screen
 * through Draw and into an output raster through RenderToOutput. Both compute the geometry, find
 * or register a view of the chain, bind the current row's source to the chosen stage, pull the
 * pixels and copy them out, converting colours when modes or profiles differ. ComputeGeometry
 * leaves its result in members that the pulling and placing steps read, so it must run before them
 * and at the same scale. The chain is borrowed and view ids belong to it, so the views are dropped
 * whenever the chain is replaced. Many setters mark the registered views dirty, so that the next
 * pull does not reuse old pixels.
 */
#include "framework/layout/CLayoutFilterRectItem.h"

#include "framework/cms/ColorConversion.h"
#include "framework/host/stages/CPILayerFilter.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/ItemRenderers.h"
#include "libs/geometric/CDummyBuffer.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/PixelRects.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Halves away from zero, kept inside 32 bits.
int32_t RoundAway(double value)
{
    const double r = std::round(value);
    // NaN is the one value that differs from itself; it becomes 0 because converting it to an
    // integer is undefined.
    if (!(r == r))
        return 0;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // The clamp must come before the cast, since casting a double outside the int32_t range is
    // undefined. 2.5 gives 3, -2.5 gives -3, and 1e12 gives 2147483647.
    return static_cast<int32_t>(std::fmin(std::fmax(r, kLow), kHigh));
}

// Compares without regard to case and over the full length, so "s" matches "S" but "SX" does not.
// The value need not be zero-terminated, because its length is checked before any byte is read.
bool ValueIs(const char* value, int32_t length, const char* word)
{
    const size_t n = std::strlen(word);
    return value && length >= 0 && static_cast<size_t>(length) == n && strncasecmp(value, word, n) == 0;
}

// Rectangles that do not meet give an inverted result instead of an error, so callers test it for
// emptiness before using it.
VRect Intersection(const VRect& a, const VRect& b)
{
    return VRect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                 std::min(a.right, b.right)};
}

// Inverted sides count as empty too, and so does the all-zero rectangle the shorter constructor
// passes. Past this test, width and height are positive and can be divided by.
bool SelectionEmpty(const VRect& r)
{
    return !(r.left < r.right && r.top < r.bottom);
}

// The stage's colour mode code as a host image mode; -1 when it names none.
int16_t ImageModeOfCode(int16_t code)
{
    // Code 2, for example, becomes mode 4, for which ViewSelection picks four channels. Code 1 has
    // no case and yields -1, which makes BindStageSource keep the mode it had.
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
    // SetFilterChain first deletes views from the chain held so far, so the pointer has to be null
    // before the first call.
    m_chain = nullptr;
    SetFilterChain(chain);
    m_scratchOriginH = m_scratchOriginV = 0;
    m_buffer = std::make_unique<CDummyBuffer>();
    m_placeholder = false;
    // The chip is the flat grey patch shown in place of a picture when there is no data row and
    // the placeholder is switched on.
    m_chip = std::make_unique<CLayoutFilterColorItem>(m_controller, this);
    const uint8_t grey[4] = {0xC4, 0xC4, 0xC4, 0};
    m_chip->SetColor8(grey, 0, nullptr, nullptr, nullptr);
    // These are the four keys SetAttribute handles itself; other keys go on to the base class.
    AddKeys({"RATE=", "FILLREP=", "ORIGIN_H=", "ORIGIN_V="});
}

// Deletes this item's views from the chain, so the chain must still be alive when an item that
// holds one is destroyed.
void CLayoutFilterRectItem::Release()
{
    m_chip.reset();
    RemoveView(-1);
    m_views.clear();
    m_buffer.reset();
}

// The copy starts with no views of its own and registers them when it is first drawn or rendered.
// Image mode and profile are not copied either; BindStageSource fills them before each read.
CLayoutElement* CLayoutFilterRectItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutFilterRectItem(m_controller, parent, m_table, m_chain, m_stageIndex);
    copy->Assign(*this);
    return copy;
}

void CLayoutFilterRectItem::Assign(const CLayoutFilterRectItem& other)
{
    // Assigning an item to itself would otherwise delete its own views through SetFilterChain.
    if (&other != this)
        CopyValues(other);
}

void CLayoutFilterRectItem::CopyValues(const CLayoutFilterRectItem& other)
{
    CopyItem(other);
    // Runs before the settings are copied and empties the view list, so no Invalidate is needed
    // afterwards: there is no view left to mark dirty.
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
        // The letter modes leave m_rate as it was, and ComputeGeometry falls back on it when the
        // selection is empty or the image size is unknown.
        if (ValueIs(value, length, "S")) {
            SetRateMode(1);
        } else if (ValueIs(value, length, "R")) {
            SetRateMode(2);
        } else if (ValueIs(value, length, "F")) {
            SetRateMode(3);
        } else {
            // The text is a percentage, so "50" stores a rate of 0.5.
            SetRate(LayoutValueToDouble(value, length) / 100.0);
            SetRateMode(0);
        }
        return true;
    }
    if (key == "FILLREP=") {
        // Any other value leaves the setting unchanged, yet the key still counts as handled.
        if (ValueIs(value, length, "Y"))
            SetFillRepeat(true);
        else if (ValueIs(value, length, "N"))
            SetFillRepeat(false);
        return true;
    }
    if (key == "ORIGIN_H=" || key == "ORIGIN_V=") {
        const bool horizontal = key == "ORIGIN_H=";
        // "S" only sets the flag and keeps the stored number; a number stores the origin at scale
        // 1 and clears the flag, so whichever attribute comes last decides.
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

// The chain pointer, selection and placeholder flag survive a reset. With the table gone and the
// stage index at -1, BindStageSource returns -50 until both are set again.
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
    // Another index selects another entry of the source table, so pixels already computed belong
    // to the previous row.
    Invalidate(true);
}

// Returns the chain's view id, or -1 without a chain or when the chain refuses. The key is not
// checked for duplicates: a second call with the same key adds a second view, of which FindView
// returns the first, so callers look the key up beforehand.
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
        // Key -1 stands for all views, so it cannot serve as the key of a single one.
        if (key == -1 || it->first == key) {
            m_chain->DeleteView(it->second);
            // erase already returns the next element, which is why the iterator advances only in
            // the other branch.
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

// Purging keeps the view registered under its id, unlike RemoveView; key -1 again covers all of
// them.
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

// Marks the views dirty from the bound stage onward. It does nothing while the chain is missing or
// the stage index is out of range, so setters can be called in any order during setup.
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

// Rate mode 1 takes both origins from the selection, whatever the flag of the single axis says.
bool CLayoutFilterRectItem::UsesSelection(int32_t flag) const
{
    return m_rateMode == 1 || flag != 0;
}

// Outside selection use this is the stored origin at the given scale. Otherwise a flag other than
// 0 or 1, or an empty selection, gives 0, and a real selection gives its edge times the scale: 101
// at scale 0.5 is 50.5 and rounds to 51.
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
    // Must run while m_chain still points to the old chain, because the ids in the list mean
    // nothing to the new one.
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
    // Negative sizes become 0, and 0 by 0 makes GetImageSize ask the stage.
    m_imageWidth = std::max(width, 0);
    m_imageHeight = std::max(height, 0);
}

CLayoutFilterRectSource* CLayoutFilterRectItem::BoundStage() const
{
    if (!m_chain || m_stageIndex < 0 || m_stageIndex >= m_chain->GetStageCount())
        return nullptr;
    // The cast gives null both for an empty slot and for a stage that does not implement the
    // source interface, so callers have one case to check.
    return dynamic_cast<CLayoutFilterRectSource*>(m_chain->GetStage(m_stageIndex));
}

// A size set on the item wins; the stage is asked only when both stored sides are 0. If only one
// side is 0, ComputeGeometry treats the size as unknown.
void CLayoutFilterRectItem::GetImageSize(double& width, double& height) const
{
    width = m_imageWidth;
    height = m_imageHeight;
    if (width == 0 && height == 0)
        if (const CLayoutFilterRectSource* stage = BoundStage())
            stage->GetImageSize(width, height);
}

// Works out which rectangle of the scaled image fills the box, the effective rate, and the offsets
// that centre it. The rectangle is in scaled pixels, whereas the rate leaves the scale out:
// ReadViewPixels multiplies it back in.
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
    // The same border is taken off all four sides. m and o are the picture's width and height and
    // may shrink further below.
    int32_t m = w - 2 * border;
    int32_t o = h - 2 * border;
    double u = 0;
    int32_t left = oh, top = ov;
    switch (m_rateMode) {
    case 0:
        u = m_rate;
        // A fixed percentage moves only the origin: 40 at rate 0.5 becomes 20. The picture keeps
        // the whole inner box, whatever the fill setting.
        left = RoundAway(oh * u);
        top = RoundAway(ov * u);
        break;
    case 1:
        if (!SelectionEmpty(m_selection)) {
            // Widening to double before subtracting keeps extreme coordinates from overflowing 32
            // bits.
            const double sw = static_cast<double>(m_selection.right) - m_selection.left;
            const double sh = static_cast<double>(m_selection.bottom) - m_selection.top;
            // The smaller ratio makes both sides fit, and the cap at 1 prevents enlargement. A 400
            // by 200 selection in a 100 by 100 box gives min(0.25, 0.5) = 0.25, so the picture is
            // 100 by 50 and a left edge of 40 moves to 10.
            const double fit = std::min(m / sw, o / sh);
            const double capped = std::min(1.0, fit);
            m = RoundAway(sw * capped);
            o = RoundAway(sh * capped);
            left = RoundAway(m_selection.left * capped);
            top = RoundAway(m_selection.top * capped);
            // The fit already relates image pixels to box pixels, so the scale is divided out here
            // and cancels in ReadViewPixels. With a fit of 0.25 at scale 2, the rate is 0.125 and
            // the pull uses 0.25 again.
            u = capped / scale;
        } else {
            // With an empty selection both origins are 0 in this mode, so the picture starts at
            // the image's corner at the stored rate.
            u = m_rate;
            left = RoundAway(oh * u);
            top = RoundAway(ov * u);
        }
        break;
    case 2:
        u = 1;
        // Without fill, the picture is no larger than the image: an image 120 wide in a box of 300
        // gives 120, while one of 500 stays at 300.
        if (a != 0 && b != 0 && !m_fill) {
            m = std::min(m, RoundAway(a));
            o = std::min(o, RoundAway(b));
        }
        break;
    case 3:
        if (a != 0 && b != 0) {
            const double fit = std::min(m / a, o / b);
            const double capped = std::min(1.0, fit);
            // The origin is read at scale 1 because the fit factor alone turns image pixels into
            // box pixels; the scale would otherwise be applied twice.
            left = RoundAway(GetOriginH(1) * capped);
            top = RoundAway(GetOriginV(1) * capped);
            u = capped / scale;
            // A 1000 by 500 image in a 200 by 200 box has a fit of 0.2, so the picture shrinks to
            // 200 by 100. With fill on, it keeps 200 by 200.
            if (!m_fill) {
                m = RoundAway(capped * a);
                o = RoundAway(capped * b);
            }
        } else {
            u = m_rate;
        }
        break;
    // An unknown mode gives an empty rectangle and rate 0, which GetSourceRect has to guard
    // against when dividing.
    default:
        m = o = 0;
        u = 0;
        break;
    }
    m_sourceRect = VRect{top, left, top + o, left + m};
    m_effectiveRate = u;
    // The offsets count from the outer edge of the box, border included. A width of 104 with a
    // border of 2 leaves 100, and the offset is 2, just inside the border; a picture 50 wide would
    // get 27.
    m_centerH = (w - m) / 2;
    m_centerV = (h - o) / 2;
}

// Recomputes the geometry, so it also overwrites the stored rectangle, rate and offsets. An edge
// at 50 points with rate 0.5 is reported as 100, and rate 0 reports zeros instead of dividing.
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
    // The array is reached through a second pointer at each bind, so its owner can swap it without
    // telling the item. Only negative indexes are rejected, so the array must hold at least index
    // + 1 entries.
    const uint64_t reference = (*m_table)[index];
    CLayoutFilterRectSource* stage = BoundStage();
    if (reference == 0 || !stage)
        return -360;
    // The reference goes in before the mode and profile are asked for, as both describe what the
    // stage delivers for this row.
    stage->SetSourceReference(reference);
    const int16_t mode = ImageModeOfCode(stage->GetColorModeCode());
    if (mode != -1)
        m_imageMode = mode;
    m_profile.fill(0);
    // A failed call may have written part of a name, so the buffer is cleared again; the last byte
    // is then forced to zero to keep it a terminated string.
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
    // At least four planes are reserved even for one or three channels, because the conversion
    // works in place and its result may need more planes than its source, as from RGB to CMYK.
    const int32_t planes = std::clamp(channels, 4, static_cast<int32_t>(kImageRectChannels));
    // An unchanged size and depth reuses the buffer, also when fewer planes are wanted than it
    // holds.
    if (m_scratchOriginH == 0 && m_scratchOriginV == 0 && width == m_scratchWidth &&
        height == m_scratchHeight && bitsPerPixel == m_scratchDepth && planes <= m_scratchPlanes &&
        m_scratch.Data)
        return 0;
    if (width < 0 || height < 0 || bitsPerPixel <= 0)
        return -50;
    // Rows are rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel) + 7) / 8;
    const uint64_t planeBytes = rowBytes * static_cast<uint64_t>(height);
    const uint64_t total = planeBytes * static_cast<uint64_t>(planes);
    // A plane must fit the signed 32-bit PlaneStep and the total the unsigned size given to
    // Reserve. At 20000 by 20000 with four planes, 16 bits need 3.2 billion bytes and pass, while
    // 32 bits need 6.4 billion and return -108.
    if (planeBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        total > std::numeric_limits<uint32_t>::max())
        return -108;
    // An empty request still reserves one byte.
    const int32_t reserved = m_buffer->Reserve(static_cast<uint32_t>(std::max<uint64_t>(total, 1)));
    if (reserved != 0)
        return static_cast<int16_t>(reserved);
    m_scratch = TImageRect{};
    m_scratch.Kind = 3;
    m_scratch.Bounds = request;
    m_scratch.FirstChannel = 0;
    m_scratch.LastChannel = static_cast<int16_t>(planes - 1);
    // Planes lie one after another, each stored row by row. For 100 by 50 pixels of 16 bits, the
    // steps are 2 bytes per column, 200 per row and 10000 per plane.
    m_scratch.ColumnStep = bitsPerPixel / 8;
    m_scratch.RowStep = static_cast<int32_t>(rowBytes);
    m_scratch.PlaneStep = static_cast<int32_t>(planeBytes);
    for (int16_t i = 0; i < static_cast<int16_t>(kImageRectChannels); ++i)
        m_scratch.ChannelTable[i] = i;
    m_scratch.Data = m_buffer->GetData();
    m_scratch.Depth = bitsPerPixel;
    m_scratchOriginH = m_scratchOriginV = 0;
    // Remembered for the reuse test at the top, so they are set only once the buffer is fully
    // described.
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
    // The chip is inset by one pixel on each side: a box 40 wide starting at 10 gives a chip 38
    // wide starting at 11.
    m_chip->SetTopPixels(r, PlaceTopPixels(r, scale) + 1, scale);
    m_chip->SetLeftPixels(r, PlaceLeftPixels(r, scale) + 1, scale);
    m_chip->SetWidthPixels(r, GetWidthPixels(r, scale, 0) - 2, scale);
    m_chip->SetHeightPixels(r, GetHeightPixels(r, scale, 0) - 2, scale);
}

VRect CLayoutFilterRectItem::ElementBox(double scale, int32_t* border)
{
    const double r = GetResolution();
    const int32_t top = PlaceTopPixels(r, scale);
    const int32_t left = PlaceLeftPixels(r, scale);
    if (border)
        *border = GetBorderHeightPixels(r, scale);
    return VRect{top, left, top + GetHeightPixels(r, scale, 0), left + GetWidthPixels(r, scale, 0)};
}

ChannelSelection CLayoutFilterRectItem::ViewSelection() const
{
    ChannelSelection selection = EmptyChannelSelection();
    const bool known = m_imageMode == 1 || m_imageMode == 3 || m_imageMode == 4 || m_imageMode == 9;
    selection.mode = known ? m_imageMode : -1;
    // One bit per colour channel. CopyViewPixels counts these bits to learn how many planes it has
    // to read.
    selection.mask[kChannelListComposite] = m_imageMode == 1 ? 0b1 : m_imageMode == 4 ? 0b1111 : 0b111;
    return selection;
}

int16_t CLayoutFilterRectItem::ReadViewPixels(const VRect& rect, const VRect& target, int16_t depth,
                                              int32_t viewID, double scale)
{
    // A successful bind also proves that the chain is set, which is why it is used below without
    // another check.
    if (const int16_t bound = BindStageSource())
        return bound;
    return tvrk::AtBoundary("CLayoutFilterRectItem::ReadViewPixels", -108, [&]() -> int16_t {
        const ChannelSelection selection = ViewSelection();
        bool changed = false, computed = false;
        // The pull sets up the view for the whole source rectangle at the full rate;
        // ProcessViewRect then computes just the target part of it.
        if (const int16_t pulled =
                m_chain->PullPixels(rect, m_sourceRect, selection, selection.mode, m_effectiveRate * scale,
                                    nullptr, depth, &changed, viewID))
            return pulled;
        return m_chain->ProcessViewRect(nullptr, target, nullptr, &computed, nullptr, nullptr, viewID);
    });
}

int16_t CLayoutFilterRectItem::CopyViewPixels(CPILayerPort& port, const VRect& request,
                                              const TImageRect& destination, int32_t destinationMode,
                                              const char* destinationProfile, int16_t depth, int32_t h,
                                              int32_t v)
{
    const PSChannelPortsSuite3* suite = m_chain->GetPortsSuite();
    CNewDataController* controller = m_chain->GetController();
    const ChannelSelection selection = ViewSelection();
    const std::string source = m_profile.data();
    const std::string wanted = destinationProfile ? destinationProfile : "";
    // Mode and profile name must both match for a direct copy. The names are compared as text,
    // with a null destination name counting as an empty one.
    if (m_imageMode == destinationMode && source == wanted)
        return CPSLayerProcs::ReadPortPixelsTiled(suite, controller, port, selection, destination, request, h,
                                                  v);

    const int32_t channels = std::popcount(selection.mask[kChannelListComposite]);
    if (const int16_t prepared = PreparePixelBuffer(request, depth, channels))
        return prepared;
    // Reads into the scratch planes in the image's own mode; the destination is not touched until
    // the conversion has succeeded.
    if (const int16_t read = CPSLayerProcs::ReadPortPixelsTiled(suite, controller, port, selection, m_scratch,
                                                                request, m_scratchOriginH, m_scratchOriginV))
        return read;
    const int16_t from = ImageModeToSpace(m_imageMode);
    const int16_t to = ImageModeToSpace(destinationMode);
    if (from < 0 || to < 0 || to > 5)
        return -108;
    ColorConversionArgs args(from, to);
    // The arguments point into the two local strings, which therefore have to live until the
    // conversion is done.
    args.m_sourceProfile = source.empty() ? nullptr : source.c_str();
    args.m_destinationProfile = wanted.empty() ? nullptr : wanted.c_str();
    if (!StConvertPixels(&m_scratch, args))
        return -108;
    // Index of the last channel to copy, chosen by the destination space: four channels for space
    // 2, one for space 4, and three for the rest.
    const int32_t last = to == 2 ? 3 : to == 4 ? 0 : 2;
    const int32_t width = request.right - request.left, height = request.bottom - request.top;
    // The scratch planes are addressed from zero, not from the request's position. A 30 by 20
    // request placed at h 5, v 7 is copied to top 7, left 5, bottom 27, right 35.
    const VRect from0{0, 0, height, width};
    const VRect into{v, h, v + height, h + width};
    return CopyPixelRectChannels(m_scratch, destination, from0, into, 0, last, 0, last);
}

void CLayoutFilterRectItem::DrawViewPixels(NDrawer* drawer, CPILayerPort& port, const VRect& page)
{
    const int32_t width = m_sourceRect.right - m_sourceRect.left;
    const int32_t height = m_sourceRect.bottom - m_sourceRect.top;
    // The division by 3 keeps three planes of bytes within 32 bits: 30000 by 30000 is 900 million
    // pixels, above the limit of 715827882, so nothing is drawn.
    if (!drawer || width <= 0 || height <= 0 ||
        int64_t(width) * height > std::numeric_limits<int32_t>::max() / 3)
        return;
    // The screen shows RGB: grey is spread over the three, other modes are converted.
    const int32_t shownMode = m_imageMode == 1 ? 1 : 3;
    const int32_t planes = shownMode == 1 ? 1 : 3;
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * size_t(planes));
    TImageRect rgb{};
    rgb.Kind = 3;
    rgb.Bounds = VRect{0, 0, height, width};
    rgb.LastChannel = int16_t(planes - 1);
    rgb.ColumnStep = 1;
    rgb.RowStep = width;
    rgb.PlaneStep = width * height;
    for (int16_t i = 0; i < int16_t(kImageRectChannels); ++i)
        rgb.ChannelTable[i] = i;
    rgb.Data = bytes.data();
    rgb.Depth = 8;
    // A grey picture passes its own mode and profile name, so it takes the direct path and its
    // values reach the screen unconverted.
    if (CopyViewPixels(port, m_sourceRect, rgb, shownMode, m_imageMode == 1 ? m_profile.data() : "", 8, 0,
                       0) != 0)
        return;
    NOffscreen offscreen(width, height);
    uint8_t* pixels = offscreen.LockPixels();
    if (!pixels)
        return;
    const int32_t rowBytes = offscreen.GetRowBytes();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Uses the offscreen's own row length, which may be longer than width times 4.
            uint8_t* px = pixels + ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * 4;
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t plane = shownMode == 1 ? 0 : k;
                // The byte order is reversed, so red lands in byte 2 and blue in byte 0. For grey,
                // plane 0 supplies all three.
                px[2 - k] = rgb.Data[ptrdiff_t(plane) * rgb.PlaneStep + ptrdiff_t(y) * rgb.RowStep + x];
            }
            px[3] = 255;
        }
    offscreen.UnlockPixels();
    // Only the page's top left corner is used: the pixels already have their final size.
    drawer->DrawOffscreen(&offscreen, NDrawerPoint{page.top, page.left});
}

void CLayoutFilterRectItem::Draw(NDrawer* drawer, double scale)
{
    if (!m_visible)
        return;
    // The frame first, so that a background does not hide the picture.
    CLayoutItem::Draw(drawer, scale);
    // A negative index means there is no row to show, so the chain is left alone.
    if (GetDataIndex() < 0) {
        if (m_placeholder && m_chip) {
            PlaceChip(scale);
            m_chip->Draw(drawer, scale);
        }
        return;
    }
    try {
        int32_t border = 0;
        const VRect box = ElementBox(scale, &border);
        ComputeGeometry(scale);
        // The chain's picture needs its view; a failed registration leaves only the frame.
        int32_t view = FindView(-2);
        // Screen drawing keeps its own view under key -2, while RenderToOutput uses the key from
        // its pass.
        if (view == -1)
            view = AddView(m_context, -2);
        if (view == -1 || ReadViewPixels(m_sourceRect, m_sourceRect, 8, view, scale) != 0)
            return;
        CPILayerPort* port = m_chain->GetViewPort(view);
        if (!port)
            return;
        const VRect page{box.top + m_centerV, box.left + m_centerH,
                         box.top + m_centerV + (m_sourceRect.bottom - m_sourceRect.top),
                         box.left + m_centerH + (m_sourceRect.right - m_sourceRect.left)};
        DrawViewPixels(drawer, *port, page);
    } catch (...) {
        tvrk::TellCurrentFailure("CLayoutFilterRectItem::Draw");
        // Drawing never reports: the picture is left out.
    }
}

// Having nothing to render counts as success and returns 0. Real failures are returned as error
// codes, whereas Draw just leaves the picture out.
int16_t CLayoutFilterRectItem::RenderToOutput(const LayoutRenderPass& pass)
{
    if (GetDataIndex() < 0) {
        if (!m_placeholder || !m_chip)
            return 0;
        PlaceChip(pass.scale);
        return m_chip->RenderToOutput(pass);
    }
    const auto* destination = static_cast<const TImageRect*>(pass.destination);
    if (!destination)
        return 0;
    return tvrk::AtBoundary("CLayoutFilterRectItem::RenderToOutput", -108, [&]() -> int16_t {
        // Only kinds above 2 have their Depth field read; the others are handled as 8 bits.
        const int16_t depth = destination->Kind > 2 ? destination->Depth : 8;
        int32_t border = 0;
        const VRect box = ElementBox(pass.scale, &border);
        // The picture may not cover the border, so it is clipped to the inside of the box as well
        // as to the destination.
        const VRect inner{box.top + border, box.left + border, box.bottom - border, box.right - border};
        const VRect visible = Intersection(inner, destination->Bounds);
        if (VRectIsEmpty(visible))
            return 0;
        ComputeGeometry(pass.scale);
        const VRect page{box.top + m_centerV, box.left + m_centerH,
                         box.top + m_centerV + (m_sourceRect.bottom - m_sourceRect.top),
                         box.left + m_centerH + (m_sourceRect.right - m_sourceRect.left)};
        const VRect clipped = Intersection(page, visible);
        if (VRectIsEmpty(clipped))
            return 0;
        // Offsets that turn page positions into source positions. With the box at 100, a centring
        // offset of 10 and a source top of 30, dv is -80, so page row 110 reads source row 30.
        const int32_t dv = m_sourceRect.top - box.top - m_centerV;
        const int32_t dh = m_sourceRect.left - box.left - m_centerH;
        const VRect request{clipped.top + dv, clipped.left + dh, clipped.bottom + dv, clipped.right + dh};
        // The pass's cell, moved so that it counts from the box's corner.
        const VRect update{pass.cell[0] - box.top, pass.cell[1] - box.left, pass.cell[2] - box.top,
                           pass.cell[3] - box.left};
        int32_t view = FindView(pass.extra);
        if (view == -1)
            view = AddView(0, pass.extra);
        if (view == -1)
            return -108;
        // Only the clipped part is requested, so a strip of a large page does not compute the
        // whole picture.
        if (const int16_t read = ReadViewPixels(update, request, depth, view, pass.scale))
            return read;
        CPILayerPort* port = m_chain->GetViewPort(view);
        if (!port)
            return 0;
        // The position is relative to the destination's own corner: a clipped left of 120 in a
        // raster starting at 100 is written from column 20.
        return CopyViewPixels(*port, request, *destination, pass.mode, pass.profileName, depth,
                              clipped.left - destination->Bounds.left, clipped.top - destination->Bounds.top);
    });
}
