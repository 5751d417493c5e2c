/*
 * Lets a colour be set as a recipe of inks: typed levels go through the ink scheme and come back
 * as the mixed colour that the swatch, the listeners and the caller see. The constructor brings
 * the opening colour into the settings' profile and builds the scheme; Init then makes the rows,
 * and OnDestroy takes them down. A typed level travels from Notify through ValueToLevel into the
 * caller's table, then on to ComputeColor, the mixed swatch and BroadcastColor. The bytes in that
 * table are the state behind the fields, so a change of units alters how they are shown, not the
 * recipe.
 */
#include "framework/panes/ColorInkDialog.h"

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorDrawing.h"
#include "framework/cms/CurrentPort.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PickerPreferenceKeys.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/cmm/jovCMM.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <wx/dialog.h>

namespace {

constexpr int32_t kMixedSwatchItem = 4;
constexpr int32_t kInitialSwatchItem = 5;
constexpr int32_t kEditTemplateItem = 6;
constexpr int32_t kNameTemplateItem = 7;
constexpr int32_t kUnitTemplateItem = 8;
constexpr int32_t kRowsPerColumn = 12;
constexpr int32_t kRowStep = 23;
constexpr int32_t kColumnStep = 90;

// A profile name of at most 256 bytes, else the empty name.
void CopyProfileName(char (&to)[257], const char* from)
{
    // The buffer is cleared before the source is read, so the source must not lie inside it. A
    // name of 256 bytes still fits, as the last byte is left for the terminator.
    std::memset(to, 0, sizeof to);
    if (from && std::strlen(from) <= 256)
        std::strcpy(to, from);
}

int32_t Scaled(double length, float scale)
{
    // Rounds halves away from zero: a row step of 23 at scale 1.5 is 34.5 and becomes 35.
    return static_cast<int32_t>(std::lround(length * scale));
}

_t_ADMRect Bounds(wxControl* item)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(item, &r);
    return r;
}

ColorInkDialog* DialogOf(wxControl* item)
{
    return static_cast<ColorInkDialog*>(sADMItem.GetCustomData(item));
}

} // namespace

float ColorInkDialog::LevelToShown(uint8_t level, bool percent)
{
    // Level 128 in percent is 50.196, which the field shows as 50.20; ShownToLevel turns that into
    // 128.01 and so back into 128.
    return percent ? static_cast<float>(level * 100.0 / 255.0) : static_cast<float>(level);
}

uint8_t ColorInkDialog::ShownToLevel(float value, bool percent)
{
    // 50 percent is 127.5 and rounds to 128, while a raw 127.9 is cut to 127.
    const double level = percent ? std::round(value * 255.0 / 100.0) : std::trunc(static_cast<double>(value));
    // Written as a negated test because a comparison with NaN is false; NaN would otherwise reach
    // the cast below, where its result is undefined.
    if (!(level > 0.0)) // NaN too
        return 0;
    // Held to 255 before the cast, since converting a larger double to a byte is undefined: 120
    // percent gives 306 and ends as 255.
    return static_cast<uint8_t>(std::min(level, 255.0));
}

