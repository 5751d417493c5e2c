#pragma once
// The SEP options dialog (resource 16001) run by the writer on the file's header
// record before anything is written: whether lines are run-length coded and a preview
// written (taken into the record only on Ok), and the engraver and plotter parameter
// dialogs on the same record (without a raster block; their changes stand even when
// this dialog is cancelled, and the writer then writes nothing).

#include "framework/panes/BaseADMDialog.h"
#include "plugins/storkcommon/StorkHeader.h"

#include <cstdint>

constexpr int32_t kStorkSEPDialogID = 16001;

class StorkSEPDialog : public BaseADMDialog
{
public:
    StorkSEPDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Header& record);

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

private:
    SPPlugin* m_plugin;
    tvrk::stork::CSTK_SEP_Header& m_record;
    bool m_compress = false;
    bool m_preview = false;
};

// 1 for Ok, 2 for Cancel, -148 when the dialog cannot be made.
int32_t RunStorkSEPDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Header& record);
