/*
 * Runs a modal dialog that draws three histograms taken from the parameters of one image filter.
 * Modal refuses to open without that filter, Init builds one pane per histogram, and OnDestroy
 * frees the panes.
 */
#include "plugins/kalidor/SepWizardDialog.h"

#include "framework/filters/CImageFilter.h"
#include "framework/filters/THistogramHSLB.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/kalidor/SepHistogramPane.h"

namespace {

constexpr int32_t kDialogFont = 2;

} // namespace

SepWizardDialog::SepWizardDialog(CImageFilter* histogramSource) : m_source(histogramSource) {}

SepWizardDialog::~SepWizardDialog()
{
    DeletePanes();
}

void SepWizardDialog::DeletePanes()
{
    // Clearing each pointer matters because both OnDestroy and the destructor come through here;
    // the second pass then deletes only nulls.
    for (SepHistogramPane*& pane : m_panes) {
        delete pane;
        pane = nullptr;
    }
}

int32_t SepWizardDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                               int32_t options, wxDialog* parent)
{
    if (!m_source)
        return kRefused;
    return BaseADMDialog::Modal(plugin, name, dialogID, style, options, parent);
}

int32_t SepWizardDialog::Init()
{
    // Checked again here because a source can exist and still have no parameter block. The cast is
    // unchecked, so the source must be a filter whose parameters are a THistogramHSLB.
    const auto* block = m_source ? static_cast<const THistogramHSLB*>(m_source->GetParameters()) : nullptr;
    if (!block)
        return kRefused;
    sADMDialog.SetFont(m_dialog, kDialogFont);
    const struct
    {
        int32_t id;
        const double* table;
    } panes[3] = {{kHue, block->hue}, {kLightness, block->lightness}, {kSaturation, block->saturation}};
    // The index follows the panes table, so Pane(1) is lightness and Pane(2) saturation. An item
    // absent from the dialog leaves its entry null, which callers of Pane must expect.
    for (int32_t i = 0; i < 3; ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, panes[i].id))
            m_panes[i] = new SepHistogramPane(item, block->count, panes[i].table);
    return BaseADMDialog::Init();
}

void SepWizardDialog::Notify(jovADMNotifier* notifier)
{
    // Each notifier marks the whole dialog for redrawing, whatever its type, before the base class
    // handles it.
    sADMDialog.Invalidate(m_dialog);
    BaseADMDialog::Notify(notifier);
}

void SepWizardDialog::OnDestroy()
{
    DeletePanes();
}
