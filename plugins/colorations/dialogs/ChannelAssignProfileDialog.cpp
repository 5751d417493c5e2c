/*
 * Resolves, channel by channel, the colour profiles of a coloration and lets the user change each
 * choice. The constructor copies the coloration before anything is altered; Init then records and
 * applies the starting choices and builds the controls, the row list and the preview. A row
 * message sets the selected index and mode, which later edits depend on, and Notify passes an edit
 * to the selected channel or to the whole coloration. An edit puts the channel back from the copy
 * before changing it, so choices never pile up. The caller's coloration is edited in place and
 * must outlive the dialog.
 */
#include "plugins/colorations/dialogs/ChannelAssignProfileDialog.h"

#include "framework/cms/CStProfileList.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/base/NDateTimeStamp.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/ColorationViewContainerPane.h"
#include "plugins/colorations/dialogs/InksetProfilePopup.h"

#include <wx/dialog.h>

namespace {

constexpr int32_t kTextKind = 19;
// Counted in bytes, not characters. A recorded profile name may therefore be shorter than the real
// one, so profiles are looked up and set with the full name and the record serves as information
// about the choice.
constexpr size_t kValueBytes = 255;
constexpr int32_t kNameFont = 5;
constexpr int32_t kTextureMethod = 6;
constexpr const char* kSRGBName = "Generic sRGB Profile";
// The two name keys also appear as FIELD names in RowLayoutText. Change a key and its field
// together, or the row asks for a value that is no longer recorded.
constexpr const char* kOldName = "__USR_CLR_ITM_OldProfileName";
constexpr const char* kNewName = "__USR_CLR_ITM_NewProfileName";
constexpr const char* kMethod = "__USR_CLR_ITM_NewProfileMethod";
constexpr const char* kDate = "__USR_CLR_ITM_ProfileChangeDate";

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

// An absent key and a present but empty value both give an empty string, so callers can test for
// empty alone.
std::string Value(const NColorBaseXML& record, const char* key)
{
    NString text;
    return record.GetString(key, text) ? Utf8(text) : std::string();
}

// Names come from documents and files: kept within the record's field, cut between
// characters.
void Record(NColorationItem& channel, const char* key, const std::string& value)
{
    const std::string kept = value.substr(0, tvrk::base::Utf::Utf8Cut(value, kValueBytes));
    channel.GetColorLibData().SetInfo(NString(key), NString(kept, NString::kEncodingUTF8), kTextKind);
}

// Reads the channel's information record, where Record writes, while Value reads the entries of
// the XML record itself. The kind is fetched only because the call wants a place for it.
std::string Recorded(NColorationItem& channel, const char* key)
{
    NString value;
    int32_t kind = 0;
    return channel.GetColorLibData().GetInfo(NString(key), value, &kind) ? Utf8(value) : std::string();
}

bool IsTexture(const NColorationItem& channel)
{
    return NColorationItem::ParseChannelMethod(Value(channel, "Method")) == kTextureMethod;
}

// Only the mode and the profile name are wanted here; the colour bytes and the ink flag are
// discarded. Callers take an empty name to mean that the channel has no profile of its own and put
// the working profile's text in its place.
void ModeAndProfile(NColoration& coloration, NColorationItem& channel, int16_t& mode, std::string& name)
{
    uint8_t color[4] = {};
    bool usesInks = false;
    GetColorationItemColorBytes(&coloration, channel, color, mode, name, usesInks, false);
}

// Conversion replaces the whole gradient, colour values included, whereas an assignment keeps the
// gradient and changes just the profile attached to it.
void ToSRGB(NColorationItem& channel)
{
    channel.SetGradient(channel.CopySRGBGradient(true));
}

} // namespace

