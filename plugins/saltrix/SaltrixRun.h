#pragma once
// One trapping command ("Do It"): reads the current multichannel document, synchronises
// the trapping set stored in it ('HtSc') with its channels, builds the chain that traps
// the channels (reader, trapping stage) and then, with the dialog, acts on the main
// dialog's closing item, or, without it, writes the trapped channels at once.
//
// Writing the trapped channels runs the chain over the whole document and sends the
// result to the document's alpha channels through the channel-pixels helper's 'Writ',
// inside one history state named after the product. A failure of the writing is the
// command's result: in a run with the dialog it is also shown (text 16003 and the
// number), a run without one only logs it, so an action or a batch sees it either way.
//
// Everything of a run is made by Execute and let go by Release, on every path.

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLayout;
class CLayoutFillData;
class CNewDataController;
class CPILayerNColoration;
class CPILayerRepeater;
class CPILayerFilterCTNR;
class CPILayerReader;
class CPILayerTrapping;
class CTrapping;
class CommandProgress;
class NColoration;
class NColorationCommonMarked;
class NColorations;
class SaltrixPlugin;
struct SaltrixDialogSources;

namespace saltrix_keys {
inline constexpr int32_t kNot8Bits = 16000;
inline constexpr int32_t kNotMultichannel = 16001;
inline constexpr int32_t kTooFewChannels = 16002;
inline constexpr int32_t kMakeFailed = 16003;
inline constexpr int32_t kRepeatOrigin = 16004;
// The document's trapping set was stored by a later version; ^1 is the version refused.
inline constexpr int32_t kStoredSetVersion = 16005;
inline constexpr int32_t kNewColorationName = 16070;
inline constexpr int32_t kColorationChannel = 16071;
inline constexpr int32_t kProgressDone = 19101;
inline constexpr int32_t kProgressTrapping = 19103;
} // namespace saltrix_keys

// What one run reads and builds, given up by Release.
struct SaltrixRunState
{
    std::string documentTitle, documentPath, documentFolder;
    int32_t documentIndex = -1;
    PSDocumentInfo documentInfo;
    std::vector<PSLayerInfo> layerList;
    std::vector<PSChannelInfo> channelList;
    ChannelSelection pixelInfo{};
    int32_t modeCode = 0;
    int32_t rulerUnits = 0;
    std::string workingRGB, workingCMYK, workingLab;
    VRapport repeatInfo{};
    Repeat repeatDisplay{};
    // Whether the document's stored set could not be read (it is then rebuilt from the
    // channels and left stored as it is until OK or Make writes the set).
    bool storedSetUnreadable = false;
    std::unique_ptr<CTrapping> trapping;
    // The document's colorations, refreshed from its channels; the first one is what the
    // preview renders and what the channel list shows, one row per channel.
    std::unique_ptr<NColorations> colorations;
    std::unique_ptr<CPILayerFilterCTNR> chain;
    std::unique_ptr<CPILayerReader> reader;
    std::unique_ptr<CPILayerTrapping> trappingStage;
    // The preview's stages after the trapping stage: off while the trapped channels are
    // written.
    std::unique_ptr<CPILayerNColoration> colorationStage;
    std::unique_ptr<CPILayerRepeater> repeater;
    std::unique_ptr<CLayout> rowLayout;
    std::unique_ptr<NColorationCommonMarked> marked;
    std::unique_ptr<CLayoutFillData> rowFill;
    // The progress windows (when there is a display), hidden until the channels are
    // written, and the receiver that is current for as long as the run lasts.
    std::unique_ptr<CommandProgress> progress;
};

class SaltrixRun : private SaltrixRunState
{
public:
    static constexpr int32_t kRepeatLimit = 300000;
    static constexpr int32_t kUserCancelled = 20304;
    // The row layout of the channel list, parsed with its terminating zero.
    static const std::string& RowLayoutTemplate();
    // The plug-in's mode code of a host image mode; -1 for the 32-bit float modes.
    static int32_t ModeCode(int32_t hostMode);
    // The colour-management library's working profiles: RGB and CMYK from the names
    // (the library's fallbacks "@sRGB" and "@EuroscaleCoated" when a name is empty or
    // not found), Lab "@CIELAB".
    static void SetWorkingProfiles(const std::string& rgbName, const std::string& cmykName);

    explicit SaltrixRun(SaltrixPlugin& plugin);
    ~SaltrixRun();
    SaltrixRun(const SaltrixRun&) = delete;
    SaltrixRun& operator=(const SaltrixRun&) = delete;

    // The main function of one run; throws host codes.
    int32_t Execute();
    // Lets go of everything the run made.
    void Release() noexcept;

    // The closing steps of the dialog's items, and the making of the trapped channels.
    int32_t StoreTrappingSet();
    int32_t MakeTrappedChannels();

    SaltrixPlugin& Plugin() { return m_plugin; }
    // The first coloration of the document's colorations; null without one.
    NColoration* FirstColoration() const;
    CNewDataController* Controller();

    // What the main dialog is given of the run: the set, the chain and its stages and
    // the document's data.
    SaltrixDialogSources DialogSources();

private:
    void ReadDocument();
    bool DocumentIsUsable();
    void OpenProgress();
    void ReadWorkingProfiles();
    void LoadInkSchemes();
    void ReadDocumentData();
    void ReadColorations();
    void PrepareSet();
    void RefreshColorations();
    void BuildChain();
    int32_t Finish();
    int32_t WriteTrappedChannels();
    static SPErr WriteTrappedChannelsProc(void* data);
    void ReportMakeFailure(int32_t result);
    void ShowMessage(int32_t key);

    SaltrixPlugin& m_plugin;
    std::unique_ptr<CNewDataController> m_ownController;
    int32_t m_writeResult = 0;
};
