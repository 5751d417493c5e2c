#pragma once
// The values the colorations plug-in keeps for the life of the loaded module and shares
// between its parts, in one object: the colour-engine selector, the processing mode, the
// colour-difference formula, the three gradient-mode switches, the ramp exponent, whether
// the host manages the working profiles, the password of temporarily locked libraries,
// and the run's information data containers that other parts reach (the document's and
// the system's; not owned). The run's document properties are the framework's
// (GetCurrentPSProperties of framework/extensions).
//
// The module holds one (Module()), reset when the host reloads the plug-in; tests make
// their own. Who sets what:
//   - the run's start (ApplyRunPreferences): the engine selector from
//     "Rodovarerov.DefaultSettings.CMM" (missing or 1: 0), the processing mode 1, the
//     formula from the low 16 bits of "...ColorDelta", the three gradient switches from
//     "...GradientsMode" (0 or missing off, 1 on, anything else unchanged), the ramp
//     exponent from "...ColorGamma", the host-profile choice from "...UsePhotoshop" and
//     the shared libraries' password from "...SharedLibraryPassword";
//     the engine, the exponent and the library's gradient switch then go on to the
//     framework and the colour-library code, which read them when they work;
//   - the page set-up dialogs: the processing mode 3 while their output runs, 1 after;
//   - the preferences dialog: the formula it was closed with.
// Host thread only.

#include "libs/color/NDictionary.h"
#include "libs/utilities/NString.h"
#include <cstdint>
#include <string>

class CDataContainer;

class ColorationsProcessSettings
{
public:
    // The edit-lock password given to libraries opened from a file other than the one
    // they were saved as, by which they are recognised as temporarily locked (19
    // printable characters). A setting: SetTemporaryLockPassword replaces it.
    static constexpr char kDefaultTemporaryLockPassword[] = "Tvrk.TemporaryLock!";

    ColorationsProcessSettings();

    // The loaded module's object.
    static ColorationsProcessSettings& Module();

    // Every value back to its initial one (the host's "Reload").
    void Reset();

    // Reads the run's preferences and hands the values on (see above).
    void ApplyRunPreferences();

    // 0 the plug-in's engine, 1 taken as 0, 2 the system's engine (the same transforms
    // here); other values are kept and handed on unchanged.
    int32_t GetColorEngine() const { return m_colorEngine; }
    void SetColorEngine(int32_t engine) { m_colorEngine = engine; }
    // The engine conversions ask for: 2 for the selector 2, else 0.
    int32_t GetConversionEngine() const { return m_colorEngine == 2 ? 2 : 0; }

    int32_t GetProcessingMode() const { return m_processingMode; }
    void SetProcessingMode(int32_t mode) { m_processingMode = mode; }

    // 0 CIE 1976, 1 CMC 1:1, 2 CMC 2:1, 3 CIE94 graphic arts, 4 CIE94 textiles.
    int16_t GetColorDeltaFormula() const { return m_colorDelta; }
    void SetColorDeltaFormula(int16_t formula) { m_colorDelta = formula; }

    // The gradient mode of gradients read from colour-library fields, of the coloration
    // item setters and of the colour-library record filler of layouts.
    bool GetLibraryGradientMode() const { return m_libraryGradientMode; }
    bool GetItemGradientMode() const { return m_itemGradientMode; }
    bool GetLayoutGradientMode() const { return m_layoutGradientMode; }
    // Sets the three together, as the run's preferences do.
    void SetGradientModes(bool on);

    double GetRampExponent() const { return m_rampExponent; }
    // The preferences dialog's Ok sets it as the run's start does, for every ramp.
    void SetRampExponent(double exponent);
    bool GetHostManagesProfiles() const { return m_hostManagesProfiles; }

    // What shared libraries are locked with (empty: they are not locked): three upper-case
    // ASCII letters, or a password already in its stored form. Read with the run's
    // preferences from "...SharedLibraryPassword"; any other value is no password.
    const std::string& GetSharedLibraryPassword() const { return m_sharedLibraryPassword; }
    void SetSharedLibraryPassword(const std::string& password);
    // Whether the text can be the shared libraries' password (see above).
    static bool IsSharedLibraryPassword(const std::string& password);

    const std::string& GetTemporaryLockPassword() const { return m_temporaryLockPassword; }
    void SetTemporaryLockPassword(const std::string& password) { m_temporaryLockPassword = password; }

    // The document's information data (user fields "USR_DOC_...").
    CDataContainer* GetPrimaryDataContainer() const { return m_primary; }
    void SetPrimaryDataContainer(CDataContainer* container) { m_primary = container; }
    // The system's information data (user fields "USR_SYS_..."), kept between runs in
    // the system information file.
    CDataContainer* GetSecondaryDataContainer() const { return m_secondary; }
    void SetSecondaryDataContainer(CDataContainer* container) { m_secondary = container; }

    // The web service's answer to the run's information request (the key:value pairs of
    // its text, found without regard to case); empty when the remote location is no web address or did not
    // answer.
    NDictionary<NString>& ServerInfo() { return m_serverInfo; }

private:
    int32_t m_colorEngine = 0;
    int32_t m_processingMode = 0;
    int16_t m_colorDelta = 0;
    bool m_libraryGradientMode = false;
    bool m_itemGradientMode = false;
    bool m_layoutGradientMode = false;
    double m_rampExponent = 1.0;
    bool m_hostManagesProfiles = false;
    std::string m_temporaryLockPassword = kDefaultTemporaryLockPassword;
    std::string m_sharedLibraryPassword;
    CDataContainer* m_primary = nullptr;
    CDataContainer* m_secondary = nullptr;
    NDictionary<NString> m_serverInfo;
};

// The name of the system information file in the plug-in's preference folder.
inline constexpr char kSystemInfoFileName[] = "TvrkIDataSys.prf";