// Positions are in the 340 wide row: the chip spans 2 to 22, the old name 26 to 176 and the new
// name 180 to 330. Widening one name field means moving the other or widening the body.
const std::string& ChannelAssignProfileDialog::RowLayoutText()
{
    static const std::string text =
        "<TITLE\tSTRING=\"Channel\">"
        "<BODY\tWIDTH=\"340\"\tHEIGHT=\"24\"\t"
        "<FILTERCOLOR\tNAME=\"Color\"\tTOP=\"2\"\tLEFT=\"2\"\tWIDTH=\"20\"\tHEIGHT=\"20\"\t>"
        "<FIELD\tNAME=\"__USR_CLR_ITM_OldProfileName\"\tTOP=\"6\"\tLEFT=\"26\"\tWIDTH=\"150\"\tHEIGHT="
        "\"11\"\t"
        "FONT_NAME=\"Geneva\"\tFONT_SIZE=\"9\"\t>"
        "<FIELD\tNAME=\"__USR_CLR_ITM_NewProfileName\"\tTOP=\"6\"\tLEFT=\"180\"\tWIDTH=\"150\"\tHEIGHT="
        "\"11\"\t"
        "FONT_NAME=\"Geneva\"\tFONT_SIZE=\"9\"\t>>";
    return text;
}

// The snapshot has to be taken here: Init already rewrites channels whose profile is not
// installed, and a copy made after that would hold the converted colours instead of the originals.
ChannelAssignProfileDialog::ChannelAssignProfileDialog(NColoration& coloration, const std::string& message)
    : CListener(GetGlobalDataController()), m_coloration(coloration),
      m_snapshot(std::make_unique<NColoration>(coloration)), m_message(message)
{
}

ChannelAssignProfileDialog::~ChannelAssignProfileDialog() = default;

int32_t ChannelAssignProfileDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                                          int32_t options, wxDialog* parent)
{
    // Stored before the base class opens the dialog, because Init passes it on for the working
    // profile texts and the plug-in strings.
    m_plugin = plugin;
    return BaseADMDialog::Modal(plugin, name, dialogID, style, options, parent);
}

// Gives null for an index out of range. That includes -1, the value of "nothing selected", so the
// edit methods can be called without a selection and simply return.
NColorationItem* ChannelAssignProfileDialog::Channel(int32_t index) const
{
    return index >= 0 && size_t(index) < m_coloration.GetItemCount() ? m_coloration.GetItemAt(index)
                                                                     : nullptr;
}

// Pairs the snapshot with the live coloration by index alone, which holds only while the channels
// keep their order and number.
NColorationItem* ChannelAssignProfileDialog::Original(int32_t index) const
{
    return index >= 0 && size_t(index) < m_snapshot->GetItemCount() ? m_snapshot->GetItemAt(index) : nullptr;
}

std::string ChannelAssignProfileDialog::DefaultProfileText(int16_t mode) const
{
    // Zeroed first, so the result is an empty string if the call writes nothing.
    char text[256] = {};
    GetWorkingProfileEntryText(m_plugin, mode, text, sizeof text);
    return text;
}

// The snapshot dates from before Init recorded the old names, so the name is worked out again from
// the restored channel and written after the copy. Doing this before CopyFrom would read the
// profile of the previous choice.
void ChannelAssignProfileDialog::Restore(NColorationItem& channel, const NColorationItem& original)
{
    channel.CopyFrom(original);
    int16_t mode = 0;
    std::string name;
    ModeAndProfile(m_coloration, channel, mode, name);
    Record(channel, kOldName, name.empty() ? DefaultProfileText(mode) : name);
}

void ChannelAssignProfileDialog::AssignChannel(int32_t index)
{
    NColorationItem* channel = Channel(index);
    NColorationItem* original = Original(index);
    // Tested before Restore, so a channel of another mode is left entirely as it is, not even
    // reset. With "All channels" this limits the assignment to channels for which the popup's
    // profiles are meant.
    if (!channel || !original || SpaceToColorMode(original->GetGradient().GetSpace()) != m_selectedMode)
        return;
    Restore(*channel, *original);
    wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile);
    // A missing popup counts as entry 0 and so gives the working profile.
    const int32_t entry = popup ? ChosenPopupEntry(popup) : 0;
    // Entry 0 stands for the working profile: no profile of the channel's own.
    const std::string chosen = entry > 0 ? PopupEntryTextAt(popup, entry) : std::string();
    if (chosen.empty())
        channel->GetGradient().ResetProfile();
    else
        channel->GetGradient().SetProfileFromName(NString(chosen, NString::kEncodingUTF8));
    Record(*channel, "Library", "");
    // The record names the working profile even though the channel itself then carries none, so
    // the row does not show an empty new name.
    Record(*channel, kNewName, chosen.empty() ? DefaultProfileText(int16_t(m_selectedMode)) : chosen);
    Record(*channel, kMethod, "Assign");
}

