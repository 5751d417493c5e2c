/*
 * Holds one prepared conversion: the profiles of a source, a destination and, for proofing, a
 * proof and Lab, joined into one or two transforms kept in slots. The constructor only opens
 * profiles and settles flags; Build makes the transforms on first use or through Prepare, and the
 * Run methods pass data through the slots in order. CMYK is turned into ink amounts before the
 * first slot and back after the last. Once ready, a world can run pixels through const methods
 * with a scratch from the caller, while the other calls share its own scratch or may build. The
 * int16_t results are 0 for success and a status otherwise.
 */
#include "framework/cms/CCMMWorld.h"

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CMMSpaces.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorType.h"
#include "libs/geometric/PixelRects.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// These are process-wide. The quality is read when a chain is built, so a change reaches only
// chains built afterwards.
int32_t g_quality = 0;
int32_t g_engineOption = 0;
// Kept for its getter and setter; a world takes its intent from its constructor instead.
int32_t g_renderingIntent = 0;

// This bit lies above the quality bits 0x20 to 0x80 and the option bits 1, 2 and 4, so all of them
// can be joined with OR without touching one another.
constexpr int kGamutCheck = 0x100;
constexpr int kBlackPoint = 1, kPaperWhite = 2, kBlackInk = 4;
constexpr int32_t kCMYKSpace = 4, kLabSpace = 2;

int QualityFlag()
{
    // Qualities 1 to 3 each set one bit of their own; any other value, 0 included, adds none.
    switch (g_quality) {
    case 1:
        return 0x20;
    case 2:
        return 0x40;
    case 3:
        return 0x80;
    default:
        return 0;
    }
}

size_t SampleBytes(int32_t depth)
{
    // Every depth other than 8 and 16 is taken as a four-byte float.
    return depth == 8 ? 1 : depth == 16 ? 2 : 4;
}

} // namespace

// The framework's CMYK and the library's ink amounts, one into the other (the same rule
// both ways): 255 - v at 8 bits, 32768 - v on the 16-bit host scale, 1 - v in floats.
void InvertCMYKSamples(void* samples, size_t count, int32_t depth)
{
    if (depth == 8) {
        auto* p = static_cast<uint8_t*>(samples);
        for (size_t i = 0; i < count; ++i)
            p[i] = static_cast<uint8_t>(255 - p[i]);
    } else if (depth == 16) {
        auto* p = static_cast<uint16_t*>(samples);
        // Values above the scale are held at 32768 first: 40000 gives 0, where a plain subtraction
        // would wrap to 58304. Within the scale, 8192 gives 24576.
        for (size_t i = 0; i < count; ++i)
            p[i] = static_cast<uint16_t>(32768 - std::min<int>(p[i], 32768));
    } else {
        // Floats are not limited here, so 1.25 becomes -0.25; callers that need the range clamp
        // before inverting.
        auto* p = static_cast<float*>(samples);
        for (size_t i = 0; i < count; ++i)
            p[i] = 1.0f - p[i];
    }
}

// Float results outside their encoding (LittleCMS keeps float values unbounded) would
// wrap when packed into bytes: device components stay within 0..1, Lab within its range.
void ClampColorFloats(float* c, int32_t space)
{
    const size_t n = static_cast<size_t>(CMMChannelCount(space));
    if (space == kLabSpace) {
        // Each Lab component has its own range: a lightness of 104 becomes 100, and a third
        // component of 140 becomes 127.
        c[0] = std::clamp(c[0], 0.0f, 100.0f);
        c[1] = std::clamp(c[1], -128.0f, 127.0f);
        c[2] = std::clamp(c[2], -128.0f, 127.0f);
    } else if (space != 11) {
        // All spaces but Lab and 11 are limited here, so 1.3 becomes 1; space 11 keeps its values.
        for (size_t i = 0; i < n; ++i)
            c[i] = std::clamp(c[i], 0.0f, 1.0f);
    }
}

int32_t GetCMMQuality()
{
    return g_quality;
}

void SetCMMQuality(int32_t quality)
{
    g_quality = quality;
}

int32_t GetCMMEngineOption()
{
    return g_engineOption;
}

