/*
 * Holds the helpers that imports and exports of colour libraries share. Colours change depth by
 * two routes: Lab goes through three floats with LabFromBuffer and LabToBuffer, while other spaces
 * are scaled component by component. ConvertBuffer brings a buffer down to four bytes, converts
 * them with the current converter and spreads the result back to the depth. Gradient tables, the
 * progress display and text fields have helpers of their own, and RunGuarded turns what an import
 * throws into a 16-bit result.
 */
#include "plugins/colorations/library/LibraryTransfer.h"

#include "framework/cms/CStConvertColor.h"
#include "framework/cms/CStProgress.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorType.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/colorations/library/ImportNotes.h"
#include "plugins/colorations/library/VDBFieldTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace colorlib {

namespace {

constexpr int kLabFloat = kJovCMMFormatLabFloat;
constexpr int kLab16Host = kJovCMMFormatHostLab16;

// Rounds before clamping, so 127.5 gives 128 and -3 gives 0, and the cast stays in range.
uint8_t ClampByte(double v)
{
    return static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

} // namespace

ConverterScope::ConverterScope()
{
    // m_own stays empty when a converter is already current, so a nested scope uses the outer one
    // and does not free it.
    if (CStConvertColor::GetCurrent() == nullptr)
        m_own = std::make_unique<CStConvertColor>(); // makes itself current
}

// Defined here, where CStConvertColor is complete: unique_ptr cannot delete a type that the header
// only declares.
ConverterScope::~ConverterScope() = default;

// Writes just the three Lab components (3, 6 or 12 bytes) and leaves a fourth as it was. At 8 bits
// L 50 gives 127.5 and so 128, while a and b from -128 to 127 become 0 to 255. A depth other than
// 8 or 16 is taken as float.
void LabToBuffer(int32_t depth, const float lab[3], unsigned char* out)
{
    if (depth == 8) {
        out[0] = ClampByte(lab[0] * 255.0 / 100.0);
        out[1] = ClampByte(lab[1] + 128.0);
        out[2] = ClampByte(lab[2] + 128.0);
    } else if (depth == 16) {
        float in[4] = {lab[0], lab[1], lab[2], 0};
        uint16_t words[4] = {};
        jovCMM_ConvertLab2Lab(in, kLabFloat, words, kLab16Host, 1);
        std::memcpy(out, words, 6);
    } else {
        std::memcpy(out, lab, 12);
    }
}

void LabFromBuffer(int32_t depth, const unsigned char* in, float lab[3])
{
    if (depth == 8) {
        lab[0] = static_cast<float>(in[0] * 100.0 / 255.0);
        lab[1] = static_cast<float>(in[1] - 128);
        lab[2] = static_cast<float>(in[2] - 128);
    } else if (depth == 16) {
        uint16_t words[4] = {};
        std::memcpy(words, in, 6);
        float outLab[4] = {};
        jovCMM_ConvertLab2Lab(words, kLab16Host, outLab, kLabFloat, 1);
        std::copy_n(outLab, 3, lab);
    } else {
        std::memcpy(lab, in, 12);
    }
}

// At 16 bits a component is divided by 257, since 65535 / 257 = 255; 32896 gives 128. Lab goes
// through floats instead because its a and b are signed, and its unused fourth byte is set to 0.
void BufferTo8(int32_t space, int32_t depth, const unsigned char* in, uint8_t out[4])
{
    if (depth == 8) {
        std::memcpy(out, in, 4);
        return;
    }
    if (space == kColorLab) {
        float lab[3];
        LabFromBuffer(depth, in, lab);
        LabToBuffer(8, lab, out);
        out[3] = 0;
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (depth == 16) {
            uint16_t v;
            std::memcpy(&v, in + 2 * i, 2);
            out[i] = ClampByte(v / 257.0);
        } else {
            float v;
            std::memcpy(&v, in + 4 * i, 4);
            out[i] = ClampByte(v * 255.0);
        }
    }
}

void BufferFrom8(int32_t space, int32_t depth, const uint8_t in[4], unsigned char* out)
{
    // Clears all 16 bytes whatever the depth, so out must have room for kColorBufferSize; at 16
    // bits and float this also leaves the fourth Lab component 0.
    std::memset(out, 0, kColorBufferSize);
    if (depth == 8) {
        std::memcpy(out, in, 4);
        return;
    }
    if (space == kColorLab) {
        float lab[3];
        LabFromBuffer(8, in, lab);
        LabToBuffer(depth, lab, out);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (depth == 16) {
            const uint16_t v = static_cast<uint16_t>(in[i] * 257);
            std::memcpy(out + 2 * i, &v, 2);
        } else {
            const float v = static_cast<float>(in[i] / 255.0);
            std::memcpy(out + 4 * i, &v, 4);
        }
    }
}

bool ConvertBuffer(int32_t fromSpace, int32_t toSpace, int32_t depth, unsigned char* buffer)
{
    // The conversion works on this copy, so a refusal returns before buffer is touched.
    uint8_t bytes[4];
    BufferTo8(fromSpace, depth, buffer, bytes);
    ConverterScope converter;
    const ColorConversionArgs args(static_cast<int16_t>(fromSpace), static_cast<int16_t>(toSpace));
    if (!StConvertColor8(bytes, args))
        return false;
    BufferFrom8(toSpace, depth, bytes, buffer);
    return true;
}

// An entry takes 4 * (depth / 8) bytes, so the marks start at byte 1024, 2048 or 4096 for depths
// 8, 16 and 32.
size_t RampMarksOffset(int32_t depth)
{
    return static_cast<size_t>(256 * 4 * (depth / 8));
}

// entry must lie in 0 to 255, before the marks; at depth 16 entry 3 starts at byte 24.
void PutRampEntry(std::vector<unsigned char>& table, int32_t depth, int32_t entry, const unsigned char* color)
{
    const size_t size = static_cast<size_t>(4 * (depth / 8));
    std::memcpy(table.data() + static_cast<size_t>(entry) * size, color, size);
}

const unsigned char* RampEntry(const std::vector<unsigned char>& table, int32_t depth, int32_t entry)
{
    return table.data() + static_cast<size_t>(entry) * static_cast<size_t>(4 * (depth / 8));
}

std::vector<unsigned char> NewRampTable(int32_t gradientType, const unsigned char* color)
{
    const int32_t depth = ColorFieldTypeBitDepth(gradientType);
    // A type without a positive value size gives an empty table, and callers must expect one.
    std::vector<unsigned char> table(static_cast<size_t>(std::max(GradientValueSize(gradientType), 0)), 0);
    if (table.empty())
        return table;
    unsigned char white[kColorBufferSize] = {};
    SpaceWhite(GradientTypeSpaceIndex(gradientType), depth, white);
    PutRampEntry(table, depth, 0, color);
    PutRampEntry(table, depth, 255, white);
    table[RampMarksOffset(depth)] = 255;
    table[RampMarksOffset(depth) + 255] = 255;
    return table;
}

ProgressScope::ProgressScope(const char* title)
{
    if (title == nullptr || *title == 0)
        return;
    // The display takes a length byte followed by the text, so 255 bytes is the most that byte can
    // count.
    const std::string cut = CutUtf8(title, 255);
    uint8_t text[256];
    text[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(text + 1, cut.data(), cut.size());
    StProgressSetText(text);
    StProgressShow();
    m_shown = true;
}

ProgressScope::~ProgressScope()
{
    if (m_shown)
        StProgressHide();
}

void ProgressScope::Set(double done, double total) const
{
    if (m_shown)
        StProgressSet(done, total);
}

std::string CutUtf8(std::string_view text, size_t limit)
{
    return std::string(text.substr(0, tvrk::base::Utf::Utf8Cut(text, limit)));
}

int32_t WriteTextField(const VDBTableRef& table, uint16_t index, int32_t mode, std::string_view utf8)
{
    if (VDBGetFieldType(table, index) == kFieldTypeInkLevels) {
        const std::string cut = CutUtf8(utf8, 255);
        unsigned char pascal[256];
        pascal[0] = static_cast<unsigned char>(cut.size());
        std::memcpy(pascal + 1, cut.data(), cut.size());
        return VDBWriteField(table, index, mode, pascal, 0);
    }
    // The mark tells the text field that the bytes are UTF-8.
    std::string text = "\xEF\xBB\xBF";
    // Stops at the first zero byte, since the text is handed on as a C string.
    text.append(utf8.substr(0, utf8.find('\0')));
    return VDBWriteFieldValue(table, index, mode, 19, text.c_str(), 0);
}

std::string ReadTextField(const VDBTableRef& table, uint16_t index)
{
    const int32_t type = VDBGetFieldType(table, index);
    if (type == kFieldTypeInkLevels) {
        unsigned char pascal[257] = {};
        if (VDBReadField(table, index, pascal, 0) != 1)
            return {};
        // The first byte is the length, at most 255, so this stays within the 257 bytes.
        return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    }
    auto field = VDBGetFieldAt(table, index);
    if (!field)
        return {};
    // Zeroed and longer than the field's maximum length; the text is what stands before the first
    // zero byte, less a leading UTF-8 mark.
    std::string buffer(static_cast<size_t>(field->get_MaxLength()) + 8, '\0');
    if (VDBReadFieldValue(table, index, 19, buffer.data(), static_cast<uint32_t>(buffer.size())) != 1)
        return {};
    std::string text(buffer.c_str());
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

int32_t StartRunningCode(const VDBTableRef& table, bool append)
{
    // With 12 records the next code is 13; the count is capped one short of INT32_MAX so that
    // adding 1 cannot overflow.
    if (append)
        return static_cast<int32_t>(std::min<uint64_t>(table->get_RecordCount(), INT32_MAX - 1)) + 1;
    table->DeleteAllRecords();
    table->Flush();
    return 1;
}

int16_t RunGuarded(const VDBTableRef& table, const std::function<int16_t()>& import, ImportNotes* notes)
{
    int16_t result = 0;
    const auto tell = [notes](const std::exception& e) {
        if (notes != nullptr)
            notes->reason = e.what();
    };
    // The two specific types are caught ahead of std::exception, which would otherwise take them
    // and lose their own codes.
    try {
        result = import();
    } catch (const tvrk::base::FileFormatError& e) {
        result = -36;
        tell(e);
    } catch (const fbl::xException& e) {
        result = KitErrorCode(e.get_ErrorCode(), -3108);
        tell(e);
    } catch (const std::exception& e) {
        result = -108;
        tell(e);
    }
    try {
        table->Flush();
    } catch (const fbl::xException& e) {
        // A failed flush counts only after a successful import, so the first failure keeps its
        // code and reason.
        if (result == 0) {
            result = KitErrorCode(e.get_ErrorCode(), -3108);
            tell(e);
        }
    }
    return result;
}

int16_t RefuseImport(ImportNotes* notes, int16_t code, std::string reason)
{
    if (notes != nullptr)
        notes->reason = std::move(reason);
    return code;
}

int16_t CheckImportFile(const std::string& path, ImportNotes* notes)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        return 0;
    // The error_code forms do not throw, so a path that cannot be examined is reported as missing.
    return RefuseImport(notes, -43,
                        std::filesystem::exists(path, ec) ? "it is not a file" : "there is no such file");
}

std::string FileReadFailure(tvrk::base::WholeFileStatus status, int error, uint64_t limit)
{
    // The shift turns bytes into whole megabytes: 67108864 gives 64. The error number plays no
    // part here, as the size was the obstacle.
    if (status == tvrk::base::WholeFileStatus::kTooLarge)
        return "the file is larger than the " + std::to_string(limit >> 20) + " MB such a file can be";
    return std::string(tvrk::base::WholeFileStatusText(status)) + ": " + std::strerror(error);
}

int16_t KitErrorCode(int32_t code, int16_t fallback)
{
    // Codes from 1 to 32767 pass; 0, negative and larger ones become fallback, so with a non-zero
    // fallback an error cannot read as success.
    return code > 0 && code <= INT16_MAX ? static_cast<int16_t>(code) : fallback;
}

} // namespace colorlib