// Unlike an assignment this has no mode test, since the target is sRGB whatever the channel's own
// mode is.
void ChannelAssignProfileDialog::ConvertChannel(int32_t index)
{
    NColorationItem* channel = Channel(index);
    NColorationItem* original = Original(index);
    if (!channel || !original)
        return;
    Restore(*channel, *original);
    ToSRGB(*channel);
    Record(*channel, "Library", "");
    Record(*channel, kNewName, kSRGBName);
    Record(*channel, kMethod, "Convert");
}

// Brings the controls in line with a channel. It runs when the row selection changes and again
// after an edit, when the popup and the radio buttons must follow what was just recorded.
void ChannelAssignProfileDialog::SelectChannel(int32_t index)
{
    NColorationItem* channel = Channel(index);
    const bool usable = channel && !IsTexture(*channel);
    for (const int32_t id :
         {int32_t(kProfile), int32_t(kAssign), int32_t(kConvert), int32_t(kTarget), int32_t(kAllChannels)})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Enable(item, usable ? 1 : 0);
    // No channel, or a texture channel: the controls are now disabled and the popup keeps its
    // former entries, so the mode is cleared to match no selection.
    if (!usable) {
        m_selectedMode = -1;
        return;
    }
    NString name;
    channel->GetGradient().GetPromisedProfile().GetName(name);
    m_selectedMode = SpaceToColorMode(channel->GetGradient().GetSpace());
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile))
        FillInksetOrProfilePopup(popup, m_plugin, m_selectedMode, name);
    // The radio buttons follow the recorded method, not the last click. With neither word recorded
    // they stay as they were.
    const std::string method = Recorded(*channel, kMethod);
    if (method == "Assign" || method == "Convert") {
        if (wxControl* radio = sADMDialog.GetItem(m_dialog, kAssign))
            sADMItem.SetBooleanValue(radio, method == "Assign" ? 1 : 0);
        if (wxControl* radio = sADMDialog.GetItem(m_dialog, kConvert))
            sADMItem.SetBooleanValue(radio, method == "Convert" ? 1 : 0);
    }
}

// Works without a dialog. For example, a channel naming profile X that is not installed ends with
// old name X, new name "Generic sRGB Profile" and method "Convert"; if X is installed, both names
// are X and the method is "Assign".
void StartChannelProfileChoices(NColoration& coloration, SPPlugin* plugin)
{
    const auto defaultText = [plugin](int16_t mode) {
        char text[256] = {};
        GetWorkingProfileEntryText(plugin, mode, text, sizeof text);
        return std::string(text);
    };
    // Taken once before the loop, so the channels of one run carry the same date.
    const std::string date = FormatCurrentDateTime("%w, %e %b %Y %H:%M:%S %Z", 0);
    for (size_t n = 0; n < coloration.GetItemCount(); ++n) {
        NColorationItem* channel = coloration.GetItemAt(int32_t(n));
        if (!channel)
            continue;
        int16_t mode = 0;
        std::string name;
        // Must come before any conversion: afterwards the channel would report its sRGB profile
        // and the old name would be lost.
        ModeAndProfile(coloration, *channel, mode, name);
        Record(*channel, kOldName, name.empty() ? defaultText(mode) : name);
        TProfileEntry entry;
        if (name.empty()) {
            Record(*channel, kNewName, defaultText(mode));
            Record(*channel, kMethod, "Assign");
        } else if (FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, true, kProfileListAll)) {
            Record(*channel, kNewName, name);
            Record(*channel, kMethod, "Assign");
        } else {
            // The only one of the three cases that changes colours; the other two just write
            // records.
            ToSRGB(*channel);
            Record(*channel, "Library", "");
            Record(*channel, kNewName, kSRGBName);
            Record(*channel, kMethod, "Convert");
        }
        Record(*channel, kDate, date);
    }
}

