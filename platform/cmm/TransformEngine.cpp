#include "platform/cmm/TransformEngine.h"

#include "platform/cmm/ColorMath.h"
#include "platform/cmm/SampleForms.h"
#include "platform/cmm/jovCMM.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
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

void ApplyFormula(const SampleFormula& f, const uint16_t* src, uint16_t* dst, size_t n)
{
    static const FormulaFn fastest = tvrk::base::FastestCpuPath(FormulaPaths());
    fastest(f, src, dst, n);
}

// Lanes are worth their set-up only in vector form: where no vector path runs, the
// pair's table is read instead.
bool LanesHaveVectors()
{
    static const bool vectors = LanesPaths().back().path != tvrk::base::CpuPath::Scalar;
    return vectors;
}

void ApplyLanes(const LaneFormulas& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
    static const LanesFn fastest = tvrk::base::FastestCpuPath(LanesPaths());
    fastest(lanes, src, dst, n);
}

void ApplyInteger(const IntegerLanes& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
    static const IntegerFn fastest = tvrk::base::FastestCpuPath(IntegerPaths());
    fastest(lanes, src, dst, n);
}

// Between two such formats of one space the conversion maps each sample on its own
// (the canonical values are copied across), so it is read from a table per channel
// holding what the conversion gives for every sample value, made once by the
// conversion itself: the same values, without the float arithmetic per sample.
struct SampleTable
{
    int inBytes = 0, outBytes = 0, channels = 0;
    std::vector<uint16_t> values; // channel c's entry v at c * entries + v
    // Between 16-bit encodings whose every channel has one formula that gives the table's
    // every value: the samples are worked out by it, side by side, instead of read from a
    // table a channel (a few hundred kilobytes that miss the cache).
    bool byFormula = false;
    SampleFormula formula;
    // The same where the channels' formulas differ, each one giving its channel's every
    // value: the samples side by side, each lane with its channel's constants.
    bool byLanes = false;
    LaneFormulas lanes;
    // Where every channel's formula has an exact integer form (the host's forms from the
    // library's, and most others between 16-bit encodings): that form, in 16-bit lanes,
    // instead of the float steps.
    bool byInteger = false;
    IntegerLanes integer;
    // Between 8-bit encodings whose channels all share one table (the host's stored CMYK
    // from the library's, and the like): one 256-byte table for every sample.
    bool oneByteTable = false;
    alignas(64) uint8_t bytes[256] = {};
};

constexpr int kCodes = 55;
// Below this many 16-bit pixels a call converts by arithmetic until a longer call has
// made the pair's table (a table costs 65,536 conversions to make).
constexpr int kTableFrom = 256;

// The integer forms of a pair's channels, each checked against its formula on every
// sample: one set of lanes where all channels share one form, else one lane a channel.
bool MakeIntegerForms(const PixelFormat* in, const PixelFormat* out, bool hostStored, SampleTable& table)
{
    const int channels = table.channels;
    IntegerForm forms[4];
    SampleFormula first, other;
    if (!FormulaOf(in->encoding, out->encoding, 0, hostStored, first))
        return false;
    bool same = true;
    for (int c = 1; same && c < channels; ++c)
        same = FormulaOf(in->encoding, out->encoding, c, hostStored, other) && other == first;
    if (same)
        return FindIntegerForm(first, forms[0]) && MakeIntegerLanes(forms, 1, table.integer);
    if (channels > 4)
        return false;
    for (int c = 0; c < channels; ++c)
        if (!FormulaOf(in->encoding, out->encoding, c, hostStored, other) ||
            !FindIntegerForm(other, forms[c]))
            return false;
    return MakeIntegerLanes(forms, channels, table.integer);
}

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
    if (in->sampleBytes == 1 && out->sampleBytes == 1) {
        table->oneByteTable = true;
        for (size_t c = 1; table->oneByteTable && c < channels; ++c)
            table->oneByteTable = std::equal(table->values.begin(), table->values.begin() + 256,
                                             table->values.begin() + std::ptrdiff_t(c * entries));
        for (size_t v = 0; v < 256; ++v)
            table->bytes[v] = static_cast<uint8_t>(table->values[v]);
    }
    if (in->sampleBytes == 2 && out->sampleBytes == 2 && MakeIntegerForms(in, out, hostStored, *table)) {
        // Every value of every channel at once, as the table was made from; the vector
        // steps and the one-sample steps alike.
        const size_t samples = entries * channels;
        std::vector<uint16_t> every(samples), worked(samples), one(samples), made(samples);
        std::memcpy(every.data(), pixels.data(), samples * sizeof(uint16_t));
        std::memcpy(made.data(), converted.data(), samples * sizeof(uint16_t));
        ApplyInteger(table->integer, every.data(), worked.data(), samples);
        ApplyIntegerPlain(table->integer, every.data(), one.data(), samples);
        table->byInteger = worked == made && one == made;
        if (table->byInteger)
            return table;
    }
    SampleFormula first;
    bool same = in->sampleBytes == 2 && out->sampleBytes == 2 &&
                FormulaOf(in->encoding, out->encoding, 0, hostStored, first);
    for (size_t c = 1; same && c < channels; ++c) {
        SampleFormula other;
        same =
            FormulaOf(in->encoding, out->encoding, static_cast<int>(c), hostStored, other) && other == first;
    }
    if (same) {
        // Only where it gives every value of the table, channel by channel.
        std::vector<uint16_t> every(entries);
        std::vector<uint16_t> worked(entries);
        for (size_t v = 0; v < entries; ++v)
            every[v] = static_cast<uint16_t>(v);
        // The vector steps and the one-sample steps (runs' last samples) alike.
        std::vector<uint16_t> one(entries);
        ApplyFormula(first, every.data(), worked.data(), entries);
        ApplyFormulaPlain(first, every.data(), one.data(), entries);
        same = worked == one;
        for (size_t c = 0; same && c < channels; ++c)
            same =
                std::equal(worked.begin(), worked.end(), table->values.begin() + std::ptrdiff_t(c * entries));
        table->byFormula = same;
        table->formula = first;
    }
    SampleFormula perChannel[4];
    bool each = !table->byFormula && LanesHaveVectors() && in->sampleBytes == 2 && out->sampleBytes == 2 &&
                channels <= 4;
    for (size_t c = 0; each && c < channels; ++c)
        each = FormulaOf(in->encoding, out->encoding, static_cast<int>(c), hostStored, perChannel[c]);
    if (each && MakeLaneFormulas(perChannel, table->channels, table->lanes)) {
        // Every value of every channel at once: pixel v holds v in each, as the table
        // was made from; the vector steps and the one-sample steps alike.
        const size_t samples = entries * channels;
        std::vector<uint16_t> every(samples), worked(samples), one(samples), made(samples);
        std::memcpy(every.data(), pixels.data(), samples * sizeof(uint16_t));
        std::memcpy(made.data(), converted.data(), samples * sizeof(uint16_t));
        ApplyLanes(table->lanes, every.data(), worked.data(), samples);
        ApplyLanesPlain(table->lanes, every.data(), one.data(), samples);
        table->byLanes = worked == made && one == made;
    }
    return table;
}

