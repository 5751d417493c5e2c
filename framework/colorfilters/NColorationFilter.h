#pragma once
// NColorationFilter: renders one coloration onto image rectangles. Setup prepares
// everything the per-pixel work needs once per coloration: the output type, the
// decisions about the source (copied, converted or kept in its profile), the
// conversion of the simulation modes' result, one channel filter per mixing item with
// its colour table already in the mixing space, their light-to-dark order, the ink
// output through the colour engine, the ink channel filters and the operation codes
// the mixer runs. One filter object serves one band at a time; parallel bands use
// copies that share the read-only channel filters (see README.md).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/colorfilters/ColorationOpTables.h"
#include "framework/colorfilters/MixState.h"
#include "framework/colorfilters/NColorChannelFilter.h"
#include "framework/colorfilters/NImageRect.h"
#include "framework/colorfilters/NMap.h"
#include "libs/color/ColorCMM.h"
#include "libs/color/HostCallback.h"
#include "libs/color/NInkChannelFilter.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NMutex.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/colorengine/Chromux.h"
#include "platform/colorengine/chromuxCMM.h"

class NColoration;
class NInkScheme;

class NColorationFilter
{
public:
    static constexpr int32_t kMaxInks = 32;

    // Output types: the space code of the coloration's profile, or ink output.
    static constexpr int32_t kOutputInks = 9;
    static constexpr int32_t kOutputNone = 0xFFFF;

    enum Flags : int32_t {
        kFlagColorPath = 0x1,
        kFlagEngine = 0x2,
        kFlagInkFilters = 0x4,
        kFlagInkOutput = 0x8,
        kFlagConvertResult = 0x10,
        kFlagConvertSource = 0x20,
        kFlagKeepSourceProfile = 0x40,
        kFlagQualityMask = 0x70000
    };

    enum Status : int32_t {
        kErrTransform = -1,
        kErrProfile = -38,
        kErrSpace = -100,
        kErrDepth = -103,
        kErrNoInkScheme = -200,
        kErrTooManyPositions = -201,
        kErrTooManyIDs = -202,
        kErrTooManyNames = -203,
        kErrEngineVersion = -300,
        kErrNoEngine = -301,
        kErrNoBaseConfig = -302,
        kErrNoExtraParams = -303,
        kErrNoConfiguration = -304,
        kErrNoVariables = -305,
        kErrCurve = -400,
        kErrSharedFilters = -500,
        kErrUnexpected = -999
    };

    using ChannelFilters = std::vector<std::shared_ptr<NColorChannelFilter>>;

    NColorationFilter();
    // Reset, then Setup with every request flag; its status is not reported (a failed
    // set-up keeps what it built).
    NColorationFilter(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType, int16_t depth,
                      int32_t cmmOption);
    // Reset, then CopyFrom; an engine that cannot be made again throws NException -301.
    NColorationFilter(const NColorationFilter& other, bool shareChannelFilters);
    NColorationFilter(const NColorationFilter&) = delete;
    NColorationFilter& operator=(const NColorationFilter&) = delete;
    virtual ~NColorationFilter();

    // Prepares the filter; see README.md for the status codes. requestFlags: 1 the
    // colour path, 2 the colour engine, 4 the ink channel filters, 0x70000 the
    // caller's quality choice. Never throws.
    int32_t Setup(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType, int16_t depth,
                  int32_t cmmOption, int32_t requestFlags);
    // Closes the transforms and the engine and lets the channel filters go.
    void ReleaseTransforms();

    // The mixer: every pixel of source (ink amounts, 8 or 16 bits) becomes the mixture
    // of the channel filters' colours in destination (the working depth and space).
    // 0, -101/-102 for other widths/heights, -103 for a source depth other than 8 or
    // 16 (nothing written), -999 for anything else. Reads the filter, never writes it.
    static int32_t MixRect(NColorationFilter& filter, NImageDesc* source, NImageDesc* second,
                           NImageDesc* destination);

    // Renders the prepared coloration from source into destination (same width and
    // height): builds the stage list from the prepared state and runs it. 0, the first
    // stage's non-zero status, -1 when a stage image cannot be had, -999 for anything
    // else. One filter object serves one band at a time (see README.md).
    int32_t Apply(NImageDesc& source, NImageDesc& destination);

