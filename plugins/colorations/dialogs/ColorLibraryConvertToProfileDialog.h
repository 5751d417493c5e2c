#pragma once
// "Convert to profile" (dialog 19152): shows the current space and profile (or ink set)
// and picks the destination space, profile or ink set, rendering intent and black point
// compensation. The dialog changes nothing itself: the opener reads the destination
// fields after 1 ("Ok"); listeners hear every change at once through the change message
// (when it is not 0) with a CProfileInfo of the destination space, name, intent and black
// point.
//
// Intent: 0 perceptual, 1 saturation, 2 relative, 3 absolute colorimetric, -1 automatic
// (the colour-management default of the pair); black point 0 or 1, 255 automatic (the
// colour settings' default). An empty name stands for the default of its space: the
// working profile of a plain space, the generic ink set of a space with spot colours.

#include "framework/cms/CProfileInfo.h"
#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/NString.h"

#include <cstdint>
#include <memory>
#include <vector>

class BaseADMItem;
class NInkSchemeFolder;

inline constexpr int32_t kConvertToProfileDialogID = 19152;

class ColorLibraryConvertToProfileDialog : public BaseADMDialog, public CBroadcaster
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kSourceSpace = 3,
        kSourceName = 4,
        kDestinationSpace = 5,
        kDestinationProfile = 6,
        kSourceSpaceLabel = 7,
        kSourceNameLabel = 8,
        kDestinationSpaceLabel = 9,
        kDestinationProfileLabel = 10,
        kShow = 11,
        kSourceTitle = 12,
        kSourceLine = 13,
        kDestinationTitle = 14,
        kDestinationLine = 15,
        kButtonsLine = 16,
        kIntent = 17,
        kBlackPoint = 18,
        kIntentLabel = 19,
        kAuto = 20,
    };

    ColorLibraryConvertToProfileDialog(int16_t sourceSpace, const NString& sourceName,
                                       int16_t destinationSpace, const NString& destinationName,
                                       int32_t intent, int32_t blackPoint);
    // Intent and black point automatic.
    ColorLibraryConvertToProfileDialog(int16_t sourceSpace, const NString& sourceName,
                                       int16_t destinationSpace, const NString& destinationName);
    ~ColorLibraryConvertToProfileDialog() override;

    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // Fills the destination popup for the destination space, selecting its name; a name
    // not listed becomes the default of the space.
    virtual void FillProfilePopup();
    // Shows the intent and black point (the defaults while automatic) and enables both
    // only while automatic is off.
    virtual void UpdateIntentControls();
    virtual void ReportChange();

    // The default name of a space: empty for a plain space, the generic ink set for one
    // with spot colours.
    static NString DefaultName(int32_t space);

    NString sourceName;
    NString destinationName;
    int16_t sourceSpace;
    int16_t destinationSpace;
    bool automatic;
    int32_t intent;
    int32_t blackPoint;
    int32_t changeMessage = 0;
    bool show = true;
    CProfileInfo change{nullptr};

private:
    int32_t DefaultIntent() const;

    std::vector<std::unique_ptr<BaseADMItem>> m_panes;
    NInkSchemeFolder* m_inkSchemes = nullptr; // the plug-in's, borrowed
    int32_t m_cmmSetting = 0;
    SPPlugin* m_plugin = nullptr;
};
