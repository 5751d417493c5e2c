#pragma once
// "Assign profile" (dialog 19151): the profile, or for a space with spot colours the ink
// set, that a library's or a coloration's colours are meant in. The dialog changes nothing
// itself: the opener reads currentName after 1 ("Ok"), and listeners hear every choice at
// once through the change message (when it is not 0) with a CProfileInfo of the space and
// the name. An empty name is the working profile of the space (plain spaces) or the
// generic ink set (spot spaces).
//
// "Ok" without a change ends with 2 when Cancel is allowed; without Cancel (a text colour
// book being imported must get a profile) it always ends with 1.

#include "framework/cms/CProfileInfo.h"
#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/NString.h"

#include <cstdint>
#include <memory>
#include <vector>

class BaseADMItem;

inline constexpr int32_t kAssignProfileDialogID = 19151;

class ColorLibraryAssingProfileDialog : public BaseADMDialog, public CBroadcaster
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kSpaceLabel = 3,
        kSpaceName = 4,
        kProfileLabel = 5,
        kProfile = 6,
        kShow = 7,
        kLine = 8,
    };

    ColorLibraryAssingProfileDialog(int16_t space, const NString& initialName, int32_t cancelAllowed);
    ~ColorLibraryAssingProfileDialog() override;

    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // Fills the popup for the space, selecting the current name; a name not listed becomes
    // empty.
    virtual void FillProfilePopup();
    virtual void ReportChange();

    int16_t space;
    NString initialName;
    NString currentName;
    int32_t cancelAllowed;
    int32_t changeMessage = 0;
    bool show = true;
    CProfileInfo change{nullptr};

private:
    std::vector<std::unique_ptr<BaseADMItem>> m_panes;
    SPPlugin* m_plugin = nullptr;
};

// The name of a space code as the profile dialogs show it: strings 16100 "RGB", 16101
// "CMYK", 16102 "Lab", 16235 "RGB+Colores especiales", 16236 "CMYK+Colores especiales" for
// 0, 2, 3, 0x4000 and 0x4002; empty for any other code.
std::string ProfileDialogSpaceName(SPPlugin* plugin, int32_t space);
