/*
 * Sets up the surroundings the pane tests run in and then drives real dialogs the way a user
 * would. Scope objects install process-wide state, such as the host's basic suite, the DPI query
 * and the placement queries, in their constructors and clear it in their destructors, so they must
 * outlive the dialogs that depend on them. The driving helpers find an item by dialog and id,
 * change its state, and send the toolkit event that goes with the change. Results come back
 * through captured pixels or through listeners on the global data controller. Steps for modal
 * dialogs are queued beforehand and run from idle events, because the call that opens such a
 * dialog does not return until it closes.
 */
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/BaseADMItem.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/DragAndDropADMPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace panetest {

namespace {

// Item names are the numeric ids the tests look up. In PaneDrag, item 21 covers x 10 to 110 and y
// 60 to 100, item 22 covers x 50 to 150 and y 80 to 120, so a point such as (60, 90) lies in both.
// PaneGap lists 9 before 5, so file order and id order differ there.
const char kResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="PaneTest">
    <title>Panes</title>
    <size>320,260</size>
    <object class="wxButton" name="1"><label>Push</label><pos>10,10</pos><size>80,24</size></object>
    <object class="wxCheckBox" name="2"><label>Check</label><pos>10,40</pos><size>120,20</size></object>
    <object class="wxRadioButton" name="3"><label>Radio</label><pos>10,70</pos><size>120,20</size></object>
    <object class="wxSlider" name="4"><pos>10,100</pos><size>111,20</size><min>0</min><max>100</max></object>
    <object class="wxChoice" name="5"><pos>10,130</pos><size>120,22</size></object>
    <object class="wxStaticText" name="6"><label>Static</label><pos>10,160</pos><size>100,20</size><style>wxST_NO_AUTORESIZE</style></object>
    <object class="jovCustomCtrl" name="7"><pos>150,10</pos><size>24,24</size></object>
    <object class="wxRadioButton" name="8"><label>Other</label><pos>150,70</pos><size>120,20</size></object>
  </object>
  <object class="wxDialog" name="PaneDrag">
    <title>Drag</title>
    <size>320,260</size>
    <object class="jovCustomCtrl" name="20"><pos>10,10</pos><size>100,40</size></object>
    <object class="jovCustomCtrl" name="21"><pos>10,60</pos><size>100,40</size></object>
    <object class="jovCustomCtrl" name="22"><pos>50,80</pos><size>100,40</size></object>
    <object class="jovCustomCtrl" name="0"><pos>0,0</pos><size>1,1</size></object>
  </object>
  <object class="wxDialog" name="PaneDragOther">
    <title>Drag other</title>
    <size>320,260</size>
    <object class="jovCustomCtrl" name="20"><pos>10,10</pos><size>100,40</size></object>
  </object>
  <object class="wxDialog" name="PaneGap">
    <title>Gap</title>
    <object class="wxCheckBox" name="9"><label>Nine</label><pos>10,40</pos><size>120,20</size></object>
    <object class="wxCheckBox" name="5"><label>Five</label><pos>10,10</pos><size>120,20</size></object>
  </object>
</resource>
)";

// Only the address matters: it serves as the plug-in handle, and nothing here reads it through
// that handle.
int sPluginToken = 0;
// Stays null; it is what DPIScope hands back when it ends.
double (*sDefaultQuery)() = nullptr;

} // namespace

HostScope::HostScope(const std::string& brightness)
{
    tvrk::host::HostSettings settings;
    settings.brightness = brightness;
    m_host = std::make_unique<tvrk::host::Host>(settings);
    // The release comes before sSPBasic is pointed at the new host, so the old pointer is still in
    // place while it runs.
    ReleaseCommandSuites();
    sSPBasic = m_host->BasicSuite();
}

HostScope::~HostScope()
{
    // The destructor body runs before m_host is destroyed, so the suites are released while their
    // host still exists and sSPBasic still points to it.
    ReleaseCommandSuites();
    sSPBasic = nullptr;
}

