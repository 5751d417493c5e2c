/*
 * Turns a coloration, an optional ink scheme, an output type and a depth into a Plan: the
 * transforms, channel filters, sort order and operation codes that mixing needs. Setup fills a
 * fresh Plan in stages (separation engine, ink filters, colour path), and the first non-zero
 * status ends the work. In the colour path the simulation mode picks the mixing space and profile
 * chain, which shape the filters' tables, which in turn give the sort keys. Copies of a filter may
 * share one Plan, so Setup and ReleaseTransforms swap in a new Plan and leave the shared one
 * alone.
 */
#include "framework/colorfilters/NColorationFilter.h"

#include <algorithm>
#include <cmath>

#include "framework/colorfilters/ColorationMixFunctions.h"
#include "libs/color/ColorEngineCalls.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"

namespace {

// Pixel formats of the colour-management library used by the result conversion.
constexpr int32_t kFormatRGB8 = kJovCMMFormatRGB8;
constexpr int32_t kFormatRGB16 = kJovCMMFormatRGB16;
constexpr int32_t kFormatLab8 = kJovCMMFormatLab8;
constexpr int32_t kFormatLab16 = kJovCMMFormatLab16;
constexpr int32_t kFormatXYZFloat = kJovCMMFormatXYZFloat;
// The host's 16-bit Lab; its 8-bit Lab is kFormatLab8 byte for byte.
constexpr int32_t kFormatHostLab16 = kJovCMMFormatHostLab16;
constexpr int kIntentAbsolute = 3;
// D50 on the 0..100 scale of XYZ colours; floating-point tables are relative to it.
constexpr float kD50[3] = {96.42f, 100.0f, 82.49f};

// A missing key counts as "not this word", so callers fall to their default branch when a setting
// is absent. Case is ignored: "y" matches "Y".
bool WordIs(const NColorBaseXML& record, const char* key, const char* word)
{
    NString text;
    return record.GetString(key, text) && text.CompareNoCase(word) == 0;
}

// A profile record with these keys, resolved to its profile.
NProfile MakeRecord(const char* alias, const char* blackPoint, const char* intent, const char* space)
{
    NProfile record(nullptr);
    record.Load(NString(""), NPath(alias));
    record.SetCString("BlackPoint", blackPoint);
    record.SetCString("Intent", intent);
    record.SetCString("PreserveColors", "N");
    record.SetCString("Space", space);
    return record;
}

// An unreadable profile class yields kSpaceNone, which fails the later comparisons with Lab and
// RGB; in Abstract mode that ends in kErrSpace.
int32_t SpaceOfHandle(ProfileHandle handle)
{
    int32_t profileClass = 0;
    if (!colorcmm::GetProfileClass(handle, profileClass))
        return kSpaceNone;
    return SpaceFromProfileClass(profileClass);
}

// Rounds to nearest with halves away from zero, so 101.6 becomes 102 where a plain cast would give
// 101.
int32_t RoundKey(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

NColorationFilter::NColorationFilter() = default;

NColorationFilter::NColorationFilter(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType,
                                     int16_t depth, int32_t cmmOption)
{
    // The request flags of -1 have every bit set, so no stage is held back and only the output
    // type decides what runs. The status is dropped here; a caller that needs it has to call Setup
    // itself.
    Setup(coloration, inkScheme, outputType, depth, cmmOption, -1);
}

// With sharing, both objects point at one Plan; otherwise the Plan is copied through its copy
// constructor. The sharing mark stays with the new object for good: a later Setup of its colour
// path stops with kErrSharedFilters before any channel filter is built.
NColorationFilter::NColorationFilter(const NColorationFilter& other, bool shareChannelFilters)
    : m_plan(shareChannelFilters ? other.m_plan : std::make_shared<Plan>(*other.m_plan)),
      m_opsOwned(other.m_opsOwned), m_sharesChannelFilters(shareChannelFilters),
      m_channelOffset(other.m_channelOffset)
{
}

NColorationFilter::~NColorationFilter() = default;

// Zero is a valid engine position, so the zero-initialised array has to be overwritten with -1,
// the value for "no position".
std::array<int32_t, NColorationFilter::kMaxInks> NColorationFilter::NoInkPositions()
{
    std::array<int32_t, kMaxInks> positions{};
    positions.fill(-1);
    return positions;
}

// The copy gets its own duplicate of the transform, so the two objects never release the same
// handle. Only the source's mutex is taken, because nobody else can see the new object yet.
// Publish comes last, once every field is in place.
NColorationFilter::SourceConversion::SourceConversion(const SourceConversion& other)
{
    std::lock_guard<std::mutex> lock(other.m_mutex);
    transform.Reset(other.transform ? jovCMM_DuplicateTransform(other.transform.Get()) : nullptr);
    format = other.format;
    depth = other.depth;
    channels = other.channels;
    hostConverts = other.hostConverts;
    if (other.Published())
        Publish();
}

// The lock covers reading the handle, not using it. The handle stays owned by this object, so the
// caller must not free it or keep it beyond the object's life.
TransformHandle NColorationFilter::SourceConversion::Transform() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return transform.Get();
}

int32_t NColorationFilter::SourceConversion::Format() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return format;
}

