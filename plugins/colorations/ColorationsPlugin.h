#pragma once
// The application object of the colorations plug-in. It lives from the first host call
// to "Unload": "Reload" runs the start-up (the shell's, both suite tables, the plug-in
// path, the dialog resource "ColorationsUI", whose result is the selector's, then the
// process-wide services of ColorationsServices), "Unload" deletes them. "Do It" runs the
// command inside one history state of the target document through the guarded run and
// records nothing for it (the written parameters are empty).
//
// The state of one run (ColorationsRunState) is set by Execute and the parts it calls,
// and read by the windows; the services below work on it: preparing a coloration for
// the document, adapting loaded colorations, the repeat-preview bounds, the auto-save
// file and the plug-in's icons.
//
// Errors inside a command travel as thrown 32-bit integers (or the plug-in object with
// its result) and end as the command's result.

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "libs/color/NColorations.h"
#include "libs/rapport/VRapport.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/core/ColorationLocations.h"
#include "plugins/colorations/core/SelectionRectangle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDataContainer;
class CPSAutomationProperties;
class CommandProgress;
class ColorationsPlugin;
struct ColorationsPreview;
class SpectrometerFactory;
class CLayout;
class CLayoutFilterRectItem;
class ColorationsServices;
class NColoration;
class NColorationSettingsFolder;
class ColorationCheckDialogs;
class DuplicateQuestion;
class SharedLibraryService;
class wxWindow;
typedef struct _cairo_surface cairo_surface_t;

namespace ColorationsResult {
inline constexpr int32_t kParameter = int32_t(FourCC("Parm"));
inline constexpr int32_t kUnexpected = int32_t(FourCC("fbar"));
} // namespace ColorationsResult

// The texts of the run that this part asks for.
inline constexpr int32_t kRecoverAutoSaveText = 16043;
inline constexpr int32_t kBackgroundChannelText = 16071;

// A rectangle of the document, in pixels.
struct ColorationsRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const ColorationsRect&) const = default;
};

// What the filter chains keep of the document, copied once the helper has set the mode
// code: as their auxiliary record the 32-bit width, height, mode code and bits per
// channel, then the resolution (64-bit float) and the 32-bit channel count.
struct DocumentSummary
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t modeCode = 0;
    int32_t bitsPerChannel = 0;
    double resolution = 0;
    int32_t channelCount = 0;
};

struct ColorationsRunState
{
    int32_t result = 0;
    // The document: its title (at most 63 bytes), file and folder (empty when never
    // saved), its record, channels and channel selection (the helper's record; its mode
    // is the document mode code: 3 RGB, 4 CMYK, 9 Lab, 1 grey, ...).
    std::string documentTitle;
    std::string documentPath;
    std::string documentFolder;
    PSDocumentInfo document{};
    std::vector<PSChannelInfo> channels;
    ChannelSelection selection{};
    DocumentSummary summary{};
    // The document's colour profile record: its name, file, whether the document carries
    // it, its colour type and the opened profile (null when none could be opened).
    std::string profileName;
    std::string profilePath;
    bool embeddedProfile = false;
    int16_t documentProfileSpace = -1;
    jovCMMProfile documentProfile = nullptr;
    // The document's repeat description.
    VRapport repeat{};
    // The coloration sets: current, all, document, local, remote.
    NColorations current;
    NColorations all;
    NColorations documentSet;
    NColorations local;
    NColorations remote;
    // Bit 0: the local folder is usable; bit 1: the remote location is.
    int32_t locationFlags = 0;
    // The folders of the run and the remote location (DecideLocations).
    ColorationLocations locations;
    // The shared colour libraries' data file downloaded by this run ("" when none).
    std::string sharedLibrariesDataPath;
    bool binaryColorations = false;
    bool updating = false;
    // The rectangle the main window's tracker shows, kept in the document as 'cocf'.
    SelectionRectangle selectionRectangle;
    bool selectionRectangleRead = false;
    // The defaults taken in place of a stored record this build could not read: the
    // record stays in the document unless the rectangle is set anew (differs from these).
    std::optional<SelectionRectangle> selectionStandIn;
    // The RIP monitor program of the run.
    std::string ripMonitorPath;
    // The run's RGB and CMYK working profiles, by name.
    std::string rgbWorkingProfile;
    std::string cmykWorkingProfile;
    // The document information data ('IDuD'); made by ReadDocumentColorations.
    std::unique_ptr<CDataContainer> documentInfo;
    // The coloration settings presets with the current default settings (null: the
    // defaults of a coloration).
    std::unique_ptr<NColorationSettingsFolder> settings;
    // The coloration row layout with its preview item (owned by the layout), the channel
    // layout and the channel view's copy of it, and the row icons (padlock, folder, world,
    // old version).
    std::unique_ptr<CLayout> rowLayout;
    CLayoutFilterRectItem* rowFilterItem = nullptr;
    std::unique_ptr<CLayout> channelLayout;
    std::unique_ptr<CLayout> channelViewLayout;
    cairo_surface_t* icons[4] = {};
    // The progress windows of the run, the coloration made from the document's channels
    // and the preview (chains, components, marked sets).
    std::unique_ptr<CommandProgress> progress;
    std::unique_ptr<NColoration> channelColoration;
    std::unique_ptr<ColorationsPreview> preview;
    // The document's layers, and what framework code may ask about the document while
    // the run lasts (the current document properties then).
    std::vector<PSLayerInfo> layers;
    std::unique_ptr<CPSAutomationProperties> properties;
    // The auto-save file (empty: none) and the flag that keeps a save from re-entering.
    std::string autoSavePath;
    bool autoSaveBusy = false;
};

