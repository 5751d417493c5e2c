/*
 * Lets the user pick how many readings each colour gets, then hands the caller's buffer and
 * settings to the spot measurement. The choice lives in m_readingsMode, where 2 means triple, and
 * SetReadingsMode keeps the radio buttons in line with it. Notify starts the measurement or
 * cancels, and m_result holds the outcome for the caller to fetch after the run.
 */
#include "framework/panes/UPSMeasureSpotConfigSpectrometerDialog.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/RadioButtonPane.h"
#include "framework/panes/SpectrometerDialogParts.h"
#include "framework/panes/SpectrometerDialogs.h"

namespace {

constexpr int32_t kSingleItem = 4;
constexpr int32_t kTripleItem = 5;
constexpr int32_t kSeparatorItem = 6;
constexpr int32_t kFocusItem = 7;

} // namespace

// The parent and the colour buffer are kept as plain pointers, so both must stay valid until the
// measurement has run.
UPSMeasureSpotConfigSpectrometerDialog::UPSMeasureSpotConfigSpectrometerDialog(SPPlugin* parent, void* colors,
                                                                               int32_t depth,
                                                                               int32_t colorCount,
                                                                               int16_t requestedSpace,
                                                                               int32_t readingsMode)
    : m_parent(parent), m_readingsMode(readingsMode == 0 ? 1 : readingsMode), m_colors(colors),
      m_depth(depth), m_colorCount(colorCount), m_requestedSpace(requestedSpace)
{
}

UPSMeasureSpotConfigSpectrometerDialog::~UPSMeasureSpotConfigSpectrometerDialog() = default;

int32_t UPSMeasureSpotConfigSpectrometerDialog::Init()
{
    StSpectrometerStartPolling();
    EnterSpectrometerDialog();
    StyleSpectrometerDialog(m_dialog, kSeparatorItem, 0);
    m_radios[0] = new RadioButtonPane(sADMDialog.GetItem(m_dialog, kSingleItem), 0, nullptr);
    m_radios[1] = new RadioButtonPane(sADMDialog.GetItem(m_dialog, kTripleItem), 0, nullptr);
    // The radio panes are created with state 0, so the current choice is applied after them; done
    // earlier, it could be overwritten by their construction.
    SetReadingsMode(m_readingsMode);
    if (!StSpectrometerCanMeasure())
        sADMItem.Enable(sADMDialog.GetItem(m_dialog, 1), 0);
    FinishSpectrometerDialog(*this, m_dialog);
    m_result = 0;
    return 0;
}

void UPSMeasureSpotConfigSpectrometerDialog::SetReadingsMode(int32_t mode)
{
    m_readingsMode = mode;
    SetRadioPair(m_dialog, kSingleItem, kTripleItem, mode);
}

void UPSMeasureSpotConfigSpectrometerDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = SpectrometerNotification(m_dialog, notifier, kFocusItem);
    if (id == 1) {
        // Mode 2 becomes three readings per colour and every other mode one. The run then ends
        // with 1 even if the measurement failed or was cancelled, so the caller has to consult
        // GetResult to learn how it went.
        m_result = RunSpotMeasurement(m_parent, m_colors, m_depth, m_colorCount, m_requestedSpace,
                                      m_readingsMode == 2 ? 3 : 1, m_result);
        // The run ends itself: the dialog manager here ends no run on its own.
        sADMDialog.EndModal(m_dialog, 1, 0);
    } else if (id == 2) {
        m_result = kSpectrometerCancelled;
        sADMDialog.EndModal(m_dialog, 2, 1);
    } else if (id == kSingleItem || id == kTripleItem) {
        SetReadingsMode(id == kSingleItem ? 1 : 2);
    }
    BaseADMDialog::Notify(notifier);
}

// The session is left before polling stops, the reverse of the order in which Init began them.
void UPSMeasureSpotConfigSpectrometerDialog::OnDestroy()
{
    DeletePanes(m_radios);
    LeaveSpectrometerDialog();
    StSpectrometerStopPolling();
}
