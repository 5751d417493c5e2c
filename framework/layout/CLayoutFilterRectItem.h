#pragma once
// FILTERRECT: a rectangle of the image a layer filter chain produces, scaled into the
// item's box. The layout's data index picks the chain's source: the item hands entry
// [data index] of its source table to the chain stage it is bound to, so one item in a
// repeated body shows each row's own picture (channel thumbnails, coloration cards).
// RATE= "S" fits the selection, "R" real size, "F" the whole image, a number is a
// percentage; FILLREP= "Y"/"N" keeps the whole box or shrinks it to the image;
// ORIGIN_H= / ORIGIN_V= "S" take the origin from the selection, a number is pixels.

#include "framework/layout/CLayoutItem.h"
#include "framework/layout/CScaledLong.h"
#include "libs/geometric/TImageRect.h"
#include "platform/psapi/ChannelSelection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CDummyBuffer;
class CPILayerPort;
class CLayoutFilterColorItem;
class CPILayerFilterCTNR;

constexpr uint32_t kLayoutKindFilterRect = LayoutKind('L', 'F', 'r', 'I');

// What the item needs of the chain stage it binds: take a row's source, say the colour
// mode of what it delivers (0 RGB, 2 CMYK, 3 Lab, 4 grey) and its profile, and the size
// of the image the chain produces.
class CLayoutFilterRectSource
{
public:
    virtual ~CLayoutFilterRectSource();
    virtual void SetSourceReference(uint64_t reference) = 0;
    virtual int16_t GetColorModeCode() const = 0;
    // Zero-terminated, at most capacity bytes with the zero; false when there is none.
    virtual bool GetSourceProfileName(char* text, int32_t capacity) const = 0;
    virtual void GetImageSize(double& width, double& height) const = 0;
};

class CLayoutFilterRectItem : public CLayoutItem
{
public:
    // table: pointer to the array of source references, indexed by data index (not owned).
    using SourceTable = const uint64_t* const*;

    CLayoutFilterRectItem(CMemoryController* controller, CLayoutElement* parent, SourceTable table = nullptr,
                          CPILayerFilterCTNR* chain = nullptr, int32_t stageIndex = -1);
    CLayoutFilterRectItem(CMemoryController* controller, CLayoutElement* parent, SourceTable table,
                          CPILayerFilterCTNR* chain, int32_t stageIndex, const VRect& selection);
    ~CLayoutFilterRectItem() override;

