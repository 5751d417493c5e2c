#pragma once
// jovADMItemSuite: the items (toolkit controls) of a dialog: values, limits,
// text, callbacks, drawing, input, geometry and fonts. This header holds the
// suite object and its exported data; its operations are added beside it.

#include "adm/ADMExport.h"
#include "adm/ADMTypes.h"

#include <map>
#include <utility>

class jovADMDialogSuite5;
struct jovADMTestAccess;

class JOVADM_API jovADMItemSuite {
public:
    // Bound to the dialog suite whose per-dialog tables it reads (may be
    // null); constructing an item suite does not change the dialog suite.
    explicit jovADMItemSuite(jovADMDialogSuite5* dialogSuite = nullptr);
    jovADMItemSuite(const jovADMItemSuite& other);
    jovADMItemSuite(jovADMItemSuite&& other) noexcept;
    jovADMItemSuite& operator=(const jovADMItemSuite& other);
    jovADMItemSuite& operator=(jovADMItemSuite&& other) noexcept;
    ~jovADMItemSuite();

    jovADMDialogSuite5* GetDialogSuite() const { return m_dialogSuite; }

    // Item procs and the dialog's current item, as the dialog routing reads them.
    void SetNotifyProc(wxControl* item, ADMItemNotifyProc proc);
    ADMItemNotifyProc GetNotifyProc(wxControl* item);
    void SetTrackProc(wxControl* item, ADMItemTrackProc proc);
    ADMItemTrackProc GetTrackProc(wxControl* item);
    void SetDialogItem(wxDialog* dialog, wxControl* item);
    wxControl* GetDialogItem(wxDialog* dialog);

    // Point sizes of the small, normal and large fonts.
    static int32_t m_fontSizeSmall;
    static int32_t m_fontSizeNormal;
    static int32_t m_fontSizeLarge;

private:
    friend struct jovADMTestAccess;
    void ClearTables();
    void SwapTables(jovADMItemSuite& other);

    std::map<wxControl*, ADMItemTrackProc> m_trackProcs;
    std::map<wxControl*, ADMItemDrawProc> m_drawProcs;
    std::map<wxControl*, void*> m_userData;
    std::map<wxControl*, void*> m_customData;
    std::map<wxControl*, std::pair<int32_t, int32_t>> m_lastKeys; // key code, character
    std::map<wxControl*, int32_t> m_precisions;
    std::map<wxControl*, std::pair<float, float>> m_limits; // minimum, maximum
    std::map<wxControl*, ADMItemNotifyProc> m_notifyProcs;
    std::map<wxDialog*, wxControl*> m_currentItems;
    std::map<wxControl*, float> m_smallIncrements;
    std::map<wxControl*, float> m_largeIncrements;
    jovADMDialogSuite5* m_dialogSuite;
};
