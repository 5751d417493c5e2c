// The conversion of an RGB ramp into the ink channels of an ink scheme's colour engine:
// version 1 through the separation engine face, version 2 through a colour-engine
// transform made from the scheme's configuration and variables files.
#include <algorithm>
#include <vector>

#include "libs/color/ColorEngineCalls.h"
#include "libs/color/ColorErrors.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/Boundary.h"

namespace {

constexpr int kMaxInks = 32;
// An NColor holds at most this many components.
constexpr int kMaxEngineChannels = 16;

// Engine and transform are closed on every path, also when a step throws.
struct EngineSession
{
    const ColorEngineCalls& m_calls;
    jovChromux m_engine = nullptr;
    cmxTransform m_transform = nullptr;

    explicit EngineSession(const ColorEngineCalls& calls) : m_calls(calls) {}
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
    ~EngineSession()
    {
        if (m_engine != nullptr)
            m_calls.m_endChromux(m_engine);
        if (m_transform != nullptr)
            m_calls.m_closeTransform(&m_transform);
    }
};

int CheckChannels(int channels)
{
    if (channels < 1)
        return kColorErrEngineNotCreated;
    if (channels > kMaxEngineChannels)
        return kColorErrTooManyInks;
    return 0;
}

// A relative name is taken from the scheme's folder when the scheme has a file.
NString Resolved(const NString& name, const NPath& schemeFile)
{
    if (schemeFile.IsEmpty() || NPath(name).IsAbsolute())
        return name;
    NPath full = schemeFile.GetParent();
    full.Append(name);
    return full;
}

} // namespace

void NGradient::TakeInkValues(uint32_t count, const uint8_t* bytes, const uint16_t* words)
{
    m_profile.Reset();
    m_space = kSpaceMultichannel;
    m_componentCount = ChannelCountOfSpace(kSpaceMultichannel);
    for (size_t i = 0; i < m_stops.size(); ++i) {
        m_stops[i].SetSpace(kSpaceMultichannel);
        if (bytes != nullptr)
            m_stops[i].SetBytes(count, bytes + i * count);
        else
            m_stops[i].SetWords(count, words + i * count);
    }
}

int NGradient::ConvertWithColorEngine(const NInkScheme* scheme)
{
    try {
        if (scheme == nullptr)
            return kColorErrNoInkScheme;
        int positions[kMaxInks] = {};
        if (scheme->GetChromuxPositions(positions, kMaxInks) != 0)
            return kColorErrTooManyInks;
        const NChromuxCfg configuration = scheme->GetChromuxCfg();
        const int version = configuration.GetVersion();
        if (version != 1 && version != 2)
            return kColorErrEngineVersion;
        NString first;
        NString second;
        if (!configuration.GetString(version == 1 ? "BaseConfig" : "Configuration", first))
            return version == 1 ? kColorErrNoBaseConfig : kColorErrNoConfiguration;
        if (!configuration.GetString(version == 1 ? "ExtraParams" : "Variables", second))
            return version == 1 ? kColorErrNoExtraParams : kColorErrNoVariables;

        EngineSession session(ColorEngineCalls::Current());
        const ColorEngineCalls& calls = session.m_calls;
        const size_t stops = m_stops.size();
        const uint32_t components = static_cast<uint32_t>(std::max(m_componentCount, 0));

        if (version == 1) {
            session.m_engine =
                calls.m_initChromuxWithConfig(first.GetUtf8().c_str(), second.GetUtf8().c_str());
            if (session.m_engine == nullptr)
                return kColorErrEngineNotCreated;
            calls.m_setFlags(session.m_engine, 0);
            const int channels = calls.m_getChannels(session.m_engine);
            if (int refused = CheckChannels(channels))
                return refused;
            // The engine reads three words per stop whatever the ramp holds.
            std::vector<uint16_t> input(stops * std::max<uint32_t>(components, 3) + 1, 0);
            std::vector<uint16_t> output(stops * static_cast<size_t>(channels) + 1, 0);
            for (size_t i = 0; i < stops; ++i)
                m_stops[i].GetWords(components, &input[i * components]);
            if (stops > 0)
                if (int status = calls.m_rgb2Multichannel(session.m_engine, input.data(), output.data(),
                                                          static_cast<int32_t>(stops)))
                    return status;
            TakeInkValues(static_cast<uint32_t>(channels), nullptr, output.data());
            return 0;
        }

        const NPath schemeFile = scheme->GetPath();
        const std::string configurationPath = Resolved(first, schemeFile).GetUtf8();
        const std::string variablesPath = Resolved(second, schemeFile).GetUtf8();
        session.m_transform = calls.m_createTransform(configurationPath.c_str(), variablesPath.c_str());
        if (session.m_transform == nullptr)
            return kColorErrEngineNotCreated;
        const int inBits = calls.m_getInBPC(session.m_transform);
        const int inChannels = calls.m_getInChannels(session.m_transform);
        const int bits = calls.m_getOutBPC(session.m_transform);
        const int channels = calls.m_getOutChannels(session.m_transform);
        if (bits != 8 && bits != 16)
            return kColorErrEngineNotCreated;
        if (int refused = CheckChannels(channels))
            return refused;
        // The stops go in at the output depth, each with the ramp's components; the buffer
        // is as large as the engine may read, so an engine whose input differs from its
        // output reads zeros rather than past the end.
        const size_t inStride = std::max<size_t>(static_cast<size_t>(std::max(inChannels, 0)), components);
        const size_t inBytes = static_cast<size_t>(std::max(inBits, bits) + 7) / 8;
        const size_t outCount = stops * static_cast<size_t>(channels);
        std::vector<uint8_t> input(stops * inStride * inBytes + 2, 0);
        std::vector<uint8_t> bytesOut;
        std::vector<uint16_t> wordsOut;
        void* output = nullptr;
        if (bits == 8) {
            for (size_t i = 0; i < stops; ++i)
                m_stops[i].GetBytes(components, &input[i * components]);
            bytesOut.assign(outCount + 1, 0);
            output = bytesOut.data();
        } else {
            std::vector<uint16_t> words(stops * components + 1, 0);
            for (size_t i = 0; i < stops; ++i)
                m_stops[i].GetWords(components, &words[i * components]);
            std::copy_n(reinterpret_cast<const uint8_t*>(words.data()), stops * components * 2, input.data());
            wordsOut.assign(outCount + 1, 0);
            output = wordsOut.data();
        }
        if (stops > 0)
            if (int status = calls.m_convertColors(session.m_transform, input.data(), output,
                                                   static_cast<int32_t>(stops), 1, 0, 0))
                return status;
        // The engine writes ink amounts; a ramp keeps paper as the full value.
        for (uint8_t& v : bytesOut)
            v = static_cast<uint8_t>(255 - v);
        for (uint16_t& v : wordsOut)
            v = static_cast<uint16_t>(65535 - v);
        TakeInkValues(static_cast<uint32_t>(channels), bits == 8 ? bytesOut.data() : nullptr,
                      bits == 8 ? nullptr : wordsOut.data());
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -999);
    }
}