    // The stages Apply chains; each reads input (and second) and writes output.
    using StageOp = int32_t (*)(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                NImageDesc* output);
    static int32_t StageCmykRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                 NImageDesc* output);
    static int32_t InterleaveRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                  NImageDesc* output);
    static int32_t ConvertSourceRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                     NImageDesc* output);
    static int32_t FillWhiteRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                 NImageDesc* output);
    static int32_t ConvertResultRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                     NImageDesc* output);
    static int32_t ConvertDepthRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                    NImageDesc* output);
    static int32_t EngineRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                              NImageDesc* output);
    static int32_t InkFilterRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                 NImageDesc* output);
    static int32_t CopyRect(NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                            NImageDesc* output);
    // The one process-wide lock of the host's colour-conversion callback (messages 101
    // and 102): the host's callback runs for one band at a time across all filters.
    static NMutex& HostConversionMutex();
    // Host message codes of the source conversion.
    static constexpr int kHostMessageDescribe = 101;
    static constexpr int kHostMessageRow = 102;
    // Channels before the first ink channel of the source the mixer reads. It lives in
    // the filter, not in the channel filters that copies share, so that bands running at
    // once never write a shared object.
    int32_t GetChannelOffset() const { return m_channelOffset; }
    void SetChannelOffset(int32_t offset) { m_channelOffset = offset; }

    const ChannelFilters& GetChannelFilters() const { return m_channelFilters; }
    int32_t GetChannelFilterCount() const { return static_cast<int32_t>(m_channelFilters.size()); }
    int32_t GetOutputType() const { return m_outputType; }
    int16_t GetDepth() const { return m_depth; }
    int16_t GetOutputChannels() const { return m_outputChannels; }
    void SetOpsOwned(bool owned) { m_opsOwned = owned; }
    bool GetOpsOwned() const { return m_opsOwned; }

    // The prepared state, for the stages and the host.
    int32_t GetFlags() const { return m_flags; }
    int32_t GetBaseOpCode() const { return m_baseOpCode; }
    int32_t GetFinishOpCode() const { return m_finishOpCode; }
    int32_t GetBackgroundOpCode() const { return m_backgroundOpCode; }
    MixBaseOp GetBaseOp() const { return m_baseOp; }
    MixFinishOp GetFinishOp() const { return m_finishOp; }
    MixBackgroundOp GetBackgroundOp() const { return m_backgroundOp; }
    bool GetCopySource() const { return m_copySource; }
    bool GetUseSourceProfile() const { return m_useSourceProfile; }
    int32_t GetMaxInk() const { return m_maxInk; }
    int32_t GetSupportDensity() const { return m_supportDensity; }
    int32_t GetDarkPredominance() const { return m_darkPredominance; }
    int16_t GetWorkDepth() const { return m_workDepth; }
    int16_t GetWorkChannels() const { return m_workChannels; }
    int16_t GetWorkSpace() const { return m_workSpace; }
    int32_t GetMixSpace() const { return m_mixSpace; }
    int32_t GetSimulationMode() const { return m_simulationMode; }
    int32_t GetSortOrder() const { return m_sortOrder; }
    int32_t GetExtraMethodKind() const { return m_extraMethodKind; }
    const NMap* GetCurveMap() const { return m_curveMap.get(); }
    int32_t GetProductionMode() const { return m_productionMode; }
    bool GetProductionDarken() const { return m_productionDarken; }
    TransformHandle GetSourceTransform() const { return m_sourceTransform; }
    int32_t GetSourceFormat() const { return m_sourceFormat; }
    int32_t GetWorkFormat() const { return m_workFormat; }
    int16_t GetConvertedDepth() const { return m_convertedDepth; }
    int16_t GetWorkColorChannels() const { return m_workColorChannels; }
    const NProfile* GetWorkProfile() const { return m_workProfile.get(); }
    int32_t GetCmmOption() const { return m_cmmOption; }
    TransformHandle GetResultTransform() const { return m_resultTransform; }
    int32_t GetResultFormatIn() const { return m_resultFormatIn; }
    int32_t GetResultFormatOut() const { return m_resultFormatOut; }
    int16_t GetResultInDepth() const { return m_resultInDepth; }
    int16_t GetResultInChannels() const { return m_resultInChannels; }
    int16_t GetResultOutDepth() const { return m_resultOutDepth; }
    int16_t GetResultOutChannels() const { return m_resultOutChannels; }
    int32_t GetEngineVersion() const { return m_engineVersion; }
    jovChromux GetEngine() const { return m_engine; }
    cmxTransform GetEngineTransform() const { return m_engineTransform; }
    const NPath& GetConfigurationPath() const { return m_configurationPath; }
    const NPath& GetVariablesPath() const { return m_variablesPath; }
    int16_t GetEngineInDepth() const { return m_engineInDepth; }
    int16_t GetEngineInChannels() const { return m_engineInChannels; }
    int16_t GetEngineOutDepth() const { return m_engineOutDepth; }
    int16_t GetEngineOutChannels() const { return m_engineOutChannels; }
    int32_t GetInkEngineIndex(int32_t ink) const;
    colorationops::InkOutputOp GetInkOutputOp(int32_t ink) const;
    const std::string& GetInkShortName(int32_t ink) const;
    int16_t GetInkDepth() const { return m_inkDepth; }
    int16_t GetInkCount() const { return m_inkCount; }
    int32_t GetInkFilterCount() const { return static_cast<int32_t>(m_inkFilters.size()); }
    const NInkChannelFilter* GetInkFilter(int32_t index) const;
    int16_t GetInkFilterDepth() const { return m_inkFilterDepth; }
    int16_t GetInkFilterInks() const { return m_inkFilterInks; }
    HostCallback GetHostCallback() const { return m_hostCallback; }
    void* GetHostUserData() const { return m_hostUserData; }
    bool SharesChannelFilters() const { return m_sharesChannelFilters; }

