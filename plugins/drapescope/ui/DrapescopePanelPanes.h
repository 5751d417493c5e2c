#pragma once
// The panes that show and edit the current panel's properties (17213 tells them the
// panel, or null; without one they change nothing):
//   the fill radios none (17404), image (17406) and colour (17405);
//   the fill colour swatch (17405, 17408), which opens the colour picker;
//   the texture button (17409, 17406), which chooses the texture file;
//   the texture scale slider (17407, 10 to 400 percent);
//   the brightness (17412), contrast (17413) and light (17414) sliders, which with the
//     settings tab's "All" box (17418) change every panel of the model;
//   the rule's information line (17310).
// Fill and scale follow the panel's group: every other panel of the model with the same
// nonzero group id takes the same value, and 17400 (no parameter) tells that others
// changed.

#include "framework/panes/ColorPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "framework/panes/SliderPartsPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CCommander.h"
#include "plugins/drapescope/ui/DrapescopeButtons.h"

#include <cstdint>
#include <functional>
#include <string>

class CDrapescopeData;
class CPIVipsFileSharedList;
struct SPPlugin;

namespace drapescope_panes {
inline constexpr int32_t kGroupChanged = 17400;
inline constexpr int32_t kFillNone = 17404;
inline constexpr int32_t kFillColor = 17405;
inline constexpr int32_t kFillImage = 17406;
inline constexpr int32_t kTextureScale = 17407;
inline constexpr int32_t kFillColorValue = 17408;
inline constexpr int32_t kTexturePath = 17409;
inline constexpr int32_t kBrightness = 17412;
inline constexpr int32_t kContrast = 17413;
inline constexpr int32_t kLight = 17414;
inline constexpr int32_t kAllPanels = 17418;
inline constexpr int32_t kRuleMeasured = 17310;
// The texts of the texture alerts: an unreadable file (followed by the error number) and
// an image whose channels do not fit the document's mode.
inline constexpr int32_t kTextureUnreadableText = 16019;
inline constexpr int32_t kTextureModeText = 16010;
} // namespace drapescope_panes

// Calls change on every other panel of the panel's model that has its nonzero group id;
// true when there was one.
bool ForEachGroupMate(CDrapescopePanel& panel, const std::function<void(CDrapescopePanel&)>& change);

class DrapescopeFillRadioBPane : public RadioButtonPane
{
public:
    DrapescopeFillRadioBPane(wxControl* item, int16_t mode, int32_t message);
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(uint8_t checked) override;
    CDrapescopePanel* Panel() const { return m_panel; }

private:
    int16_t m_mode;
    CDrapescopePanel* m_panel = nullptr;
};

class DrapescopeFillNoneRadioBPane : public DrapescopeFillRadioBPane
{
public:
    explicit DrapescopeFillNoneRadioBPane(wxControl* item)
        : DrapescopeFillRadioBPane(item, 0, drapescope_panes::kFillNone)
    {
    }
};

class DrapescopeFillImageRadioBPane : public DrapescopeFillRadioBPane
{
public:
    explicit DrapescopeFillImageRadioBPane(wxControl* item)
        : DrapescopeFillRadioBPane(item, 1, drapescope_panes::kFillImage)
    {
    }
};

class DrapescopeFillColorRadioBPane : public DrapescopeFillRadioBPane
{
public:
    explicit DrapescopeFillColorRadioBPane(wxControl* item)
        : DrapescopeFillRadioBPane(item, 2, drapescope_panes::kFillColor)
    {
    }
};

class DrapescopeFillColorPreviewPane : public ColorPane
{
public:
    DrapescopeFillColorPreviewPane(wxControl* item, const char* colorName);
    void Notify(jovADMNotifier* notifier) override;
    // 17213 the panel's fill colour; 18302 the picker's colour being edited.
    void ListenToMessage(int32_t message, void* parameter) override;
    virtual void ApplyFillColor();
    virtual void UpdateFillColor();
    // The swatch clicked: the panel turns to colour fill at once and the picker opens on
    // its colour; a cancelled picker brings back the colour and the fill mode it had.
    virtual void Click();

