#pragma once
// The look every dialog of the Stork format modules opens with and the place it takes:
// scaled from its 96-DPI design to the screen, font 2 and the panel colours on every item
// (text fields keep their own), its labels right-justified, its section titles in font 6
// at their best size, and at the end default item 1, cancel item 2, centred on the
// workspace over the panel background. The options dialogs add the banner and the
// version text.

#include <cstdint>
#include <initializer_list>

class wxDialog;
struct SPPlugin;

namespace tvrk::stork {

// The version the options dialogs show beside their banner ("v8.5").
inline constexpr const char* kStorkVersion = "8.5";
// The banner: 16001, or 16003 for a module file whose name holds "B0".
inline constexpr int32_t kStorkBanner = 16001;
inline constexpr int32_t kStorkBannerB0 = 16003;

// The opening steps before the dialog's own: labels firstLabel..lastLabel right-justified
// (none when lastLabel < firstLabel), the titles in font 6 at their best size plus a pixel.
void DressStorkDialog(wxDialog* dialog, int32_t firstLabel, int32_t lastLabel,
                      std::initializer_list<int32_t> titles = {});
// The options dialogs' banner on picture item 3 and version text on item 4.
void SetStorkBanner(wxDialog* dialog, SPPlugin* plugin);
// Tab order over the given items, in that order.
void SetStorkTabOrder(wxDialog* dialog, std::initializer_list<int32_t> items);
// The closing steps: default 1, cancel 2, centred on the workspace, panel background.
void PlaceStorkDialog(wxDialog* dialog);

} // namespace tvrk::stork