ColorInkDialog::ColorInkDialog(const uint8_t color[4], const int16_t* space, const char* profileName,
                               CListener* listener, CProfileInfo* colorSettings,
                               CProofingInfo* proofingSettings, const InkSchemeTable* inkTable,
                               InkLevelTable* inkLevels, bool showPickerButton, bool computeNow)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_inkTable(inkTable),
      m_inkLevels(inkLevels), m_colorSettings(colorSettings), m_proofingSettings(proofingSettings),
      m_showPicker(showPickerButton)
{
    // The row count indexes the fixed member arrays, so it must not pass kMaxRows. Without an ink
    // table it stays 0 and no rows are made.
    if (m_inkTable)
        m_rows = std::clamp<int32_t>(m_inkTable->count, 0, kMaxRows);
    // The caller's table is edited in place, so the opening levels are kept here for
    // RestoreInitial.
    if (m_inkLevels)
        m_initialLevels = *m_inkLevels;
    std::memcpy(m_color, color, 4);
    m_space = space ? *space : 0;
    // With colour settings the opening colour is moved into their space and profile, and m_color,
    // m_space and m_profileName change together. Without them the colour keeps the caller's space
    // and profile name.
    if (m_colorSettings) {
        NString name;
        m_colorSettings->GetName(name);
        CopyProfileName(m_profileName, name.GetUtf8().c_str());
        const int16_t target = m_colorSettings->GetColorSpace();
        char source[257];
        CopyProfileName(source, profileName);
        ConvertColor8(m_color, m_space, target, source, m_profileName);
        m_space = target;
    } else {
        CopyProfileName(m_profileName, profileName);
    }
    // Taken after the conversion, so the initial swatch and RestoreInitial work with the converted
    // bytes and with the space and profile that belong to them.
    std::memcpy(m_initialColor, m_color, 4);
    m_initialSpace = m_space;
    std::memcpy(m_initialProfile, m_profileName, sizeof m_profileName);
    // The listener is added before the computeNow step below, so it also receives that first
    // broadcast.
    if (listener)
        AddListener(listener);

    // The scheme mixes into the colour's profile when the profile list knows it.
    jovCMMProfile profile = nullptr;
    TProfileEntry entry;
    if (m_profileName[0] && FindProfileInfo(NString(m_profileName), entry, false, kProfileListAll))
        profile = jovCMM_LoadProfileFromFile(entry.m_path.c_str());
    // Without an ink table the scheme is built from a zeroed one. The count is the clamped row
    // count, so the scheme and the rows agree on the number of inks.
    InkSchemeTable table{};
    if (m_inkTable)
        table = *m_inkTable;
    table.count = static_cast<int16_t>(m_rows);
    m_inkScheme = std::make_unique<NInkScheme>(table, profile);
    // The profile is open just long enough to build the scheme and is closed here, but only if it
    // was loaded.
    if (profile)
        jovCMM_CloseProfile(&profile);

    if (computeNow) {
        // Virtual calls made from a constructor run this class's versions, so an override of
        // ComputeColor or GetColorSpec in a derived class has no effect here. Nothing is
        // invalidated, as Init has not run yet.
        ComputeColor(false);
        ColorSpec spec;
        GetColorSpec(spec);
        // The flag is down while the message goes out and is then set to true, whatever it was
        // before.
        listening = false;
        BroadcastMessage(kPaneColorChosen, &spec);
        listening = true;
    }
}

ColorInkDialog::~ColorInkDialog() = default;

void ColorInkDialog::ListenToMessage(int32_t, void*) {}

float ColorInkDialog::LevelToValue(uint8_t level)
{
    return LevelToShown(level, m_percent);
}

uint8_t ColorInkDialog::ValueToLevel(float value)
{
    return ShownToLevel(value, m_percent);
}

void ColorInkDialog::ComputeColor(bool invalidate)
{
    // Without a level table there is nothing to mix and the colour stays as it was. The profile
    // name is not touched in either case, because the scheme was built with that profile when the
    // list knew it.
    if (m_inkLevels) {
        const NInkLevels levels(*m_inkLevels);
        NColor mixed;
        m_inkScheme->MixInkLevels(mixed, &levels, 0);
        m_space = static_cast<int16_t>(SpaceToColorMode(mixed.GetSpace()));
        // For space 2 the mix is inverted before its bytes are read, so m_color holds the inverted
        // form that the rest of the dialog uses.
        if (m_space == 2)
            mixed.Invert();
        mixed.GetBytes(4, m_color);
    }
    if (invalidate && m_dialog)
        sADMDialog.Invalidate(m_dialog);
}

void ColorInkDialog::UpdateFields()
{
    if (!m_dialog || !m_inkLevels)
        return;
    // The level table may hold fewer inks than there are rows. The rows past its count show 0, and
    // Notify ignores what is typed in them.
    const int32_t rows = std::min<int32_t>(m_rows, std::clamp<int32_t>(m_inkLevels->count, 0, kMaxRows));
    for (int32_t k = 0; k < m_rows; ++k) {
        if (wxControl* edit = m_levelEdits[k]) {
            // The limits are set before the value: on a change from percent to raw, a level of 255
            // would lie outside the old maximum of 100.
            sADMItem.SetMinFloatValue(edit, 0.0f);
            sADMItem.SetMaxFloatValue(edit, m_percent ? 100.0f : 255.0f);
            sADMItem.SetPrecision(edit, m_percent ? 2 : 0);
            sADMItem.SetFloatValue(edit, LevelToValue(k < rows ? m_inkLevels->levels[k] : 0));
        }
        if (wxControl* unit = m_unitLabels[k])
            SetItemTextUTF8(unit, m_unitTexts[m_percent ? 0 : 1]);
    }
}

