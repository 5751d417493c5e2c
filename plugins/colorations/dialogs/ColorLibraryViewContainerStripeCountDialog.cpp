/*
 * Asks for the patch count and patch width of a scanned stripe. Init loads both from the
 * preferences, fits the fields to the instrument type and shows them; Accept reads the fields back
 * and stores them, so the next opening starts from the last accepted values.
 */
#include "plugins/colorations/dialogs/ColorLibraryViewContainerStripeCountDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <cmath>

int32_t ColorLibraryViewContainerStripeCountDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    uint32_t count = 0;
    // Stored unsigned but used signed: 0x80000000 or more would not fit, so it falls back to 16
    // like a missing value.
    stripeCount = PrefGetULong(kStripeCountKey, &count) && count <= 0x7FFFFFFFu ? int32_t(count) : 16;
    float width = 0;
    // A stored NaN or infinity falls back to 15 as well.
    patchWidth = PrefGetFloat(kPatchWidthKey, &width) && std::isfinite(width) ? width : 15.0f;
    // 0 means not set yet; a type given before Modal is kept. Without an instrument it becomes 1,
    // which puts no limit on the count and leaves the width disabled.
    if (instrumentType == 0) {
        CStSpectrometer* instrument = CStSpectrometer::GetCurrent();
        instrumentType = instrument ? instrument->GetInstrumentType() : kNoInstrument;
    }
    InitLook({kUnitLabel, kCountLabel, kWidthLabel}, kSeparator);
    if (wxControl* field = sADMDialog.GetItem(m_dialog, kCountField)) {
        sADMItem.ShowUnits(field, 0);
        if (instrumentType == kI1Pro || instrumentType == kSpectroPad) {
            // Whole numbers held to the instrument's stripe.
            sADMItem.SetPrecision(field, 0);
            sADMItem.SetMinFloatValue(field, 1);
            sADMItem.SetMaxFloatValue(field, instrumentType == kI1Pro ? 64 : 99);
        }
        sADMItem.SetIntValue(field, stripeCount);
    }
    if (wxControl* field = sADMDialog.GetItem(m_dialog, kWidthField)) {
        sADMItem.ShowUnits(field, 0);
        sADMItem.SetPrecision(field, 2);
        sADMItem.SetMinFloatValue(field, 1);
        sADMItem.SetMaxFloatValue(field, 600);
        sADMItem.SetFloatValue(field, patchWidth);
        sADMItem.Enable(field, instrumentType == kSpectroPad ? 1 : 0);
    }
    CenterDialogOnWorkspace(m_dialog);
    return BaseADMDialog::Init();
}

bool ColorLibraryViewContainerStripeCountDialog::Accept()
{
    stripeCount = sADMItem.GetIntValue(sADMDialog.GetItem(m_dialog, kCountField));
    patchWidth = sADMItem.GetFloatValue(sADMDialog.GetItem(m_dialog, kWidthField));
    PrefSetULong(kStripeCountKey, uint32_t(stripeCount));
    PrefSetFloat(kPatchWidthKey, patchWidth);
    return true;
}