int32_t ChannelAssignProfileDialog::Init()
{
    const GlobalsADMItem globals;
    // Runs before the preview, the profile texts and the list are set up, so they start from the
    // resolved coloration.
    StartChannelProfileChoices(m_coloration, m_plugin);
    m_allChannels = false;

    ApplyDialogLook(m_dialog, {kSpaceLabel, kProfileLabel}, kTitleLine, kDialogSeparatorColor);
    if (wxControl* line = sADMDialog.GetItem(m_dialog, kButtonsLine))
        StyleSeparatorLine(line);
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTitle))
        FitItemToTextAndAlignNext(title, sADMDialog.GetItem(m_dialog, kTitleLine));
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kMessage))
        sADMItem.SetText(text, m_message.c_str());
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kName)) {
        sADMItem.SetFont(name, ADMFont(kNameFont));
        SetItemTextEllipsized(name, Value(m_coloration, "Name").c_str());
    }
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile)) {
        m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
        m_panes.back()->Init();
        // The channel controls start disabled; SelectChannel enables them once a usable row is
        // selected.
        sADMItem.Enable(popup, 0);
    }
    for (const int32_t id : {int32_t(kAssign), int32_t(kConvert)})
        if (wxControl* radio = sADMDialog.GetItem(m_dialog, id)) {
            m_panes.push_back(std::make_unique<RadioButtonPane>(radio, 0, nullptr));
            sADMItem.Enable(radio, 0);
        }
    if (preview)
        m_preview.Make(m_dialog, kPreview, *preview, m_coloration);

    int16_t mode = 0;
    std::string profileName;
    GetColorationProfileMode(m_coloration, mode, profileName);
    std::string space, current;
    // With a named ink setting, its name is shown where the profile name would stand. Modes not
    // listed in either branch leave the colour space text empty.
    if (m_coloration.GetInkSetting().HasName()) {
        if (mode == 0 || mode == 2)
            space = GetPluginString(m_plugin, mode == 0 ? 16235 : 16236);
        current = Value(m_coloration.GetInkSetting(), "Name");
        if (current.empty())
            current = GetPluginString(m_plugin, 16040);
    } else {
        if (mode == 0 || mode == 2 || mode == 3)
            space = GetPluginString(m_plugin, mode == 0 ? 16100 : mode == 2 ? 16101 : 16102);
        current = profileName.empty() ? DefaultProfileText(mode) : profileName;
    }
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kSpace))
        sADMItem.SetText(text, space.c_str());
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kCurrent))
        SetItemTextEllipsized(text, current.c_str());

    if (wxControl* item = sADMDialog.GetItem(m_dialog, kChannels)) {
        CMemoryController* controller = GetGlobalDataController();
        m_rowLayout = std::make_unique<CLayout>(controller, nullptr);
        // If the layout does not parse there is no list and no row to select, so m_list stays null
        // and later uses have to test it.
        if (m_rowLayout->ParseTemplate(RowLayoutText(), nullptr) == 0) {
            m_marked = std::make_unique<NColorationCommonMarked>(controller, nullptr);
            m_filler = std::make_unique<CLayoutFillFromNColoration>();
            m_list = std::make_unique<ColorationViewContainerPane>(item, controller, m_marked.get(),
                                                                   m_rowLayout.get(), m_filler.get(),
                                                                   std::array<int32_t, 5>{0, 0, 0, 0, 0});
            m_list->SetSingleSelection(true);
            // Reordering rows would break the match by index between the coloration and its
            // snapshot, and Restore would then copy the wrong channel.
            m_list->SetReorderAllowed(false);
            m_list->SetCellDropAllowed(false);
            m_list->SetContainerDropAllowed(false);
            m_list->Init();
            m_list->ShowColoration(&m_coloration);
            m_list->AddListener(this);
            if (wxControl* bar = sADMDialog.GetItem(m_dialog, kChannelsBar)) {
                m_scrollBar = std::make_unique<ScrollBarVPane>(bar, nullptr);
                // Connected both ways: the list hears the bar being moved, and the bar hears
                // changes of the list.
                m_scrollBar->AddListener(m_list.get());
                m_list->AddListener(m_scrollBar.get());
            }
        }
    }
    m_selected = -1;
    m_selectedMode = -1;

    if (wxControl* text = sADMDialog.GetItem(m_dialog, kTarget)) {
        sADMItem.SetText(text, kSRGBName);
        sADMItem.Enable(text, 0);
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kAllChannels)) {
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, 0, nullptr));
        sADMItem.SetBooleanValue(box, 0);
        sADMItem.Enable(box, 0);
    }
    sADMDialog.SetDefaultItemID(m_dialog, kOk);
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kOk))
        m_panes.push_back(std::make_unique<PushButtonPane>(ok, nullptr));
    CenterDialogOnWorkspace(m_dialog);
    SetPanelBackground(m_dialog);
    m_preview.Refresh();
    return BaseADMDialog::Init();
}

