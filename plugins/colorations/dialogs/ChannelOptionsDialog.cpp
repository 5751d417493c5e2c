/*
 * Edits one channel of a coloration at a time, writing changes straight into the live coloration
 * and announcing them. Init takes a snapshot first; Cancel and a failed handler copy it back, and
 * switching off an "all channels" box takes stored values from it. LoadChannel moves a channel's
 * record into members and controls, and UserChanged carries edits the other way. The previews and
 * the polling timer find the dialog through item user data, so OnDestroy stops the timer and
 * clears those pointers before it frees what they use.
 */
#include "plugins/colorations/dialogs/ChannelOptionsDialog.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/ColorationProfileInfo.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/stages/CPILayerFileSharedReader.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutSharedImageItem.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/ColorPane.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/GroupPane.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PickColor.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SliderPane.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "framework/panes/TabPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/MeasurementUnits.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/core/SpectrometerClaim.h"
#include "plugins/colorations/dialogs/ChannelChangeTexture.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/ColorationHSLDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <wx/dialog.h>

namespace {

using D = ChannelOptionsDialog;

// The first ids of two runs: popup entry i takes its text from the base plus i, so the six methods
// use 16080 to 16085 and the three repeats 16200 to 16202.
constexpr int32_t kMethodStrings = 16080, kRepeatStrings = 16200;
constexpr int32_t kNoneText = 16040, kNoLibraryText = 16039, kWorkingProfileText = 16205;
constexpr int32_t kEmptyTextureText = 16920, kRefusedTextureText = 16947;
// Counted in UTF-8 bytes, not characters, so text with accents reaches the limit in fewer than 256
// characters.
constexpr int32_t kCommentBytes = 256;
// A click with either of these bits held is left alone by ClickedDialog.
constexpr int32_t kIgnoredModifiers[] = {2048, 8192};

// Busy bytes of the two previews' clicks, for the whole process.
uint8_t gColorTracking = 0;
uint8_t gTextureTracking = 0;

// Sets a byte for the life of the guard, whatever way the scope is left.
class BusyGuard
{
public:
    // The guard does not look at the old value, so the caller has to test the byte first. A guard
    // made on a busy byte would clear it too early for the outer one.
    explicit BusyGuard(uint8_t& byte) : m_byte(byte) { m_byte = 1; }
    ~BusyGuard() { m_byte = 0; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    uint8_t& m_byte;
};

int32_t RoundHalfAway(double v)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return int32_t(std::lround(v));
}

int32_t PercentOfByte(int32_t value)
{
    // Stored bytes become whole percentages: 255 gives 100, and 128 gives 50.196, shown as 50.
    // Several bytes share one percentage, so a value read this way and written back may not be the
    // same byte.
    return RoundHalfAway(double(value) * 100.0 / 255.0);
}

std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetUtf8() : std::string();
}

void SetText(NColorBaseXML& record, const char* key, const std::string& text)
{
    record.SetString(key, NString(text, NString::kEncodingUTF8));
}

bool IsYes(const std::string& text)
{
    // Exactly one letter counts: "Y" and "y" are yes, while "Yes", "Y " and a missing key are no.
    return text.size() == 1 && (text[0] == 'Y' || text[0] == 'y');
}

int32_t IntOf(const NColorBaseXML& record, const char* key, int32_t fallback)
{
    int value = 0;
    return record.GetInt(key, value) ? value : fallback;
}

// The number of an origin text: decimal point '.', thousands separator ',', 0 when it
// does not parse.
double OriginNumber(const std::string& text)
{
    std::string digits;
    // For "1,234.50 mm" the comma is dropped and the space after the digits ends the scan, which
    // leaves "1234.50". Spaces before the first digit are skipped, and any other character stops
    // the scan.
    for (const char c : text) {
        if (c == ',')
            continue;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')
            digits.push_back(c);
        else if (c != ' ' || !digits.empty())
            break;
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    // When nothing could be parsed, end stays at the start of the text, as with an empty string or
    // a lone "-". A number too large for a double becomes infinite and also counts as 0.
    return end && end != digits.c_str() && std::isfinite(value) ? value : 0.0;
}

std::string OriginText(double value, int32_t unitCode)
{
    char number[64];
    // Two decimals and a space before the unit, so 12.5 is stored as "12.50" and the unit's name.
    // OriginNumber can read this form back.
    std::snprintf(number, sizeof number, "%.2f", value);
    return std::string(number) + " " + UnitName(unitCode);
}

} // namespace

// --- Units --------------------------------------------------------------------------

int32_t ChannelOptionsDialog::UnitCodeOfEntry(int32_t entry)
{
    // Entry 6 (repeats) is stored as "repeat", which the texture's reader takes back as a
    // repeat; a percentage would be read as something else.
    static constexpr int32_t kCodes[] = {5, 6, 3, 0, 1, 7, 8, 2};
    // An entry outside the table gives code 5, the same as entry 0.
    return entry >= 0 && entry < int32_t(std::size(kCodes)) ? kCodes[entry] : 5;
}

int32_t ChannelOptionsDialog::EntryOfUnitCode(int32_t code)
{
    // The reverse of the table above, but not one to one. Codes 0 and 2 share entry 3, and codes 8
    // and 9 share entry 6, so a text read with code 2 or 9 is written with code 0 or 8 once it is
    // edited. Unknown codes go to entry 0.
    switch (code) {
    case 0:
    case 2: // metres have no entry: shown in mm
        return 3;
    case 1:
        return 4;
    case 3:
        return 2;
    case 6:
        return 1;
    case 7:
        return 5;
    case 8:
    case 9:
        return 6;
    default:
        return 0;
    }
}

int32_t ChannelOptionsDialog::LengthUnitOfEntry(int32_t entry)
{
    // The popup's entries are the length units in their own order.
    return std::clamp(entry, int32_t(kLengthPixels), int32_t(kLengthRepeats));
}

uint8_t& ChannelOptionsDialog::PollBusy()
{
    // One byte for the whole process, handed out by reference. While it is not 0, PollTick returns
    // without asking the instrument, in whichever dialog the timer runs.
    static uint8_t busy = 0;
    return busy;
}

// --- Building ---------------------------------------------------------------------------

ChannelOptionsDialog::ChannelOptionsDialog(NColoration* coloration, NColorationItem* channel,
                                           double repeatWidth, double repeatHeight, double resolution,
                                           double extra1, double extra2)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_coloration(coloration),
      m_channel(channel), m_repeatWidth(repeatWidth), m_repeatHeight(repeatHeight), m_resolution(resolution),
      m_extra1(extra1), m_extra2(extra2)
{
}

// This also works after OnDestroy has run: StopPolling returns without a timer,
// GiveBackSpectrometer without its flag, and clearing empty containers does nothing.
ChannelOptionsDialog::~ChannelOptionsDialog()
{
    StopPolling();
    GiveBackSpectrometer();
    DeletePanes();
}

void ChannelOptionsDialog::DeletePanes()
{
    // The tab pane was given plain pointers to the groups in Init, so it goes before them.
    m_tabs.reset();
    for (auto& group : m_groups)
        group.reset();
    m_panes.clear();
}

wxControl* ChannelOptionsDialog::Item(int32_t id) const
{
    // Null without a dialog. Callers test the result and skip their step, so a control the dialog
    // lacks just leaves its part out.
    return m_dialog ? sADMDialog.GetItem(m_dialog, id) : nullptr;
}

