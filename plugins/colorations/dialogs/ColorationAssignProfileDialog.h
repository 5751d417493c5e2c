#pragma once
// "Coloration profile" (dialog 16080): resolves a coloration whose profile or ink set
// cannot be used as it is. The user assigns a profile (an ink set, for a coloration with
// one) from the list or converts the coloration to sRGB, and sees the document in the
// coloration at once. Every choice starts again from the coloration as it was at
// opening. "Ok" writes the profile change record and ends with 1; there is no Cancel:
// closing the window keeps the coloration as last shown and records nothing. The opener
// reads the method (0 Assign, 1 Convert) and "Apply all".

#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/dialogs/ColorationPreviewChain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseADMItem;
class NColoration;
struct DuplicatePreviewDocument;

inline constexpr int32_t kColorationProfileDialogID = 16080;

class ColorationAssignProfileDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kOk = 1,
        kName = 2,
        kAssign = 3,
        kConvert = 4,
        kProfile = 5,
        kApplyAll = 6,
        kPreview = 7,
        kSpace = 8,
        kCurrent = 9,
        kTarget = 10,
        kMessage = 11,
        kSpaceLabel = 12,
        kProfileLabel = 13,
        kTitle = 14,
        kTitleLine = 15,
        kButtonsLine = 16,
        kFocusHolder = 17,
    };

    ColorationAssignProfileDialog(NColoration& coloration, const std::string& message);
    ~ColorationAssignProfileDialog() override;

    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    virtual void ApplyConvert();
    virtual void ApplyProfile(const NString& name);
    virtual void ApplyInkSet(const NString& name);
    virtual void FillProfileList();

    // Filled by the opener: the document the preview shows (null: no preview), and
    // whether converting is offered.
    const DuplicatePreviewDocument* preview = nullptr;
    bool conversionAllowed = true;
    // Read by the opener.
    int32_t method = 0;
    bool applyToAll = false;

    PreviewPane* Preview() const { return m_preview.pane; }

private:
    void Restore();
    void ChoiceMade();
    void ShowMethod(bool assign);
    std::string GenericInkset() const;

    NColoration& m_coloration;
    std::unique_ptr<NColoration> m_snapshot;
    std::string m_message;
    int16_t m_mode = 0;
    bool m_usesInkSet = false;
    SPPlugin* m_plugin = nullptr;
    ColorationPreviewChain m_preview;
    std::vector<std::unique_ptr<BaseADMItem>> m_panes;
};
