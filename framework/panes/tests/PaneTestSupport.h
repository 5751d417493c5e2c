// What the pane tests share: an in-process host whose settings answer the
// brightness query, a test plug-in with a package folder holding the framework's
// strings, a small dialog of real dialog-manager items, offscreen drawers and a
// listener that records the messages it hears.
#pragma once

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/ColorSpec.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CListener.h"
#include "platform/host/Host.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BaseADMItem;
class CStPrefFileXML;
class NDrawer;
class NOffscreen;
class wxControl;
class wxDialog;
class wxWindow;
struct SPPlugin;

namespace panetest {

// The host of the running test; its brightness is what the panes read.
class HostScope
{
public:
    explicit HostScope(const std::string& brightness = "kPanelBrightnessOriginal");
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;
    tvrk::host::Host& Get() { return *m_host; }

private:
    std::unique_ptr<tvrk::host::Host> m_host;
};

// The test plug-in: its package folder holds the framework's strings followed by
// the test's own (16090 .. 16094, "-" among them).
SPPlugin* TestPlugin();

// "<temp>/<stem>-<pid>", made on first use and removed with everything in it when the test
// program ends, so that runs leave nothing behind in the temporary folder.
std::filesystem::path ProcessFolder(const std::string& stem);

// The images folder of the test plug-in's package (TestPlugin() fills it).
std::filesystem::path TestPluginImages();

// The strings file the test plug-in's strings begin with and the folder of the pictures
// its package holds: each test program names its own (tvrk_pane_test_support in
// framework/panes/CMakeLists.txt writes them).
extern const char* const kPaneStringsFile;
extern const char* const kPaneImagesDir;

// Panel globals read for a 96-pixel-per-inch display, and back to the display.
class DPIScope
{
public:
    explicit DPIScope(double (*query)());
    ~DPIScope();
};
double DPI96();
double DPI144();

// A modeless dialog with the items of the test resource (ids in the header).
constexpr int32_t kButtonID = 1;
constexpr int32_t kCheckID = 2;
constexpr int32_t kRadioID = 3;
constexpr int32_t kSliderID = 4;
constexpr int32_t kPopupID = 5;
constexpr int32_t kStaticID = 6;
constexpr int32_t kMenuButtonID = 7;
constexpr int32_t kOtherRadioID = 8; // in the group of kRadioID
constexpr int32_t kHighestID = 8;

class TestDialog : public BaseADMDialog
{
public:
    explicit TestDialog(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~TestDialog() override;
    int32_t Init() override;
    void OnDestroy() override;
    wxControl* Item(int32_t id) const;
    int m_destroyed = 0;

private:
    bool* m_deleted;
};

// Loads the test resources once; the dialog's name.
const char* TestDialogName();
// Drag dialogs: items 20, 21 and 22 (21 and 22 overlap) over item 0; the other
// has item 20 at the same place and no item 0.
const char* DragDialogName();
const char* OtherDragDialogName();
// A dialog without an item 1 (its items are 5 and 9).
const char* GapDialogName();

// A new user item of the dialog at (left, top, right, bottom), numbered after its highest item.
wxControl* AddUserItem(wxDialog* dialog, int32_t left, int32_t top, int32_t right, int32_t bottom);

// A test on an open test dialog of a host with the given brightness, at 96 pixels
// per inch; toolkit assertions fail the test.
class DialogTest : public admtest::AssertionFixture
{
protected:
    explicit DialogTest(const char* brightness = "kPanelBrightnessOriginal");
    void SetUp() override;
    void TearDown() override;

