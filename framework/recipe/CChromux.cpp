/*
 * Reads a colour recipe from text or a CFG file into plain settings and six section containers
 * that share one variable container. LoadFile chooses by extension, LoadConfigFile brings the
 * whole file into memory, and Parse collects the variables and then runs a fixed list of readers
 * over the same text. Simple keys are handled here, while sections parse themselves through
 * ReadSection, which notes whether they came out empty. Status 0 means success, and the first
 * other status ends the parse with earlier settings kept. The containers must exist before
 * parsing, which Init, called by the constructor, sees to.
 */
#include "framework/recipe/CChromux.h"

#include "framework/recipe/CChromuxMaskItem.h"
#include "framework/recipe/CChromuxParser.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"
#include "libs/utilities/NPath.h"

#include <limits>
#include <new>
#include <vector>

namespace {

// Also returned by ReadFile for a file whose length plus terminator does not fit an int32_t,
// although nothing was allocated there.
constexpr int32_t kOutOfMemory = -108;
// A variable definition field ("#" included) is read up to this many characters.
constexpr size_t kMaxDefinition = 99;

// A new section; one that cannot be made ends the set-up with the failure text
// that names it (no text for a section that has none).
template <typename T> std::unique_ptr<T> MakeSection(const char* failure)
{
    try {
        // Only bad_alloc is translated below; any other exception from the constructor of T passes
        // through unchanged.
        return std::make_unique<T>();
    } catch (const std::bad_alloc&) {
        if (failure == nullptr)
            throw NException(kOutOfMemory);
        throw NException(failure, kOutOfMemory);
    }
}

// Empty text counts as digits, since the loop finds nothing to refuse. A sign or a decimal point
// does not: "-5" and "1.5" both give false.
bool AllDigits(const char* text)
{
    for (; *text != '\0'; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

} // namespace

CChromux::CChromux()
{
    // The qualified name fixes the call to this class's Init. If it throws, the sections already
    // made are released by their unique_ptr members, because the destructor does not run.
    CChromux::Init();
}

CChromux::~CChromux()
{
    CChromux::DeleteSections();
}

uint32_t CChromux::GetType() const
{
    return ChromuxFourCC("CX  ");
}

int32_t CChromux::Reserved2()
{
    return 0;
}

// Puts the settings below back to their defaults and builds new containers, so pointers handed out
// earlier by the getters dangle after this call.
void CChromux::Init()
{
    m_channels = 0;
    m_blackChannel = 0;
    m_tag = 0;
    SetMaxInk(300);
    SetBlackMode(kBlackWeighted);
    SetRound(0, 0, 0);
    // Cleared so that the next Parse fills the new variable container from its own text.
    m_variablesRead = false;
    DeleteSections();
    // Made before the sections, because each of them is given a raw pointer to it.
    m_variables = MakeSection<CChromuxVarContainer>("CChromux::Creando contenedor de variables");
    m_secondColors = MakeSection<CChromuxSecondColorsContainer>("CChromux::Creando segundos colores");
    m_secondColors->SetVariables(m_variables.get());
    m_masksLight = MakeSection<CChromuxMasksLightContainer>("CChromux::Creando máscaras colores claros");
    m_masksLight->SetVariables(m_variables.get());
    m_masks = MakeSection<CChromuxMasksContainer>("CChromux::Creando máscaras");
    m_masks->SetVariables(m_variables.get());
    m_colorSubst = MakeSection<CChromuxColorSubstContainer>("CChromux::Creando sustitución de color");
    m_colorSubst->SetVariables(m_variables.get());
    m_colorAddition = MakeSection<CChromuxColorAdditionContainer>("CChromux::Creando adición de color");
    m_colorAddition->SetVariables(m_variables.get());
    m_channelsContact = MakeSection<CChromuxChannelsContactContainer>(nullptr);
    m_channelsContact->SetVariables(m_variables.get());
    // 1 marks a section as empty, which holds until a parse finds content.
    m_empty.fill(1);
}

void CChromux::DeleteSections()
{
    m_secondColors.reset();
    m_masksLight.reset();
    m_masks.reset();
    m_colorSubst.reset();
    m_colorAddition.reset();
    m_channelsContact.reset();
    // Released last: the sections hold raw pointers to the variables, so these must outlive them.
    m_variables.reset();
}

int32_t CChromux::Parse(const char* text, int32_t length)
{
    if (text == nullptr || length < 0)
        return -1;
    // Variables are collected from the first text parsed after Init; later calls reuse them. The
    // flag is set before the read, so a failed read is not repeated by the next call.
    if (!m_variablesRead) {
        m_variablesRead = true;
        const int32_t status = ReadVariables(text, length);
        if (status != 0)
            return status;
    }
    // Sections not reached because an earlier reader failed then report empty instead of showing
    // the result of a previous parse.
    m_empty.fill(1);
    using Reader = int32_t (CChromux::*)(const char*, int32_t);
    // The order matters: ReadBlackMask stands before ParseMasks so that the black channel's entry
    // is already taken when the hue masks are read.
    static constexpr Reader kReaders[] = {&CChromux::ReadRound,         &CChromux::ReadChannels,
                                          &CChromux::ReadBlackMode,     &CChromux::ParseChannelsContact,
                                          &CChromux::ReadMaxInk,        &CChromux::ReadBlackMask,
                                          &CChromux::ParseMasks,        &CChromux::ParseMasksLight,
                                          &CChromux::ParseSecondColors, &CChromux::ParseColorSubst,
                                          &CChromux::ParseColorAddition};
    for (const Reader reader : kReaders) {
        const int32_t status = (this->*reader)(text, length);
        if (status != 0)
            return status;
    }
    return 0;
}

// Walks the text line by line, with '\r' as the line end, and adds a variable for a line whose
// first ';' field starts with '#' and holds a name and a value around '='. Other lines are skipped
// without an error.
int32_t CChromux::ReadVariables(const char* text, int32_t length)
{
    if (!m_variables)
        return -1;
    const CChromuxParser parser;
    const int32_t end = CChromuxParser::TextLength(text, length);
    char* fields[CChromuxParser::kMaxFields];
    int32_t start = 0;
    while (start < end) {
        int32_t stop = start;
        while (stop < end && text[stop] != '\r')
            ++stop;
        std::string line(text + start, static_cast<size_t>(stop - start));
        start = stop + 1;
        if (parser.Split(line.data(), fields, static_cast<int32_t>(line.size()), ';') < 1 ||
            fields[0][0] != '#')
            continue;
        // The definition is copied out because the next Split refills the fields array. Dropping
        // the '#' is safe, as the test above proved the field is not empty: "#INK=250" becomes
        // "INK=250" before it is split at '='.
        std::string definition = std::string(fields[0]).substr(0, kMaxDefinition).substr(1) + '\r';
        if (parser.Split(definition.data(), fields, static_cast<int32_t>(definition.size()), '=') < 2)
            continue;
        // The kind follows from the value alone: 250 is numeric, while 2.5 or A4 is text.
        m_variables->AddVariable(
            CVar(fields[0], AllDigits(fields[1]) ? CVar::kNumeric : CVar::kAlpha, fields[1]));
    }
    return 0;
}

// A key that is missing or not active leaves the current count alone and is not an error. The
// number is converted directly, without a variable lookup.
int32_t CChromux::ReadChannels(const char* text, int32_t length)
{
    std::string value;
    if (CChromuxParser().FindValue(text, length, "CHANNELS=", value) && IsActive(text, length, "CHANNELS="))
        SetChannels(CChromuxParser::ToInt(value));
    return 0;
}

int32_t CChromux::ReadBlackMode(const char* text, int32_t length)
{
    std::string field;
    const int32_t status = ReadFirstField(text, length, "COLORWITHBLACK=", field);
    // Only an exact capital "Y" selects the weighted mode; any other field, "y" included, selects
    // the full mode. Without the key the mode stays as it was.
    if (status == kFieldRead)
        SetBlackMode(field == "Y" ? kBlackWeighted : kBlackFull);
    // kFieldRead is an internal marker and is turned into 0, since Parse would take any other
    // status as a failure and stop.
    return status == kFieldRead ? 0 : status;
}

int32_t CChromux::ReadMaxInk(const char* text, int32_t length)
{
    std::string field;
    const int32_t status = ReadFirstField(text, length, "MAXINK=", field);
    if (status == kFieldRead)
        SetMaxInk(CChromuxParser::ToInt(field));
    return status == kFieldRead ? 0 : status;
}

// Has three outcomes: 0 when the key is missing or inactive, with field untouched; kFieldRead when
// field was filled; -1 when the value yields no field or there is no variable container.
int32_t CChromux::ReadFirstField(const char* text, int32_t length, const char* key, std::string& field) const
{
    const CChromuxParser parser;
    std::string value;
    if (!parser.FindValue(text, length, key, value) || !IsActive(text, length, key))
        return 0;
    value += '\r';
    char* fields[CChromuxParser::kMaxFields];
    if (parser.Split(value.data(), fields, static_cast<int32_t>(value.size()), ',') < 1 || !m_variables)
        return -1;
    // The field goes through the variables, so ReadVariables has to run before the readers that
    // use this method.
    field = m_variables->Resolve(fields[0]);
    return kFieldRead;
}

int32_t CChromux::ReadBlackMask(const char* text, int32_t length)
{
    std::string value;
    if (!CChromuxParser().FindValue(text, length, "BLACKMASK=", value) ||
        !IsActive(text, length, "BLACKMASK="))
        return 0;
    if (!m_masks)
        return -1;
    const int32_t channel = CChromuxParser::ToInt(value);
    SetBlackChannel(channel);
    // The black channel gets an inactive mask, so that no hue mask fills it; an
    // entry already there is left as it is.
    auto item = std::make_unique<CChromuxMaskItem>();
    // The item carries the same channel number that is used as its key in Insert.
    item->SetChannel(channel);
    item->SetActive(0);
    std::unique_ptr<CChromuxItem> offered = std::move(item);
    // Insert takes a reference to a base-class pointer, hence the move into offered. If the
    // container does not take the item, it is destroyed when offered goes out of scope.
    m_masks->Insert(channel, offered);
    return 0;
}

int32_t CChromux::ReadRound(const char* text, int32_t length)
{
    const CChromuxParser parser;
    std::string value;
    if (!parser.FindValue(text, length, "ROUND=", value) || !IsActive(text, length, "ROUND="))
        return 0;
    value += '\r';
    char* fields[CChromuxParser::kMaxFields];
    const int32_t count = parser.Split(value.data(), fields, static_cast<int32_t>(value.size()), ',');
    // Missing fields read as 0.
    int32_t rgb[3] = {};
    // Bounded by both limits, so extra fields are ignored and unset pointers are never read. With
    // "5,10" the result is 5, 10, 0.
    for (int32_t i = 0; i < 3 && i < count; ++i)
        rgb[i] = CChromuxParser::ToInt(fields[i]);
    SetRound(rgb[0], rgb[1], rgb[2]);
    return 0;
}

// Shared frame for the section parsers: the caller supplies the container, its flag and a lambda,
// because the containers' parse methods differ in name and arguments.
template <typename Container, typename Read>
int32_t CChromux::ReadSection(Container* section, Section flag, Read read)
{
    if (section == nullptr)
        return -1;
    const int32_t status = read(*section);
    // Updated even when the read failed, so the flag tells what the container really holds at that
    // point.
    m_empty[flag] = section->IsEmpty() ? 1 : 0;
    return status;
}

int32_t CChromux::ParseColorSubst(const char* text, int32_t length)
{
    return ReadSection(m_colorSubst.get(), kColorSubst, [&](auto& s) { return s.Parse(text, length); });
}

int32_t CChromux::ParseColorAddition(const char* text, int32_t length)
{
    return ReadSection(m_colorAddition.get(), kColorAddition, [&](auto& s) { return s.Parse(text, length); });
}

int32_t CChromux::ParseMasks(const char* text, int32_t length)
{
    return ReadSection(m_masks.get(), kMasks, [&](auto& s) { return s.ParseMasks(text, length); });
}

int32_t CChromux::ParseSecondColors(const char* text, int32_t length)
{
    return ReadSection(m_secondColors.get(), kSecondColors,
                       [&](auto& s) { return s.Parse(text, length, 0); });
}

int32_t CChromux::ParseMasksLight(const char* text, int32_t length)
{
    return ReadSection(m_masksLight.get(), kMasksLight, [&](auto& s) { return s.Parse(text, length); });
}

int32_t CChromux::ParseChannelsContact(const char* text, int32_t length)
{
    return ReadSection(m_channelsContact.get(), kChannelsContact,
                       [&](auto& s) { return s.Parse(text, length); });
}

bool CChromux::IsActive(const char* text, int32_t length, const char* key) const
{
    return CChromuxParser::IsActive(text, length, key);
}

// The extension is compared in upper case, so "cfg" and "CFG" are equal. An XML file only has its
// kind recorded here, and an unknown extension returns -1 with the kind unchanged.
int32_t CChromux::LoadFile(const NPath& file)
{
    return tvrk::AtBoundary("CChromux::LoadFile", -1, [&]() -> int32_t {
        NString extension = file.GetExtension();
        extension.MakeUpper();
        if (extension.Compare("XML") == 0) {
            m_fileKind = kXmlFile;
            return 0;
        }
        if (extension.Compare("CFG") == 0) {
            m_fileKind = kCfgFile;
            return LoadConfigFile(file);
        }
        return -1;
    });
}

int32_t CChromux::LoadConfigFile(const NPath& file)
{
    return tvrk::AtBoundary("CChromux::LoadConfigFile", kOutOfMemory, [&]() -> int32_t {
        int32_t size = 0;
        // The null buffer asks only for the size needed, terminator included: a 100-byte file
        // gives 101.
        int32_t status = ReadFile(file, size, nullptr);
        if (status != 0)
            return status;
        std::vector<char> buffer(static_cast<size_t>(size));
        // Goes in as the buffer's capacity and comes back as the number of bytes read. For the
        // 100-byte file that is 101 in and 100 out, which the check below compares with size - 1.
        int32_t read = size;
        status = ReadFile(file, read, buffer.data());
        if (status != 0)
            return status;
        // A file that changed between the two reads, or one whose bytes could
        // not all be read, is not parsed.
        if (read != size - 1)
            return -1;
        return Parse(buffer.data(), read);
    });
}

// Works in two modes. With a null buffer it sets size to the file length plus one; otherwise size
// is the capacity on entry and the byte count, without the terminator, on return.
int32_t CChromux::ReadFile(const NPath& file, int32_t& size, char* buffer)
{
    NFileStream stream;
    if (stream.Open(NFile(file), NFileStream::kInBinary) != 0)
        return -1;
    // The 64-bit length: the stream's own is cut to 32 bits.
    const uint64_t length = NFile(file).GetSize();
    if (buffer == nullptr) {
        // Keeps the length plus one within int32_t: the largest length let through is 2147483646.
        if (length >= uint64_t(std::numeric_limits<int32_t>::max()))
            return kOutOfMemory;
        size = static_cast<int32_t>(length) + 1;
        return 0;
    }
    // Testing size first keeps size - 1 from going negative, where the unsigned cast would turn it
    // into a huge capacity.
    if (size <= 0 || length > uint64_t(size - 1))
        return -1;
    const int32_t wanted = static_cast<int32_t>(length);
    int32_t read = 0;
    // A single Read may deliver less than asked, so reading goes on until the length is reached or
    // nothing more comes. A short result still returns 0, and the caller has to compare the count.
    while (read < wanted) {
        const int32_t got = stream.Read(buffer + read, wanted - read);
        if (got <= 0)
            break;
        read += got;
    }
    // Within the buffer, because read never exceeds the length, which was checked to be at most
    // size - 1.
    buffer[read] = '\0';
    size = read;
    return 0;
}

// This and the following section getters lend a pointer that stays owned here; it is valid until
// Init, DeleteSections or destruction.
CChromuxSecondColorsContainer* CChromux::GetSecondColors() const
{
    return m_secondColors.get();
}
CChromuxMasksLightContainer* CChromux::GetMasksLight() const
{
    return m_masksLight.get();
}
CChromuxMasksContainer* CChromux::GetMasks() const
{
    return m_masks.get();
}
CChromuxColorSubstContainer* CChromux::GetColorSubst() const
{
    return m_colorSubst.get();
}
CChromuxColorAdditionContainer* CChromux::GetColorAddition() const
{
    return m_colorAddition.get();
}
CChromuxChannelsContactContainer* CChromux::GetChannelsContact() const
{
    return m_channelsContact.get();
}

// Calls Init on the existing containers instead of replacing them, so lent pointers stay valid.
// Variables, plain settings and the flag that variables were read are left alone.
void CChromux::Reset()
{
    if (m_secondColors)
        m_secondColors->Init();
    if (m_masksLight)
        m_masksLight->Init();
    if (m_masks)
        m_masks->Init();
    if (m_colorSubst)
        m_colorSubst->Init();
    if (m_colorAddition)
        m_colorAddition->Init();
    if (m_channelsContact)
        m_channelsContact->Init();
}

int32_t CChromux::GetChannels() const
{
    return m_channels;
}
void CChromux::SetChannels(int32_t channels)
{
    // A pixel has at most 16 channels: the computed channels, the 8-bit strides
    // and the cache size all follow this count.
    m_channels = channels < 0 ? 0 : (channels > 16 ? 16 : channels);
}
void CChromux::SetBlackMode(int32_t mode)
{
    m_blackMode = mode;
}
int32_t CChromux::GetBlackMode() const
{
    return m_blackMode;
}

void CChromux::SetMaxInk(int32_t percent)
{
    // Limits outside 200 to 300 are pulled to the nearer end, which keeps the weight between 0 and
    // 32767 and the product well inside int32_t.
    const int32_t m = percent < 200 ? 200 : (percent > 300 ? 300 : percent);
    // Half the distance below 300 percent, scaled so that 100 becomes 65535. A limit of 300 gives
    // 0 and 250 gives 25 * 65535 / 100 = 16383. The halving drops a remainder, so 251 gives the
    // same weight as 252.
    m_inkLimitWeight = ((300 - m) / 2) * 65535 / 100;
}

int32_t CChromux::GetInkLimitWeight() const
{
    return m_inkLimitWeight;
}
void CChromux::SetBlackChannel(int32_t channel)
{
    m_blackChannel = channel;
}
int32_t CChromux::GetBlackChannel() const
{
    return m_blackChannel;
}

void CChromux::SetRound(int32_t r, int32_t g, int32_t b)
{
    m_round[0] = r;
    m_round[1] = g;
    m_round[2] = b;
}

int32_t CChromux::GetRound(int32_t index) const
{
    // An index outside 0 to 3 reads as 0 instead of touching memory beyond the array.
    return index >= 0 && index < 4 ? m_round[static_cast<size_t>(index)] : 0;
}

void CChromux::SetTag(int32_t tag)
{
    m_tag = tag;
}
int32_t CChromux::GetTag() const
{
    return m_tag;
}
int32_t CChromux::Reserved37()
{
    return 0;
}

bool CChromux::IsSectionEmpty(Section section) const
{
    // A value outside the known sections counts as empty, so a caller need not check the range
    // first.
    return section >= 0 && section < kSectionCount ? m_empty[static_cast<size_t>(section)] != 0 : true;
}
