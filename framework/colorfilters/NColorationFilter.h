#pragma once
// NColorationFilter: renders one coloration onto image rectangles. Setup prepares
// everything the per-pixel work needs once per coloration: the output type, the
// decisions about the source (copied, converted or kept in its profile), the
// conversion of the simulation modes' result, one channel filter per mixing item with
// its colour table already in the mixing space, their light-to-dark order, the ink
// output through the colour engine, the ink channel filters and the operation codes
// the mixer runs. All of it is one plan, which copies share; Apply reads the plan and
// keeps what it works out for its band (the stage images, the source's channel
// layout) to itself, so that bands may run at once on one filter or on its copies
// (see README.md).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/colorfilters/ColorationOpTables.h"
#include "framework/colorfilters/ColorationPlanParts.h"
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
#include "platform/base/CpuPaths.h"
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
    // Setup with every request flag; its status is not reported (a failed set-up keeps
    // what it built).
    NColorationFilter(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType, int16_t depth,
                      int32_t cmmOption);
    // A copy that shares the plan (shareChannelFilters), or holds a copy of it with
    // channel filters, transforms and engines of its own; an engine that cannot be made
    // again throws NException -301.
    NColorationFilter(const NColorationFilter& other, bool shareChannelFilters);
    NColorationFilter(const NColorationFilter&) = delete;
    NColorationFilter& operator=(const NColorationFilter&) = delete;
    virtual ~NColorationFilter();

    // Prepares the filter; see README.md for the status codes. requestFlags: 1 the
    // colour path, 2 the colour engine, 4 the ink channel filters, 0x70000 the
    // caller's quality choice. Never throws.
    int32_t Setup(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType, int16_t depth,
                  int32_t cmmOption, int32_t requestFlags);
    // Lets the plan go: its transforms, engines and channel filters close with the last
    // copy that shares it; this filter is back to its state before any set-up.
    void ReleaseTransforms();

    // The mixer: every pixel of source (ink amounts, 8 or 16 bits) becomes the mixture
    // of the channel filters' colours in destination (the working depth and space).
    // 0, -101/-102 for other widths/heights, -103 for a source depth other than 8 or
    // 16 (nothing written), -999 for anything else. Reads the filter, never writes it.
    static int32_t MixRect(const NColorationFilter& filter, NImageDesc* source, NImageDesc* second,
                           NImageDesc* destination);
    // The ways the mixer can go: pixel by pixel through every operation's choice, or by
    // rows with the choices made once a call, on one of the CPU paths the rows run by
    // (colorationmix::RowPaths). MixRect takes the fastest way that covers the call; every
    // way gives the same bytes.
    enum class MixWay { PerPixel, Rows };
    // MixRect by the given way (rows by rowPath); byRows (may be null) tells whether the
    // rows took the call (rows that do not cover it, or a path this process does not run,
    // leave it to the per-pixel mixer).
    static int32_t MixRectBy(const NColorationFilter& filter, MixWay way, NImageDesc* source,
                             NImageDesc* destination, bool* byRows,
                             tvrk::base::CpuPath rowPath = tvrk::base::CpuPath::Scalar);

    // Renders the prepared coloration from source into destination (same width and
    // height): builds the stage list from the prepared state and runs it. 0, the first
    // stage's non-zero status, -1 when a stage image cannot be had, -999 for anything
    // else. Bands may run at once (see README.md).
    int32_t Apply(NImageDesc& source, NImageDesc& destination) const;

    // The stages Apply chains; each reads input (and second) and writes output.
    using StageOp = int32_t (*)(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                NImageDesc* output);
    static int32_t StageCmykRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                 NImageDesc* output);
    static int32_t InterleaveRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                  NImageDesc* output);
    static int32_t FillWhiteRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                 NImageDesc* output);
    static int32_t ConvertResultRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                     NImageDesc* output);
    static int32_t ConvertDepthRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                    NImageDesc* output);
    static int32_t EngineRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                              NImageDesc* output);
    static int32_t InkFilterRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                                 NImageDesc* output);
    static int32_t CopyRect(const NColorationFilter& filter, NImageDesc* input, NImageDesc* second,
                            NImageDesc* output);
    // The one process-wide lock of the host's colour-conversion callback (messages 101
    // and 102): the host's callback runs for one band at a time across all filters.
    static NMutex& HostConversionMutex();
    // Host message codes of the source conversion.
    static constexpr int kHostMessageDescribe = 101;
    static constexpr int kHostMessageRow = 102;
    // Channels before the first ink channel of the source that MixRect reads (Apply
    // works its own out from its source). It lives in the filter, not in the plan that
    // copies share, so that bands running at once never write a shared object.
    int32_t GetChannelOffset() const { return m_channelOffset; }
    void SetChannelOffset(int32_t offset) { m_channelOffset = offset; }

    const ChannelFilters& GetChannelFilters() const { return m_plan->channelFilters.items; }
    int32_t GetChannelFilterCount() const
    {
        return static_cast<int32_t>(m_plan->channelFilters.items.size());
    }
    int32_t GetOutputType() const { return m_plan->outputType; }
    int16_t GetDepth() const { return m_plan->depth; }
    int16_t GetOutputChannels() const { return m_plan->outputChannels; }
    void SetOpsOwned(bool owned) { m_opsOwned = owned; }
    bool GetOpsOwned() const { return m_opsOwned; }

    // The prepared state, for the stages and the host.
    int32_t GetFlags() const { return m_plan->flags; }
    int32_t GetBaseOpCode() const { return m_plan->baseOpCode; }
    int32_t GetFinishOpCode() const { return m_plan->finishOpCode; }
    int32_t GetBackgroundOpCode() const { return m_plan->backgroundOpCode; }
    MixBaseOp GetBaseOp() const { return m_plan->baseOp; }
    MixFinishOp GetFinishOp() const { return m_plan->finishOp; }
    MixBackgroundOp GetBackgroundOp() const { return m_plan->backgroundOp; }
    bool GetCopySource() const { return m_plan->copySource; }
    bool GetUseSourceProfile() const { return m_plan->useSourceProfile; }
    int32_t GetMaxInk() const { return m_plan->maxInk; }
    int32_t GetSupportDensity() const { return m_plan->supportDensity; }
    int32_t GetDarkPredominance() const { return m_plan->darkPredominance; }
    int16_t GetWorkDepth() const { return m_plan->workDepth; }
    int16_t GetWorkChannels() const { return m_plan->workChannels; }
    int16_t GetWorkSpace() const { return m_plan->workSpace; }
    int32_t GetMixSpace() const { return m_plan->mixSpace; }
    int32_t GetSimulationMode() const { return m_plan->simulationMode; }
    int32_t GetSortOrder() const { return m_plan->sortOrder; }
    int32_t GetExtraMethodKind() const { return m_plan->extraMethodKind; }
    const NMap* GetCurveMap() const { return m_plan->curveMap.get(); }
    int32_t GetProductionMode() const { return m_plan->productionMode; }
    bool GetProductionDarken() const { return m_plan->productionDarken; }
    TransformHandle GetSourceTransform() const { return m_plan->source.Transform(); }
    int32_t GetSourceFormat() const { return m_plan->source.Format(); }
    int32_t GetWorkFormat() const { return m_plan->workFormat; }
    int16_t GetConvertedDepth() const { return m_plan->convertedDepth; }
    int16_t GetWorkColorChannels() const { return m_plan->workColorChannels; }
    const NProfile* GetWorkProfile() const { return m_plan->workProfile.get(); }
    int32_t GetCmmOption() const { return m_plan->cmmOption; }
    TransformHandle GetResultTransform() const { return m_plan->resultTransform.Get(); }
    int32_t GetResultFormatIn() const { return m_plan->resultFormatIn; }
    int32_t GetResultFormatOut() const { return m_plan->resultFormatOut; }
    int16_t GetResultInDepth() const { return m_plan->resultInDepth; }
    int16_t GetResultInChannels() const { return m_plan->resultInChannels; }
    int16_t GetResultOutDepth() const { return m_plan->resultOutDepth; }
    int16_t GetResultOutChannels() const { return m_plan->resultOutChannels; }
    int32_t GetEngineVersion() const { return m_plan->engineVersion; }
    jovChromux GetEngine() const { return m_plan->engines.First(); }
    cmxTransform GetEngineTransform() const { return m_plan->engineTransform.Get(); }
    const NPath& GetConfigurationPath() const { return m_plan->engineTransform.GetConfigurationPath(); }
    const NPath& GetVariablesPath() const { return m_plan->engineTransform.GetVariablesPath(); }
    int16_t GetEngineInDepth() const { return m_plan->engineInDepth; }
    int16_t GetEngineInChannels() const { return m_plan->engineInChannels; }
    int16_t GetEngineOutDepth() const { return m_plan->engineOutDepth; }
    int16_t GetEngineOutChannels() const { return m_plan->engineOutChannels; }
    int32_t GetInkEngineIndex(int32_t ink) const;
    colorationops::InkOutputOp GetInkOutputOp(int32_t ink) const;
    const std::string& GetInkShortName(int32_t ink) const;
    int16_t GetInkDepth() const { return m_plan->inkDepth; }
    int16_t GetInkCount() const { return m_plan->inkCount; }
    int32_t GetInkFilterCount() const { return static_cast<int32_t>(m_plan->inkFilters.items.size()); }
    const NInkChannelFilter* GetInkFilter(int32_t index) const;
    int16_t GetInkFilterDepth() const { return m_plan->inkFilterDepth; }
    int16_t GetInkFilterInks() const { return m_plan->inkFilterInks; }
    HostCallback GetHostCallback() const { return m_plan->hostCallback; }
    void* GetHostUserData() const { return m_plan->hostUserData; }
    bool SharesChannelFilters() const { return m_sharesChannelFilters; }

