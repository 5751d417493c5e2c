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
#include "libs/utilities/NException.h"

namespace {

// Pixel formats of the colour-management library used by the result conversion.
constexpr int32_t kFormatRGB8 = 8;
constexpr int32_t kFormatRGB16 = 9;
constexpr int32_t kFormatLab8 = 26;
constexpr int32_t kFormatLab16 = 27;
constexpr int32_t kFormatXYZFloat = 38;
// The host's 16-bit Lab; its 8-bit Lab is kFormatLab8 byte for byte.
constexpr int32_t kFormatHostLab16 = 29;
constexpr int kIntentAbsolute = 3;
// D50 on the 0..100 scale of XYZ colours; floating-point tables are relative to it.
constexpr float kD50[3] = {96.42f, 100.0f, 82.49f};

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

int32_t SpaceOfHandle(ProfileHandle handle)
{
    int32_t profileClass = 0;
    if (!colorcmm::GetProfileClass(handle, profileClass))
        return kSpaceNone;
    return SpaceFromProfileClass(profileClass);
}

int32_t RoundKey(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

NColorationFilter::NColorationFilter()
{
    Reset();
}

NColorationFilter::NColorationFilter(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType,
                                     int16_t depth, int32_t cmmOption)
{
    Reset();
    Setup(coloration, inkScheme, outputType, depth, cmmOption, -1);
}

NColorationFilter::NColorationFilter(const NColorationFilter& other, bool shareChannelFilters)
{
    Reset();
    if (int32_t status = CopyFrom(other, shareChannelFilters)) {
        ReleaseTransforms();
        throw NException("the colour engine of the copied coloration filter cannot be made again", status);
    }
}

NColorationFilter::~NColorationFilter()
{
    ReleaseTransforms();
}

void NColorationFilter::Reset()
{
    m_flags = 0;
    m_outputType = kOutputNone;
    m_depth = 0;
    m_outputChannels = 0;
    m_baseOpCode = m_finishOpCode = m_backgroundOpCode = -1;
    m_baseOp = nullptr;
    m_finishOp = nullptr;
    m_backgroundOp = nullptr;
    m_copySource = false;
    m_useSourceProfile = false;
    m_maxInk = m_supportDensity = m_darkPredominance = 255;
    m_workDepth = m_workChannels = m_workSpace = 0;
    m_mixSpace = m_simulationMode = m_sortOrder = 0;
    m_extraMethodKind = colorationops::kMethodNone;
    m_curveMap.reset();
    m_productionMode = 0;
    m_productionDarken = false;
    m_sourceTransform = nullptr;
    m_hostConverts = false;
    m_channelOffset = 0;
    m_sourceFormat = m_workFormat = 8;
    m_sourceDepth = m_sourceChannels = m_sourceColorChannels = 0;
    m_convertedDepth = m_convertedChannels = m_workColorChannels = 0;
    m_workProfile.reset();
    m_cmmOption = 0;
    m_resultTransform = nullptr;
    m_resultFormatIn = m_resultFormatOut = 8;
    m_resultInDepth = m_resultInChannels = m_resultOutDepth = m_resultOutChannels = 0;
    m_engineVersion = 0;
    m_baseConfig = NString();
    m_extraParams = NString();
    m_engine = nullptr;
    m_configurationPath = NPath();
    m_variablesPath = NPath();
    m_engineTransform = nullptr;
    m_engineInDepth = m_engineInChannels = m_engineOutDepth = m_engineOutChannels = 0;
    m_inkEngineIndex.fill(-1);
    for (std::string& name : m_inkShortNames)
        name.clear();
    m_inkDepth = m_inkCount = 0;
    m_inkOutputOps.fill(nullptr);
    m_inkFilterDepth = m_inkFilterInks = 0;
    m_hostCallback = nullptr;
    m_hostUserData = nullptr;
    m_opsOwned = true;
    m_sharesChannelFilters = false;
}

void NColorationFilter::ReleaseTransforms()
{
    // Filters shared with copies live on in the copies that still hold them.
    m_channelFilters.clear();
    colorcmm::CloseTransform(&m_sourceTransform, nullptr);
    m_hostConverts = false;
    colorcmm::CloseTransform(&m_resultTransform, nullptr);
    m_workProfile.reset();
    m_engineVersion = 0;
    const ColorEngineCalls& calls = ColorEngineCalls::Current();
    if (m_engine != nullptr)
        calls.m_endChromux(m_engine);
    m_engine = nullptr;
    if (m_engineTransform != nullptr)
        calls.m_closeTransform(&m_engineTransform);
    m_engineTransform = nullptr;
    m_inkFilters.clear();
    m_hostCallback = nullptr;
    m_hostUserData = nullptr;
}

int32_t NColorationFilter::Setup(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType,
                                 int16_t depth, int32_t cmmOption, int32_t requestFlags)
{
    try {
        return SetupBody(coloration, inkScheme, outputType, depth, cmmOption, requestFlags);
    } catch (...) {
        return kErrUnexpected;
    }
}

int32_t NColorationFilter::SetupBody(NColoration& coloration, const NInkScheme* inkScheme, int32_t outputType,
                                     int16_t depth, int32_t cmmOption, int32_t requestFlags)
{
    ReleaseTransforms();
    m_flags = requestFlags & kFlagQualityMask;
    if (outputType == 1 || outputType == 3) {
        m_flags |= kFlagColorPath;
        m_outputChannels = 3;
    } else if (outputType == 4) {
        m_flags |= kFlagColorPath;
        m_outputChannels = 4;
    } else if (outputType == kOutputInks) {
        if (inkScheme == nullptr)
            return kErrNoInkScheme;
        m_flags |= kFlagColorPath | kFlagEngine | kFlagInkFilters | kFlagInkOutput;
        m_outputChannels = static_cast<int16_t>(inkScheme->GetInkCount());
    } else if (outputType >= 10 && outputType <= 17) {
        m_flags |= kFlagColorPath;
        m_outputChannels = static_cast<int16_t>(outputType - 5);
    }
    m_outputType = outputType;
    m_depth = depth;
    m_hostCallback = coloration.GetHostCallback();
    m_hostUserData = coloration.GetHostUserData();
    if ((requestFlags & kFlagEngine) != 0 && outputType == kOutputInks)
        if (int32_t status = PrepareEngineTransform(inkScheme, depth))
            return status;
    if ((requestFlags & kFlagInkFilters) != 0 && (m_flags & kFlagInkFilters) != 0)
        if (int32_t status = BuildChannelFilters(coloration, inkScheme, depth))
            return status;
    if ((requestFlags & kFlagColorPath) == 0 || (m_flags & kFlagColorPath) == 0)
        return 0;
    return PrepareTransforms(coloration, depth, cmmOption);
}

int32_t NColorationFilter::PrepareEngineTransform(const NInkScheme* inkScheme, int16_t depth)
{
    if (inkScheme == nullptr)
        return kErrNoInkScheme;
    const int inks = inkScheme->GetInkCount();
    if (inks > kMaxInks)
        return kErrTooManyPositions;
    m_inkEngineIndex.fill(-1);
    inkScheme->GetChromuxPositions(m_inkEngineIndex.data(), m_inkEngineIndex.size());
    if (inks > kMaxInks)
        return kErrTooManyNames;
    inkScheme->GetInkNames(m_inkShortNames.data(), m_inkShortNames.size(), true);

    const NChromuxCfg config = inkScheme->GetChromuxCfg();
    m_engineVersion = config.GetVersion();
    const ColorEngineCalls& calls = ColorEngineCalls::Current();
    if (m_engineVersion == 1) {
        if (!config.GetString("BaseConfig", m_baseConfig))
            return kErrNoBaseConfig;
        if (!config.GetString("ExtraParams", m_extraParams))
            return kErrNoExtraParams;
        m_engine = calls.m_initChromuxWithConfig(m_baseConfig.GetCString(), m_extraParams.GetCString());
        if (m_engine == nullptr)
            return kErrNoEngine;
        calls.m_setFlags(m_engine, 0);
        // The separation engine works on 16-bit samples whatever the document's depth;
        // at depth 8 the ink operations narrow its samples into 1-byte inks.
        m_engineInDepth = 16;
        m_engineInChannels = 3;
        m_engineOutDepth = 16;
        m_engineOutChannels = calls.m_getChannels(m_engine);
        m_inkDepth = depth;
        m_inkCount = static_cast<int16_t>(inks);
        for (int i = 0; i < inks; ++i) {
            // A position the engine does not produce would be read past its pixel.
            if (m_inkEngineIndex[i] >= m_engineOutChannels)
                m_inkEngineIndex[i] = -1;
            const colorationops::InkOutput kind =
                m_inkEngineIndex[i] < 0 ? colorationops::InkOutput::NoInk : colorationops::InkOutput::Copy;
            m_inkOutputOps[i] = colorationops::SelectInkOutputOp(kind, m_engineOutDepth, m_inkDepth);
        }
        return 0;
    }
    if (m_engineVersion == 2) {
        NString configuration;
        NString variables;
        if (!config.GetString("Configuration", configuration))
            return kErrNoConfiguration;
        if (!config.GetString("Variables", variables))
            return kErrNoVariables;
        m_configurationPath = NPath(configuration);
        m_variablesPath = NPath(variables);
        const NPath schemeFile = inkScheme->GetPath();
        if (!schemeFile.IsEmpty()) {
            m_configurationPath = schemeFile.GetParent();
            m_configurationPath.Append(configuration);
            m_variablesPath = schemeFile.GetParent();
            m_variablesPath.Append(variables);
        }
        m_engineTransform =
            calls.m_createTransform(m_configurationPath.GetCString(), m_variablesPath.GetCString());
        if (m_engineTransform == nullptr)
            return kErrNoEngine;
        m_engineInDepth = static_cast<int16_t>(calls.m_getInBPC(m_engineTransform));
        m_engineInChannels = static_cast<int16_t>(calls.m_getInChannels(m_engineTransform));
        m_engineOutDepth = static_cast<int16_t>(calls.m_getOutBPC(m_engineTransform));
        m_engineOutChannels = static_cast<int16_t>(calls.m_getOutChannels(m_engineTransform));
        if (m_engineOutDepth != 8 && m_engineOutDepth != 16)
            return 0;
        m_inkDepth = m_engineOutDepth;
        m_inkCount = static_cast<int16_t>(inks);
        static const std::string kProcessInks = "CMYK";
        for (int i = 0; i < inks; ++i) {
            if (m_inkEngineIndex[i] >= m_engineOutChannels)
                m_inkEngineIndex[i] = -1;
            colorationops::InkOutput kind = colorationops::InkOutput::InvertedCopy;
            if (m_inkEngineIndex[i] < 0)
                kind = colorationops::InkOutput::NoInk;
            else if (m_engineInChannels == 4 && kProcessInks.find(m_inkShortNames[i]) != std::string::npos)
                kind = colorationops::InkOutput::Copy;
            m_inkOutputOps[i] = colorationops::SelectInkOutputOp(kind, m_engineOutDepth, m_inkDepth);
        }
        return 0;
    }
    return kErrEngineVersion;
}

int32_t NColorationFilter::BuildChannelFilters(NColoration& coloration, const NInkScheme* inkScheme,
                                               int16_t depth)
{
    m_inkFilters.clear();
    if (inkScheme == nullptr)
        return kErrNoInkScheme;
    const int inks = inkScheme->GetInkCount();
    if (inks > kMaxInks)
        return kErrTooManyIDs;
    int32_t ids[kMaxInks];
    std::fill(std::begin(ids), std::end(ids), -1);
    inkScheme->GetInkIDs(ids, kMaxInks);
    m_inkFilters.reserve(coloration.GetItemCount());
    for (auto item = coloration.ItemsBegin(); item != coloration.ItemsEnd(); ++item) {
        auto filter = std::make_unique<NInkChannelFilter>(**item, ids, inks, depth, m_flags);
        if (!filter->IsIdle())
            m_inkFilters.push_back(std::move(filter));
    }
    m_inkFilterDepth = depth;
    m_inkFilterInks = static_cast<int16_t>(inks);
    return 0;
}

int32_t NColorationFilter::PrepareTransforms(NColoration& coloration, int16_t depth, int32_t cmmOption)
{
    m_cmmOption = cmmOption;
    const NProfile profile(coloration.GetProfile(), &coloration);
    int32_t space = kSpaceNone;
    {
        colorcmm::OwnedProfile handle(const_cast<NProfile&>(profile).GetHandle(true));
        if (!handle)
            return kErrProfile;
        space = SpaceOfHandle(handle.Get());
    }

    m_sortOrder = WordIs(coloration, "SortMethod", "Light2Dark")   ? 1
                  : WordIs(coloration, "SortMethod", "Dark2Light") ? 2
                                                                   : 0;
    m_simulationMode = colorationops::kModeMethods;
    m_productionMode = 0;
    m_productionDarken = false;
    if (WordIs(coloration, "SimulationType", "Production")) {
        m_simulationMode = colorationops::kModeProduction;
        m_productionMode = 1;
    } else if (WordIs(coloration, "SimulationType", "ProductionDarken")) {
        m_simulationMode = colorationops::kModeProduction;
        m_productionMode = 1;
        m_productionDarken = true;
    } else if (WordIs(coloration, "SimulationType", "ProductionPigment")) {
        m_simulationMode = colorationops::kModeProductionPigment;
        m_productionMode = 2;
        m_sortOrder = 1;
    } else if (WordIs(coloration, "SimulationType", "Abstract")) {
        m_simulationMode = colorationops::kModeAbstract;
    }
    m_copySource = false;

    if (WordIs(coloration, "CopySource", "Y")) {
        m_useSourceProfile = WordIs(coloration, "UseSourceProfile", "Y");
        m_sourceDepth = m_sourceChannels = m_sourceColorChannels = 0;
        m_convertedDepth = depth;
        if (!m_useSourceProfile || m_hostCallback != nullptr) {
            m_flags |= kFlagConvertSource;
            if (m_simulationMode != colorationops::kModeMethods && space == kSpaceLab)
                m_workProfile = std::make_unique<NProfile>(MakeRecord("@ProPhotoRGB", "D", "Default", "RGB"));
            else
                m_workProfile = std::make_unique<NProfile>(profile, nullptr);
            m_sourceFormat = 0;
        } else {
            m_flags |= kFlagKeepSourceProfile;
            m_workProfile = std::make_unique<NProfile>(profile, nullptr);
            // The host's 8-bit Lab is the library's 8-bit Lab byte for byte.
            m_sourceFormat = space != kSpaceLab ? 0 : depth == 8 ? kFormatLab8 : kFormatHostLab16;
        }
        colorcmm::OwnedProfile work(m_workProfile->GetHandle(true));
        const int32_t workSpace = work ? SpaceOfHandle(work.Get()) : m_workProfile->GetSpace();
        m_workColorChannels = static_cast<int16_t>(ChannelCountOfSpace(workSpace));
        m_sourceTransform = nullptr;
        m_workFormat = FormatOfSpace(workSpace, depth);
        m_copySource = true;
    }

    std::vector<NProfile> chain;
    chain.emplace_back(profile, nullptr);
    m_mixSpace = space;
    if (int32_t status = PrepareResultConversion(coloration, profile, space, depth, chain))
        return status;

    coloration.GetInt("MaxInk", m_maxInk);
    coloration.GetInt("SupportDensity", m_supportDensity);
    coloration.GetInt("DarkPredominance", m_darkPredominance);
    if (m_simulationMode == colorationops::kModeProduction && m_darkPredominance == 255)
        m_darkPredominance = 102;

    m_workDepth = m_simulationMode == colorationops::kModeAbstract ? 32 : depth;
    m_workSpace =
        static_cast<int16_t>(m_simulationMode == colorationops::kModeAbstract ? kSpaceXYZ : m_mixSpace);
    if (m_workDepth == 16 || m_workDepth == 32) {
        m_maxInk *= 257;
        m_supportDensity *= 257;
        m_darkPredominance *= 257;
    } else if (m_workDepth != 8) {
        return kErrDepth;
    }

    const NColorCurve curve = coloration.CopyCurve();
    m_curveMap.reset();
    if (curve.HasCurves() && !WordIs(curve, "Active", "N")) {
        auto map = std::make_shared<NMap>();
        if (!map->Allocate(static_cast<int64_t>(NMap::kCurveEntries) * sizeof(int32_t)))
            return kErrTransform;
        if (curve.GetLUT(map->GetInt32(), NMap::kCurveEntries, 0) != 0)
            return kErrCurve;
        m_curveMap = std::move(map);
    }

    if (m_sharesChannelFilters)
        return kErrSharedFilters;

    m_channelFilters.clear();
    m_channelFilters.reserve(std::max<size_t>(coloration.GetItemCount(), 1));
    m_extraMethodKind = colorationops::kMethodNone;
    const int32_t chainCount = static_cast<int32_t>(chain.size());
    for (auto item = coloration.ItemsBegin(); item != coloration.ItemsEnd(); ++item) {
        TransformHandle transform = nullptr;
        auto filter = std::make_shared<NColorChannelFilter>();
        const int32_t status = filter->Setup(**item, chain.data(), chainCount, m_flags, m_workDepth,
                                             cmmOption, &transform, m_curveMap.get(), &m_extraMethodKind);
        coloration.AddTransform(transform);
        // A filter whose set-up failed has operations the mixer cannot run.
        if (status != 0)
            return status;
        if (!filter->IsSkipped())
            m_channelFilters.push_back(std::move(filter));
    }
    if (m_channelFilters.empty() && (m_flags & (kFlagConvertSource | kFlagKeepSourceProfile)) == 0) {
        // Nothing mixes and nothing is copied: an extra item still gives the background.
        NColorationItem extra(coloration.GetSpace(), nullptr);
        extra.SetString("ChannelNo", NString(std::to_string(NColorChannelFilter::kExtraChannel)));
        TransformHandle transform = nullptr;
        auto filter = std::make_shared<NColorChannelFilter>();
        const int32_t status = filter->Setup(extra, chain.data(), chainCount, m_flags, m_workDepth, cmmOption,
                                             &transform, m_curveMap.get(), &m_extraMethodKind);
        coloration.AddTransform(transform);
        if (status != 0)
            return status;
        m_channelFilters.push_back(std::move(filter));
    }

    if (int32_t status = BuildItemColors(m_mixSpace, m_workDepth == 32 ? 16 : m_workDepth, m_sortOrder))
        return status;

    colorationops::FilterOpCodes ops;
    if (int32_t status = colorationops::SelectFilterOps(m_workDepth, m_mixSpace, m_copySource,
                                                        m_simulationMode, m_extraMethodKind, ops))
        return status;
    m_baseOpCode = ops.base;
    m_finishOpCode = ops.finish;
    m_backgroundOpCode = ops.background;
    m_baseOp = colorationmix::BaseFunction(m_baseOpCode);
    m_finishOp = colorationmix::FinishFunction(m_finishOpCode);
    m_backgroundOp = colorationmix::BackgroundFunction(m_backgroundOpCode);
    m_workChannels = ops.workChannels;
    return 0;
}

int32_t NColorationFilter::PrepareResultConversion(NColoration& coloration, const NProfile& profile,
                                                   int32_t space, int16_t depth, std::vector<NProfile>& chain)
{
    (void)coloration;
    const bool production = m_simulationMode == colorationops::kModeProduction ||
                            m_simulationMode == colorationops::kModeProductionPigment;
    const bool abstract = m_simulationMode == colorationops::kModeAbstract;
    if (!production && !abstract)
        return 0;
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
        m_mixSpace = kSpaceRGB;
        colorcmm::OwnedProfile source(proPhoto.GetHandle(true));
        const ProfileHandle handles[2] = {source.Get(), target.Get()};
        const int intents[1] = {kIntentAbsolute};
        m_resultTransform = jovCMM_CreateProfileColorTransEx(handles, intents, 2, 0, 0.0, m_cmmOption);
        if (m_resultTransform == nullptr)
            return kErrTransform;
        m_resultFormatIn = depth == 8 ? kFormatRGB8 : kFormatRGB16;
        m_resultFormatOut = depth == 8 ? kFormatLab8 : kFormatLab16;
        m_resultInDepth = depth;
    } else {
        // Abstract mixes in XYZ floating point; the channel filters' tables come out of
        // an XYZ chain for Lab colorations too (the Lab profile gives no XYZ table).
        NProfile xyz = MakeRecord("@XYZ", "N", "Absolute", "XYZ");
        chain.clear();
        chain.push_back(xyz);
        if (space == kSpaceLab) {
            m_mixSpace = kSpaceLab;
            m_resultTransform = colorcmm::CreateDirectColorTrans(nullptr);
            m_resultFormatOut = depth == 8 ? kFormatLab8 : kFormatLab16;
        } else {
            m_mixSpace = kSpaceRGB;
            colorcmm::OwnedProfile source(xyz.GetHandle(true));
            const ProfileHandle handles[2] = {source.Get(), target.Get()};
            const int intents[1] = {kIntentAbsolute};
            m_resultTransform = jovCMM_CreateProfileColorTransEx(handles, intents, 2, 0, 0.0, m_cmmOption);
            m_resultFormatOut = depth == 8 ? kFormatRGB8 : kFormatRGB16;
        }
        if (m_resultTransform == nullptr)
            return kErrTransform;
        m_resultFormatIn = kFormatXYZFloat;
        m_resultInDepth = 32;
    }
    m_resultInChannels = 3;
    m_resultOutDepth = depth;
    m_resultOutChannels = 3;
    m_flags |= kFlagConvertResult;
    return 0;
}

int32_t NColorationFilter::BuildItemColors(int32_t mixSpace, int32_t keyDepth, int32_t order)
{
    const bool keyed = mixSpace == kSpaceRGB || mixSpace == kSpaceLab || mixSpace == kSpaceCMYK;
    for (const std::shared_ptr<NColorChannelFilter>& filter : m_channelFilters) {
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
            const float values[3] = {xyz[0] * kD50[0], xyz[1] * kD50[1], xyz[2] * kD50[2]};
            color = NColor(kSpaceXYZ, 3, values);
        } else if (filter->GetTableDepth() == 8) {
            color = NColor(mixSpace, count, static_cast<const uint8_t*>(table));
        } else {
            color = NColor(mixSpace, count, static_cast<const uint16_t*>(table));
        }
        if (color.ConvertToSpace(kSpaceLCH) != 0)
            continue;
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
        if (aPigment)
            return false;
        if (bPigment)
            return true;
        const MixState& x = a->GetMixState();
        const MixState& y = b->GetMixState();
        if (x.lightness != y.lightness)
            return order == 1 ? x.lightness > y.lightness : x.lightness < y.lightness;
        return order == 1 ? x.chroma > y.chroma : x.chroma < y.chroma;
    };
    std::stable_sort(m_channelFilters.begin(), m_channelFilters.end(), before);
    return 0;
}

