#pragma once
// The application object of the halftone channels plug-in (Cv_Screnova). "Do It" turns
// every channel of a multichannel 8-bit document into a bitmap at an output resolution
// (optionally after a curves file) by playing the host's own commands, and leaves the
// result as a new multichannel document whose channels keep the input's names, colours,
// opacities and kinds. The input document is never changed.
//
// The run works on documents of its own: a duplicate named after a working name ("jovHC",
// or "jovHC2", "jovHC3", ... when a document of that name or one of its split parts is
// already open) and the one-channel documents the host splits it into. They are followed
// by their 'DocI', never by title alone, and closed without saving when a step fails, so
// a failed run leaves only what was open before it.
//
// Errors inside a run travel as thrown 32-bit integers and end as the command's result.

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/services/ServicedAutomationPlugin.h"
#include "platform/psapi/PSCodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ProgressDialog;
class ProgressDisplay2Dialog;

// The command's parameters; the defaults are a command's before its descriptor is read.
struct ScrenovaParameters
{
    double resolution = 254.0; // output resolution, pixels per inch
    uint32_t method = FourCC("Thrh");
    bool apply = true;       // convert to bitmap
    double frequency = 53.0; // screen frequency, lines per inch
    double angle = 45.0;     // screen angle, degrees
    uint32_t shape = FourCC("Rnd ");
    bool curve = false;
    std::string curvePath; // UTF-8
};

namespace screnova_keys {
// Strings of the module (module.strings).
inline constexpr int32_t kNot8Bits = 16001;
inline constexpr int32_t kNotMultichannel = 16003;
inline constexpr int32_t kOlderHost = 16050;
inline constexpr int32_t kChooseCurve = 16000;
inline constexpr int32_t kProcessing = 19103;
// Descriptor keys and enumeration types.
inline constexpr DescriptorKeyID kResolution = FourCC("BMRs");
inline constexpr DescriptorKeyID kMethod = FourCC("BMMt");
inline constexpr DescriptorKeyID kApply = FourCC("HtAp");
inline constexpr DescriptorKeyID kFrequency = FourCC("HtFr");
inline constexpr DescriptorKeyID kAngle = FourCC("HtAn");
inline constexpr DescriptorKeyID kShape = FourCC("HtSh");
inline constexpr DescriptorKeyID kCurveApply = FourCC("CVAp");
inline constexpr DescriptorKeyID kCurveFile = FourCC("CVAl");
inline constexpr DescriptorEnumTypeID kMethodType = FourCC("TpMt");
inline constexpr DescriptorEnumTypeID kShapeType = FourCC("TpSh");
} // namespace screnova_keys

class ScrenovaPlugin : public ServicedAutomationPlugin
{
public:
    static constexpr int32_t kPlayWithDialog = 1;
    static constexpr const char* kProductName = "Cv Screnova";
    static constexpr const char* kWorkingName = "jovHC";
    // Hosts before this version (major << 16 | minor << 8 | fix) are refused.
    static constexpr int32_t kOldestHost = 0x60000;

    explicit ScrenovaPlugin(SPPlugin* plugin);
    ~ScrenovaPlugin() override;

    // "Reload" starts the services every command shares (the message log, data
    // controller, drawer, colour converter and pixel services of PluginServices) with the
    // preferences file "Tavorin Software/Cv Screnova.xprf".
    SPErr DoIt(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadDescriptor(PSActionsPlugInMessage* message);
    int32_t WriteDescriptor(PSActionsPlugInMessage* message);
    // The checks, the dialog or the recorded parameters, and the run.
    int32_t RunMain();

    // The preferences, each missing value falling back to its default (the resolution
    // to the document's); a stored curve file that no longer exists switches the curve
    // off. The resolution is raised to the document's when it is lower.
    void LoadPreferences(double documentResolution);
    void StorePreferences() const;

    // The first of "jovHC", "jovHC2", "jovHC3", ... that is neither the title of an open
    // document nor the start of one followed by "_".
    static std::string FreeWorkingName(const std::vector<std::string>& openTitles);

    ScrenovaParameters& Parameters() { return m_parameters; }
    int32_t PlayOption() const { return m_playOption; }

protected:
    void ReleaseBeforeUnload() override;
    // The dialog on the parameters: 1 confirmed, 2 cancelled, anything else not made.
    virtual int32_t RunDialog(double documentResolution);

private:
    void ReadDocument();
    int32_t ProcessWithProgress();
    int32_t Process();
    void OpenProgress();
    void CloseProgress() noexcept;
    // Closes the run's own documents that are still open, without saving.
    void CloseIntermediates() noexcept;
    void PlayCurves(PSHandle alias);
    void PlayBitmapConversion();
    int32_t PlayMerge(const std::vector<std::string>& names);
    void RestoreChannels();
    void SelectDocumentByID(int32_t id);

    int32_t m_playOption = kPlayWithDialog;
    ScrenovaParameters m_parameters;

    // ---- the run -------------------------------------------------------------------
    std::string m_documentTitle;
    int32_t m_documentID = 0;
    PSDocumentInfo m_documentInfo;
    std::vector<PSChannelInfo> m_channelList;
    std::string m_workingName = kWorkingName;
    std::vector<int32_t> m_intermediates; // 'DocI' of the duplicate and the split parts
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<ProgressDisplay2Dialog> m_progress2;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
ScrenovaPlugin* CreateScrenovaPlugin(SPPlugin* plugin);
