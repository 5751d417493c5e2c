/*
 * Wraps each mixer operation in a plain function per code and hands out pointers to them. A lookup
 * such as KernelFunction goes through Pick into a table that MakeTable builds at compile time,
 * with the entries supplied by a Maker template. A wrapper gathers the caller's loose values in a
 * Working, runs the kernel with its code as a constant and writes back what that kernel can
 * change. No pixel state is kept here, so the caller owns the level, coverage, ink sum,
 * predominant colours and MixState between calls.
 */
#include "framework/colorfilters/ColorationMixFunctions.h"

#include <array>
#include <utility>

#include "framework/colorfilters/ColorationMixKernels.h"

namespace colorationmix {

namespace {

constexpr int kPredominant = 16;

// Copies all 16 predominant entries whatever the channel count, so the caller's array must hold 16
// even for RGB. Keep writes the same 16 back.
void Load(Working& w, const int32_t* predominant, const MixState* state)
{
    for (int k = 0; k < kPredominant; ++k)
        w.predominant[k] = predominant[k];
    w.state = *state;
}

void Keep(const Working& w, int32_t* predominant, MixState* state)
{
    for (int k = 0; k < kPredominant; ++k)
        predominant[k] = w.predominant[k];
    *state = w.state;
}

template <int32_t Code> void ReadOp(uint32_t* level, const int32_t* lut)
{
    *level = Read(Code, *level, lut);
}

// Only level, coverage and inkSum travel through the Working, as Ink touches nothing else in it.
template <int32_t Code>
void InkOp(uint32_t* level, uint32_t fullValue, uint32_t supportDensity, uint32_t maxInk, uint32_t* coverage,
           uint32_t* inkSum)
{
    Working w;
    w.level = *level;
    w.coverage = *coverage;
    w.inkSum = *inkSum;
    Ink(Code, w, fullValue, supportDensity, maxInk);
    *level = w.level;
    *coverage = w.coverage;
    *inkSum = w.inkSum;
}

// backgroundTable goes in and out because code 1 leaves the pixel alone and only stores its table
// there for a later background step.
template <int32_t Code>
void KernelOp(uint32_t* level, const uint32_t*, void* pixel, int32_t step, int32_t* predominant,
              MixState* state, double opacity, int32_t tableChannels, const void* table,
              const void** backgroundTable, int32_t, int32_t)
{
    Working w;
    Load(w, predominant, state);
    w.level = *level;
    w.backgroundTable = *backgroundTable;
    Colour(Code, w, static_cast<uint8_t*>(pixel), step, table, opacity, tableChannels);
    Keep(w, predominant, state);
    *backgroundTable = w.backgroundTable;
}

// The source is read at the working depth of the code (8 bits up to code 6).
template <int32_t Code>
void BaseOp(const void* source, int32_t sourceStep, void* pixel, int32_t step, int32_t* predominant,
            MixState* state, int32_t channels, const void*)
{
    Working w;
    Load(w, predominant, state);
    const SourcePixel view{static_cast<const uint8_t*>(source), sourceStep, Code <= 6 ? 8 : 16};
    Base(Code, w, static_cast<uint8_t*>(pixel), step, view, channels);
    Keep(w, predominant, state);
}

// Nothing but the pixel is written back: Finish reads the predominant colours and the state
// without changing them.
template <int32_t Code>
void FinishOp(void* pixel, int32_t step, int32_t* predominant, MixState* state, int32_t channels,
              const int32_t* darkPredominance)
{
    Working w;
    Load(w, predominant, state);
    Finish(Code, w, static_cast<uint8_t*>(pixel), step, channels, static_cast<uint32_t>(*darkPredominance));
}

// The table takes the place of a stored backgroundTable, so a null one leaves the pixel as it is.
template <int32_t Code>
void BackgroundOp(const void*, const uint32_t* coverage, void* pixel, int32_t step, int32_t* predominant,
                  MixState* state, int32_t tableChannels, const void* table)
{
    Working w;
    Load(w, predominant, state);
    w.coverage = *coverage;
    w.backgroundTable = table;
    Background(Code, w, static_cast<uint8_t*>(pixel), step, tableChannels);
}

// Expands the codes from 0 upwards in order, so that the index in the array equals the code.
template <typename Op, template <int32_t> class Maker, std::size_t... Codes>
constexpr std::array<Op, sizeof...(Codes)> MakeTable(std::index_sequence<Codes...>)
{
    return {Maker<static_cast<int32_t>(Codes)>::value...};
}

// A function template cannot be passed as a template argument, so a Maker class wraps it and gives
// MakeTable its address by code.
template <int32_t C> struct ReadMaker
{
    static constexpr MixReadOp value = &ReadOp<C>;
};
template <int32_t C> struct InkMaker
{
    static constexpr MixInkOp value = &InkOp<C>;
};
template <int32_t C> struct KernelMaker
{
    static constexpr MixKernelOp value = &KernelOp<C>;
};
template <int32_t C> struct BaseMaker
{
    static constexpr MixBaseOp value = &BaseOp<C>;
};
template <int32_t C> struct FinishMaker
{
    static constexpr MixFinishOp value = &FinishOp<C>;
};
template <int32_t C> struct BackgroundMaker
{
    static constexpr MixBackgroundOp value = &BackgroundOp<C>;
};

template <typename Op, std::size_t N> Op Pick(const std::array<Op, N>& table, int32_t code)
{
    return code >= 0 && static_cast<std::size_t>(code) < N ? table[static_cast<std::size_t>(code)] : nullptr;
}

} // namespace

MixReadOp ReadFunction(int32_t code)
{
    // The length has to follow the codes that Read knows, here 0 to 5; codes 0 and 2 get a
    // function too, which leaves the level unchanged.
    static constexpr auto kTable = MakeTable<MixReadOp, ReadMaker>(std::make_index_sequence<6>());
    return Pick(kTable, code);
}

MixInkOp InkFunction(int32_t code)
{
    static constexpr auto kTable = MakeTable<MixInkOp, InkMaker>(std::make_index_sequence<12>());
    return Pick(kTable, code);
}

MixKernelOp KernelFunction(int32_t code)
{
    static constexpr auto kTable = MakeTable<MixKernelOp, KernelMaker>(std::make_index_sequence<43>());
    return Pick(kTable, code);
}

MixBaseOp BaseFunction(int32_t code)
{
    static constexpr auto kTable = MakeTable<MixBaseOp, BaseMaker>(std::make_index_sequence<17>());
    return Pick(kTable, code);
}

MixFinishOp FinishFunction(int32_t code)
{
    static constexpr auto kTable = MakeTable<MixFinishOp, FinishMaker>(std::make_index_sequence<21>());
    return Pick(kTable, code);
}

MixBackgroundOp BackgroundFunction(int32_t code)
{
    static constexpr auto kTable =
        MakeTable<MixBackgroundOp, BackgroundMaker>(std::make_index_sequence<17>());
    return Pick(kTable, code);
}

} // namespace colorationmix