private:
    void Reset();
    int32_t CopyFrom(const NColorationFilter& other, bool shareChannelFilters);
    int32_t SetupBody(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType, int16_t depth,
                      int32_t cmmOption, int32_t requestFlags);
    int32_t PrepareEngineTransform(const NInkScheme* inkScheme, int16_t depth);
    int32_t BuildChannelFilters(NColoration& coloration, const NInkScheme* inkScheme, int16_t depth);
    int32_t PrepareTransforms(NColoration& coloration, int16_t depth, int32_t cmmOption);
    int32_t PrepareResultConversion(NColoration& coloration, const NProfile& profile, int32_t space,
                                    int16_t depth, std::vector<NProfile>& chain);
    int32_t BuildItemColors(int32_t mixSpace, int32_t keyDepth, int32_t order);

    // Set-up request.
    int32_t m_flags = 0;
    int32_t m_outputType = kOutputNone;
    int16_t m_depth = 0;
    int16_t m_outputChannels = 0;
    // Channel filters in mixing order; copies made to share them hold them too.
    ChannelFilters m_channelFilters;
    // Pixel operations: a code, and a function the host may install for code -1.
    int32_t m_baseOpCode = -1;
    MixBaseOp m_baseOp = nullptr;
    int32_t m_finishOpCode = -1;
    MixFinishOp m_finishOp = nullptr;
    int32_t m_backgroundOpCode = -1;
    MixBackgroundOp m_backgroundOp = nullptr;
    // Mixing parameters.
    bool m_copySource = false;
    bool m_useSourceProfile = false;
    int32_t m_maxInk = 255;
    int32_t m_supportDensity = 255;
    int32_t m_darkPredominance = 255;
    int16_t m_workDepth = 0;
    int16_t m_workChannels = 0;
    int16_t m_workSpace = 0;
    int32_t m_mixSpace = 0;
    int32_t m_simulationMode = 0;
    int32_t m_sortOrder = 0;
    int32_t m_extraMethodKind = 1;
    // Images of the stages.
    NImageRect m_mixImage;
    // The coloration's curve as 65,536 32-bit values (empty without one); channel
    // filters without their own curve read it, copies sharing them share it too.
    std::shared_ptr<NMap> m_curveMap;
    int32_t m_productionMode = 0;
    bool m_productionDarken = false;
    NImageRect m_interleavedImage;
    NImageRect m_cmykSourceImage;
    // Source conversion.
    TransformHandle m_sourceTransform = nullptr;
    int32_t m_sourceFormat = 8;
    int32_t m_workFormat = 8;
    int16_t m_sourceDepth = 0;
    int16_t m_sourceChannels = 0;
    int16_t m_sourceColorChannels = 0;
    int16_t m_convertedDepth = 0;
    int16_t m_convertedChannels = 0;
    int16_t m_workColorChannels = 0;
    NImageRect m_convertedSourceImage;
    std::unique_ptr<NProfile> m_workProfile;
    int32_t m_cmmOption = 0;
    // Result conversion.
    TransformHandle m_resultTransform = nullptr;
    int32_t m_resultFormatIn = 8;
    int32_t m_resultFormatOut = 8;
    int16_t m_resultInDepth = 0;
    int16_t m_resultInChannels = 0;
    int16_t m_resultOutDepth = 0;
    int16_t m_resultOutChannels = 0;
    NImageRect m_resultImage;
    // Colour engine.
    int32_t m_engineVersion = 0;
    NString m_baseConfig;
    NString m_extraParams;
    jovChromux m_engine = nullptr;
    NPath m_configurationPath;
    NPath m_variablesPath;
    cmxTransform m_engineTransform = nullptr;
    int16_t m_engineInDepth = 0;
    int16_t m_engineInChannels = 0;
    int16_t m_engineOutDepth = 0;
    int16_t m_engineOutChannels = 0;
    std::array<int32_t, kMaxInks> m_inkEngineIndex{};
    NImageRect m_engineBuffer;
    NImageRect m_engineInputImage;
    NImageRect m_inkDepthImage;
    std::array<std::string, kMaxInks> m_inkShortNames;
    int16_t m_inkDepth = 0;
    int16_t m_inkCount = 0;
    std::array<colorationops::InkOutputOp, kMaxInks> m_inkOutputOps{};
    NImageRect m_inkImage;
    // Ink channel filters.
    std::vector<std::unique_ptr<NInkChannelFilter>> m_inkFilters;
    int16_t m_inkFilterDepth = 0;
    int16_t m_inkFilterInks = 0;
    // Host link and bookkeeping.
    HostCallback m_hostCallback = nullptr;
    void* m_hostUserData = nullptr;
    bool m_opsOwned = true;
    bool m_sharesChannelFilters = false;
    int32_t m_channelOffset = 0;
    // The host took over the row conversions of the source (it answered message 101).
    bool m_hostConverts = false;
};