void ChannelOptionsDialog::SetItemInt(int32_t id, int32_t value)
{
    if (wxControl* item = Item(id))
        sADMItem.SetIntValue(item, value);
}

void ChannelOptionsDialog::SetItemFloat(int32_t id, double value)
{
    if (wxControl* item = Item(id))
        sADMItem.SetFloatValue(item, float(value));
}

int32_t ChannelOptionsDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    if (m_coloration) {
        // Taken before any edit, since this is the state that Cancel brings back. The owner is set
        // on the copy explicitly.
        m_snapshot = std::make_unique<NColoration>(*m_coloration);
        m_snapshot->SetOwner(m_coloration->GetOwner());
        m_simulationType = NColoration::ParseColorationMethod(Text(*m_coloration, "SimulationType"));
        NColorations* set = m_coloration->GetOwner();
        m_compositeChannels = set && IsYes(Text(*set, "UseCompositeChannels")) ? 1 : 0;
    }
    m_allMethods = m_allOpacity = m_allTransparency = m_allColorations = 0;

    ApplyDialogLook(m_dialog, {17, 18, 19, 20, 21, 31, 32, 33, 34, 35, 46, 47, 48, 49, 50, 51}, 25,
                    kDialogSeparatorColor);
    // The channel title's rule starts where its text ends.
    if (wxControl* title = Item(24))
        if (wxControl* rule = Item(25))
            FitItemToTextAndAlignNext(title, rule);
    for (const int32_t title : {36, 53, 57})
        if (wxControl* item = Item(title))
            FitItemToText(item);
    // The pane passes into m_panes, which owns it from then on. Null is skipped, which covers the
    // ok and cancel pointers that start as null further down.
    const auto add = [this](ItemPane* pane) {
        if (pane)
            m_panes.emplace_back(pane);
    };
    for (const int32_t id :
         {kShow, kHideOthers, kAllMethods, kAllOpacity, kAllTransparency, kLock, kAllColorations, kRelative})
        if (wxControl* item = Item(id))
            add(new CheckBoxPane(item, 0, nullptr));
    if (wxControl* method = Item(kMethod)) {
        add(new PopupPane(method, 0, nullptr));
        // Entry i stands for method i + 1. LoadChannel subtracts the 1 to select an entry, and the
        // kMethod case adds it to the chosen one.
        for (int32_t i = 0; i < 6; ++i)
            InsertPopupEntryFromResource(method, kMethodStrings + i, i, nullptr, 0);
    }
    for (const int32_t id : {kOpacitySlider, kTransparencySlider})
        if (wxControl* item = Item(id)) {
            add(new SliderPane(item, nullptr));
            sADMItem.SetMinIntValue(item, 0);
            sADMItem.SetMaxIntValue(item, 100);
        }
    for (const int32_t id : {kOpacityText, kTransparencyText})
        if (wxControl* item = Item(id)) {
            sADMItem.SetMinIntValue(item, 0);
            sADMItem.SetMaxIntValue(item, 100);
        }
    if (wxControl* repeat = Item(kRepeat)) {
        add(new PopupPane(repeat, 0, nullptr));
        for (int32_t i = 0; i < 3; ++i)
            InsertPopupEntryFromResource(repeat, kRepeatStrings + i, i, nullptr, 0);
    }
    for (const int32_t id : {kOriginH, kOriginV})
        if (wxControl* item = Item(id))
            sADMItem.SetPrecision(item, 2);
    for (const int32_t id : {kOriginHUnit, kOriginVUnit})
        if (wxControl* item = Item(id)) {
            add(new PopupPane(item, 0, nullptr));
            FillUnitsPopup(item, 1);
        }
    // The same limits are applied again where the scale is written, in the kScale case.
    if (wxControl* scale = Item(kScale)) {
        sADMItem.SetPrecision(scale, 2);
        sADMItem.SetMinFloatValue(scale, 1.0f);
        sADMItem.SetMaxFloatValue(scale, 1000.0f);
    }
    for (const int32_t id : {kHue, kNext, kPrevious})
        if (wxControl* item = Item(id))
            add(new PushButtonPane(item, nullptr));

    // The two previews draw and track through the dialog.
    m_colorItem = std::make_unique<CLayoutFilterColorItem>(GetGlobalDataController(), nullptr);
    m_textureItem = std::make_unique<CLayoutSharedImageItem>(GetGlobalDataController(), nullptr);
    if (wxControl* chip = Item(kColorPreview)) {
        // The drawing and tracking procedures cast this pointer back to the dialog, so it is set
        // before they are. The timer finds the dialog through the chip's pointer as well.
        sADMItem.SetUserData(chip, this);
        sADMItem.SetDrawProc(chip, &DrawColor);
        sADMItem.SetTrackProc(chip, &TrackColorProc);
        _t_ADMRect local{};
        sADMItem.GetLocalRect(chip, &local);
        InitColorItemLook(*m_colorItem, local);
    }
    if (wxControl* texture = Item(kTexturePreview)) {
        sADMItem.SetUserData(texture, this);
        sADMItem.SetDrawProc(texture, &DrawTexture);
        sADMItem.SetTrackProc(texture, &TrackTextureProc);
    }

    // The groups under the tab bar: their frames hidden, their titles shown by the tabs.
    static constexpr int32_t kFrames[3] = {37, 55, 58}, kTitles[3] = {36, 53, 57};
    static const std::vector<int32_t> kMembers[3] = {
        {31, 32, 33, 34, 35, kColorPreview, kColorName, kColorLibrary, kColorSpace, kColorProfile, kHue},
        {46, 47, 48, 49, 50, 51, kTexturePreview, kTextureFile, kRelative, kRepeat, kOriginH, kOriginHUnit,
         kOriginV, kOriginVUnit, kScale, 52},
        {kComments}};
    TabPaneInfo tabs{};
    ClearTabPaneInfo(tabs);
    // A group's title text is copied to its tab, and the title item is then moved to -30000,
    // outside the dialog. The group keeps only the ids the dialog really has.
    for (int32_t g = 0; g < 3; ++g) {
        m_groups[size_t(g)] = std::make_unique<GroupPane>(this, kFrames[g]);
        for (const int32_t id : kMembers[g])
            if (Item(id))
                m_groups[size_t(g)]->AddItemID(id);
        if (wxControl* title = Item(kTitles[g])) {
            char text[256] = {};
            sADMItem.GetText(title, text, sizeof text);
            std::snprintf(tabs.titles[g], sizeof tabs.titles[g], "%s", text);
            sADMItem.Move(title, -30000, -30000);
        }
        // A borrowed pointer: m_groups goes on owning the group.
        tabs.panes[g] = m_groups[size_t(g)].get();
        tabs.offsets[g] = {4, 4};
        tabs.values[g] = g;
    }
    tabs.count = 3;
    if (wxControl* bar = Item(kTabs)) {
        m_tabs = std::make_unique<TabPane>(bar, false);
        m_tabs->SetTabs(tabs, kColorTab);
        // The resource's wide layout is cut to the tab bar's column.
        _t_ADMRect bounds{}, dialog{};
        sADMItem.GetBoundsRect(bar, &bounds);
        sADMDialog.GetBoundsRect(m_dialog, &dialog);
        // The new width is the bar's right edge plus its left inset plus 6. A bar from 10 to 300
        // gives 316, which leaves 16 on its right. The height stays as it was.
        sADMDialog.Size(m_dialog, bounds.left + bounds.right + 6, dialog.bottom - dialog.top);
    }

    // The popups are filled and the number ranges set by now, so the channel's values can be
    // selected and shown.
    LoadChannel(m_channel);
    UpdateNavigationButtons();

    // A browser view that reads colours gives the instrument up while the dialog is open.
    if (StSpectrometerGetState() == 1 && IsSpectrometerClaimed()) {
        // The claimant is noted before the claim is released, because GiveBackSpectrometer claims
        // the instrument for it again when the dialog closes.
        m_spectrometerOwner = GetSpectrometerClaimant();
        m_spectrometerTaken = 1;
        ReleaseSpectrometerClaim();
    }
    if (StSpectrometerGetState() == 1)
        StartPolling();

    PushButtonPane* ok = nullptr;
    PushButtonPane* cancel = nullptr;
    // Both pointers are filled in by this call and then owned by m_panes.
    SetDialogButtons(m_dialog, ok, cancel);
    add(ok);
    add(cancel);
    static constexpr int32_t kTabOrder[] = {kOpacityText, kTransparencyText, kOriginH, kOriginV, kScale};
    sADMDialog.SetTabOrder(m_dialog, kTabOrder, int32_t(std::size(kTabOrder)));
    // The saved bounds are applied after the width has been cut above, so that the cut does not
    // overwrite them.
    RestoreDialogBounds(m_dialog, kChannelOptionsPositionKey);
    return BaseADMDialog::Init();
}

