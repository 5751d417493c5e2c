#pragma once
// The colour substitution of a recipe: GRAY_SUBST=a,b,c,d,enable[,formula]; for
// the black channel and COLOR_SUBSTnn= of the same form for channel nn. The
// substitution and the colour addition share one per-pixel step, dispatched
// here.

#include "framework/recipe/CChromuxContainer.h"
#include "platform/base/CpuPaths.h"

#include <array>
#include <cstdint>
#include <vector>

class CChromuxColorAdditionContainer;
class CChromuxColorAdditionItem;
class CChromuxColorSubstItem;

class CChromuxColorSubstContainer : public CChromuxContainer
{
public:
    CChromuxColorSubstContainer();
    ~CChromuxColorSubstContainer() override;

    uint32_t GetType() const override;
    // Empties the section and keeps the variables link.
    void Init() override;
    // Reads the gray entry, then COLOR_SUBST00= to COLOR_SUBST15=. Percentages
    // (clamped to 0..100) and the enable field may name variables; so may the
    // formula field, whose variable supplies the formula text. An existing item
    // of the entry number is updated: its tables are redrawn over the old ones
    // and an entry without a formula keeps the formula it had. -1 for an entry
    // with fewer than five fields (a gray entry so returns before any colour
    // entry is read), without a variables link, with a formula of more than 99
    // characters, or when the formula parser refuses the expression or a
    // variable; the items read before stay.
    int32_t Parse(const char* text, int32_t length) override;

    // The first item whose GetGray is `flag`, or null.
    CChromuxColorSubstItem* FindGray(int32_t flag) const;
    // The first item of entry number `index`, or null.
    CChromuxColorSubstItem* FindByIndex(int32_t index) const;

    // The substitution and addition step of one pixel. For each channel i in
    // ascending order, on the values left by the channels before it: the black
    // channel takes the gray entry and the black addition, every other channel
    // the entries of its number; both enabled give the combined step, else the
    // enabled one applies alone. `addition` may be null; `channels` values are
    // in `out` (at most 16).
    void ApplyStep(CChromuxColorAdditionContainer* addition, uint16_t* out, int channels,
                   int blackChannel) const;

    // What the step applies to each channel, found once for a run of pixels: the
    // enabled substitution and addition entries (either may be null) and what the
    // step reads of them, so that a pixel makes no call into the items.
    struct PreparedChannel
    {
        const CChromuxColorSubstItem* substitution = nullptr;
        const CChromuxColorAdditionItem* addition = nullptr;
        // The substitution's tables 1 and 2, strength, value 1 and amounts of
        // channels 0 to 2.
        const uint16_t* substitution1 = nullptr;
        const uint16_t* substitution2 = nullptr;
        uint32_t strength = 0, substitutionValue1 = 0;
        uint16_t amounts[3] = {};
        // The addition's tables 1 to 3, whether its value 1 is above 0, and its
        // channel amounts.
        const uint16_t* addition1 = nullptr;
        const uint16_t* addition2 = nullptr;
        const uint16_t* addition3 = nullptr;
        bool squared = false;
        uint16_t channelAmounts[16] = {};
    };
    using Prepared = std::array<PreparedChannel, 16>;
    void Prepare(const CChromuxColorAdditionContainer* addition, int channels, int blackChannel,
                 Prepared& prepared) const;
    // The step of one pixel from the prepared entries. For channel i: with both
    // entries channel i keeps its ink times 1 - the substitution and channels 0 to 2
    // take both shares; the substitution alone takes its share out into channels 0
    // to 2; the addition alone gives every channel k, screen-wise, its channel
    // amount times the ink of table 3 at channel i's value (squared when value 1 is
    // above 0).
    static void ApplyPrepared(const Prepared& prepared, uint16_t* out, int channels);
    // The same for the pixels out + pixels[j] * channels, j below count.
    static void ApplyPrepared(const Prepared& prepared, uint16_t* out, const uint32_t* pixels, uint32_t count,
                              int channels);
    // The paths that runs by, four pixels at a time in vector lanes and the rest one by
    // one: scalar (the build's own instructions) and, where it runs, AVX2, the last
    // being the one used. All give the values of one pixel at a time.
    using RowsFn = void (*)(const Prepared& prepared, uint16_t* out, const uint32_t* pixels, uint32_t count,
                            int channels);
    using RowPath = tvrk::base::CpuPathOf<RowsFn>;
    static std::vector<RowPath> RowPaths();

private:
    // Reads the fields of one entry into its item; `nn` is -1 for the gray entry.
    // Reads one entry; an entry that cannot be read throws a syntax exception
    // (code -1) naming its section, key and line in `text`.
    int32_t ReadEntry(int32_t nn, char** fields, int32_t count, const char* text, int32_t length);
};
