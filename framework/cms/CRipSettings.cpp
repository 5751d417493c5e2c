/*
 * Holds the settings of one print scheme, compares and copies them, and turns part of them into a
 * fixed-size block and back. Every constructor goes through Init, which sets the defaults, before
 * a preset or a template is laid over them. Text members are kept as UTF-8 without a byte-order
 * mark; the mark is added where text leaves for a caller's buffer, the colour library or the name
 * fields of the block. The output profile is a handle that this object closes itself, so loading,
 * copying, resetting and destroying all pass through CloseProfile. Loading it depends on the
 * profile file and the scheme's source file having been set first.
 */
#include "framework/cms/CRipSettings.h"

#include "framework/cms/CStProfileList.h"
#include "framework/cms/TProfileEntry.h"
#include "libs/utilities/CSerializer.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kBOM[] = "\xEF\xBB\xBF";
// Counts the mark's three bytes without the literal's terminating zero.
constexpr size_t kBOMSize = 3;
// Indexed by the Option enum: everything is on except kLogColoFiles at index 4.
constexpr bool kDefaultOptions[CRipSettings::kOptionCount] = {true, true, true, true, false, true};

// The members hold plain UTF-8 bytes, so the encoding has to be named each time one becomes an
// NString.
NString Utf8(const std::string& text)
{
    return NString(text, NString::kEncodingUTF8);
}

// Copies a text into a fixed field with its terminating zero, or refuses it.
template <size_t N> bool SetField(char (&field)[N], const char* text)
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(text);
    // Equality is refused too, because the zero needs a byte: a field of 16 takes 15 characters.
    // The test comes before the field is cleared, so a refused text leaves the old value intact.
    if (length >= N)
        return false;
    std::memset(field, 0, N);
    std::memcpy(field, text, length);
    return true;
}

// Relies on the field holding a zero, which SetField guarantees by refusing texts that would fill
// it. The three-character "lzw" needs a capacity of at least 4.
bool GetField(const char* field, char* buffer, size_t capacity)
{
    const size_t length = std::strlen(field);
    if (buffer == nullptr || capacity < length + 1)
        return false;
    std::memcpy(buffer, field, length + 1);
    return true;
}

bool GetWithMark(const std::string& text, char* buffer, size_t capacity)
{
    // Mark, text and zero must all fit, so even an empty text needs 4 bytes.
    if (buffer == nullptr || capacity < kBOMSize + text.size() + 1)
        return false;
    std::memcpy(buffer, kBOM, kBOMSize);
    std::memcpy(buffer + kBOMSize, text.data(), text.size());
    buffer[kBOMSize + text.size()] = '\0';
    return true;
}

// A text field of the flattened form: the bytes (cut before a character that does not
// fit, leaving room for the zero), zero-padded to the field's width.
void PutText(CSerializer& out, const std::string& prefix, const std::string& text, size_t width)
{
    std::string field = prefix;
    // One byte is kept for the zero: a marked 336-byte field has room for 332 bytes of text, an
    // unmarked 256-byte field for 255.
    const size_t room = width - prefix.size() - 1;
    field.append(text, 0, tvrk::base::Utf::Utf8Cut(text, room));
    field.resize(width, '\0');
    out.WriteBytes(field.data(), static_cast<int>(width));
}

// A text field read back: up to its first zero, within the field only, and no longer
// than PutText can write again (a field without a zero, or unmarked text, would
// otherwise lose its end at the next save).
std::string TakeText(CSerializer& in, size_t width, bool markExpected)
{
    std::string field(width, '\0');
    in.ReadBytes(field.data(), static_cast<int>(width));
    // Without a zero, find returns npos, and the minimum turns that into the full width.
    field.resize(std::min(field.find('\0'), width));
    if (markExpected && field.compare(0, kBOMSize, kBOM) == 0)
        field.erase(0, kBOMSize);
    // Uses the same room as PutText, 332 or 255 bytes. An unmarked name of 335 bytes is therefore
    // cut here, at a character boundary, and then survives further round trips unchanged.
    field.resize(tvrk::base::Utf::Utf8Cut(field, width - (markExpected ? kBOMSize : 0) - 1));
    return field;
}

} // namespace