void SetCMMEngineOption(int32_t option)
{
    g_engineOption = option;
}

int32_t GetCMMRenderingIntent()
{
    return g_renderingIntent;
}

void SetCMMRenderingIntent(int32_t intent)
{
    g_renderingIntent = intent;
}

// Joins all settings into one text and returns its CRC-32. Source A, destination B, intent 0,
// every flag off, no gamut colour, depth 32 and engine option 0 give
// "A-B-Perceptual-no-no-Nothing-no-no-no-0,0,0-320". The fields and their order must stay the same
// for equal settings to find the same world.
uint32_t WorldKey(const char* sourceName, const char* destinationName, const char* proofName, int32_t intent,
                  bool blackPointCompensation, bool paperWhite, bool blackInk, bool proofActive,
                  bool gamutWarning, const uint8_t* gamutColor, int32_t depth)
{
    static const char* const kIntents[] = {"Perceptual", "Saturation", "Relative colorimetric",
                                           "Absolute colorimetric"};
    std::string text = sourceName ? sourceName : "";
    text += "-";
    text += destinationName ? destinationName : "";
    text += "-";
    // An intent outside 0 to 3 leaves its field empty and keeps the index within the table.
    if (intent >= 0 && intent <= 3)
        text += kIntents[intent];
    text += "-";
    text += blackPointCompensation ? "black_point_compensation" : "no";
    text += "-";
    text += proofActive ? "softproof_active" : "no";
    text += "-";
    // The proof name counts only while proofing, so a leftover name does not split otherwise equal
    // conversions into separate worlds.
    text += proofActive ? (proofName ? proofName : "") : "Nothing";
    text += "-";
    text += paperWhite ? "white_paper" : "no";
    text += "-";
    text += blackInk ? "black_ink" : "no";
    text += "-";
    text += gamutWarning ? "yes" : "no";
    text += "-";
    if (gamutColor)
        text += std::to_string(gamutColor[0]) + "," + std::to_string(gamutColor[1]) + "," +
                std::to_string(gamutColor[2]);
    else
        text += "0,0,0";
    text += "-" + std::to_string(depth) + std::to_string(g_engineOption);
    NChecksum crc(NChecksum::kCRC32);
    crc.Update(text);
    return crc.GetValue();
}

// Tries the profile's own data, then its file, then its name in the library, and stops at the
// first that yields a handle. A null, empty or unknown name returns a profile without a handle,
// which is not an error here: Build refuses it later.
CCMMWorld::Profile CCMMWorld::Open(const char* name)
{
    Profile p;
    if (!name || !*name)
        return p;
    CMMLibrary& cmm = CMMLibrary::Calls();
    TProfileEntry entry;
    if (!FindProfileInfo(NString(name), entry, true, kProfileListAll))
        return p;
    if (entry.CarriesData())
        p.m_handle = cmm.m_loadProfileFromBuffer(entry.Data(), entry.Size());
    if (!p.m_handle && !entry.m_path.empty())
        p.m_handle = cmm.m_loadProfileFromFile(entry.m_path.c_str());
    if (!p.m_handle)
        p.m_handle = cmm.m_loadProfileFromName(name, 0);
    if (!p.m_handle)
        return p;
    // The space read here decides the channel counts and pixel formats of everything that runs
    // through this profile.
    cmm.m_getProfileInformation(p.m_handle, kJovCMMInfoSpace, &p.m_space, sizeof p.m_space);
    char description[256] = {};
    // The description is kept only if the library reports success; a profile without one is still
    // usable.
    if (cmm.m_getProfileInformation(p.m_handle, kJovCMMInfoDescription, description, sizeof description) == 0)
        p.m_description = description;
    return p;
}