// An empty Plan is put in place rather than a null pointer because the getters dereference m_plan
// without a check.
void NColorationFilter::ReleaseTransforms()
{
    // A plan shared with copies lives on in the copies that still hold it.
    m_plan = std::make_shared<Plan>();
}

int32_t NColorationFilter::Setup(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType,
                                 int16_t depth, int32_t cmmOption, int32_t requestFlags)
{
    // A failed set-up keeps what it built.
    auto plan = std::make_shared<Plan>();
    // The work goes into a local Plan, so m_plan still refers to the previous one until the body
    // has returned. Copies that share the previous Plan do not see the change.
    const int32_t status = tvrk::AtBoundary("NColorationFilter::Setup", kErrUnexpected, [&] {
        return SetupBody(*plan, coloration, inkScheme, outputType, depth, cmmOption, requestFlags);
    });
    m_plan = std::move(plan);
    return status;
}

// Two sets of flags meet here. plan.flags says what the output type calls for, while requestFlags
// says which stages the caller wants now. The ink filters and the colour path run only when both
// agree; the engine stage looks at the request and the output type directly.
int32_t NColorationFilter::SetupBody(Plan& plan, NColoration& coloration, const NInkScheme* inkScheme,
                                     int32_t outputType, int16_t depth, int32_t cmmOption,
                                     int32_t requestFlags) const
{
    plan.flags = requestFlags & kFlagQualityMask;
    if (outputType == 1 || outputType == 3) {
        plan.flags |= kFlagColorPath;
        plan.outputChannels = 3;
    } else if (outputType == 4) {
        plan.flags |= kFlagColorPath;
        plan.outputChannels = 4;
    } else if (outputType == kOutputInks) {
        if (inkScheme == nullptr)
            return kErrNoInkScheme;
        plan.flags |= kFlagColorPath | kFlagEngine | kFlagInkFilters | kFlagInkOutput;
        // The scheme's ink count becomes the channel count of the output, which is why this output
        // type cannot go on without a scheme.
        plan.outputChannels = static_cast<int16_t>(inkScheme->GetInkCount());
    } else if (outputType >= 10 && outputType <= 17) {
        plan.flags |= kFlagColorPath;
        // Types 10 to 17 stand for 5 to 12 channels: type 10 gives 10 - 5 = 5 and type 17 gives
        // 12. A type outside all these branches gets no colour path flag, so Setup ends with 0
        // before any transform is prepared.
        plan.outputChannels = static_cast<int16_t>(outputType - 5);
    }
    plan.outputType = outputType;
    plan.depth = depth;
    // The callback has to be stored before PrepareTransforms runs, since its presence there
    // decides whether the source is converted or keeps its own profile.
    plan.hostCallback = coloration.GetHostCallback();
    plan.hostUserData = coloration.GetHostUserData();
    if ((requestFlags & kFlagEngine) != 0 && outputType == kOutputInks)
        if (int32_t status = PrepareEngineTransform(plan, inkScheme, depth))
            return status;
    if ((requestFlags & kFlagInkFilters) != 0 && (plan.flags & kFlagInkFilters) != 0)
        if (int32_t status = BuildChannelFilters(plan, coloration, inkScheme, depth))
            return status;
    if ((requestFlags & kFlagColorPath) == 0 || (plan.flags & kFlagColorPath) == 0)
        return 0;
    return PrepareTransforms(plan, coloration, depth, cmmOption);
}

