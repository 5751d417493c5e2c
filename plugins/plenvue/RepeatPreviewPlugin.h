#pragma once
// The application object of the repeat view (Cv_Plenvue). "Do It" builds, from the
// target document and its repeat description, a separate preview document ("jovRep "
// and the source's title) in which the document is repeated over the description's final
// size at the preview resolution, with the display settings' distances, guides on the
// first repeat and an optional curves file applied afterwards; with the dialog the
// edited description and display settings are written back into the source.
//
// The source is followed by its title and 'DocI', the preview by the 'DocI' this module
// gave it: a document of the preview's title that another run or the user made is never
// resized or written. The source's layer locks and channel visibility are put back on
// every path. Errors inside a run travel as thrown 32-bit integers.

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/services/ServicedAutomationPlugin.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/plenvue/RepeatPreviewValues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The source document of one command.
struct RepeatPreviewSource
{
    std::string title; // without the UTF-8 mark
    int32_t index = 0; // 1-based among the open documents
    PSDocumentInfo info;
    std::vector<PSLayerInfo> layers;
    std::vector<PSChannelInfo> channels;
    ChannelSelection selection{};
    int32_t modeCode = 0; // 1 grey, 3 RGB, 4 CMYK, 5 HSL, 6 HSB, 7 multichannel, 9 Lab
    bool layersRead = false;
};

class RepeatPreviewPlugin : public ServicedAutomationPlugin
{
public:
    static constexpr const char* kProductName = "Cv Plenvue";
    static constexpr const char* kFormerProductName = "jov Plenvue";
    static constexpr const char* kPreviewPrefix = "jovRep ";
    static constexpr int32_t kMaximumDimension = 300000;
    static constexpr int32_t kPlayWithDialog = 1;
    // Strings of the module.
    static constexpr int32_t kNot8BitsText = 16001;
    static constexpr int32_t kRepeatProposalText = 16100;
    static constexpr int32_t kNoRepeatFoundText = 16101;
    static constexpr int32_t kHorizontalDropText = 17015;
    static constexpr int32_t kVerticalDropText = 17016;
    static constexpr int32_t kReadingText = 19100;
    static constexpr int32_t kWritingText = 19101;

    explicit RepeatPreviewPlugin(SPPlugin* plugin);
    ~RepeatPreviewPlugin() override;

    // "Reload" loads the dialog resource "RepeatPreviewUI" and starts the services
    // (profile list, drawer, converter, colour settings, pixel services and
    // "Tavorin Software/Cv Plenvue.xprf", copied once from "jov Plenvue.xprf").
    SPErr DoIt(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    // Keeps only the play option; nothing is recorded.
    int32_t ReadScriptParameters(PSActionsPlugInMessage* message);
    int32_t WriteScriptParameters(PSActionsPlugInMessage* message);
    int32_t RunMain();

    // The preview document's name for a source title: "jovRep " and the title, made a
    // document name (at most 63 bytes, cut at a character boundary).
    static std::string PreviewName(const std::string& title);
    // The curve preferences; a stored path that names no existing file switches the
    // curve off and empties the path.
    static void ReadCurvePreferences(bool& curve, std::string& path);

protected:
    // "Unload" forgets the preview documents made.
    void ReleaseBeforeUnload() override;
    // The dialog on the values: 1 "Make", 2 "Cancel", anything else not made.
    virtual int32_t RunDialog(RepeatPreviewValues& values);

private:
    void ReadSource();
    void ReadDocumentProfile();
    bool DetectRepeat(VRapport& result);
    void BuildPreview(bool progress);
    void ApplyCurve(int32_t previewID);
    void SelectSource();
    void CloseDocumentByID(int32_t id) noexcept;
    void RestoreSource() noexcept;
    void WriteSourceRecords();

    int32_t m_dialogMode = kPlayWithDialog;
    RepeatPreviewSource m_source;
    RepeatPreviewValues m_values;
    bool m_repeatFound = false;
    std::string m_previewName;
    std::vector<int32_t> m_targetLayers;
    // The preview documents this module made, by the 'DocI' of their source, until
    // "Unload".
    std::map<int32_t, int32_t> m_previews;
};

RepeatPreviewPlugin* CreateRepeatPreviewPlugin(SPPlugin* plugin);