// --- Showing a channel ------------------------------------------------------------------

int32_t ChannelOptionsDialog::PositionOf(const NColorationItem* channel) const
{
    // A channel that is not in the list gives the list's size, one past the last index. With three
    // channels that is 3, so callers must compare before they index.
    const auto it = std::find(channels.begin(), channels.end(), channel);
    return int32_t(it - channels.begin());
}

bool ChannelOptionsDialog::RelativeOffered() const
{
    NColorations* set = m_coloration ? m_coloration->GetOwner() : nullptr;
    // A relative path needs a texture path to convert and a colorations file whose folder it can
    // start from. If either is missing the box is not offered.
    return m_channel && !Text(m_channel->GetTexture(), "Path").empty() && set &&
           !set->GetFilePath().GetUtf8().empty();
}

int32_t ChannelOptionsDialog::CurrentTab() const
{
    // Without a tab bar the result is -1, which matches no tab, so the comparisons in LoadChannel
    // fail without a special case.
    return m_tabs ? m_tabs->GetCurrentTab() : -1;
}

void ChannelOptionsDialog::ShowTab(int32_t tab)
{
    // Selecting the tab that is already in front is skipped.
    if (m_tabs && m_tabs->GetCurrentTab() != tab)
        m_tabs->SelectTab(tab);
}

void ChannelOptionsDialog::LoadChannel(NColorationItem* channel)
{
    if (!channel)
        return;
    m_channel = channel;
    // The record holds bytes and the dialog works in percent. A key that is missing counts as 0.
    m_opacity = PercentOfByte(IntOf(*channel, "Opacity", 0));
    m_transparency = PercentOfByte(IntOf(*channel, "Transparency", 0));
    m_method = NColorationItem::ParseChannelMethod(Text(*channel, "Method"));
    m_locked = IsYes(Text(*channel, "LockEdit")) ? 1 : 0;
    bool inks = false;
    GetColorationItemColorFloat(m_coloration, *channel, m_color, m_colorMode, m_colorProfile, inks, false);

    NTexture& texture = channel->GetTexture();
    const std::string path = Text(texture, "Path");
    // An empty path counts as not relative, so the first texture chosen for this channel is stored
    // as the dialog returned it.
    m_relative = !path.empty() && NPath(path).IsRelative() ? 1 : 0;
    // The number and the unit come from one text. If 0.012 is read in metres, the value becomes 12
    // and the entry is the one for millimetres, so number and popup still agree.
    const auto origin = [&](const char* key, double& value, int32_t& entry) {
        const std::string text = Text(texture, key);
        const int32_t unit = ParseMeasurementUnit(text);
        value = OriginNumber(text);
        entry = EntryOfUnitCode(unit);
        // Metres have no entry of their own: the value is shown in millimetres.
        if (unit == 2)
            value *= 1000.0;
    };
    origin("OriginH", m_originH, m_originHUnit);
    origin("OriginV", m_originV, m_originVUnit);
    const int32_t repeat = NTexture::ParseTextureRepeatMode(Text(texture, "RepeatMode"));
    // A texture without a scale is shown at 100. The value is set again after a failed read in
    // case the call changed it.
    double scale = 100.0;
    if (!texture.GetDouble("Scale", scale))
        scale = 100.0;

    if (wxControl* name = Item(kChannelName))
        sADMItem.SetText(name, Text(*channel, "ChannelName").c_str());
    if (wxControl* show = Item(kShow))
        sADMItem.SetBooleanValue(show, IsYes(Text(*channel, "Visible")) ? 1 : 0);
    if (wxControl* method = Item(kMethod))
        SelectPopupEntry(method, m_method - 1);
    UpdateOpacityControls();
    SetItemInt(kTransparencyText, m_transparency);
    SetItemInt(kTransparencySlider, m_transparency);
    if (wxControl* lock = Item(kLock))
        sADMItem.SetBooleanValue(lock, m_locked);
    if (wxControl* chip = Item(kColorPreview))
        sADMItem.Invalidate(chip);
    UpdateColorTexts();
    // This block only switches the box off or sets its mark. Switching it on is left to
    // UpdateTextureTexts below.
    if (wxControl* relative = Item(kRelative)) {
        if (RelativeOffered()) {
            sADMItem.SetBooleanValue(relative, m_relative);
        } else {
            sADMItem.Enable(relative, 0);
            sADMItem.SetBooleanValue(relative, 0);
        }
    }
    if (wxControl* popup = Item(kRepeat))
        SelectPopupEntry(popup, repeat);
    SetItemFloat(kOriginH, m_originH);
    SetItemFloat(kOriginV, m_originV);
    if (wxControl* popup = Item(kOriginHUnit))
        SelectPopupEntry(popup, m_originHUnit);
    if (wxControl* popup = Item(kOriginVUnit))
        SelectPopupEntry(popup, m_originVUnit);
    SetItemFloat(kScale, scale);
    if (wxControl* preview = Item(kTexturePreview))
        sADMItem.Invalidate(preview);
    // Must follow the setting of m_relative, which decides the form in which the path is shown.
    UpdateTextureTexts();
    if (wxControl* comments = Item(kComments))
        sADMItem.SetText(comments, Text(*channel, "Comments").c_str());

    // The tab follows the method only between the colour and image tabs. If the comments are in
    // front they stay there, so stepping through channels does not take the user away from them.
    if (m_method >= NColorationItem::kMethodDisable && m_method <= NColorationItem::kMethodCorrosion) {
        if (CurrentTab() == kImageTab)
            ShowTab(kColorTab);
    } else if (m_method == NColorationItem::kMethodTexture && CurrentTab() == kColorTab) {
        ShowTab(kImageTab);
    }
}

