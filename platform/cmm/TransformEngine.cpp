#include "platform/cmm/TransformEngine.h"

#include "platform/cmm/ColorMath.h"
#include "platform/cmm/jovCMM.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>

namespace jovcmm {

namespace {

constexpr int kChunk = 1024;
constexpr int kMaxPixelBytes = 16 * 4;

unsigned LcmsIntent(int intent)
{
    switch (intent) {
    case 0:
        return INTENT_PERCEPTUAL;
    case 1:
        return INTENT_SATURATION;
    case 3:
    case 4:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
        return INTENT_RELATIVE_COLORIMETRIC;
    }
}

struct Scratch
{
    std::vector<float> canonicalIn = std::vector<float>(static_cast<size_t>(kChunk) * 16);
    std::vector<float> canonicalOut = std::vector<float>(static_cast<size_t>(kChunk) * 16);
    std::vector<float> hub = std::vector<float>(static_cast<size_t>(kChunk) * 3);
    std::vector<unsigned char> a = std::vector<unsigned char>(static_cast<size_t>(kChunk) * kMaxPixelBytes);
    std::vector<unsigned char> b = std::vector<unsigned char>(static_cast<size_t>(kChunk) * kMaxPixelBytes);
};

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

bool Overlap(const void* a, size_t aBytes, const void* b, size_t bBytes)
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    return pa < pb + bBytes && pb < pa + aBytes;
}

// Walks count pixels in chunks, backwards when the output grows over its own
// unread input, and hands each chunk to fn(source, destination, n).
template <typename Fn>
void ForEachChunk(const void* source, int inBytes, void* destination, int outBytes, int count, Fn fn)
{
    const auto* s = static_cast<const unsigned char*>(source);
    auto* d = static_cast<unsigned char*>(destination);
    const int chunks = (count + kChunk - 1) / kChunk;
    const bool backwards = outBytes > inBytes && Overlap(source, static_cast<size_t>(count) * inBytes,
                                                         destination, static_cast<size_t>(count) * outBytes);
    for (int k = 0; k < chunks; ++k) {
        const int i = backwards ? chunks - 1 - k : k;
        const int first = i * kChunk;
        const int n = std::min(kChunk, count - first);
        fn(s + static_cast<size_t>(first) * inBytes, d + static_cast<size_t>(first) * outBytes, n);
    }
}

// The 16-bit LittleCMS layout of a space.
const PixelFormat* Native16(Space space)
{
    if (space.kind == SpaceKind::XYZ)
        return PixelFormat::Find(kCarrierXYZ16);
    for (int code = 1; code <= 54; ++code) {
        const PixelFormat* f = PixelFormat::Find(code);
        if (f && f->sampleBytes == 2 && f->lcmsType && f->space == space)
            return f;
    }
    return nullptr;
}

// The whole conversion of one pixel run between two formats, as every direct
// conversion makes it.
void ConvertRun(const PixelFormat* in, const PixelFormat* out, const void* source, void* destination,
                int count, bool hostStored)
{
    Scratch& s = ThreadScratch();
    ForEachChunk(source, in->pixelBytes, destination, out->pixelBytes, count,
                 [&](const unsigned char* src, unsigned char* dst, int n) {
                     in->Unpack(src, n, s.canonicalIn.data(), hostStored);
                     ColorMath::Convert(in->space, s.canonicalIn.data(), out->space, s.canonicalOut.data(), n,
                                        s.hub.data());
                     out->Pack(s.canonicalOut.data(), n, dst, hostStored);
                 });
}

// Encodings whose every sample stands for one value of its own channel.
bool SampleBySample(const PixelFormat* f)
{
    switch (f->encoding) {
    case Encoding::Unit8:
    case Encoding::Unit16:
    case Encoding::Host16:
    case Encoding::HostInk16:
    case Encoding::Inverted8:
    case Encoding::Lab8:
    case Encoding::Lab16:
    case Encoding::LabHost16:
        return f->pixelBytes == f->sampleBytes * f->space.channels;
    default:
        return false;
    }
}

// Between two such formats of one space the conversion maps each sample on its own
// (the canonical values are copied across), so it is read from a table per channel
// holding what the conversion gives for every sample value, made once by the
// conversion itself: the same values, without the float arithmetic per sample.
struct SampleTable
{
    int inBytes = 0, outBytes = 0, channels = 0;
    std::vector<uint16_t> values; // channel c's entry v at c * entries + v
};

constexpr int kCodes = 55;
// Below this many 16-bit pixels a call converts by arithmetic (a table costs 65,536
// conversions to make).
constexpr int kTableFrom = 256;

std::unique_ptr<SampleTable> MakeSampleTable(const PixelFormat* in, const PixelFormat* out, bool hostStored)
{
    auto table = std::make_unique<SampleTable>();
    table->inBytes = in->sampleBytes;
    table->outBytes = out->sampleBytes;
    table->channels = in->space.channels;
    const size_t entries = size_t(1) << (8 * in->sampleBytes);
    const auto channels = static_cast<size_t>(table->channels);
    // Pixel v holds sample value v in every channel.
    std::vector<unsigned char> pixels(entries * size_t(in->pixelBytes));
    for (size_t v = 0; v < entries; ++v)
        for (size_t c = 0; c < channels; ++c) {
            unsigned char* at = &pixels[(v * channels + c) * size_t(in->sampleBytes)];
            if (in->sampleBytes == 1) {
                *at = static_cast<unsigned char>(v);
            } else {
                const auto sample = static_cast<uint16_t>(v);
                std::memcpy(at, &sample, sizeof sample);
            }
        }
    std::vector<unsigned char> converted(entries * size_t(out->pixelBytes));
    ConvertRun(in, out, pixels.data(), converted.data(), static_cast<int>(entries), hostStored);
    table->values.resize(entries * channels);
    for (size_t v = 0; v < entries; ++v)
        for (size_t c = 0; c < channels; ++c) {
            const unsigned char* at = &converted[(v * channels + c) * size_t(out->sampleBytes)];
            uint16_t sample = *at;
            if (out->sampleBytes == 2)
                std::memcpy(&sample, at, sizeof sample);
            table->values[c * entries + v] = sample;
        }
    return table;
}

// The table of a pair of formats, made at its first use and kept for the process.
const SampleTable* SampleTableFor(const PixelFormat* in, const PixelFormat* out, bool hostStored)
{
    static std::array<std::atomic<const SampleTable*>, size_t(kCodes) * kCodes * 2> tables{};
    static std::mutex making;
    std::atomic<const SampleTable*>& slot =
        tables[(size_t(in->code) * kCodes + size_t(out->code)) * 2 + (hostStored ? 1 : 0)];
    if (const SampleTable* table = slot.load(std::memory_order_acquire))
        return table;
    std::lock_guard lock(making);
    if (const SampleTable* table = slot.load(std::memory_order_relaxed))
        return table;
    const SampleTable* table = MakeSampleTable(in, out, hostStored).release();
    slot.store(table, std::memory_order_release);
    return table;
}

template <typename In, typename Out>
void MapSamples(const SampleTable& table, const unsigned char* src, unsigned char* dst, int count)
{
    const size_t entries = size_t(1) << (8 * sizeof(In));
    const auto channels = static_cast<size_t>(table.channels);
    const uint16_t* values = table.values.data();
    for (size_t i = 0; i < size_t(count); ++i)
        for (size_t c = 0; c < channels; ++c) {
            In sample;
            std::memcpy(&sample, src + (i * channels + c) * sizeof(In), sizeof(In));
            const auto value = static_cast<Out>(values[c * entries + sample]);
            std::memcpy(dst + (i * channels + c) * sizeof(Out), &value, sizeof(Out));
        }
}

// Converts through the pair's table when it has one; false to convert by arithmetic.
bool ConvertBySamples(const PixelFormat* in, const PixelFormat* out, const void* source, void* destination,
                      int count, bool hostStored)
{
    if (!(in->space == out->space) || !SampleBySample(in) || !SampleBySample(out) ||
        (in->sampleBytes == 2 && count < kTableFrom))
        return false;
    // In place sample by sample, or between separate buffers.
    const size_t inTotal = static_cast<size_t>(count) * size_t(in->pixelBytes);
    const size_t outTotal = static_cast<size_t>(count) * size_t(out->pixelBytes);
    if (Overlap(source, inTotal, destination, outTotal) &&
        !(source == destination && in->pixelBytes == out->pixelBytes))
        return false;
    const SampleTable& table = *SampleTableFor(in, out, hostStored);
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    if (in->sampleBytes == 1)
        out->sampleBytes == 1 ? MapSamples<uint8_t, uint8_t>(table, src, dst, count)
                              : MapSamples<uint8_t, uint16_t>(table, src, dst, count);
    else
        out->sampleBytes == 1 ? MapSamples<uint16_t, uint8_t>(table, src, dst, count)
                              : MapSamples<uint16_t, uint16_t>(table, src, dst, count);
    return true;
}

} // namespace