    HostScope host;
    DPIScope dpi;
    std::unique_ptr<TestDialog> dialog;
};

// An offscreen filled with one opaque colour and a drawer on it.
struct OffscreenDrawer
{
    OffscreenDrawer(int32_t width, int32_t height, uint32_t background = 0xFFFF0000u);
    ~OffscreenDrawer();
    uint32_t Pixel(int32_t x, int32_t y);
    std::unique_ptr<NOffscreen> offscreen;
    NDrawer* drawer = nullptr;
};
inline uint8_t Red(uint32_t p)
{
    return uint8_t(p >> 16);
}
inline uint8_t Green(uint32_t p)
{
    return uint8_t(p >> 8);
}
inline uint8_t Blue(uint32_t p)
{
    return uint8_t(p);
}
inline bool IsGray(uint32_t p)
{
    return Red(p) == Green(p) && Green(p) == Blue(p);
}

// The dialog shown, drawn by the toolkit and captured as an image of its client area.
class WindowShot
{
public:
    explicit WindowShot(wxDialog* dialog);
    ~WindowShot();
    WindowShot(const WindowShot&) = delete;
    WindowShot& operator=(const WindowShot&) = delete;
    bool Valid() const { return m_surface != nullptr; }
    // The mean of the three channels at a client point.
    int Gray(int x, int y) const;
    // The colour at a client point as 0xRRGGBB (Red, Green and Blue read it); the shot's
    // size.
    uint32_t Pixel(int x, int y) const;
    int Width() const;
    int Height() const;

private:
    struct _cairo_surface* m_surface = nullptr;
};

// Modal runs driven by calls queued on the application.
// The modal dialog of the innermost run, or null.
wxDialog* ModalDialog();
// Runs the step once a modal run that was not open when it was asked for has started
// (from the application's idle event).
void WhenModal(std::function<void(wxDialog*)> step);
// A notifier of the dialog's item id, of the given type, as the toolkit routes it: to the
// dialog, then to the item's own procedure. A missing or disabled item is told nothing.
void TellItem(wxDialog* dialog, int32_t id, const char* type);
// The dialog object of a dialog-manager dialog, as the class asked for (or null).
BaseADMDialog* DialogObjectOf(wxDialog* dialog);
template <class T> T* DialogObject(wxDialog* dialog)
{
    return dynamic_cast<T*>(DialogObjectOf(dialog));
}
// An item's text, unmarked.
std::string ItemText(wxDialog* dialog, int32_t id);
// A popup's entries as the user sees them: texts (unmarked), which are enabled, and the
// active entry (-1 for none).
struct PopupEntries
{
    std::vector<std::string> texts;
    std::vector<bool> enabled;
    int32_t active = -1;
};
PopupEntries ReadPopup(wxDialog* dialog, int32_t id);
// The user's choice of a popup entry, a check box turned over, and what the items show.
void ChooseEntry(wxDialog* dialog, int32_t id, int32_t index);
void ToggleCheck(wxDialog* dialog, int32_t id);
bool ItemChecked(wxDialog* dialog, int32_t id);
bool ItemEnabled(wxDialog* dialog, int32_t id);
// A command event of the item (a click by default) as the dialog manager reports it:
// the dialog's notification for the item.
void Click(wxDialog* dialog, int32_t id, int eventType = 0);
// A typed entry: the edit's text, then the entry key.
void Type(wxDialog* dialog, int32_t id, const std::string& text);
// Loads a dialog resource file once under the name.
bool LoadResourceFile(const std::string& name, const char* path);
// A new item of the type at (left, top, right, bottom) with the next free id.
wxControl* NewDialogItem(wxDialog* dialog, const char* type, int32_t left, int32_t top, int32_t right,
                         int32_t bottom);
// A fresh preferences file of the test's own in the temporary folder, the current one
// for the scope's life.
class PrefsScope
{
public:
    explicit PrefsScope(const std::string& name);
    ~PrefsScope();
    PrefsScope(const PrefsScope&) = delete;
    PrefsScope& operator=(const PrefsScope&) = delete;

private:
    std::unique_ptr<CStPrefFileXML> m_prefs;
};
// The placement sees one 1280 x 1024 workspace and no secondary monitor while it lives.
class ScreenScope
{
public:
    ScreenScope();
    ~ScreenScope();
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;
};
// Keeps a copy of every colour record of one message (the record lives only during the
// broadcast) and its first 4 data bytes; counts the live colour (18301).
class ColorSpecRecorder : public CListener
{
public:
    explicit ColorSpecRecorder(int32_t message);
    void ListenToMessage(int32_t message, void* parameter) override;
    std::vector<ColorSpec> specs;
    std::vector<std::array<uint8_t, 4>> colors;
    int live = 0;

private:
    int32_t m_message;
};
// A mouse event at an item-local point.
void MouseAt(wxControl* item, int eventType, int32_t x, int32_t y);
// A left button pressed and released there (the press captures the mouse).
void PressAndRelease(wxControl* item, int32_t x, int32_t y);
// One tracker event handed straight to the pane's Track at an item-local point (no
// mouse capture, so the dialog need not be shown); Track's answer.
bool TrackAt(BaseADMItem& pane, int32_t action, int32_t h, int32_t v, uint32_t modifiers = 0);
// A key as the toolkit hands it to the dialog's character hook: sent to the window
// with the focus and passed up to the dialog.
void SendKey(wxWindow* target, int key);

// Records every message it hears.
class Recorder : public CListener
{
public:
    Recorder();
    void ListenToMessage(int32_t message, void* parameter) override;
    // (message, value): the byte or 32-bit value the param pointed to (-1 for null).
    std::vector<std::pair<int32_t, int32_t>> heard;
    // The params as given.
    std::vector<void*> params;
    // How often the message was heard.
    int Count(int32_t message) const;
    // The param of the message's last hearing; null when it was not heard.
    void* Last(int32_t message) const;
    void Clear();
    // What the param is read as: 1 byte or 4.
    int valueBytes = 4;
};

// While it lives, answers every message box (alerts and questions) with a given button
// and keeps its text; every other modal dialog runs.
class MessageBoxAnswers : public wxModalDialogHook
{
public:
    MessageBoxAnswers() { Register(); }
    ~MessageBoxAnswers() override { Unregister(); }
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
    int answer = wxID_NO;
    std::vector<std::string> messages;
};

// Ends every modal dialog still open after a minute, so that a step that never runs
// fails the test instead of hanging it.
class ModalWatchdog : public wxTimer
{
public:
    ModalWatchdog() { StartOnce(60000); }
    void Notify() override;
};

// Answers the next message box (an alert of the dialog manager) with OK and keeps its
// text: wxTEST_DIALOG(call, ExpectMessage(&text)).
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    explicit ExpectMessage(wxString* text) : m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_text;
};

} // namespace panetest
