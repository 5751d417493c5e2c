#pragma once
// The real size of a measured line (resource 16011 "Real size"): the line's length in the
// document's unit ("Image size:", shown once) and how long it is in reality ("Real size:",
// with a unit popup of pixels to picas; a changed unit converts the value at the
// document's resolution). From the answer the model takes its rate: the real size in
// whole pixels over the measured length in pixels. The dialog's place is kept under
// "Interface.RealSize.PositionDLOG".

#include "framework/panes/BaseADMDialog.h"
#include "libs/geometric/GridRecords.h"

#include <cstdint>

class CDrapescopeData;
class PopupPane;
class PushButtonPane;
struct SPPlugin;

class DrapescopeRealSizeDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16011;
    static constexpr const char* kPositionKey = "Interface.RealSize.PositionDLOG";
    enum Item : int32_t { kOK = 1, kCancel = 2, kRealSize = 3, kUnit = 4, kMeasured = 5, kLine = 8 };

    ~DrapescopeRealSizeDialog() override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    double measured = 0; // in unit
    double realSize = 0; // in unit
    int32_t unit = 0;
    double resolution = 72;

private:
    void DeletePanes();
    PushButtonPane* m_ok = nullptr;
    PushButtonPane* m_cancel = nullptr;
    PopupPane* m_units = nullptr;
};

// The length of the line from start to end in pixels (single precision).
float MeasuredLineLength(const Point32& start, const Point32& end);
// The rate a real size (in unit, at the resolution) gives a line of length pixels: the
// real size in whole pixels over the length; false, the rate left, when either is not
// above 0 or the quotient is no positive finite number.
bool RealSizeRate(double realSize, int32_t unit, double resolution, double length, double& rate);
// The dialog on the line the rule measured, proposing the model's rate; true when the
// model took a new rate (its texture grids rescaled) and the line as its rule. A real size
// that gives no rate beeps and leaves the model as it was.
bool AskRealSize(SPPlugin* plugin, CDrapescopeData& model, const Point32& start, const Point32& end,
                 double resolution, int32_t unit);
