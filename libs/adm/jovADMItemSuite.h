#pragma once
// jovADMItemSuite: the items (toolkit controls) of a dialog: values, limits,
// text, callbacks, drawing, input, geometry and fonts. This header holds the
// suite object and its exported data; its operations are added beside it.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

#include <wx/defs.h> // WXWidget

#include <map>
#include <set>
#include <utility>

class jovADMDialogSuite5;
class wxCommandEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxScrollEvent;
class wxWindowDestroyEvent;
struct jovADMTestAccess;

class JOVADM_API jovADMItemSuite
{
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

    // --- Values, limits and text ---
    int32_t GetBooleanValue(wxControl* item);
    void SetBooleanValue(wxControl* item, int32_t value);
    // Slider position, scrollbar thumb + the limits' minimum, or the number in
    // a text or static text; anything else reports "Invalid number" and gives 0.
    int32_t GetIntValue(wxControl* item);
    void SetIntValue(wxControl* item, int32_t value);
    float GetFloatValue(wxControl* item);
    void SetFloatValue(wxControl* item, float value);
    // Clamped to the item's limits, written with its precision; returns 1.
    int32_t DefaultFloatToText(wxControl* item, float value, char* text, int32_t maxLength);
    // A refused text gives 0; clamped to the item's limits; returns 1.
    int32_t DefaultTextToFloat(wxControl* item, const char* text, float* value);
    // The default conversions are always used.
    void SetFloatToTextProc(wxControl* item, ADMItemFloatToTextProc proc);
    void SetTextToFloatProc(wxControl* item, ADMItemTextToFloatProc proc);

    int32_t GetMinIntValue(wxControl* item);
    void SetMinIntValue(wxControl* item, int32_t value);
    int32_t GetMaxIntValue(wxControl* item);
    void SetMaxIntValue(wxControl* item, int32_t value);
    void SetMinMaxIntValue(wxControl* item, int32_t minValue, int32_t maxValue);
    float GetMinFloatValue(wxControl* item);
    void SetMinFloatValue(wxControl* item, float value);
    float GetMaxFloatValue(wxControl* item);
    void SetMaxFloatValue(wxControl* item, float value);
    // (minimum, maximum); (-1, -1) when never set. A pair holding -1 means no limits.
    std::pair<float, float> GetItemLimits(wxControl* item);
    void SetItemLimits(wxControl* item, std::pair<float, float> limits);
    int32_t GetPrecision(wxControl* item);
    void SetPrecision(wxControl* item, int32_t numberOfDecimalPlaces);
    ADMUnits GetUnits(wxControl* item);
    void SetUnits(wxControl* item, ADMUnits units);
    void ShowUnits(wxControl* item, int32_t showUnits);
    float GetSmallIncrement(wxControl* item);
    void SetSmallIncrement(wxControl* item, float increment);
    float GetLargeIncrement(wxControl* item);
    void SetLargeIncrement(wxControl* item, float increment);
    int32_t GetAllowMath(wxControl* item);
    void SetAllowMath(wxControl* item, int32_t allowMath);

    // Texts out are EF BB BF + UTF-8 + NUL; texts in are read by their signature.
    void GetText(wxControl* item, char* text, int32_t maxLength);
    // UTF-16 code units of the text, without the signature.
    int32_t GetTextLength(wxControl* item);
    void SetText(wxControl* item, const char* text);
    void SelectAll(wxControl* item);
    void SetSelectionRange(wxControl* item, int32_t selStart, int32_t selEnd);
    void SetMaxTextLength(wxControl* item, int32_t length);
    void SetAllowedChars(wxControl* item, const char* chars);
    // Tooltips in the system code page (UTF-8), cut to the buffer.
    void GetTipString(wxControl* item, char* tipString, int32_t maxLength);
    int32_t GetTipStringLength(wxControl* item);
    void SetTipString(wxControl* item, const char* tipString);