std::filesystem::path ProcessFolder(const std::string& stem)
{
    namespace fs = std::filesystem;
    // One remover for all folders: statics are destroyed in reverse order of construction, and
    // this one is built before the first folder is handed out.
    struct Folders
    {
        std::mutex lock;
        std::vector<fs::path> made;
        ~Folders()
        {
            for (const fs::path& folder : made) {
                // The error_code overload reports a failed removal without throwing, since an
                // exception leaving a destructor would end the program.
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            }
        }
    };
    static Folders folders;
    // The process id keeps test programs running side by side apart, while one stem gives one
    // folder within a process: "tvrk-panes" in process 4711 is always "tvrk-panes-4711".
    const fs::path folder = fs::temp_directory_path() / (stem + "-" + std::to_string(getpid()));
    // Held over both the creation and the list update, so that two threads asking at once cannot
    // disturb the vector.
    std::lock_guard<std::mutex> hold(folders.lock);
    fs::create_directories(folder);
    // Callers ask for the same stem repeatedly; the search keeps each folder in the list once.
    if (std::find(folders.made.begin(), folders.made.end(), folder) == folders.made.end())
        folders.made.push_back(folder);
    return folder;
}

std::filesystem::path TestPluginImages()
{
    // Called for its effect: the first call copies the pictures into the folder whose path is
    // returned next.
    TestPlugin();
    return ProcessFolder("tvrk-panes") / "PaneTest.pkg" / "images";
}

