#pragma once
// A plug-in dialog: the object registers itself as the user data of its
// dialog-manager dialog and turns the dialog's callbacks into virtual operations.
// Subclasses call Init from their own Init and create their panes there; they
// delete them in OnDestroy. A modeless object is deleted when its dialog is
// destroyed; a modal one outlives its dialog and is deleted by its owner.

#include <cstdint>

class NDrawer;
class jovADMNotifier;
class jovADMTracker;
class wxDialog;
struct SPPlugin;

class BaseADMDialog
{
public:
    BaseADMDialog() = default;
    BaseADMDialog(const BaseADMDialog&) = delete;
    BaseADMDialog& operator=(const BaseADMDialog&) = delete;

    // Installs the draw, track, notify and destroy callbacks; 0.
    virtual int32_t Init();
    virtual void Draw(NDrawer* drawer);
    virtual int32_t Track(jovADMTracker* tracker);
    virtual void Notify(jovADMNotifier* notifier);
    virtual void OnDestroy();
    // A modeless object with a dialog takes its callbacks off it and destroys it;
    // a modal object leaves the dialog alone.
    virtual ~BaseADMDialog();
    virtual wxDialog* Create(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                             int32_t options, wxDialog* parent);
    virtual int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                          int32_t options, wxDialog* parent);

    wxDialog* GetDialog() const { return m_dialog; }
    bool IsModal() const { return m_modal != 0; }

    static int InitProc(wxDialog* dialog);
    static void DrawProc(wxDialog* dialog, NDrawer* drawer);
    static int TrackProc(wxDialog* dialog, jovADMTracker* tracker);
    static void NotifyProc(wxDialog* dialog, jovADMNotifier* notifier);
    static void DestroyProc(wxDialog* dialog);

protected:
    wxDialog* m_dialog = nullptr;
    int32_t m_modal = 0;
};
