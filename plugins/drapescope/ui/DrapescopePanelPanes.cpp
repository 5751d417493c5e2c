/*
 * Binds dialog items to the properties of one current drapescope panel. Message 17213 delivers
 * that panel, or null; the property panes store the pointer, load their item from it, and write
 * user input back through it. Fill and scale edits are repeated on the panel's group through
 * ForEachGroupMate, while the brightness, contrast and light sliders write to one panel or to the
 * whole model. A pane changes the panel first and broadcasts afterwards, so listeners that read
 * the panel see the new value. Textures are held by counted references in the shared file list,
 * which must stay balanced.
 */
#include "plugins/drapescope/ui/DrapescopePanelPanes.h"

#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PickColor.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/ui/DrapescopeBars.h"

#include <wx/dialog.h>

#include <bit>
#include <cmath>
#include <cstring>

using namespace drapescope_panes;

namespace {

// Listeners get a pointer to a byte holding 1. The byte lives on this stack frame, so a receiver
// must read it during the broadcast and not keep the pointer.
void TellByte(ItemPane& pane, int32_t message)
{
    uint8_t on = 1;
    pane.BroadcastQuietly(message, &on);
}

// The fill mode on the panel and its group; 17400 when others changed.
void SetGroupFillMode(ItemPane& pane, CDrapescopePanel& panel, int16_t mode)
{
    panel.SetFillMode(mode);
    if (ForEachGroupMate(panel, [mode](CDrapescopePanel& mate) { mate.SetFillMode(mode); }))
        pane.BroadcastQuietly(kGroupChanged, nullptr);
}

std::string FileNameOf(const std::string& path)
{
    // "a/b.psd" gives "b.psd"; a path without a slash comes back whole, and one ending in a slash
    // gives an empty name.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool ForEachGroupMate(CDrapescopePanel& panel, const std::function<void(CDrapescopePanel&)>& change)
{
    // Group id 0 means the panel belongs to no group. Without this test all ungrouped panels would
    // count as mates of one another.
    const int32_t group = panel.GetGroupID();
    CDrapescopeData* model = panel.GetOwner();
    if (group == 0 || !model)
        return false;
    bool any = false;
    // The model is walked by index while change runs, so the callback should set values only and
    // leave the model's list of panels alone. Empty slots and the panel itself are skipped.
    for (int32_t i = 0; i < model->GetCount(); ++i) {
        CDrapescopePanel* other = model->GetPanel(i);
        if (other && other != &panel && other->GetGroupID() == group) {
            change(*other);
            any = true;
        }
    }
    return any;
}

DrapescopeFillRadioBPane::DrapescopeFillRadioBPane(wxControl* item, int16_t mode, int32_t message)
    : RadioButtonPane(item, 0, nullptr), m_mode(mode)
{
    m_changedMessage = message;
}

void DrapescopeFillRadioBPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == drapescope_messages::kCurrentPanel) {
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        // With a null panel the button keeps its last state; Broadcast then does nothing until a
        // panel arrives.
        if (m_panel)
            sADMItem.SetBooleanValue(m_item, m_panel->GetFillMode() == m_mode ? 1 : 0);
        return;
    }
    RadioButtonPane::ListenToMessage(message, parameter);
}

void DrapescopeFillRadioBPane::Broadcast(uint8_t checked)
{
    // Only the button being switched on acts, so the one losing its check does not write a mode. A
    // mode the panel already has is not announced again.
    if (!checked || !m_panel || m_panel->GetFillMode() == m_mode)
        return;
    SetGroupFillMode(*this, *m_panel, m_mode);
    TellByte(*this, m_changedMessage);
}

// A null name is stored as an empty one, and at most 256 bytes of the name are read.
DrapescopeFillColorPreviewPane::DrapescopeFillColorPreviewPane(wxControl* item, const char* colorName)
    : ColorPane(item, nullptr),
      m_name(colorName ? std::string(colorName, strnlen(colorName, 256)) : std::string())
{
}

void DrapescopeFillColorPreviewPane::Show()
{
    SetColor8(m_color, m_space, m_name.c_str(), nullptr, nullptr);
    sADMItem.Invalidate(m_item);
}

// The spec is a local and its data refers to this pane's own colour bytes, so listeners must copy
// what they need before the broadcast returns.
void DrapescopeFillColorPreviewPane::BroadcastColor()
{
    ColorSpec spec;
    spec.kind = kColorSpecBytes;
    spec.data = m_color;
    spec.space = m_space;
    spec.SetChannelOrderInOrder();
    std::strncpy(spec.profileName, m_name.c_str(), sizeof spec.profileName - 1);
    BroadcastQuietly(kFillColorValue, &spec);
}

void DrapescopeFillColorPreviewPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == drapescope_messages::kCurrentPanel) {
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        if (m_panel) {
            // The panel's colour is copied into the pane, and from then on the swatch is drawn
            // from that copy. Loading it here broadcasts nothing, so selecting another panel does
            // not count as an edit.
            m_panel->GetColor(m_color, m_space);
            Show();
        }
        return;
    }
    if (message == kPaneColorChosen && parameter) {
        const auto& spec = *static_cast<const ColorSpec*>(parameter);
        // The conversion goes into a temporary, so a colour that can't be turned into bytes leaves
        // the swatch and the panel as they were.
        uint8_t bytes[4] = {};
        if (!ColorSpecToBytes(spec, bytes))
            return;
        std::memcpy(m_color, bytes, 4);
        m_space = spec.space;
        UpdateFillColor();
        return;
    }
    ColorPane::ListenToMessage(message, parameter);
}

void DrapescopeFillColorPreviewPane::ApplyFillColor()
{
    if (!m_panel)
        return;
    // Setting a colour also switches the fill to mode 2, on the panel and on its mates alike. A
    // caller that may have to undo this must save the old mode beforehand.
    m_panel->SetFillMode(2);
    m_panel->SetColor(m_color, m_space);
    const uint8_t* color = m_color;
    const int16_t space = m_space;
    if (ForEachGroupMate(*m_panel, [&](CDrapescopePanel& mate) {
            mate.SetFillMode(2);
            mate.SetColor(color, space);
        }))
        BroadcastQuietly(kGroupChanged, nullptr);
}

// One full edit: redraw the swatch, change the panel and its group, then send the colour value
// (17408) and finally the colour fill message (17405). The picker's live edits come through here
// as well.
void DrapescopeFillColorPreviewPane::UpdateFillColor()
{
    Show();
    ApplyFillColor();
    BroadcastColor();
    TellByte(*this, kFillColor);
}

void DrapescopeFillColorPreviewPane::Notify(jovADMNotifier* notifier)
{
    // Only notifications of a user's change open the picker; others are ignored.
    if (IsUserChanged(notifier))
        Click();
}

void DrapescopeFillColorPreviewPane::Click()
{
    if (!m_panel)
        return;
    // Colour, space, name and fill mode are saved before ApplyFillColor overwrites the mode with
    // 2. They are what a cancelled picker restores.
    uint8_t before[4];
    std::memcpy(before, m_color, 4);
    const int16_t spaceBefore = m_space;
    const std::string nameBefore = m_name;
    const int16_t modeBefore = m_panel->GetFillMode();

    ApplyFillColor();
    UpdateFillColor();

    // The picker works on copies, because live edits arriving in ListenToMessage write to m_color
    // and m_space while it is open.
    uint8_t picked[4];
    std::memcpy(picked, m_color, 4);
    int16_t space = m_space;
    const int16_t result =
        PickColor8(picked, &space, m_name.empty() ? nullptr : m_name.c_str(), nullptr, this, nullptr, nullptr,
                   nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr);
    // The pointer is tested again because a current-panel message handled while the picker was
    // open may have set it to null.
    if (!m_panel)
        return;
    // Zero means the colour was accepted. Any other result puts the saved colour and mode back on
    // the panel and its mates, undoing live edits too.
    if (result == 0) {
        std::memcpy(m_color, picked, 4);
        m_space = space;
        Show();
        ApplyFillColor();
    } else {
        std::memcpy(m_color, before, 4);
        m_space = spaceBefore;
        m_name = nameBefore;
        Show();
        CDrapescopePanel& panel = *m_panel;
        panel.SetColor(m_color, m_space);
        panel.SetFillMode(modeBefore);
        if (ForEachGroupMate(panel, [&](CDrapescopePanel& mate) {
                mate.SetColor(before, spaceBefore);
                mate.SetFillMode(modeBefore);
            }))
            BroadcastQuietly(kGroupChanged, nullptr);
        // A restored background image (mode 3) has no radio of its own to show it.
        const int32_t message = modeBefore == 0   ? kFillNone
                                : modeBefore == 1 ? kFillImage
                                : modeBefore == 2 ? kFillColor
                                                  : 0;
        if (message != 0)
            TellByte(*this, message);
    }
    // Both outcomes end by sending the final colour, so listeners that followed the live edits
    // settle on the accepted or restored one.
    BroadcastColor();
    sADMItem.Invalidate(m_item);
}