bool ColorInkDialog::ConvertColor8(uint8_t color[4], int16_t sourceSpace, int16_t targetSpace,
                                   const char* sourceProfile, const char* targetProfile)
{
    // The colour is converted in place. The arguments hold the name pointers as given, so both
    // strings must live until the conversion returns.
    ColorConversionArgs args(sourceSpace, targetSpace);
    args.m_sourceProfile = sourceProfile;
    args.m_destinationProfile = targetProfile;
    return StConvertColor8(color, args);
}

void ColorInkDialog::InvalidateNewSwatch()
{
    if (wxControl* swatch = m_dialog ? sADMDialog.GetItem(m_dialog, kMixedSwatchItem) : nullptr) {
        sADMItem.Update(swatch, false);
        sADMItem.Invalidate(swatch);
    }
}

void ColorInkDialog::GetColorSpec(ColorSpec& spec)
{
    spec = ColorSpec{};
    spec.kind = kColorSpecBytesWithInks;
    // This points at the dialog's own bytes, so the spec follows later mixes and must not outlive
    // the dialog. The ink levels below are copied instead.
    spec.data = m_color;
    spec.space = m_space;
    const int32_t words[2] = {-1, 15};
    std::memcpy(spec.reserved, words, sizeof words);
    // The length comes from the target field, which therefore must not be larger than the 257
    // bytes of m_profileName.
    std::memcpy(spec.profileName, m_profileName, sizeof spec.profileName);
    spec.inkLevelsValid = m_inkLevels != nullptr;
    if (m_inkLevels)
        spec.inkLevels = *m_inkLevels;
}

