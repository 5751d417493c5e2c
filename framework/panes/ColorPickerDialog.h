#pragma once
// The plug-ins' own modal colour picker (dialog 17060). One colour is kept in four
// representations at once, HSB, RGB, Lab and CMYK (four floats each: HSB and RGB
// fractions with the hue as degrees / 360, Lab as L 0..100 and a, b -128..127, CMYK as 1
// minus the ink), in step through the global colour converter; a six-digit hexadecimal
// field shows the RGB bytes. The colour is chosen on the field and slider of one
// selected component (0..8: H, S, B, R, G, B, L, a, b), typed into the fields, read
// from the spectrophotometer or restored from the initial swatch. Every change is
// broadcast: 18053 the selected component's byte, 18301 the live pair of colour
// records, 18302 the chosen colour.
//
// The modal run ends with 1 (Ok), 2 (Cancel) or 41 (Device, the hand-over to the ink
// picker). The caller then reads the result space from its variable and the colour
// from that space's representation (HSB results as RGB).

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/ColorSpec.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <cstdint>

class CProfileInfo;
class CProofingInfo;
class ColorSliderSpectrumPane;
class ColorSpectrumPane;
class PushButtonPane;
class RadioButtonPane;
class jovADMTracker;
class wxControl;
class wxTimer;

constexpr int32_t kColorPickerDialogID = 17060;
// Closing items of the run.
constexpr int32_t kColorPickerOk = 1;
constexpr int32_t kColorPickerCancel = 2;
constexpr int32_t kColorPickerDevice = 41;

class ColorPickerDialog : public BaseADMDialog, public CBroadcaster, public CListener
{
public:
    static constexpr size_t kProfileLength = 256;

    // HSB (1, 0, 0, 0), result space 0 in the dialog's own variable, no settings.
    ColorPickerDialog();
    // The colour in the storage convention of its space; the caller's space variable,
    // read now and written on every change of the result space; the colour's profile
    // (null or longer than 256 bytes: none); a listener of the broadcasts (or null); the
    // working-profile and soft-proofing settings (or null, not owned); whether "Device"
    // shows.
    ColorPickerDialog(const float color[4], int16_t* space, const char* profile, CListener* listener,
                      CProfileInfo* settings, CProofingInfo* proofing, bool showDevice);
    ~ColorPickerDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void SyncFromComponent();
    // Stores the colour in its representation and derives the three others; spaces
    // other than 0..3 change nothing.
    virtual void SetColor(const float color[4], int16_t space);
    // StConvertColorFloat without proofing (the converters take CMYK floats as 1 minus
    // the ink too); false when it failed.
    virtual bool ConvertColor(float color[4], int16_t source, int16_t target, const char* sourceProfile,
                              const char* targetProfile, int16_t intent, uint8_t flag);
    virtual bool ConvertColor8(uint8_t color[4], int16_t source, int16_t target, const char* sourceProfile,
                               const char* targetProfile, int16_t intent, uint8_t flag);
    virtual void UpdateFields(bool hsb, bool rgb, bool lab, bool cmyk, bool hex);
    virtual void UpdateSpectra(int32_t component, const float color[4], int16_t space, const char* profile);
    virtual void SetResultSpace(int16_t space);
    virtual void InvalidateNewSwatch();
    virtual void GetColorSpec(ColorSpec& spec);
    virtual int16_t GetDisplaySpace();
    virtual const char* GetDisplayProfile();
    virtual void StartDevicePolling();
    virtual void StopDevicePolling();
    virtual void ReadDeviceColor(bool fromInstrument);

    // The field rules. Items 16..28 are H, S, B, R, G, B, L, a, b, C, M, Y, K.
    // The hexadecimal field's text to RGB bytes: an odd length below 6 gets a "0", the
    // pairs give up to three bytes and missing bytes are 0 (empty: black); false for a
    // text that is not hexadecimal or longer than 6.
    static bool HexTextToRGB8(const char* text, uint8_t rgb[3]);
    // A typed value to the stored component (H of 360 or more is 0).
    static float FieldToComponent(int32_t item, double value);
    // A stored component to the value its field shows (a hue showing 360.00 shows 0).
    static double ComponentToField(int32_t item, float component);
    // x rounded half away from zero to n decimals.
    static double RoundToDecimals(double x, int32_t n);