    // --- Identity, kind and appearance ---
    int32_t GetID(wxControl* item);
    wxDialog* GetDialog(wxControl* item);
    SPPlugin* GetPluginRef(wxControl* item);
    void SetPluginRef(wxControl* item, SPPlugin* plugin);
    const char* GetItemType(wxControl* item);
    void SetItemType(wxControl* item, const char* type);
    // Items are made by the dialog suite: null.
    wxControl* Create(wxDialog* dialog, int32_t itemID, const char* itemType, const _t_ADMRect* boundsRect,
                      ADMItemInitProc initProc, void* userData);
    int32_t GetItemStyle(wxControl* item);
    void SetItemStyle(wxControl* item, int32_t style);
    int32_t GetItemVariant(wxControl* item);
    void SetItemVariant(wxControl* item, int32_t variant);
    ADMJustify GetJustify(wxControl* item);
    // Only adds the centre (1) or right (2) bit.
    void SetJustify(wxControl* item, ADMJustify justify);
    _t_ADMRGBColor GetItemForegroundColour(wxControl* item);
    void SetItemForegroundColour(wxControl* item, _t_ADMRGBColor color);
    _t_ADMRGBColor GetItemBackgroundColour(wxControl* item);
    void SetItemBackgroundColour(wxControl* item, _t_ADMRGBColor color);
    void GetBestSize(wxControl* item, _t_ADMPoint* size);
    void SetPictureID(wxControl* item, int32_t pictureResID, float scaleX, float scaleY);
    int32_t GetPictureID(wxControl* item);
    void SetSelectedPictureID(wxControl* item, int32_t pictureResID, float scaleX, float scaleY);
    int32_t GetSelectedPictureID(wxControl* item);
    void SetDisabledPictureID(wxControl* item, int32_t pictureResID, float scaleX, float scaleY);
    int32_t GetDisabledPictureID(wxControl* item);
    // The list of a pop-up item, made on first use.
    jovADMList* GetList(wxControl* item);
    int32_t GetMask(wxControl* item);
    void SetMask(wxControl* item, int32_t mask);
    void SetNotifierData(wxControl* item, void* data);
    int32_t SetCursorID(wxControl* item, SPPlugin* plugin, int32_t cursorID);
    ADMItemDestroyProc GetDestroyProc(wxControl* item);
    void SetDestroyProc(wxControl* item, ADMItemDestroyProc proc);
    void SetUserData(wxControl* item, void* userData);
    void* GetUserData(wxControl* item);
    void SetCustomData(wxControl* item, void* customData);
    void* GetCustomData(wxControl* item);

    // --- Callbacks, events and timers ---
    void SetDrawProc(wxControl* item, ADMItemDrawProc proc);
    ADMItemDrawProc GetDrawProc(wxControl* item);
    // Asks for the control's own painting after the draw proc.
    void DefaultDraw(wxControl* item, NDrawer* drawer);
    void SetTrackProc(wxControl* item, ADMItemTrackProc proc);
    ADMItemTrackProc GetTrackProc(wxControl* item);
    int32_t DefaultTrack(wxControl* item, jovADMTracker* tracker);
    void SetNotifyProc(wxControl* item, ADMItemNotifyProc proc);
    ADMItemNotifyProc GetNotifyProc(wxControl* item);
    void DefaultNotify(wxControl* item, jovADMNotifier* notifier);
    void SendNotify(wxControl* item, const char* notifierType);
    // Up and down arrows step the number of a text item (bound once).
    void SetupKeyDownHandler(wxControl* item);
    // Steps the number of a text item by its small or large increment when
    // the result lies in range; no clamping.
    void ApplyIncrement(wxControl* item, bool up, bool large);
    void SetDialogItem(wxDialog* dialog, wxControl* item);
    wxControl* GetDialogItem(wxDialog* dialog);
    // A periodic timer; a proc answering 0 stops and deletes it.
    wxTimer* CreateTimer(wxControl* item, uint32_t milliseconds, uint32_t abortMask,
                         ADMItemTimerProc timerProc, ADMItemTimerAbortProc abortProc);
    void AbortTimer(wxControl* item, wxTimer* timer);

