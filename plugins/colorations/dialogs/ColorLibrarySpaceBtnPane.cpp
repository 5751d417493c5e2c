/*
 * Offers a library's colour mode, bit depth and field structure as a popup menu and turns choices
 * into messages for its listeners. State comes in through the library change message: Update reads
 * the colour table and sets modeEntry, depthEntry, fieldStructure, the check marks and the enabled
 * entries. Requests go out through Broadcast, which compares the choice with that state, asks for
 * confirmation where needed and sends the message. Entry numbers are menu positions with
 * separators counted, so the order of appends in the constructor must match the Entry values.
 */
#include "plugins/colorations/dialogs/ColorLibrarySpaceBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"

namespace {

// Parallel to kModeTexts and indexed by menu entries 0 to 4: entry 4 gives code 0x4002 and text
// 16236. Both arrays must keep the same order and length.
constexpr int32_t kModeCodes[] = {0, 2, 3, 0x4000, 0x4002};
constexpr int32_t kModeTexts[] = {16100, 16101, 16102, 16235, 16236};
constexpr int32_t kBitsText = 16955;
constexpr int32_t kStructureTexts[] = {16103, 16104, 16105, 16106};
constexpr int32_t kConvertQuestion = 16262, kStructureQuestion = 16263;
// Eleven commands and three separators; the separators take positions 5, 8 and 11.
constexpr int32_t kMenuEntries = 14;
constexpr int32_t kAnswerYes = 1;

} // namespace

ColorLibrarySpaceBtnPane::ColorLibrarySpaceBtnPane(wxControl* item, int32_t normalPicture,
                                                   int32_t pressedPicture, int32_t disabledPicture)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false)
{
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    ClearPopupEntries(m_item);
    for (int32_t text : kModeTexts)
        AppendPopupEntryText(m_item, GetPluginString(plugin, text).c_str(), -1, nullptr, 0);
    InsertPopupSeparator(m_item, -1);
    const std::string bits = GetPluginString(plugin, kBitsText);
    AppendPopupEntryText(m_item, ("8 " + bits).c_str(), -1, nullptr, 0);
    AppendPopupEntryText(m_item, ("32 " + bits).c_str(), -1, nullptr, 0);
    InsertPopupSeparator(m_item, -1);
    AppendPopupEntryText(m_item, GetPluginString(plugin, kStructureTexts[0]).c_str(), -1, nullptr, 0);
    AppendPopupEntryText(m_item, GetPluginString(plugin, kStructureTexts[1]).c_str(), -1, nullptr, 0);
    InsertPopupSeparator(m_item, -1);
    AppendPopupEntryText(m_item, GetPluginString(plugin, kStructureTexts[2]).c_str(), -1, nullptr, 0);
    AppendPopupEntryText(m_item, GetPluginString(plugin, kStructureTexts[3]).c_str(), -1, nullptr, 0);
    sADMItem.Enable(m_item, 1);
}

ColorLibrarySpaceBtnPane::~ColorLibrarySpaceBtnPane() = default;

ItemPane* ColorLibrarySpaceBtnPane::Clone()
{
    // The constructor builds the clone's own menu, so only the state is left to copy; Init sets
    // the mode mark from modeEntry.
    auto* clone =
        new ColorLibrarySpaceBtnPane(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture);
    clone->CopyValues(this);
    clone->modeEntry = modeEntry;
    clone->depthEntry = depthEntry;
    clone->fieldStructure = fieldStructure;
    return clone;
}

int32_t ColorLibrarySpaceBtnPane::Init()
{
    const int32_t result = PictureMenuButtonPane::Init();
    m_firstTime = 0;
    if (modeEntry != -1)
        Check(modeEntry, true);
    return result;
}

int32_t ColorLibrarySpaceBtnPane::CurrentModeCode() const
{
    // An unknown mode (-1) gives 0, the same code as RGB; a caller that must tell them apart has
    // to look at modeEntry.
    return modeEntry >= 0 && modeEntry < 5 ? kModeCodes[modeEntry] : 0;
}

void ColorLibrarySpaceBtnPane::Check(int32_t entry, bool on)
{
    // A missing list or entry is passed over without an error.
    jovADMList* list = sADMItem.GetList(m_item);
    if (jovADMEntry* found = list ? jovADMListSuite().IndexEntry(list, entry) : nullptr)
        jovADMEntrySuite().Check(found, on ? 1 : 0);
}

void ColorLibrarySpaceBtnPane::EnableEntry(int32_t entry, bool on)
{
    jovADMList* list = sADMItem.GetList(m_item);
    if (jovADMEntry* found = list ? jovADMListSuite().IndexEntry(list, entry) : nullptr)
        jovADMEntrySuite().Enable(found, on ? 1 : 0);
}

void ColorLibrarySpaceBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kLibraryChangedMessage) {
        Update(static_cast<const CVDBMarked*>(parameter));
        return;
    }
    PictureMenuButtonPane::ListenToMessage(message, parameter);
}