// Finds where each ink sits in the engine's output pixel, starts the engine named by the scheme's
// configuration and picks one output operation per ink. The ink count is checked against kMaxInks
// first because the per-ink arrays of the Plan have that fixed size.
int32_t NColorationFilter::PrepareEngineTransform(Plan& plan, const NInkScheme* inkScheme, int16_t depth)
{
    if (inkScheme == nullptr)
        return kErrNoInkScheme;
    const int inks = inkScheme->GetInkCount();
    if (inks > kMaxInks)
        return kErrTooManyPositions;
    // Every entry starts at -1, so an ink the scheme gives no position for ends up with the NoInk
    // operation instead of reading channel 0.
    plan.inkEngineIndex.fill(-1);
    inkScheme->GetChromuxPositions(plan.inkEngineIndex.data(), plan.inkEngineIndex.size());
    if (inks > kMaxInks)
        return kErrTooManyNames;
    inkScheme->GetInkNames(plan.inkShortNames.data(), plan.inkShortNames.size(), true);

    const NChromuxCfg config = inkScheme->GetChromuxCfg();
    plan.engineVersion = config.GetVersion();
    const ColorEngineCalls& calls = ColorEngineCalls::Current();
    // Version 1 is started from two configuration texts and its input layout is fixed here.
    // Version 2 is made from two files and is asked for its own depths and channel counts.
    if (plan.engineVersion == 1) {
        NString baseConfig;
        NString extraParams;
        if (!config.GetString("BaseConfig", baseConfig))
            return kErrNoBaseConfig;
        if (!config.GetString("ExtraParams", extraParams))
            return kErrNoExtraParams;
        if (!plan.engines.Start(baseConfig, extraParams))
            return kErrNoEngine;
        // The separation engine works on 16-bit samples whatever the document's depth;
        // at depth 8 the ink operations narrow its samples into 1-byte inks.
        plan.engineInDepth = 16;
        plan.engineInChannels = 3;
        plan.engineOutDepth = 16;
        plan.engineOutChannels = calls.m_getChannels(plan.engines.First());
        plan.inkDepth = depth;
        plan.inkCount = static_cast<int16_t>(inks);
        // With 6 engine channels, an ink at position 5 is copied, while position 6 is turned into
        // -1 and gets NoInk.
        for (int i = 0; i < inks; ++i) {
            // A position the engine does not produce would be read past its pixel.
            if (plan.inkEngineIndex[i] >= plan.engineOutChannels)
                plan.inkEngineIndex[i] = -1;
            const colorationops::InkOutput kind =
                plan.inkEngineIndex[i] < 0 ? colorationops::InkOutput::NoInk : colorationops::InkOutput::Copy;
            plan.inkOutputOps[i] = colorationops::SelectInkOutputOp(kind, plan.engineOutDepth, plan.inkDepth);
        }
        return 0;
    }
    if (plan.engineVersion == 2) {
        NString configuration;
        NString variables;
        if (!config.GetString("Configuration", configuration))
            return kErrNoConfiguration;
        if (!config.GetString("Variables", variables))
            return kErrNoVariables;
        NPath configurationPath(configuration);
        NPath variablesPath(variables);
        const NPath schemeFile = inkScheme->GetPath();
        // File names in the configuration are taken relative to the folder of the scheme's file. A
        // scheme without a path, such as one not loaded from a file, leaves both names as they
        // were given.
        if (!schemeFile.IsEmpty()) {
            configurationPath = schemeFile.GetParent();
            configurationPath.Append(configuration);
            variablesPath = schemeFile.GetParent();
            variablesPath.Append(variables);
        }
        if (!plan.engineTransform.Make(configurationPath, variablesPath))
            return kErrNoEngine;
        const cmxTransform engineTransform = plan.engineTransform.Get();
        plan.engineInDepth = static_cast<int16_t>(calls.m_getInBPC(engineTransform));
        plan.engineInChannels = static_cast<int16_t>(calls.m_getInChannels(engineTransform));
        plan.engineOutDepth = static_cast<int16_t>(calls.m_getOutBPC(engineTransform));
        plan.engineOutChannels = static_cast<int16_t>(calls.m_getOutChannels(engineTransform));
        // Ink operations are chosen for 8-bit and 16-bit engine output only. Any other depth ends
        // here with status 0, and the ink depth, ink count and operations keep the values the Plan
        // started with.
        if (plan.engineOutDepth != 8 && plan.engineOutDepth != 16)
            return 0;
        plan.inkDepth = plan.engineOutDepth;
        plan.inkCount = static_cast<int16_t>(inks);
        static const std::string kProcessInks = "CMYK";
        for (int i = 0; i < inks; ++i) {
            if (plan.inkEngineIndex[i] >= plan.engineOutChannels)
                plan.inkEngineIndex[i] = -1;
            // An ink with a position is inverted unless the engine takes four channels and the
            // ink's short name is found in "CMYK"; then it is copied as it is. With three input
            // channels even the ink named "K" is inverted.
            colorationops::InkOutput kind = colorationops::InkOutput::InvertedCopy;
            if (plan.inkEngineIndex[i] < 0)
                kind = colorationops::InkOutput::NoInk;
            else if (plan.engineInChannels == 4 &&
                     kProcessInks.find(plan.inkShortNames[i]) != std::string::npos)
                kind = colorationops::InkOutput::Copy;
            plan.inkOutputOps[i] = colorationops::SelectInkOutputOp(kind, plan.engineOutDepth, plan.inkDepth);
        }
        return 0;
    }
    return kErrEngineVersion;
}

