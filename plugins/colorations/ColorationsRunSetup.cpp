// What a run sets up around its colorations: the measuring instrument with its texts,
// the progress windows, the document's colour profile, and the preview chains with their
// components and the marked sets that the main window works through.
#include "plugins/colorations/ColorationsPlugin.h"

#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStSpectrometer.h"
#include "framework/extensions/SpotMeasurePrompt.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NColoration.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/preferences/ColorationsSpectrometer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Passed to ReadInt as the default so that an absent key can be told from a stored number. A
// stored value equal to INT32_MIN would therefore count as absent too.
constexpr int32_t kMissing = INT32_MIN;
// BuildPreview replaces this code and the next with the single number kEyedropperMessage, so a
// receiver of that number gets both alike.
constexpr int32_t kEyedropperDown = 18252;
constexpr int32_t kEyedropperDrag = 18253;
// How many entries of CPIRectComponent::kDefaultCodes BuildPreview renumbers; it must not exceed
// the length of that table.
constexpr int32_t kTrackerCodes = 6;

// Borrowed, never deleted here: whoever sets a factory keeps it alive while runs may use it.
SpectrometerFactory* g_spectrometers = nullptr;

// Prefers the services' controller and falls back to one function-local object, made on first
// need. Being static, it outlives the run, so the stages and chains that are handed its address
// cannot be left with a dangling pointer.
CNewDataController* RunController(ColorationsPlugin& plugin)
{
    if (plugin.Services() && plugin.Services()->DataController())
        return plugin.Services()->DataController();
    static CNewDataController own;
    return &own;
}

// The plug-in's text of the number in place of the default, when it has one.
void TakeText(SPPlugin* plugin, int32_t number, std::string& text)
{
    std::string found = GetPluginString(plugin, number);
    if (!found.empty())
        text = std::move(found);
}

// An instrument option from its key; a missing key leaves the option as it is.
void SetOptionFrom(CStSpectrometer& instrument, int32_t option, const char* key, bool flag = false)
{
    // With flag set, a non-zero value is reduced to 1: a stored 5 is passed on as 1 and a stored 0
    // as 0. Without it the number goes to the instrument unchanged.
    const int32_t value = ColorationsPrefs::ReadInt(key, kMissing);
    if (value != kMissing)
        instrument.SetParameter(option, flag ? (value != 0 ? 1 : 0) : value);
}

// Decides whether the pre-profile stage may join the preview chain. The 16-bit mode codes are
// separate values and are not in the list, so they answer false.
bool IsCompositeClass(int32_t mode)
{
    return mode == int32_t(psapi::kModeCMYK) || mode == int32_t(psapi::kModeHSB) ||
           mode == int32_t(psapi::kModeHSL) || mode == int32_t(psapi::kModeLab) ||
           mode == int32_t(psapi::kModeRGB);
}

// The stage's position in the chain; a chain that cannot take it fails the run.
int32_t Add(CPILayerFilterCTNR& chain, CPILayerFilter* stage, bool active)
{
    // The chain only borrows the stage, so callers pass a pointer whose owner is a member of
    // ColorationsPreview. The returned index is what later addresses the stage in this chain.
    const int32_t index = chain.AddStage(stage);
    if (index < 0)
        tvrk::ThrowStatus(tvrk::kMemoryFullStatus, "no room for another stage of the chain");
    // Activation goes by index, so it can only follow the successful AddStage.
    chain.SetStageActiveAt(active, index);
    return index;
}

// The guide colour, white when a component is missing: the dialog manager has no colour
// of its own to give.
NRGBColor GuideColor()
{
    const ColorationsPrefs::GuideRGB guide = ColorationsPrefs::ReadGuideColor();
    return NRGBColor{guide.red, guide.green, guide.blue};
}

} // namespace

// Packs the fields by byte offset: four 32-bit values fill the first 16 bytes of the first part;
// in the second part the resolution takes bytes 0 to 7 and the channel count bytes 8 to 11. The
// record starts zeroed, so bytes that are not written stay zero. Changing a field's type or order
// here changes what the chains read.
CPILayerFilterCTNR::AuxiliaryRecord SummaryRecord(const DocumentSummary& summary)
{
    CPILayerFilterCTNR::AuxiliaryRecord record{};
    const int32_t first[4] = {summary.width, summary.height, summary.modeCode, summary.bitsPerChannel};
    std::memcpy(record.first, first, sizeof first);
    std::memcpy(record.second, &summary.resolution, sizeof summary.resolution);
    std::memcpy(record.second + sizeof summary.resolution, &summary.channelCount,
                sizeof summary.channelCount);
    return record;
}

void SetRunSpectrometerFactory(SpectrometerFactory* factory)
{
    g_spectrometers = factory;
}