// The table of a pair of formats, made at its first use and kept for the process; null
// when it is not made yet and make is false.
const SampleTable* SampleTableFor(const PixelFormat* in, const PixelFormat* out, bool hostStored, bool make)
{
    static std::array<std::atomic<const SampleTable*>, size_t(kCodes) * kCodes * 2> tables{};
    static std::mutex making;
    std::atomic<const SampleTable*>& slot =
        tables[(size_t(in->code) * kCodes + size_t(out->code)) * 2 + (hostStored ? 1 : 0)];
    if (const SampleTable* table = slot.load(std::memory_order_acquire))
        return table;
    if (!make)
        return nullptr;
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

void MapBytes(const uint8_t* table, const uint8_t* src, uint8_t* dst, size_t n)
{
    static const BytesFn fastest = tvrk::base::FastestCpuPath(BytePaths());
    fastest(table, src, dst, n);
}

// Converts through the pair's table when it has one; false to convert by arithmetic.
bool ConvertBySamples(const PixelFormat* in, const PixelFormat* out, const void* source, void* destination,
                      int count, bool hostStored)
{
    if (!(in->space == out->space) || !SampleBySample(in) || !SampleBySample(out))
        return false;
    // In place sample by sample, or between separate buffers.
    const size_t inTotal = static_cast<size_t>(count) * size_t(in->pixelBytes);
    const size_t outTotal = static_cast<size_t>(count) * size_t(out->pixelBytes);
    if (Overlap(source, inTotal, destination, outTotal) &&
        !(source == destination && in->pixelBytes == out->pixelBytes))
        return false;
    // A short 16-bit run (a tile's last column, say) takes the table once a longer one
    // has made it: the same values the arithmetic gives.
    const SampleTable* made =
        SampleTableFor(in, out, hostStored, in->sampleBytes == 1 || count >= kTableFrom);
    if (!made)
        return false;
    const SampleTable& table = *made;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    if (table.byInteger &&
        (reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) % alignof(uint16_t) == 0) {
        ApplyInteger(table.integer, reinterpret_cast<const uint16_t*>(src), reinterpret_cast<uint16_t*>(dst),
                     static_cast<size_t>(count) * size_t(table.channels));
        return true;
    }
    if (table.byFormula) {
        // Sample for sample in place, or between separate buffers.
        const size_t samples = static_cast<size_t>(count) * size_t(table.channels);
        if ((reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) % alignof(uint16_t) == 0) {
            ApplyFormula(table.formula, reinterpret_cast<const uint16_t*>(src),
                         reinterpret_cast<uint16_t*>(dst), samples);
            return true;
        }
    }
    if (table.byLanes &&
        (reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) % alignof(uint16_t) == 0) {
        ApplyLanes(table.lanes, reinterpret_cast<const uint16_t*>(src), reinterpret_cast<uint16_t*>(dst),
                   static_cast<size_t>(count) * size_t(table.channels));
        return true;
    }
    if (table.oneByteTable) {
        MapBytes(table.bytes, src, dst, static_cast<size_t>(count) * size_t(table.channels));
        return true;
    }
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