// Makes one NInkChannelFilter per coloration item, in the coloration's order, and keeps those that
// have work to do. It reads plan.flags, so the output type must have been evaluated before this
// call.
int32_t NColorationFilter::BuildChannelFilters(Plan& plan, NColoration& coloration,
                                               const NInkScheme* inkScheme, int16_t depth)
{
    if (inkScheme == nullptr)
        return kErrNoInkScheme;
    const int inks = inkScheme->GetInkCount();
    if (inks > kMaxInks)
        return kErrTooManyIDs;
    int32_t ids[kMaxInks];
    // Slots that GetInkIDs does not fill stay at -1 instead of holding stack contents.
    std::fill(std::begin(ids), std::end(ids), -1);
    inkScheme->GetInkIDs(ids, kMaxInks);
    plan.inkFilters.items.reserve(coloration.GetItemCount());
    for (auto item = coloration.ItemsBegin(); item != coloration.ItemsEnd(); ++item) {
        auto filter = std::make_shared<NInkChannelFilter>(**item, ids, inks, depth, plan.flags);
        if (!filter->IsIdle())
            plan.inkFilters.items.push_back(std::move(filter));
    }
    plan.inkFilterDepth = depth;
    plan.inkFilterInks = static_cast<int16_t>(inks);
    return 0;
}