void ChannelOptionsDialog::UpdateColorTexts()
{
    if (!m_channel || !m_dialog)
        return;
    SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
    bool inks = false;
    // The members are filled again from the channel here, so callers that changed it need not
    // bring them up to date first.
    GetColorationItemColorFloat(m_coloration, *m_channel, m_color, m_colorMode, m_colorProfile, inks, false);
    const auto info = [&](const char* key) {
        NString value;
        m_channel->GetColorLibData().GetInfo(NString(key), value, nullptr);
        return value.GetUtf8();
    };
    // Either text may be empty on its own, and each has its own replacement: a colour can have a
    // name and still belong to no library.
    const std::string name = info("Name"), library = info("Library");
    if (wxControl* item = Item(kColorName))
        sADMItem.SetText(item, (name.empty() ? GetPluginString(plugin, kNoneText) : name).c_str());
    if (wxControl* item = Item(kColorLibrary))
        SetItemTextEllipsized(item,
                              (library.empty() ? GetPluginString(plugin, kNoLibraryText) : library).c_str());
    // Colours with ink levels have their own texts, and only for modes 0 and 2. A measured Lab
    // colour is mode 3 without levels and gets text 16102. A combination without a text leaves the
    // field blank.
    int32_t space = 0;
    if (inks)
        space = m_colorMode == 0 ? 16235 : m_colorMode == 2 ? 16236 : 0;
    else
        space = m_colorMode == 0 ? 16100 : m_colorMode == 2 ? 16101 : m_colorMode == 3 ? 16102 : 0;
    if (wxControl* item = Item(kColorSpace))
        sADMItem.SetText(item, space != 0 ? GetPluginString(plugin, space).c_str() : "");
    if (wxControl* item = Item(kColorProfile))
        SetItemTextEllipsized(
            item,
            (m_colorProfile.empty() ? GetPluginString(plugin, kWorkingProfileText) : m_colorProfile).c_str());
}

void ChannelOptionsDialog::UpdateOpacityControls()
{
    // Text and slider are set from the same member so that they cannot drift apart. Nothing is
    // written to the channel here.
    SetItemInt(kOpacityText, m_opacity);
    SetItemInt(kOpacitySlider, m_opacity);
}

void ChannelOptionsDialog::UpdateTextureTexts()
{
    if (!m_channel || !m_dialog)
        return;
    std::string path = Text(m_channel->GetTexture(), "Path");
    static constexpr int32_t kControls[] = {kRepeat, kOriginH, kOriginHUnit, kOriginV, kOriginVUnit, kScale};
    // Without an image there is nothing to place or scale, so those controls go off together. They
    // come back on at the end of this method once a path exists.
    if (path.empty()) {
        if (wxControl* item = Item(kTextureFile))
            sADMItem.SetText(item, GetPluginString(sADMDialog.GetPluginRef(m_dialog), kNoneText).c_str());
        for (const int32_t id : kControls)
            if (wxControl* item = Item(id))
                sADMItem.Enable(item, 0);
        if (wxControl* item = Item(kRelative))
            sADMItem.Enable(item, 0);
        return;
    }
    NColorations* set = m_coloration ? m_coloration->GetOwner() : nullptr;
    if (wxControl* item = Item(kRelative))
        sADMItem.Enable(item, set && !set->GetFilePath().GetUtf8().empty() ? 1 : 0);
    // Only the text on show is converted; the path stored in the texture stays as it is. Without a
    // set the path is shown as stored.
    if (set) {
        NString shown(path, NString::kEncodingUTF8);
        if (m_relative)
            set->MakeRelativePath(shown);
        else
            set->MakeAbsolutePath(shown);
        path = shown.GetUtf8();
    }
    if (wxControl* item = Item(kTextureFile))
        SetItemTextEllipsized(item, path.c_str());
    for (const int32_t id : kControls)
        if (wxControl* item = Item(id))
            sADMItem.Enable(item, 1);
}

void ChannelOptionsDialog::UpdateNavigationButtons()
{
    // With three channels, position 0 allows only Next, 1 allows both and 2 only Previous. A
    // channel outside the list allows neither.
    const int32_t i = PositionOf(m_channel);
    const int32_t count = int32_t(channels.size());
    const bool found = i < count;
    const bool previous = found && i >= 1, next = found && i < count - 1;
    wxControl* previousItem = Item(kPrevious);
    wxControl* nextItem = Item(kNext);
    // Read before the buttons are changed, because only a button going off now is a reason to move
    // the focus to OK.
    const bool wasPrevious = previousItem && sADMItem.IsEnabled(previousItem);
    const bool wasNext = nextItem && sADMItem.IsEnabled(nextItem);
    if (previousItem)
        sADMItem.Enable(previousItem, previous ? 1 : 0);
    if (nextItem)
        sADMItem.Enable(nextItem, next ? 1 : 0);
    // The focus never stays on a button that went off.
    if ((wasNext && !next) || (wasPrevious && !previous))
        if (wxControl* ok = Item(kOk))
            sADMItem.Activate(ok, 1);
}

void ChannelOptionsDialog::BroadcastCurrentChannel()
{
    // The first message goes out before the position is known to listeners. LoadChannel must
    // already have made the new channel current, since the position is taken from m_channel.
    BroadcastMessage(kChannelChanging, nullptr);
    int32_t position = PositionOf(m_channel);
    // The position is a local variable, so a listener has to copy the number and must not keep the
    // pointer.
    BroadcastMessage(kChannelChanged, &position);
}

void ChannelOptionsDialog::NextChannel()
{
    const int32_t i = PositionOf(m_channel);
    // This stops at the last channel and also for one outside the list, whose position equals the
    // list's size.
    if (i + 1 >= int32_t(channels.size()))
        return;
    // The new channel is loaded first, because the broadcast and the buttons both work from
    // m_channel.
    LoadChannel(channels[size_t(i + 1)]);
    BroadcastCurrentChannel();
    UpdateNavigationButtons();
}

void ChannelOptionsDialog::PreviousChannel()
{
    const int32_t i = PositionOf(m_channel);
    if (i < 1 || i > int32_t(channels.size()))
        return;
    LoadChannel(channels[size_t(i - 1)]);
    BroadcastCurrentChannel();
    UpdateNavigationButtons();
}

void ChannelOptionsDialog::RestoreColoration()
{
    // No listener is told here; callers broadcast after this, so that listeners read the restored
    // values.
    if (m_coloration && m_snapshot)
        m_coloration->CopyFrom(*m_snapshot);
}

void ChannelOptionsDialog::BroadcastColorationChanged()
{
    BroadcastMessage(kColorationChanged, m_coloration);
}

// --- Editing ------------------------------------------------------------------------------

void ChannelOptionsDialog::WriteWithAll(const char* key, int32_t value, uint8_t all, AllRule rule)
{
    if (!m_coloration || !m_channel)
        return;
    // A method is stored by its name and the other keys as integers, so the key decides how the
    // value is written.
    const bool method = std::strcmp(key, "Method") == 0;
    const auto write = [&](NColorationItem& item) {
        if (method)
            SetText(item, key, NColorationItem::ChannelMethodName(value));
        else
            item.SetInt(key, value);
    };
    if (rule == AllRule::kTurnOff) {
        // Back to what each channel held when the dialog opened, then the current one
        // keeps the dialog's value.
        if (m_snapshot) {
            // Channels are matched by their position, not by name, so both lists have to be in the
            // same order as when the dialog opened. The loop ends with the shorter list.
            auto from = m_snapshot->ItemsBegin();
            for (auto it = m_coloration->ItemsBegin();
                 it != m_coloration->ItemsEnd() && from != m_snapshot->ItemsEnd(); ++it, ++from) {
                NString stored;
                // A key that was absent when the dialog opened is removed again rather than given
                // a default, so the record matches its earlier state.
                if ((*from)->GetString(key, stored))
                    (*it)->SetString(key, stored);
                else
                    (*it)->RemoveKey(key);
            }
        }
        write(*m_channel);
        return;
    }
    // Switching the box on writes to every channel at once. A later edit with kWrite goes to all
    // of them only while the box is still on.
    if (rule == AllRule::kTurnOn || all) {
        for (auto it = m_coloration->ItemsBegin(); it != m_coloration->ItemsEnd(); ++it)
            write(**it);
        return;
    }
    write(*m_channel);
}

