/*
 * Imports the swatches of a file into a library table, one record for each swatch it can use.
 * ImportSwatchFile checks its arguments and hands the work to RunImport, which reads the file
 * whole, chooses the section and then takes each swatch through reading, scaling, packing at the
 * field's depth, conversion to the library's space and writing. The first swatch settles the
 * fields and the library space that the later ones rely on, so the set-up sits inside the loop.
 * Names take a path of their own: UTF-16 units become Mac OS Roman bytes, then UTF-8, then are cut
 * to the field's length.
 */
#include "plugins/colorations/library/SwatchFile.h"

#include "framework/cms/ColorType.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/WholeFile.h"
#include "plugins/colorations/library/ImportNotes.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using namespace colorlib;

namespace {

// Counts of at most 65535 swatches with names of at most 2^32 units: anything read past
// this many bytes belongs to no swatch a library can hold.
constexpr uint64_t kMaxSwatchFileBytes = 64ull << 20;
constexpr size_t kMaxNameBytes = 255;

// Mac OS Roman codes of the Latin-1 letters C0 to FF ("." where it has none).
constexpr uint8_t kAccented[64] = {
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0x2E, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0x2E, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x2E, 0x2E, 0xF4, 0xF2, 0xF3, 0x86, 0x2E, 0x2E, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0x2E, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0x2E, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0x2E, 0x2E, 0x9D, 0x9C, 0x9E, 0x9F, 0x2E, 0x2E, 0x2E,
};

struct Swatch
{
    // The id as the file gives it, not a library space index: SwatchLibrarySpace translates it
    // before it can be compared with a field's space, while ScaleSwatchComponents takes it raw.
    uint16_t space = 0;
    uint16_t components[4] = {};
    std::u16string name;
};

// Consumes exactly one swatch, so the reader stands at the next one even if the caller then skips
// this one. Without a name a swatch takes 10 bytes; version 2 adds a 4-byte unit count and two
// bytes per unit.
Swatch ReadSwatch(tvrk::base::ByteReader& reader, uint16_t version)
{
    Swatch s;
    s.space = reader.U16();
    for (uint16_t& c : s.components)
        c = reader.U16();
    if (version == 2) {
        const uint32_t units = reader.U32();
        // The product is taken in 64 bits: a count of 0x80000000 doubled in 32 bits would wrap to
        // 0 and pass the test.
        if (uint64_t{units} * 2 > reader.Remaining())
            reader.Fail("a name longer than the file");
        s.name = reader.Utf16(units);
    }
    return s;
}

// The scaled 16-bit components of a swatch as the colour buffer of a depth.
void SwatchToBuffer(int32_t space, int32_t depth, const uint16_t in[4], unsigned char* out)
{
    // The caller's buffer is uninitialised and depth 8 fills just four bytes of it, so the rest
    // has to be cleared here.
    std::memset(out, 0, kColorBufferSize);
    if (space == kColorLab) {
        // Undoes the 16-bit scaling: 65535 becomes L 100, and an a or b of 32768 becomes 32768 /
        // 256 - 128 = 0.
        const float lab[3] = {static_cast<float>(in[0] * 100.0 / 65535),
                              static_cast<float>(in[1] / 256.0 - 128),
                              static_cast<float>(in[2] / 256.0 - 128)};
        LabToBuffer(depth, lab, out);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (depth == 8) {
            // Takes the high byte without rounding: 0x80FF becomes 0x80.
            out[i] = static_cast<unsigned char>(in[i] >> 8);
        } else if (depth == 16) {
            std::memcpy(out + 2 * i, &in[i], 2);
        } else {
            const float f = static_cast<float>(in[i] / 65535.0);
            std::memcpy(out + 4 * i, &f, 4);
        }
    }
}

// Looks up both fields by name before making them, so a repeated import reuses them. A field that
// exists already keeps its type, even if its space or depth differs from the ones asked for; that
// is why RunImport reads the type back from the field afterwards.
int16_t EnsureFields(fbl::I_Table* table, int32_t spaceIndex, SwatchFieldPair& fields, int32_t depth,
                     bool gradient)
{
    const VDBTableRef ref(table);
    try {
        const int32_t type =
            gradient ? GradientTypeCode(spaceIndex, depth) : ColorTypeCode(spaceIndex, depth);
        // A type code of 0 means the space and depth have no field type. The system fields are
        // ensured first, so they may have been made even when this returns an error.
        if (!VDBEnsureSystemFields(ref) || type == 0)
            return -3108;
        const char* colorName = gradient ? "Gradient" : "Color";
        uint16_t color = VDBFindFieldByName(ref, colorName, false);
        if (color == 0)
            color = VDBCreateField(ref, colorName, type, 0, 0);
        uint16_t name = VDBFindFieldByName(ref, "Name", false);
        if (name == 0)
            name = VDBCreateField(ref, "Name", 19, 0, 63);
        if (color == 0 || name == 0)
            return -3108;
        // The sign is the only mark of a gradient field in the pair; users of the pair take the
        // absolute value before they address the field.
        fields.colorField = gradient ? -static_cast<int32_t>(color) : color;
        fields.nameField = name;
        return 0;
    } catch (const fbl::xException&) {
        return -3108;
    }
}

// The whole file, or false with the reason.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason)
{
    const tvrk::base::WholeFileStatus status = tvrk::base::ReadWholeFile(path, kMaxSwatchFileBytes, bytes);
    // errno is saved at once, before another call can overwrite the cause that the reason text
    // needs.
    const int error = errno;
    if (status == tvrk::base::WholeFileStatus::kRead)
        return true;
    reason = FileReadFailure(status, error, kMaxSwatchFileBytes);
    return false;
}

// Returns 0 once the loop has run through the counted swatches, including those it skipped because
// their space or conversion did not fit. A swatch that cannot be written ends the import with
// -3108.
int16_t RunImport(const VDBTableRef& table, const std::string& path, bool append,
                  const SwatchFieldPair* given, const ProgressScope& progress, ImportNotes* notes)
{
    const int32_t libraryDepth = VDBLibraryBitDepth(table);
    // Matters only for fields made here; the swatches themselves are packed at the depth of the
    // colour field found in the table.
    const int32_t depth = libraryDepth > 0 ? libraryDepth : 32;
    int32_t code = StartRunningCode(table, append);
    std::vector<uint8_t> bytes;
    if (std::string reason; !ReadWholeFile(path, bytes, reason))
        return RefuseImport(notes, -36, reason);
    tvrk::base::ByteReader reader(bytes.data(), bytes.size(), 0, "swatch file", "header");
    uint16_t version = reader.U16();
    uint16_t count = reader.U16();
    // A version-1 section followed by more bytes: the names are in a version-2 section.
    if (version == 1 && bytes.size() > 4 + 10 * uint64_t{count}) {
        // The version-1 section is a 4-byte header and 10 bytes a swatch, so with 3 swatches the
        // next header starts at byte 34. Skipping to it replaces both version and count.
        reader.Skip(10 * uint64_t{count});
        version = reader.U16();
        count = reader.U16();
    }
    // A lower bound: 2 bytes of space, 8 of components and, in version 2, 4 for the name's length.
    // The names come on top, so a name cut short is found later, in ReadSwatch.
    const uint64_t smallest = version == 2 ? 14 : 10;
    if (smallest * count > reader.Remaining())
        return RefuseImport(notes, -36,
                            "the version-" + std::to_string(version) + " section counts " +
                                std::to_string(count) + " swatches of at least " + std::to_string(smallest) +
                                " bytes, but only " + std::to_string(reader.Remaining()) +
                                " bytes follow its header");

    SwatchFieldPair fields = given != nullptr ? *given : SwatchFieldPair{};
    uint16_t systemCode = 0, systemStatus = 0;
    int32_t librarySpace = -1;
    ConverterScope converter;
    for (uint16_t i = 0; i < count; ++i) {
        reader.SetSection("swatch " + std::to_string(i + 1));
        const Swatch swatch = ReadSwatch(reader, version);
        const int32_t swatchSpace = SwatchLibrarySpace(swatch.space);
        // Done on the first swatch because new fields take its colour space. A file that counts no
        // swatches therefore makes no fields and ends with 0.
        if (i == 0) {
            if (given == nullptr) {
                if (swatchSpace < 0)
                    return RefuseImport(notes, -150,
                                        "the first swatch is in colour space " +
                                            std::to_string(swatch.space) +
                                            ", which no library holds (0 RGB, 1 HSB, 2 CMYK, 7 Lab, 8 grey)");
                if (const int16_t error = EnsureSwatchColorFields(table.get(), swatchSpace, fields, depth))
                    return RefuseImport(notes, error, "the library's colour and name fields cannot be made");
            }
            systemCode = VDBGetCodeFieldIndex(table);
            systemStatus = VDBGetStatusFieldIndex(table);
            const uint16_t color = static_cast<uint16_t>(std::abs(fields.colorField));
            // Read from the field rather than taken from the first swatch, since an existing field
            // can hold another space. Without a colour field this stays -1 and the loop adds no
            // records.
            librarySpace = color != 0 ? VDBFieldSpaceIndex(VDBGetFieldType(table, color)) : -1;
        }
        // The swatch has been read already, so skipping it keeps the reader in step; the running
        // code is not used up either.
        if (librarySpace < 0 || swatchSpace < 0)
            continue;
        const uint16_t colorField = static_cast<uint16_t>(std::abs(fields.colorField));
        const int32_t colorType = VDBGetFieldType(table, colorField);
        const int32_t fieldDepth = ColorFieldTypeBitDepth(colorType);
        uint16_t scaled[4];
        ScaleSwatchComponents(swatch.space, swatch.components, scaled);
        unsigned char color[kColorBufferSize];
        SwatchToBuffer(swatchSpace, fieldDepth, scaled, color);
        // A failed conversion drops this one swatch and lets the import go on.
        if (swatchSpace != librarySpace && !ConvertBuffer(swatchSpace, librarySpace, fieldDepth, color))
            continue;

        // Starts a blank record that the writes below fill in new-record mode; it joins the table
        // at AddRecord, after every write has succeeded.
        table->SetBlank(2);
        const uint8_t status = 0;
        // The chain of && stops at the first failed write, so the later fields are not attempted
        // and the record is not added.
        bool written = systemCode != 0 && systemStatus != 0 &&
                       VDBWriteFieldValue(table, systemCode, kVDBModeNewRecord, 9, &code, 0) == 1 &&
                       VDBWriteFieldValue(table, systemStatus, kVDBModeNewRecord, 2, &status, 0) == 1;
        if (fields.colorField > 0) {
            written = written && VDBWriteField(table, colorField, kVDBModeNewRecord, color, 0) == 1;
        } else {
            // A gradient field needs a whole ramp, so one is built from the single colour; an
            // empty ramp counts as a failed write.
            const std::vector<unsigned char> ramp = NewRampTable(colorType, color);
            written = written && !ramp.empty() &&
                      VDBWriteField(table, colorField, kVDBModeNewRecord, ramp.data(),
                                    static_cast<uint32_t>(ramp.size())) == 1;
        }
        auto nameField = VDBGetFieldAt(table, static_cast<uint16_t>(std::max(fields.nameField, 0)));
        // Type 19 is the text type EnsureFields gives to "Name". With a name field of another type
        // the record is still added, without its name.
        if (nameField && VDBGetFieldType(table, static_cast<uint16_t>(fields.nameField)) == 19) {
            // One byte less than the field's length is used, so a length of 63 leaves 62 bytes for
            // the name.
            const uint32_t limit = nameField->get_MaxLength() > 0 ? nameField->get_MaxLength() - 1 : 0;
            const std::string name = CutUtf8(MacRomanToUtf8(SwatchNameBytes(swatch.name)), limit);
            written = written && WriteTextField(table, static_cast<uint16_t>(fields.nameField),
                                                kVDBModeNewRecord, name) == 1;
        }
        if (!written)
            return RefuseImport(notes, -3108,
                                "swatch " + std::to_string(i + 1) + " cannot be written into the library");
        table->AddRecord();
        // Advances after a record is added, so skipped swatches leave no gaps in the codes.
        ++code;
        progress.Set(i + 1, count);
    }
    return 0;
}

} // namespace