CRipSettings::CRipSettings(int kind, CRipSettingsFolder* owner)
{
    // Both presets follow the order of the Option enum. Local runs the engine and copies nothing;
    // Presvia copies source and profile without running the engine; both create the XJB and export
    // the preview.
    static constexpr bool kLocal[kOptionCount] = {true, false, false, true, false, true};
    static constexpr bool kPresvia[kOptionCount] = {false, true, true, true, false, true};
    if (kind == kKindLocal || kind == kKindPresvia) {
        Init(NString(kind == kKindLocal ? "Local settings" : "Presvia settings"), owner);
        const bool* options = kind == kKindLocal ? kLocal : kPresvia;
        // Has to follow Init, which would overwrite the preset with the default options.
        std::copy(options, options + kOptionCount, m_options);
    } else {
        Init(NString(), owner);
    }
}

CRipSettings::CRipSettings(const NString& name, CRipSettingsFolder* owner)
{
    Init(name, owner);
}

// Init runs first to set the name and owner; Assign then replaces the defaults with the template's
// settings and leaves those two alone. An open profile of the template is retained for the new
// scheme as well.
CRipSettings::CRipSettings(const NString& name, const CRipSettings& templateScheme, CRipSettingsFolder* owner)
{
    Init(name, owner);
    Assign(templateScheme);
}

// A virtual call made from a destructor or constructor reaches this class's own version, so an
// override of CloseProfile in a derived class does not run here.
CRipSettings::~CRipSettings()
{
    CloseProfile();
}

uint32_t CRipSettings::GetTypeCode() const
{
    return kTypeCode;
}

CRipSettingsFolder* CRipSettings::GetOwner() const
{
    return m_owner;
}