private:
    // What one Apply call works out from its source.
    struct Band
    {
        int32_t flags = 0;
        int32_t channelOffset = 0;
        int16_t sourceColorChannels = 0;
        int16_t convertedChannels = 0;
    };
    // The source conversion, made by the first band that needs it from that band's
    // source and used by every band after it: once made it is published, and later bands
    // read it without taking the lock.
    class SourceConversion
    {
    public:
        SourceConversion() = default;
        SourceConversion(const SourceConversion& other);
        SourceConversion& operator=(const SourceConversion&) = delete;
        TransformHandle Transform() const;
        int32_t Format() const;
        std::mutex& Mutex() const { return m_mutex; }
        // Whether every member below is made and will not change again.
        bool Published() const { return m_published.load(std::memory_order_acquire); }
        // Under Mutex(), once every member below is set.
        void Publish() { m_published.store(true, std::memory_order_release); }

        // Under Mutex():
        colorcmm::OwnedTransform transform;
        int32_t format = kJovCMMFormatRGB8;
        int16_t depth = 0;
        int16_t channels = 0;
        bool hostConverts = false; // the host took over the rows (it answered message 101)

    private:
        mutable std::mutex m_mutex;
        std::atomic<bool> m_published{false};
    };
    // Everything Setup prepares, in the order it is made.
    struct Plan
    {
        // Set-up request.
        int32_t flags = 0;
        int32_t outputType = kOutputNone;
        int16_t depth = 0;
        int16_t outputChannels = 0;
        HostCallback hostCallback = nullptr;
        void* hostUserData = nullptr;
        // Colour engine.
        std::array<int32_t, kMaxInks> inkEngineIndex = NoInkPositions();
        std::array<std::string, kMaxInks> inkShortNames;
        int32_t engineVersion = 0;
        tvrk::coloration::EnginePool engines;
        tvrk::coloration::EngineTransform engineTransform;
        int16_t engineInDepth = 0;
        int16_t engineInChannels = 0;
        int16_t engineOutDepth = 0;
        int16_t engineOutChannels = 0;
        int16_t inkDepth = 0;
        int16_t inkCount = 0;
        std::array<colorationops::InkOutputOp, kMaxInks> inkOutputOps{};
        // Ink channel filters.
        tvrk::coloration::DeepList<NInkChannelFilter> inkFilters;
        int16_t inkFilterDepth = 0;
        int16_t inkFilterInks = 0;
        // Mixing parameters.
        int32_t cmmOption = 0;
        int32_t sortOrder = 0;
        int32_t simulationMode = 0;
        int32_t productionMode = 0;
        bool productionDarken = false;
        bool copySource = false;
        bool useSourceProfile = false;
        // Source conversion.
        int16_t convertedDepth = 0;
        tvrk::coloration::DeepOne<NProfile> workProfile;
        int16_t workColorChannels = 0;
        int32_t workFormat = kJovCMMFormatRGB8;
        SourceConversion source;
        // Result conversion.
        int32_t mixSpace = 0;
        colorcmm::OwnedTransform resultTransform;
        int32_t resultFormatIn = kJovCMMFormatRGB8;
        int32_t resultFormatOut = kJovCMMFormatRGB8;
        int16_t resultInDepth = 0;
        int16_t resultInChannels = 0;
        int16_t resultOutDepth = 0;
        int16_t resultOutChannels = 0;
        int32_t maxInk = 255;
        int32_t supportDensity = 255;
        int32_t darkPredominance = 255;
        int16_t workDepth = 0;
        int16_t workSpace = 0;
        // The coloration's curve as 65,536 32-bit values (empty without one); channel
        // filters without their own curve read it, copies of the plan share it too.
        std::shared_ptr<NMap> curveMap;
        // Channel filters in mixing order.
        tvrk::coloration::DeepList<NColorChannelFilter> channelFilters;
        int32_t extraMethodKind = colorationops::kMethodNone;
        // Pixel operations: a code, and a function the host may install for code -1.
        int32_t baseOpCode = -1;
        MixBaseOp baseOp = nullptr;
        int32_t finishOpCode = -1;
        MixFinishOp finishOp = nullptr;
        int32_t backgroundOpCode = -1;
        MixBackgroundOp backgroundOp = nullptr;
        int16_t workChannels = 0;
    };
    static std::array<int32_t, kMaxInks> NoInkPositions();

    int32_t SetupBody(Plan& plan, NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType,
                      int16_t depth, int32_t cmmOption, int32_t requestFlags) const;
    static int32_t PrepareEngineTransform(Plan& plan, const NInkScheme* inkScheme, int16_t depth);
    static int32_t BuildChannelFilters(Plan& plan, NColoration& coloration, const NInkScheme* inkScheme,
                                       int16_t depth);
    int32_t PrepareTransforms(Plan& plan, NColoration& coloration, int16_t depth, int32_t cmmOption) const;
    static int32_t PrepareResultConversion(Plan& plan, const NProfile& profile, int32_t space, int16_t depth,
                                           std::vector<NProfile>& chain);
    static int32_t BuildItemColors(Plan& plan, int32_t mixSpace, int32_t keyDepth, int32_t order);
    // The mixer with the channel offset of its band; rows on rowPath where one is given,
    // else on the fastest path.
    static int32_t MixRectAt(const NColorationFilter& filter, int32_t channelOffset, NImageDesc* source,
                             NImageDesc* destination, MixWay way = MixWay::Rows,
                             const tvrk::base::CpuPath* rowPath = nullptr, bool* byRows = nullptr);
    // Converts the band's source into the working space (the conversion made on first
    // use).
    int32_t ConvertSource(const Band& band, NImageDesc* input, NImageDesc* output) const;
    // Apply's stages over one source and destination and the images between them.
    struct StageList;
    // The stage list of the plan for the list's source and destination; the band takes
    // the share of the source's description the stages work out.
    static void BuildStages(const Plan& plan, Band& band, StageList& list);

    // Shared with the copies that share the plan; set up anew by Setup.
    std::shared_ptr<Plan> m_plan = std::make_shared<Plan>();
    bool m_opsOwned = true;
    bool m_sharesChannelFilters = false;
    int32_t m_channelOffset = 0;
};
