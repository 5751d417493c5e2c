#pragma once
// What the book and swatch readers share: colour buffers of the three depths, their
// conversion between spaces, the progress display of an import or export, and texts
// for text fields. Colour buffers are the forms of a colour field's value (README.md):
// four bytes (CMYK as 255 minus the ink), four 16-bit values (Lab on the host's scale)
// or four floats.

#include "platform/base/WholeFile.h"
#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CStConvertColor;
struct ImportNotes;

namespace colorlib {

constexpr int32_t kColorBufferSize = 16;

// Keeps a converter current for the length of an import: the process's own when it has
// one, else the formula converter.
class ConverterScope
{
public:
    ConverterScope();
    ~ConverterScope();
    ConverterScope(const ConverterScope&) = delete;
    ConverterScope& operator=(const ConverterScope&) = delete;

private:
    std::unique_ptr<CStConvertColor> m_own;
};

// Lab components (L 0-100, a and b -128 to 127) into a buffer of the depth.
void LabToBuffer(int32_t depth, const float lab[3], unsigned char* out);
// The buffer's Lab components.
void LabFromBuffer(int32_t depth, const unsigned char* in, float lab[3]);
// A buffer of a depth as the 8-bit colour of the space, and back.
void BufferTo8(int32_t space, int32_t depth, const unsigned char* in, uint8_t out[4]);
void BufferFrom8(int32_t space, int32_t depth, const uint8_t in[4], unsigned char* out);
// Converts a buffer from one space to another through the current converter at 8 bits;
// false when the converter refuses (the buffer is then unchanged).
bool ConvertBuffer(int32_t fromSpace, int32_t toSpace, int32_t depth, unsigned char* buffer);

// Gradient tables: 256 entries of four components at the depth, then the 256-byte key
// mark of each entry. A new ramp has the colour at entry 0 and the white of the type's
// space at entry 255, both marked; storing the table fills the entries between marks.
size_t RampMarksOffset(int32_t depth);
std::vector<unsigned char> NewRampTable(int32_t gradientType, const unsigned char* color);
void PutRampEntry(std::vector<unsigned char>& table, int32_t depth, int32_t entry,
                  const unsigned char* color);
const unsigned char* RampEntry(const std::vector<unsigned char>& table, int32_t depth, int32_t entry);

// The progress display of one import or export; nothing is shown without a title.
class ProgressScope
{
public:
    explicit ProgressScope(const char* title);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Set(double done, double total) const;

private:
    bool m_shown = false;
};

// The longest prefix of at most limit bytes that ends between UTF-8 characters.
std::string CutUtf8(std::string_view text, size_t limit);
// Writes UTF-8 text into a field of type 19 (cut to the field's length by the kit) or 92
// (at most 255 bytes). 1 when written.
int32_t WriteTextField(const VDBTableRef& table, uint16_t index, int32_t mode, std::string_view utf8);
// A text or ink-level field of the current record as UTF-8 (empty when it cannot be read).
std::string ReadTextField(const VDBTableRef& table, uint16_t index);
// The code of the first record an import adds: after the records there with append,
// else 1 once every record is deleted.
int32_t StartRunningCode(const VDBTableRef& table, bool append);
// Runs an import, turning what it throws into a result code (a file shorter than it
// says -36, a kit error its code, anything else -108) and, when notes are given, its
// text into their reason; flushes the table in every case.
int16_t RunGuarded(const VDBTableRef& table, const std::function<int16_t()>& import,
                   ImportNotes* notes = nullptr);
// A kit error's code when it fits a 16-bit result, else fallback.
int16_t KitErrorCode(int32_t code, int16_t fallback);

// Keeps the reason of a failed import in its notes, when there are any, and answers
// the code.
int16_t RefuseImport(ImportNotes* notes, int16_t code, std::string reason);
// 0 when the file to import is a file, else -43 with the reason.
int16_t CheckImportFile(const std::string& path, ImportNotes* notes);
// Why a whole file of at most limit bytes did not read (the status of ReadWholeFile and
// the errno it left).
std::string FileReadFailure(tvrk::base::WholeFileStatus status, int error, uint64_t limit);

} // namespace colorlib