int32_t SwatchLibrarySpace(uint16_t spaceId)
{
    switch (spaceId) {
    case 0:
        return kColorRGB;
    case 1:
        return kColorHSB;
    case 2:
        return kColorCMYK;
    case 7:
        return kColorLab;
    case 8:
        return kColorGray;
    default:
        return -1;
    }
}

void ScaleSwatchComponents(uint16_t spaceId, const uint16_t in[4], uint16_t out[4])
{
    // Values that need no scaling are done with this copy; the branches below overwrite the rest.
    std::copy_n(in, 4, out);
    if (spaceId == 7) {
        // 10000 becomes 65535, and the minimum keeps a larger reading from wrapping in the 16-bit
        // cast.
        out[0] = static_cast<uint16_t>(std::min(in[0] * 6.5535, 65535.0));
        // a and b are signed hundredths, hence the cast to int16_t before the shift by 12800:
        // -12800 becomes 0 and 0 becomes 32768. SwatchToBuffer relies on that midpoint.
        for (int i = 1; i < 3; ++i)
            out[i] =
                static_cast<uint16_t>(std::clamp((static_cast<int16_t>(in[i]) + 12800) * 2.56, 0.0, 65535.0));
    } else if (spaceId == 8) {
        out[0] = static_cast<uint16_t>(std::min(in[0] * 6.5535, 65535.0));
    }
}

