#pragma once
// "Library Setup" (dialog 16027): how many columns and rows of library views the browser
// shows, each held to what the browser's area holds (at most 8, at least 1).
// ColorLibraryPreferencesBtnPane, the search bar's setup button, runs it: with Ok the two
// preferences are written (also when unchanged) and 17450 goes to the panel with the
// columns in the high and the rows in the low 16 bits; Cancel writes and sends nothing.

#include "framework/panes/PicturePushButtonPane.h"
#include "plugins/colorations/dialogs/OneLineDialog.h"

#include <cstdint>
#include <functional>

class ColorLibrarySuperViewGroup;
struct SPPlugin;

inline constexpr int32_t kLibrarySetupDialogID = 16027;
inline constexpr char kLibrarySetupPositionKey[] = "Interface.DialogPosition.PrefColors";

class ColorLibraryPreferencesDialog : public OneLineDialog
{
public:
    enum Item : int32_t { kColumnsField = 3, kRowsField = 4, kColumnsLabel = 5, kRowsLabel = 6, kLine = 8 };

    ColorLibraryPreferencesDialog() : OneLineDialog(kColumnsField) {}

    int32_t Init() override;

    int32_t columns = 1, rows = 1;
    int32_t minViewWidth = 0;
    int32_t minViewHeight = 150;
    int32_t horizontalGap = 0, verticalGap = 0;
    int32_t availableWidth = 0, availableHeight = 0;

protected:
    bool Accept() override;
    void BeforeDestroy() override;
};

class ColorLibraryPreferencesBtnPane : public PicturePushButtonPane
{
public:
    static constexpr int32_t kSetGrid = 17450;

    ColorLibraryPreferencesBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                   int32_t disabledPicture, ColorLibrarySuperViewGroup* browser);
    ItemPane* Clone() override;
    // The click: the dialog with the stored grid and the browser's sizes.
    void Broadcast() override;

    // The dialog as it runs (tests answer it): its result.
    using Runner = std::function<int32_t(ColorLibraryPreferencesDialog& dialog)>;
    void SetRunner(Runner runner) { m_runner = std::move(runner); }

private:
    ColorLibrarySuperViewGroup* m_browser;
    Runner m_runner;
};