DrapescopeFillImagePreviewPane::DrapescopeFillImagePreviewPane(wxControl* item, SPPlugin* plugin,
                                                               CPIVipsFileSharedList* list,
                                                               const PSChannelPortsSuite3* suite,
                                                               CStDraw* drawer, uint32_t documentMode,
                                                               bool framed, const char* caption)
    : PreviewButtonPane(item, suite, drawer, framed, caption), CCommander(GetGlobalDataController()),
      m_plugin(plugin), m_list(list), m_documentMode(documentMode)
{
}

DrapescopeFillImagePreviewPane::~DrapescopeFillImagePreviewPane()
{
    Release();
}

// Gives back the pane's own reference to the file in m_path. Clearing the path keeps a second call
// from releasing it twice.
void DrapescopeFillImagePreviewPane::Release()
{
    if (m_list && !m_path.empty())
        m_list->Release(NPath(m_path.c_str()));
    m_path.clear();
}

void DrapescopeFillImagePreviewPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != drapescope_messages::kCurrentPanel)
        return;
    m_panel = static_cast<CDrapescopePanel*>(parameter);
    std::string path;
    if (!m_panel || m_panel->GetTexturePath(path) != 0 || path.empty() || !m_list) {
        SetImage(nullptr, "");
        return;
    }
    // The new file is opened before the old one is released. When the same path is announced
    // again, its count therefore never drops by the pane's reference in between. If opening fails,
    // the pane keeps its former file and picture.
    if (m_list->Open(NPath(path.c_str())) != 0)
        return;
    Release();
    m_path = path;
    CPIFileSharedRecord record;
    if (m_list->LoadInfo(NPath(m_path.c_str()), record) == 0 && record.image)
        SetImage(record.image, FileNameOf(m_path).c_str());
    else
        SetImage(nullptr, "");
}

void DrapescopeFillImagePreviewPane::Chosen()
{
    if (ChooseTexture() != 0)
        return;
    // Broadcasts take a non-const pointer, so the path is sent as a zero-terminated copy. The path
    // message (17409) goes out before the image fill message (17406).
    std::vector<char> bytes(m_path.begin(), m_path.end());
    bytes.push_back('\0');
    BroadcastQuietly(kTexturePath, bytes.data());
    TellByte(*this, kFillImage);
}

void DrapescopeFillImagePreviewPane::Click()
{
    if (m_panel)
        Chosen();
}

