#pragma once
// One prepared colour-management conversion: source, destination and (when proofing) a
// proof profile with the generic Lab profile as connection space, a rendering intent and
// options, and the library transforms built from them on the first conversion. The
// colour-management converter keeps one world per key (WorldKey) for its life.
//
// Transform chains (I intent, F flags: 1 black-point compensation, 2 paper white, 4 black
// ink; Q quality flag, f = F | Q, O engine option, 0x100 gamut check):
//   not proofing                   slot 0 [source, destination] [I] f
//   proofing, no gamut warning, O = 0:
//     paper white or black ink     slot 0 [source, proof, destination] [3 or 2 (paper white), I] f
//     neither                      slot 0 [source, proof] [3] f; slot 1 [proof, destination] [I] f
//   proofing, no gamut warning, O != 0:
//     paper white                  [source, Lab, proof, Lab, destination] [I, I, 3, 2] f
//     black ink only               the same chain [I, I, 1, 2] Q
//     neither                      [source, Lab, proof, destination] [I, I, 2] f
//   proofing with gamut warning (slot 0 checks against the proof, slot 1 shows it):
//     O = 0                        slot 0 [source, proof] [3 paper white, else 2 black ink, else 3]
//                                  f | 0x100; slot 1 [proof, destination] [I] f
//     O != 0                       slot 0 [source, Lab, proof] (no Lab for a Lab source) [I, I]
//                                  f | 0x100 (0x100 alone for black ink without paper white);
//                                  slot 1 paper white [proof, Lab, destination] (no Lab for a Lab
//                                  destination) [3, 2] f; black ink only the same [1, 2] Q;
//                                  neither [proof, destination] [2] f
//
// Statuses: 0 success; 2 no memory for a buffer; 3 the transforms cannot be built (a
// profile missing); a library status of jovCMM_ConvertColors; -108 nothing converted;
// 6 any other failure. CMYK is handed to the library as ink (the framework keeps 255 -
// ink, 1 - v in floats) and turned back on the way out.

#include "platform/cmm/jovCMM.h"

#include <cstddef>
#include <cstdint>

struct TImageRect;
#include <string>
#include <vector>

class CCMMWorld
{
public:
    CCMMWorld(const char* sourceName, const char* destinationName, const char* proofName, int32_t intent,
              bool blackPointCompensation, bool paperWhite, bool blackInk, bool proofActive,
              bool gamutWarning, const uint8_t* gamutColor, int32_t depth, jovCMMTransformCache cache);
    virtual ~CCMMWorld();
    CCMMWorld(const CCMMWorld&) = delete;
    CCMMWorld& operator=(const CCMMWorld&) = delete;

    virtual jovCMMProfile GetSourceProfile() const { return m_source.m_handle; }
    virtual jovCMMProfile GetProofProfile() const { return m_proof.m_handle; }
    virtual jovCMMProfile GetDestinationProfile() const { return m_destination.m_handle; }
    virtual int32_t GetRenderingIntent() const { return m_intent; }
    virtual int32_t GetFlags() const { return m_flags; }
    virtual uint32_t GetKey() const { return m_key; }
    // The colour in place; type in: its colour type, out: the destination's.
    virtual int16_t ConvertFloatColor(float color[4], int16_t& type);
    virtual int16_t Convert8BitColor(uint8_t color[4], int16_t& type);
    // count interleaved pixels of the source space at 8, 16 or 32 bits into the
    // destination space, CMYK given and returned as the framework keeps it (255 - ink;
    // 32768 - ink on the 16-bit host scale; 1 - v in floats). *output stays valid until
    // the next conversion. The pixel conversion of image rectangles runs on it.
    virtual int16_t ConvertPixels(const void* input, int64_t count, int32_t depth, const void** output);
    // An image rectangle in place: its first channels (as many as the source space has)
    // are read as pixels and replaced by the destination space's channels; 8 or 16 bits
    // (the depth counts from kind 3 on, below it samples are 8-bit). Too few channels or
    // another depth: status 6; empty bounds: -108.
    virtual int16_t ConvertPixels(TImageRect& pixels);

    // The buffers of one rectangle's conversion. The world's own serve the calls above;
    // a caller converting from several threads at once gives each thread its own.
    struct Scratch
    {
        std::vector<unsigned char> input;     // CMYK turned into ink
        std::vector<unsigned char> pixels;    // the rectangle's channels, interleaved
        std::vector<unsigned char> output[2]; // each slot's result
    };
    // Builds the transforms at the depth unless built: true when the world can convert.
    // Once it answered true the world changes no more, so that the conversion below may
    // run on several threads at once (the library's transforms may be shared).
    bool Prepare(int32_t depth);
    // ConvertPixels of a rectangle through prepared transforms and the caller's buffers;
    // 3 when the world is not prepared.
    int16_t ConvertPixels(TImageRect& pixels, Scratch& scratch) const;
    // 6 for a rectangle of a depth the conversion does not take, -108 for empty bounds,
    // else 0.
    static int16_t RectRefused(const TImageRect& pixels);
    int32_t GetSourceSpace() const { return m_source.m_space; }
    int32_t GetDestinationSpace() const { return m_destination.m_space; }

private:
    struct Profile
    {
        jovCMMProfile m_handle = nullptr;
        int32_t m_space = -1;
        std::string m_description;
    };
    struct Slot
    {
        jovCMMTransform m_transform = nullptr;
        int32_t m_inSpace = -1;
        int32_t m_outSpace = -1;
    };

    static Profile Open(const char* name);
    bool Build(int32_t depth);
    void Release();
    bool MakeSlot(Slot& slot, const std::vector<const Profile*>& chain, const std::vector<int>& intents,
                  int flags, int32_t depth);
    int16_t RunColor(void* color, int32_t depth);
    // The pixel and rectangle conversions once the transforms are built.
    int16_t RunPixels(const void* input, int64_t count, int32_t depth, const void** output,
                      Scratch& scratch) const;
    int16_t RunRect(TImageRect& pixels, Scratch& scratch) const;

    jovCMMTransformCache m_cache;
    Profile m_source, m_proof, m_destination, m_lab;
    bool m_ready = false;
    Slot m_slots[2];
    Scratch m_scratch;
    int32_t m_intent;
    int32_t m_flags = 0;
    bool m_proofing;
    bool m_gamutWarning;
    uint8_t m_gamutColor[4] = {255, 0, 0, 0};
    uint32_t m_key;
};

// Process-wide engine settings, read when transforms are built.
int32_t GetCMMQuality();
void SetCMMQuality(int32_t quality);
int32_t GetCMMEngineOption();
void SetCMMEngineOption(int32_t option);
// The rendering intent the coloration renders with (0 perceptual until set).
int32_t GetCMMRenderingIntent();
void SetCMMRenderingIntent(int32_t intent);

// The world's key: the CRC-32 of its arguments as text, with the engine option.
uint32_t WorldKey(const char* sourceName, const char* destinationName, const char* proofName, int32_t intent,
                  bool blackPointCompensation, bool paperWhite, bool blackInk, bool proofActive,
                  bool gamutWarning, const uint8_t* gamutColor, int32_t depth);

// The framework's CMYK (255 - ink; 32768 - ink on the 16-bit host scale; 1 - v in floats)
// and the library's ink amounts, one into the other: the same rule both ways. depth 8, 16
// or 32 (floats).
void InvertCMYKSamples(void* samples, size_t count, int32_t depth);
// Float results of a library space kept within its encoding (LittleCMS's float transforms
// are unbounded; a value a hair below 0 would wrap when packed into a byte).
void ClampColorFloats(float* c, int32_t space);