    const uint8_t* Color() const { return m_color; }
    int16_t Space() const { return m_space; }

private:
    void Show();
    void BroadcastColor();
    CDrapescopePanel* m_panel = nullptr;
    uint8_t m_color[4] = {};
    int16_t m_space = 0;
    std::string m_name;
};

class DrapescopeFillImagePreviewPane : public PreviewButtonPane, public CCommander
{
public:
    // documentMode: the document's mode key ('Gryc', 'Grys', 'RGBC', 'ECMY', ...).
    DrapescopeFillImagePreviewPane(wxControl* item, SPPlugin* plugin, CPIVipsFileSharedList* list,
                                   const PSChannelPortsSuite3* suite, CStDraw* drawer, uint32_t documentMode,
                                   bool framed, const char* caption);
    ~DrapescopeFillImagePreviewPane() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    void Click() override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    // 0 when the panel took a texture; 1 when the dialog was cancelled or the image does
    // not fit the document's mode; else the error of opening or reading the file.
    virtual int16_t ChooseTexture();
    // Steps after the file dialog, on the chosen path (UTF-8, or marked as the dialogs
    // give it).
    int16_t TakeTexture(const std::string& path);
    const std::string& Path() const { return m_path; }

private:
    void Release();
    void Chosen();
    SPPlugin* m_plugin;
    CPIVipsFileSharedList* m_list;
    uint32_t m_documentMode;
    CDrapescopePanel* m_panel = nullptr;
    std::string m_path;
};

class DrapescopeFillImageSliderPane : public SliderPane
{
public:
    explicit DrapescopeFillImageSliderPane(wxControl* item);
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(int32_t value) override;

private:
    CDrapescopePanel* m_panel = nullptr;
};

// The sliders of one panel value that does not follow groups.
class DrapescopePanelValueSliderPane : public SliderPartsPane
{
public:
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(int32_t value) override;
    int32_t GetParts() override { return m_kind; }
    bool AllPanels() const { return m_allPanels; }

protected:
    using Getter = int16_t (CDrapescopePanel::*)() const;
    using Setter = void (CDrapescopePanel::*)(int16_t);
    DrapescopePanelValueSliderPane(wxControl* item, int32_t message, int32_t kind, int32_t minimum,
                                   int32_t maximum, Getter get, Setter set);

private:
    int32_t m_message;
    int32_t m_kind;
    Getter m_get;
    Setter m_set;
    bool m_allPanels = false;
    CDrapescopePanel* m_panel = nullptr;
};

class DrapescopeBrightnessSliderPane : public DrapescopePanelValueSliderPane
{
public:
    explicit DrapescopeBrightnessSliderPane(wxControl* item);
};

class DrapescopeContrastSliderPane : public DrapescopePanelValueSliderPane
{
public:
    explicit DrapescopeContrastSliderPane(wxControl* item);
};

class DrapescopeLightSliderPane : public DrapescopePanelValueSliderPane
{
public:
    explicit DrapescopeLightSliderPane(wxControl* item);
};

// The parameter of 17310: the measured length and its unit, the real length and its unit.
struct DrapescopeRuleLengths
{
    double measured = 0;
    int32_t measuredUnit = 0;
    double real = 0;
    int32_t realUnit = 0;
};

// The rule's information line (RuleInformationText) with the labels of strings 16030 and
// 16031 and the unit names of strings 17001 (pixels) to 17007 (repeats).
class DrapescopeInfoSTextPane : public StaticTextPane
{
public:
    DrapescopeInfoSTextPane(wxControl* item, ADMFont font, ADMJustify justify, SPPlugin* plugin);
    void ListenToMessage(int32_t message, void* parameter) override;
    std::string Text() const;

private:
    void Build();
    SPPlugin* m_plugin;
    DrapescopeRuleLengths m_lengths;
};
