#pragma once
// A source-less layer stage that renders an envelope (a card template repeated over a
// set of colorations, with a header, rules and a body), tile by tile: the tile is
// cleared to transparent and the envelope's area painted opaque white; the header, and
// with a data set the rules and the body frame, are painted in RGB and copied in; the
// result is converted to the layer's mode and profile when either asks for it; the card
// grid (CLayoutIF) is drawn into the body in the layer's mode; 16-bit CMYK output is
// inverted (CAtomicIF with InvertCMYK16Pixel).
//
// Configured by messages 17700 (mode) and 17800 to 17809 and by its setters; a message
// that carries the current value changes nothing (17700 excepted, which always marks the
// views). The data set, envelope and filler are not owned.

#include "framework/colorfilters/CConvertColorProfileIF.h"
#include "framework/colorfilters/CFillColorIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/layout/CLytBodyContainerNDrawer.h"
#include "framework/layout/CLytRulesContainerNDrawer.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/core/CAtomicIF.h"
#include "plugins/colorations/core/CLayoutIF.h"
#include "plugins/colorations/core/CLytHeaderNDrawer.h"

#include <cstdint>
#include <vector>

class CContainerMarked;
class CLayoutFillData;
class LayoutEnvelopeCalls;

namespace layout_messages {
constexpr int32_t kSetMode = 17700;  // int16
constexpr int32_t kDataSet = 17800;  // CContainerMarked*
constexpr int32_t kEnvelope = 17801; // LayoutEnvelopeCalls*
constexpr int32_t kFiller = 17802;   // CLayoutFillData*
constexpr int32_t kRate = 17803;     // double*
constexpr int32_t kByRows = 17804;   // uint8_t*
constexpr int32_t kCompact = 17805;  // uint8_t*
constexpr int32_t kHideBack = 17806; // uint8_t*
constexpr int32_t kColumns = 17807;  // int32_t*
constexpr int32_t kRows = 17808;     // int32_t*
constexpr int32_t kPage = 17809;     // int32_t*
} // namespace layout_messages

// The fill values (colours, then transparency) of a mode at a depth: white in every
// colour plane and the transparency value given (0 clears, the full value paints).
std::vector<uint16_t> LayoutFillColor(int16_t mode, int32_t depth, bool opaque);

class CPILayerLayout : public CPILayerFilterItem
{
public:
    CPILayerLayout(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerLayout() override;

    int16_t GetOutputColorType() const override { return m_mode; }
    // The name when it is shorter than the capacity (true), else false.
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Sets the converter up (RGB to the layer's mode and profile) before a render.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    // Asks for the colour channels of the layer's mode with transparency (RGB and Lab:
    // host mode 3 or 9, mask 15; CMYK: 4, mask 31); another mode asks for nothing.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void SetMode(int16_t mode) { m_mode = mode; }
    virtual bool GetProfileName(NString& name) const;
    virtual void SetProfileName(const NString& name) { m_profileName = name; }
    virtual uint8_t GetStoredFlag() const { return m_storedFlag; }
    virtual void SetStoredFlag(uint8_t flag) { m_storedFlag = flag; }
    virtual int32_t GetRenderingIntent() const { return m_intent; }
    virtual void SetRenderingIntent(int32_t intent) { m_intent = intent; }
    virtual void ResetRenderingIntent() { m_intent = -1; }
    virtual uint8_t GetBlackPoint() const { return m_blackPoint; }
    virtual void SetBlackPoint(uint8_t blackPoint) { m_blackPoint = blackPoint; }
    virtual void ResetBlackPoint() { m_blackPoint = 255; }
    virtual int32_t GetPage() const { return m_page; }
    virtual void SetPage(int32_t page) { m_page = page; }

    // What the converter was last set up with (RGB to the layer's mode and profile).
    const CConvertColorProfileIF::Parameters& GetConversion() const { return m_conversion; }
    bool ConvertsTiles() const { return m_mode != 0 || !m_profileName.IsEmpty(); }
    // Only 16-bit CMYK output is inverted.
    static bool InvertsTiles(int16_t mode, int32_t depth) { return mode == 2 && depth == 16; }
    bool ShowsHeader() const { return m_showHeader; }
    void SetShowHeader(bool show) { m_showHeader = show; }

private:
    // Every view out of date, and the chain told.
    void Changed();
    template <class T> void Take(void* parameter, T& field);
    void PrepareConversion();
    int16_t RenderTile(CPILayerView& view, CPILayerPort& port, const VRect& tile);

    CFillColorIF m_fill;
    CContainerMarked* m_dataSet = nullptr;
    LayoutEnvelopeCalls* m_envelope = nullptr;
    CLayoutFillData* m_filler = nullptr;
    CLytHeaderNDrawer m_header;
    CLytRulesContainerNDrawer m_rules;
    CLytBodyContainerNDrawer m_body;
    CConvertColorProfileIF m_converter;
    CConvertColorProfileIF::Parameters m_conversion;
    CLayoutIF m_grid;
    CAtomicIF m_inversion;
    double m_rate = 1.0;
    bool m_showHeader = true;
    int32_t m_rows = -1;
    int32_t m_columns = 1;
    uint8_t m_byRows = 0;
    uint8_t m_compact = 0;
    uint8_t m_hideBack = 0;
    int32_t m_page = 1;
    int16_t m_mode = 0;
    NString m_profileName;
    uint8_t m_storedFlag = 0;
    int32_t m_intent = -1;
    uint8_t m_blackPoint = 255;
};
