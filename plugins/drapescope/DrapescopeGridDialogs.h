#pragma once
// The grid tools' numeric dialogs, each run modally from the plug-in's resource and
// applied to the grid when confirmed (item 1 "Ok"; item 2 "Cancel" leaves the grid):
//   16016 "Offset": a horizontal and a vertical distance, each in a unit of its popup
//     (pixels, points, inches, mm, cm, picas; changing the unit converts the value at
//     the document resolution); the grid moves by them in whole pixels;
//   16015 "Rotate": an angle from -360 to 360 degrees: the model grid turns about its
//     centre, a texture grid's panel takes it as its texture angle;
//   16014 "Scale": a horizontal and a vertical percentage from 1 to 10000, about the
//     grid's centre or its top-left corner.

#include "framework/panes/BaseADMDialog.h"
#include "plugins/drapescope/tools/CPIGridComponent.h"

#include <cstdint>

class CDrapescopePanel;
class CFGridSelection;
struct SPPlugin;

class DrapescopeOffsetDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16016;
    enum Item : int32_t { kOK = 1, kCancel = 2, kH = 3, kV = 4, kUnitH = 5, kUnitV = 6, kLine = 9 };

    explicit DrapescopeOffsetDialog(double resolution) : m_resolution(resolution) {}
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

    double h = 0, v = 0;
    int32_t unitH = 0, unitV = 0;

private:
    void ChangeUnit(int32_t field, int32_t popup, double& value, int32_t& unit);
    double m_resolution;
};

class DrapescopeRotateDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16015;
    enum Item : int32_t { kOK = 1, kCancel = 2, kAngle = 3, kLine = 9 };

    explicit DrapescopeRotateDialog(double angle) : angle(angle) {}
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

    double angle;
};

class DrapescopeScaleDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16014;
    enum Item : int32_t { kOK = 1, kCancel = 2, kH = 3, kV = 4, kLine = 9 };

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

    // Factors (the percentage / 100).
    double factorH = 1, factorV = 1;
};

bool ShowGridOffsetDialog(SPPlugin* plugin, CFGridSelection& grid, double resolution);
bool ShowGridRotateDialog(SPPlugin* plugin, CFGridSelection& grid);
bool ShowGridScaleDialog(SPPlugin* plugin, CFGridSelection& grid, bool aboutCentre);
bool ShowTextureRotateDialog(SPPlugin* plugin, CDrapescopePanel& panel);
// The four, for the tools.
DrapescopeGridDialogs MakeGridDialogs();