SPPlugin* TestPlugin()
{
    // The lambda runs on the first call only, and later calls return the same handle without
    // writing the package again.
    static SPPlugin* plugin = [] {
        namespace fs = std::filesystem;
        const fs::path folder = ProcessFolder("tvrk-panes");
        // Must come before the stream is opened, because an ofstream does not create missing
        // directories.
        fs::create_directories(folder / "PaneTest.pkg");
        std::ofstream strings(folder / "PaneTest.pkg" / "module.strings", std::ios::binary);
        std::ifstream fragment(kPaneStringsFile, std::ios::binary);
        strings << fragment.rdbuf();
        strings << "\"16090\" = \"Uno\"\n\"16091\" = \"Dos\"\n\"16092\" = \"-\"\n\"16093\" = \"Tres\"\n"
                   "\"16094\" = \"Cuatro\"\n\"16095\" = \"Fuera\"\n";
        // Closing flushes the file, so that whoever reads the strings after the registration below
        // finds all of them.
        strings.close();
        // The framework's pictures, as every module's package folder has them.
        fs::copy(kPaneImagesDir, folder / "PaneTest.pkg" / "images",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        auto* p = reinterpret_cast<SPPlugin*>(&sPluginToken);
        SPPlatformFileSpecification spec{};
        const std::string path = (folder / "PaneTest.8li").string();
        // The spec is zeroed and one byte is held back, so the path stays terminated even when a
        // long one is cut short.
        std::strncpy(spec.path, path.c_str(), sizeof spec.path - 1);
        // Ties the handle to a path beside PaneTest.pkg. No file is written at that path here;
        // only the package folder exists.
        jovADMBasicSuite4::SetPluginFileSpec(p, spec);
        return p;
    }();
    return plugin;
}

DPIScope::DPIScope(double (*query)())
{
    SetPanelScreenDPIQuery(query);
}

DPIScope::~DPIScope()
{
    // Sets the default, not the query that was active before, so an inner scope ending inside an
    // outer one also ends the outer one's effect.
    SetPanelScreenDPIQuery(sDefaultQuery);
}

double DPI96()
{
    return 96.0;
}

double DPI144()
{
    return 144.0;
}

TestDialog::~TestDialog()
{
    // Lets a test see that the object was deleted by someone else. The flag belongs to the test
    // and must outlive the dialog.
    if (m_deleted)
        *m_deleted = true;
}

int32_t TestDialog::Init()
{
    return BaseADMDialog::Init();
}

void TestDialog::OnDestroy()
{
    ++m_destroyed;
}

wxControl* TestDialog::Item(int32_t id) const
{
    return sADMDialog.GetItem(m_dialog, id);
}

const char* TestDialogName()
{
    // All four dialogs are in one text loaded under one name, so any of the name functions may be
    // called first. A failed load is recorded as a test failure, but the name is still returned.
    EXPECT_TRUE(admtest::LoadResourceText("panes", kResources));
    return "PaneTest";
}

const char* DragDialogName()
{
    EXPECT_TRUE(admtest::LoadResourceText("panes", kResources));
    return "PaneDrag";
}

const char* OtherDragDialogName()
{
    EXPECT_TRUE(admtest::LoadResourceText("panes", kResources));
    return "PaneDragOther";
}

const char* GapDialogName()
{
    EXPECT_TRUE(admtest::LoadResourceText("panes", kResources));
    return "PaneGap";
}

// Members are built in the order of their declaration, host, dpi, dialog, and destroyed in
// reverse, so the host is there before the DPI query is set and goes last.
DialogTest::DialogTest(const char* brightness) : host(brightness), dpi(&DPI96) {}

void DialogTest::SetUp()
{
    AssertionFixture::SetUp();
    dialog = std::make_unique<TestDialog>();
    // The fatal assertion makes the test body be skipped when the dialog cannot be created, so
    // tests may use it without checking.
    ASSERT_NE(dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
}

void DialogTest::TearDown()
{
    // The dialog has to go before the count is taken, as its own panes would otherwise still be
    // included.
    dialog.reset();
    EXPECT_EQ(GetPanelHolderCount(), 0) << "every pane of the test is gone";
    AssertionFixture::TearDown();
}

OffscreenDrawer::OffscreenDrawer(int32_t width, int32_t height, uint32_t background)
    : offscreen(std::make_unique<NOffscreen>(width, height))
{
    // Rows are stepped by GetRowBytes and not by width * 4, since a row may carry padding. The
    // default background 0xFFFF0000 reads back as Red 255, Green 0, Blue 0.
    uint8_t* p = offscreen->LockPixels();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(p + y * offscreen->GetRowBytes() + x * 4, &background, 4);
    offscreen->UnlockPixels();
    drawer = offscreen->GetDrawer();
}

OffscreenDrawer::~OffscreenDrawer()
{
    // Runs before the offscreen member is destroyed, so the drawer goes back to a live offscreen.
    offscreen->ReleaseDrawer(drawer);
}

uint32_t OffscreenDrawer::Pixel(int32_t x, int32_t y)
{
    // The point is not checked against the size; callers must stay inside the width and height
    // they asked for.
    const uint8_t* p = offscreen->LockPixels() + y * offscreen->GetRowBytes() + x * 4;
    uint32_t value;
    std::memcpy(&value, p, 4);
    offscreen->UnlockPixels();
    return value;
}

WindowShot::WindowShot(wxDialog* dialog)
{
    dialog->Show();
    // A few rounds of the toolkit's loop: the widgets get their sizes and paint.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    // The shot owns this surface. When it is null, Valid() is false and both sizes are 0, but Gray
    // and Pixel must not be called.
    m_surface = CaptureWindowBitmap(dialog);
    // TVRK_TEST_SHOTS=DIR keeps each capture as DIR/<suite>.<test>.png, for a person to
    // look at what a test read back.
    if (const char* dir = std::getenv("TVRK_TEST_SHOTS"); dir && *dir && m_surface) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "shot";
        // Names of parameterised tests contain slashes, which would be taken as folders:
        // "Dark/PaneTest.Draws/0" becomes "Dark_PaneTest.Draws_0".
        std::replace(name.begin(), name.end(), '/', '_');
        cairo_surface_write_to_png(m_surface, (std::string(dir) + "/" + name + ".png").c_str());
    }
}

WindowShot::~WindowShot()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

int WindowShot::Gray(int x, int y) const
{
    const unsigned char* p =
        cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface) + x * 4;
    // Integer division rounds down: channels 30, 60 and 92 sum to 182 and give 60. The fourth byte
    // is left out.
    return (p[0] + p[1] + p[2]) / 3;
}

uint32_t WindowShot::Pixel(int x, int y) const
{
    uint32_t value = 0;
    std::memcpy(
        &value,
        cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface) + x * 4, 4);
    // The top byte is dropped so that comparisons with 0xRRGGBB constants do not depend on it.
    return value & 0xFFFFFFu;
}

int WindowShot::Width() const
{
    return m_surface ? cairo_image_surface_get_width(m_surface) : 0;
}

int WindowShot::Height() const
{
    return m_surface ? cairo_image_surface_get_height(m_surface) : 0;
}

Recorder::Recorder() : CListener(GetGlobalDataController()) {}