SpectrometerFactory& RunSpectrometerFactory()
{
    return g_spectrometers ? *g_spectrometers : DriverSpectrometerFactory();
}

// Sets texts, then mode, then instrument. Each text starts as the default that SpotMeasureTexts
// carries and is replaced only where the plug-in has a non-empty string, so a missing translation
// still leaves something to show.
void ColorationsPlugin::PrepareMeasuring()
{
    namespace K = ColorationsKeys;
    SPPlugin* plugin = PluginRef();
    SpotMeasureTexts texts;
    TakeText(plugin, 17100, texts.absolute);
    TakeText(plugin, 17101, texts.surface);
    TakeText(plugin, 17105, texts.simple);
    TakeText(plugin, 17106, texts.triple);
    TakeText(plugin, 17110, texts.whiteReference);
    TakeText(plugin, 17111, texts.measureColor);
    TakeText(plugin, 17048, texts.cancel);
    SetSpotMeasureTexts(texts);

    // An absent key leaves the process-wide mode as it was, instead of resetting it.
    const int32_t mode = ColorationsPrefs::ReadInt(K::kSpectroMode, kMissing);
    if (mode != kMissing)
        SetSpectrometerMeasuringMode(static_cast<int16_t>(mode));
    // An absent key reads as kind 1, which takes none of the option branches below. The factory
    // may return null for a kind, hence the check before any option is set.
    const int32_t kind = ColorationsPrefs::ReadInt(K::kSpectroType, 1);
    std::unique_ptr<CStSpectrometer> instrument = RunSpectrometerFactory().Create(kind);
    if (instrument) {
        // Kinds 3 and 7 fill the same option numbers 0, 1 and 5, each from its own keys; kind 5
        // uses 2 and 3 instead. Option 5 is normalised to 0 or 1.
        if (kind == 3) {
            SetOptionFrom(*instrument, 0, K::kI1Luminace);
            SetOptionFrom(*instrument, 1, K::kI1Observer);
            SetOptionFrom(*instrument, 5, K::kI1FilerUV, true);
        } else if (kind == 5) {
            SetOptionFrom(*instrument, 2, K::kXRitePort);
            SetOptionFrom(*instrument, 3, K::kXRiteSpeed);
        } else if (kind == 7) {
            SetOptionFrom(*instrument, 0, K::kSpectroPadLuminace);
            SetOptionFrom(*instrument, 1, K::kSpectroPadObserver);
            SetOptionFrom(*instrument, 5, K::kSpectroPadFilerUV, true);
        }
    }
    // Called even when the factory made nothing, which is why the read count below asks Get for
    // the current instrument and checks it. Ownership has moved by then, so the local pointer must
    // not be used any more. Option 4 applies to every kind.
    ColorationsSpectrometer::Replace(std::move(instrument));
    if (CStSpectrometer* current = ColorationsSpectrometer::Get())
        SetOptionFrom(*current, 4, K::kSpectroReadCount);
}

void ColorationsPlugin::OpenProgressWindows()
{
    m_run.progress = std::make_unique<CommandProgress>(PluginRef());
}

// On entry profileName must already hold the working profile's name, since the fallback looks it
// up; an embedded profile overwrites it. Any other mode class returns 0 with no profile open and
// the space at -1.
int32_t ColorationsPlugin::ReadDocumentProfile(int32_t modeClass)
{
    ColorationsRunState& run = m_run;
    CloseDocumentProfile();
    run.embeddedProfile = false;
    const bool rgb = modeClass == int32_t(psapi::kModeRGB) || modeClass == int32_t(psapi::kModeRGB16);
    const bool cmyk = modeClass == int32_t(psapi::kModeCMYK) || modeClass == int32_t(psapi::kModeCMYK16);
    const bool lab = modeClass == int32_t(psapi::kModeLab) || modeClass == int32_t(psapi::kModeLab16);
    if (!rgb && !cmyk && !lab)
        return 0;
    std::vector<uint8_t> bytes;
    // A failed read returns with the earlier profile closed and embeddedProfile false, so no stale
    // handle remains.
    if (const int32_t status = TvrkRdWrRsrcCaller::ReadDocumentProfile(bytes))
        return status;
    TProfileEntry embedded;
    jovCMMProfile opened = nullptr;
    // The opened handle passes to the run here, and CloseDocumentProfile later closes it. Empty or
    // unreadable bytes fall through to the working profile.
    if (!bytes.empty() && GetProfileInfoFromBuffer(bytes.data(), uint32_t(bytes.size()), embedded, &opened)) {
        run.documentProfile = opened;
        run.documentProfileSpace = embedded.m_space;
        run.profileName = embedded.m_name;
        // An embedded profile has no file of its own, so a path left from before must not stay
        // beside its name.
        run.profilePath.clear();
        run.embeddedProfile = true;
        AddProfileToList(embedded, false);
        return 0;
    }
    // Without a profile of its own the document is in the working profile of its space.
    TProfileEntry entry;
    // A name that is not in the lists is no error: the result is still 0, with a null profile and
    // space -1.
    if (FindProfileInfo(NString(run.profileName, NString::kEncodingUTF8), entry, false, kProfileListAll)) {
        // The path is tried first and the name second. The space is taken from the list entry even
        // when neither opens, so a valid space does not prove that documentProfile is set.
        run.documentProfile = OpenProfileByAnyName(
            NString(entry.m_path.empty() ? entry.m_name : entry.m_path, NString::kEncodingUTF8));
        if (!run.documentProfile)
            run.documentProfile = OpenProfileByAnyName(NString(entry.m_name, NString::kEncodingUTF8));
        run.documentProfileSpace = entry.m_space;
    }
    return 0;
}

