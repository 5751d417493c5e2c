#pragma once
// jovADMDialogSuite5: dialogs loaded from the plug-in's XML resources, their
// modal runs, procs and per-dialog tables. This header holds the suite
// object; its operations are added beside it.

#include "adm/ADMExport.h"
#include "adm/ADMTypes.h"

#include <deque>
#include <map>
#include <vector>

class jovADMItemSuite;
struct jovADMTestAccess;

class JOVADM_API jovADMDialogSuite5 {
public:
    jovADMDialogSuite5();
    jovADMDialogSuite5(const jovADMDialogSuite5& other);
    jovADMDialogSuite5(jovADMDialogSuite5&& other) noexcept;
    jovADMDialogSuite5& operator=(const jovADMDialogSuite5& other);
    jovADMDialogSuite5& operator=(jovADMDialogSuite5&& other) noexcept;
    ~jovADMDialogSuite5();

    // The item suite that item events fall back to; null until set.
    void SetItemSuite(jovADMItemSuite* itemSuite);
    jovADMItemSuite* GetItemSuite();

private:
    friend struct jovADMTestAccess;
    void ClearTables();
    void SwapTables(jovADMDialogSuite5& other);

    std::map<wxDialog*, ADMDialogNotifyProc> m_notifyProcs;
    std::map<wxDialog*, ADMDialogDestroyProc> m_destroyProcs;
    std::map<wxDialog*, void*> m_userData;
    std::map<wxDialog*, ADMDialogTrackProc> m_trackProcs;
    std::map<wxDialog*, SPPlugin*> m_plugins;
    std::map<wxDialog*, std::vector<int32_t>> m_tabOrders;
    std::map<wxDialog*, wxControl*> m_defaultFocusItems;
    std::map<wxDialog*, wxPanel*> m_hiddenPanels;
    // Used as a stack: the most recently started modal dialog at the back.
    std::deque<wxDialog*> m_modalStack;
    jovADMItemSuite* m_itemSuite = nullptr;
};