std::shared_ptr<const TransformEngine> TransformEngine::MakeDirect()
{
    return std::shared_ptr<const TransformEngine>(new TransformEngine());
}

std::shared_ptr<const TransformEngine>
TransformEngine::MakeProfile(std::vector<std::shared_ptr<const ProfileData>> chain,
                             const std::vector<int>& intents, int flags)
{
    if (chain.empty())
        return nullptr;
    if (chain.size() == 1)
        chain.push_back(chain.front()); // the profile's own space, through the PCS and back
    std::shared_ptr<TransformEngine> engine(new TransformEngine());
    engine->m_direct = false;
    engine->m_in = chain.front()->PixelSpace();
    engine->m_out = chain.back()->PixelSpace();
    if (engine->m_in.kind == SpaceKind::None || engine->m_out.kind == SpaceKind::None)
        return nullptr;
    const int bpc = (flags & 1) != 0;
    auto intentOf = [&intents](size_t link) { return LcmsIntent(link < intents.size() ? intents[link] : 2); };
    // A device profile inside the chain is used twice by LittleCMS: as the output of
    // the link before it and as the input of the link after it.
    for (size_t i = 0; i < chain.size(); ++i) {
        const auto& p = chain[i];
        const unsigned intent = intentOf(i == 0 ? 0 : i - 1);
        engine->m_lcmsProfiles.push_back(p->Handle());
        engine->m_lcmsIntents.push_back(intent);
        if (i > 0 && i + 1 < chain.size() && !p->IsAbstractOrLink() && !p->IsPcsSpace()) {
            engine->m_lcmsProfiles.push_back(p->Handle());
            engine->m_lcmsIntents.push_back(intentOf(i));
        }
    }
    engine->m_bpc.assign(engine->m_lcmsProfiles.size(), bpc);
    engine->m_adaptation.assign(engine->m_lcmsProfiles.size(), 1.0);
    engine->m_lcmsFlags = bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
    if (flags & 0x20)
        engine->m_lcmsFlags |= cmsFLAGS_LOWRESPRECALC;
    else if (flags & 0x80)
        engine->m_lcmsFlags |= cmsFLAGS_HIGHRESPRECALC;
    engine->m_gamutCheck = (flags & 0x100) != 0;
    if (engine->m_gamutCheck) {
        engine->m_gamutContext = cmsCreateContext(nullptr, nullptr);
        if (!engine->m_gamutContext)
            return nullptr;
    }
    engine->m_chain = std::move(chain);
    // Link once now so that a chain LittleCMS refuses gives no transform at all.
    const PixelFormat* probeIn = Native16(engine->m_in);
    const PixelFormat* probeOut = Native16(engine->m_out);
    if (!probeIn || !probeOut || !engine->Link(probeIn->lcmsType, probeOut->lcmsType, false))
        return nullptr;
    return engine;
}

