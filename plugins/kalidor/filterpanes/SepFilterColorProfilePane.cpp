/*
 * Shows the reference colour of a Lab filter as a colour chip and writes newly chosen colours back
 * to the filter. Colours come from the eyedropper, from the picker while it is open and from the
 * picker's final answer; all of them pass through SetLabFromColor, which converts to Lab and
 * decides whether an undo state is due. Notify brackets a picker run, so that a run records at
 * most one state and a declined one puts the old reference back.
 */
#include "plugins/kalidor/filterpanes/SepFilterColorProfilePane.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/PaneMessages.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/SeparationColors.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemValues.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

#include <cstring>

namespace {

constexpr int32_t kShiftAndControl = 32 | 64;

} // namespace

SepFilterColorProfilePane::SepFilterColorProfilePane(wxControl* item) : ColorProfilePane(item, nullptr)
{
    ChangeMessage(kPaneColorMessage, kColorMessage);
    sADMItem.Enable(m_item, 0);
}

SepFilterColorProfilePane::~SepFilterColorProfilePane() = default;

void SepFilterColorProfilePane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == KalidorMessages::kFilterCurrent) {
        auto* filter = static_cast<CSeparationFilter*>(parameter);
        Bind(filter && filter->GetFilterType() == CSepFilterLAB::kType ? static_cast<CSepFilterLAB*>(filter)
                                                                       : nullptr);
        return;
    }
    if (message == KalidorMessages::kImagePickRelease) {
        const auto* sample = static_cast<const EyedropperSample*>(parameter);
        uint8_t color[4];
        // The masked value must equal 96, so both modifier bits are needed; a pick with just one
        // of them is ignored here.
        if (!m_filter || !sample || (sample->modifiers & kShiftAndControl) != kShiftAndControl ||
            !ReduceSampleTo8(*sample, color, false))
            return;
        // The name counts only if a terminator lies within its field; otherwise an empty one is
        // passed, so nothing reads past the end.
        const char* name =
            std::memchr(sample->profileName, 0, sizeof sample->profileName) ? sample->profileName : "";
        SetColor8(color, sample->colorType, name, nullptr, nullptr);
        SetLabFromColor(color, sample->colorType, true);
        ColorPane::Broadcast();
        return;
    }
    if (message == kPaneColorChosen) {
        auto* spec = static_cast<ColorSpec*>(parameter);
        uint8_t color[4];
        if (!spec)
            return;
        // The chip keeps its own colour until the picker is accepted.
        if (ReduceSampleTo8(*spec, color, false) && SetLabFromColor(color, spec->space, !m_runRecorded))
            m_runRecorded = true;
        BroadcastQuietly(m_colorMessage, spec);
        return;
    }
    ColorProfilePane::ListenToMessage(message, parameter);
}

void SepFilterColorProfilePane::Bind(CSepFilterLAB* filter)
{
    m_filter = filter;
    if (!m_filter) {
        sADMItem.Enable(m_item, 0);
        return;
    }
    m_undoTarget = OwnerSeparation(m_filter);
    char profile[257] = {};
    if (m_undoTarget)
        m_undoTarget->GetProfileName(profile, sizeof profile);
    // Display only: the reference is rounded to bytes and taken through XYZ to RGB for the chip,
    // and the filter keeps its exact floats.
    float lab[4] = {};
    m_filter->GetReference(lab[0], lab[1], lab[2]);
    uint8_t bytes[4] = {};
    ColorFloatToBytes(lab, bytes, 3);
    float x = 0, y = 0, z = 0;
    LabToXYZ(bytes[0], bytes[1], bytes[2], x, y, z);
    uint8_t rgb[4] = {};
    XYZToRGB8(x, y, z, rgb[0], rgb[1], rgb[2]);
    SetColor8(rgb, 0, profile, nullptr, nullptr);
    sADMItem.Enable(m_item, 1);
}

void SepFilterColorProfilePane::Notify(jovADMNotifier* notifier)
{
    if (!IsUserChanged(notifier))
        return;
    m_runRecorded = false;
    // Messages handled while the picker is open can change the reference or bind another filter,
    // so both the filter and its values are remembered first.
    CSepFilterLAB* const filter = m_filter;
    float before[3] = {};
    if (filter)
        filter->GetReference(before[0], before[1], before[2]);
    // Zero means the picker was accepted. An undo state is recorded now only if no live colour
    // recorded one during the run.
    if (PickShownColor() == 0)
        WriteShownColor(!m_runRecorded);
    else if (filter && m_filter == filter)
        // The chip's colour is the reference colour only to 8 bits and inside the sRGB
        // gamut: writing it back would move the colour the user just declined to change.
        filter->SetReference(before[0], before[1], before[2]);
    ColorPane::Broadcast();
    m_runRecorded = false;
}

void SepFilterColorProfilePane::Broadcast()
{
    // This path writes the colour without an undo state.
    WriteShownColor(false);
    ColorPane::Broadcast();
}

bool SepFilterColorProfilePane::WriteShownColor(bool recordUndo)
{
    const ShownColor shown = ReadShownColor();
    return SetLabFromColor(shown.bytes, shown.space, recordUndo);
}

bool SepFilterColorProfilePane::SetLabFromColor(const uint8_t color[4], int16_t type, bool recordUndo)
{
    if (!m_filter)
        return false;
    uint8_t rgb[4];
    // ColorBytesToRGB converts in place, so it works on a copy and the caller's colour stays as it
    // was.
    std::memcpy(rgb, color, 4);
    if (!ColorBytesToRGB(rgb, type))
        return false;
    float lab[3];
    SepColorLab(rgb, lab);
    float l = 0, a = 0, b = 0;
    m_filter->GetReference(l, a, b);
    // A NaN in the filter compares unequal, so it counts as a change.
    const bool changed = !(lab[0] == l && lab[1] == a && lab[2] == b);
    // Opened before SetReference, so the state is taken while the filter still has its old
    // reference.
    if (recordUndo && changed)
        BeginChange(true);
    m_filter->SetReference(lab[0], lab[1], lab[2]);
    // Tells whether the reference changed, even when no undo state was asked for; the live picker
    // path relies on this to set m_runRecorded.
    return changed;
}

int16_t SepFilterColorProfilePane::BeginChange(bool clearRedo)
{
    // The undo state is taken on the separation that owns the filter, as found in Bind, not on the
    // filter itself.
    return BeginSepChange(m_undoTarget, clearRedo);
}

void SepFilterColorProfilePane::CancelChange()
{
    CancelSepChange(m_undoTarget);
}

void SepFilterColorProfilePane::CommitChange()
{
    CommitSepChange(m_undoTarget);
}
