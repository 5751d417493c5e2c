/*
 * Moves library records into a tagged data container and back, and turns the colours it finds
 * there into the space, profile and bit depth a field needs. Writing goes to the record first,
 * then puts the profile name, XML and ink levels per field, and the whole record as a stream.
 * Reading takes the stream alone when there is one; otherwise it goes field by field through
 * ColorOf and GradientOf, which try float tags, then each other, then references or XML.
 * References live in a process-wide list under one mutex. Floats in transit are in storage form,
 * with CMYK inverted, and functions that build or read an NColor have to account for that.
 */
#include "plugins/colorations/library/LibraryContainers.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NXML.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBInkLevels.h"
#include "plugins/colorations/library/VDBRecordStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

using libcontainer::Item;
using libcontainer::kFloatColorSize;
using libcontainer::kFloatTableCount;
using libcontainer::kFloatTableSize;
using libcontainer::kFloatTags;
using libcontainer::kTableTags;
using libcontainer::Tag;

namespace {

constexpr unsigned char kEmptyName[1] = {0};
// The field type code that Color16Entry singles out. The next two constants are the source and
// destination formats it hands to the colour engine for that type.
constexpr int32_t kLab16Color = 117;
constexpr int kLabFloat = 25;
constexpr int kLab16Host = 29;

// ---- references in place of addresses -------------------------------------------------

struct Reference
{
    // Compared with the address of the container being read and not dereferenced, so an entry may
    // outlive its container. A match also needs the token, which keeps a new container at a reused
    // address from picking up an old entry.
    const CDataContainer* owner;
    uint64_t token;
    // PutContainerColorReference fills this pointer and PutContainerGradientReference the one
    // below, leaving the other null. The Take functions test for null, so a token placed under the
    // wrong tag gives no result.
    std::shared_ptr<const NColor> colour;
    std::shared_ptr<const NGradient> gradient;
};

constexpr size_t kKeptReferences = 64;

// Guards both the reference list and the counter inside NewToken. As a function-local static it is
// built on first use, so it does not depend on the initialisation order of other translation
// units.
std::mutex& ReferenceLock()
{
    static std::mutex lock;
    return lock;
}

std::deque<Reference>& References()
{
    static std::deque<Reference> references;
    return references;
}

// Tokens are not addresses and not guessable from outside: a random process key mixed
// with a counter.
uint64_t NewToken()
{
    // Drawn once per process, so tokens written by another run are not expected to match an entry
    // in this one.
    static const uint64_t key = [] {
        std::random_device device;
        return (uint64_t{device()} << 32) ^ device() ^ 0x9E3779B97F4A7C15ull;
    }();
    // A plain integer without its own synchronisation: NewToken has to be called with
    // ReferenceLock held, as PutReference does.
    static uint64_t counter = 0;
    // The counter gives each call a different input, and the xor-shift and odd-multiplier steps
    // that follow are reversible. Two calls in one process therefore cannot give the same token
    // until the 64-bit counter wraps.
    uint64_t z = key + 0x9E3779B97F4A7C15ull * ++counter;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Files the reference under a fresh token, then adds the eight token bytes to the container as the
// item. Callers leave owner and token blank, because both are set here under the lock.
int16_t PutReference(CDataContainer& container, uint32_t tag, Reference reference)
{
    uint64_t token = 0;
    {
        const std::lock_guard<std::mutex> guard(ReferenceLock());
        token = NewToken();
        reference.owner = &container;
        reference.token = token;
        auto& kept = References();
        kept.push_back(std::move(reference));
        // The oldest entries go first: adding the 65th drops the first. The item in that older
        // container stays, but its token then finds nothing and readers go on to the XML item.
        while (kept.size() > kKeptReferences)
            kept.pop_front();
    }
    // The lock is already released here, so the container call does not run while other threads
    // wait for the list.
    return container.AddRecord(tag, 0, kEmptyName, &token, sizeof token);
}

std::optional<Reference> FindReference(CDataContainer& container, uint32_t tag, int32_t ordinal)
{
    // Asking for exactly eight bytes makes an item of another length count as absent, so the copy
    // below cannot run past the data.
    const auto bytes = Item(container, tag, ordinal, sizeof(uint64_t));
    if (!bytes)
        return std::nullopt;
    uint64_t token = 0;
    std::memcpy(&token, bytes->data(), sizeof token);
    const std::lock_guard<std::mutex> guard(ReferenceLock());
    for (const Reference& reference : References())
        if (reference.owner == &container && reference.token == token)
            return reference;
    return std::nullopt;
}

// ---- small conversions -----------------------------------------------------------------

std::string XMLText(const NXML& xml)
{
    // A failed save gives an empty string. PutColorXML and PutGradientXML then write a single NUL,
    // which ParseXMLItem reads as empty text and reports as no item.
    std::ostringstream text;
    if (!xml.SaveStream(text, 0))
        return {};
    return text.str();
}

std::string TextOfItem(const std::vector<uint8_t>& bytes, size_t limit)
{
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    // The search for the NUL ends at the item's size or the limit, whichever is smaller, so text
    // without a terminator is taken whole up to that point.
    const size_t size = std::min(bytes.size(), limit);
    return std::string(begin, std::find(begin, begin + size, '\0'));
}

bool ParseXMLItem(CDataContainer& container, uint32_t tag, int32_t ordinal, NXML& parsed)
{
    const auto bytes = Item(container, tag, ordinal);
    if (!bytes)
        return false;
    const std::string text = TextOfItem(*bytes, bytes->size());
    return !text.empty() && NColorBaseXML::ParseText(text.data(), static_cast<uint32_t>(text.size()), parsed);
}

int32_t ModelSpaceOf(int32_t spaceIndex)
{
    return LibraryModelSpace(spaceIndex);
}

// Floats of one space and profile into another: nothing to do when both agree, else the
// process-wide converter (default settings, no proofing).
bool ConvertFloats(float values[4], int32_t from, const std::string& fromProfile, int32_t to,
                   const std::string& toProfile)
{
    // Both the space and the profile name must agree to skip the conversion. Equal spaces with
    // different profiles still go through the converter, and values is changed in place.
    if (from == to && fromProfile == toProfile)
        return true;
    ColorConversionArgs args(static_cast<int16_t>(from), static_cast<int16_t>(to));
    // The arguments hold pointers into the caller's strings, which must stay unchanged until the
    // conversion returns. An empty name is passed as null.
    args.m_sourceProfile = fromProfile.empty() ? nullptr : fromProfile.c_str();
    args.m_destinationProfile = toProfile.empty() ? nullptr : toProfile.c_str();
    return StConvertColorFloat(values, args);
}

// The four storage floats (CMYK inverted) of a colour in the space of the index: into
// the profile named when there is one, else into the space.
bool StorageFloatsOfColor(NColor colour, int32_t spaceIndex, const std::string& profile, float out[4])
{
    // The colour is a by-value parameter because both conversions below change it, and the
    // caller's colour must stay as it was.
    const int32_t model = ModelSpaceOf(spaceIndex);
    if (!profile.empty()) {
        if (colour.ConvertToProfileName(NString(profile, NString::kEncodingUTF8), -1, 0, 0) != 0)
            return false;
    } else if (model != kSpaceNone && colour.GetSpace() != model) {
        if (colour.ConvertToSpace(model) != 0)
            return false;
    }
    const bool cmyk = colour.GetSpace() == kSpaceCMYK;
    for (uint32_t i = 0; i < 4; ++i) {
        // Components the colour lacks are filled with zero, so a one-component gray of 0.4 gives
        // 0.4, 0, 0, 0. A CMYK component of 0.2 comes out as 0.8.
        const float value = i < colour.GetCount() ? colour.GetFloatValue(i) : 0.0f;
        out[i] = cmyk ? 1.0f - value : value;
    }
    return true;
}

bool FlatTableOfColor(const NColor& colour, float* out)
{
    NGradient flat(256, colour, false, nullptr);
    return FloatTableOfGradient(flat, out);
}

bool FlatTableOfStorageFloats(int32_t spaceIndex, const float values[4], const std::string& profile,
                              float* out)
{
    // ColorFromStorageFloats undoes the CMYK inversion and FloatTableOfGradient applies it again,
    // so the table is back in storage form. A colour without a space, as HSB gives, ends here with
    // false.
    const NColor colour = ColorFromStorageFloats(spaceIndex, values, profile);
    return colour.GetSpace() != kSpaceNone && FlatTableOfColor(colour, out);
}

int32_t DepthOrDefault(int32_t type)
{
    const int32_t depth = ColorFieldTypeBitDepth(type);
    return depth > 0 ? depth : 32;
}

// Declared ahead because ColorOf and GradientOf call each other. The nested flag stops that after
// one step; without it, a container with neither kind of item would send them back and forth
// without end.
bool ColorOf(int32_t type, CDataContainer& container, int32_t ordinal, float out[4],
             const std::string& profile, bool nested);
bool GradientOf(int32_t type, CDataContainer& container, int32_t ordinal, float* out,
                const std::string& profile, bool nested);

bool ColorOf(int32_t type, CDataContainer& container, int32_t ordinal, float out[4],
             const std::string& profile, bool nested)
{
    const int32_t space = VDBFieldSpaceIndex(type);
    if (space >= 0) {
        // Float tags come first as they need no XML parsing, and ContainerFloatColor also accepts
        // the tag of another space and converts it.
        if (ContainerFloatColor(container, ordinal, space, profile, out))
            return true;
        // A call made as the gradient's fallback does not ask the gradient again.
        if (!nested) {
            std::vector<float> table(kFloatTableCount);
            // The matching gradient type keeps the space and bit depth. This nested call goes
            // through the gradient's table tags and then its reference or XML, so a colour can
            // come from a gradient item before the colour's own XML is tried.
            if (GradientOf(GradientTypeCode(space, ColorFieldTypeBitDepth(type)), container, ordinal,
                           table.data(), profile, true)) {
                // The table starts with level 0, four floats per level, so its first four floats
                // are the colour at the gradient's start.
                std::copy_n(table.data(), 4, out);
                return true;
            }
        }
        // Applies when the caller passed a gradient type code to ask for a colour; level 0 of the
        // table stands for the colour here too.
        if (GradientTypeSpaceIndex(type) >= 0) {
            std::vector<float> table(kFloatTableCount);
            if (ContainerFloatTable(container, ordinal, space, profile, table.data())) {
                std::copy_n(table.data(), 4, out);
                return true;
            }
        }
    }
    NColor colour;
    if (!ReadContainerColorXML(type, container, ordinal, colour))
        return false;
    return StorageFloatsOfColor(colour, space, profile, out);
}

bool GradientOf(int32_t type, CDataContainer& container, int32_t ordinal, float* out,
                const std::string& profile, bool nested)
{
    const int32_t space = VDBFieldSpaceIndex(type);
    if (space >= 0) {
        if (ContainerFloatTable(container, ordinal, space, profile, out))
            return true;
        float colour[4] = {};
        // Passing true keeps the colour lookup from asking for the gradient again. Once a colour
        // is found, the flat table made from it decides the result, and the gradient's own
        // reference and XML are not consulted.
        if (!nested && ColorOf(ColorTypeCode(space, ColorFieldTypeBitDepth(type)), container, ordinal, colour,
                               profile, true))
            return FlatTableOfStorageFloats(space, colour, profile, out);
        if (ColorTypeSpaceIndex(type) >= 0 && ContainerFloatColor(container, ordinal, space, profile, colour))
            return FlatTableOfStorageFloats(space, colour, profile, out);
    }
    NGradient gradient;
    if (!ReadContainerGradientXML(type, container, ordinal, gradient))
        return false;
    // A named profile takes precedence and the plain space conversion is skipped. Without one, a
    // gradient already in the field's space is left as it is.
    if (!profile.empty()) {
        if (gradient.ConvertToProfileName(NString(profile, NString::kEncodingUTF8), -1, 0, 0) != 0)
            return false;
    } else if (const int32_t model = ModelSpaceOf(space);
               model != kSpaceNone && gradient.GetSpace() != model) {
        if (gradient.ConvertToSpace(model) != 0)
            return false;
    }
    return FloatTableOfGradient(gradient, out);
}

std::string LibraryProfileName(const VDBTableRef& table)
{
    char profile[libcontainer::kProfileItemSize + 1] = {};
    VDBGetLibraryProfileName(table, profile, sizeof profile);
    return profile;
}

// The values the writers of a 16-bit colour field store: four little-endian words, the
// colour record's 16-bit components (Lab on the host's scale, as Lab fields keep it).
void Color16Entry(int32_t type, const float values[4], unsigned char out[8])
{
    if (type == kLab16Color) {
        float lab[4] = {values[0], values[1], values[2], values[3]};
        jovCMM_ConvertLab2Lab(lab, kLabFloat, out, kLab16Host, 1);
        return;
    }
    const int32_t space = ColorTypeSpaceIndex(type);
    NColor colour(ModelSpaceOf(space), LibraryComponentCount(space));
    // The values go in as they are, in storage form. Unlike ColorFromStorageFloats there is no
    // Invert call, so CMYK words keep the inverted scale.
    colour.SetValues(colour.GetCount(), values);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint16_t word = i < colour.GetCount() ? colour.GetWord(i) : 0;
        // Splitting the word by hand fixes the byte order whatever the host: 0x1234 is stored as
        // 0x34, then 0x12.
        out[2 * i] = static_cast<unsigned char>(word & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(word >> 8);
    }
}

// Looks up the colour in the container, then packs it for the field's depth. When neither the
// colour nor the gradient lookup succeeds it returns before writing, which leaves the field's
// value alone.
void WriteColorField(const VDBTableRef& table, uint16_t index, int32_t type, int32_t mode,
                     CDataContainer& container, int32_t ordinal, const std::string& profile)
{
    const int32_t space = ColorTypeSpaceIndex(type);
    const int32_t depth = ColorFieldTypeBitDepth(type);
    float values[4] = {};
    if (!ContainerColorOfFieldType(type, container, ordinal, values, profile.c_str())) {
        std::vector<float> table32(kFloatTableCount);
        if (!ContainerGradientOfFieldType(GradientTypeCode(space, depth), container, ordinal, table32.data(),
                                          profile.c_str()))
            return;
        std::copy_n(table32.data(), 4, values);
    }
    // The packed size follows the depth: four bytes for 8-bit fields, eight for 16-bit, and the
    // sixteen bytes of the four floats for other depths.
    if (depth == 8) {
        uint8_t bytes[4] = {};
        ColorFloatToBytes(values, bytes, static_cast<int16_t>(space));
        VDBWriteFieldValue(table, index, mode, type, bytes, sizeof bytes);
    } else if (depth == 16) {
        unsigned char words[8] = {};
        Color16Entry(type, values, words);
        VDBWriteFieldValue(table, index, mode, type, words, sizeof words);
    } else {
        VDBWriteFieldValue(table, index, mode, type, values, sizeof values);
    }
}

void WriteGradientField(const VDBTableRef& table, uint16_t index, int32_t type, int32_t mode,
                        CDataContainer& container, int32_t ordinal, const std::string& profile)
{
    const int32_t space = GradientTypeSpaceIndex(type);
    const int32_t model = ModelSpaceOf(space);
    std::vector<float> values(kFloatTableCount);
    // The space is tested before the lookup, because the NGradient built below from the float
    // table needs a real colour model.
    if (model == kSpaceNone ||
        !ContainerGradientOfFieldType(type, container, ordinal, values.data(), profile.c_str()))
        return;
    NGradient gradient(256, model, values.data(), 0);
    VDBWriteGradient(table, index, mode, gradient);
}

int16_t PutRecordStream(const VDBTableRef& table, CDataContainer& container)
{
    const int32_t size = VDBRecordStreamSize(table.get(), nullptr);
    std::vector<unsigned char> stream;
    try {
        // A negative size cast to size_t would become enormous and make resize throw length_error,
        // which the handler below does not catch. Taking at least four avoids that, while the
        // writer still receives the size as reported and can refuse it.
        stream.resize(static_cast<size_t>(std::max(size, 4)));
    } catch (const std::bad_alloc&) {
        return -108;
    }
    // Any non-zero result ends the function before AddRecord, so a stream the writer rejected does
    // not reach the container.
    if (const int16_t result = VDBWriteRecordToStream(table.get(), stream.data(), size, nullptr))
        return result;
    return container.AddRecord(Tag("fvBO"), 0, kEmptyName, stream.data(), static_cast<uint32_t>(size));
}

} // namespace

namespace libcontainer {

// Asks the container for the item's size, then fetches exactly that many bytes. An item of zero
// bytes is returned as an empty vector, which differs from the nullopt of a missing one.
std::optional<std::vector<uint8_t>> Item(CDataContainer& container, uint32_t tag, int32_t ordinal,
                                         size_t exact)
{
    unsigned char name[256] = {};
    int32_t size = 0;
    if (container.GetRecordInfo(tag, 0, ordinal, name, &size) != 0 || size < 0)
        return std::nullopt;
    if (exact != 0 && static_cast<size_t>(size) != exact)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    // The length is passed in as the buffer's size and read back as the amount delivered. A short
    // delivery counts as missing, so callers do not see a partly filled buffer.
    if (container.GetRecordData(tag, 0, ordinal, bytes.data(), &length) != 0 || length != bytes.size())
        return std::nullopt;
    return bytes;
}

// Looks at the item's entry without reading its data. ContainerToLibraryRecord uses this to tell a
// stream that is absent from one that is present but cannot be read.
bool HasItem(CDataContainer& container, uint32_t tag, int32_t ordinal)
{
    unsigned char name[256] = {};
    int32_t size = 0;
    return container.GetRecordInfo(tag, 0, ordinal, name, &size) == 0;
}

std::string ProfileNameItem(CDataContainer& container)
{
    const auto bytes = Item(container, Tag("fvPf"));
    return bytes ? TextOfItem(*bytes, kProfileItemSize) : std::string();
}

namespace {
// Keeps the low 16 bits, low byte first: 300 is 0x012C and becomes 0x2C, 0x01.
void PutLittle16(std::vector<uint8_t>& out, int32_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
} // namespace

// Copies member by member instead of the whole struct, so padding and the host's byte order for
// the count stay out of the item. InkLevelsFromItem reads the same order back, and the two must
// change together.
std::vector<uint8_t> InkLevelItemBytes(const TInkLevelBlock& levels)
{
    std::vector<uint8_t> out;
    out.reserve(kInkLevelItemSize);
    PutLittle16(out, levels.count);
    out.insert(out.end(), levels.ids, levels.ids + sizeof levels.ids);
    out.insert(out.end(), levels.levels, levels.levels + sizeof levels.levels);
    return out;
}

std::vector<uint8_t> InkTableItemBytes(const InkSchemeTable& table)
{
    std::vector<uint8_t> out;
    out.reserve(kInkTableItemSize);
    PutLittle16(out, table.count);
    PutLittle16(out, table.kind);
    out.insert(out.end(), table.ids, table.ids + sizeof table.ids);
    const auto* shortNames = reinterpret_cast<const uint8_t*>(table.shortNames);
    out.insert(out.end(), shortNames, shortNames + sizeof table.shortNames);
    const auto* longNames = reinterpret_cast<const uint8_t*>(table.longNames);
    out.insert(out.end(), longNames, longNames + sizeof table.longNames);
    const auto* colors = reinterpret_cast<const uint8_t*>(table.colors);
    out.insert(out.end(), colors, colors + sizeof table.colors);
    out.insert(out.end(), table.positions, table.positions + sizeof table.positions);
    return out;
}

bool InkLevelsFromItem(const std::vector<uint8_t>& bytes, TInkLevelBlock& levels)
{
    if (bytes.size() != kInkLevelItemSize)
        return false;
    // The reverse of PutLittle16: bytes 5 and 1 give 5 + 256 = 261. The ids start right after
    // these two bytes and the levels at offset 34, and the size test above makes sure both blocks
    // are there.
    levels.count = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    std::memcpy(levels.ids, bytes.data() + 2, sizeof levels.ids);
    std::memcpy(levels.levels, bytes.data() + 34, sizeof levels.levels);
    return true;
}

} // namespace libcontainer

int16_t PutContainerColorReference(CDataContainer& container, const NColor& colour)
{
    // The empty owner and token are filled in by PutReference. The colour is copied here, so later
    // changes to the caller's object do not reach the reader.
    return PutReference(container, Tag("cPTR"),
                        {nullptr, 0, std::make_shared<const NColor>(colour), nullptr});
}

int16_t PutContainerGradientReference(CDataContainer& container, const NGradient& gradient)
{
    return PutReference(container, Tag("gPTR"),
                        {nullptr, 0, nullptr, std::make_shared<const NGradient>(gradient, nullptr)});
}

bool TakeContainerColorReference(CDataContainer& container, int32_t ordinal, NColor& out)
{
    const auto reference = FindReference(container, Tag("cPTR"), ordinal);
    if (!reference || !reference->colour)
        return false;
    // Assigned after the lookup has succeeded, so on false the caller's colour is unchanged and
    // the XML form can be tried next.
    out = *reference->colour;
    return true;
}

bool TakeContainerGradientReference(CDataContainer& container, int32_t ordinal, NGradient& out)
{
    const auto reference = FindReference(container, Tag("gPTR"), ordinal);
    if (!reference || !reference->gradient)
        return false;
    // Builds a separate gradient instead of sharing the kept one, which is const and may be read
    // again through the same token.
    out = NGradient(*reference->gradient, nullptr);
    return true;
}

NColor ColorFromStorageFloats(int32_t spaceIndex, const float values[4], const std::string& profile)
{
    const int32_t model = ModelSpaceOf(spaceIndex);
    // Callers recognise a refusal by a colour whose space is kSpaceNone, so that has to be tested
    // before the result is used.
    if (model == kSpaceNone || model == kSpaceHSB)
        return NColor();
    NColor colour(model, LibraryComponentCount(spaceIndex));
    colour.SetValues(colour.GetCount(), values);
    // Brings stored CMYK back to the usual scale, so a stored 0.8 becomes 0.2. It has to follow
    // SetValues, which supplies the values to invert.
    if (model == kSpaceCMYK)
        colour.Invert();
    if (!profile.empty())
        colour.SetProfileByName(NString(profile, NString::kEncodingUTF8));
    return colour;
}

bool FloatTableOfGradient(NGradient& gradient, float* out)
{
    // Clears all 1144 floats (4576 / 4) first, so that entries the gradient does not write are
    // zero and not left over from an earlier use of the buffer.
    std::fill_n(out, kFloatTableCount, 0.0f);
    return gradient.GetTableFloatCMYKInverted(out) == 0;
}

bool ContainerFloatColor(CDataContainer& container, int32_t ordinal, int32_t spaceIndex,
                         const std::string& profile, float out[4])
{
    // The index goes straight into the seven-element tag array below, so this range test must come
    // first.
    if (spaceIndex < 0 || spaceIndex > 6)
        return false;
    int32_t found = spaceIndex;
    auto bytes = Item(container, kFloatTags[size_t(spaceIndex)], ordinal, kFloatColorSize);
    // Runs when the requested tag is missing and stops at the first tag found in index order. A
    // request for CMYK (2) with RGB and Lab items present takes RGB and sets found to 0, which
    // then becomes the source space of the conversion.
    for (int32_t s = 0; !bytes && s < 7; ++s)
        if ((bytes = Item(container, kFloatTags[size_t(s)], ordinal, kFloatColorSize)))
            found = s;
    if (!bytes)
        return false;
    // The conversion works on a local copy, so out keeps its old contents when it fails.
    float values[4];
    std::memcpy(values, bytes->data(), sizeof values);
    if (!ConvertFloats(values, found, libcontainer::ProfileNameItem(container), spaceIndex, profile))
        return false;
    std::copy_n(values, 4, out);
    return true;
}

bool ContainerFloatTable(CDataContainer& container, int32_t ordinal, int32_t spaceIndex,
                         const std::string& profile, float* out)
{
    if (spaceIndex < 0 || spaceIndex > 6)
        return false;
    int32_t found = spaceIndex;
    auto bytes = Item(container, kTableTags[size_t(spaceIndex)], ordinal, kFloatTableSize);
    for (int32_t s = 0; !bytes && s < 7; ++s)
        if ((bytes = Item(container, kTableTags[size_t(s)], ordinal, kFloatTableSize)))
            found = s;
    if (!bytes)
        return false;
    std::vector<float> values(kFloatTableCount);
    std::memcpy(values.data(), bytes->data(), kFloatTableSize);
    const std::string sender = libcontainer::ProfileNameItem(container);
    // The 256 colours of four floats take 4096 bytes, and one marker byte per level follows them.
    const uint8_t* mask = bytes->data() + 256 * 4 * sizeof(float);
    for (size_t level = 0; level < 256; ++level)
        if (mask[level] == 0xFF &&
            !ConvertFloats(values.data() + 4 * level, found, sender, spaceIndex, profile))
            return false;
    std::copy(values.begin(), values.end(), out);
    return true;
}

bool ReadContainerColorXML(int32_t type, CDataContainer& container, int32_t ordinal, NColor& out)
{
    if (TakeContainerColorReference(container, ordinal, out))
        return true;
    NXML parsed;
    if (!ParseXMLItem(container, Tag("cXML"), ordinal, parsed))
        return false;
    // Built in a local object and checked before the assignment, so XML that parses but yields no
    // usable colour does not overwrite the caller's value.
    NColor colour(parsed, nullptr, nullptr, DepthOrDefault(type));
    if (colour.GetSpace() == kSpaceNone || colour.GetCount() == 0)
        return false;
    out = colour;
    return true;
}

bool ReadContainerGradientXML(int32_t type, CDataContainer& container, int32_t ordinal, NGradient& out)
{
    if (TakeContainerGradientReference(container, ordinal, out))
        return true;
    NXML parsed;
    if (!ParseXMLItem(container, Tag("gXML"), ordinal, parsed))
        return false;
    const int32_t model = ModelSpaceOf(VDBFieldSpaceIndex(type));
    // The gradient constructor needs a real space, so RGB is used when the type has none.
    NGradient gradient(parsed, nullptr, nullptr, model == kSpaceNone ? kSpaceRGB : model, nullptr);
    // XML that gives no stops counts as a missing gradient, and out keeps its value.
    if (gradient.GetStops().empty())
        return false;
    out = gradient;
    return true;
}

// The public entry to ColorOf: nested starts as false, so the gradient fallback is open. A null
// name becomes an empty string here, since a std::string must not be built from a null pointer.
bool ContainerColorOfFieldType(int32_t type, CDataContainer& container, int32_t ordinal, float out[4],
                               const char* profileName)
{
    return ColorOf(type, container, ordinal, out, profileName != nullptr ? profileName : "", false);
}

bool ContainerGradientOfFieldType(int32_t type, CDataContainer& container, int32_t ordinal, float* out,
                                  const char* profileName)
{
    return GradientOf(type, container, ordinal, out, profileName != nullptr ? profileName : "", false);
}

int16_t PutColorXML(CDataContainer& container, const unsigned char* name, const NColor& colour)
{
    std::string text = XMLText(colour.ToXML());
    // The terminator is part of the item, and the size passed below counts it. TextOfItem stops at
    // it when the item is read back.
    text.push_back('\0');
    return container.AddRecord(Tag("cXML"), 0, name, text.data(), static_cast<uint32_t>(text.size()));
}

int16_t PutGradientXML(CDataContainer& container, const unsigned char* name, const NGradient& gradient)
{
    std::string text = XMLText(gradient.GetXML());
    text.push_back('\0');
    return container.AddRecord(Tag("gXML"), 0, name, text.data(), static_cast<uint32_t>(text.size()));
}

NInkScheme* LibraryInkScheme(const VDBTableRef& table, std::string* name)
{
    // Room for 64 characters and the NUL.
    char rip[65] = {};
    if (!VDBGetLibraryRipSettingsName(table, rip, sizeof rip) || rip[0] == 0)
        return nullptr;
    // Set before the folder lookup, so a caller can get a name together with a null scheme when
    // the folder does not know that scheme.
    if (name != nullptr)
        *name = rip;
    return NInkSchemeFolder::FindGlobal(NString(std::string(rip), NString::kEncodingUTF8));
}

bool InkLevelsOfField(const VDBTableRef& table, uint16_t index, const NInkScheme& scheme,
                      TInkLevelBlock& levels)
{
    unsigned char text[257] = {};
    if (VDBReadField(table, index, text, 256) != 1 || text[0] == 0)
        return false;
    // The field is length-prefixed: the first byte is the count and the text starts after it, so
    // 3, a, b, c gives abc.
    const std::string plain(reinterpret_cast<const char*>(text) + 1, std::min<size_t>(text[0], 255));
    InkSchemeTable inks{};
    scheme.GetInkTable(inks);
    // Reset before parsing, so that levels left in the caller's block from an earlier field do not
    // mix with the ones in this text.
    levels = TInkLevelBlock{};
    ReadInkLevelText(levels, inks, plain.c_str(), '|');
    return true;
}

bool StoreInkLevelsFromContainer(const VDBTableRef& table, uint16_t index, int32_t mode,
                                 CDataContainer& container, const NInkScheme& scheme, MixedInkColor& mixed)
{
    TInkLevelBlock levels{};
    const auto bytes = Item(container, Tag("fIkL"), 1, libcontainer::kInkLevelItemSize);
    if (!bytes || !libcontainer::InkLevelsFromItem(*bytes, levels))
        return false;
    InkSchemeTable inks{};
    // The ink table supplies the names that turn ink ids into text; InkLevelsOfField uses the same
    // table and separator to read the text back.
    scheme.GetInkTable(inks);
    std::string text = FormatInkLevelText(levels, inks, '|');
    // The field holds a length-prefixed text of at most 255 bytes: a longer one is stored
    // empty rather than cut into levels that were never given.
    if (text.size() > 255)
        text.clear();
    // The whole zeroed buffer is written, so the bytes after the text are zero. The length fits
    // its single byte because of the limit applied above.
    unsigned char value[256] = {};
    value[0] = static_cast<unsigned char>(text.size());
    std::memcpy(value + 1, text.data(), text.size());
    VDBWriteField(table, index, mode, value, sizeof value);
    // The result is ignored: the levels are stored even when the scheme gives no colour for them,
    // and mixed then stays as it was.
    MixSchemeInkLevels(scheme, levels, mixed);
    return true;
}

bool MixSchemeInkLevels(const NInkScheme& scheme, const TInkLevelBlock& levels, MixedInkColor& mixed)
{
    NColor colour;
    const NInkLevels inkLevels(levels);
    scheme.MixInkLevels(colour, &inkLevels, 0);
    const int32_t space = SpaceToColorMode(colour.GetSpace());
    // Returns before mixed is changed, so a colour mixed earlier for another ink field remains.
    // When several fields succeed, the last one wins.
    if (space < 0)
        return false;
    mixed.mixed = true;
    mixed.spaceIndex = space;
    for (uint32_t i = 0; i < 4; ++i)
        mixed.bytes[i] = i < colour.GetCount() ? colour.GetByte(i) : 0;
    NString profile;
    scheme.GetProfile().GetProfileName(profile);
    mixed.profile = profile.GetUtf8();
    return true;
}

void StoreMixedInkColor(const VDBTableRef& table, int32_t mode, const MixedInkColor& mixed)
{
    if (mixed.mixed)
        VDBStoreColorAndGradient(table, mode, mixed.bytes, mixed.spaceIndex,
                                 mixed.profile.empty() ? nullptr : mixed.profile.c_str());
}

int16_t LibraryRecordToContainer(const VDBTableRef& table, fbl::REC_ID record, CDataContainer& container)
{
    try {
        // Moving to the record must come first, because the field reads below work on the table's
        // current record.
        if (!table || !table->put_RecID(record))
            return 0;
        const std::string profile = LibraryProfileName(table);
        NInkScheme* scheme = LibraryInkScheme(table, nullptr);
        char name[libcontainer::kProfileItemSize] = {};
        // Copies at most 255 bytes into a zeroed 256-byte buffer, so the item ends in NUL even
        // when the profile name is longer.
        std::memcpy(name, profile.data(), std::min(profile.size(), sizeof name - 1));
        if (const int16_t result = container.AddRecord(Tag("fvPf"), 0, kEmptyName, name, sizeof name))
            return result;
        const uint16_t count = table->get_FieldCount();
        // Field indexes start at 1 and include the last one.
        for (uint16_t index = 1; index <= count; ++index) {
            if (VDBIsSystemField(table, index))
                continue;
            const int32_t type = VDBGetFieldType(table, index);
            unsigned char base[256] = {};
            VDBGetFieldBaseName(table, index, base);
            int16_t result = 0;
            if (ColorTypeSpaceIndex(type) >= 0) {
                NColor colour;
                if (!VDBReadColor(table, index, colour))
                    continue;
                // Zero means success, so the gradient is added once the colour has been. The first
                // error is carried to the check after the branches and ends the export.
                if (!(result = PutColorXML(container, base, colour)))
                    result = PutGradientXML(container, base, NGradient(256, colour, false, nullptr));
            } else if (GradientTypeSpaceIndex(type) >= 0) {
                NGradient gradient;
                if (!VDBReadGradient(table, index, gradient))
                    continue;
                if (!(result = PutGradientXML(container, base, gradient)))
                    result = PutColorXML(container, base, gradient.GetColorAt(0));
            } else if (type == kFieldTypeInkLevels && scheme != nullptr) {
                TInkLevelBlock levels{};
                if (!InkLevelsOfField(table, index, *scheme, levels))
                    continue;
                const std::vector<uint8_t> bytes = libcontainer::InkLevelItemBytes(levels);
                result = container.AddRecord(Tag("fIkL"), 0, base, bytes.data(),
                                             static_cast<uint32_t>(bytes.size()));
            }
            if (result != 0)
                return result;
        }
        return PutRecordStream(table, container);
    } catch (const fbl::xException&) {
        // Database exceptions become an error code here, so callers have one result to check.
        // Items added before the exception stay in the container.
        return -3108;
    }
}

// Adds the same stream that ends LibraryRecordToContainer, without the profile, XML and ink items,
// for a receiver that reads the record as a whole.
int16_t LibraryRecordBlobToContainer(const VDBTableRef& table, fbl::REC_ID record, CDataContainer& container,
                                     int32_t)
{
    try {
        if (!table || !table->put_RecID(record))
            return 0;
        return PutRecordStream(table, container);
    } catch (const fbl::xException&) {
        return -3108;
    }
}

int16_t ContainerToLibraryRecord(const VDBTableRef& table, fbl::REC_ID record, CDataContainer& container,
                                 int32_t ordinal, int32_t mode, const VDBFieldList* fields)
{
    try {
        // A record id of 0 skips the move, and the fields are then written into the record buffer
        // as it stands.
        if (!table || (record != 0 && !table->put_RecID(record)))
            return 0;
        // Commits the record when an id was given. With id 0 it does nothing, which leaves saving
        // the buffer to the caller.
        const auto store = [&] {
            if (record != 0)
                table->UpdateRecord();
        };
        // The presence of the stream decides the route: if it is there but cannot be read, the
        // call fails and does not fall back to the single-colour items.
        if (libcontainer::HasItem(container, Tag("fvBO"), ordinal)) {
            const auto stream = Item(container, Tag("fvBO"), ordinal);
            if (!stream)
                return CDataContainer::kNotFound;
            // The stream functions take a signed 32-bit size, so a larger item is capped at
            // INT32_MAX and does not wrap to a negative number.
            const auto size = static_cast<int32_t>(std::min<size_t>(stream->size(), INT32_MAX));
            // The whole stream is checked before the first field is written, so a malformed one is
            // refused with the record still unchanged.
            if (const int16_t broken = VDBCheckRecordStream(stream->data(), size))
                return broken;
            const int16_t result = VDBReadRecordFromStream(table.get(), stream->data(), size, mode, fields);
            store();
            return result;
        }
        std::string ripName;
        NInkScheme* scheme = LibraryInkScheme(table, &ripName);
        const std::string profile = libcontainer::ProfileNameItem(container);
        MixedInkColor mixed;
        const uint16_t count = table->get_FieldCount();
        for (uint16_t index = 1; index <= count; ++index) {
            if (VDBIsSystemField(table, index))
                continue;
            const int32_t type = VDBGetFieldType(table, index);
            if (ColorTypeSpaceIndex(type) >= 0)
                WriteColorField(table, index, type, mode, container, ordinal, profile);
            else if (GradientTypeSpaceIndex(type) >= 0)
                WriteGradientField(table, index, type, mode, container, ordinal, profile);
            else if (type == kFieldTypeInkLevels && scheme != nullptr &&
                     StoreInkLevelsFromContainer(table, index, mode, container, *scheme, mixed))
                store();
        }
        // Must follow the loop: the preview goes into "Color" and "Gradient", which the loop may
        // also fill, and in the other order those writes would replace the mixed colour.
        StoreMixedInkColor(table, mode, mixed);
        store();
        return 0;
    } catch (const fbl::xException&) {
        return -3108;
    }
}
