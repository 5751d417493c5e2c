#pragma once
// What the browser's tests build the same way: the dialog items of one library view, and
// open services that ask nobody and know no profile.

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <array>
#include <string>
#include <wx/dialog.h>

namespace browsertest {

// New items for a view's panes, the title popup and count text on the test dialog's own
// popup and static text.
inline ColorLibraryViewItems MakeViewItems(wxDialog* d)
{
    const auto item = [&](const char* type, int32_t l, int32_t t, int32_t r, int32_t b) {
        return sADMItem.GetID(panetest::NewDialogItem(d, type, l, t, r, b));
    };
    ColorLibraryViewItems items;
    items.grid = item("ADM User Type", 0, 30, 200, 230);
    items.scrollBar = item("ADM Scrollbar Type", 200, 30, 216, 230);
    const auto button = [&](int32_t left) {
        return ColorLibraryButtonItem{item("ADM Picture Push Button Type", left, 240, left + 29, 256), 16300,
                                      16301, 16302};
    };
    items.play = button(0);
    items.newColor = button(30);
    items.sort = button(60);
    items.space = button(90);
    items.presentation = button(120);
    items.titlePopup = panetest::kPopupID;
    items.open = button(150);
    items.lockIcon = item("ADM Picture Push Button Type", 180, 240, 194, 254);
    items.countText = panetest::kStaticID;
    items.textEditor = item("ADM Text Edit Type", 0, 0, 50, 16);
    return items;
}

// A closed library file at the path with a "Name" field, a "Color" field of colorType
// when it is not 0, no profile and the records coded 1 to count.
inline void MakeLibraryFile(const std::string& path, uint32_t count, int32_t colorType)
{
    VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
    const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
    VDBEnsureSystemFields(table);
    VDBCreateField(table, "Name", 19, 0, 32);
    if (colorType != 0)
        VDBCreateField(table, "Color", colorType, 0, 0);
    for (uint32_t code = 1; code <= count; ++code) {
        VDBSetRecordDefaults(table);
        VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
        table->AddRecord();
    }
    table->Flush();
    VDBSetProfileName(db, "");
    VDBCloseDatabase(db);
}

inline const std::array<const char*, 4>& ViewCaptions()
{
    static const std::array<const char*, 4> captions = {"Colorido", "Copia", "Importando...",
                                                        "Exportando..."};
    return captions;
}

inline ColorLibraryOpenServices QuietOpenServices(const char* user)
{
    ColorLibraryOpenServices services;
    services.userIdentifier = user;
    services.alert = [](int32_t, const std::string&) {};
    services.log = [](const std::string&) {};
    services.findProfile = [](const std::string&, int32_t, TProfileEntry&) { return false; };
    services.workingProfileName = [](int16_t) { return std::string(); };
    return services;
}

} // namespace browsertest
