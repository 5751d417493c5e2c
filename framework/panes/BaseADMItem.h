#pragma once
// A dialog-manager item driven by an object: the object is the item's user data
// and receives its draw, track, notify and conversion callbacks as virtual
// operations. Deleting the object takes its callbacks off the item and destroys it.

#include "libs/adm/ADMRecords.h"

#include <cstdint>

class NDrawer;
class jovADMNotifier;
class jovADMTracker;
class wxControl;
class wxDialog;

class BaseADMItem
{
public:
    // Registers the object on the item (when there is one) and installs its callbacks.
    BaseADMItem(wxControl* item, void* userData);
    BaseADMItem(const BaseADMItem&) = delete;
    BaseADMItem& operator=(const BaseADMItem&) = delete;

    virtual int32_t Init();
    virtual void Draw(NDrawer* drawer);
    virtual bool Track(jovADMTracker* tracker);
    virtual void Notify(jovADMNotifier* notifier);
    virtual bool TextToFloat(const char* text, float* value);
    virtual bool FloatToText(float value, char* text, int32_t length);
    virtual void OnDraw(NDrawer* drawer);
    virtual ~BaseADMItem();
    // Creates the item through the dialog manager with this object as its user
    // data; null (and no callbacks) when no item was made.
    virtual wxControl* CreateItem(wxDialog* dialog, const _t_ADMRect* rect, const char* type, int32_t itemID);

    wxControl* GetItem() const { return m_item; }
    void* GetUserData() const { return m_userData; }

    static int InitProc(wxControl* item);
    static void DrawProc(wxControl* item, NDrawer* drawer);
    static int TrackProc(wxControl* item, jovADMTracker* tracker);
    static void NotifyProc(wxControl* item, jovADMNotifier* notifier);
    static void DestroyProc(wxControl* item);
    static int TextToFloatProc(wxControl* item, const char* text, float* value);
    static int FloatToTextProc(wxControl* item, float value, char* text, int32_t length);

protected:
    void InstallCallbacks();

    wxControl* m_item = nullptr;
    void* m_userData = nullptr;
};