    uint32_t GetKind() const override { return kLayoutKindFilterRect; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    void Draw(NDrawer* drawer, double scale) override;
    int16_t RenderToOutput(const LayoutRenderPass& pass) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;

    void SetItemResolution(double resolution);
    void SetItemDataIndex(int32_t index);

    void Assign(const CLayoutFilterRectItem& other);
    int32_t AddView(uint64_t context, int32_t key);
    void RemoveView(int32_t key);
    bool HasView(int32_t key) const;
    void ClearViewCache(int32_t key);
    void SetViewActive(int32_t key, bool active);
    int32_t FindView(int32_t key) const;
    void Refresh(bool flag) { Invalidate(flag); }
    void Invalidate(bool flag);
    void SetViewContext(uint64_t value) { m_context = value; }

    double GetRate() const { return m_rate; }
    void SetRate(double rate);
    int32_t GetRateMode() const { return m_rateMode; }
    void SetRateMode(int32_t mode);
    int32_t GetOriginH(double scale) const;
    void SetOriginH(int32_t value, double scale);
    int32_t GetOriginV(double scale) const;
    void SetOriginV(int32_t value, double scale);
    int32_t GetOriginHFromSelection() const { return m_originHFromSelection; }
    void SetOriginHFromSelection(int32_t flag);
    int32_t GetOriginVFromSelection() const { return m_originVFromSelection; }
    void SetOriginVFromSelection(int32_t flag);
    bool GetFillRepeat() const { return m_fill; }
    void SetFillRepeat(bool fill);
    // Top, left, bottom, right in points at the element resolution, divided by the
    // effective rate.
    std::array<double, 4> GetSourceRect(double scale);
    const VRect& GetSelectionRect() const { return m_selection; }
    void SetSelectionRect(const VRect& rect);
    SourceTable GetSourceTable() const { return m_table; }
    void SetSourceTable(SourceTable table);
    CPILayerFilterCTNR* GetFilterChain() const { return m_chain; }
    void SetFilterChain(CPILayerFilterCTNR* chain);
    int32_t GetStageIndex() const { return m_stageIndex; }
    void SetStageIndex(int32_t index);
    void SetPlaceholder(bool placeholder) { m_placeholder = placeholder; }
    bool GetPlaceholder() const { return m_placeholder; }
    // The image size used when the bound stage cannot say (tests, chain-less items).
    void SetSourceImageSize(int32_t width, int32_t height);

    // 0, -50 (no table, chain, data index or stage index) or -360 (no source for the
    // row, or no stage that takes one at the index).
    int16_t BindStageSource();
    // Binds the row's source and pulls target (a rectangle of the view, in the source
    // rectangle's scaled pixels) through the chain for the view; rect is passed with it.
    // 0, the chain's short error, or -108.
    int16_t ReadViewPixels(const VRect& rect, const VRect& target, int16_t depth, int32_t viewID,
                           double scale);
    // The view's selection for the bound image mode: its colour channels (grey one, RGB
    // and Lab three, CMYK four).
    ChannelSelection ViewSelection() const;
    void ComputeGeometry(double scale);
    const VRect& GetComputedSourceRect() const { return m_sourceRect; }
    double GetEffectiveRate() const { return m_effectiveRate; }
    void GetCenteringOffsets(int32_t& v, int32_t& h) const
    {
        v = m_centerV;
        h = m_centerH;
    }
    int16_t GetImageMode() const { return m_imageMode; }
    const char* GetSourceProfileName() const { return m_profile.data(); }

    // Prepares the scratch rectangle for a request of that size and depth with at least
    // four planes, more when the port carries more channels; an unchanged request keeps
    // it as it is. 0 or -108.
    int16_t PreparePixelBuffer(const VRect& request, int16_t bitsPerPixel, int32_t channels = 4);
    const TImageRect& GetScratchRect() const { return m_scratch; }
    CLayoutFilterColorItem* GetChip() const { return m_chip.get(); }

private:
    void Init(SourceTable table, CPILayerFilterCTNR* chain, int32_t stageIndex, const VRect& selection);
    void Release();
    void CopyValues(const CLayoutFilterRectItem& other);
    CLayoutFilterRectSource* BoundStage() const;
    void GetImageSize(double& width, double& height) const;
    bool UsesSelection(int32_t flag) const;
    int32_t SelectionOrigin(int32_t flag, int32_t selectionValue, const CScaledLong& stored,
                            double scale) const;
    void PlaceChip(double scale);
    // The element box in pixels: top, left, bottom, right, and the border.
    VRect ElementBox(double scale, int32_t* border);
    // The view's pixels of request (source pixels) into the destination at (h, v):
    // straight when modes and profiles match, else through the scratch rectangle and the
    // colour converter.
    int16_t CopyViewPixels(CPILayerPort& port, const VRect& request, const TImageRect& destination,
                           int32_t destinationMode, const char* destinationProfile, int16_t depth, int32_t h,
                           int32_t v);
    void DrawViewPixels(NDrawer* drawer, CPILayerPort& port, const VRect& page);

    double m_rate = 1.0;
    int32_t m_rateMode = 0;
    int32_t m_originHFromSelection = 0;
    int32_t m_originVFromSelection = 0;
    bool m_fill = true;
    VRect m_selection{0, 0, 0, 0};
    CScaledLong m_originH;
    CScaledLong m_originV;
    SourceTable m_table = nullptr;
    CPILayerFilterCTNR* m_chain = nullptr;
    int32_t m_stageIndex = -1;
    int16_t m_imageMode = 3;
    std::array<char, 256> m_profile{};
    uint64_t m_context = 0;
    std::vector<std::pair<int32_t, int32_t>> m_views; // (key, view id)
    bool m_placeholder = false;
    std::unique_ptr<CLayoutFilterColorItem> m_chip;
    int32_t m_scratchOriginH = 0, m_scratchOriginV = 0;
    int32_t m_scratchHeight = 0, m_scratchWidth = 0, m_scratchPlanes = 0;
    TImageRect m_scratch{};
    int16_t m_scratchDepth = 0;
    std::unique_ptr<CDummyBuffer> m_buffer;
    int32_t m_imageWidth = 0, m_imageHeight = 0;
    VRect m_sourceRect{0, 0, 0, 0};
    double m_effectiveRate = 0;
    int32_t m_centerV = 0, m_centerH = 0;
};