    // --- Focus, visibility and geometry ---
    void Activate(wxControl* item, int32_t activate);
    int32_t IsActive(wxControl* item);
    void Enable(wxControl* item, int32_t enable);
    int32_t IsEnabled(wxControl* item);
    void Show(wxControl* item, int32_t show);
    int32_t IsVisible(wxControl* item);
    void Invalidate(wxControl* item);
    void InvalidateRect(wxControl* item, const _t_ADMRect* invalRect);
    void Update(wxControl* item, bool yield);
    WXWidget GetWindowRef(wxControl* item);
    void Destroy(wxControl* item);
    void GetBoundsRect(wxControl* item, _t_ADMRect* boundsRect);
    void SetBoundsRect(wxControl* item, const _t_ADMRect* boundsRect);
    void GetLocalRect(wxControl* item, _t_ADMRect* localRect);
    void SetLocalRect(wxControl* item, const _t_ADMRect* localRect);
    void Move(wxControl* item, int32_t hPosition, int32_t vPosition);
    void Size(wxControl* item, int32_t width, int32_t height);
    void LocalToScreenPoint(wxControl* item, _t_ADMPoint* point);
    void ScreenToLocalPoint(wxControl* item, _t_ADMPoint* point);
    void LocalToScreenRect(wxControl* item, _t_ADMRect* rect);
    void ScreenToLocalRect(wxControl* item, _t_ADMRect* rect);

    // --- Fonts ---
    // Sets the table font (small fonts also the mini variant), keeping the
    // control's size; scrollbars keep theirs.
    static void SetFont(wxControl* item, ADMFont font);
    // The first table font equal to the control's; 0 when none is.
    static ADMFont GetFont(wxControl* item);
    static int32_t GetFontPointSize(wxControl* item);
    static int32_t GetFontInfo(jovADMFontInfo::Type type);
    static void SetFontSizes(int32_t sizeSmall, int32_t sizeNormal, int32_t sizeLarge);
    void UpdateFontSizesFromPS();

    // Point sizes of the small, normal and large fonts.
    static int32_t m_fontSizeSmall;
    static int32_t m_fontSizeNormal;
    static int32_t m_fontSizeLarge;

private:
    friend struct jovADMTestAccess;
    void ClearTables();
    void SwapTables(jovADMItemSuite& other);
    // The item's entry of one table. The first entry of an item makes the suite forget
    // all of them when the item is destroyed: a control later allocated at the same
    // address must not start with this one's limits, precision, procs or data.
    template <typename Value> Value& Entry(std::map<wxControl*, Value>& table, wxControl* item)
    {
        WatchItem(item);
        return table[item];
    }
    void WatchItem(wxControl* item);
    void UnwatchItems();
    void ForgetItem(wxControl* item);
    void TakeTables(jovADMItemSuite& other);
    void HandleDestroyEvent(wxWindowDestroyEvent& event);

    // Toolkit event handlers bound by the callbacks and numeric operations.
    void HandlePaintEvent(wxPaintEvent& event);
    void HandleMouseEvent(wxMouseEvent& event);
    bool HandleButtonMouseDownEvent(wxMouseEvent& event);
    void HandleMouseWheelEvent(wxMouseEvent& event);
    void HandleKeyDownEvent(wxKeyEvent& event);
    void HandleKeyUpEvent(wxKeyEvent& event);
    void HandleScrollBarEvent(wxScrollEvent& event);
    void HandleCmdEvent(wxCommandEvent& event);
    // Makes the item's dialog route its events to this suite.
    void MarkDialog(wxControl* item);
    float LimitsMinimum(wxControl* item) const;
    float ClampToItemLimits(wxControl* item, float value) const;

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
    std::set<wxControl*> m_watchedItems; // items whose destruction this suite hears
    jovADMDialogSuite5* m_dialogSuite;
};
