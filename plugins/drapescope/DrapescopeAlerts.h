#pragma once
// The two small alerts that bring a stored model in line with its document: the
// resolution alert (resource 16020: Yes rescales the grids) and the size alert (resource
// 16021: Yes scales the grids to the new size or moves them by two offsets in a unit of
// its popups). They end with 1 (Yes) or 2 (No).

#include "framework/panes/BaseADMDialog.h"
#include "plugins/drapescope/DrapescopeChecks.h"

#include <cstdint>

class kDrapescopeResolutionAlert : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16020;
    enum Item : int32_t { kYes = 1, kNo = 2, kLine = 4 };

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
};

class DrapescopeSizeAlert : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16021;
    enum Item : int32_t {
        kYes = 1,
        kNo = 2,
        kScale = 4,
        kMove = 5,
        kOffsetH = 6,
        kOffsetV = 7,
        kUnitH = 8,
        kUnitV = 9,
        kLabelH = 10,
        kLabelV = 11,
        kLine = 12,
    };
    // The unit entries' texts: string ids 17001 to 17006.
    static constexpr int32_t kFirstUnitString = 17001;
    static constexpr int32_t kLastUnitString = 17006;

    DrapescopeSizeAlert(DrapescopeSizeAnswer& answer, double resolution);

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

private:
    void ApplyMode();
    void ChangeUnit(int32_t field, int32_t popup, double& value, int32_t& unit);

    DrapescopeSizeAnswer& m_answer;
    double m_resolution;
};

// The checks' dialogs for a plug-in: the two alerts run modally from the plug-in's
// resource.
ModelCheckDialogs MakeModelCheckDialogs(SPPlugin* plugin, double resolution);
