/*
 * Lets the user pick one of four sort methods and hands the choice back as a number from 1 to 4.
 * RunSortColorsDialog starts the dialog with the caller's method, runs it modally and copies the
 * method out after Ok alone. In between, the number is the state and the radio buttons just mirror
 * it: Notify changes it and ShowMethod redraws the buttons from it.
 */
#include "plugins/colorations/browser/ColorLibrarySortColorsDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <utility>

namespace {

// An empty std::function tests false, which is how RunSortColorsDialog knows to run the real
// dialog.
SortColorsDialogRunner& Replacement()
{
    static SortColorsDialogRunner runner;
    return runner;
}

} // namespace

ColorLibrarySortColorsDialog::~ColorLibrarySortColorsDialog()
{
    // The buttons are owned here; a slot whose dialog item was missing is still null, and deleting
    // null does nothing.
    for (RadioButtonPane*& radio : m_radios) {
        delete radio;
        radio = nullptr;
    }
}

int32_t ColorLibrarySortColorsDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    InitLook({}, kMethodsLine);
    if (wxControl* line = sADMDialog.GetItem(m_dialog, kButtonsLine))
        sADMItem.SetItemBackgroundColour(line, *GetPanelColor(kDialogSeparatorColor));
    for (size_t i = 0; i < m_radios.size(); ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kFirstMethod + int32_t(i)))
            m_radios[i] = new RadioButtonPane(item, 0, nullptr);
    ShowMethod();
    RestoreDialogBounds(m_dialog, kSortColorsPositionKey);
    return BaseADMDialog::Init();
}

void ColorLibrarySortColorsDialog::ShowMethod()
{
    // The others off first: the four are one group, whose checked button the toolkit
    // keeps.
    for (int32_t on : {0, 1})
        for (size_t i = 0; i < m_radios.size(); ++i)
            if (wxControl* item = sADMDialog.GetItem(m_dialog, kFirstMethod + int32_t(i));
                item && (int32_t(i) + 1 == method) == (on == 1))
                sADMItem.SetBooleanValue(item, on);
}

void ColorLibrarySortColorsDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id >= kFirstMethod && id < kFirstMethod + 4) {
            // Item 5, for example, gives 5 - 3 + 1 = method 3.
            method = id - kFirstMethod + 1;
            ShowMethod();
        }
    }
    OneLineDialog::Notify(notifier);
}

void ColorLibrarySortColorsDialog::BeforeDestroy()
{
    if (HasPanes())
        SaveDialogBounds(m_dialog, kSortColorsPositionKey);
}

void ReplaceSortColorsDialog(SortColorsDialogRunner runner)
{
    Replacement() = std::move(runner);
}

int32_t RunSortColorsDialog(SPPlugin* plugin, int32_t& method)
{
    if (Replacement())
        return Replacement()(plugin, method);
    ColorLibrarySortColorsDialog dialog(method);
    const int32_t result = dialog.Modal(plugin, nullptr, kSortColorsDialogID, 0, 0, nullptr);
    if (result == kSortColorsOk)
        method = dialog.method;
    // Whatever else Modal returns counts as Cancel, and the caller's method is then left as it
    // was.
    return result == kSortColorsOk ? kSortColorsOk : kSortColorsCancel;
}
