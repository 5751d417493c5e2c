#pragma once
// "Channel options" (dialog 16020): one channel of a coloration edited live. Its
// visibility, method, opacity and transparency (each of the last three with an "All"
// check box that applies it to every channel), its lock (also, at "Ok", on the channels
// of the same name in every coloration of the set), its colour, its texture with the
// texture's repeat, origin and scale, and its comments. "Previous" and "Next" step
// through the channel list; a tab bar shows the colour, image or comments group.
//
// Every change is written into the coloration at once and 17123 goes out with it;
// 17115 and then 17114 (the channel's position) when the channel changes. "Cancel"
// copies the snapshot Init takes back into the coloration.
//
// The colour chip (item 26) opens the colour picker, or measures with a ready
// instrument; the texture preview (item 38) opens an image file, which must open
// through the shared-file list in mode 1, 3, 4, 9 or 13. While the dialog is open it
// polls the instrument every 500 ms: a reading started on the instrument fills the
// current channel as Lab and the dialog moves on to the next channel. A browser view
// that was reading gives the instrument up while the dialog is open and gets it back
// when it closes, on every way out.
//
// Units: the origin popups follow the length units (0 pixels, 1 points, 2 inches, 3 mm,
// 4 cm, 5 picas, 6 repeats); the stored words follow the measurement units (0 mm, 1 cm,
// 2 m, 3 inch, 5 pixels, 6 point, 7 pica, 8 repeat, 9 percent). Repeats are stored as
// "repeat" and read back from "repeat" or "%"; an origin stored in metres is shown in mm.

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/ItemADMOffscreen.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/dialogs/ChannelChangeColor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CheckBoxPane;
class CLayoutFilterColorItem;
class CLayoutSharedImageItem;
class GroupPane;
class ItemPane;
class NColoration;
class NColorationItem;
class PopupPane;
class PushButtonPane;
class SliderPane;
class TabPane;
class wxControl;
class wxTimer;

inline constexpr int32_t kChannelOptionsDialogID = 16020;
inline constexpr char kChannelOptionsPositionKey[] = "Interface.DialogPosition.ChannelOptions";
// Image modes a texture may have: 1, 3, 4, 9 and 13.
inline constexpr uint32_t kTextureImageModes = 0x221A;

class ChannelOptionsDialog : public BaseADMDialog, public CBroadcaster, public CListener
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kHue = 3,
        kChannelName = 4,
        kShow = 5,
        kHideOthers = 6,
        kMethod = 7,
        kAllMethods = 8,
        kOpacitySlider = 9,
        kOpacityText = 10,
        kAllOpacity = 11,
        kTransparencySlider = 12,
        kTransparencyText = 13,
        kAllTransparency = 14,
        kLock = 15,
        kAllColorations = 16,
        kColorPreview = 26,
        kColorName = 27,
        kColorLibrary = 28,
        kColorSpace = 29,
        kColorProfile = 30,
        kTexturePreview = 38,
        kTextureFile = 39,
        kRepeat = 40,
        kOriginH = 41,
        kOriginV = 42,
        kScale = 43,
        kOriginHUnit = 44,
        kOriginVUnit = 45,
        kRelative = 54,
        kComments = 56,
        kTabs = 59,
        kNext = 60,
        kPrevious = 61,
    };
    static constexpr int32_t kChannelChanged = 17114, kChannelChanging = 17115, kColorationChanged = 17123,
                             kColorPicked = 18302;
    static constexpr int32_t kColorTab = 0, kImageTab = 1, kCommentsTab = 2;
    static constexpr uint32_t kPollInterval = 500;

    // The opener fills the channel list and listens to the dialog.
    ChannelOptionsDialog(NColoration* coloration, NColorationItem* channel, double repeatWidth,
                         double repeatHeight, double resolution, double extra1 = 0, double extra2 = 0);
    ~ChannelOptionsDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void BroadcastCurrentChannel();
    virtual void UpdateNavigationButtons();
    virtual void LoadChannel(NColorationItem* channel);
    virtual void RestoreColoration();
    virtual void BroadcastColorationChanged();
    virtual void UpdateColorTexts();
    virtual void UpdateOpacityControls();
    virtual void UpdateTextureTexts();
    // A new colour for the channel (components by mode; the ink levels when hasLevels).
    virtual void SetChannelColor(const float components[4], int16_t mode, const std::string& profileName,
                                 const InkLevelTable* levels, bool hasLevels);
    virtual void NextChannel();
    virtual void PreviousChannel();
    virtual void StartPolling();
    virtual void StopPolling();

    // The colour chip's click (modifiers -1 for a tick of the poll, which measures) and
    // the texture preview's click; both answer 1 (handled).
    int32_t TrackColor(bool withTracker, int32_t modifiers);
    int32_t TrackTexture();
    // One tick of the poll: skipped while a click or a measurement runs.
    void PollTick();
    bool IsPolling() const { return m_timer != nullptr; }
    bool TookSpectrometer() const { return m_spectrometerTaken != 0; }
    int32_t CurrentTab() const;

    std::vector<NColorationItem*> channels;

    // What the dialog asks the user, replaceable for tests: the colour dialog (0 when
    // accepted, the colour in place; the request carries the coloration's colour
    // settings, proofing and ink scheme as the pickers get them), the open-file dialog for a texture (0 with
    // the path), the HSL dialog (its result), and the message of a string.
    using ColorRequest = ChannelColorRequest;
    using ColorPicker = std::function<int16_t(ColorRequest& request)>;
    using ImageChooser = std::function<int16_t(std::string& path)>;
    using HueRunner = std::function<int32_t(ChannelOptionsDialog& dialog)>;
    using Message = std::function<void(int32_t stringID)>;
    void SetColorPicker(ColorPicker picker) { m_picker = std::move(picker); }
    void SetImageChooser(ImageChooser chooser) { m_imageChooser = std::move(chooser); }
    void SetHueRunner(HueRunner runner) { m_hueRunner = std::move(runner); }
    void SetMessage(Message message) { m_message = std::move(message); }

    // The process-wide byte that makes the poll skip its ticks (set by whoever measures
    // elsewhere).
    static uint8_t& PollBusy();

    // Popup entry to stored unit word code and back.
    static int32_t UnitCodeOfEntry(int32_t entry);
    static int32_t EntryOfUnitCode(int32_t code);
    // Popup entry to the length unit of the conversion.
    static int32_t LengthUnitOfEntry(int32_t entry);