TransformEngine::~TransformEngine()
{
    for (const Built& b : m_built)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(b.transform));
    if (m_gamutContext)
        cmsDeleteContext(static_cast<cmsContext>(m_gamutContext));
}

void* TransformEngine::Link(uint32_t inType, uint32_t outType, bool gamut) const
{
    std::lock_guard lock(m_mutex);
    for (const Built& b : m_built)
        if (b.inType == inType && b.outType == outType && b.gamut == gamut)
            return b.transform;
    cmsHTRANSFORM t = nullptr;
    {
        std::lock_guard lcms(ProfileData::LcmsMutex());
        auto* profiles =
            const_cast<cmsHPROFILE*>(reinterpret_cast<const cmsHPROFILE*>(m_lcmsProfiles.data()));
        std::vector<cmsBool> bpc(m_bpc.begin(), m_bpc.end());
        const auto n = static_cast<cmsUInt32Number>(m_lcmsProfiles.size());
        if (gamut) {
            t = cmsCreateExtendedTransform(static_cast<cmsContext>(m_gamutContext), n, profiles, bpc.data(),
                                           const_cast<cmsUInt32Number*>(m_lcmsIntents.data()),
                                           const_cast<cmsFloat64Number*>(m_adaptation.data()),
                                           profiles[n - 1], n - 1, inType, outType,
                                           m_lcmsFlags | cmsFLAGS_GAMUTCHECK);
        } else {
            t = cmsCreateExtendedTransform(
                nullptr, n, profiles, bpc.data(), const_cast<cmsUInt32Number*>(m_lcmsIntents.data()),
                const_cast<cmsFloat64Number*>(m_adaptation.data()), nullptr, 0, inType, outType, m_lcmsFlags);
        }
    }
    if (t)
        m_built.push_back({inType, outType, gamut, t});
    return t;
}