// Opens profiles but makes no transform, so a world can exist whose conversion later fails.
// Intents 0, 1 and 3 are kept and any other becomes 2, while the key is computed from the intent
// as passed.
CCMMWorld::CCMMWorld(const char* sourceName, const char* destinationName, const char* proofName,
                     int32_t intent, bool blackPointCompensation, bool paperWhite, bool blackInk,
                     bool proofActive, bool gamutWarning, const uint8_t* gamutColor, int32_t depth,
                     jovCMMTransformCache cache)
    : m_cache(cache), m_intent(intent == 0 || intent == 1 || intent == 3 ? intent : 2),
      m_proofing(proofActive), m_gamutWarning(gamutWarning),
      m_key(WorldKey(sourceName, destinationName, proofName, intent, blackPointCompensation, paperWhite,
                     blackInk, proofActive, gamutWarning, gamutColor, depth))
{
    m_source = Open(sourceName);
    m_destination = Open(destinationName);
    // Only proofing chains pass through the proof and Lab profiles, so other worlds leave both
    // unopened.
    if (m_proofing) {
        m_proof = Open(proofName);
        m_lab = Open("Generic Lab Profile");
    }
    if (blackPointCompensation)
        m_flags |= kBlackPoint;
    // Paper white and black ink describe the proof, so without proofing they set no flag;
    // black-point compensation applies either way.
    if (m_proofing) {
        if (paperWhite)
            m_flags |= kPaperWhite;
        if (blackInk)
            m_flags |= kBlackInk;
    }
    if (gamutColor)
        std::memcpy(m_gamutColor, gamutColor, 4);
}

CCMMWorld::~CCMMWorld()
{
    // Transforms are closed before the profiles they were made from, and go back to m_cache, so
    // the cache has to outlive the world.
    Release();
    CMMLibrary& cmm = CMMLibrary::Calls();
    for (Profile* p : {&m_source, &m_proof, &m_destination, &m_lab})
        cmm.m_closeProfile(&p->m_handle);
}

void CCMMWorld::Release()
{
    for (Slot& slot : m_slots) {
        if (slot.m_transform)
            CMMLibrary::Calls().m_closeTransform(&slot.m_transform, m_cache);
        // The whole slot is reset, since the Run methods recognise an unused slot by its null
        // transform.
        slot = Slot();
    }
    // Clearing this makes the next use build again instead of running with empty slots.
    m_ready = false;
}

// The intents belong to the steps between neighbouring profiles, so there is one fewer than
// profiles: {src, proof, dst} takes two. Only the profile count is passed on, so a list that is
// too short would go unnoticed here.
bool CCMMWorld::MakeSlot(Slot& slot, const std::vector<const Profile*>& chain,
                         const std::vector<int>& intents, int flags, int32_t depth)
{
    std::vector<jovCMMProfile> handles;
    for (const Profile* p : chain)
        handles.push_back(p->m_handle);
    slot.m_transform = CMMLibrary::Calls().m_createProfileColorTrans2(handles.data(), intents.data(),
                                                                      static_cast<int>(handles.size()), flags,
                                                                      0.0, g_engineOption, depth, m_cache);
    // The ends of the chain are remembered because the formats for each run follow from them; the
    // profiles in between never show in the data.
    slot.m_inSpace = chain.front()->m_space;
    slot.m_outSpace = chain.back()->m_space;
    return slot.m_transform != nullptr;
}

