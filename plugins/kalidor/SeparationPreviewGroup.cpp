/*
 * Joins an options pane to a preview group and keeps the two together on screen. Moves, size
 * changes and visibility go to PreviewSPRGroup first and then to the options pane. The group owns
 * that pane, starts it with the mode stored in the preferences and writes its mode back on
 * destruction. As the pane's listener, the group turns view-mode messages into the preview pane's
 * override flag.
 */
#include "plugins/kalidor/SeparationPreviewGroup.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/panes/PreviewPane.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/SeparationPrewOptionsPane.h"

namespace {

using M = KalidorMessages;

} // namespace

SeparationPreviewGroup::SeparationPreviewGroup(const Items& items, wxControl* optionsItem, int32_t index,
                                               const VRect& document, const ChannelSelection& viewData,
                                               int32_t displayMode, const char* profileName,
                                               int32_t documentWidth, int32_t documentHeight,
                                               double resolution, const ChannelSelection& tileState,
                                               CPIPixelDisplay* colourDrawer, int32_t rulerUnit,
                                               CPILayerFilterCTNR* chain, CPIPreviewComponentCTNR* tool)
    : PreviewSPRGroup(items, document, viewData, displayMode, profileName, documentWidth, documentHeight,
                      resolution, tileState, colourDrawer, rulerUnit, chain, tool),
      m_index(index),
      m_options(new SeparationPrewOptionsPane(optionsItem, StoredMode(index), GetPreviewPane(), profileName))
{
    m_options->AddListener(this);
}

SeparationPreviewGroup::~SeparationPreviewGroup()
{
    // The mode is read from the pane, so it must be saved before the pane is deleted.
    PrefSetLong(ModePreferenceKey(m_index), m_options->GetMode());
    delete m_options;
}

const char* SeparationPreviewGroup::ModePreferenceKey(int32_t index)
{
    // Index 0 selects the original's preference and any other index the separation's. StoredMode
    // must make the same choice, or a mode would be saved under one key and read from another.
    return index == 0 ? kalidor_prefs::kOriginalPreviewMode : kalidor_prefs::kSeparationPreviewMode;
}

int32_t SeparationPreviewGroup::StoredMode(int32_t index)
{
    return index == 0 ? kalidor_prefs::GetOriginalPreviewMode() : kalidor_prefs::GetSeparationPreviewMode();
}

void SeparationPreviewGroup::MoveBy(int32_t dh, int32_t dv)
{
    PreviewSPRGroup::MoveBy(dh, dv);
    m_options->MoveBy(dh, dv);
}

void SeparationPreviewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    PreviewSPRGroup::ResizeBy(dw, dh);
    // The options pane keeps its size and follows the bottom edge: growing by 40 and 25 moves it
    // by 0 and 25.
    m_options->MoveBy(0, dh);
}

void SeparationPreviewGroup::MoveTo(int32_t h, int32_t v)
{
    PaneRect before{}, after{};
    // The options pane has its own place, so it is shifted by the distance the preview pane really
    // moved. If that goes from (10, 20) to (110, 50), the options move by 100 and 30. The first
    // bounds must be read before the base class moves anything.
    GetPreviewPane()->GetBounds(before);
    PreviewSPRGroup::MoveTo(h, v);
    GetPreviewPane()->GetBounds(after);
    m_options->MoveBy(after.left - before.left, after.top - before.top);
}

void SeparationPreviewGroup::Show(bool show)
{
    PreviewSPRGroup::Show(show);
    m_options->Show(show);
}

void SeparationPreviewGroup::Hide()
{
    PreviewSPRGroup::Hide();
    m_options->Hide();
}

void SeparationPreviewGroup::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case M::kViewUnseparatedColors:
    case M::kViewSeparatedColors:
        // The two colour comparison views set the flag, and the five views below clear it, so the
        // last view message decides its state.
        GetPreviewPane()->SetOverrideFlag(true);
        break;
    case M::kViewOriginal:
    case M::kViewColor:
    case M::kViewGray:
    case M::kViewMask:
    case M::kViewPlainMask:
        GetPreviewPane()->SetOverrideFlag(false);
        break;
    case M::kMoveBy:
    case M::kResizeBy:
        // Move and resize messages are left to the base class; messages not listed here are
        // dropped.
        PreviewSPRGroup::ListenToMessage(message, parameter);
        break;
    default:
        break;
    }
}
