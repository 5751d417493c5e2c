#pragma once
// "Selection adjustments" (dialog 16010): the rectangle of the document the colorations
// are shown and printed for, its origin and size each in a unit of its own, its
// orientation (horizontal: the rectangle lies turned, its horizontal extent being the
// height value), and the colour and visibility of the guides around it.
//
// Every value is held to limits in pixels converted to its unit: the size from 1 to the
// area's extent on its axis, the origin from the lowest position to the highest less the
// rectangle's extent. The size popup of item 3 and the dialog tell each other the size by
// 18201 (a PageRecord); while the dialog sends, it hears nothing.
//
// Ok writes the guide preferences and ends with 1; Cancel ends with 2 and writes nothing.
// The guide colour comes from "Interface.Guides.Color.red", ".green" and ".blue"; when one
// is missing it is white, the colour the main window shows the guides in then as well.

#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/core/SelectionRectangle.h"

#include <array>
#include <cstdint>

class CheckBoxPane;
class NDrawer;
class jovADMTracker;
class wxControl;
class PopupPagSetupPane;
class PopupPane;
class PushButtonPane;
class RadioButtonPane;

inline constexpr int32_t kPagSetupDialogID = 16010;
inline constexpr char kPagSetupDialogPositionKey[] = "Interface.DialogPosition.PagSetup";
// The size the dialog and its size popup exchange, both ways, as a PageRecord.
inline constexpr int32_t kPagSetupSizeMessage = 18201;

// A value's range in pixels.
struct PagSetupRange
{
    double minimum = 0, maximum = 0;
};

class ColorationPagSetupDialog : public BaseADMDialog, public CBroadcaster, public CListener
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kSizePopup = 3,
        kOriginH = 4,
        kOriginV = 5,
        kWidth = 6,
        kHeight = 7,
        kHorizontal = 8,
        kVertical = 9,
        kOriginHUnit = 10,
        kOriginVUnit = 11,
        kWidthUnit = 12,
        kHeightUnit = 13,
        kGuideColor = 21,
        kShowGuides = 22,
    };

    ColorationPagSetupDialog();
    ~ColorationPagSetupDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // The limits of a value in pixels (item 4 to 7) as the present values give them.
    PagSetupRange LimitsInPixels(int32_t id) const;

    // Set by the opener: left, top, width and height with their units, and the
    // orientation in swapped (1 horizontal); what else the record holds is left alone.
    SelectionRectangle page;
    double resolution = 72.0;
    double referenceWidth = 0, referenceHeight = 0;
    int32_t hMin = 0, hMax = 0, vMin = 0, vMax = 0;
    int32_t largestWidth = 0, largestHeight = 0;
    // Set by Init from the preferences; the results after Ok.
    _t_ADMRGBColor guideColor{65535, 65535, 65535};
    bool guidesVisible = true;

private:
    double& ValueOf(int32_t id);
    int32_t& UnitOf(int32_t id);
    double ReferenceOf(int32_t id) const;
    double ToPixels(int32_t id) const;
    void SetItemLimits(int32_t id);
    void UpdateLimits();
    void ShowValue(int32_t id);
    void ChangeUnit(int32_t valueId, int32_t unit);
    void BroadcastSize();
    void DeletePanes();

    static void DrawGuideColorSwatch(wxControl* item, NDrawer* drawer);
    static int TrackGuideColorSwatch(wxControl* item, jovADMTracker* tracker);

    PushButtonPane* m_ok = nullptr;
    PushButtonPane* m_cancel = nullptr;
    PopupPagSetupPane* m_sizePopup = nullptr;
    std::array<PopupPane*, 4> m_unitPopups{};
    RadioButtonPane* m_horizontal = nullptr;
    RadioButtonPane* m_vertical = nullptr;
    CheckBoxPane* m_showGuides = nullptr;
};