// Picks the chain from proofing, gamut warning, engine option and the paper and ink flags. Missing
// profiles are refused before Release, so such a call leaves existing slots alone.
bool CCMMWorld::Build(int32_t depth)
{
    if (!m_source.m_handle || !m_destination.m_handle)
        return false;
    if (m_proofing && (!m_proof.m_handle || !m_lab.m_handle || m_lab.m_space == 0))
        return false;
    Release();
    // f carries the option bits together with the quality, Q the quality alone; some ink chains
    // below take only Q.
    const int I = m_intent, F = m_flags, Q = QualityFlag(), O = g_engineOption, f = F | Q;
    const bool paper = (F & kPaperWhite) != 0, ink = (F & kBlackInk) != 0;
    const Profile *src = &m_source, *dst = &m_destination, *proof = &m_proof, *lab = &m_lab;
    Slot& s0 = m_slots[0];
    Slot& s1 = m_slots[1];
    bool ok = false;
    // Without proofing, one slot leads straight from source to destination.
    if (!m_proofing) {
        ok = MakeSlot(s0, {src, dst}, {I}, f, depth);
    } else if (!m_gamutWarning) {
        // Engine option 0 joins the proof profile directly, other options go through Lab. With
        // paper or ink, option 0 makes one chain that enters the proof with intent 3 for paper or
        // 2 for ink alone; with neither it makes two slots, source to proof with 3 and proof to
        // destination with the world's intent. When both flags are set, paper decides.
        if (O == 0 && (paper || ink))
            ok = MakeSlot(s0, {src, proof, dst}, {paper ? 3 : 2, I}, f, depth);
        else if (O == 0)
            ok = MakeSlot(s0, {src, proof}, {3}, f, depth) && MakeSlot(s1, {proof, dst}, {I}, f, depth);
        else if (paper)
            ok = MakeSlot(s0, {src, lab, proof, lab, dst}, {I, I, 3, 2}, f, depth);
        else if (ink)
            ok = MakeSlot(s0, {src, lab, proof, lab, dst}, {I, I, 1, 2}, Q, depth);
        else
            ok = MakeSlot(s0, {src, lab, proof, dst}, {I, I, 2}, f, depth);
    } else if (O == 0) {
        // The gamut check goes only into the first slot, the one that ends in the proof's space;
        // the second just brings the result to the destination.
        ok = MakeSlot(s0, {src, proof},
                      {paper ? 3
                       : ink ? 2
                             : 3},
                      f | kGamutCheck, depth) &&
             MakeSlot(s1, {proof, dst}, {I}, f, depth);
    } else {
        // The first slot checks the gamut against the proof, the second shows the proof.
        const bool srcIsLab = m_source.m_space == kLabSpace, dstIsLab = m_destination.m_space == kLabSpace;
        // A Lab source already stands in Lab, so the Lab step is left out and the intents shrink
        // with it: {src, proof} has one, {src, lab, proof} has two.
        const std::vector<const Profile*> toProof =
            srcIsLab ? std::vector<const Profile*>{src, proof} : std::vector<const Profile*>{src, lab, proof};
        const std::vector<int> toProofIntents = srcIsLab ? std::vector<int>{I} : std::vector<int>{I, I};
        ok = MakeSlot(s0, toProof, toProofIntents, ink && !paper ? kGamutCheck : f | kGamutCheck, depth);
        // The same shortening applies at the other end when the destination is Lab.
        const std::vector<const Profile*> shown =
            dstIsLab ? std::vector<const Profile*>{proof, dst} : std::vector<const Profile*>{proof, lab, dst};
        // The second slot is made only if the first succeeded. Paper leaves the proof with intent
        // 3 and ink with 1, each followed by 2 from Lab to the destination; with neither, the
        // proof goes straight to the destination with 2.
        if (ok && paper)
            ok = MakeSlot(s1, shown, dstIsLab ? std::vector<int>{3} : std::vector<int>{3, 2}, f, depth);
        else if (ok && ink)
            ok = MakeSlot(s1, shown, dstIsLab ? std::vector<int>{1} : std::vector<int>{1, 2}, Q, depth);
        else if (ok)
            ok = MakeSlot(s1, {proof, dst}, {2}, f, depth);
    }
    // A chain that was only partly made would convert into the wrong space.
    if (!ok)
        Release();
    // Set last because Release clears it: a true value means that every slot the chain needs
    // exists.
    m_ready = ok;
    return ok;
}

// The caller's memory must hold 16 bytes, four floats, at any depth, because that much is copied
// both in and out.
int16_t CCMMWorld::RunColor(void* color, int32_t depth)
{
    // One colour through the slots; the result replaces the colour.
    unsigned char buffer[2][16] = {};
    std::memcpy(buffer[0], color, 16);
    int current = 0;
    for (Slot& slot : m_slots) {
        if (!slot.m_transform)
            continue;
        // The two buffers change roles after each slot: the first reads buffer 0 and writes 1, the
        // second reads 1 and writes 0. With a single slot the result is in buffer 1, which current
        // then names.
        const int status = CMMLibrary::Calls().m_convertColors(
            slot.m_transform, buffer[current], CMMPixelFormat(slot.m_inSpace, depth), buffer[1 - current],
            CMMPixelFormat(slot.m_outSpace, depth), 1, m_gamutColor);
        // Leaving here keeps the caller's colour as it was, since it is overwritten only at the
        // end.
        if (status != 0)
            return static_cast<int16_t>(status);
        current = 1 - current;
    }
    std::memcpy(color, buffer[current], 16);
    return 0;
}