bool DrapescopeFillImagePreviewPane::ObeyCommand(uint32_t command, void* parameter)
{
    constexpr uint32_t kAlt = 128;
    // The key is in the high 16 bits and the modifiers in the low 16. 'T' is 0x54, so Alt+T
    // arrives as 0x00540080. The low half must equal 128 exactly; with a further modifier bit the
    // command goes on to CCommander.
    const uint32_t key = command >> 16;
    if ((key == 'T' || key == 't') && (command & 0xFFFF) == kAlt && m_panel) {
        Chosen();
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

int16_t DrapescopeFillImagePreviewPane::ChooseTexture()
{
    static const char* const kTypes[] = {"PSD",  "PSB", "PDF",  "EPS", "AI",  "PS", "TIF",
                                         "TIFF", "JPG", "JPEG", "PNG", "PPM", "V",  "PKSP"};
    // One "*.*" entry followed by the 14 types makes 15, the count also passed to the dialog. A
    // new type needs both numbers raised.
    FileDialogFilter filters[15] = {};
    std::strcpy(filters[0].description, "*.*");
    std::strcpy(filters[0].extension, "*");
    for (size_t k = 0; k < std::size(kTypes); ++k) {
        std::strcpy(filters[k + 1].description, kTypes[k]);
        std::strcpy(filters[k + 1].extension, kTypes[k]);
    }
    std::string chosen;
    if (RunOpenFileDialog(sADMItem.GetDialog(m_item), nullptr, chosen, filters, 15, 1, nullptr) != 0)
        return 1;
    return TakeTexture(chosen);
}

// Reference counting runs through all of this. The first Open becomes the panel's reference, a
// second one belongs to the pane's m_path, and each mate gets one of its own. A rejected file has
// its first reference released before returning.
int16_t DrapescopeFillImagePreviewPane::TakeTexture(const std::string& chosen)
{
    if (!m_panel || !m_list)
        return 1;
    const std::string path = UnmarkedText(chosen.c_str());
    const NPath file(path.c_str());
    // The chosen file's reference, the panel's once it is taken.
    if (const int16_t status = m_list->Open(file); status != 0)
        return status;
    CPIFileSharedRecord record;
    if (const int16_t status = m_list->LoadInfo(file, record); status != 0 || !record.image) {
        // A load that succeeds but yields no image would otherwise report 0, which callers read as
        // success, so -43 stands in.
        const int16_t error = status != 0 ? status : int16_t(-43);
        ShowErrorAlertResourceNumber(m_plugin, kTextureUnreadableText, error, nullptr);
        m_list->Release(file);
        return error;
    }
    ChannelSelection channels{};
    record.image->GetChannels(&channels);
    // Counts the set bits of the composite channel mask: three composite channels give 3, which
    // fits an RGB document but not a greyscale or CMYK one.
    const int32_t count = std::popcount(channels.mask[kChannelListComposite]);
    // Grey, RGB and CMYK documents take a texture of their colour channels.
    const int16_t mode = psapi::ImageModeOfDocumentMode(uint32_t(m_documentMode));
    const bool textured =
        mode == psapi::kImageModeGrayscale || mode == psapi::kImageModeRGB || mode == psapi::kImageModeCMYK;
    // Zero marks a document mode that takes no texture. The test below rejects it separately, so
    // that an image with no composite channels can't match it.
    const int32_t needed = textured ? psapi::ColorChannelCount(mode) : 0;
    if (needed == 0 || count != needed) {
        ShowMessageAlertResource(m_plugin, kTextureModeText, nullptr);
        m_list->Release(file);
        return 1;
    }
    // The reference opened above is still held here, so choosing the current file again does not
    // drop its last reference.
    Release();
    if (m_list->Open(file) == 0)
        m_path = path;
    // The resolution is 16.16 fixed point: 4718592 / 65536 gives 72.
    const double resolution = record.resolutionH / 65536.0;
    // Hands an already opened reference to a panel. The panel's previous texture is released
    // first, while its path can still be read; the caller must have opened the new file once for
    // this panel.
    const auto take = [&](CDrapescopePanel& panel) {
        std::string previous;
        if (panel.GetTexturePath(previous) == 0 && !previous.empty())
            m_list->Release(NPath(previous.c_str()));
        panel.SetTexturePath(path.c_str());
        panel.SetFillMode(1);
        panel.SetTextureResolution(resolution, true);
    };
    take(*m_panel);
    // Each panel of the group holds the file as the current one does.
    if (ForEachGroupMate(*m_panel, [&](CDrapescopePanel& mate) {
            // A mate whose open fails keeps its old texture and fill mode, since it would have no
            // reference to give back later.
            if (m_list->Open(file) == 0)
                take(mate);
        }))
        BroadcastQuietly(kGroupChanged, nullptr);
    SetImage(record.image, "");
    return 0;
}

DrapescopeFillImageSliderPane::DrapescopeFillImageSliderPane(wxControl* item) : SliderPane(item, nullptr)
{
    // The slider holds whole percent, so 10 to 400 stands for a scale of 0.1 to 4.0.
    sADMItem.SetMinIntValue(m_item, 10);
    sADMItem.SetMaxIntValue(m_item, 400);
}

void DrapescopeFillImageSliderPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == drapescope_messages::kCurrentPanel) {
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        if (m_panel) {
            // Rounding matters because 0.29 * 100 is slightly below 29 in floating point and would
            // be cut to 28.
            int32_t value = int32_t(std::lround(m_panel->GetScale() * 100));
            sADMItem.SetIntValue(m_item, value);
            BroadcastQuietly(kPaneSetValueQuietly, &value);
        }
        return;
    }
    SliderPane::ListenToMessage(message, parameter);
}

void DrapescopeFillImageSliderPane::Broadcast(int32_t value)
{
    if (!m_panel)
        return;
    const double scale = value / 100.0;
    // An unchanged scale is neither written nor announced; 250 becomes 2.5 and is compared with
    // the panel's value.
    if (scale == m_panel->GetScale())
        return;
    m_panel->SetScale(scale);
    if (ForEachGroupMate(*m_panel, [scale](CDrapescopePanel& mate) { mate.SetScale(scale); }))
        BroadcastQuietly(kGroupChanged, nullptr);
    BroadcastQuietly(kTextureScale, &value);
}