// The order of the steps matters. The simulation mode must be known before
// PrepareResultConversion, which may replace both the mixing space and the profile chain. The
// filters are built from that chain, the scaled depth and the curve, and only then can the sort
// keys and the operation codes be worked out.
int32_t NColorationFilter::PrepareTransforms(Plan& plan, NColoration& coloration, int16_t depth,
                                             int32_t cmmOption) const
{
    plan.cmmOption = cmmOption;
    const NProfile profile(coloration.GetProfile(), &coloration);
    int32_t space = kSpaceNone;
    {
        // The handle is needed just to learn the colour space, so the inner block lets it go
        // before the long part of the set-up.
        colorcmm::OwnedProfile handle(const_cast<NProfile&>(profile).GetHandle(true));
        if (!handle)
            return kErrProfile;
        space = SpaceOfHandle(handle.Get());
    }

    // 1 mixes from light to dark, 2 from dark to light, and 0 leaves the items in the coloration's
    // own order.
    plan.sortOrder = WordIs(coloration, "SortMethod", "Light2Dark")   ? 1
                     : WordIs(coloration, "SortMethod", "Dark2Light") ? 2
                                                                      : 0;
    plan.simulationMode = colorationops::kModeMethods;
    plan.productionMode = 0;
    plan.productionDarken = false;
    if (WordIs(coloration, "SimulationType", "Production")) {
        plan.simulationMode = colorationops::kModeProduction;
        plan.productionMode = 1;
    } else if (WordIs(coloration, "SimulationType", "ProductionDarken")) {
        plan.simulationMode = colorationops::kModeProduction;
        plan.productionMode = 1;
        plan.productionDarken = true;
    } else if (WordIs(coloration, "SimulationType", "ProductionPigment")) {
        plan.simulationMode = colorationops::kModeProductionPigment;
        plan.productionMode = 2;
        // This mode imposes light to dark whatever SortMethod says, so it has to come after the
        // line that reads SortMethod.
        plan.sortOrder = 1;
    } else if (WordIs(coloration, "SimulationType", "Abstract")) {
        plan.simulationMode = colorationops::kModeAbstract;
    }
    plan.copySource = false;

    if (WordIs(coloration, "CopySource", "Y")) {
        plan.useSourceProfile = WordIs(coloration, "UseSourceProfile", "Y");
        plan.convertedDepth = depth;
        // A host callback outranks UseSourceProfile: when one is set, the source is converted even
        // if the coloration asks to keep its profile.
        if (!plan.useSourceProfile || plan.hostCallback != nullptr) {
            plan.flags |= kFlagConvertSource;
            // A Lab coloration in a production or Abstract mode takes its source through ProPhoto
            // RGB. All other cases convert into the coloration's own profile.
            if (plan.simulationMode != colorationops::kModeMethods && space == kSpaceLab)
                plan.workProfile.item =
                    std::make_unique<NProfile>(MakeRecord("@ProPhotoRGB", "D", "Default", "RGB"));
            else
                plan.workProfile.item = std::make_unique<NProfile>(profile, nullptr);
            plan.source.format = 0;
        } else {
            plan.flags |= kFlagKeepSourceProfile;
            plan.workProfile.item = std::make_unique<NProfile>(profile, nullptr);
            // The host's 8-bit Lab is the library's 8-bit Lab byte for byte.
            plan.source.format = space != kSpaceLab ? 0 : depth == 8 ? kFormatLab8 : kFormatHostLab16;
        }
        colorcmm::OwnedProfile work(plan.workProfile.item->GetHandle(true));
        // When the working profile cannot be opened, the space recorded in the profile entry is
        // used, so the channel count and format still get a value.
        const int32_t workSpace = work ? SpaceOfHandle(work.Get()) : plan.workProfile.item->GetSpace();
        plan.workColorChannels = static_cast<int16_t>(ChannelCountOfSpace(workSpace));
        plan.workFormat = FormatOfSpace(workSpace, depth);
        plan.copySource = true;
    }

    std::vector<NProfile> chain;
    // The chain starts as the coloration's profile alone and mixSpace as its space.
    // PrepareResultConversion replaces both for modes that mix elsewhere, so they must be set
    // before it is called.
    chain.emplace_back(profile, nullptr);
    plan.mixSpace = space;
    if (int32_t status = PrepareResultConversion(plan, profile, space, depth, chain))
        return status;

    coloration.GetInt("MaxInk", plan.maxInk);
    coloration.GetInt("SupportDensity", plan.supportDensity);
    coloration.GetInt("DarkPredominance", plan.darkPredominance);
    // The test for 255 has to precede the scaling below, which would turn 255 into 65535. Replaced
    // by 102, the value becomes 102 * 257 = 26214 at 16 bits. The pigment production mode keeps
    // 255.
    if (plan.simulationMode == colorationops::kModeProduction && plan.darkPredominance == 255)
        plan.darkPredominance = 102;

    // Abstract mode mixes in floating-point XYZ whatever depth was requested; the requested depth
    // returns in the result conversion.
    plan.workDepth = plan.simulationMode == colorationops::kModeAbstract ? 32 : depth;
    plan.workSpace =
        static_cast<int16_t>(plan.simulationMode == colorationops::kModeAbstract ? kSpaceXYZ : plan.mixSpace);
    // The three settings are on a 0..255 scale. Multiplying by 257 stretches it exactly over 16
    // bits, as 255 * 257 = 65535, and depth 32 uses the same scale. At depth 8 they stay
    // unchanged.
    if (plan.workDepth == 16 || plan.workDepth == 32) {
        plan.maxInk *= 257;
        plan.supportDensity *= 257;
        plan.darkPredominance *= 257;
    } else if (plan.workDepth != 8) {
        return kErrDepth;
    }

    const NColorCurve curve = coloration.CopyCurve();
    plan.curveMap.reset();
    // A curve set to "Active" = "N" is treated like no curve at all, and curveMap stays empty. The
    // channel filters receive this map as a raw pointer, so the Plan holds it alongside them.
    if (curve.HasCurves() && !WordIs(curve, "Active", "N")) {
        auto map = std::make_shared<NMap>();
        if (!map->Allocate(static_cast<int64_t>(NMap::kCurveEntries) * sizeof(int32_t)))
            return kErrTransform;
        if (curve.GetLUT(map->GetInt32(), NMap::kCurveEntries, 0) != 0)
            return kErrCurve;
        plan.curveMap = std::move(map);
    }

    if (m_sharesChannelFilters)
        return kErrSharedFilters;

    // Room for at least one entry is reserved because an empty coloration may still get the extra
    // item below.
    plan.channelFilters.items.reserve(std::max<size_t>(coloration.GetItemCount(), 1));
    // Each filter's Setup can write the extra method through a pointer to this field, and
    // SelectFilterOps reads it afterwards, so it needs a defined value even if no filter reports
    // one.
    plan.extraMethodKind = colorationops::kMethodNone;
    const int32_t chainCount = static_cast<int32_t>(chain.size());
    for (auto item = coloration.ItemsBegin(); item != coloration.ItemsEnd(); ++item) {
        TransformHandle transform = nullptr;
        auto filter = std::make_shared<NColorChannelFilter>();
        const int32_t status =
            filter->Setup(**item, chain.data(), chainCount, plan.flags, plan.workDepth, cmmOption, &transform,
                          plan.curveMap.get(), &plan.extraMethodKind);
        // The coloration receives the transform before the status is tested, so one made by a
        // Setup that failed later on is not lost.
        coloration.AddTransform(transform);
        // A filter whose set-up failed has operations the mixer cannot run.
        if (status != 0)
            return status;
        if (!filter->IsSkipped())
            plan.channelFilters.items.push_back(std::move(filter));
    }
    if (plan.channelFilters.items.empty() &&
        (plan.flags & (kFlagConvertSource | kFlagKeepSourceProfile)) == 0) {
        // Nothing mixes and nothing is copied: an extra item still gives the background.
        NColorationItem extra(coloration.GetSpace(), nullptr);
        // Channel -2 marks the item as the extra one. It goes through the same Setup as a normal
        // item, which is how the background method reaches extraMethodKind.
        extra.SetString("ChannelNo", NString(std::to_string(NColorChannelFilter::kExtraChannel)));
        TransformHandle transform = nullptr;
        auto filter = std::make_shared<NColorChannelFilter>();
        const int32_t status =
            filter->Setup(extra, chain.data(), chainCount, plan.flags, plan.workDepth, cmmOption, &transform,
                          plan.curveMap.get(), &plan.extraMethodKind);
        coloration.AddTransform(transform);
        if (status != 0)
            return status;
        plan.channelFilters.items.push_back(std::move(filter));
    }

    // Sort keys exist in 8-bit and 16-bit scale only, so the floating-point depth of Abstract mode
    // uses 16-bit keys.
    if (int32_t status =
            BuildItemColors(plan, plan.mixSpace, plan.workDepth == 32 ? 16 : plan.workDepth, plan.sortOrder))
        return status;

    colorationops::FilterOpCodes ops;
    // The codes depend on the extra method collected from the filters, so this cannot move ahead
    // of the filter loop. The functions are then looked up from the codes, which keeps both forms
    // in the Plan in step.
    if (int32_t status = colorationops::SelectFilterOps(plan.workDepth, plan.mixSpace, plan.copySource,
                                                        plan.simulationMode, plan.extraMethodKind, ops))
        return status;
    plan.baseOpCode = ops.base;
    plan.finishOpCode = ops.finish;
    plan.backgroundOpCode = ops.background;
    plan.baseOp = colorationmix::BaseFunction(plan.baseOpCode);
    plan.finishOp = colorationmix::FinishFunction(plan.finishOpCode);
    plan.backgroundOp = colorationmix::BackgroundFunction(plan.backgroundOpCode);
    plan.workChannels = ops.workChannels;
    return 0;
}