// Returns 3 if no transforms can be built, 6 after an exception, or the library's own status; the
// colour changes only on success.
int16_t CCMMWorld::ConvertFloatColor(float color[4], int16_t& type)
{
    try {
        float c[4];
        std::memcpy(c, color, sizeof c);
        if (type == kColorCMYK)
            InvertCMYKSamples(c, 4, 32);
        if (!m_ready && !Build(32))
            return 3;
        if (const int16_t status = RunColor(c, 32); status != 0)
            return status;
        // The type reported back follows the destination profile's own space, whatever type the
        // caller expected, and also decides whether the result is ink to be turned back.
        type = ColorTypeFromCMMSpace(m_destination.m_space);
        const size_t channels = static_cast<size_t>(CMMChannelCount(m_destination.m_space));
        ClampColorFloats(c, m_destination.m_space);
        if (type == kColorCMYK)
            InvertCMYKSamples(c, channels, 32);
        std::memcpy(color, c, channels * sizeof(float));
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return 6;
    }
}

int16_t CCMMWorld::Convert8BitColor(uint8_t color[4], int16_t& type)
{
    try {
        // Sixteen bytes although a colour needs four, because RunColor copies 16. No clamp follows
        // at this depth, as bytes cannot leave their range.
        uint8_t c[16] = {};
        std::memcpy(c, color, 4);
        if (type == kColorCMYK)
            InvertCMYKSamples(c, 4, 8);
        if (!m_ready && !Build(8))
            return 3;
        if (const int16_t status = RunColor(c, 8); status != 0)
            return status;
        type = ColorTypeFromCMMSpace(m_destination.m_space);
        const size_t channels = static_cast<size_t>(CMMChannelCount(m_destination.m_space));
        if (type == kColorCMYK)
            InvertCMYKSamples(c, channels, 8);
        std::memcpy(color, c, channels);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return 6;
    }
}

// The result lies in the world's own scratch: *output is valid until the next pixel conversion
// through this world, and two threads must not call this on one world at once.
int16_t CCMMWorld::ConvertPixels(const void* input, int64_t count, int32_t depth, const void** output)
{
    try {
        if (!m_ready && !Build(depth))
            return 3;
        return RunPixels(input, count, depth, output, m_scratch);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return 6;
    }
}