private:
    enum class AllRule { kWrite, kTurnOn, kTurnOff };
    void WriteWithAll(const char* key, int32_t value, uint8_t all, AllRule rule);
    void WriteOriginText(bool horizontal);
    void ShowTab(int32_t tab);
    int32_t PositionOf(const NColorationItem* channel) const;
    wxControl* Item(int32_t id) const;
    void SetItemInt(int32_t id, int32_t value);
    void SetItemFloat(int32_t id, double value);
    bool RelativeOffered() const;
    int16_t MeasureColor(bool withTracker, ColorRequest& request);
    int16_t PickColor(ColorRequest& request);
    bool TextureImageAccepted(const std::string& path) const;
    void DeletePanes();
    void UserChanged(int32_t id, wxControl* item);
    void GiveBackSpectrometer();

    // The dialog behind a preview's mouse-up that is not ignored, with the click's
    // modifiers (the low byte, signed); null otherwise.
    static ChannelOptionsDialog* ClickedDialog(wxControl* item, jovADMTracker* tracker, int32_t& modifiers);
    static void DrawColor(wxControl* item, NDrawer* drawer);
    static int TrackColorProc(wxControl* item, jovADMTracker* tracker);
    static void DrawTexture(wxControl* item, NDrawer* drawer);
    static int TrackTextureProc(wxControl* item, jovADMTracker* tracker);
    static int TimerProc(wxDialog* dialog, wxTimer* timer);

    NColoration* m_coloration;
    NColorationItem* m_channel;
    double m_repeatWidth, m_repeatHeight, m_resolution, m_extra1, m_extra2;
    std::unique_ptr<NColoration> m_snapshot;
    int32_t m_simulationType = 0;
    uint8_t m_compositeChannels = 0;
    int32_t m_method = 0;
    int32_t m_opacity = 0, m_transparency = 0;
    uint8_t m_allMethods = 0, m_allOpacity = 0, m_allTransparency = 0;
    uint8_t m_locked = 0, m_allColorations = 0, m_relative = 0;
    double m_originH = 0, m_originV = 0;
    int32_t m_originHUnit = 0, m_originVUnit = 0;
    float m_color[4] = {};
    int16_t m_colorMode = 0;
    std::string m_colorProfile;
    wxTimer* m_timer = nullptr;
    uint8_t m_timerBusy = 0;
    void* m_spectrometerOwner = nullptr;
    uint8_t m_spectrometerTaken = 0;
    std::unique_ptr<CLayoutFilterColorItem> m_colorItem;
    std::unique_ptr<CLayoutSharedImageItem> m_textureItem;
    ItemADMOffscreen m_colorOffscreen, m_textureOffscreen;
    std::unique_ptr<TabPane> m_tabs;
    std::array<std::unique_ptr<GroupPane>, 3> m_groups;
    std::vector<std::unique_ptr<ItemPane>> m_panes;
    ColorPicker m_picker;
    ImageChooser m_imageChooser;
    HueRunner m_hueRunner;
    Message m_message;
};