void ChannelOptionsDialog::WriteOriginText(bool horizontal)
{
    if (!m_channel)
        return;
    // Value and unit are written as one text, so changing either means writing both. The entry is
    // turned into a unit code first: entry 3 is written with code 0.
    const double value = horizontal ? m_originH : m_originV;
    const int32_t entry = horizontal ? m_originHUnit : m_originVUnit;
    SetText(m_channel->GetTexture(), horizontal ? "OriginH" : "OriginV",
            OriginText(value, UnitCodeOfEntry(entry)));
}

void ChannelOptionsDialog::SetChannelColor(const float components[4], int16_t mode,
                                           const std::string& profileName, const InkLevelTable* levels,
                                           bool hasLevels)
{
    if (!m_channel || !m_coloration)
        return;
    // A colour equal to the channel's own ends here, so the opacity stays and nothing is
    // broadcast.
    if (!ApplyChannelColor(*m_coloration, *m_channel, components, mode, profileName, levels, hasLevels))
        return;
    // The colour as given, with the profile the channel now names.
    float stored[4] = {};
    bool inks = false;
    GetColorationItemColorFloat(m_coloration, *m_channel, stored, m_colorMode, m_colorProfile, inks, false);
    std::copy(components, components + 4, m_color);
    m_colorMode = mode;
    UpdateColorTexts();
    m_opacity = 100;
    UpdateOpacityControls();
    // The opacity goes through WriteWithAll, so with the box for all channels on, a new colour
    // brings every channel to 255, the byte for 100 percent.
    WriteWithAll("Opacity", 255, m_allOpacity, AllRule::kWrite);
    BroadcastColorationChanged();
}

// --- Items ----------------------------------------------------------------------------------

void ChannelOptionsDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    // A notifier without an item gives id 0, which the comparisons below take as no slider.
    const int32_t id = item ? sADMItem.GetID(item) : 0;
    try {
        if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
            FocusItemSelected(m_dialog, kOpacityText);
        } else if (notifiers.IsNotifierType(notifier, kADMIntermediateChangedNotifier)) {
            // A slider being dragged shows its value; nothing is written yet.
            const int32_t partner = id == kOpacitySlider        ? kOpacityText
                                    : id == kTransparencySlider ? kTransparencyText
                                                                : 0;
            // While a slider is dragged only its text field follows. The value is written when the
            // user-changed notice arrives.
            if (wxControl* text = partner ? Item(partner) : nullptr) {
                sADMItem.SetIntValue(text, sADMItem.GetIntValue(item));
                sADMItem.SelectAll(text);
            }
        } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier) && item) {
            UserChanged(id, item);
        }
    } catch (...) {
        tvrk::TellCurrentFailure("ChannelOptionsDialog::Notify");
        // A handler that failed leaves nothing half-done: the coloration as it was opened,
        // and the dialog closed as cancelled (the instrument goes back on the way out).
        RestoreColoration();
        // Sent after the restore and before the dialog ends, so that listeners redraw from the old
        // state.
        BroadcastColorationChanged();
        sADMDialog.EndModal(m_dialog, kCancel, 1);
    }
    // The base class gets the notifier in every case, even after a failure that ended the dialog.
    BaseADMDialog::Notify(notifier);
}