// Whether the run keeps to the forced default settings: its settings presets hold the
// forced defaults file as their default.
bool HasForcedSettings(const ColorationsRunState& run);
// The custom location a server action of the process's host settings names.
std::optional<CustomLocation> HostSettingsLocation(const std::string& name);

// What a run asks of the user, behind one interface so that a run without windows (and a
// test) answers without anybody: the message with a "do not ask again" box (dialog,
// first and second text, the preference key the box stores under), answered 1 (go on),
// 2 (cancel) or another value, with the box's state.
class ColorationsPrompts
{
public:
    virtual ~ColorationsPrompts() = default;
    virtual int32_t ShowMessageInfo(int32_t dialogID, int32_t firstText, int32_t secondText, const char* key,
                                    bool& boxTicked) = 0;
};

// What a run starts and ends outside the plug-in: the colour libraries' database kit, the
// image library's world with its working profiles, and the main window (its result: 2
// discards the changes, a negative one is a window that could not be made). Replaced by
// tests, which count starts and stops; null restores the program's.
class ColorationsRunWorld
{
public:
    virtual ~ColorationsRunWorld() = default;
    virtual void StartKit() = 0;
    virtual void StopKit() = 0;
    virtual int32_t StartImages() = 0;
    virtual void SetWorkingProfiles(const std::string& rgb, const std::string& cmyk) = 0;
    virtual void StopImages() = 0;
    virtual int32_t RunMainWindow(ColorationsPlugin& plugin) = 0;
};
void SetColorationsRunWorld(ColorationsRunWorld* world);
ColorationsRunWorld& CurrentColorationsRunWorld();
// Who makes the run's measuring instrument by its kind (null: the drivers).
void SetRunSpectrometerFactory(SpectrometerFactory* factory);
SpectrometerFactory& RunSpectrometerFactory();
// The program's own world (the kit, the image library and the main window), which a test
// may wrap.
ColorationsRunWorld& ProgramColorationsRunWorld();
// The RIP monitor program beside the plug-in file.
std::string RipMonitorPath(const std::string& pluginFile);

// Whether a Control key is held down (the toolkit's key state unless replaced; null
// restores it).
using ControlKeyProvider = bool (*)();
void SetControlKeyProvider(ControlKeyProvider provider);
bool IsControlKeyDown();

class ColorationsPlugin : public AutomationWXPlugin
{
public:
    static constexpr int32_t kPlayWithDialog = 1;

    explicit ColorationsPlugin(SPPlugin* plugin);
    ~ColorationsPlugin() override;

    // The object the constructor registered (null before the first and after the last).
    static ColorationsPlugin* Current();
    // The plug-in file's path kept at start-up (at most 511 bytes).
    static const std::string& PluginPath();

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    SPErr InitLocale(PSActionsPlugInMessage* message) override;
    SPErr Unload(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);
    // The procedure the host runs inside the suspended history: 'Parm' without an
    // object; else Execute's result, the result of a thrown plug-in object, a thrown
    // 32-bit integer, or 'fbar' for anything else. The result is also kept for DoIt.
    static SPErr GuardedRun(void* data);

