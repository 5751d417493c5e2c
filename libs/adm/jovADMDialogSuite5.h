/*
 * Declares the suite through which plug-ins create, run and manage dialogs and their items. Create
 * loads a dialog, fills the per-dialog tables, calls the init proc and only then binds events;
 * Modal wraps that in a blocking run and destroys the dialog afterwards. Most state is not in the
 * dialogs but in maps keyed by dialog pointer, so a dialog should end through Destroy, which runs
 * its destroy proc and removes its entries. The modal stack lets a nested modal dialog take the
 * one beneath it as its parent.
 */
#pragma once
// jovADMDialogSuite5: dialogs loaded from the plug-in's XML resources, their
// modal runs, procs and per-dialog tables. This header holds the suite
// object; its operations are added beside it.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

#include <cstddef>
#include <deque>
#include <map>
#include <vector>

class jovADMItemSuite;
class wxEvent;
class wxKeyEvent;
class wxNavigationKeyEvent;
struct jovADMTestAccess;

class JOVADM_API jovADMDialogSuite5
{
public:
    jovADMDialogSuite5();
    // Both suites then refer to the same dialogs, since only the pointers in the tables are
    // copied.
    jovADMDialogSuite5(const jovADMDialogSuite5& other);
    // The source loses its table entries but keeps its item suite.
    jovADMDialogSuite5(jovADMDialogSuite5&& other) noexcept;
    jovADMDialogSuite5& operator=(const jovADMDialogSuite5& other);
    jovADMDialogSuite5& operator=(jovADMDialogSuite5&& other) noexcept;
    // Releases the tables only; dialogs still listed in them are not destroyed.
    ~jovADMDialogSuite5();

    // The item suite that item events fall back to; null until set.
    void SetItemSuite(jovADMItemSuite* itemSuite);
    jovADMItemSuite* GetItemSuite();

    // Creation, running and destruction.
    wxDialog* Create(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                     ADMDialogInitProc initProc, ADMDialogDestroyProc destroyProc, void* userData,
                     int32_t options, wxDialog* parent = nullptr);
    // Answers 0 when the dialog cannot be created: nothing is shown and the
    // modal stack and the parent stay as they were.
    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                  ADMDialogInitProc initProc, ADMDialogDestroyProc destroyProc, void* userData,
                  int32_t options, wxDialog* parent = nullptr);
    int32_t PopupModal(SPPlugin* plugin, const char* name, int32_t dialogID, ADMDialogInitProc initProc,
                       ADMDialogDestroyProc destroyProc, void* userData, int32_t options);
    // Runs an existing dialog and answers its result, or 0 for null. Unlike Modal it neither
    // enters the dialog on the modal stack nor destroys it afterwards.
    int32_t DisplayAsModal(wxDialog* dialog);
    // Answers 1 when the run was ended and 0 when the dialog is null or its validation refused. A
    // nonzero force skips validation.
    int32_t EndModal(wxDialog* dialog, int32_t itemID, int32_t force);
    // Calls the destroy proc first, while the dialog's table entries still exist. Null is ignored.
    void Destroy(wxDialog* dialog);
    void Show(wxDialog* dialog, int32_t show);
    void BringToFront(wxDialog* dialog);
    // Calls the dialog's notify proc directly with the given type; nothing happens when no proc is
    // set.
    void SendNotify(wxDialog* dialog, const char* notifierType);

    // Items.
    wxControl* CreateItem(wxDialog* dialog, int32_t itemID, const char* itemType, const _t_ADMRect* bounds,
                          ADMItemInitProc initProc, void* userData, int32_t style,
                          wxControl* parent = nullptr);
    // Only the item matters; the dialog argument is not used.
    void DestroyItem(wxDialog* dialog, wxControl* item);
    // Finds an item by the number that names it in the XML resource or that was given to
    // CreateItem. Null means that it was not found.
    wxControl* GetItem(wxDialog* dialog, int32_t itemID);
    // Follows sibling order, not the tab order. Null means that there is no next sibling or that
    // it is not a control.
    wxControl* GetNextItem(wxDialog* dialog, wxControl* item);
    wxControl* GetPreviousItem(wxDialog* dialog, wxControl* item);
    void SetDefaultItemID(wxDialog* dialog, int32_t itemID);
    int32_t GetDefaultItemID(wxDialog* dialog);
    void SetCancelItemID(wxDialog* dialog, int32_t itemID);
    int32_t GetCancelItemID(wxDialog* dialog);
    void SetDefaultFocusItem(wxDialog* dialog, wxControl* item);
    wxControl* GetDefaultFocusItem(wxDialog* dialog);
    void SetTabOrder(wxDialog* dialog, const int32_t* itemIDs, int32_t count);
    std::vector<int32_t> GetTabOrder(wxDialog* dialog);
    void FocusHiddenPanel(wxDialog* dialog);

    // Procs and user data.
    void SetNotifyProc(wxDialog* dialog, ADMDialogNotifyProc proc);
    ADMDialogNotifyProc GetNotifyProc(wxDialog* dialog);
    void SetTrackProc(wxDialog* dialog, ADMDialogTrackProc proc);
    ADMDialogTrackProc GetTrackProc(wxDialog* dialog);
    void SetDestroyProc(wxDialog* dialog, ADMDialogDestroyProc proc);
    ADMDialogDestroyProc GetDestroyProc(wxDialog* dialog);
    void SetUserData(wxDialog* dialog, void* userData);
    void* GetUserData(wxDialog* dialog);
    SPPlugin* GetPluginRef(wxDialog* dialog);

    // Window properties.
    int32_t GetID(wxDialog* dialog);
    void* GetWindowRef(wxDialog* dialog);
    const char* GetDialogName(wxDialog* dialog);
    void SetText(wxDialog* dialog, const char* text);
    void GetText(wxDialog* dialog, char* buffer, int32_t length);
    int32_t GetTextLength(wxDialog* dialog);
    void GetBoundsRect(wxDialog* dialog, _t_ADMRect* rect);
    void SetBoundsRect(wxDialog* dialog, const _t_ADMRect* rect);
    void GetLocalRect(wxDialog* dialog, _t_ADMRect* rect);
    void SetLocalRect(wxDialog* dialog, const _t_ADMRect* rect);
    void Move(wxDialog* dialog, int32_t h, int32_t v);
    void Size(wxDialog* dialog, int32_t width, int32_t height);
    void SetMinWidth(wxDialog* dialog, int32_t width);
    void SetMinHeight(wxDialog* dialog, int32_t height);
    void SetMaxWidth(wxDialog* dialog, int32_t width);
    void SetMaxHeight(wxDialog* dialog, int32_t height);
    int32_t GetMinWidth(wxDialog* dialog);
    int32_t GetMinHeight(wxDialog* dialog);
    int32_t GetMaxWidth(wxDialog* dialog);
    int32_t GetMaxHeight(wxDialog* dialog);
    int32_t GetDialogStyle(wxDialog* dialog);
    void SetDialogStyle(wxDialog* dialog, int32_t style);
    _t_ADMRGBColor GetDialogBackgroundColour(wxDialog* dialog);
    void SetDialogBackgroundColour(wxDialog* dialog, _t_ADMRGBColor colour);
    void Enable(wxDialog* dialog, int32_t enable);
    int32_t IsEnabled(wxDialog* dialog);
    int32_t IsVisible(wxDialog* dialog);
    void Invalidate(wxDialog* dialog);
    void InvalidateRect(wxDialog* dialog, const _t_ADMRect* rect);
    void Update(wxDialog* dialog, bool yield);
    float GetDisplayScale(wxDialog* dialog);

    // Timers.
    wxTimer* CreateTimer(wxDialog* dialog, uint32_t milliseconds, uint32_t actionMask,
                         ADMDialogTimerProc timerProc, ADMDialogTimerAbortProc abortProc, int32_t options);
    void AbortTimer(wxDialog* dialog, wxTimer* timer);

    // Operations that have no effect here.
    void DefaultDraw(wxDialog* dialog, NDrawer* drawer);
    void DefaultNotify(wxDialog* dialog, jovADMNotifier* notifier);
    int32_t DefaultTrack(wxDialog* dialog, jovADMTracker* tracker);
    void SetDrawProc(wxDialog* dialog, ADMDialogDrawProc proc);
    ADMDialogDrawProc GetDrawProc(wxDialog* dialog);
    void SetFont(wxDialog* dialog, int32_t font);
    int32_t GetFont(wxDialog* dialog);
    void SetMask(wxDialog* dialog, int32_t mask);
    int32_t GetMask(wxDialog* dialog);
    void SetNotifierData(wxDialog* dialog, void* data);
    void* GetNotifierData(wxDialog* dialog);