void ChannelOptionsDialog::UserChanged(int32_t id, wxControl* item)
{
    const auto checked = [item] { return uint8_t(sADMItem.GetBooleanValue(item) ? 1 : 0); };
    switch (id) {
    case kOk:
        // The lock goes out to channels of the same name in all colorations of the set. This waits
        // for OK because the snapshot holds only the edited coloration, and Cancel could not undo
        // it in the others.
        if (m_allColorations && m_coloration && m_coloration->GetOwner() && m_channel) {
            const std::string name = Text(*m_channel, "ChannelName");
            NColorations* set = m_coloration->GetOwner();
            for (auto c = set->ColorationsBegin(); c != set->ColorationsEnd(); ++c)
                for (auto it = (*c)->ItemsBegin(); it != (*c)->ItemsEnd(); ++it)
                    if (Text(**it, "ChannelName") == name)
                        SetText(**it, "LockEdit", m_locked ? "Y" : "N");
        }
        sADMDialog.EndModal(m_dialog, kOk, 0);
        return;
    case kCancel:
        // The restore comes first, since listeners read the coloration as soon as they hear the
        // message.
        RestoreColoration();
        BroadcastColorationChanged();
        sADMDialog.EndModal(m_dialog, kCancel, 1);
        return;
    case kHue:
        if (m_hueRunner) {
            m_hueRunner(*this);
        } else if (m_coloration) {
            ColorationHSLDialog hsl;
            hsl.coloration = m_coloration;
            hsl.singleItem = m_channel;
            // The HSL dialog's changes arrive in ListenToMessage, which passes them on to this
            // dialog's own listeners while the HSL dialog is open.
            hsl.AddListener(this);
            hsl.Modal(sADMDialog.GetPluginRef(m_dialog), nullptr, kHSLDialogID, 0, 0, m_dialog);
        }
        // Run after either way of changing the hue, because the channel's colour may differ now
        // even if no message was received.
        UpdateColorTexts();
        if (wxControl* chip = Item(kColorPreview))
            sADMItem.Invalidate(chip);
        return;
    case kShow:
        if (m_channel)
            SetText(*m_channel, "Visible", checked() ? "Y" : "N");
        BroadcastColorationChanged();
        return;
    case kHideOthers:
        // Clearing the box makes all the other channels visible, including any that were hidden
        // before it was set. The current channel keeps its own state.
        if (m_coloration)
            for (auto it = m_coloration->ItemsBegin(); it != m_coloration->ItemsEnd(); ++it)
                if (it->get() != m_channel)
                    SetText(**it, "Visible", checked() ? "N" : "Y");
        BroadcastColorationChanged();
        return;
    case kMethod: {
        const int32_t entry = ChosenPopupEntry(item);
        // A negative entry means that nothing was chosen, and the method stays.
        if (entry < 0)
            return;
        m_method = entry + 1;
        WriteWithAll("Method", m_method, m_allMethods, AllRule::kWrite);
        // Colour methods bring up the colour tab and the texture method the image tab. Other
        // methods leave the tab in front.
        if (m_method <= NColorationItem::kMethodCorrosion)
            ShowTab(kColorTab);
        else if (m_method == NColorationItem::kMethodTexture)
            ShowTab(kImageTab);
        BroadcastColorationChanged();
        return;
    }
    case kAllMethods:
        m_allMethods = checked();
        // The rule follows the box. On gives each channel the current method; off gives each one
        // back what it had at the opening, except the current channel, which keeps the method
        // shown.
        WriteWithAll("Method", m_method, m_allMethods, m_allMethods ? AllRule::kTurnOn : AllRule::kTurnOff);
        BroadcastColorationChanged();
        return;
    case kOpacitySlider:
    case kOpacityText:
    case kTransparencySlider:
    case kTransparencyText: {
        const bool opacity = id == kOpacitySlider || id == kOpacityText;
        const int32_t value = std::clamp(sADMItem.GetIntValue(item), 0, 100);
        const int32_t slider = opacity ? kOpacitySlider : kTransparencySlider;
        const int32_t text = opacity ? kOpacityText : kTransparencyText;
        // The partner control is set before the comparison below, so slider and text agree even
        // when nothing has to be written.
        SetItemInt(id == slider ? text : slider, value);
        // The value shown again (the edit committing as it loses the focus) changes
        // nothing: a stored 100 would otherwise come back as 39 % and be written as 99.
        int32_t& stored = opacity ? m_opacity : m_transparency;
        if (value == stored)
            return;
        stored = value;
        WriteWithAll(opacity ? "Opacity" : "Transparency", PercentToByte(value),
                     opacity ? m_allOpacity : m_allTransparency, AllRule::kWrite);
        // The chip is drawn with the channel's opacity taken in, so it has to be redrawn after
        // this edit.
        if (wxControl* chip = Item(kColorPreview))
            sADMItem.Invalidate(chip);
        BroadcastColorationChanged();
        return;
    }
    case kAllOpacity:
    case kAllTransparency: {
        const bool opacity = id == kAllOpacity;
        // A reference, so that the one line below sets the flag of whichever box was clicked.
        uint8_t& all = opacity ? m_allOpacity : m_allTransparency;
        all = checked();
        WriteWithAll(opacity ? "Opacity" : "Transparency",
                     PercentToByte(opacity ? m_opacity : m_transparency), all,
                     all ? AllRule::kTurnOn : AllRule::kTurnOff);
        BroadcastColorationChanged();
        return;
    }
    case kLock:
        m_locked = checked();
        if (m_channel)
            SetText(*m_channel, "LockEdit", m_locked ? "Y" : "N");
        BroadcastColorationChanged();
        return;
    case kAllColorations:
        m_allColorations = checked();
        return;
    case kRepeat: {
        const int32_t entry = ChosenPopupEntry(item);
        // Nothing is written without a chosen entry, but the broadcast below still goes out.
        if (m_channel && entry >= 0)
            SetText(m_channel->GetTexture(), "RepeatMode", NTexture::FormatTextureRepeatMode(entry));
        BroadcastColorationChanged();
        return;
    }
    case kOriginH:
    case kOriginV: {
        const bool horizontal = id == kOriginH;
        (horizontal ? m_originH : m_originV) = sADMItem.GetFloatValue(item);
        // The unit shown in the popup is written along with the new number.
        WriteOriginText(horizontal);
        BroadcastColorationChanged();
        return;
    }
    // The write clamps on its own, apart from the limits set on the control: 0.2 is stored as 1
    // and 5000 as 1000.
    case kScale:
        if (m_channel)
            m_channel->GetTexture().SetDouble("Scale", std::clamp(double(HeldFloatValue(item)), 1.0, 1000.0));
        BroadcastColorationChanged();
        return;
    case kOriginHUnit:
    case kOriginVUnit: {
        const bool horizontal = id == kOriginHUnit;
        const int32_t entry = ChosenPopupEntry(item);
        if (entry < 0)
            return;
        int32_t& unit = horizontal ? m_originHUnit : m_originVUnit;
        double& value = horizontal ? m_originH : m_originV;
        // The number is converted so that the origin keeps its place. A length in repeats depends
        // on the repeat's size, so the horizontal origin uses its width and the vertical one its
        // height, and pixels need the resolution.
        value = ConvertUnitValue(value, m_resolution, horizontal ? m_repeatWidth : m_repeatHeight,
                                 LengthUnitOfEntry(unit), LengthUnitOfEntry(entry));
        // Changed only after the conversion, which needs the old unit. The texture's text is
        // written with the new unit at the next change of the number field, through
        // WriteOriginText.
        unit = entry;
        SetItemFloat(horizontal ? kOriginH : kOriginV, value);
        FocusItemSelected(m_dialog, horizontal ? kOriginH : kOriginV);
        return;
    }
    case kRelative: {
        // Here the stored path itself is converted, in either direction. The member is set first
        // because UpdateTextureTexts reads it to choose the form on show.
        m_relative = checked();
        NColorations* set = m_coloration ? m_coloration->GetOwner() : nullptr;
        if (set && m_channel) {
            NString path;
            m_channel->GetTexture().GetString("Path", path);
            if (m_relative)
                set->MakeRelativePath(path);
            else
                set->MakeAbsolutePath(path);
            m_channel->GetTexture().SetString("Path", path);
        }
        UpdateTextureTexts();
        return;
    }
    case kComments:
        if (m_channel) {
            // One byte more than the limit, for the terminator. The text is then cut by bytes once
            // more before it is stored.
            char text[kCommentBytes + 1] = {};
            sADMItem.GetText(item, text, sizeof text);
            const std::string typed(text);
            SetText(*m_channel, "Comments", typed.substr(0, tvrk::base::Utf::Utf8Cut(typed, kCommentBytes)));
        }
        return;
    case kNext:
        NextChannel();
        return;
    case kPrevious:
        PreviousChannel();
        return;
    default:
        return;
    }
}

void ChannelOptionsDialog::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kColorationChanged) {
        // The HSL dialog changed the coloration: the opener hears it through us.
        listening = false;
        // The message passed on has the same number as the one being handled, so listening is off
        // while it goes out. Otherwise the dialog could answer its own broadcast.
        BroadcastMessage(kColorationChanged, parameter);
        listening = true;
        UpdateColorTexts();
    } else if (message == kColorPicked && parameter) {
        // A live colour from an open picker goes the same way as the final one, so the channel,
        // the texts and the listeners follow while the user is still choosing.
        ColorRequest picked;
        if (!ChannelColorFromSpec(*static_cast<const ColorSpec*>(parameter), picked))
            return;
        SetChannelColor(picked.components, picked.mode, picked.profileName,
                        picked.hasLevels ? &picked.levels : nullptr, picked.hasLevels != 0);
        UpdateColorTexts();
    } else {
        return;
    }
    if (wxControl* chip = Item(kColorPreview))
        sADMItem.Invalidate(chip);
}

// --- The colour chip -----------------------------------------------------------------------

int16_t ChannelOptionsDialog::PickColor(ColorRequest& request)
{
    // The dialog passes itself as listener, and the picker's live colours come back through
    // ListenToMessage before this call returns.
    return m_picker ? m_picker(request) : PickChannelColorRequest(request, this);
}

int16_t ChannelOptionsDialog::MeasureColor(bool withTracker, ColorRequest& request)
{
    // A poll tick, which has no tracker, may measure at once. A click on the chip passes false for
    // that.
    return MeasureChannelColor(m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr, !withTracker, request);
}