// Decides whether mixing happens outside the coloration's own space and, if so, prepares the way
// back. It rewrites the chain for the items' colours and mixSpace, and creates the transform that
// brings the mixed result to the coloration's profile at the requested depth.
int32_t NColorationFilter::PrepareResultConversion(Plan& plan, const NProfile& profile, int32_t space,
                                                   int16_t depth, std::vector<NProfile>& chain)
{
    const bool production = plan.simulationMode == colorationops::kModeProduction ||
                            plan.simulationMode == colorationops::kModeProductionPigment;
    const bool abstract = plan.simulationMode == colorationops::kModeAbstract;
    if (!production && !abstract)
        return 0;
    // Production of a coloration that is not Lab mixes directly in its own space, so the chain
    // stays as it was and no result conversion is flagged.
    if (production && space != kSpaceLab)
        return 0;
    if (abstract && space != kSpaceLab && space != kSpaceRGB)
        return kErrSpace;

    colorcmm::OwnedProfile target(const_cast<NProfile&>(profile).GetHandle(true));
    if (production) {
        // Production mixes in RGB: the items' colours go through ProPhoto RGB and the
        // result comes back into the coloration's Lab profile.
        NProfile proPhoto = MakeRecord("@ProPhotoRGB", "D", "Absolute", "RGB");
        chain.clear();
        chain.push_back(MakeRecord("@CIELAB", "D", "Default", "LAB"));
        chain.push_back(proPhoto);
        plan.mixSpace = kSpaceRGB;
        colorcmm::OwnedProfile source(proPhoto.GetHandle(true));
        const ProfileHandle handles[2] = {source.Get(), target.Get()};
        // Two profiles have one step between them, hence a single intent.
        const int intents[1] = {kIntentAbsolute};
        plan.resultTransform.Reset(
            jovCMM_CreateProfileColorTransEx(handles, intents, 2, 0, 0.0, plan.cmmOption));
        if (!plan.resultTransform)
            return kErrTransform;
        plan.resultFormatIn = depth == 8 ? kFormatRGB8 : kFormatRGB16;
        plan.resultFormatOut = depth == 8 ? kFormatLab8 : kFormatLab16;
        plan.resultInDepth = depth;
    } else {
        // Abstract mixes in XYZ floating point; the channel filters' tables come out of
        // an XYZ chain for Lab colorations too (the Lab profile gives no XYZ table).
        NProfile xyz = MakeRecord("@XYZ", "N", "Absolute", "XYZ");
        chain.clear();
        chain.push_back(xyz);
        if (space == kSpaceLab) {
            // mixSpace names the space of the result here, not that of the mixing: in Abstract
            // mode PrepareTransforms sets workSpace to XYZ separately. mixSpace still steers the
            // sort keys and the choice of operations.
            plan.mixSpace = kSpaceLab;
            plan.resultTransform.Reset(colorcmm::CreateDirectColorTrans(nullptr));
            plan.resultFormatOut = depth == 8 ? kFormatLab8 : kFormatLab16;
        } else {
            plan.mixSpace = kSpaceRGB;
            colorcmm::OwnedProfile source(xyz.GetHandle(true));
            const ProfileHandle handles[2] = {source.Get(), target.Get()};
            const int intents[1] = {kIntentAbsolute};
            plan.resultTransform.Reset(
                jovCMM_CreateProfileColorTransEx(handles, intents, 2, 0, 0.0, plan.cmmOption));
            plan.resultFormatOut = depth == 8 ? kFormatRGB8 : kFormatRGB16;
        }
        if (!plan.resultTransform)
            return kErrTransform;
        plan.resultFormatIn = kFormatXYZFloat;
        plan.resultInDepth = 32;
    }
    plan.resultInChannels = 3;
    plan.resultOutDepth = depth;
    plan.resultOutChannels = 3;
    // The flag is raised last, so within this function it goes together with a created transform
    // and filled formats. Error returns and modes without a conversion leave before this point.
    plan.flags |= kFlagConvertResult;
    return 0;
}