private:
    friend struct jovADMTestAccess;
    // Empties every table and the modal stack but leaves the item suite pointer alone.
    void ClearTables();
    // Exchanges the tables and the modal stack with the other suite, but not the item suite
    // pointer.
    void SwapTables(jovADMDialogSuite5& other);

    // Event routing: toolkit events become notifiers and trackers.
    void HandleEvent(wxEvent& event);
    void HandleKeyDownEvent(wxKeyEvent& event);
    void HandleNavKeyEvent(wxNavigationKeyEvent& event);
    wxControl* FindFirstEnabledItem(wxDialog* dialog, size_t start, const std::vector<int32_t>& tabOrder);
    wxPanel* GetHiddenPanel(wxDialog* dialog);
    jovADMItemSuite* ItemSuiteOf(wxDialog* dialog);
    // Called by Create after the init proc. Calling it again for the same dialog would deliver
    // each event twice.
    void BindDialogEvents(wxDialog* dialog);
    // Focus loss does not travel up to the dialog, so every text control needs this binding of its
    // own.
    void BindFocusLost(wxDialog* dialog, wxWindow* text);
    void QueueFocusHiddenPanel(wxDialog* dialog, wxWindow* queueOn);
    // Removes the dialog from the maps but not from the modal stack, which Modal pops itself.
    void ForgetDialog(wxDialog* dialog);

    // The maps from here on are keyed by the dialog's address and own nothing they point to. An
    // entry left behind could be picked up by a later dialog at the same address.
    std::map<wxDialog*, ADMDialogNotifyProc> m_notifyProcs;
    // Filled by Create, possibly with a null proc, which Destroy then skips.
    std::map<wxDialog*, ADMDialogDestroyProc> m_destroyProcs;
    // Opaque to the suite: the pointer is stored as given, and its entry is dropped without
    // freeing the data.
    std::map<wxDialog*, void*> m_userData;
    std::map<wxDialog*, ADMDialogTrackProc> m_trackProcs;
    std::map<wxDialog*, SPPlugin*> m_plugins;
    // Holds item IDs, not pointers.
    std::map<wxDialog*, std::vector<int32_t>> m_tabOrders;
    std::map<wxDialog*, wxControl*> m_defaultFocusItems;
    // The zero-sized child panel that Create adds to each dialog; Destroy removes it before the
    // dialog itself.
    std::map<wxDialog*, wxPanel*> m_hiddenPanels;
    // Used as a stack: the most recently started modal dialog at the back.
    std::deque<wxDialog*> m_modalStack;
    // Not owned. Copies and moves carry the pointer over, so several suites may share one item
    // suite.
    jovADMItemSuite* m_itemSuite = nullptr;
};