// May be called repeatedly, as a null handle is skipped. It leaves profileName alone because
// ReadDocumentProfile calls this first and still needs the name for its fallback.
void ColorationsPlugin::CloseDocumentProfile()
{
    if (m_run.documentProfile)
        jovCMM_CloseProfile(&m_run.documentProfile);
    m_run.documentProfile = nullptr;
    m_run.documentProfileSpace = -1;
}

// Needs the document record, summary, selection, repeat, profile, current set and selection
// rectangle to be filled in beforehand, as all are read here. Stages run in the order they are
// added, so the sequence of Add calls decides the picture.
void ColorationsPlugin::BuildPreview()
{
    namespace K = ColorationsKeys;
    ColorationsRunState& run = m_run;
    run.preview = std::make_unique<ColorationsPreview>();
    ColorationsPreview& p = *run.preview;
    CNewDataController* controller = RunController(*this);
    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    const double width = run.document.width, height = run.document.height;
    // A resolution of zero or less is taken as 72, and this one value serves the repeat display,
    // the coloration stages and the rectangle's conversion to pixels.
    const double resolution = run.document.resolution > 0 ? run.document.resolution : 72.0;
    rapport::ResetRepeat(&p.repeatDisplay, resolution);
    p.guideColor = GuideColor();
    p.guidesVisible = ColorationsPrefs::ReadFlag(K::kGuidesVisible, true);

    // Each chain gets a reader of its own with the same repeat settings. A source profile is set
    // only when the document carries one.
    const auto makeReader = [&] {
        auto reader = std::make_unique<CPILayerReader>(ports, controller);
        reader->SetRepeatInfo(run.repeat);
        reader->SetRepeatDisplay(p.repeatDisplay);
        if (run.embeddedProfile)
            reader->SetSourceProfile(run.documentProfileSpace, run.profileName.c_str());
        return reader;
    };
    const CPILayerFilterCTNR::AuxiliaryRecord summary = SummaryRecord(run.summary);
    p.previewChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &run.selection, &summary);
    p.reader = makeReader();
    Add(*p.previewChain, p.reader.get(), true);
    // The stage is always made but joins the chain only when the set's text starts with a capital
    // Y and the mode is composite; otherwise preProfileIndex stays -1 and must be tested before
    // use. It joins switched off.
    p.preProfile = std::make_unique<CPILayerNColorationPreProfile>(ports, controller);
    NString composites;
    run.current.GetString("UseCompositeChannels", composites);
    if (composites.GetUtf8().starts_with('Y') && IsCompositeClass(run.document.mode))
        p.preProfileIndex = Add(*p.previewChain, p.preProfile.get(), false);
    p.coloration = std::make_unique<CPILayerNColoration>(ports, controller, GetSharedFileList(),
                                                         GetImageRectSharedList(), width, height, resolution);
    p.colorationIndex = Add(*p.previewChain, p.coloration.get(), true);
    // The proofing stage shows the first coloration: the document's own when there is none.
    if (run.current.GetColorationCount() == 0 && run.channelColoration)
        run.current.AddColoration(run.channelColoration.get(), true);
    p.proofing = std::make_unique<CPILayerNProofing>(ports, controller);
    // Read after the channel coloration may have been added, so the pointer is null only when
    // there was none to add either.
    NColoration* first = run.current.GetColorationCount() ? run.current.GetColorationAt(0) : nullptr;
    // The proofing stage is added in both cases and merely switched off when not needed, so
    // proofingIndex stays usable for switching it later.
    const bool proofing = first && first->GetProofing().IsActive();
    p.proofingIndex = Add(*p.previewChain, p.proofing.get(), proofing);
    p.repeater = std::make_unique<CPILayerRepeater>(ports, controller);
    p.repeater->SetRepeatInfo(run.repeat);
    p.repeater->SetRepeatDisplay(p.repeatDisplay);
    Add(*p.previewChain, p.repeater.get(), true);
    p.layout = std::make_unique<CPILayerLayout>(ports, controller);
    p.layout->SetActive(false);

    // The row previews use a shorter chain, without pre-profile, proofing or repeater, over the
    // same selection and summary.
    p.colorationChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &run.selection, &summary);
    p.rowReader = makeReader();
    Add(*p.colorationChain, p.rowReader.get(), true);
    p.rowColoration = std::make_unique<CPIRowColorationStage>(
        ports, controller, GetSharedFileList(), GetImageRectSharedList(), width, height, resolution);
    p.rowColorationIndex = Add(*p.colorationChain, p.rowColoration.get(), true);

    p.components = std::make_unique<CPIPreviewComponentCTNR>(controller);
    p.eyedropper = std::make_unique<CPIEyedropperComponent>();
    p.eyedropper->SetStage(p.previewChain.get());
    p.eyedropper->ReplaceMessageCode(kEyedropperDown, kEyedropperMessage);
    p.eyedropper->ReplaceMessageCode(kEyedropperDrag, kEyedropperMessage);
    p.components->AddComponent(p.eyedropper.get(), false, true);

    const SelectionPixels pixels =
        SelectionRectangleInPixels(run.selectionRectangle, resolution, int32_t(width), int32_t(height));
    // A missing preference gives mode 0, whose bounds of -1000000 to 1000000 leave the tracker
    // practically free.
    const ColorationsRect bounds = GetRepeatPreviewBounds(
        ColorationsPrefs::ReadInt(ColorationsPrefs::Composite(K::kMainDialog, K::kRepeatPreview), 0));
    // TrackerRect takes top before left and bottom before right, whereas ColorationsRect starts
    // with left; swapping a pair would compile silently.
    p.tracker = std::make_unique<CPIRectComponent>(
        TrackerRect{pixels.top, pixels.left, pixels.bottom, pixels.right},
        TrackerRect{bounds.top, bounds.left, bounds.bottom, bounds.right}, run.selectionRectangle.scale);
    p.tracker->SetStage(p.previewChain.get());
    // Code 0 of the table becomes 17750 and code 5 becomes 17755.
    for (int32_t i = 0; i < kTrackerCodes; ++i)
        p.tracker->ReplaceMessage(CPIRectComponent::kDefaultCodes[size_t(i)], kTrackerFirstMessage + i);
    p.tracker->SetColor(p.guideColor);
    p.components->AddComponent(p.tracker.get(), true, true);
    // The component is named by its pointer, so it has to be added before it can be enabled or
    // hidden.
    p.components->SetComponentEnabled(p.tracker.get(), p.guidesVisible);

    // The marked set and the filler keep pointing at the run's current set. In ColorationsRunState
    // the preview is declared after that set, so it is destroyed first.
    p.marked = std::make_unique<NColorationsMarked>(&run.current, ColorationItemTransferServices());
    p.commonMarked = std::make_unique<NColorationCommonMarked>(controller, nullptr);
    p.setFiller = std::make_unique<CLayoutFillFromNColorations>(&run.current);
    p.colorationFiller = std::make_unique<CLayoutFillFromNColoration>(nullptr);
    // Comes last because it needs the coloration chain, the row stage's index and the final
    // content of the current set.
    RefreshRowSources();
}

// Must run again after colorations are added to, removed from or reordered in the current set,
// since entry n stands for row n and refers to the coloration object itself.
void ColorationsPlugin::RefreshRowSources()
{
    if (!m_run.preview)
        return;
    ColorationsPreview& p = *m_run.preview;
    p.rowSources.clear();
    for (auto it = m_run.current.ColorationsBegin(); it != m_run.current.ColorationsEnd(); ++it)
        p.rowSources.push_back(CPIRowColorationStage::ReferenceOf(it->get()));
    // Refilling can move the vector's storage, so the address is taken anew after the loop; an
    // empty set gives null.
    p.rowSourceTable = p.rowSources.empty() ? nullptr : p.rowSources.data();
    if (m_run.rowFilterItem) {
        // The item receives the address of the member rowSourceTable, not of the vector's data, so
        // it depends on this preview object staying alive. A newly built preview has to be bound
        // again.
        m_run.rowFilterItem->SetSourceTable(&p.rowSourceTable);
        m_run.rowFilterItem->SetFilterChain(p.colorationChain.get());
        m_run.rowFilterItem->SetStageIndex(p.rowColorationIndex);
    }
}
