#pragma once
// The GRT options dialog (resource 16001) run by the writer on the file's output-data
// record and raster block before anything is written: Ok goes on with the save,
// Cancel stops it; "Engraver parameters..." and "Plotter parameters..." open the shared
// parameter dialogs on the same records. Its buttons are the dialog manager's own items, whose clicks reach
// Notify.

#include "framework/panes/BaseADMDialog.h"
#include "plugins/storkcommon/GrtRasterBlock.h"
#include "plugins/storkcommon/StorkHeader.h"

#include <cstdint>

constexpr int32_t kStorkGRTDialogID = 16001;

class StorkGRTDialog : public BaseADMDialog
{
public:
    StorkGRTDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Outputdata& record,
                   tvrk::stork::GrtRasterBlock* raster);
    ~StorkGRTDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

private:
    SPPlugin* m_plugin;
    tvrk::stork::CSTK_SEP_Outputdata& m_record;
    tvrk::stork::GrtRasterBlock* m_raster;
};

// 1 for Ok, 2 for Cancel, -148 when the dialog cannot be made.
int32_t RunStorkGRTDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Outputdata& record,
                          tvrk::stork::GrtRasterBlock* raster);