int32_t ChannelOptionsDialog::TrackColor(bool withTracker, int32_t modifiers)
{
    // The byte is shared by the whole process, so a click or a poll tick that arrives while a
    // colour is being chosen ends here, even if it comes from another dialog.
    if (gColorTracking || !m_channel)
        return 1;
    const BusyGuard busy(gColorTracking);
    // Copied before the context below converts the gradient and before the method is changed, so a
    // cancelled choice can undo both.
    NColorationItem copy(*m_channel);
    ColorRequest request;
    // The colour as the coloration shows it, with what the pickers show and proof it by.
    const ChannelColorContext context(m_coloration, *m_channel, m_snapshot.get(), request);
    const int32_t method = NColorationItem::ParseChannelMethod(Text(*m_channel, "Method"));
    // A disabled or texture channel would not show the new colour, so its method becomes multiply
    // before the picker opens. While the box for all methods is on, the common method is kept.
    if (!m_allMethods &&
        (method == NColorationItem::kMethodDisable || method == NColorationItem::kMethodTexture)) {
        SetText(*m_channel, "Method", NColorationItem::ChannelMethodName(NColorationItem::kMethodMultiply));
        if (wxControl* popup = Item(kMethod))
            SelectPopupEntry(popup, NColorationItem::kMethodMultiply - 1);
    }
    // The picker opens for a click without Alt and whenever the instrument is not ready. A click
    // with Alt, which arrives as a negative number, and a poll tick both measure when it is ready.
    const bool dialog = (withTracker && modifiers >= 0) || StSpectrometerGetState() != 1;
    int16_t result = 0;
    {
        // The dialog comes back on, whatever way the colour is asked for.
        struct Enabled
        {
            wxDialog* dialog;
            ~Enabled()
            {
                if (dialog)
                    sADMDialog.Enable(dialog, 1);
            }
        } enabled{m_dialog};
        if (dialog) {
            // The timer is stopped while the picker is open, so no tick can start a measurement
            // for the same channel. It starts again only if the instrument is still ready.
            StopPolling();
            if (m_dialog)
                sADMDialog.Enable(m_dialog, 0);
            result = PickColor(request);
            if (StSpectrometerGetState() == 1)
                StartPolling();
        } else {
            result = MeasureColor(withTracker, request);
        }
    }
    if (result != 0) {
        // This takes back everything at once: the converted gradient, the method set above and the
        // live colours that reached the channel.
        m_channel->CopyFrom(copy);
        // Live colours may have set the member to 100, so it is read again from the restored
        // channel before the controls are filled.
        m_opacity = PercentOfByte(IntOf(*m_channel, "Opacity", 0));
        UpdateColorTexts();
        UpdateOpacityControls();
        BroadcastColorationChanged();
        m_method = NColorationItem::ParseChannelMethod(Text(*m_channel, "Method"));
        if (wxControl* popup = Item(kMethod))
            SelectPopupEntry(popup, m_method - 1);
    } else {
        SetChannelColor(request.components, request.mode, request.profileName, &request.levels,
                        request.hasLevels != 0);
        // After a measurement the dialog moves on, so a row of readings fills one channel after
        // another. At the last channel NextChannel does nothing.
        if (!dialog)
            NextChannel();
    }
    if (wxControl* chip = Item(kColorPreview))
        sADMItem.Invalidate(chip);
    return 1;
}

// --- The texture preview -----------------------------------------------------------------

bool ChannelOptionsDialog::TextureImageAccepted(const std::string& path) const
{
    CPIFileSharedList* files = GetSharedFileList();
    // Without the shared list or a path there is nothing to open, and the image counts as refused.
    if (!files || path.empty())
        return false;
    // The image as the shared-file reader gets it: held for the question, then let go.
    CPILayerFileSharedReader reader(files, nullptr, nullptr);
    bool accepted = false;
    try {
        if (reader.SetFilePath(NPath(path, NString::kEncodingUTF8)) == 0)
            if (const ChannelSelection* selection = reader.GetOutputSelection()) {
                // Mode n is accepted when bit n of kTextureImageModes is set. The range test comes
                // first and keeps the shift between 0 and 31.
                const int32_t mode = selection->mode;
                accepted = mode >= 0 && mode < 32 && ((kTextureImageModes >> mode) & 1u) != 0;
            }
    } catch (...) {
        tvrk::TellCurrentFailure("ChannelOptionsDialog::TextureImageAccepted");
        accepted = false;
    }
    // The catch block does not return, so the reader lets go of the file after a failure too.
    reader.SetFilePath(NPath());
    return accepted;
}

int32_t ChannelOptionsDialog::TrackTexture()
{
    // One texture choice at a time in the whole process; a second click returns without opening
    // another file dialog.
    if (gTextureTracking || !m_channel)
        return 1;
    const BusyGuard busy(gTextureTracking);
    std::string path;
    const int16_t chosen = m_imageChooser ? m_imageChooser(path) : ChooseImageFile(m_dialog, path);
    // Nothing has been written at this point, so a cancelled dialog needs no undo.
    if (chosen != 0)
        return 1;
    // The image is tested before the path is stored, so a refused file leaves the old texture and
    // the method in place.
    if (!TextureImageAccepted(path)) {
        if (m_message)
            m_message(kRefusedTextureText);
        else
            ShowMessageAlertResource(sADMDialog.GetPluginRef(m_dialog), kRefusedTextureText, m_dialog);
        return 1;
    }
    const std::string stored = m_coloration ? TexturePathToStore(*m_coloration, path, m_relative != 0) : path;
    m_channel->GetTexture().SetString("Path", NString(stored, NString::kEncodingUTF8));
    // With a common method for all channels on, choosing an image must not give this channel a
    // method of its own.
    if (!m_allMethods) {
        m_method = NColorationItem::kMethodTexture;
        SetText(*m_channel, "Method", NColorationItem::ChannelMethodName(m_method));
        if (wxControl* popup = Item(kMethod))
            SelectPopupEntry(popup, m_method - 1);
    }
    UpdateTextureTexts();
    BroadcastColorationChanged();
    if (wxControl* preview = Item(kTexturePreview))
        sADMItem.Invalidate(preview);
    return 1;
}

// --- Polling --------------------------------------------------------------------------------

void ChannelOptionsDialog::StartPolling()
{
    // The timer pointer also says whether polling is on, so a second call does not start it twice.
    if (m_timer || !m_dialog)
        return;
    StSpectrometerStartPolling();
    m_timer = sADMDialog.CreateTimer(m_dialog, kPollInterval, 0, &TimerProc, nullptr, 0);
}

void ChannelOptionsDialog::StopPolling()
{
    if (!m_timer)
        return;
    // Without a dialog there is no timer to abort, but the pointer is still cleared and the
    // instrument's polling ended, to match the start.
    if (m_dialog)
        sADMDialog.AbortTimer(m_dialog, m_timer);
    m_timer = nullptr;
    StSpectrometerStopPolling();
}

void ChannelOptionsDialog::PollTick()
{
    // Two separate locks: PollBusy holds off the ticks of every dialog, while m_timerBusy stops a
    // tick that arrives while this dialog is still handling the one before.
    if (PollBusy() || m_timerBusy)
        return;
    const BusyGuard busy(m_timerBusy);
    // Most ticks can end here, as only a positive answer from the instrument leads to a
    // measurement.
    if (!StSpectrometerPoll())
        return;
    try {
        // The -1 stands for no click. TrackColor looks at the modifiers only when it is called
        // with a tracker.
        TrackColor(false, -1);
    } catch (...) {
        tvrk::TellCurrentFailure("ChannelOptionsDialog::PollTick");
        // Polling ends after a failure; otherwise the same failure could be reported again at each
        // tick.
        StopPolling();
    }
}