    // The command: the environment, the document (8 bits per channel, pixel layers, a mode
    // class it takes), its profiles, the storage locations, the update flag, the
    // colorations gathered and merged, the layouts, the main window (with the dialog) and
    // the write-back; every run-ending error is one line in the log, and the tear-down
    // (the rectangle and the channel-layout path stored, the run's state dropped, the kit
    // and the image world ended) runs on every road out. The run's result.
    virtual int32_t Execute();
    // Who answers the run's questions with its dialog (null: nobody is asked, the run goes
    // on and keeps both of two namesakes); a run without its dialog never asks.
    void SetPrompts(ColorationsPrompts* prompts) { m_prompts = prompts; }
    void SetDuplicateQuestion(DuplicateQuestion* question) { m_duplicates = question; }

    // The document's repeat description, then its colorations into the current set
    // ('XCM ', the old binary 'Cols' and 'Colo'/'Clxo', marked unless updating), the binary
    // colorations flag and the document information data: 0 or the first failing helper
    // result (a missing resource is none).
    int32_t ReadDocumentColorations();
    // The current set back as 'XCM ', the old binary resources cleaned and the document
    // information data as 'IDuD': 0 or the first failing helper result.
    int32_t WriteDocumentColorations();

    // The folders of the run for the document's title and the custom locations lookup
    // names (none when empty); the folders that cannot be reached are told.
    void DecideLocations(const CustomLocationLookup& lookup = {});
    // Reads the host settings beside the run's print schemes' folder (made with the
    // local and the Presvia settings when missing): they name the custom locations and
    // whether the colorations files are logged. A folder that cannot be read leaves the
    // local settings alone.
    void ReadHostSettings();
    // The local folder into the local set (unlocked) and the remote location into the
    // remote set: its folder locked with the remote lock password, or its colorations
    // asked of the web service. Files that did not load are listed in their alert (with
    // a dialog) or logged.
    void LoadStorageFolders();
    // When the remote location is a web address, its information request into the
    // process-wide server information; a service that does not answer is told (16922) and
    // the remote location stops being a web address for the run. The request's status.
    int32_t FetchServerInfo(wxWindow* parent);
    // Keeps the shared colour libraries in step with the web service (the run's own
    // unless one is given); sets sharedLibrariesDataPath.
    void SyncSharedColorLibraries(bool checkHash, wxWindow* parent, SharedLibraryService* service = nullptr);

    // The run's update flag: with a Control key held the user is asked (unless
    // "Interface.AutoUpdateData" already says yes; answer 2 cancels the run with -128, a
    // ticked box on answer 1 stores yes), else the preference decides. 0 or -128.
    int32_t DecideUpdateFlag(ColorationsPrompts& prompts);

    // Gathers the run's colorations and merges them into the current set: the document's
    // (the current set as read) and the local and remote ones (as loaded) are kept in the
    // all set, adapted to the document, and merged by name over the remote ones, the
    // duplicates settled by the question; a run with nothing at all gets the channel
    // coloration (16070) made from the document.
    // Then the merged set is checked: its working profiles against the run's, then the
    // coloration profiles, the channel profiles and the ink settings, each problem put to
    // checks (null: nobody is asked, as in a run without its window).
    void MergeRunColorations(DuplicateQuestion& question, ColorationCheckDialogs* checks = nullptr);
    // Whether the run changed anything: updating, or the current set differs from the all set.
    bool ColorationsChanged() const;
    // The end of a run the window left with windowResult (2 writes nothing): the old binary
    // colorations cleaned, the remote ones dropped, the local ones saved to the local
    // folder (16935 when some could not be), the rest embedded and written to the
    // document. 0 or the first failing helper result.
    int32_t SaveRunColorations(int32_t windowResult);

