#pragma once
// "Read colors" (dialog 16029): how many patches one scanned stripe holds and how wide
// each patch is, before a library reads stripes of colours from the instrument. The
// count is held to 1..64 for an i1Pro and 1..99 for a SpectroPad (other instruments set
// no limit); the width (1..600 mm, two decimals) only matters to a SpectroPad, so it is
// enabled only for one. "Read..." keeps both in the preferences and ends with 1;
// "Cancel" ends with 2.

#include "plugins/colorations/dialogs/OneLineDialog.h"

#include <cstdint>

inline constexpr int32_t kStripeCountDialogID = 16029;
inline constexpr char kStripeCountKey[] = "Rodovarerov.Spectro.StripeCount";
inline constexpr char kPatchWidthKey[] = "Rodovarerov.Spectro.PatchWidthMM";

class ColorLibraryViewContainerStripeCountDialog : public OneLineDialog
{
public:
    enum Item : int32_t {
        kCountField = 3,
        kWidthField = 4,
        kUnitLabel = 5,
        kCountLabel = 6,
        kWidthLabel = 7,
        kSeparator = 8,
    };
    static constexpr int32_t kI1Pro = 3, kSpectroPad = 7, kNoInstrument = 1;

    ColorLibraryViewContainerStripeCountDialog() : OneLineDialog(kCountField) {}

    int32_t Init() override;

    int32_t stripeCount = 16;
    float patchWidth = 15;
    // The instrument's type; the current instrument's unless set before Modal.
    int32_t instrumentType = 0;

protected:
    bool Accept() override;
};