// Changes nothing but the scratch, so threads that each bring their own can run one ready world
// together. *output points into that scratch and is set only on success.
int16_t CCMMWorld::RunPixels(const void* input, int64_t count, int32_t depth, const void** output,
                             Scratch& scratch) const
{
    try {
        // A const method cannot build, so a world that is not ready is refused.
        if (!m_ready)
            return 3;
        if (count <= 0)
            return -108;
        // The limit below counts a pixel as four samples: at 16 bits that is 8 bytes, so up to
        // SIZE_MAX / 8 pixels pass and the products that follow cannot overflow.
        const size_t sample = SampleBytes(depth);
        const size_t n = static_cast<size_t>(count);
        const size_t inChannels = static_cast<size_t>(CMMChannelCount(m_source.m_space));
        // Sizes in 64 bits; a size past the address space, or a buffer that cannot be
        // had, is status 2.
        if (n > SIZE_MAX / (4 * sample))
            return 2;
        try {
            // Buffers grow but never shrink, so they may be longer than this run; only the first n
            // pixels mean anything.
            if (m_source.m_space == kCMYKSpace && scratch.input.size() < n * inChannels * sample)
                scratch.input.resize(n * inChannels * sample);
            for (int k = 0; k < 2; ++k)
                if (m_slots[k].m_transform) {
                    // Each slot's buffer is sized by its own output space: for 1000 pixels at 8
                    // bits, three channels take 3000 bytes and four take 4000.
                    const size_t bytes =
                        n * static_cast<size_t>(CMMChannelCount(m_slots[k].m_outSpace)) * sample;
                    if (scratch.output[k].size() < bytes)
                        scratch.output[k].resize(bytes);
                }
        } catch (const std::bad_alloc&) {
            return 2;
        } catch (const std::length_error&) {
            return 2;
        }
        // Only CMYK needs a copy of the caller's pixels (turned into ink).
        const unsigned char* in = static_cast<const unsigned char*>(input);
        if (m_source.m_space == kCMYKSpace) {
            std::memcpy(scratch.input.data(), input, n * inChannels * sample);
            InvertCMYKSamples(scratch.input.data(), n * inChannels, depth);
            in = scratch.input.data();
        }
        int last = -1;
        // The second slot reads what the first wrote, so the order of the slots is the order of
        // the chain.
        for (int k = 0; k < 2; ++k) {
            const Slot& slot = m_slots[k];
            if (!slot.m_transform)
                continue;
            std::vector<unsigned char>& result = scratch.output[k];
            const size_t inPixel = static_cast<size_t>(CMMChannelCount(slot.m_inSpace)) * sample;
            const size_t outPixel = static_cast<size_t>(CMMChannelCount(slot.m_outSpace)) * sample;
            // The library counts pixels in an int: long runs go in pieces.
            for (size_t done = 0; done < n;) {
                // The limit is 134217727 pixels a piece, so 200000000 pixels go as 134217727 and
                // then 65782273.
                const size_t piece = std::min<size_t>(n - done, INT_MAX / 16);
                const int status = CMMLibrary::Calls().m_convertColors(
                    slot.m_transform, in + done * inPixel, CMMPixelFormat(slot.m_inSpace, depth),
                    result.data() + done * outPixel, CMMPixelFormat(slot.m_outSpace, depth),
                    static_cast<int>(piece), m_gamutColor);
                if (status != 0)
                    return static_cast<int16_t>(status);
                done += piece;
            }
            in = result.data();
            last = k;
        }
        // Without a transform there is no output buffer to hand back.
        if (last < 0)
            return -108;
        // The ink is turned back in place, in the scratch and not in the caller's input.
        if (m_destination.m_space == kCMYKSpace)
            InvertCMYKSamples(scratch.output[last].data(),
                              n * static_cast<size_t>(CMMChannelCount(m_slots[last].m_outSpace)), depth);
        *output = scratch.output[last].data();
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return 6;
    }
}

namespace {

// An interleaved description of `channels` channels over a buffer, with the bounds of
// the rectangle it stands beside.
TImageRect Interleaved(const TImageRect& like, void* data, int32_t channels, int32_t depth)
{
    // The description borrows the buffer and does not own it. Kind 3 makes the Depth field count.
    TImageRect r{};
    r.Kind = 3;
    r.Bounds = like.Bounds;
    r.FirstChannel = 0;
    r.LastChannel = static_cast<int16_t>(channels - 1);
    // Pixels lie tightly packed with no padding after a row: 100 columns of three 16-bit channels
    // give a plane step of 2, a column step of 6 and a row step of 600.
    const int32_t sample = depth / 8;
    r.PlaneStep = sample;
    r.ColumnStep = channels * sample;
    r.RowStep = (like.Bounds.right - like.Bounds.left) * channels * sample;
    for (int16_t i = 0; i < channels; ++i)
        r.ChannelTable[i] = i;
    r.Data = static_cast<uint8_t*>(data);
    r.Depth = static_cast<int16_t>(depth);
    return r;
}

} // namespace

// Returns 0 for a rectangle that can be converted, 6 for a depth other than 8 or 16, and -108 for
// empty or reversed bounds. It needs no transforms, so it can run before anything is built.
int16_t CCMMWorld::RectRefused(const TImageRect& pixels)
{
    const int32_t depth = pixels.Kind >= 3 ? pixels.Depth : 8;
    if (depth != 8 && depth != 16)
        return 6;
    // Widened before subtracting, so bounds of -2000000000 and 2000000000 give 4000000000 instead
    // of overflowing.
    const int64_t width = int64_t{pixels.Bounds.right} - pixels.Bounds.left;
    const int64_t height = int64_t{pixels.Bounds.bottom} - pixels.Bounds.top;
    return width <= 0 || height <= 0 ? int16_t{-108} : int16_t{0};
}

