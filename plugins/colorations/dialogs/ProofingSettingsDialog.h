#pragma once
// "Proofer setup" (dialog 16070): the soft-proof settings of a coloration. The opener fills
// the fields, runs the dialog modally and reads them back when it ends with 1 ("Ok"); the
// dialog reads and writes no coloration itself. Absolute colorimetric excludes black point
// compensation, and paper white implies black ink.
//
// FillRenderingIntentPopup is shared with the colour library's convert-to-profile dialog.

#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/NString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseADMItem;
class jovADMTracker;
class wxControl;

inline constexpr int32_t kProofingSettingsDialogID = 16070;

// Rendering intents as four-character codes.
inline constexpr uint32_t kIntentCodePerceptual = 0x496D6720; // 'Img '
inline constexpr uint32_t kIntentCodeSaturation = 0x47727020; // 'Grp '
inline constexpr uint32_t kIntentCodeRelative = 0x436C726D;   // 'Clrm'
inline constexpr uint32_t kIntentCodeAbsolute = 0x41436C72;   // 'AClr'

// Replaces the popup's entries by the four intents (strings 17055 to 17058), selects the
// one of the code (none for another code) and enables the popup.
void FillRenderingIntentPopup(wxControl* popup, uint32_t intent);

class ProofingSettingsDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kProfile = 4,
        kPreserveColors = 5,
        kIntent = 6,
        kBlackPoint = 7,
        kWhitePaper = 8,
        kBlackInk = 9,
        kShowGamut = 10,
        kGamutColor = 11,
        kTitle = 16,
        kTitleLine = 17,
        kButtonsLine = 18,
        kFocusHolder = 19,
    };

    ProofingSettingsDialog();
    ~ProofingSettingsDialog() override;

    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // Selects the entry of the text and answers its index; an empty or unknown text selects
    // entry 0 and answers 0, and with copyBack the text becomes entry 0's (empty without one).
    virtual int32_t SelectPopupEntryByText(int32_t itemID, NString& text, bool copyBack);

    static void GamutColorDrawProc(wxControl* item, NDrawer* drawer);
    static int GamutColorTrackProc(wxControl* item, jovADMTracker* tracker);

    NString profileName;
    uint8_t preserveColors = 0;
    uint32_t intent = kIntentCodePerceptual;
    uint8_t blackPoint = 0;
    uint8_t showGamut = 0;
    std::array<uint8_t, 4> gamutColor{};
    int16_t gamutSpace = 0;
    uint8_t whitePaper = 0;
    uint8_t blackInk = 0;

private:
    std::vector<std::unique_ptr<BaseADMItem>> m_panes;
    std::vector<std::string> m_profiles; // the profile popup's texts, "" for a separator
    SPPlugin* m_plugin = nullptr;
    bool m_tracking = false;
};