int32_t ColorInkDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    const float s = GetPanelScaleX();
    // If the preference can't be read, m_percent keeps its default of true.
    uint8_t percent = 1;
    if (PrefGetBoolean(kInkPickerUnitsKey, &percent))
        m_percent = percent != 0;
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, 2);
    int32_t items = 0;
    for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
         item = sADMDialog.GetNextItem(m_dialog, item)) {
        ColorPanelItem(item);
        ++items;
    }
    // Counted before any row exists, so the new IDs follow the resource's items. With 8 items the
    // base is 9: the first ink gets 9, 10 and 11 for name, edit and unit, the second 12, 13 and
    // 14. Notify reverses this rule.
    m_rowBase = items + 1;

    // The templates give the first row's places and are hidden.
    wxControl* nameTemplate = sADMDialog.GetItem(m_dialog, kNameTemplateItem);
    wxControl* editTemplate = sADMDialog.GetItem(m_dialog, kEditTemplateItem);
    wxControl* unitTemplate = sADMDialog.GetItem(m_dialog, kUnitTemplateItem);
    // Each template is placed from the right edge of the one before it, so the moves must run in
    // this order.
    sADMItem.Move(nameTemplate, Scaled(15, s), Scaled(27, s));
    const std::string suffix = GetItemTextUTF8(nameTemplate);
    // The copy stops one byte short and the member starts zeroed, so the suffix is terminated even
    // when it is cut.
    std::strncpy(m_suffix, suffix.c_str(), sizeof m_suffix - 1);
    sADMItem.Move(editTemplate, Bounds(nameTemplate).right + Scaled(8, s), Scaled(25, s));
    sADMItem.Move(unitTemplate, Bounds(editTemplate).right + Scaled(4, s), Scaled(27, s));
    for (wxControl* t : {nameTemplate, editTemplate, unitTemplate})
        sADMItem.Show(t, 0);

    _t_ADMRect name = Bounds(nameTemplate);
    _t_ADMRect edit = Bounds(editTemplate);
    const int32_t rowStep = Scaled(kRowStep, s);
    const int32_t columnStep = Scaled(kColumnStep, s);
    const int32_t firstNameTop = name.top;
    const int32_t firstEditTop = edit.top;
    int32_t extraWidth = 0;
    int32_t rowInColumn = 0;
    int32_t fullestColumn = 0;
    // Rows fill a column downwards and wrap after 12. With 13 inks at scale 1 the last one starts
    // a second column 90 to the right at the first row's height; extraWidth is then 90 and
    // fullestColumn stays 12.
    for (int32_t k = 0; k < m_rows; ++k) {
        const int32_t id = m_rowBase + 3 * k;
        const _t_ADMRect nameRect{name.left, name.top, name.left + Scaled(19, s), name.top + Scaled(19, s)};
        m_nameLabels[k] =
            sADMDialog.CreateItem(m_dialog, id, "ADM Text Static Type", &nameRect, nullptr, nullptr, 0);
        const _t_ADMRect editRect{edit.left, edit.top, edit.left + Scaled(35, s), edit.top + Scaled(19, s)};
        m_levelEdits[k] =
            sADMDialog.CreateItem(m_dialog, id + 1, "ADM Text Edit Type", &editRect, nullptr, nullptr, 0);
        const _t_ADMRect unitRect{editRect.right + Scaled(5, s), editRect.top + Scaled(2, s),
                                  editRect.right + Scaled(5, s) +
                                      (Bounds(unitTemplate).right - Bounds(unitTemplate).left),
                                  editRect.top + Scaled(2, s) + Scaled(19, s)};
        m_unitLabels[k] =
            sADMDialog.CreateItem(m_dialog, id + 2, "ADM Text Static Type", &unitRect, nullptr, nullptr, 0);
        if (wxControl* label = m_nameLabels[k]) {
            ColorPanelItem(label);
            m_namePanes[k] = new StaticTextPane(label, ADMFont(2), ADMJustify(2), false, nullptr);
            // The fifth byte stays zero, so a short name that uses all four bytes is still
            // terminated.
            char shortName[5] = {};
            std::memcpy(shortName, m_inkTable->shortNames[k], 4);
            SetItemTextUTF8(label, std::string(shortName) + m_suffix);
        }
        if (wxControl* level = m_levelEdits[k]) {
            sADMItem.SetUnits(level, ADMUnits(0));
            jovADMItemSuite::SetFont(level, ADMFont(2));
            // Only the level edits are collected, so the tab order runs from ink to ink, down each
            // column in turn.
            m_tabOrder.push_back(id + 1);
        }
        if (wxControl* unit = m_unitLabels[k]) {
            ColorPanelItem(unit);
            // The pane draws the label; a click on it toggles the units.
            m_unitPanes[k] = new StaticTextPane(unit, ADMFont(2), ADMJustify(0), false, nullptr);
            SetItemTextUTF8(unit, m_unitTexts[0]);
            // ToggleUnits finds its dialog through this pointer and changes no units without it.
            sADMItem.SetCustomData(unit, this);
            sADMItem.Enable(unit, 1);
            sADMItem.SetTrackProc(unit, &ColorInkDialog::ToggleUnits);
        }
        ++rowInColumn;
        fullestColumn = std::max(fullestColumn, rowInColumn);
        name.top += rowStep;
        edit.top += rowStep;
        if ((k + 1) % kRowsPerColumn == 0) {
            name.left += columnStep;
            edit.left += columnStep;
            name.top = firstNameTop;
            edit.top = firstEditTop;
            rowInColumn = 0;
            extraWidth += columnStep;
        }
    }
    // Four rows need no extra height. A column of 12 adds 8 row steps, which is 184 at scale 1.
    const int32_t extraHeight = std::max(fullestColumn - 4, 0) * rowStep;

    wxControl* mixed = sADMDialog.GetItem(m_dialog, kMixedSwatchItem);
    wxControl* initial = sADMDialog.GetItem(m_dialog, kInitialSwatchItem);
    const int32_t swatchW = Scaled(85, s);
    const int32_t swatchH = Scaled(50, s);
    // The swatches go to the right of the ink columns, the initial one under the mixed one with an
    // overlap of 2. At scale 1 with no extra column the mixed swatch spans 25 to 75 from the top
    // and the initial one 73 to 123.
    const _t_ADMRect mixedRect{extraWidth + Scaled(120, s), Scaled(25, s),
                               extraWidth + Scaled(120, s) + swatchW, Scaled(25, s) + swatchH};
    sADMItem.SetBoundsRect(mixed, &mixedRect);
    const _t_ADMRect initialRect{mixedRect.left, mixedRect.bottom - Scaled(2, s), mixedRect.right,
                                 mixedRect.bottom - Scaled(2, s) + swatchH};
    sADMItem.SetBoundsRect(initial, &initialRect);
    const int32_t buttonW = Scaled(80, s);
    const int32_t buttonH = Scaled(22, s);
    // Items 1 to 3 are stacked beside the swatches. At scale 1 their tops are 25, 49 and 73, and a
    // height of 22 leaves a gap of 2.
    _t_ADMRect button{initialRect.right + Scaled(10, s), Scaled(25, s),
                      initialRect.right + Scaled(10, s) + buttonW, Scaled(25, s) + buttonH};
    for (int32_t id = 1; id <= 3; ++id) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetBoundsRect(item, &button);
        button.top += Scaled(24, s);
        button.bottom += Scaled(24, s);
    }
    sADMItem.Show(sADMDialog.GetItem(m_dialog, kPicker), m_showPicker ? 1 : 0);
    for (wxControl* swatch : {mixed, initial})
        sADMItem.SetCustomData(swatch, this);
    sADMItem.SetDrawProc(mixed, &ColorInkDialog::DrawNewSwatch);
    sADMItem.SetTrackProc(mixed, &ColorInkDialog::TrackNewSwatch);
    sADMItem.SetDrawProc(initial, &ColorInkDialog::DrawInitialSwatch);
    sADMItem.SetTrackProc(initial, &ColorInkDialog::TrackInitialSwatch);

    // Both calls need the finished rows and the unit read above: UpdateFields walks the edits and
    // labels made in the loop and replaces the percent sign if raw levels are shown.
    ComputeColor(true);
    UpdateFields();
    _t_ADMRect local{};
    sADMDialog.GetLocalRect(m_dialog, &local);
    // Grows the resource's own size by what the additional columns and rows take up.
    sADMDialog.Size(m_dialog, local.right - local.left + extraWidth, local.bottom - local.top + extraHeight);
    sADMDialog.SetDefaultItemID(m_dialog, kOk);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    for (int32_t id = 1; id <= 3; ++id)
        m_buttons[id - 1] = new PushButtonPane(sADMDialog.GetItem(m_dialog, id), nullptr);
    if (!m_tabOrder.empty())
        sADMDialog.SetTabOrder(m_dialog, m_tabOrder.data(), static_cast<int32_t>(m_tabOrder.size()));
    RestoreDialogBounds(m_dialog, kInkPickerPositionKey);
    sADMDialog.SetDialogBackgroundColour(m_dialog, *GetPanelColor(1));
    BaseADMDialog::Init();
    return 0;
}