int32_t NColorationFilter::CopyFrom(const NColorationFilter& other, bool shareChannelFilters)
{
    m_flags = other.m_flags;
    m_outputType = other.m_outputType;
    m_depth = other.m_depth;
    m_outputChannels = other.m_outputChannels;
    m_channelFilters.clear();
    if (shareChannelFilters) {
        m_channelFilters = other.m_channelFilters;
    } else {
        for (const std::shared_ptr<NColorChannelFilter>& filter : other.m_channelFilters)
            m_channelFilters.push_back(std::make_shared<NColorChannelFilter>(*filter));
    }
    m_sharesChannelFilters = shareChannelFilters;
    m_baseOpCode = other.m_baseOpCode;
    m_baseOp = other.m_baseOp;
    m_finishOpCode = other.m_finishOpCode;
    m_finishOp = other.m_finishOp;
    m_backgroundOpCode = other.m_backgroundOpCode;
    m_backgroundOp = other.m_backgroundOp;
    m_copySource = other.m_copySource;
    m_useSourceProfile = other.m_useSourceProfile;
    m_maxInk = other.m_maxInk;
    m_supportDensity = other.m_supportDensity;
    m_darkPredominance = other.m_darkPredominance;
    m_workDepth = other.m_workDepth;
    m_workChannels = other.m_workChannels;
    m_workSpace = other.m_workSpace;
    m_mixSpace = other.m_mixSpace;
    m_simulationMode = other.m_simulationMode;
    m_sortOrder = other.m_sortOrder;
    m_extraMethodKind = other.m_extraMethodKind;
    // The curve table is read-only once made: copies hold the same one, which lives as
    // long as any channel filter that reads it.
    m_curveMap = other.m_curveMap;
    m_productionMode = other.m_productionMode;
    m_productionDarken = other.m_productionDarken;
    m_sourceTransform =
        other.m_sourceTransform != nullptr ? jovCMM_DuplicateTransform(other.m_sourceTransform) : nullptr;
    m_hostConverts = other.m_hostConverts;
    m_channelOffset = other.m_channelOffset;
    m_sourceFormat = other.m_sourceFormat;
    m_workFormat = other.m_workFormat;
    m_sourceDepth = other.m_sourceDepth;
    m_sourceChannels = other.m_sourceChannels;
    m_sourceColorChannels = other.m_sourceColorChannels;
    m_convertedDepth = other.m_convertedDepth;
    m_convertedChannels = other.m_convertedChannels;
    m_workColorChannels = other.m_workColorChannels;
    m_workProfile = other.m_workProfile ? std::make_unique<NProfile>(*other.m_workProfile, nullptr) : nullptr;
    m_cmmOption = other.m_cmmOption;
    m_resultTransform =
        other.m_resultTransform != nullptr ? jovCMM_DuplicateTransform(other.m_resultTransform) : nullptr;
    m_resultFormatIn = other.m_resultFormatIn;
    m_resultFormatOut = other.m_resultFormatOut;
    m_resultInDepth = other.m_resultInDepth;
    m_resultInChannels = other.m_resultInChannels;
    m_resultOutDepth = other.m_resultOutDepth;
    m_resultOutChannels = other.m_resultOutChannels;
    m_engineVersion = other.m_engineVersion;
    m_baseConfig = other.m_baseConfig;
    m_extraParams = other.m_extraParams;
    m_configurationPath = other.m_configurationPath;
    m_variablesPath = other.m_variablesPath;
    m_engineInDepth = other.m_engineInDepth;
    m_engineInChannels = other.m_engineInChannels;
    m_engineOutDepth = other.m_engineOutDepth;
    m_engineOutChannels = other.m_engineOutChannels;
    m_inkEngineIndex = other.m_inkEngineIndex;
    m_inkDepth = other.m_inkDepth;
    m_inkCount = other.m_inkCount;
    m_inkOutputOps = other.m_inkOutputOps;
    m_inkFilters.clear();
    for (const std::unique_ptr<NInkChannelFilter>& filter : other.m_inkFilters)
        m_inkFilters.push_back(std::make_unique<NInkChannelFilter>(*filter));
    m_inkFilterDepth = other.m_inkFilterDepth;
    m_inkFilterInks = other.m_inkFilterInks;
    m_hostCallback = other.m_hostCallback;
    m_hostUserData = other.m_hostUserData;
    m_opsOwned = other.m_opsOwned;

    const ColorEngineCalls& calls = ColorEngineCalls::Current();
    if (other.m_engine != nullptr) {
        m_engine = calls.m_initChromuxWithConfig(m_baseConfig.GetCString(), m_extraParams.GetCString());
        if (m_engine == nullptr)
            return kErrNoEngine;
        calls.m_setFlags(m_engine, 0);
    }
    if (other.m_engineTransform != nullptr) {
        m_engineTransform =
            calls.m_createTransform(m_configurationPath.GetCString(), m_variablesPath.GetCString());
        if (m_engineTransform == nullptr)
            return kErrNoEngine;
    }
    return 0;
}

int32_t NColorationFilter::GetInkEngineIndex(int32_t ink) const
{
    return ink >= 0 && ink < kMaxInks ? m_inkEngineIndex[static_cast<size_t>(ink)] : -1;
}

colorationops::InkOutputOp NColorationFilter::GetInkOutputOp(int32_t ink) const
{
    return ink >= 0 && ink < kMaxInks ? m_inkOutputOps[static_cast<size_t>(ink)] : nullptr;
}

const std::string& NColorationFilter::GetInkShortName(int32_t ink) const
{
    static const std::string kNone;
    return ink >= 0 && ink < kMaxInks ? m_inkShortNames[static_cast<size_t>(ink)] : kNone;
}

const NInkChannelFilter* NColorationFilter::GetInkFilter(int32_t index) const
{
    return index >= 0 && index < GetInkFilterCount() ? m_inkFilters[static_cast<size_t>(index)].get()
                                                     : nullptr;
}
