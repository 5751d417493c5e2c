#pragma once
// Storage of the 3D-preview model: the "DrapescopeModel" XML form (model files
// ".xvm" and the document resource 'XVM '), the older per-panel document
// resources (read and converted, never written) and the binary auto-save file
// ".xvd".
//
// Statuses are unsigned 16-bit values: 0 success, 65500 a structural failure
// (the XML readers and writers, a damaged auto-save payload), 65517 an auto-save
// file without its signature; -43 a file that cannot be opened, parsed or
// written, -108 out of memory. A failed read keeps what was read before it:
// reading appends panels and never clears the list.

#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CFGridSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class NXML;

namespace drapescope {

inline constexpr int32_t kStatusFailed = 65500;
inline constexpr int32_t kStatusNoSignature = 65517;
inline constexpr int32_t kStatusFileError = -43;

// The longest name, mask name or shadows name kept, in bytes of UTF-8 text.
inline constexpr size_t kMaxNameBytes = 63;
// Grids larger than this many points are refused (rows and columns each at most
// kMaxGridSide).
inline constexpr int32_t kMaxGridSide = 4096;
inline constexpr int64_t kMaxGridPoints = int64_t(1) << 20;
// Model and auto-save files larger than this are refused.
inline constexpr int64_t kMaxFileBytes = int64_t(256) << 20;

inline constexpr ResType kModelResource = FourCC("XVM ");
inline constexpr ResType kPanelResource = FourCC("TvPn");
inline constexpr ResType kScaleResource = FourCC("TvIs");
inline constexpr ResType kResolutionResource = FourCC("TvIr");
inline constexpr ResType kSizeResource = FourCC("TvIz");

// Unit codes of ConvertMeasurement (they are the first six of the measurement
// parser's codes; any other code counts as points).
enum MeasureCode : int32_t {
    kMeasureMM = 0,
    kMeasureCM = 1,
    kMeasureM = 2,
    kMeasureIn = 3,
    kMeasure864 = 4,
    kMeasurePx = 5,
};

double ConvertMeasurement(double value, double resolution, int32_t from, int32_t to);

// The text cut to at most maxBytes bytes, never inside a UTF-8 character.
std::string CutUtf8(const std::string& text, size_t maxBytes);

int32_t ReadModelXML(CDrapescopeData& data, const NXML& xml);
int32_t WriteModelXML(const CDrapescopeData& data, NXML& xml);
// A container whose root is "Panel".
int32_t ReadPanelXML(CDrapescopePanel& panel, const NXML& xml);
int32_t WritePanelXML(const CDrapescopePanel& panel, NXML& xml);
// A container whose root is "Grid"; the writer ignores the resolution.
int32_t ReadGridXML(CFGridSelection& grid, double resolution, const NXML& xml);
int32_t WriteGridXML(const CFGridSelection& grid, double resolution, NXML& xml);

// Model files: 0; -43 when the file cannot be read, parsed or written; otherwise
// the reader's or writer's status.
int32_t LoadModelFile(CDrapescopeData& data, const std::string& path);
int32_t SaveModelFile(const CDrapescopeData& data, const std::string& path);

// The auto-save form: "XVD ", the big-endian payload length L, the panel-list stream.
int32_t EncodeAutoSave(const CDrapescopeData& data, std::vector<uint8_t>& buffer);
// The panels of an auto-save image of size bytes replace the model's (the length
// field must fit in them); a damaged image leaves them as they were.
int32_t DecodeAutoSave(CDrapescopeData& data, const uint8_t* bytes, size_t size);
int32_t LoadAutoSaveFile(CDrapescopeData& data, const std::string& path);
// Replaces the file atomically.
int32_t SaveAutoSaveFile(const CDrapescopeData& data, const std::string& path);

// One older resource applied to the model: 'TvPn' appends its panel record, 'TvIs'
// sets the rate to 1 / the scale, 'TvIr' the resolution, 'TvIz' the size, all without
// rescaling. A resource shorter than its value, and a scale of 0 or no finite number,
// is ignored. 0, or the panel reader's status (the panel is then dropped).
int32_t ApplyOldResource(CDrapescopeData& data, ResType type, const uint8_t* bytes, int32_t length);

// Where a document keeps its model: the plug-in implements it over the resources
// helper (TvrkRdWrRsrcCaller), tests over plain bytes.
class ModelResourceSource
{
public:
    virtual ~ModelResourceSource() = default;
    // The text of the first 'XVM ' resource; the container stays empty without one.
    virtual int32_t ReadModelText(NXML& xml) = 0;
    // Every 'TvPn' resource appended as a panel.
    virtual int32_t ReadPanelRecords(CDrapescopeData& data) = 0;
    // At most *length bytes of the first resource of the type, *length set to the
    // count; -109 when there is none.
    virtual int32_t ReadResource(ResType type, uint8_t* buffer, int32_t* length) = 0;
};

// The model stored in a document: the 'XVM ' text, and when that gives no panel (or
// does not read), the older resources, appended to the panels read before. olderFound
// tells that the older form gave panels (the caller asks before converting). 0, or the
// first failing status of the source (-109 for a missing value resource is none).
int32_t ReadModelFromResources(CDrapescopeData& data, ModelResourceSource& source, bool& olderFound);

// A panel's name, mask name or shadows name as UTF-8 without a byte-order mark.
std::string PanelName(const CDrapescopePanel& panel);
std::string PanelMaskName(const CDrapescopePanel& panel);
std::string PanelShadowsName(const CDrapescopePanel& panel);
std::string PanelTexturePath(const CDrapescopePanel& panel);

} // namespace drapescope