void ColorInkDialog::BroadcastColor()
{
    // The first entry carries the live colour. The second has no data, just the space and profile.
    // Both specs sent here are locals, so a receiver must not keep pointers to them after the
    // broadcast.
    ColorSpec pair[2];
    pair[0].kind = kColorSpecBytes;
    pair[0].data = m_color;
    pair[0].space = m_space;
    std::memcpy(pair[0].profileName, m_profileName, sizeof pair[0].profileName);
    pair[1].kind = kColorSpecBytes;
    pair[1].space = m_space;
    std::memcpy(pair[1].profileName, m_profileName, sizeof pair[1].profileName);
    ColorSpec chosen;
    GetColorSpec(chosen);
    listening = false;
    BroadcastMessage(kPaneColorChanged, pair);
    BroadcastMessage(kPaneColorChosen, &chosen);
    listening = true;
}

void ColorInkDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notes;
    if (notes.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        // When the dialog is shown, the first level is activated and selected, so typing replaces
        // it. With no rows there is nothing to activate.
        if (m_rows > 0 && m_levelEdits[0]) {
            sADMItem.Activate(m_levelEdits[0], 1);
            sADMItem.SelectAll(m_levelEdits[0]);
        }
    } else if (notes.IsNotifierType(notifier, kADMUserChangedNotifier) && notifier->item) {
        const int32_t id = sADMItem.GetID(notifier->item);
        if (id == kOk) {
            PrefSetBoolean(kInkPickerUnitsKey, m_percent ? 1 : 0);
            sADMDialog.EndModal(m_dialog, kOk, 0);
        } else if (id == kCancel) {
            sADMDialog.EndModal(m_dialog, kCancel, 1);
        } else if (id == kPicker) {
            if (!m_modified) {
                std::memcpy(m_color, m_initialColor, 4);
                ColorSpec spec;
                GetColorSpec(spec);
                listening = false;
                BroadcastMessage(kPaneColorChosen, &spec);
                listening = true;
            }
            sADMDialog.EndModal(m_dialog, kPicker, 0);
        } else if (id >= m_rowBase && (id - m_rowBase) % 3 == 1 && m_inkLevels) {
            const int32_t ink = (id - m_rowBase) / 3;
            if (ink < m_rows && ink < std::clamp<int32_t>(m_inkLevels->count, 0, kMaxRows)) {
                const uint8_t level = ValueToLevel(sADMItem.GetFloatValue(notifier->item));
                // Compared as bytes, not as shown numbers, so text that leads to the same level
                // neither marks the dialog as modified nor broadcasts: 50.20 percent and 50.10
                // percent are both 128.
                if (level != m_inkLevels->levels[ink]) {
                    m_inkLevels->levels[ink] = level;
                    m_modified = true;
                    // The level must already be in the table, because ComputeColor mixes from it,
                    // and the broadcast comes last so that listeners get the new mix.
                    ComputeColor(true);
                    InvalidateNewSwatch();
                    BroadcastColor();
                }
            }
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ColorInkDialog::RestoreInitial()
{
    std::memcpy(m_color, m_initialColor, 4);
    m_space = m_initialSpace;
    std::memcpy(m_profileName, m_initialProfile, sizeof m_profileName);
    // With a level table, ComputeColor replaces the colour and space copied above by the mix of
    // the restored levels, so the levels have to be back before it runs. Without a table the
    // copied values stand.
    if (m_inkLevels)
        *m_inkLevels = m_initialLevels;
    ComputeColor(true);
    UpdateFields();
    InvalidateNewSwatch();
    BroadcastColor();
}

int ColorInkDialog::ToggleUnits(wxControl* item, jovADMTracker* tracker)
{
    ColorInkDialog* self = DialogOf(item);
    if (self && tracker->action == kADMButtonDownAction) {
        // The levels are not changed; UpdateFields writes the same bytes again with the limits,
        // precision and label of the other unit.
        self->m_percent = !self->m_percent;
        self->UpdateFields();
    }
    return sADMItem.DefaultTrack(item, tracker);
}

int ColorInkDialog::TrackNewSwatch(wxControl* item, jovADMTracker* tracker)
{
    if (tracker->action == kADMButtonUpAction)
        return sADMItem.DefaultTrack(item, tracker);
    return 0;
}

int ColorInkDialog::TrackInitialSwatch(wxControl* item, jovADMTracker* tracker)
{
    ColorInkDialog* self = DialogOf(item);
    // Pressing the button on the initial swatch undoes the level edits at once, without waiting
    // for the release.
    if (self && tracker->action == kADMButtonDownAction)
        self->RestoreInitial();
    return sADMItem.DefaultTrack(item, tracker);
}

void ColorInkDialog::DrawNewSwatch(wxControl* item, NDrawer* drawer)
{
    if (ColorInkDialog* self = DialogOf(item))
        self->DrawSwatch(item, drawer, self->m_color, self->m_space, self->m_profileName, true);
}

void ColorInkDialog::DrawInitialSwatch(wxControl* item, NDrawer* drawer)
{
    if (ColorInkDialog* self = DialogOf(item))
        self->DrawSwatch(item, drawer, self->m_initialColor, self->m_initialSpace, self->m_initialProfile,
                         false);
}

void ColorInkDialog::DrawSwatch(wxControl* item, NDrawer* drawer, const uint8_t color[4], int16_t space,
                                const char* profile, bool mixed)
{
    const GlobalsADMItem globals;
    jovADMDrawerSuite5 draw;
    _t_ADMRect r{};
    sADMItem.GetLocalRect(item, &r);
    // Three sides each, so that the two swatches, one over the other, form one box.
    draw.SetRGBColor(drawer, GetPanelColor(11));
    const _t_ADMPoint topLeft{r.left, r.top}, topRight{r.right - 1, r.top};
    const _t_ADMPoint bottomLeft{r.left, r.bottom - 1}, bottomRight{r.right - 1, r.bottom - 1};
    draw.DrawLine(drawer, &topLeft, &bottomLeft, 1.0f, 0);
    draw.DrawLine(drawer, &topRight, &bottomRight, 1.0f, 0);
    if (mixed)
        draw.DrawLine(drawer, &topLeft, &topRight, 1.0f, 0);
    else
        draw.DrawLine(drawer, &bottomLeft, &bottomRight, 1.0f, 0);

    uint8_t shown[4];
    // The conversions below work on copies, so drawing never changes the colour that the dialog
    // hands out.
    std::memcpy(shown, color, 4);
    int16_t shownSpace = space;
    char shownProfile[257];
    CopyProfileName(shownProfile, profile);
    if (m_colorSettings) {
        NString name;
        m_colorSettings->GetName(name);
        char target[257];
        CopyProfileName(target, name.GetUtf8().c_str());
        const int16_t targetSpace = m_colorSettings->GetColorSpace();
        ConvertColor8(shown, shownSpace, targetSpace, shownProfile, target);
        shownSpace = targetSpace;
        std::memcpy(shownProfile, target, sizeof target);
    }
    // Proofing starts from the result of the settings step above, so shown, shownSpace and
    // shownProfile have to describe the same colour at this point.
    if (m_proofingSettings && m_proofingSettings->GetActive()) {
        NString proof;
        m_proofingSettings->GetName(proof);
        const std::string proofName = proof.GetUtf8();
        ColorConversionArgs args(shownSpace, 3);
        args.m_sourceProfile = shownProfile;
        args.m_destinationProfile = "Generic Lab Profile";
        args.m_intent = static_cast<int16_t>(m_proofingSettings->GetRenderingIntent());
        args.m_blackPoint = m_proofingSettings->GetBlackPointCompensation();
        // The arguments take a bare pointer, so the proof name is kept in a local string that
        // lives through the conversion. For the same reason shownProfile, the source name, is
        // overwritten only afterwards.
        args.m_proofProfile = proofName.c_str();
        args.m_paperWhite = m_proofingSettings->GetWhitePaper();
        args.m_blackInk = m_proofingSettings->GetBlackInk();
        args.m_proofActive = 1;
        args.m_gamutWarning = static_cast<int8_t>(m_proofingSettings->GetShowGamut());
        args.m_gamutColor = m_proofingSettings->GetGamutColorBytes();
        StConvertColor8(shown, args);
        shownSpace = 3;
        CopyProfileName(shownProfile, "Generic Lab Profile");
    }
    // Leaves out the lines drawn above and reaches the edge on the open side. In a swatch of 85 by
    // 50 the fill runs from 1 to 84 across; downwards it is 1 to 50 for the mixed swatch and 0 to
    // 49 for the initial one.
    const Rect16 inside{static_cast<int16_t>(mixed ? r.top + 1 : r.top), static_cast<int16_t>(r.left + 1),
                        static_cast<int16_t>(mixed ? r.bottom : r.bottom - 1),
                        static_cast<int16_t>(r.right - 1)};
    StDrawColor(shown, shownSpace, inside, draw.GetPortRef(drawer), shownProfile);
    if (mixed) {
        const _t_ADMPoint at{r.right - 24, r.top + 4};
        draw.DrawResPicture(drawer, sADMDialog.GetPluginRef(m_dialog), kMixedSwatchPicture, &at);
    }
}

void ColorInkDialog::OnDestroy()
{
    // The tab order still names the level edits, so it is cut down to item 1 before they are
    // destroyed.
    const int32_t first = 1;
    sADMDialog.SetTabOrder(m_dialog, &first, 1);
    for (auto*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
    // The bounds are saved while the dialog still exists, ahead of the base class's teardown.
    SaveDialogBounds(m_dialog, kInkPickerPositionKey);
    // Only the rows that were made; the label panes destroy their items.
    for (int32_t k = 0; k < kMaxRows; ++k) {
        // The loop covers all 32 slots: those without a row are null, and deleting null does
        // nothing.
        delete m_namePanes[k];
        delete m_unitPanes[k];
        m_namePanes[k] = m_unitPanes[k] = nullptr;
        m_nameLabels[k] = m_unitLabels[k] = nullptr;
        // The edits have no pane that owns them, so they are destroyed through the dialog.
        // Clearing the pointers keeps UpdateFields from reaching items that are gone.
        if (m_levelEdits[k])
            sADMDialog.DestroyItem(m_dialog, m_levelEdits[k]);
        m_levelEdits[k] = nullptr;
    }
    BaseADMDialog::OnDestroy();
}
