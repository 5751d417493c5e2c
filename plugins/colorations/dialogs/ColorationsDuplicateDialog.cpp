/*
 * Asks the user to settle a name clash between two colorations shown side by side. Init dresses
 * the dialog's items, wraps the buttons and the box in pane objects and, when a document was
 * given, builds one preview chain for each coloration. Notify ends the modal run with the item
 * number of the pressed button as the answer and keeps the box's state in m_applyToAll, where it
 * outlives the dialog's items. The panes and chains belong to this object and are released in
 * OnDestroy, with the destructor as a second chance.
 */
#include "plugins/colorations/dialogs/ColorationsDuplicateDialog.h"
#include "plugins/colorations/dialogs/ColorationPreviewChain.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColoration.h"

#include <wx/dialog.h>

#include <algorithm>

namespace {

constexpr int32_t kBoldFont = 5;
constexpr int32_t kSectionFont = 6;
constexpr int32_t kCentred = 1;
constexpr int32_t kEmbeddedText = 16230;
constexpr int32_t kLocalText = 16231;
constexpr int32_t kRemoteText = 16232;

// A coloration without a "Location" entry counts as embedded; a present entry is left to
// ParseLocation.
int32_t LocationCode(const NColoration& coloration)
{
    NString location;
    return coloration.GetString("Location", location) ? NColoration::ParseLocation(location.GetStdString())
                                                      : NColoration::kLocationEmbedded;
}

// The result of GetString is not needed: without a "Name" entry the fresh NString is converted as
// it is.
std::string NameOf(const NColoration& coloration)
{
    NString name;
    coloration.GetString("Name", name);
    return name.GetUtf8();
}

} // namespace

// The smaller of the two side ratios makes both sides fit. An 800 x 600 document in a 200 x 100
// area gives 0.25 and about 0.167, so the zoom is 0.167 and the picture takes about 133 x 100.
double DuplicatePreviewZoom(int32_t areaWidth, int32_t areaHeight, int32_t documentWidth,
                            int32_t documentHeight)
{
    // An empty size on either side gives 1.0, which also keeps the divisions below away from zero.
    if (areaWidth <= 0 || areaHeight <= 0 || documentWidth <= 0 || documentHeight <= 0)
        return 1.0;
    // The cast to double comes before the division; whole-number division would turn every
    // reducing ratio into 0.
    return std::min({double(areaWidth) / documentWidth, double(areaHeight) / documentHeight, 1.0});
}

std::string DuplicateLocationText(SPPlugin* plugin, int32_t locationCode)
{
    switch (locationCode) {
    case NColoration::kLocationEmbedded:
        return GetPluginString(plugin, kEmbeddedText);
    case NColoration::kLocationLocal:
        return GetPluginString(plugin, kLocalText);
    case NColoration::kLocationRemote:
        return GetPluginString(plugin, kRemoteText);
    default:
        return {};
    }
}

// The colorations are held by reference and the document by pointer, so all three must outlive the
// dialog object.
ColorationsDuplicateDialog::ColorationsDuplicateDialog(SPPlugin* plugin, const NColoration& found,
                                                       const NColoration& incoming,
                                                       const DuplicatePreviewDocument* document)
    : m_plugin(plugin), m_found(found), m_incoming(incoming), m_document(document)
{
}

ColorationsDuplicateDialog::~ColorationsDuplicateDialog()
{
    DeletePanes();
}

// Runs from OnDestroy and again from the destructor. Each pointer is set to null after its delete,
// so the second run deletes nothing twice; Release must likewise bear a repeated call and a chain
// that was never made.
void ColorationsDuplicateDialog::DeletePanes()
{
    for (PushButtonPane*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
    delete m_boxPane;
    m_boxPane = nullptr;
    for (ColorationPreviewChain& view : m_previews)
        view.Release();
}

int32_t ColorationsDuplicateDialog::Init()
{
    BaseADMDialog::Init();
    const GlobalsADMItem globals;
    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    StyleSeparatorLine(sADMDialog.GetItem(m_dialog, kFirstRule));
    StyleSeparatorLine(sADMDialog.GetItem(m_dialog, kSecondRule));
    // The font is set before the fitting, because the width of the text depends on it.
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kSectionTitle)) {
        sADMItem.SetFont(title, ADMFont(kSectionFont));
        FitItemToTextAndAlignNext(title, sADMDialog.GetItem(m_dialog, kFirstRule));
    }
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kFoundName)) {
        sADMItem.SetFont(name, ADMFont(kBoldFont));
        sADMItem.SetJustify(name, ADMJustify(kCentred));
        SetItemTextUTF8(name, NameOf(m_found));
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kFoundLocation))
        SetItemTextUTF8(item, DuplicateLocationText(m_plugin, LocationCode(m_found)));
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kIncomingLocation))
        SetItemTextUTF8(item, DuplicateLocationText(m_plugin, LocationCode(m_incoming)));
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kApplyToAllBox))
        m_boxPane = new CheckBoxPane(box, 0, nullptr);
    // A dialog object that is run again starts without the earlier answer.
    m_applyToAll = false;
    const int32_t buttons[3] = {kKeepBoth, kDeleteFound, kDropIncoming};
    for (int i = 0; i < 3; ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, buttons[i]))
            m_buttons[i] = new PushButtonPane(item, nullptr);
    // Without a document neither chain is made, and Preview gives null for both sides.
    if (m_document) {
        // Rendering reads the colorations and never changes them.
        m_previews[0].Make(m_dialog, kFoundPreview, *m_document, const_cast<NColoration&>(m_found));
        m_previews[1].Make(m_dialog, kIncomingPreview, *m_document, const_cast<NColoration&>(m_incoming));
    }
    CenterDialogOnWorkspace(m_dialog);
    SetPanelBackground(m_dialog);
    return 0;
}

void ColorationsDuplicateDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        // A notifier without an item gets 0, which is none of the item numbers tested below.
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id == kKeepBoth || id == kDeleteFound || id == kDropIncoming)
            sADMDialog.EndModal(m_dialog, id, 0);
        else if (id == kApplyToAllBox)
            m_applyToAll = sADMItem.GetBooleanValue(item) != 0;
    }
    BaseADMDialog::Notify(notifier);
}

void ColorationsDuplicateDialog::OnDestroy()
{
    DeletePanes();
}