void Recorder::ListenToMessage(int32_t message, void* parameter)
{
    // A null parameter leaves -1. A single byte is read unsigned, so 0xFF gives 255, whereas four
    // bytes of 0xFF also give -1 and only params tells that from null. Set valueBytes to 1 before
    // a message with a byte parameter arrives, or four bytes are read from it.
    int32_t value = -1;
    if (parameter && valueBytes == 1)
        value = *static_cast<const uint8_t*>(parameter);
    else if (parameter)
        std::memcpy(&value, parameter, 4);
    // Both vectors grow together, so one index names the same message in each; Last relies on
    // this. params holds bare pointers, not copies of what they point to.
    heard.emplace_back(message, value);
    params.push_back(parameter);
}

void* Recorder::Last(int32_t message) const
{
    // The index is tested before it is lowered, so the unsigned counter does not wrap within the
    // loop: with three entries it visits 2, 1 and 0. A last hearing with a null parameter also
    // returns null.
    for (size_t i = heard.size(); i-- > 0;)
        if (heard[i].first == message)
            return params[i];
    return nullptr;
}

void Recorder::Clear()
{
    heard.clear();
    params.clear();
}

int MessageBoxAnswers::Enter(wxDialog* dialog)
{
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    // wxID_NONE tells the toolkit to show the dialog as usual; any other value becomes the result
    // of ShowModal without the dialog appearing.
    if (!box)
        return wxID_NONE;
    messages.push_back(box->GetMessage().utf8_string());
    return answer;
}

void ModalWatchdog::Notify()
{
    ADD_FAILURE() << "a modal dialog was still open after a minute";
    // Ends the innermost run first and asks again after each one, working outwards until no modal
    // dialog is left.
    for (wxDialog* d = ModalDialog(); d; d = ModalDialog())
        d->EndModal(wxID_CANCEL);
}

int Recorder::Count(int32_t message) const
{
    int n = 0;
    for (const auto& [m, value] : heard)
        n += m == message;
    return n;
}

