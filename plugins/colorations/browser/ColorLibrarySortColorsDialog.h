#pragma once
// The "Sort colors" dialog (16021) the swatch grid asks before it sorts by a colour or
// gradient field: four methods as radio buttons, 1 lightness, 2 colour, 3 saturation
// and 4 darkness, exactly one of them on. The keyboard stays in a text box outside the
// visible area, so Return and Escape reach Ok and Cancel.

#include "plugins/colorations/dialogs/OneLineDialog.h"

#include <array>
#include <cstdint>
#include <functional>

class RadioButtonPane;
struct SPPlugin;

constexpr int32_t kSortColorsOk = 1, kSortColorsCancel = 2;
inline constexpr int32_t kSortColorsDialogID = 16021;
inline constexpr char kSortColorsPositionKey[] = "Interface.DialogPosition.SortColors";

class ColorLibrarySortColorsDialog : public OneLineDialog
{
public:
    enum Item : int32_t {
        kFirstMethod = 3, // items 3 to 6: methods 1 to 4
        kMethodsLabel = 7,
        kMethodsLine = 8,
        kButtonsLine = 9,
        kKeyboard = 10,
    };

    explicit ColorLibrarySortColorsDialog(int32_t method) : OneLineDialog(kKeyboard), method(method) {}
    ~ColorLibrarySortColorsDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

    int32_t method;

protected:
    bool Accept() override { return true; }
    void BeforeDestroy() override;

private:
    // The radio button of the method on, the other three off.
    void ShowMethod();

    std::array<RadioButtonPane*, 4> m_radios{};
};

// Runs the dialog modal with the method in; after Ok the chosen method is out. Ok (1) or
// Cancel (2).
int32_t RunSortColorsDialog(SPPlugin* plugin, int32_t& method);

// What RunSortColorsDialog runs instead of the dialog (tests); empty for the dialog.
using SortColorsDialogRunner = std::function<int32_t(SPPlugin* plugin, int32_t& method)>;
void ReplaceSortColorsDialog(SortColorsDialogRunner runner);
