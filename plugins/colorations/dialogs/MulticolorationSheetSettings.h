#pragma once
// The settings of a multicoloration sheet: a page (a new document, files or a print job)
// with a grid of cells, one coloration of the design per cell, and optionally the colour
// samples of each coloration beside its cell. The record, its two stores (the global
// preference file and the document's 'mccf' image resource), the unit words and the
// geometry derived from it: page extent, cell size and the four sample-size modes.
//
// Lengths carry the unit codes of LengthUnits.h (0 pixels ... 7 metres); resolutions are
// 0 pixels per inch or 1 pixels per centimetre. Horizontal values take the document width
// as the reference of the repeats unit, vertical values the document height.
//
// The 'mccf' record is 1466 bytes, big-endian, version 0x00020000; the byte layout is
// the table of EncodeSheetSettings in the .cpp, and the golden file of the tests pins it.
// It comes from documents made elsewhere and the preference file can be edited by hand,
// so whatever either store gives is passed through ClampSheetSettings before use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The target document as the opener measured it.
struct SheetDocumentInfo
{
    double width = 0;       // pixels
    double height = 0;      // pixels
    double resolution = 72; // pixels per inch

    bool operator==(const SheetDocumentInfo&) const = default;
};

// A part of the design: origin and size, each in its own unit, and whether it lies on its
// side. GetSampleArea gives every length in one unit and fills scale.
struct SampleArea
{
    double originH = 0;
    double originV = 0;
    double width = 0;
    double height = 0;
    int32_t originHUnits = 0;
    int32_t originVUnits = 0;
    int32_t widthUnits = 0;
    int32_t heightUnits = 0;
    bool horizontal = false;
    double scale = 1;

    bool operator==(const SampleArea&) const = default;
};

// Sample-size modes.
enum SheetSampleSizeMode : int32_t {
    kSampleSizeSelection = 0,   // "Selección"
    kSampleSizeRealSize = 1,    // "Tamaño real"
    kSampleSizeWholeRepeat = 2, // "Rapport completo"
    kSampleSizeOther = 3,       // "Otro"
};

inline constexpr uint32_t kSheetSettingsVersion = 0x00020000;
inline constexpr size_t kSheetSettingsBytes = 1466;
inline constexpr size_t kSheetSettingsReservedBytes = 268;
// The document resource type 'mccf'.
inline constexpr uint32_t kSheetSettingsResourceType = 0x6D636366;
// Decode's answer for a record of another version (the record is left as it was).
inline constexpr uint32_t kSheetSettingsOtherVersion = 0xFFFF;
inline constexpr int32_t kSheetMaxCellsAcross = 100;
inline constexpr int32_t kSheetMaxCellsDown = 100;

struct MulticolorationSheetSettings
{
    // Inputs of the opener, never stored.
    SheetDocumentInfo documentInfo;
    SampleArea selectionArea;

    // The stored record, in the order of the document resource.
    bool adjustMode = false;
    double widthSize = 0;
    double heightSize = 0;
    int32_t widthUnits = 3;
    int32_t heightUnits = 3;
    double resolution = 72;
    int32_t resUnits = 0;
    bool horizontal = false;
    bool multicoloration = false;
    int32_t samplesH = 1;
    int32_t samplesV = 1;
    double sampleOriginHPos = 0;
    double sampleOriginVPos = 0;
    int32_t sampleOriginHUnits = 3;
    int32_t sampleOriginVUnits = 3;
    double separationHSize = 0;
    double separationVSize = 0;
    int32_t separationHUnits = 3;
    int32_t separationVUnits = 3;
    int32_t sampleSizeMode = kSampleSizeRealSize;
    double sampleWidthSize = 0;
    double sampleHeightSize = 0;
    int32_t sampleWidthUnits = 3;
    int32_t sampleHeightUnits = 3;
    double sampleScale = 1;
    bool sampleFilled = false;
    bool exportSamples = false;
    std::array<uint8_t, kSheetSettingsReservedBytes> reserved{}; // kept as read
    double scale = 1;
    int16_t position = 3;
    int16_t justification = 1;
    int16_t compactSamples = 0;
    int16_t backOutOfSamples = 0;
    uint8_t outputKind = 0;

