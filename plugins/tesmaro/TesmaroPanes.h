#pragma once
// The panes of the rapport dialog's preview and offset presets: the guides colour button,
// the preview group with the bar under the preview (guides colour, information text,
// options button) and the four offset preset buttons.

#include "framework/panes/ItemADMPane.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "libs/adm/ADMRecords.h"
#include "plugins/repeatfamily/OndavelPreviewGroup.h"

#include <cstdint>
#include <string>
#include <vector>

// A colour swatch that opens the host's colour picker when clicked; the rapport dialog's
// holds the colour the repeat guides are drawn in.
class ColorButtonPane : public ItemADMPane
{
public:
    static constexpr int32_t kColorMessage = 18042; // param: the three 16-bit values

    ColorButtonPane(wxControl* item, const _t_ADMRGBColor& color, void* userData);
    ~ColorButtonPane() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    // A click asks the host's picker; whatever it answers, the colour is announced again.
    void Notify(jovADMNotifier* notifier) override;

    virtual void BroadcastColor();
    // Another button's colour, without announcing it.
    virtual void CopyValues(const ColorButtonPane& other);
    // The colour drawn and announced.
    virtual void SetColor(const _t_ADMRGBColor& color);
    _t_ADMRGBColor GetColor() const { return m_color; }

private:
    uint8_t m_firstDraw = 1;
    _t_ADMRGBColor m_color{};
};

// The rapport preview: the repeat family's preview group with the guides colour button in
// the bar under the preview, following the group as the information text does.
class TesmaroPreviewGroup : public OndavelPreviewGroup
{
public:
    TesmaroPreviewGroup(const Items& items, wxControl* colorItem, const _t_ADMRGBColor& guidesColor,
                        wxControl* infoItem, wxControl* optionsItem,
                        const std::vector<std::string>& channelNames, int32_t initialEntry,
                        const VRect& document, const ChannelSelection& viewData, int32_t mode,
                        const char* profileName, int32_t documentWidth, int32_t documentHeight,
                        double resolution, const ChannelSelection& tileState, CPIPixelDisplay* colourDrawer,
                        int32_t rulerUnit, CPILayerFilterCTNR* chain, CPIPreviewComponentCTNR* tool);
    ~TesmaroPreviewGroup() override;

    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void Show(bool show) override;
    void Hide() override;

    ColorButtonPane* GetColorButton() const { return m_colorButton; }

private:
    ColorButtonPane* m_colorButton;
};

// The offset presets: a click announces the preset instead of the push button's click.
class OffsetPresetPushButtonPane : public PicturePushButtonPane
{
public:
    OffsetPresetPushButtonPane(wxControl* item, int32_t picture, int32_t message);
};
class OffsetZeroPushButtonPane : public OffsetPresetPushButtonPane
{
public:
    static constexpr int32_t kMessage = 17103;
    OffsetZeroPushButtonPane(wxControl* item, int32_t picture)
        : OffsetPresetPushButtonPane(item, picture, kMessage)
    {
    }
};
class OffsetHalfHPushButtonPane : public OffsetPresetPushButtonPane
{
public:
    static constexpr int32_t kMessage = 17104;
    OffsetHalfHPushButtonPane(wxControl* item, int32_t picture)
        : OffsetPresetPushButtonPane(item, picture, kMessage)
    {
    }
};
class OffsetHalfVPushButtonPane : public OffsetPresetPushButtonPane
{
public:
    static constexpr int32_t kMessage = 17105;
    OffsetHalfVPushButtonPane(wxControl* item, int32_t picture)
        : OffsetPresetPushButtonPane(item, picture, kMessage)
    {
    }
};
class OffsetHalfHVPushButtonPane : public OffsetPresetPushButtonPane
{
public:
    static constexpr int32_t kMessage = 17106;
    OffsetHalfHVPushButtonPane(wxControl* item, int32_t picture)
        : OffsetPresetPushButtonPane(item, picture, kMessage)
    {
    }
};
