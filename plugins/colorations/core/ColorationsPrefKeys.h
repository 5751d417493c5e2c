#pragma once
// Every key of the colorations plug-in's preference file, and the words keys are built
// from, declared once. No component spells a key inline: it names the constant here, and
// composite and indexed keys are built with the helpers of ColorationsPrefs.h.
//
// Keys are relative to the root of the preference file. Each translation unit may hold
// its own copy of these texts: compare keys by content, never by address.

namespace ColorationsKeys {

// Working defaults and preferences.
inline constexpr char kColorDelta[] = "Rodovarerov.DefaultSettings.ColorDelta";
inline constexpr char kColorGamma[] = "Rodovarerov.DefaultSettings.ColorGamma";
inline constexpr char kGradientsMode[] = "Rodovarerov.DefaultSettings.GradientsMode";
inline constexpr char kCMM[] = "Rodovarerov.DefaultSettings.CMM";
inline constexpr char kUsePhotoshop[] = "Rodovarerov.DefaultSettings.UsePhotoshop";
// What shared libraries are locked with: three upper-case letters, or their stored form
// (LibraryPassword.h), as the shipped settings give it.
inline constexpr char kSharedLibraryPassword[] = "Rodovarerov.DefaultSettings.SharedLibraryPassword";
inline constexpr char kOutputDepth[] = "Rodovarerov.DefaultSettings.OutputDepth";
inline constexpr char kUseCompositeChannels[] = "Rodovarerov.Preferences.UseCompositeChannels";
inline constexpr char kHideBackground[] = "Rodovarerov.Preferences.HideBackground";
inline constexpr char kSaveFormat[] = "Rodovarerov.Preferences.SaveFormat";
inline constexpr char kAutoSave[] = "Rodovarerov.Preferences.AutoSave";
inline constexpr char kEmbeddedProfiles[] = "Rodovarerov.Preferences.EmbeddedProfiles";
inline constexpr char kAutoInstallProfiles[] = "Interface.AutoInstallProfiles";
inline constexpr char kAutoUpdateData[] = "Interface.AutoUpdateData";
inline constexpr char kScreenResolution[] = "Rodovarerov.Preferences.ScreenResolution";
inline constexpr char kPickerType[] = "ColorPicker.PickerType";

// Colour measurement.
inline constexpr char kSpectroType[] = "Rodovarerov.Spectro.Type";
inline constexpr char kSpectroMode[] = "Rodovarerov.Spectro.Mode";
inline constexpr char kSpectroReadCount[] = "Rodovarerov.Spectro.ReadCount";
inline constexpr char kI1Luminace[] = "Rodovarerov.Spectro.i1.Luminace";
inline constexpr char kI1Observer[] = "Rodovarerov.Spectro.i1.Observer";
inline constexpr char kI1FilerUV[] = "Rodovarerov.Spectro.i1.FilerUV";
inline constexpr char kSpectroPadLuminace[] = "Rodovarerov.Spectro.SpectroPad.Luminace";
inline constexpr char kSpectroPadObserver[] = "Rodovarerov.Spectro.SpectroPad.Observer";
inline constexpr char kSpectroPadFilerUV[] = "Rodovarerov.Spectro.SpectroPad.FilerUV";
inline constexpr char kXRitePort[] = "Rodovarerov.Spectro.XRite.Port";
inline constexpr char kXRiteSpeed[] = "Rodovarerov.Spectro.XRite.Speed";
inline constexpr char kStripeCount[] = "Rodovarerov.Spectro.StripeCount";
inline constexpr char kPatchWidthMM[] = "Rodovarerov.Spectro.PatchWidthMM";

// Main window and display.
inline constexpr char kMainDialog[] = "Interface.MainDialog";
inline constexpr char kCollapsed[] = "Collapsed";
inline constexpr char kLibraryShow[] = "LibraryShow";
inline constexpr char kLibraryWidth[] = "LibraryWidth";
inline constexpr char kMainScreen[] = "MainScreen";
inline constexpr char kRepeatPreview[] = "RepeatPreview";
inline constexpr char kDrawTileEnable[] = "Interface.DrawTileEnable";
inline constexpr char kInfoColorSpacePlus[] = "Interface.InfoColorSpacePlus";
inline constexpr char kSettingsPassword[] = "Rodovarerov.Preferences.SettingsPassword";
// The edit guards given to colorations of the old binary resources and to those of the
// remote folder: settings, not built into the code ("k3.6" and "RuTe" until changed). They
// lock against editing only; anyone can read them here.
inline constexpr char kOldColorationPassword[] = "Rodovarerov.Preferences.OldColorationPassword";
inline constexpr char kRemoteLockPassword[] = "Rodovarerov.Preferences.RemoteLockPassword";
inline constexpr char kGuidesVisible[] = "Interface.Guides.Visible";
inline constexpr char kGuidesColor[] = "Interface.Guides.Color";
inline constexpr char kRed[] = "red";
inline constexpr char kGreen[] = "green";
inline constexpr char kBlue[] = "blue";

// Cards.
inline constexpr char kCardExportConfig[] = "Card.ExportConfig";
inline constexpr char kCardPath[] = "cardPath";

// The colour-library list: an entry joins kLibrary, ".", the field word, ".", kID and
// the decimal index.
inline constexpr char kLibrary[] = "ColorLib.Library";
inline constexpr char kFilePath[] = "FilePath";
inline constexpr char kLayoutPath[] = "LayoutPath";
inline constexpr char kSharedFlag[] = "SharedFlag";
inline constexpr char kSelected[] = "Selected";
inline constexpr char kID[] = "ID";
inline constexpr char kSearchAll[] = "ColorLib.Library.SearchAll";
inline constexpr char kOrganize[] = "ColorLib.Library.Organize";
inline constexpr char kRows[] = "rows";
inline constexpr char kColumns[] = "columns";

// Sample export of the colour library (sub-keys of kExportSamples).
inline constexpr char kExportSamples[] = "ColorLib.Library.ExportSamples";
inline constexpr char kScale[] = "scale";
inline constexpr char kDocResolution[] = "docResolution";
inline constexpr char kDocResUnits[] = "docResUnits";
inline constexpr char kDocWidthSize[] = "docWidthSize";
inline constexpr char kDocWidthUnits[] = "docWidthUnits";
inline constexpr char kDocWidthPixels[] = "docWidthPixels";
inline constexpr char kDocHeightSize[] = "docHeightSize";
inline constexpr char kDocHeightUnits[] = "docHeightUnits";
inline constexpr char kDocHeightPixels[] = "docHeightPixels";
inline constexpr char kDocHorizontal[] = "docHorizontal";
inline constexpr char kDocNum[] = "docNum";
inline constexpr char kDocStart[] = "docStart";
inline constexpr char kDocEnd[] = "docEnd";
inline constexpr char kDocAll[] = "docAll";
inline constexpr char kBodyDirecction[] = "bodyDirecction";
inline constexpr char kScaleAuto[] = "scaleAuto";
inline constexpr char kSaveToDisk[] = "saveToDisk";
inline constexpr char kSamplesH[] = "samplesH";
inline constexpr char kSamplesV[] = "samplesV";

// Multicoloration page set-up.
inline constexpr char kDocumentConfig[] = "Multicoloration.DocumentConfig";
inline constexpr char kColorationsConfig[] = "Multicoloration.ColorationsConfig";
inline constexpr char kColorSamplesConfig[] = "Multicoloration.ColorSamplesConfig";
inline constexpr char kAdjustMode[] = "adjustMode";
inline constexpr char kWidthUnits[] = "widthUnits";
inline constexpr char kHeightUnits[] = "heightUnits";
inline constexpr char kWidthSize[] = "widthSize";
inline constexpr char kHeightSize[] = "heightSize";
inline constexpr char kResUnits[] = "resUnits";
inline constexpr char kResolution[] = "resolution";
inline constexpr char kHorizontal[] = "horizontal";
inline constexpr char kMulticoloration[] = "multicoloration";
inline constexpr char kSampleScale[] = "sampleScale";
inline constexpr char kSeparationHUnits[] = "separationHUnits";
inline constexpr char kSeparationVUnits[] = "separationVUnits";
inline constexpr char kSampleOriginHUnits[] = "sampleOriginHUnits";
inline constexpr char kSampleOriginVUnits[] = "sampleOriginVUnits";
inline constexpr char kSampleWidthUnits[] = "sampleWidthUnits";
inline constexpr char kSampleHeightUnits[] = "sampleHeightUnits";
inline constexpr char kSeparationHSize[] = "separationHSize";
inline constexpr char kSeparationVSize[] = "separationVSize";
inline constexpr char kSampleOriginHPos[] = "sampleOriginHPos";
inline constexpr char kSampleOriginVPos[] = "sampleOriginVPos";
inline constexpr char kSampleSizeMode[] = "sampleSizeMode";
inline constexpr char kSampleWidthSize[] = "sampleWidthSize";
inline constexpr char kSampleHeightSize[] = "sampleHeightSize";
inline constexpr char kSampleFilled[] = "sampleFilled";
inline constexpr char kExportSamplesFlag[] = "exportSamples";
inline constexpr char kPosition[] = "position";
inline constexpr char kJustification[] = "justification";
inline constexpr char kCompactSamples[] = "compactSamples";
inline constexpr char kBackOutOfSamples[] = "backOutOfSamples";
// The colour-samples layout file of the sheet.
inline constexpr char kMulticolorationLayoutPath[] = "Multicoloration.LayoutPath";

// Custom paper sizes: "General.CustomPage.page<i>.<field>" and "General.CustomPage.count".
inline constexpr char kCustomPage[] = "General.CustomPage";
inline constexpr char kCount[] = "count";
inline constexpr char kPage[] = "page";
inline constexpr char kTitle[] = "title";

// Folders, templates and export.
inline constexpr char kLayoutPathKey[] = "Rodovarerov.LayoutPath";
inline constexpr char kFoldersJobs[] = "Rodovarerov.DefaultFolders.Jobs";
inline constexpr char kFoldersLayouts[] = "Rodovarerov.DefaultFolders.Layouts";
inline constexpr char kFoldersLibraries[] = "Rodovarerov.DefaultFolders.Libraries";
inline constexpr char kColorationFolderPath[] = "Coloration.FolderPath";
inline constexpr char kExportMode[] = "Coloration.ExportMode";
inline constexpr char kIDataLayoutPath[] = "IData.LayoutPath";
inline constexpr char kIDataAutoFill[] = "IData.AutoFill";

// Export modes of kExportMode besides the names of print schemes.
inline constexpr char kExportGenerate[] = "Generate";
inline constexpr char kExportSaveToDisk[] = "SaveToDisk";
inline constexpr char kExportPrint[] = "Print";

// Dialog places: each is the prefix of kTop, kLeft, kBottom and kRight.
inline constexpr char kPlacePreferences[] = "Interface.DialogPosition.Preferences";
inline constexpr char kPlaceSyncByColor[] = "Interface.DialogPosition.SyncByColor";
inline constexpr char kPlaceSyncByName[] = "Interface.DialogPosition.SyncByName";
inline constexpr char kPlaceChannelOptions[] = "Interface.DialogPosition.ChannelOptions";
inline constexpr char kPlaceEnableChannels[] = "Interface.DialogPosition.EnableChannels";
inline constexpr char kPlaceHSL[] = "Interface.DialogPosition.HSL";
inline constexpr char kPlaceIData[] = "Interface.DialogPosition.IData";
inline constexpr char kPlaceColorationOptions[] = "Interface.DialogPosition.ColorationOptions";
inline constexpr char kPlacePagSetup[] = "Interface.DialogPosition.PagSetup";
inline constexpr char kPlaceAssignProfile[] = "Interface.DialogPosition.AssignProfile";
inline constexpr char kPlaceConvertToProfile[] = "Interface.DialogPosition.ConvertToProfile";
inline constexpr char kPlaceLock[] = "Interface.DialogPosition.Lock";
inline constexpr char kPlaceUnlock[] = "Interface.DialogPosition.Unlock";
inline constexpr char kPlacePrefColors[] = "Interface.DialogPosition.PrefColors";
inline constexpr char kPlaceSortColors[] = "Interface.DialogPosition.SortColors";
inline constexpr char kPlaceColorSamples[] = "Interface.DialogPosition.Multicoloration.ColorSamples";
inline constexpr char kPlaceSamplesSize[] = "Interface.DialogPosition.Multicoloration.SamplesSize";
inline constexpr char kPlaceProofingSettings[] = "ProofingSettings.PositionDLOG";
inline constexpr char kTop[] = "top";
inline constexpr char kLeft[] = "left";
inline constexpr char kBottom[] = "bottom";
inline constexpr char kRight[] = "right";

// The framework's colour and ink pickers keep theirs in the same file.
inline constexpr char kPlaceColorPicker[] = "ColorPicker.PositionDLOG";
inline constexpr char kPickerComponent[] = "ColorPicker.Component";
inline constexpr char kPlaceInkPicker[] = "InkPicker.PositionDLOG";
inline constexpr char kInkPickerUnits[] = "InkPicker.Units";

} // namespace ColorationsKeys