std::string SwatchNameBytes(std::u16string_view units)
{
    std::string out;
    for (const char16_t unit : units) {
        if (unit == 0 || out.size() == kMaxNameBytes)
            break;
        // The high byte is dropped, so U+0141 turns into 0x41, an "A".
        const uint8_t low = static_cast<uint8_t>(unit & 0xFF);
        out.push_back(static_cast<char>(low >= 0xC0 ? kAccented[low - 0xC0] : low));
    }
    return out;
}

std::string MacRomanToUtf8(std::string_view bytes)
{
    iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
    // Without a converter the name is reduced to its ASCII bytes, which are the same in both
    // encodings.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::string ascii;
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) < 0x80)
                ascii.push_back(c);
        return ascii;
    }
    // A Mac OS Roman character takes at most three bytes in UTF-8, so the output cannot run out of
    // room and the loop below need not handle that error.
    std::string out(bytes.size() * 3 + 1, '\0');
    std::string in(bytes);
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // On failure iconv leaves src at the byte it could not convert, with the text before it
        // already written; stepping over that byte lets the next turn carry on.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        // A byte the table lacks (0x7F and controls pass as they are) is skipped.
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

void FindSwatchTargetFields(fbl::I_Table* table, SwatchFieldPair& fields)
{
    fields = SwatchFieldPair{};
    if (table == nullptr)
        return;
    const VDBTableRef ref(table);
    const uint16_t color = VDBFindFieldByName(ref, "Color", false);
    // When neither field exists, the negated 0 is still 0, the value for no field.
    fields.colorField =
        color != 0 ? color : -static_cast<int32_t>(VDBFindFieldByName(ref, "Gradient", false));
    fields.nameField = VDBFindFieldByName(ref, "Name", false);
}

int16_t EnsureSwatchColorFields(fbl::I_Table* table, int32_t spaceIndex, SwatchFieldPair& fields,
                                int32_t depth)
{
    return EnsureFields(table, spaceIndex, fields, depth, false);
}

int16_t EnsureGradientNameFields(fbl::I_Table* table, int32_t spaceIndex, SwatchFieldPair& fields,
                                 int32_t depth)
{
    return EnsureFields(table, spaceIndex, fields, depth, true);
}

int16_t ImportSwatchFile(fbl::I_Table* table, const NPath& path, bool append, const SwatchFieldPair* fields,
                         const char* progressTitle, ImportNotes* notes)
{
    if (table == nullptr)
        return -109;
    const std::string file = path.GetUtf8();
    // Checked before the guarded import starts, so a missing file leaves the table's records as
    // they were, even without append.
    if (const int16_t missing = CheckImportFile(file, notes))
        return missing;
    const VDBTableRef ref(table);
    const ProgressScope progress(progressTitle);
    return RunGuarded(
        ref, [&] { return RunImport(ref, file, append, fields, progress, notes); }, notes);
}
