#pragma once
// The PUB options dialog (16001): the format (only C15 or C24 for RGB documents; fixed by
// the document's mode otherwise) and the output parameters dialog (16020) on the output
// block, whose changes go straight into the record and whose Cancel puts back its 704
// bytes. The writer's records are edited in place.

#include "plugins/storkcommon/PubRecords.h"
#include "plugins/storkcommon/dialogs/StorkParameterDialogs.h"

#include <cstdint>

constexpr int32_t kStorkPUBDialogID = 16001;
constexpr int32_t kStorkOutputDialogID = 16020;

class StorkPUBDialog : public tvrk::stork::StorkRecordDialog
{
public:
    StorkPUBDialog(SPPlugin* plugin, tvrk::stork::PubHeader& header, tvrk::stork::PubOutputData& output)
        : StorkRecordDialog(plugin), m_header(header), m_output(output)
    {
    }
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void Update() override {}

private:
    tvrk::stork::PubHeader& m_header;
    tvrk::stork::PubOutputData& m_output;
};

class StorkOutputDialog : public tvrk::stork::StorkRecordDialog
{
public:
    StorkOutputDialog(SPPlugin* plugin, tvrk::stork::PubOutputData& output)
        : StorkRecordDialog(plugin), m_output(output)
    {
    }
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void Update() override;

private:
    tvrk::stork::PubOutputData& m_output;
    uint8_t m_saved[tvrk::stork::PubOutputData::kSize] = {};
};

// 1 for Ok, 2 for Cancel, -148 when the dialog cannot be made.
int32_t RunStorkPUBDialog(SPPlugin* plugin, tvrk::stork::PubHeader& header,
                          tvrk::stork::PubOutputData& output);