int16_t CCMMWorld::ConvertPixels(TImageRect& pixels)
{
    // A rectangle refused for its depth or bounds builds no transforms.
    const int32_t depth = pixels.Kind >= 3 ? pixels.Depth : 8;
    if (const int16_t refused = RectRefused(pixels))
        return refused;
    if (!Prepare(depth))
        return 3;
    // This overload uses the world's own scratch, so calls on one world have to take turns.
    return RunRect(pixels, m_scratch);
}

// After a true result the const ConvertPixels can run. The depth matters only for the first build:
// a ready world is not rebuilt for another one, so each world should be used at a single depth.
bool CCMMWorld::Prepare(int32_t depth)
{
    try {
        return m_ready || Build(depth);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

int16_t CCMMWorld::ConvertPixels(TImageRect& pixels, Scratch& scratch) const
{
    return RunRect(pixels, scratch);
}

// Gathers the rectangle's channels into packed pixels, runs them, and spreads the result back over
// the same rectangle. The rectangle is written only in the last step, so a failure before that
// leaves it unchanged.
int16_t CCMMWorld::RunRect(TImageRect& pixels, Scratch& scratch) const
{
    try {
        if (const int16_t refused = RectRefused(pixels))
            return refused;
        if (!m_ready)
            return 3;
        const int32_t depth = pixels.Kind >= 3 ? pixels.Depth : 8;
        const int64_t width = int64_t{pixels.Bounds.right} - pixels.Bounds.left;
        const int64_t height = int64_t{pixels.Bounds.bottom} - pixels.Bounds.top;
        const int32_t inChannels = CMMChannelCount(m_source.m_space);
        const int32_t outChannels = CMMChannelCount(m_destination.m_space);
        // The rectangle must have room for both ends, since the result replaces the source:
        // channels 0 to 2 hold three, so a conversion from RGB to CMYK is refused with 6.
        const int32_t held = pixels.LastChannel - pixels.FirstChannel + 1;
        if (held < inChannels || held < outChannels || held > kImageRectChannels)
            return 6;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (count > SIZE_MAX / (4 * SampleBytes(depth)))
            return 2;
        try {
            // This buffer is separate from the input and output buffers of the scratch, so
            // RunPixels can enlarge those without moving the pixels it reads.
            const size_t bytes = count * static_cast<size_t>(inChannels) * SampleBytes(depth);
            if (scratch.pixels.size() < bytes)
                scratch.pixels.resize(bytes);
        } catch (const std::bad_alloc&) {
            return 2;
        } catch (const std::length_error&) {
            return 2;
        }
        const TImageRect in = Interleaved(pixels, scratch.pixels.data(), inChannels, depth);
        // Copying starts at FirstChannel and lands at channel 0, because the library expects a
        // pixel's samples side by side whatever the rectangle's layout.
        if (CopyPixelRectChannels(pixels, in, pixels.Bounds, in.Bounds, pixels.FirstChannel,
                                  static_cast<int16_t>(pixels.FirstChannel + inChannels - 1), 0,
                                  static_cast<int16_t>(inChannels - 1)) != 0)
            return 6;
        const void* converted = nullptr;
        if (const int16_t status =
                RunPixels(scratch.pixels.data(), static_cast<int64_t>(count), depth, &converted, scratch);
            status != 0)
            return status;
        // The cast only fits the descriptor's type: the memory belongs to the scratch, and the
        // copy below reads from it.
        const TImageRect out = Interleaved(pixels, const_cast<void*>(converted), outChannels, depth);
        // The result starts at FirstChannel again. Going from four channels to three rewrites the
        // first three and leaves the fourth as it was.
        return CopyPixelRectChannels(out, pixels, out.Bounds, pixels.Bounds, 0,
                                     static_cast<int16_t>(outChannels - 1), pixels.FirstChannel,
                                     static_cast<int16_t>(pixels.FirstChannel + outChannels - 1))
                   ? 6
                   : 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return 6;
    }
}