    // Field by field, the inputs included (a NaN never equals itself).
    bool operator==(const MulticolorationSheetSettings&) const = default;

    // One length from its unit into another at the document's resolution; across says
    // which document side is the repeats reference.
    double Convert(double value, int32_t fromUnit, int32_t toUnit, bool across) const;
    // The same at the record's resolution (in pixels per inch), as the sheet layout
    // converts.
    double ConvertAtRecord(double value, int32_t fromUnit, int32_t toUnit, bool across) const;
    // The record's resolution in pixels per inch.
    double RecordResolution() const;
    // The page's size across and down in a unit (exchanged when horizontal).
    void GetPageExtent(int32_t unit, double& across, double& down) const;
    // One cell of the grid in a unit: the gaps lie between cells, never at the edges.
    void GetCellSize(int32_t unit, double& w, double& h) const;
    // The part of the design a cell shows in a sample-size mode, lengths in the unit.
    SampleArea GetSampleArea(int32_t mode, int32_t unit) const;
    // Stores the area of sampleSizeMode into the record's own units and sampleScale.
    void ApplySampleSizeMode();
    // Keeps sampleSizeMode when the stored area matches it to two decimals (millimetres
    // and the scale), else sets "Otro".
    void DetectSampleSizeMode();
};

inline constexpr int32_t SheetSettingsResourceSize()
{
    return static_cast<int32_t>(kSheetSettingsBytes);
}

// The 1466 bytes of the record.
void EncodeSheetSettings(const MulticolorationSheetSettings& settings, uint8_t out[kSheetSettingsBytes]);
// Reads a record of exactly 1466 bytes: 0; any other size or version answers 0xFFFF and
// leaves the record unchanged. Nothing is read past size.
uint32_t DecodeSheetSettings(const uint8_t* data, size_t size, MulticolorationSheetSettings& settings);
// Holds every stored value to what the sheet can use: the grid to 1..100 each way, unit
// codes to 0..7 (else pixels), resUnits to 0..1 (else 0), position to 1..4 and
// justification to 1..3; a size, scale or resolution that is not a positive finite
// number takes its loading default, a gap or origin that is not finite (or a negative
// gap) becomes 0.
void ClampSheetSettings(MulticolorationSheetSettings& settings);

// The document's 'mccf' through the resources helper. Reading takes the size first and
// ignores a resource that is not exactly 1466 bytes, or of another version: the record
// stays as it was. Answers 0 when the record was read, else the helper's status or
// 0xFFFF. Writing replaces every 'mccf' of the document by one.
int32_t ReadSheetSettingsResource(MulticolorationSheetSettings& settings);
int32_t WriteSheetSettingsResource(const MulticolorationSheetSettings& settings);

// Unit words of the page set-up keys: the colorations' one unit-name table.
int32_t ParseUnitWord(const char* text);
const char* UnitWord(int32_t code);

// What the page set-up dialog keeps beside the record.
struct SheetSettingsExtras
{
    std::string layoutPath;  // written only when not empty
    int32_t outputDepth = 8; // read only
    std::string exportMode;  // written as "Coloration.ExportMode" when not empty
};

// Loading, in order: every preference with its default (sizes in the units just read),
// the document's 'mccf' when readResource is set and the document has a usable one, the
// page of the selection when adjustMode is off, and the document's resolution in pixels
// per inch whatever was stored.
void LoadSheetSettings(MulticolorationSheetSettings& settings, SheetSettingsExtras& extras,
                       bool readResource = true);
// Saving: "Multicoloration.LayoutPath" when set, every key of the three groups,
// "Coloration.ExportMode", then the document's only 'mccf' (writeResource). Answers the
// resource write's status (0 when not asked).
int32_t SaveSheetSettings(const MulticolorationSheetSettings& settings, const SheetSettingsExtras& extras,
                          bool writeResource = true);