    // The row icons of the panel's brightness.
    void LoadRowIcons();
    void ReleaseRowIcons();
    // The coloration row layout: the built-in row, its preview item at 5, 5, 114 x 65, one
    // chip per channel of the document ("__CLR_ITM_<n>_Color") placed by PlaceRowChips, and
    // the icon items "LockEdit", "LocalLocation", "RemoteLocation", "BinaryLocation": 0 or
    // the parse result.
    int32_t BuildColorationRowLayout();
    // The channel layout from the user's file ("Rodovarerov.LayoutPath"), else the built-in
    // one, also written to "Channel extended.lyt" in the maker's application-data folder;
    // and the channel view's copy.
    void BuildChannelLayouts();

    // The measuring questions' texts in the plug-in's language, the process-wide
    // measuring mode, and the instrument of "Rodovarerov.Spectro.Type" with its options
    // (a missing key leaves an option as it is); other kinds have none.
    void PrepareMeasuring();
    // The progress window and the logo window, shown (without a display, only the current
    // progress receiver).
    void OpenProgressWindows();
    // The document's profile for RGB, CMYK and Lab classes: the one it carries (registered
    // in the profile lists), else the working profile of its space (profileName): 0 or the
    // resources helper's result.
    int32_t ReadDocumentProfile(int32_t modeClass);
    void CloseDocumentProfile();
    // The preview: repeat display defaults, the preview chain and the coloration chain,
    // the eyedropper and the rectangle tracker, the marked sets and the filler; the row
    // layout's preview item bound to the coloration chain.
    void BuildPreview();
    // The row previews' sources after the current set changed.
    void RefreshRowSources();

    // The run's selection rectangle from the document's 'cocf' 1; the defaults (the whole
    // document) when it is missing, unreadable, short or of another version. A stored
    // record it cannot read is told once, with why, and kept (see selectionStandIn).
    void ReadSelectionRectangle();
    // The run's selection rectangle stored as 'cocf' 1, replacing the old one: 0 or the
    // helper's result. A stored record the run could not read is left as it is (0) while
    // the rectangle is still the defaults taken in its place.
    int32_t WriteSelectionRectangle();
    void DefaultSelectionRectangle();

    // Gives the coloration the document's channels (see the source for the branches by
    // mode class); followDocument lets the set's "UseCompositeChannels" apply, setProfile
    // gives it the document's or the default settings' profile.
    void PrepareColorationForDocument(NColoration& coloration, bool followDocument, bool setProfile);
    // Makes every coloration's name unique in the set ("-1", "-2", ... appended) and
    // rebuilds its items from the document's channels with the colour space and profile.
    void AdaptColorationsToDocument(NColorations& set, int32_t colorSpace, const std::string& profileName);
    // Mode 1: the repeat tile; 2: the repeat's size from (0, 0); else -1000000..1000000.
    ColorationsRect GetRepeatPreviewBounds(int32_t mode) const;

    // The auto-save file of a title in the folder: the title reduced to one file-name
    // component, its extension replaced by "XCM"; a title "", "." or ".." gives none.
    void SetAutoSavePath(const std::string& folder, const std::string& title);
    // Saves the current set to the auto-save file unless a save is running.
    void AutoSave();
    // When the auto-save file exists, asks (16043) whether to recover it; on yes the
    // current and local sets are emptied and the current one is loaded from the file.
    bool RecoverAutoSave(wxWindow* window);
    // Removes the auto-save file when it is a regular file (never a folder, never what
    // a link points to).
    void DeleteAutoSave();
    // The auto-save folder "Corvana/Autosave" in the user's documents folder, made when
    // create is set; empty when it cannot be made.
    static std::string AutoSaveFolder(bool create);

    // A picture of the plug-in's package as a new native bitmap; null when missing.
    cairo_surface_t* LoadIcon(const char* name, const char* type);
    void ReleaseIcon(cairo_surface_t* icon);

    int32_t Result() const { return m_run.result; }
    void SetResult(int32_t result) { m_run.result = result; }
    int32_t DialogMode() const { return m_dialogMode; }
    ColorationsRunState& Run() { return m_run; }
    ColorationsServices* Services() const { return m_services.get(); }

private:
    void RunSteps(ColorationsRunWorld& world);

    int32_t m_dialogMode = kPlayWithDialog;
    ColorationsPrompts* m_prompts = nullptr;
    DuplicateQuestion* m_duplicates = nullptr;
    ColorationsRunState m_run;
    std::unique_ptr<ColorationsServices> m_services;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
ColorationsPlugin* CreateColorationsPlugin(SPPlugin* plugin);
