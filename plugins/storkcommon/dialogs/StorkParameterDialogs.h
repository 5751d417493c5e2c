#pragma once
// The engraver (16040), plotter (16030) and raster (16050) parameter dialogs of the Stork
// format modules, shared by GRT and SEP. Each edits its record in place through the
// record's setters (which clamp and update what depends on them) and shows the stored
// values again after every change; Cancel puts back the whole block as it was when the
// dialog opened. The modules' XML resources describe the dialogs; the popup texts come
// from the module's strings.
//
// The dialogs use the dialog manager's own items: number fields hold three decimals
// (two in the raster dialog) and the ranges set in Init, popups are lists of entries.

#include "framework/panes/BaseADMDialog.h"
#include "plugins/storkcommon/GrtRasterBlock.h"
#include "plugins/storkcommon/StorkHeader.h"

#include <cstdint>
#include <string>

class wxControl;

namespace tvrk::stork {

constexpr int32_t kEngraverDialogID = 16040;
constexpr int32_t kPlotterDialogID = 16030;
constexpr int32_t kRasterDialogID = 16050;

// A dialog of one record whose controls Update writes from the record.
class StorkRecordDialog : public BaseADMDialog
{
public:
    explicit StorkRecordDialog(SPPlugin* plugin) : m_plugin(plugin) {}
    virtual void Update() = 0;

protected:
    wxControl* Item(int32_t id) const;
    // Fills a popup with the module's strings first..last (entry 1 of each); "-" is a
    // separator. Each entry's id is its position.
    void FillPopup(int32_t id, int32_t first, int32_t last);
    // The chosen entry of a popup and its text (-1 and "" without one).
    int32_t ChosenIndex(int32_t id) const;
    std::string ChosenText(int32_t id) const;
    void SelectIndex(int32_t id, int32_t index);
    void NumberField(int32_t id, int32_t decimals, float low, float high);
    void SetNumber(int32_t id, float value);
    float GetNumber(int32_t id) const;
    void SetText(int32_t id, const std::string& text);
    std::string GetText(int32_t id) const;
    // The id of the item a user-changed notifier names, 0 for any other notifier; a
    // show-window notifier activates `focus` and selects its text.
    int32_t ChangedItem(jovADMNotifier* notifier, int32_t focus) const;
    void End(int32_t item);

    SPPlugin* m_plugin;
    bool m_ended = false;
};

// The engraver and plotter dialogs: one record (and the raster block, may be null).
class StorkMachineDialog : public StorkRecordDialog
{
public:
    enum class Machine { Engraver, Plotter };
    StorkMachineDialog(SPPlugin* plugin, Machine machine, CSTK_SEP_Header& record, GrtRasterBlock* raster);

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void Update() override;

private:
    void SetDropFromPopup();
    Machine m_machine;
    CSTK_SEP_Header& m_record;
    GrtRasterBlock* m_raster;
    uint8_t m_saved[CSTK_SEP_Header::kSize] = {};
};

class StorkRasterDialog : public StorkRecordDialog
{
public:
    StorkRasterDialog(SPPlugin* plugin, GrtRasterBlock& raster) : StorkRecordDialog(plugin), m_raster(raster)
    {
    }

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void Update() override;

private:
    GrtRasterBlock& m_raster;
    uint8_t m_saved[GrtRasterBlock::kSize] = {};
};

// Runs a dialog modally on its resource: the closing item, or -148 when the dialog
// cannot be made.
int32_t RunStorkDialog(BaseADMDialog& dialog, SPPlugin* plugin, int32_t resourceID);
int32_t RunEngraverDialog(SPPlugin* plugin, CSTK_SEP_Header& record, GrtRasterBlock* raster);
int32_t RunPlotterDialog(SPPlugin* plugin, CSTK_SEP_Header& record, GrtRasterBlock* raster);
int32_t RunRasterDialog(SPPlugin* plugin, GrtRasterBlock& raster);

// A value rounded half away from zero at the third decimal, as its text shows it.
float RoundToThreeDecimals(float value);

} // namespace tvrk::stork