CRipSettings& CRipSettings::Assign(const CRipSettings& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

bool CRipSettings::operator==(const CRipSettings& other) const
{
    return IsEqual(other);
}

void CRipSettings::EmptyInkTable(InkTable& table, int16_t code)
{
    std::memset(&table, 0, sizeof table);
    table.count = 0;
    table.kind = code;
    std::memset(table.ids, 0xFF, sizeof table.ids);
    std::memset(table.positions, 0xFF, sizeof table.positions);
}

// Also called on a scheme already in use, hence the explicit clearing of texts and the closing of
// an open profile. The format version read by Unflatten is kept as well. During construction the
// handle is already null from its member initializer, so CloseProfile has nothing to close.
void CRipSettings::Init(const NString& name, CRipSettingsFolder* owner)
{
    m_owner = owner;
    m_name = name.GetUtf8();
    m_profileDescription.clear();
    m_profileFile.clear();
    m_baseConfig.clear();
    m_extraParams.clear();
    m_engineVersion = 1;
    m_inputColorspace = 0;
    EmptyInkTable(m_inks, 0);
    // The results of these three calls can be ignored because each literal is shorter than its
    // field.
    SetField(m_outputFormat, "tif");
    SetField(m_outputCompression, "lzw");
    SetField(m_multichannelSpace, "MULTICHANNEL");
    std::copy(std::begin(kDefaultOptions), std::end(kDefaultOptions), m_options);
    CloseProfile();
}

void CRipSettings::CloseProfile()
{
    if (m_outputProfile != nullptr)
        jovCMM_CloseProfile(&m_outputProfile);
    // Leaves the handle null, so that a repeated call, such as the destructor's after an explicit
    // close, does nothing.
    m_outputProfile = nullptr;
}

// ---- texts and tables ---------------------------------------------------------

void CRipSettings::GetName(NString& out) const
{
    out = Utf8(m_name);
}

void CRipSettings::SetName(const NString& name)
{
    m_name = name.GetUtf8();
}

void CRipSettings::GetProfileDescription(NString& out) const
{
    out = Utf8(m_profileDescription);
}

void CRipSettings::SetProfileDescription(const NString& description)
{
    m_profileDescription = description.GetUtf8();
}

void CRipSettings::GetProfileFile(NString& out) const
{
    out = Utf8(m_profileFile);
}

void CRipSettings::SetProfileFile(const NString& file)
{
    m_profileFile = file.GetUtf8();
}

int32_t CRipSettings::GetEngineVersion() const
{
    return m_engineVersion;
}

void CRipSettings::SetEngineVersion(int32_t version)
{
    m_engineVersion = version;
}

int16_t CRipSettings::GetInputColorspace() const
{
    return m_inputColorspace;
}

void CRipSettings::SetInputColorspace(int16_t code)
{
    m_inputColorspace = code;
}

bool CRipSettings::GetBaseConfig(char* buffer, size_t capacity) const
{
    return GetWithMark(m_baseConfig, buffer, capacity);
}

void CRipSettings::GetBaseConfig(NString& out) const
{
    out = Utf8(m_baseConfig);
}

void CRipSettings::SetBaseConfig(const char* text)
{
    // A null pointer is stored as empty text, since a std::string cannot be assigned from null.
    m_baseConfig = text != nullptr ? text : "";
}

void CRipSettings::SetBaseConfig(const NString& text)
{
    m_baseConfig = text.GetUtf8();
}

bool CRipSettings::GetExtraParams(char* buffer, size_t capacity) const
{
    return GetWithMark(m_extraParams, buffer, capacity);
}

void CRipSettings::GetExtraParams(NString& out) const
{
    out = Utf8(m_extraParams);
}

void CRipSettings::SetExtraParams(const char* text)
{
    m_extraParams = text != nullptr ? text : "";
}

void CRipSettings::SetExtraParams(const NString& text)
{
    m_extraParams = text.GetUtf8();
}

// Hands out the live table, not a copy. Changes made through the pointer take effect at once and
// bypass the clamping of the count in SetInkSet.
InkTable* CRipSettings::GetInkSetPtr()
{
    return &m_inks;
}

void CRipSettings::GetInkSet(InkTable& destination) const
{
    std::memcpy(&destination, &m_inks, sizeof m_inks);
}

// Copies the whole table, unused entries included, then limits the count: 40 becomes 32 and -1
// becomes 0.
void CRipSettings::SetInkSet(const InkTable& source)
{
    std::memcpy(&m_inks, &source, sizeof m_inks);
    // The count indexes fixed arrays of 32.
    m_inks.count = std::clamp<int16_t>(m_inks.count, 0, InkTable::kMaxInks);
}

void CRipSettings::GetSourceFile(NString& out) const
{
    out = Utf8(m_sourceFile);
}

void CRipSettings::SetSourceFile(const NString& file)
{
    m_sourceFile = file.GetUtf8();
}

void CRipSettings::GetNote(NString& out) const
{
    out = Utf8(m_note);
}

void CRipSettings::SetNote(const NString& note)
{
    m_note = note.GetUtf8();
}

// ---- working paths ------------------------------------------------------------

int32_t CRipSettings::GetWorkingPathCount() const
{
    return static_cast<int32_t>(m_workingPaths.size());
}

// Compares the variable exactly, including case. When nothing matches, the outputs are left
// untouched, so callers must look at the result before using them.
bool CRipSettings::FindWorkingPath(const NString& variable, NString* location, int32_t* timeout,
                                   bool* create) const
{
    const std::string wanted = variable.GetUtf8();
    for (const WorkingPath& entry : m_workingPaths) {
        if (entry.variable != wanted)
            continue;
        if (location != nullptr)
            *location = Utf8(entry.location);
        if (timeout != nullptr)
            *timeout = entry.timeout;
        if (create != nullptr)
            *create = entry.create;
        return true;
    }
    return false;
}

int CRipSettings::GetWorkingPath(int32_t index, NString* variable, NString* location) const
{
    if (index < 0 || index >= GetWorkingPathCount())
        return 0;
    if (variable != nullptr)
        *variable = Utf8(m_workingPaths[index].variable);
    if (location != nullptr)
        *location = Utf8(m_workingPaths[index].location);
    return 1;
}

// Appends without looking for an existing entry. A second entry for the same variable is hidden
// from FindWorkingPath, which stops at the first, but can still be reached by index through
// GetWorkingPath.
void CRipSettings::AddWorkingPath(const NString& variable, const NString& location, int32_t timeout,
                                  bool create)
{
    m_workingPaths.push_back({variable.GetUtf8(), location.GetUtf8(), timeout, create});
}

// ---- fixed-width texts and options -------------------------------------------

bool CRipSettings::GetOutputCompression(char* buffer, size_t capacity) const
{
    return GetField(m_outputCompression, buffer, capacity);
}

bool CRipSettings::SetOutputCompression(const char* text)
{
    return SetField(m_outputCompression, text);
}

bool CRipSettings::GetOutputFormat(char* buffer, size_t capacity) const
{
    return GetField(m_outputFormat, buffer, capacity);
}

bool CRipSettings::SetOutputFormat(const char* text)
{
    return SetField(m_outputFormat, text);
}

bool CRipSettings::GetMultichannelSpace(char* buffer, size_t capacity) const
{
    return GetField(m_multichannelSpace, buffer, capacity);
}

bool CRipSettings::SetMultichannelSpace(const char* text)
{
    return SetField(m_multichannelSpace, text);
}

bool CRipSettings::GetOption(int index) const
{
    // The range is tested before the array is read, so an index outside 0 to 5 reads as an option
    // that is off.
    return index >= 0 && index < kOptionCount && m_options[index];
}

bool CRipSettings::SetOption(int index, bool value)
{
    if (index < 0 || index >= kOptionCount)
        return false;
    m_options[index] = value;
    return true;
}

// ---- output profile -----------------------------------------------------------

int CRipSettings::LoadOutputProfile()
{
    // The old handle goes first, so after a failure or an empty file name no profile is open. A
    // result of 0 therefore does not prove that there is a handle: an empty name also gives 0.
    CloseProfile();
    if (m_profileFile.empty())
        return 0;
    // A name beginning with "@" is one of the library's built-in profiles; any other
    // file lies beside the scheme's own file.
    std::string path = m_profileFile;
    // Without a source file there is no folder to join to, and the name is passed on as it stands.
    if (path.front() != '@' && !m_sourceFile.empty()) {
        std::string relative = path;
        // Scheme files may name the profile with backslashes: "icc\out.icc" becomes "icc/out.icc"
        // before it is joined to the folder.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        NPath joined = NPath(Utf8(m_sourceFile)).GetParent();
        joined.Append(Utf8(relative));
        path = joined.GetUtf8();
    }
    // The library is given the path with the mark in front, while the profile list below gets it
    // without.
    const std::string marked = std::string(kBOM) + path;
    m_outputProfile = jovCMM_LoadProfileFromFile(marked.c_str());
    if (m_outputProfile == nullptr)
        return -43;
    // Registering the profile in the list is an extra step: if its information cannot be read, the
    // loaded handle stays and the result is still 0.
    TProfileEntry entry;
    if (GetProfileInfoFromFile(Utf8(path), entry))
        AddProfileToList(entry, true);
    return 0;
}

// ---- copies and comparison ------------------------------------------------------

void CRipSettings::CopyFrom(const CRipSettings& other)
{
    m_profileDescription = other.m_profileDescription;
    m_profileFile = other.m_profileFile;
    m_engineVersion = other.m_engineVersion;
    m_baseConfig = other.m_baseConfig;
    m_extraParams = other.m_extraParams;
    m_inputColorspace = other.m_inputColorspace;
    std::memcpy(&m_inks, &other.m_inks, sizeof m_inks);
    if (&other != this)
        m_workingPaths = other.m_workingPaths;
    std::memcpy(m_outputFormat, other.m_outputFormat, sizeof m_outputFormat);
    std::memcpy(m_outputCompression, other.m_outputCompression, sizeof m_outputCompression);
    std::memcpy(m_multichannelSpace, other.m_multichannelSpace, sizeof m_multichannelSpace);
    std::copy(std::begin(other.m_options), std::end(other.m_options), m_options);
    // Copying onto itself must stop here, or CloseProfile would drop the very handle that is about
    // to be retained.
    if (&other == this)
        return;
    CloseProfile();
    // The copy retains the profile for itself because both schemes close their handle
    // independently.
    if (other.m_outputProfile != nullptr)
        m_outputProfile = jovCMM_RetainProfile(other.m_outputProfile);
}

// Description and profile file are compared without regard to case, the configuration texts
// exactly. Ink entries are compared only up to the count, so leftovers in unused entries make no
// difference.
bool CRipSettings::IsEqual(const CRipSettings& other) const
{
    if (Utf8(m_profileDescription).CompareNoCase(Utf8(other.m_profileDescription)) != 0 ||
        Utf8(m_profileFile).CompareNoCase(Utf8(other.m_profileFile)) != 0 ||
        m_engineVersion != other.m_engineVersion || m_baseConfig != other.m_baseConfig ||
        m_extraParams != other.m_extraParams || m_inputColorspace != other.m_inputColorspace ||
        m_inks.count != other.m_inks.count || m_inks.kind != other.m_inks.kind)
        return false;
    // Only the low byte of the kind selects the colour space, and with it how many colour bytes
    // matter: 4 for CMYK, 1 for gray, 3 for the other codes up to 6. For a higher code the size is
    // 0 and colours are not compared. A kind of 0x0102 gives 2, so four bytes.
    const int code = m_inks.kind & 0xFF;
    const size_t colorBytes = code == kInkCMYK ? 4 : code == kInkGray ? 1 : code <= 6 ? 3 : 0;
    // Clamped again because the count may have been changed through GetInkSetPtr.
    const int count = std::clamp<int>(m_inks.count, 0, InkTable::kMaxInks);
    for (int i = 0; i < count; ++i) {
        if (m_inks.ids[i] != other.m_inks.ids[i] ||
            std::strncmp(m_inks.shortNames[i], other.m_inks.shortNames[i], sizeof m_inks.shortNames[i]) !=
                0 ||
            std::strncmp(m_inks.longNames[i], other.m_inks.longNames[i], sizeof m_inks.longNames[i]) != 0 ||
            std::memcmp(m_inks.colors[i], other.m_inks.colors[i], colorBytes) != 0 ||
            m_inks.positions[i] != other.m_inks.positions[i])
            return false;
    }
    return std::strcmp(m_outputFormat, other.m_outputFormat) == 0 &&
           std::strcmp(m_outputCompression, other.m_outputCompression) == 0 &&
           std::strcmp(m_multichannelSpace, other.m_multichannelSpace) == 0 &&
           std::equal(std::begin(m_options), std::end(m_options), std::begin(other.m_options));
}

// ---- flattened form -----------------------------------------------------------

size_t CRipSettings::GetFlatSize() const
{
    return kFlatSize;
}

// Writes the version, three names, two configuration texts and the ink table, in the order
// Unflatten reads them. Engine version, input colour space, output texts, options, working paths,
// source file and note are not part of the block.
int CRipSettings::Flatten(unsigned char** cursor) const
{
    CSerializer out(cursor);
    out.WriteInt32(kFlatVersion);
    PutText(out, kBOM, m_name, kFlatNameField);
    PutText(out, kBOM, m_profileDescription, kFlatNameField);
    PutText(out, kBOM, m_profileFile, kFlatNameField);
    PutText(out, "", m_baseConfig, kFlatConfigField);
    PutText(out, "", m_extraParams, kFlatConfigField);
    // The ink table, its two int16 fields little-endian, the rest bytes as they are.
    const auto count = static_cast<uint16_t>(m_inks.count);
    const auto kind = static_cast<uint16_t>(m_inks.kind);
    const unsigned char head[4] = {
        static_cast<unsigned char>(count & 0xFF), static_cast<unsigned char>(count >> 8),
        static_cast<unsigned char>(kind & 0xFF), static_cast<unsigned char>(kind >> 8)};
    out.WriteBytes(head, 4);
    // Skips the four bytes just written, which relies on count and kind being the first two fields
    // of the table.
    out.WriteBytes(reinterpret_cast<const unsigned char*>(&m_inks) + 4, static_cast<int>(sizeof m_inks - 4));
    // The fixed fields take 4 + 1008 + 512 = 1524 bytes, leaving 3440 of the 4964 for table and
    // padding. A larger table would make the unsigned subtraction below wrap around.
    const size_t fields = 4 + 3 * kFlatNameField + 2 * kFlatConfigField + sizeof m_inks;
    const std::string zeros(kFlatSize - fields, '\0');
    out.WriteBytes(zeros.data(), static_cast<int>(zeros.size()));
    return 0;
}

// Members that the block does not carry, and the open profile handle, keep their present values.
int CRipSettings::Unflatten(unsigned char** cursor)
{
    CSerializer in(cursor);
    int version = 0;
    in.ReadInt32(version);
    // Kept for GetFormatVersion only; Flatten writes kFlatVersion whatever was read here.
    m_formatVersion = version;
    m_name = TakeText(in, kFlatNameField, true);
    m_profileDescription = TakeText(in, kFlatNameField, true);
    m_profileFile = TakeText(in, kFlatNameField, true);
    m_baseConfig = TakeText(in, kFlatConfigField, false);
    m_extraParams = TakeText(in, kFlatConfigField, false);
    unsigned char head[4] = {};
    in.ReadBytes(head, 4);
    InkTable table;
    in.ReadBytes(reinterpret_cast<unsigned char*>(&table) + 4, static_cast<int>(sizeof table - 4));
    // Assembled from single bytes, low byte first, so the result does not depend on the machine's
    // byte order. The bytes 0x20 0x00 give 32.
    table.count = static_cast<int16_t>(head[0] | (head[1] << 8));
    table.kind = static_cast<int16_t>(head[2] | (head[3] << 8));
    // Names are read within their fields only.
    for (int i = 0; i < InkTable::kMaxInks; ++i) {
        // A name that fills its whole field loses its last byte to the zero.
        table.shortNames[i][sizeof table.shortNames[i] - 1] = '\0';
        table.longNames[i][sizeof table.longNames[i] - 1] = '\0';
    }
    // Goes through SetInkSet so that a count from the block is clamped before anything uses it as
    // a loop bound.
    SetInkSet(table);
    const size_t fields = 4 + 3 * kFlatNameField + 2 * kFlatConfigField + sizeof table;
    // Moves past the padding so that the full 4964 bytes are consumed, matching what Flatten
    // wrote.
    in.Skip(static_cast<int>(kFlatSize - fields));
    return 0;
}
