#pragma once
// jovADMBasicSuite4: alerts and questions, menus, tip windows, item cursors,
// the plug-ins' file specifications and string tables, numbers as text.
// This header holds the suite object; its operations are added beside it.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

#include <map>
#include <string>

struct jovADMTestAccess;
typedef struct _cairo_surface cairo_surface_t;

class JOVADM_API jovADMBasicSuite4
{
public:
    jovADMBasicSuite4();
    jovADMBasicSuite4(const jovADMBasicSuite4& other);
    jovADMBasicSuite4(jovADMBasicSuite4&& other) noexcept;
    jovADMBasicSuite4& operator=(const jovADMBasicSuite4& other);
    jovADMBasicSuite4& operator=(jovADMBasicSuite4&& other) noexcept;
    ~jovADMBasicSuite4();

    // Alerts and questions. Texts may name their encoding (DecodeADMText).
    void MessageAlert(const char* text, wxWindow* parent);
    void ErrorAlert(const char* text, wxWindow* parent);
    // 1 for OK or Yes, 0 for No (and Cancel or closing a two-button box), 2
    // for Cancel or closing a three-button box, -1 otherwise. Clears the
    // button texts.
    ADMAnswer QuestionAlert(const char* text, wxWindow* parent);
    ADMAnswer YesNoAlert(const char* text, wxWindow* parent);
    void SetAlertTitle(const char* title);
    // A null text asks for its button with the default label, an empty one
    // leaves it out; an empty third text makes a two-button (OK, Cancel) box.
    void SetAlertButtonText(const char* first, const char* second, const char* third);

    // Pop-up menus: a menu list owned by the caller.
    int32_t CreateMenu(jovADMList** list);
    int32_t DestroyMenu(jovADMList* list);
    int32_t DisplayMenu(jovADMList* list, wxDialog* dialog, _t_ADMPoint point);

    // Tip windows near the mouse.
    wxWindow* CreateTipWindow(wxWindow* parent, const char* text);
    void SetTipWindowText(wxWindow* tip, const char* text);
    void RepositionTipWindowToMouse(wxWindow* tip);
    void DestroyTipWindow(wxWindow* tip);

    // Item cursors by name: a stock name or a picture of the plug-in.
    bool SetCursor(wxControl* item, SPPlugin* plugin, const char* name, const char* type, int32_t hotSpotX,
                   int32_t hotSpotY);
    std::string GetItemCursor(wxControl* item);

    // The plug-ins' file specifications and string tables ("module.strings").
    static void SetPluginFileSpec(SPPlugin* plugin, SPPlatformFileSpecification spec);
    static SPPlatformFileSpecification GetPluginFileSpec(SPPlugin* plugin);
    static void CleanUpPlugin(SPPlugin* plugin);
    int32_t GetIndexString(SPPlugin* plugin, int32_t number, int32_t index, char* buffer, int32_t length);
    int32_t TranslateString(const char* text, char* buffer, int32_t length);

    // A plug-in picture as a new native bitmap (the caller releases it); null
    // when it cannot be read.
    cairo_surface_t* GetImageResource(SPPlugin* plugin, const char* name, const char* type, float scaleX,
                                      float scaleY);
    void ReleaseImageResource(cairo_surface_t* bitmap);

    // Numbers as text with the user's decimal separator.
    void ValueToString(float value, char* buffer, int32_t length, ADMUnits units, int32_t precision,
                       int32_t flag);
    void ValueToString(float value, char* buffer, int32_t length, ADMUnits units, int32_t precision,
                       int32_t flag, int32_t keepZeros);
    int32_t StringToValue(const char* text, float* value, ADMUnits units);

    int32_t GetWorkspaceBounds(_t_ADMRect* rect);
    wxWindow* GetActiveWindow();
    void Beep();
    void YieldInstance();
    int32_t ADMColorToRGBColor(ADMColor color, _t_ADMRGBColor* rgb);

    // One per process: each plug-in's file specification and string table.
    static ADMPluginFileSpecs m_pluginFileSpec;
    static ADMPluginStringTables m_pluginString;

private:
    friend struct jovADMTestAccess;

    // Kept as passed, not copied; the caller keeps them alive.
    const char* m_buttonText[3];
    const char* m_alertTitle;
    // The cursor name last set on each item.
    std::map<wxControl*, std::string> m_itemCursors;
};