    static void DrawNewSwatch(wxControl* item, NDrawer* drawer);
    static int TrackNewSwatch(wxControl* item, jovADMTracker* tracker);
    static void DrawInitialSwatch(wxControl* item, NDrawer* drawer);
    static int TrackInitialSwatch(wxControl* item, jovADMTracker* tracker);
    // Every 500 ms while an instrument is present: its button reads a colour.
    static int DevicePollingProc(wxDialog* dialog, wxTimer* timer);

    // The state, for the caller after the run and for tests.
    const float* GetHSB() const { return m_hsb; }
    const float* GetRGB() const { return m_rgb; }
    const float* GetCMYK() const { return m_cmyk; }
    const float* GetLab() const { return m_lab; }
    int32_t GetComponent() const { return m_component; }
    int16_t GetResultSpace() const { return m_resultSpace; }
    const float* GetResultColor() const { return m_resultColor; }
    const char* GetResultProfile() const { return m_resultProfile; }
    int16_t GetIntent() const { return m_intent; }
    uint8_t GetFlag() const { return m_flag; }
    bool IsDevicePolling() const { return m_timer != nullptr; }
    ColorSpectrumPane* GetSpectrumPane() const { return m_spectrum; }
    ColorSliderSpectrumPane* GetSliderPane() const { return m_slider; }

protected:
    // The representation and profile of a colour space (0 to 3; null for others).
    float* Representation(int16_t space);
    const char* ProfileOf(int16_t space);
    // The selected component's representation, its space and byte value.
    int16_t ComponentRepresentationSpace() const;
    int32_t ComponentValue();
    // The live pair of 18301: the colour of the selected component's representation and
    // the display space and profile.
    void BuildLivePair();
    // 18053, 18301 and 18302 with listening off.
    void BroadcastColor();
    // The fields, the new swatch and the broadcasts after a change from outside the
    // fields (a reading, the initial swatch).
    void ShowNewColor();
    void LayOut();
    void SelectComponentRadio();
    void TypedValue(int32_t item);
    void TypedHex();
    void DrawSwatch(wxControl* item, NDrawer* drawer, bool initial);

    ColorSpectrumPane* m_spectrum = nullptr;
    ColorSliderSpectrumPane* m_slider = nullptr;
    float m_hsb[4] = {1, 0, 0, 0};
    float m_rgb[4] = {};
    float m_cmyk[4] = {};
    float m_lab[4] = {};
    int32_t m_component = 0;
    int16_t m_resultSpace = 0;
    char m_rgbProfile[kProfileLength + 1] = {};
    char m_cmykProfile[kProfileLength + 1] = {};
    char m_labProfile[kProfileLength + 1] = {};
    int16_t m_intent = -1;
    uint8_t m_flag = 255;
    CProfileInfo* m_settings = nullptr;
    CProofingInfo* m_proofing = nullptr;
    float m_initialColor[4] = {1, 0, 0, 0};
    int16_t m_initialSpace = 1;
    int16_t m_ownSpace = 0;
    int16_t* m_spaceVariable = &m_ownSpace;
    float* m_resultColor = m_rgb;
    const char* m_resultProfile = m_rgbProfile;
    bool m_showDevice = false;
    wxTimer* m_timer = nullptr;
    bool m_pollingBusy = false;
    int32_t m_endCode = 0;
    PushButtonPane* m_buttons[4] = {};
    RadioButtonPane* m_radios[9] = {};
    // The records of the last broadcasts (their data point into the representations).
    uint8_t m_liveBytes[4] = {};
    ColorSpec m_live[2];
    ColorSpec m_chosen;
};