void ChannelAssignProfileDialog::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kRowSelected) {
        // The parameter points to the row index; it is read at once and the pointer is not kept.
        // Null counts as no selection.
        m_selected = parameter ? *static_cast<const int32_t*>(parameter) : -1;
        SelectChannel(m_selected);
    } else if (message == kRowsCleared) {
        m_selected = -1;
        SelectChannel(m_selected);
    }
}

// Calls through a member pointer, so an override of the virtual AssignChannel or ConvertChannel is
// the one that runs. The selected channel goes first and is skipped in the loop, so it is not
// processed twice.
void ChannelAssignProfileDialog::ForEachChannel(void (ChannelAssignProfileDialog::*apply)(int32_t))
{
    (this->*apply)(m_selected);
    if (!m_allChannels)
        return;
    for (int32_t index = 0; size_t(index) < m_coloration.GetItemCount(); ++index)
        if (index != m_selected)
            (this->*apply)(index);
}

// The edits write straight into the coloration, so the list has to be told to redraw its names and
// the preview to render again.
void ChannelAssignProfileDialog::Changed()
{
    if (m_list)
        sADMItem.Invalidate(m_list->GetItem());
    m_preview.Refresh();
}

void ChannelAssignProfileDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier))
        FocusItemSelected(m_dialog, kFocusHolder);
    wxControl* item = notifiers.GetItem(notifier);
    if (item != nullptr && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOk:
            sADMDialog.EndModal(m_dialog, kOk, 0);
            break;
        case kAssign:
        // Choosing a profile acts as pressing Assign, even if the channel was set to convert.
        // SelectChannel must follow the edits, not precede them: it refills the popup from which
        // AssignChannel reads the chosen entry.
        case kProfile:
            ForEachChannel(&ChannelAssignProfileDialog::AssignChannel);
            SelectChannel(m_selected);
            Changed();
            break;
        case kConvert:
            ForEachChannel(&ChannelAssignProfileDialog::ConvertChannel);
            SelectChannel(m_selected);
            Changed();
            break;
        case kAllChannels: {
            // Ticking the box applies the selected channel's recorded method to the others at
            // once. Say channels 0 and 1 were CMYK, channel 2 RGB, and 0 is selected with
            // "Assign": 0 and 1 take the popup's entry, while 2 fails the mode test and stays.
            // Clearing the box undoes nothing.
            m_allChannels = sADMItem.GetBooleanValue(item) != 0;
            NColorationItem* channel = Channel(m_selected);
            if (!m_allChannels || !channel || IsTexture(*channel))
                break;
            const std::string method = Recorded(*channel, kMethod);
            for (int32_t index = 0; size_t(index) < m_coloration.GetItemCount(); ++index) {
                if (method == "Assign")
                    AssignChannel(index);
                else if (method == "Convert")
                    ConvertChannel(index);
            }
            Changed();
            break;
        }
        default:
            break;
        }
    }
    // The base class receives the notification in each case, also after EndModal, so the cases
    // above leave the switch with break rather than return.
    BaseADMDialog::Notify(notifier);
}

// The list was given plain pointers to the layout, the marked coloration and the filler, and it
// exchanges messages with the scroll bar. Hence the bar goes first, then the list, and only then
// what the list refers to.
void ChannelAssignProfileDialog::OnDestroy()
{
    m_panes.clear();
    m_scrollBar.reset();
    m_list.reset();
    m_rowLayout.reset();
    m_marked.reset();
    m_filler.reset();
    m_preview.Release();
}
