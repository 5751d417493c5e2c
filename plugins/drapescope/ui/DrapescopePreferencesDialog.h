#pragma once
// The 3D preview's preferences dialog (resource 16010 "Preferences"): the test squares'
// side with its unit and two colours, the selection colour of the grids, the colour
// picker, the preview's screen and repeat extent and the default texture scale. Nothing
// is written before OK; OK writes them all, Cancel or closing the window nothing. The
// caller sets the document resolution, runs the dialog modally and, after OK, tells the
// preview the new values (BroadcastDrapescopePreferences).

#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <array>
#include <cstdint>

class CStPrefFileXML;
class ColorPane;
class PopupPane;
class PushButtonPane;
struct SPPlugin;

class DrapescopePreferencesDialog : public BaseADMDialog, public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kDialogID = 16010;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kSize = 3,
        kUnits = 4,
        kColor1 = 5,
        kColor2 = 6,
        kSelection = 7,
        kPicker = 16,
        kScreen = 20,
        kRepeat = 21,
        kScale = 27,
    };
    // The swatches' colour messages.
    static constexpr int32_t kColor1Message = 17308;
    static constexpr int32_t kColor2Message = 17309;
    static constexpr int32_t kSelectionMessage = 16012;
    // Preference keys besides the module functions' ones.
    static constexpr const char* kPickerKey = "ColorPicker.PickerType";
    static constexpr const char* kRepeatKey = "Interface.RepeatPreview";
    static constexpr const char* kScreenKey = "Interface.PreviewScreen";
    static constexpr const char* kScaleKey = "Simulation.Deafult.Scale.Value";
    static constexpr const char* kPositionKey = "Interface.Preferences.PositionDLOG";

    explicit DrapescopePreferencesDialog(CStPrefFileXML* file);
    ~DrapescopePreferencesDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // The swatches' colour records (ColorSpec): 17308 and 17309 take the square colours as
    // they are, 16012 the selection colour converted to RGB.
    void ListenToMessage(int32_t message, void* parameter) override;

    // Set before the run.
    double resolution = 72;

    // The values shown, read by the caller after OK.
    double squareSize = 10;
    int32_t squareUnit = 4;
    std::array<uint8_t, 4> color1{255, 255, 0, 255};
    int16_t space1 = 0;
    std::array<uint8_t, 4> color2{255, 255, 255, 255};
    int16_t space2 = 0;
    std::array<uint16_t, 3> selection{0x0000, 0x8000, 0xFFFF};
    std::array<uint8_t, 4> selectionSwatch{0x00, 0x80, 0xFF, 255};
    int16_t selectionSpace = 0;
    int32_t repeatPreview = 0;
    int32_t previewScreen = 0;
    int32_t pickerType = 0;
    double defaultScale = 0.25;

    // The swatch of item 5, 6 or 7 while the dialog is open (null otherwise).
    ColorPane* Swatch(int32_t item) const;

private:
    void DeletePanes();
    // Limits of the size field: 10 to 4096 pixels in the current unit.
    void SetSizeLimits();

    CStPrefFileXML* m_file;
    PushButtonPane* m_ok = nullptr;
    PushButtonPane* m_cancel = nullptr;
    PopupPane* m_units = nullptr;
    PopupPane* m_picker = nullptr;
    PopupPane* m_repeat = nullptr;
    PopupPane* m_screen = nullptr;
    ColorPane* m_swatches[3] = {};
};

// Runs the dialog modally on its resource: true after OK.
bool RunDrapescopePreferences(SPPlugin* plugin, DrapescopePreferencesDialog& dialog);
// After OK: 17307 the square size (DrapescopeSquareSize), 17308 and 17309 the square
// colours (DrapescopeColor), 18042 the selection colour (three 16-bit values), 18001 the
// default scale (double), in that order.
void BroadcastDrapescopePreferences(const DrapescopePreferencesDialog& dialog, CBroadcaster& to);