// Takes each filter's colour at level 0 of its table, the full ink, converts it to lightness,
// chroma and hue and stores that as the sort key; then it orders the filters. Textures, filters
// without a table and other mixing spaces get no key here.
int32_t NColorationFilter::BuildItemColors(Plan& plan, int32_t mixSpace, int32_t keyDepth, int32_t order)
{
    const bool keyed = mixSpace == kSpaceRGB || mixSpace == kSpaceLab || mixSpace == kSpaceCMYK;
    for (const std::shared_ptr<NColorChannelFilter>& filter : plan.channelFilters.items) {
        const void* table = filter->GetTable();
        if (!keyed || filter->GetMethodKind() == colorationops::kMethodTexture || table == nullptr)
            continue;
        if (keyDepth != 8 && keyDepth != 16)
            return kErrDepth;
        const uint32_t count = mixSpace == kSpaceCMYK ? 4 : 3;
        NColor color(mixSpace, count);
        if (filter->GetTableDepth() == 32) {
            // Floating-point tables hold XYZ relative to D50: the key is the colour's.
            const float* xyz = static_cast<const float*>(table);
            // The table values are relative to the white point, so an entry of 1, 1, 1 becomes
            // 96.42, 100, 82.49, which is D50 white itself.
            const float values[3] = {xyz[0] * kD50[0], xyz[1] * kD50[1], xyz[2] * kD50[2]};
            color = NColor(kSpaceXYZ, 3, values);
        } else if (filter->GetTableDepth() == 8) {
            color = NColor(mixSpace, count, static_cast<const uint8_t*>(table));
        } else {
            color = NColor(mixSpace, count, static_cast<const uint16_t*>(table));
        }
        // A colour that cannot be converted keeps the key it had. The filter stays in the list and
        // still mixes.
        if (color.ConvertToSpace(kSpaceLCH) != 0)
            continue;
        // Lightness and chroma share one factor: lightness 40 becomes 102 in 8-bit keys and 26214
        // in 16-bit keys. Chroma may go past the byte range, as 120 gives 306. Hue maps the full
        // circle, so 120 degrees becomes 85 or 21845.
        const double scale = keyDepth == 8 ? 2.55 : 655.35;
        const double hueScale = keyDepth == 8 ? 255.0 / 360.0 : 65535.0 / 360.0;
        filter->SetSortKey(RoundKey(color.GetFloatValue(0) * scale), RoundKey(color.GetFloatValue(1) * scale),
                           RoundKey(color.GetFloatValue(2) * hueScale));
    }
    if (order != 1 && order != 2)
        return 0;
    // Pigment channels mix last in both orders; the others by lightness, then chroma.
    // A stable sort keeps equal keys in the coloration's order.
    auto before = [order](const std::shared_ptr<NColorChannelFilter>& a,
                          const std::shared_ptr<NColorChannelFilter>& b) {
        const bool aPigment = a->GetMethodKind() == colorationops::kMethodPigment;
        const bool bPigment = b->GetMethodKind() == colorationops::kMethodPigment;
        // Answering false even when both are pigments makes them equal to each other, which the
        // sort requires of its comparison; their relative order is then kept.
        if (aPigment)
            return false;
        if (bPigment)
            return true;
        const MixState& x = a->GetMixState();
        const MixState& y = b->GetMixState();
        // With lightness keys 200 and 80, order 1 puts 200 first and order 2 puts 80 first. Chroma
        // decides only on equal lightness, in the same direction, and hue is not compared.
        if (x.lightness != y.lightness)
            return order == 1 ? x.lightness > y.lightness : x.lightness < y.lightness;
        return order == 1 ? x.chroma > y.chroma : x.chroma < y.chroma;
    };
    std::stable_sort(plan.channelFilters.items.begin(), plan.channelFilters.items.end(), before);
    return 0;
}