// The getter and setter are member pointers, so one class serves several panel values. The item
// starts disabled and is enabled when the first non-null panel arrives.
DrapescopePanelValueSliderPane::DrapescopePanelValueSliderPane(wxControl* item, int32_t message, int32_t kind,
                                                               int32_t minimum, int32_t maximum, Getter get,
                                                               Setter set)
    : SliderPartsPane(item, nullptr), m_message(message), m_kind(kind), m_get(get), m_set(set)
{
    sADMItem.SetMinIntValue(m_item, minimum);
    sADMItem.SetMaxIntValue(m_item, maximum);
    sADMItem.Enable(m_item, 0);
}

void DrapescopePanelValueSliderPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == drapescope_messages::kCurrentPanel) {
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        if (m_panel) {
            int32_t value = (m_panel->*m_get)();
            sADMItem.SetIntValue(m_item, value);
            sADMItem.Enable(m_item, 1);
            BroadcastQuietly(kPaneSetValueQuietly, &value);
        }
        return;
    }
    if (message == kAllPanels && parameter) {
        m_allPanels = *static_cast<const uint8_t*>(parameter) != 0;
        // Changing the "All" box applies the slider's present value at once. Switching it on
        // therefore gives every panel of the model the current panel's value without the slider
        // being moved.
        Broadcast(sADMItem.GetIntValue(m_item));
        return;
    }
    SliderPartsPane::ListenToMessage(message, parameter);
}

void DrapescopePanelValueSliderPane::Broadcast(int32_t value)
{
    if (!m_panel)
        return;
    const auto v = int16_t(value);
    if (!m_allPanels) {
        (m_panel->*m_set)(v);
        BroadcastQuietly(m_message, &value);
        // A single change names the panel that changed, whereas the "All" branch below sends the
        // model message once instead of one message for each panel.
        BroadcastQuietly(drapescope_messages::kPanelChanged, m_panel);
        return;
    }
    CDrapescopeData* model = m_panel->GetOwner();
    // A panel without an owner has no model to walk, so it takes the value alone.
    if (!model) {
        (m_panel->*m_set)(v);
    } else {
        for (int32_t i = 0; i < model->GetCount(); ++i)
            if (CDrapescopePanel* panel = model->GetPanel(i))
                (panel->*m_set)(v);
    }
    BroadcastQuietly(m_message, &value);
    BroadcastQuietly(drapescope_messages::kModelChanged, model);
}

DrapescopeBrightnessSliderPane::DrapescopeBrightnessSliderPane(wxControl* item)
    : DrapescopePanelValueSliderPane(item, kBrightness, 2, -100, 100, &CDrapescopePanel::GetBrightness,
                                     &CDrapescopePanel::SetBrightness)
{
}

DrapescopeContrastSliderPane::DrapescopeContrastSliderPane(wxControl* item)
    : DrapescopePanelValueSliderPane(item, kContrast, 2, -100, 100, &CDrapescopePanel::GetContrast,
                                     &CDrapescopePanel::SetContrast)
{
}

DrapescopeLightSliderPane::DrapescopeLightSliderPane(wxControl* item)
    : DrapescopePanelValueSliderPane(item, kLight, 1, 0, 100, &CDrapescopePanel::GetLight,
                                     &CDrapescopePanel::SetLight)
{
}

DrapescopeInfoSTextPane::DrapescopeInfoSTextPane(wxControl* item, ADMFont font, ADMJustify justify,
                                                 SPPlugin* plugin)
    : StaticTextPane(item, font, justify, false, nullptr), m_plugin(plugin)
{
    // Building here gives the line its labels before anything is measured, with both lengths 0 and
    // unit code 0.
    Build();
}

void DrapescopeInfoSTextPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kRuleMeasured && parameter) {
        // The lengths are copied because Text reads them later, after the sender's structure may
        // be gone.
        m_lengths = *static_cast<const DrapescopeRuleLengths*>(parameter);
        Build();
        return;
    }
    StaticTextPane::ListenToMessage(message, parameter);
}

std::string DrapescopeInfoSTextPane::Text() const
{
    const auto unit = [&](int32_t code) {
        // Unit codes 0 to 6 select strings 17001 to 17007, so code 6 reads 17007. Any other code
        // gives an empty unit name instead of an unrelated string.
        return code >= 0 && code <= 6 ? GetPluginString(m_plugin, 17001 + code) : std::string();
    };
    return RuleInformationText(GetPluginString(m_plugin, 16030), m_lengths.measured,
                               unit(m_lengths.measuredUnit), GetPluginString(m_plugin, 16031), m_lengths.real,
                               unit(m_lengths.realUnit));
}

void DrapescopeInfoSTextPane::Build()
{
    SetItemTextUTF8(m_item, Text());
    sADMItem.Invalidate(m_item);
}