int TransformEngine::ConvertDirect(const void* source, int sourceFormat, void* destination,
                                   int destinationFormat, int count, bool hostStored)
{
    const PixelFormat* in = PixelFormat::Find(sourceFormat);
    const PixelFormat* out = PixelFormat::Find(destinationFormat);
    if (!in || !out || in->code > 54 || out->code > 54 || !ColorMath::CanConvert(in->space, out->space))
        return kJovCMMParamErr;
    if (!ConvertBySamples(in, out, source, destination, count, hostStored))
        ConvertRun(in, out, source, destination, count, hostStored);
    return kJovCMMNoErr;
}

int TransformEngine::Convert(const void* source, int sourceFormat, void* destination, int destinationFormat,
                             int count, const void* gamutColor, bool hostStored) const
{
    if (m_direct)
        return ConvertDirect(source, sourceFormat, destination, destinationFormat, count, hostStored);

    const PixelFormat* in = PixelFormat::Find(sourceFormat);
    const PixelFormat* out = PixelFormat::Find(destinationFormat);
    if (!in || !out || in->code > 54 || out->code > 54 || !(in->space == m_in) || !(out->space == m_out))
        return kJovCMMParamErr;
    const bool gamut = m_gamutCheck && gamutColor;
    const PixelFormat* inL =
        gamut ? PixelFormat::Find(in->carrier16) : (in->lcmsType ? in : PixelFormat::Find(in->carrier));
    const PixelFormat* outL =
        gamut ? PixelFormat::Find(out->carrier16) : (out->lcmsType ? out : PixelFormat::Find(out->carrier));
    if (!inL || !outL)
        return kJovCMMParamErr;
    auto* t = static_cast<cmsHTRANSFORM>(Link(inL->lcmsType, outL->lcmsType, gamut));
    if (!t)
        return kJovCMMErr;

    std::unique_lock<std::mutex> gamutLock;
    if (gamut) {
        gamutLock = std::unique_lock(m_gamutMutex);
        cmsUInt16Number alarm[cmsMAXCHANNELS] = {};
        const auto* bytes = static_cast<const unsigned char*>(gamutColor);
        for (int c = 0; c < 4; ++c)
            alarm[c] = static_cast<cmsUInt16Number>(bytes[c] * 257);
        cmsSetAlarmCodesTHR(static_cast<cmsContext>(m_gamutContext), alarm);
    }

    const size_t inTotal = static_cast<size_t>(count) * in->pixelBytes;
    const size_t outTotal = static_cast<size_t>(count) * out->pixelBytes;
    if (inL == in && outL == out &&
        (!Overlap(source, inTotal, destination, outTotal) ||
         (source == destination && out->pixelBytes <= in->pixelBytes))) {
        cmsDoTransform(t, source, destination, static_cast<cmsUInt32Number>(count));
        return kJovCMMNoErr;
    }

    Scratch& s = ThreadScratch();
    ForEachChunk(source, in->pixelBytes, destination, out->pixelBytes, count,
                 [&](const unsigned char* src, unsigned char* dst, int n) {
                     if (inL == in) {
                         std::memcpy(s.a.data(), src, static_cast<size_t>(n) * in->pixelBytes);
                     } else {
                         in->Unpack(src, n, s.canonicalIn.data(), hostStored);
                         inL->Pack(s.canonicalIn.data(), n, s.a.data(), false);
                     }
                     cmsDoTransform(t, s.a.data(), s.b.data(), static_cast<cmsUInt32Number>(n));
                     if (outL == out) {
                         std::memcpy(dst, s.b.data(), static_cast<size_t>(n) * out->pixelBytes);
                     } else {
                         outL->Unpack(s.b.data(), n, s.canonicalOut.data(), false);
                         out->Pack(s.canonicalOut.data(), n, dst, hostStored);
                     }
                 });
    return kJovCMMNoErr;
}

} // namespace jovcmm