// An ink number outside the array gives -1, the same answer as an ink without an engine position,
// so callers need one test for both.
int32_t NColorationFilter::GetInkEngineIndex(int32_t ink) const
{
    return ink >= 0 && ink < kMaxInks ? m_plan->inkEngineIndex[static_cast<size_t>(ink)] : -1;
}

// Null comes back for an ink number out of range, so the result must be tested before it is
// called.
colorationops::InkOutputOp NColorationFilter::GetInkOutputOp(int32_t ink) const
{
    return ink >= 0 && ink < kMaxInks ? m_plan->inkOutputOps[static_cast<size_t>(ink)] : nullptr;
}

const std::string& NColorationFilter::GetInkShortName(int32_t ink) const
{
    // The empty name is static because the function returns a reference, which must outlive the
    // call. A real name lives in the Plan and is valid only as long as that Plan is held.
    static const std::string kNone;
    return ink >= 0 && ink < kMaxInks ? m_plan->inkShortNames[static_cast<size_t>(ink)] : kNone;
}

// The filter remains owned by the Plan, so the pointer must not be kept across Setup or
// ReleaseTransforms, which replace it. An index out of range gives null.
const NInkChannelFilter* NColorationFilter::GetInkFilter(int32_t index) const
{
    return index >= 0 && index < GetInkFilterCount()
               ? m_plan->inkFilters.items[static_cast<size_t>(index)].get()
               : nullptr;
}