void ColorLibrarySpaceBtnPane::Update(const CVDBMarked* records)
{
    const VDBDatabaseRef database = records ? records->GetDatabase() : VDBDatabaseRef();
    const VDBTableRef table = records ? records->GetColorTable() : VDBTableRef();
    if (!table) {
        sADMItem.Enable(m_item, 0);
        return;
    }
    sADMItem.Enable(m_item, 1);
    // Cleared while the old position is still known: if the new mode turns out to be -1, the
    // clearing loop further down is skipped and this mark would stay.
    if (modeEntry != -1)
        Check(modeEntry, false);

    depthEntry = VDBLibraryBitDepth(table) == 32 ? kDepth32 : kDepth8;
    fieldStructure = -1;
    const int32_t count = static_cast<int32_t>(table->get_FieldCount());
    // Fields are numbered from 1, so the count itself is a valid index.
    for (int32_t index = 1; index <= count; ++index) {
        const int32_t type = VDBGetFieldType(table, static_cast<uint16_t>(index));
        const int32_t space = VDBFieldSpaceIndex(type);
        if (space < 0)
            continue;
        // Spaces other than 0, 2 and 3 have no menu entry and give -1; a later colour field
        // overrides an earlier one.
        modeEntry = space == 0 ? kRGB : space == 2 ? kCMYK : space == 3 ? kLab : -1;
        const int32_t kind = ColorTypeSpaceIndex(type) >= 0 ? 1 : 2;
        // The first colour-valued field sets the kind and a different one turns it into -2, which
        // no later field can undo: kinds 1, 2, 1 give 1, -2, -2.
        if (fieldStructure == -1)
            fieldStructure = kind;
        else if (fieldStructure != kind)
            fieldStructure = -2;
    }
    // An enabled ink set that is found by name refines the mode read from the fields: when its
    // input space is that of mode 0, the mark goes to entry 3 instead of 0. This has to follow the
    // field loop, which would overwrite it.
    if (const CVDBColorManagementInfo* record = database ? VDBGetForeignPluginObject(database) : nullptr) {
        const char* name = record->GetRipSettingsName();
        if (record->GetRipSettingsEnable() != 0 && name != nullptr && name[0] != '\0') {
            if (NInkScheme* scheme = NInkSchemeFolder::FindGlobal(NString(name, NString::kEncodingUTF8))) {
                const int input = scheme->GetChromuxCfg().GetInputColorspace();
                if (input == ColorModeToSpace(0))
                    modeEntry = kRGBInkset;
                else if (input == ColorModeToSpace(2))
                    modeEntry = kCMYKInkset;
            }
        }
    }
    if (modeEntry != -1) {
        for (int32_t entry = kRGB; entry <= kCMYKInkset; ++entry)
            Check(entry, false);
        Check(modeEntry, true);
    }
    Check(kDepth8, false);
    Check(kDepth32, false);
    Check(depthEntry, true);

    const bool locked = database && VDBHasPassword(database);
    // Positions 5, 8 and 11 are separators; 9 and 10 are left out because they also depend on the
    // field structure.
    for (int32_t entry : {0, 1, 2, 3, 4, 6, 7, 12, 13})
        EnableEntry(entry, !locked);
    // With mixed fields (-2) or none (-1) neither direction is offered.
    EnableEntry(kColorsToGradients, !locked && fieldStructure == 1);
    EnableEntry(kGradientsToColors, !locked && fieldStructure == 2);
    sADMItem.Invalidate(m_item);
}

bool ColorLibrarySpaceBtnPane::Confirm(int32_t question)
{
    sADMBasic.SetAlertButtonText(nullptr, nullptr, "");
    return int32_t(AskQuestionResource(sADMItem.GetPluginRef(m_item), question, nullptr)) == kAnswerYes;
}

void ColorLibrarySpaceBtnPane::BroadcastValue(int32_t message, int32_t value)
{
    // Listeners get the address of this call's own parameter, so it is valid only while the
    // broadcast runs and must not be kept.
    BroadcastQuietly(message, &value);
}

void ColorLibrarySpaceBtnPane::Broadcast(int32_t index)
{
    if (index < 0 || index >= kMenuEntries)
        return;
    if (index <= kCMYKInkset) {
        // The target goes in the high half and the current mode in the low half: CMYK to Lab sends
        // 0x00030002. Choosing the marked mode again asks and sends nothing.
        if (index != modeEntry && Confirm(kConvertQuestion))
            BroadcastValue(kLibraryConvertProfile, (kModeCodes[index] << 16) | (CurrentModeCode() & 0xFFFF));
        // The mark stays where the library is until the converted library comes back.
        for (int32_t entry = kRGB; entry <= kCMYKInkset; ++entry)
            Check(entry, false);
        if (modeEntry != -1)
            Check(modeEntry, true);
        return;
    }
    switch (index) {
    case kDepth8:
    case kDepth32:
        if (index != depthEntry && Confirm(kConvertQuestion)) {
            // Set before sending, so that a listener answering at once with a changed library can
            // still correct it through Update; the marks below follow whatever value then stands.
            depthEntry = index;
            BroadcastValue(kLibraryChangeBitDepth, index == kDepth32 ? 32 : 8);
        }
        Check(kDepth8, false);
        Check(kDepth32, false);
        Check(depthEntry, true);
        return;
    case kColorsToGradients:
    case kGradientsToColors:
        // The direction comes from fieldStructure, not from the chosen entry; Update leaves at
        // most one of the two enabled.
        if (Confirm(kStructureQuestion)) {
            BroadcastQuietly(fieldStructure == 1 ? kLibraryColorsToGradients : kLibraryGradientsToColors,
                             nullptr);
            fieldStructure = fieldStructure == 1 ? 2 : 1;
            EnableEntry(kColorsToGradients, fieldStructure == 1);
            EnableEntry(kGradientsToColors, fieldStructure == 2);
        }
        return;
    case kAssign:
        BroadcastValue(kLibraryAssignProfile, CurrentModeCode());
        return;
    case kConvert: {
        const int32_t current = CurrentModeCode();
        // Lab, for example, gives 0x00030003. No question is asked here first, unlike a change of
        // mode.
        BroadcastValue(kLibraryConvertProfile, (current << 16) | (current & 0xFFFF));
        return;
    }
    default:
        return;
    }
}
