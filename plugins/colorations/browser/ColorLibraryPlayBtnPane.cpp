#include "plugins/colorations/browser/ColorLibraryPlayBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "plugins/colorations/browser/ColorLibraryPagSetupDialog.h"

#include <utility>

namespace {

constexpr int32_t kLibraryChanged = 17435, kPresentationBound = 17438, kFillerBound = 17439;

ColorLibraryPlayBtnPane::Opener& ProcessOpener()
{
    static ColorLibraryPlayBtnPane::Opener opener;
    return opener;
}

} // namespace

ColorLibraryPlayBtnPane::ColorLibraryPlayBtnPane(wxControl* item, int32_t normalPicture,
                                                 int32_t pressedPicture, int32_t disabledPicture,
                                                 void* userData)
    : PicturePushButtonPane(item, normalPicture, pressedPicture, disabledPicture, userData, false, false)
{
}

ColorLibraryPlayBtnPane::~ColorLibraryPlayBtnPane() = default;

ItemPane* ColorLibraryPlayBtnPane::Clone()
{
    auto* pane = new ColorLibraryPlayBtnPane(CloneADMItem(), m_normalPicture, m_pressedPicture,
                                             m_disabledPicture, nullptr);
    pane->CopyValues(this);
    return pane;
}

void ColorLibraryPlayBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kLibraryChanged:
        m_records = static_cast<CVDBMarked*>(parameter);
        // Kept as the state Init applies, so that a view built later starts right.
        m_initialEnabled = m_records != nullptr ? 1 : 0;
        sADMItem.Enable(m_item, m_initialEnabled);
        return;
    case kPresentationBound:
        m_presentation = static_cast<CLayout*>(parameter);
        return;
    case kFillerBound:
        m_filler = static_cast<CLayoutFillFromVDB*>(parameter);
        return;
    default:
        PicturePushButtonPane::ListenToMessage(message, parameter);
    }
}

void ColorLibraryPlayBtnPane::Broadcast()
{
    // A click that reaches a button without a library (a stale event) opens nothing.
    if (m_records == nullptr)
        return;
    const Opener& opener = ProcessOpener();
    if (opener) {
        opener(m_records, m_presentation, m_filler, sADMItem.GetPluginRef(m_item));
        return;
    }
    // The closing item is not used: what the dialog stores and makes is done while it runs.
    ColorLibraryPagSetupDialog::Open(m_records, m_presentation, m_filler, sADMItem.GetPluginRef(m_item));
}

void ColorLibraryPlayBtnPane::SetOpener(Opener opener)
{
    ProcessOpener() = std::move(opener);
}