int ChannelOptionsDialog::TimerProc(wxDialog* dialog, wxTimer*)
{
    wxControl* chip = dialog ? sADMDialog.GetItem(dialog, kColorPreview) : nullptr;
    // The timer callback is given no object of its own, so it finds the dialog through the chip's
    // user data. Once OnDestroy has set that to null, a late tick does nothing.
    if (auto* self = chip ? static_cast<ChannelOptionsDialog*>(sADMItem.GetUserData(chip)) : nullptr)
        self->PollTick();
    return 1;
}

// --- Drawing and tracking procedures ------------------------------------------------------

ChannelOptionsDialog* ChannelOptionsDialog::ClickedDialog(wxControl* item, jovADMTracker* tracker,
                                                          int32_t& modifiers)
{
    jovADMTrackerSuite trackers;
    // Any other action gives null, and the calling procedure then does nothing.
    if (!tracker || !trackers.TestAction(tracker, ADMAction(-2)))
        return nullptr;
    const uint32_t held = trackers.GetModifiers(tracker);
    for (const int32_t ignored : kIgnoredModifiers)
        if (held & uint32_t(ignored))
            return nullptr;
    // The tracker is let go before the caller opens a picker or a file dialog, since those run for
    // as long as the user likes.
    trackers.Abort(tracker);
    sADMItem.DefaultTrack(item, tracker);
    // The low byte is read as a signed number: 0x80, the Alt bit, becomes -128, while 0x01 stays
    // 1. TrackColor therefore needs only the sign to tell whether Alt was held.
    modifiers = int32_t(int8_t(held & 0xFF));
    return static_cast<ChannelOptionsDialog*>(sADMItem.GetUserData(item));
}

void ChannelOptionsDialog::DrawColor(wxControl* item, NDrawer* drawer)
{
    sADMItem.DefaultDraw(item, drawer);
    auto* self = static_cast<ChannelOptionsDialog*>(sADMItem.GetUserData(item));
    // The procedure can be called with no dialog behind the item, as after OnDestroy, and then
    // leaves just the default drawing.
    if (!self || !self->m_channel || !self->m_colorItem)
        return;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    // Set again at each draw, so the chip follows the item's current size.
    SetColorItemGeometry(*self->m_colorItem, local);
    float color[4] = {};
    int16_t mode = 0;
    std::string profile;
    bool inks = false;
    // The chip passes true as the last argument to see the colour with its opacity. The editing
    // code passes false, because it needs the full colour.
    GetColorationItemColorFloat(self->m_coloration, *self->m_channel, color, mode, profile, inks, true);
    if (self->m_coloration) {
        // Shown and proofed as the coloration's preview shows it (the item copies the values).
        const ColorationChipSettings settings(*self->m_coloration);
        self->m_colorItem->SetColor(color, mode, profile.c_str(), &settings.conversion, &settings.proof);
    } else {
        self->m_colorItem->SetColor(color, mode, profile.c_str(), nullptr, nullptr);
    }
    // Drawn into a buffer kept in the dialog and then put on the item.
    DrawColorItemOffscreen(self->m_colorOffscreen, *self->m_colorItem, local, drawer);
}

int ChannelOptionsDialog::TrackColorProc(wxControl* item, jovADMTracker* tracker)
{
    int32_t modifiers = 0;
    if (auto* self = ClickedDialog(item, tracker, modifiers))
        self->TrackColor(true, modifiers);
    return 1;
}

void ChannelOptionsDialog::DrawTexture(wxControl* item, NDrawer* drawer)
{
    sADMItem.DefaultDraw(item, drawer);
    auto* self = static_cast<ChannelOptionsDialog*>(sADMItem.GetUserData(item));
    if (!self || !self->m_channel)
        return;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    NString path;
    self->m_channel->GetTexture().GetString("Path", path);
    // The image needs a full path to be found. Only this local copy is converted, so a relative
    // path stays relative in the texture.
    if (!path.GetUtf8().empty() && self->m_coloration && self->m_coloration->GetOwner())
        self->m_coloration->GetOwner()->MakeAbsolutePath(path);
    jovADMDrawerSuite5 drawers;
    if (path.GetUtf8().empty() || !self->m_textureItem) {
        // The panel colours may be read only while this object is held, so it has to exist before
        // GetPanelColor is called.
        const GlobalsADMItem globals;
        drawers.SetRGBColor(drawer, GetPanelColor(11));
        drawers.DrawRect(drawer, &local, 1.0f, 0);
        const std::string text = GetPluginString(sADMItem.GetPluginRef(item), kEmptyTextureText);
        drawers.DrawTextCentered(drawer, text.c_str(), &local);
        return;
    }
    CLayoutSharedImageItem& image = *self->m_textureItem;
    // The frame starts at 0 because the image is drawn into an offscreen of the same size. Each
    // number is passed as text, so a preview 120 wide sends "120" with length 3.
    for (const auto& [key, value] : {std::pair<const char*, int32_t>{"TOP=", 0},
                                     {"LEFT=", 0},
                                     {"WIDTH=", local.right - local.left},
                                     {"HEIGHT=", local.bottom - local.top}}) {
        const std::string text = std::to_string(value);
        image.SetAttribute(key, text.c_str(), int32_t(text.size()), 0);
    }
    image.SetImagePath(path.GetUtf8().c_str());
    NOffscreen* offscreen =
        self->m_textureOffscreen.GetOffscreen(local.right - local.left, local.bottom - local.top, 72.0f);
    // If no offscreen is available, the item keeps its default drawing.
    if (!offscreen)
        return;
    NDrawer* canvas = offscreen->GetDrawer();
    canvas->Erase();
    image.Draw(canvas, 1.0);
    // The canvas is given back before the finished picture is copied to the item.
    offscreen->ReleaseDrawer(canvas);
    self->m_textureOffscreen.Draw(drawer, 0, 0, nullptr);
}

int ChannelOptionsDialog::TrackTextureProc(wxControl* item, jovADMTracker* tracker)
{
    int32_t modifiers = 0;
    // The modifiers have to be received but have no effect on a texture click.
    if (auto* self = ClickedDialog(item, tracker, modifiers))
        self->TrackTexture();
    return 1;
}

// --- Closing --------------------------------------------------------------------------------

void ChannelOptionsDialog::GiveBackSpectrometer()
{
    if (!m_spectrometerTaken)
        return;
    // Cleared first, so that the destructor's call after OnDestroy does not claim the instrument a
    // second time.
    m_spectrometerTaken = 0;
    ClaimSpectrometer(m_spectrometerOwner);
    m_spectrometerOwner = nullptr;
}

void ChannelOptionsDialog::OnDestroy()
{
    // Polling stops and the instrument goes back while the dialog still exists, because stopping
    // the timer needs it.
    StopPolling();
    GiveBackSpectrometer();
    if (m_dialog) {
        SaveDialogBounds(m_dialog, kChannelOptionsPositionKey);
        // A late draw or tick finds no dialog behind the previews.
        for (const int32_t id : {kColorPreview, kTexturePreview})
            if (wxControl* item = Item(id))
                sADMItem.SetUserData(item, nullptr);
    }
    // The panes and preview items go only after the user data has been cleared, so no draw call
    // can reach freed objects.
    DeletePanes();
    m_colorItem.reset();
    m_textureItem.reset();
    // From here on RestoreColoration has nothing to copy back and leaves the coloration as it is.
    m_snapshot.reset();
}