namespace {

// A step waiting for a modal run that was not open when it was queued.
struct ModalWaiter
{
    // The innermost modal dialog when the step was queued, or null; only its address is compared.
    wxDialog* before;
    std::function<void(wxDialog*)> step;
    // Counts idle events handled while waiting, not time.
    int idleRounds;
};

std::vector<ModalWaiter>& Waiters()
{
    static std::vector<ModalWaiter> waiters;
    return waiters;
}

// Steps are run from the application's idle event, not from queued calls: a yield inside
// a click (the dialog manager commits a text being edited) processes every queued call
// again and again, but sends idle only once, before the run waited for has started.
void RunWaitingSteps(wxIdleEvent& event)
{
    // Lets other idle handlers see the event too.
    event.Skip();
    auto& waiters = Waiters();
    if (waiters.empty())
        return;
    wxDialog* dialog = ModalDialog();
    for (size_t i = 0; i < waiters.size(); ++i) {
        if (dialog && dialog != waiters[i].before) {
            // The step is copied and its entry erased before the call. A nested modal loop inside
            // the step re-enters this handler, which could otherwise run the same step again or
            // move the vector under a reference. The loop stops afterwards because the index may
            // no longer fit.
            const auto step = waiters[i].step;
            waiters.erase(waiters.begin() + static_cast<std::ptrdiff_t>(i));
            step(dialog); // may run further modal loops, with idle events of their own
            break;
        }
        if (++waiters[i].idleRounds > 100000) {
            ADD_FAILURE() << "no modal run started";
            waiters.erase(waiters.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // The list is looked at again since the step may have queued another. Without the request, an
    // idle application gets no further idle events until something else happens, and the waiters
    // would stall.
    if (!Waiters().empty())
        event.RequestMore();
}

} // namespace

wxDialog* ModalDialog()
{
    wxDialog* found = nullptr;
    // The last match wins: top-level windows are listed in order of creation, so the newest modal
    // dialog is taken as the innermost.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            found = dialog;
    return found;
}

void TellItem(wxDialog* dialog, int32_t id, const char* type)
{
    wxControl* item = sADMDialog.GetItem(dialog, id);
    if (!item || !sADMItem.IsEnabled(item))
        return;
    jovADMNotifier notifier;
    notifier.item = item;
    notifier.dialog = dialog;
    notifier.type = type;
    if (ADMDialogNotifyProc proc = sADMDialog.GetNotifyProc(dialog))
        proc(dialog, &notifier);
    // Looked up only after the dialog's procedure has returned, so a procedure changed there takes
    // effect. The item must still exist at this point.
    if (ADMItemNotifyProc proc = sADMItem.GetNotifyProc(item))
        proc(item, &notifier);
}

void WhenModal(std::function<void(wxDialog*)> step)
{
    static bool bound = false;
    if (!bound) {
        wxTheApp->Bind(wxEVT_IDLE, &RunWaitingSteps);
        bound = true;
    }
    // The dialog open now is stored with the step. Queued while A is modal, the step waits through
    // A's idle events and runs when B opens over it.
    Waiters().push_back({ModalDialog(), std::move(step), 0});
}

BaseADMDialog* DialogObjectOf(wxDialog* dialog)
{
    // The cast is unchecked, so the dialog's user data must be a BaseADMDialog pointer or null;
    // DialogObject then tests for the derived class.
    return static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog));
}

std::string ItemText(wxDialog* dialog, int32_t id)
{
    return GetItemTextUTF8(sADMDialog.GetItem(dialog, id));
}

PopupEntries ReadPopup(wxDialog* dialog, int32_t id)
{
    PopupEntries popup;
    jovADMList* list = sADMItem.GetList(sADMDialog.GetItem(dialog, id));
    // A missing list skips the loop and leaves an empty result with active at -1. Otherwise the
    // first null entry marks the end, and texts and enabled have equal length.
    for (int32_t i = 0; list; ++i) {
        jovADMEntry* entry = jovADMListSuite().IndexEntry(list, i);
        if (entry == nullptr)
            break;
        popup.texts.push_back(GetEntryTextUTF8(entry));
        popup.enabled.push_back(jovADMEntrySuite().IsEnabled(entry) != 0);
    }
    if (jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr)
        popup.active = jovADMEntrySuite().GetIndex(active);
    return popup;
}

void ChooseEntry(wxDialog* dialog, int32_t id, int32_t index)
{
    // The entry is selected before the event goes out, so that a handler reading the popup finds
    // the new choice.
    SelectPopupEntry(sADMDialog.GetItem(dialog, id), index);
    Click(dialog, id, wxEVT_COMBOBOX);
}

void ToggleCheck(wxDialog* dialog, int32_t id)
{
    wxControl* box = sADMDialog.GetItem(dialog, id);
    // The value is turned over before the event, for handlers that read it. Click keeps its
    // default here, so a check box too is reported with wxEVT_BUTTON.
    sADMItem.SetBooleanValue(box, sADMItem.GetBooleanValue(box) ? 0 : 1);
    Click(dialog, id);
}

bool ItemChecked(wxDialog* dialog, int32_t id)
{
    return sADMItem.GetBooleanValue(sADMDialog.GetItem(dialog, id)) != 0;
}

bool ItemEnabled(wxDialog* dialog, int32_t id)
{
    return sADMItem.IsEnabled(sADMDialog.GetItem(dialog, id)) != 0;
}

void Click(wxDialog* dialog, int32_t id, int eventType)
{
    wxControl* item = sADMDialog.GetItem(dialog, id);
    const wxEventType type = eventType ? wxEventType(eventType) : wxEventType(wxEVT_BUTTON);
    wxCommandEvent event(type, item->GetId());
    event.SetEventObject(item);
    // Handlers run before this returns, so results can be checked straight after. If one opens a
    // modal dialog, the call lasts until that closes, and WhenModal must have been called first.
    // The item must exist, and unlike TellItem a disabled one is not passed over.
    item->GetEventHandler()->ProcessEvent(event);
}

void Type(wxDialog* dialog, int32_t id, const std::string& text)
{
    wxControl* item = sADMDialog.GetItem(dialog, id);
    SetItemTextUTF8(item, text);
    Click(dialog, id, wxEVT_TEXT_ENTER);
}

bool LoadResourceFile(const std::string& name, const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened leaves the text empty, and the answer is then whatever
    // LoadResourceText returns for that.
    text << file.rdbuf();
    return admtest::LoadResourceText(name, text.str());
}

wxControl* NewDialogItem(wxDialog* dialog, const char* type, int32_t left, int32_t top, int32_t right,
                         int32_t bottom)
{
    const _t_ADMRect r{left, top, right, bottom};
    // Gaps in the numbering are not filled: in PaneGap, with items 5 and 9, the new item gets 10.
    return sADMDialog.CreateItem(dialog, FindHighestItemID(dialog) + 1, type, &r, nullptr, nullptr, 0);
}

PrefsScope::PrefsScope(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path folder = ProcessFolder("tvrk-prefs");
    const fs::path path = folder / (name + ".xprf");
    // Clears what an earlier scope of the same name left behind in this process. A file that does
    // not exist is not an error.
    fs::remove(path);
    m_prefs = std::make_unique<CStPrefFileXML>(NPath(path.string()));
}

// Defined here because the header only declares CStPrefFileXML, and the unique_ptr needs the
// complete type to delete it.
PrefsScope::~PrefsScope() = default;

namespace {

int32_t TestWorkspace(_t_ADMRect* rect)
{
    *rect = {0, 0, 1280, 1024};
    return 1;
}

bool NoSecondaryMonitor(Rect16& rect)
{
    rect = {0, 0, 0, 0};
    return false;
}

} // namespace

ScreenScope::ScreenScope()
{
    SetPlacementScreenQueries(&TestWorkspace, &NoSecondaryMonitor);
}

ScreenScope::~ScreenScope()
{
    // Sets nulls and does not bring back earlier queries, so these scopes do not nest.
    SetPlacementScreenQueries(nullptr, nullptr);
}

ColorSpecRecorder::ColorSpecRecorder(int32_t message)
    : CListener(GetGlobalDataController()), m_message(message)
{
}

void ColorSpecRecorder::ListenToMessage(int32_t message, void* parameter)
{
    // Counted ahead of the filter, so a recorder for another message still counts live colours;
    // one made for 18301 both counts and keeps them.
    if (message == 18301)
        ++live;
    if (message != m_message || !parameter)
        return;
    const auto* spec = static_cast<const ColorSpec*>(parameter);
    specs.push_back(*spec);
    // A record without data adds four zero bytes, so colors and specs keep the same length and
    // indexes. Data that is present must hold at least 4 bytes.
    std::array<uint8_t, 4> bytes{};
    if (spec->data)
        std::memcpy(bytes.data(), spec->data, 4);
    colors.push_back(bytes);
}

void MouseAt(wxControl* item, int eventType, int32_t x, int32_t y)
{
    const wxEventType type = wxEventType(eventType);
    wxMouseEvent event(type);
    event.SetEventObject(item);
    event.SetId(item->GetId());
    event.m_x = x;
    event.m_y = y;
    // A motion event carries a held left button and so reads as a drag; a release carries none.
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
    item->GetEventHandler()->ProcessEvent(event);
}

void PressAndRelease(wxControl* item, int32_t x, int32_t y)
{
    MouseAt(item, wxEVT_LEFT_DOWN, x, y);
    MouseAt(item, wxEVT_LEFT_UP, x, y);
}

void SendKey(wxWindow* target, int key)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.m_rawCode = static_cast<uint32_t>(key);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    // Lets a key that the target does not handle climb through its parents as far as the dialog.
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    target->GetEventHandler()->ProcessEvent(event);
}

} // namespace panetest

namespace panetest {

bool TrackAt(BaseADMItem& pane, int32_t action, int32_t h, int32_t v, uint32_t modifiers)
{
    wxMouseState mouse;
    mouse.SetPosition(wxPoint(h, v));
    jovADMTracker tracker;
    tracker.handler = pane.GetItem();
    // The tracker points at a local mouse state, so a pane must not keep the tracker or its point
    // source after Track returns.
    tracker.pointSource = &mouse;
    tracker.action = action;
    tracker.modifiers = modifiers;
    return pane.Track(&tracker);
}

wxControl* AddUserItem(wxDialog* dialog, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const _t_ADMRect r{left, top, right, bottom};
    const int32_t id = FindHighestItemID(dialog) + 1;
    return sADMDialog.CreateItem(dialog, id, "ADM User Type", &r, nullptr, nullptr, 0);
}

} // namespace panetest

#include "framework/host/AutoPluginMain.h"

// The pane tests run no plug-in entry point; the shell they link asks for one.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}
