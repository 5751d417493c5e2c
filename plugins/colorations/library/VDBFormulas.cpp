/*
 * Evaluates colour-library records one at a time against a colour field: it finds the least
 * distance to a reference colour, selects the records at that distance, writes sort keys, and
 * converts values to another colour space. Each formula has a ColorValueReader that brings the
 * stored value into the buffer form, from which ColourFromEntry makes an NColor. Colour transforms
 * are kept in the formula so that later records reuse them. A nearest-colour search needs two runs
 * in a fixed order, because the selection compares for equality with the minimum the first run
 * found. VDBFindNearestColors does both runs over a table, and the factories pick a formula class
 * by bit depth.
 */
#include "plugins/colorations/library/VDBFormulas.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/ColorArithmetic.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/HueArithmetic.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

int32_t ModelSpace(int32_t spaceIndex)
{
    return LibraryModelSpace(spaceIndex);
}

uint32_t ComponentCount(int32_t spaceIndex)
{
    return LibraryComponentCount(spaceIndex);
}

// The reference is tested before it is dereferenced, so a missing field counts as a form that does
// not fit.
bool StoredFormFits(const VDBFieldRef& field, int32_t type)
{
    return field && VDBColorStoredFormFits(*field, type);
}

// A null text becomes an empty string, which LoadNamed later takes as "no profile".
std::string WithoutMark(const char* text)
{
    std::string value = text ? text : "";
    // Searching backwards from position 0 can match at the start only, so this is a prefix test;
    // the same three bytes further on in the name stay.
    if (value.rfind("\xEF\xBB\xBF", 0) == 0)
        value.erase(0, 3);
    return value;
}

// Keeps at most 255 bytes of the name, so the terminating NUL has room in the 256-byte array.
void CopyName(char (&out)[256], const char* text)
{
    const std::string name = WithoutMark(text);
    const size_t n = std::min<size_t>(name.size(), 255);
    std::memcpy(out, name.data(), n);
    out[n] = 0;
}

ProfileHandle LoadNamed(const char* name)
{
    return name != nullptr && name[0] != 0 ? jovCMM_LoadProfileFromName(name, 0) : nullptr;
}

// A colour of a library space from one stored entry (four channels at the depth, CMYK
// inverted as libraries keep it, 16-bit Lab on the host's scale), with the profile when
// it is of that space. HSB has no space of the colour model: its values become RGB by
// the hexcone formula.
void ColourFromEntry(NColor& colour, int32_t spaceIndex, int32_t depth, const unsigned char* entry,
                     ProfileHandle profile)
{
    // For index 1 these two values go unused: the HSB branch below sets RGB with three components
    // itself.
    int32_t space = ModelSpace(spaceIndex);
    uint32_t count = ComponentCount(spaceIndex);
    if (spaceIndex == 1) {
        uint8_t rgb[3] = {};
        if (depth == 8) {
            // The entry's bytes are hue, saturation and brightness in that order; the fourth
            // channel is not read.
            HSVByteToRGB(entry[0], entry[1], entry[2], rgb[0], rgb[1], rgb[2]);
        } else {
            float c[4] = {};
            if (depth == 16) {
                uint16_t words[4];
                std::memcpy(words, entry, 8);
                // The words are copied out first because the entry is a plain byte pointer with no
                // promise of 16-bit alignment. They become floats so that 16-bit and 32-bit HSB
                // share the conversion below.
                Color16ToComponents(words, c, 1);
            } else {
                std::memcpy(c, entry, 16);
            }
            HSVFloatToRGB(c[0], c[1], c[2], rgb);
        }
        // The result is 8-bit RGB whatever the entry's depth, and the given profile is not
        // attached to it. Callers must therefore expect RGB from an HSB field, as
        // PrepareLabTransform does.
        colour.Init(kSpaceRGB, 3, nullptr);
        colour.SetBytes(3, rgb);
        return;
    }
    // A profile of another space would misdescribe the channels, so it is dropped and the colour
    // is set up without one.
    const bool useProfile = profile != nullptr && SpaceOfProfile(profile) == space;
    colour.Init(space, count, useProfile ? profile : nullptr);
    SetColorFromStoredEntry(colour, depth, entry);
}

} // namespace

// Packs the three bytes so that comparing keys as unsigned numbers compares the leading component
// first, then the second, then the third. The shifts of 24, 12 and 0 keep them from overlapping.
// With h=10, s=20, b=30, mode 2 gives 0x0A01401E, hue first. Modes 1 and 3 invert the bits, so
// ascending keys run from high to low: mode 1 gives ~0x1E01400A = 0xE1FEBFF5. Another mode returns
// the key passed in.
uint32_t HSBSortKey(int32_t mode, uint8_t h, uint8_t s, uint8_t b, uint32_t key)
{
    const uint32_t H = h, S = s, B = b;
    switch (mode) {
    case 1:
        return ~(B << 24 | S << 12 | H);
    case 2:
        return H << 24 | S << 12 | B;
    case 3:
        return ~(S << 24 | B << 12 | H);
    case 4:
        return B << 24 | S << 12 | H;
    default:
        return key;
    }
}

// ---- reading values --------------------------------------------------------------------

ColorValueReader::ColorValueReader(uint8_t fieldType, const VDBFieldRef& field)
    : m_type(fieldType), m_field(field), m_depth(ColorFieldTypeBitDepth(fieldType)),
      m_gradient(GradientTypeSpaceIndex(fieldType) >= 0), m_entrySize(m_depth == 8    ? 4
                                                                      : m_depth == 16 ? 8
                                                                                      : 16),
      m_size(StoredFormFits(field, fieldType)
                 ? static_cast<uint32_t>(m_gradient ? GradientValueSize(fieldType) : m_entrySize)
                 : 0)
{
    // The initialisers above depend on one another: m_entrySize reads m_depth, and m_size reads
    // m_gradient and m_entrySize. C++ runs them in the order of declaration in the class, so the
    // class must declare the ones read first.
    std::memset(m_bytes, 0, sizeof m_bytes);
}

// Fills m_bytes with one record's value, replacing the previous one, so entries taken from the
// reader belong to the latest successful call. The value pointer is used for single colours and
// for 16-bit and 32-bit gradients; an 8-bit gradient is fetched from m_field and ignores it.
bool ColorValueReader::Read(const unsigned char* value)
{
    // The size is 0 when the field is missing or stored in a form its code does not allow.
    // Refusing here keeps the copies below from taking a wrong number of bytes.
    if (m_size == 0)
        return false;
    if (!m_gradient) {
        if (value == nullptr)
            return false;
        // Single colours of 8 and 16 bits are host-order integers in the kit, so their bytes must
        // be rearranged before channels can be picked out by position.
        VDBColorBufferFromKit(m_depth, value, m_bytes);
        return true;
    }
    if (m_depth != 8) {
        if (value == nullptr)
            return false;
        std::memcpy(m_bytes, value, m_size);
        return true;
    }
    // 8-bit gradients are BLOBs, read through the field, and only at their own size.
    const auto blob = fbl::QueryInterface<fbl::I_FldBlob>(m_field);
    if (!blob || blob->get_DataSize() != m_size)
        return false;
    // A short read counts as a failure, although m_bytes may by then hold part of the new value.
    return blob->ReadData(m_bytes, m_size) == m_size;
}

// ---- distance formulas -----------------------------------------------------------------

ColorDistanceFormulaBase::ColorDistanceFormulaBase(uint8_t fieldType, const char* profileName,
                                                   const NColor& reference, int32_t method,
                                                   const VDBFieldRef& field, int32_t, uint16_t entryCount,
                                                   const uint8_t* entryTable, double distance)
    : m_fieldType(fieldType), m_field(field), m_spaceIndex(std::max(0, VDBFieldSpaceIndex(fieldType))),
      m_profile(LoadNamed(WithoutMark(profileName).c_str())), m_method(method), m_reference(reference),
      m_distance(distance),
      m_entryCount(entryTable == nullptr || entryCount == 0 ? 256 : std::min<uint16_t>(entryCount, 256)),
      m_reader(fieldType, field)
{
    // The caller's table holds the entry count's entries and no more.
    const bool given = entryTable != nullptr && entryCount != 0;
    // Without a usable table the entries are 0 to 255 in order, the whole gradient. With a table
    // {0, 128, 255} and a count of 3, ForEachDifference looks at those three levels; the positions
    // from 3 on get their own index and are not visited.
    for (uint32_t i = 0; i < 256; ++i)
        m_entryTable[i] = given && i < m_entryCount ? entryTable[i] : static_cast<uint8_t>(i);
    // The reference is compared in Lab with every record: convert it once.
    if (m_reference.GetSpace() != kSpaceLab)
        m_reference.ConvertToSpace(kSpaceLab);
}

// Repeats the constructor's conversion, since Difference hands m_reference to the distance
// function as Lab without checking. The distance held so far is not reset, so a minimum found for
// the old reference stays in force.
void ColorDistanceFormulaBase::SetReference(const NColor& reference)
{
    m_reference = reference;
    if (m_reference.GetSpace() != kSpaceLab)
        m_reference.ConvertToSpace(kSpaceLab);
}

ColorDistanceFormulaBase::~ColorDistanceFormulaBase()
{
    colorcmm::CloseTransform(&m_toLab, nullptr);
}

// Runs once, from the first Difference call. A Lab field leaves m_toLab unset, which is harmless
// because Difference does not convert a colour that is already Lab.
void ColorDistanceFormulaBase::PrepareLabTransform()
{
    // Set before the work, so a transform that could not be made is not tried again for each
    // record; Difference then converts through the colour itself.
    m_prepared = true;
    // HSB entries reach Difference as RGB, so the transform must start from RGB for them.
    m_modelSpace = m_spaceIndex == 1 ? kSpaceRGB : ModelSpace(m_spaceIndex);
    if (m_modelSpace == kSpaceLab)
        return;
    // One transform into Lab for the whole run: the formula's profile when it is of the
    // field's space, else the working profile of the space, else the plain formulas.
    const bool own = m_profile.Get() != nullptr && SpaceOfProfile(m_profile.Get()) == m_modelSpace;
    // The formula's own profile is retained before source takes it, because m_profile goes on
    // holding the same handle after source is gone.
    colorcmm::OwnedProfile source(own ? colorcmm::RetainProfile(m_profile.Get())
                                      : colorcmm::GetWorkingProfile(SpaceToProfileClass(m_modelSpace)));
    const colorcmm::OwnedProfile lab(colorcmm::LoadStandardProfile(0));
    if (source && lab) {
        int intent = 0, flags = 0;
        colorcmm::DefaultColorSettings(source.Get(), lab.Get(), &intent, &flags);
        const ProfileHandle chain[2] = {source.Get(), lab.Get()};
        m_toLab = colorcmm::CreateProfileColorTrans(chain, &intent, 2, flags, 0);
    } else {
        // Used when either the source or the Lab profile could not be had, so that the run still
        // has a transform.
        m_toLab = colorcmm::CreateDirectColorTrans(nullptr);
    }
}

// Turns one entry in buffer form into its distance from the reference. The result is what
// DeltaESquared returns, so distances passed into or read from these formulas are on that same
// scale.
double ColorDistanceFormulaBase::Difference(const unsigned char* entry)
{
    if (!m_prepared)
        PrepareLabTransform();
    NColor colour;
    ColourFromEntry(colour, m_spaceIndex, m_reader.Depth(), entry, m_profile.Get());
    if (colour.GetSpace() != kSpaceLab) {
        float in[NColor::kMaxComponents] = {}, out[NColor::kMaxComponents] = {};
        colour.GetFloatValues(colour.GetCount(), in);
        // ConvertColors reports success with 0. The floats are converted outside the colour, which
        // is set up again as Lab only after success, so the fallback below still has the original
        // colour to work on.
        if (m_toLab != nullptr &&
            colorcmm::ConvertColors(m_toLab, in, FormatOfSpace(colour.GetSpace(), 32), out,
                                    FormatOfSpace(kSpaceLab, 32), 1, nullptr) == 0) {
            colour.Init(kSpaceLab, 3, nullptr);
            colour.SetValues(3, out);
        } else {
            colour.ConvertToSpace(kSpaceLab);
        }
    }
    const float difference = NColor::DeltaESquared(m_reference, colour, m_method);
    // Widening a float to double is exact, which lets the selection formula find the minimum again
    // by plain equality.
    return static_cast<double>(difference);
}

// Calls visit with the distance of a single colour, or with those of the gradient entries listed
// in m_entryTable. A visitor that returns true ends the gradient walk; for a single colour its
// answer is ignored. False means that the value could not be read and that visit was not called.
template <class Visit>
bool ColorDistanceFormulaBase::ForEachDifference(const unsigned char* value, Visit visit)
{
    if (!m_reader.Read(value))
        return false;
    if (!m_reader.IsGradient()) {
        visit(Difference(m_reader.Entry(0)));
        return true;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i)
        if (visit(Difference(m_reader.Entry(m_entryTable[i]))))
            break;
    return true;
}

// Lowers m_distance across records: starting at 100, distances of 40, 25 and 30 leave 25. A null
// or unreadable value leaves it as it was.
bool CVDFCalcMinColorDistance::Evaluate(fbl::REC_ID, const unsigned char* value, bool isNull)
{
    if (isNull)
        return false;
    ForEachDifference(value, [this](double d) {
        if (d < m_distance)
            m_distance = d;
        // Answering false keeps the walk going, since a later gradient entry may be nearer still.
        return false;
    });
    return true;
}

// The distance becomes the base's m_distance, which here is a fixed target and not a running
// minimum. An empty mark field makes the formula collect record ids instead of writing marks.
CVDFSelEqualColorDistance::CVDFSelEqualColorDistance(uint8_t fieldType, const char* profileName,
                                                     const NColor& reference, int32_t method, double distance,
                                                     const VDBFieldRef& field, const VDBFieldRef& markField,
                                                     int32_t depth, uint16_t entryCount,
                                                     const uint8_t* entryTable)
    : ColorDistanceFormulaBase(fieldType, profileName, reference, method, field, depth, entryCount,
                               entryTable, distance),
      m_markField(markField)
{
}

bool CVDFSelEqualColorDistance::Evaluate(fbl::REC_ID id, const unsigned char* value, bool isNull)
{
    if (isNull)
        return false;
    bool match = false;
    // The assignment's result is also the stop signal. The walk has to end at the first hit, or
    // the next gradient entry would overwrite match with false. An unreadable value leaves match
    // false.
    ForEachDifference(value, [&](double d) { return match = d == m_distance; });
    if (!m_markField && match)
        m_matches.push_back(id);
    // With a mark field, both outcomes are written, so a mark left by an earlier search is cleared
    // on records that no longer match. Null values returned above and keep their old mark.
    if (m_markField) {
        m_markField->get_Value(fbl::forUpdate)->put_Boolean(match);
        m_markField->get_Table()->UpdateRecord();
    }
    return true;
}

// ---- sort keys -------------------------------------------------------------------------

CVDFSortColors::CVDFSortColors(uint8_t fieldType, const VDBFieldRef& field, uint8_t mode,
                               const VDBFieldRef& keyField)
    : m_fieldType(fieldType), m_field(field), m_mode(mode), m_keyField(keyField), m_reader(fieldType, field)
{
}

// ConvertToSpace receives the address of m_toRGB in Evaluate, so a transform kept there for reuse
// across records has to be closed with the formula.
CVDFSortColors::~CVDFSortColors()
{
    colorcmm::CloseTransform(&m_toRGB, nullptr);
}

// Writes the sort key of one record into the key field. Gradients are refused along with null
// values, since a key describes one colour.
bool CVDFSortColors::Evaluate(fbl::REC_ID, const unsigned char* value, bool isNull)
{
    if (isNull || m_fieldType < kFieldTypeFirstColor || m_fieldType > kFieldTypeLastColor || !m_keyField)
        return false;
    // The present key is what a mode outside 1 to 4 writes back, so such a mode leaves the order
    // as it was.
    const uint32_t current = m_keyField->get_Value(fbl::forRead)->get_ULong();
    uint32_t key = current;
    if (m_mode >= 1 && m_mode <= 4) {
        if (!m_reader.Read(value))
            return false;
        const int32_t spaceIndex = VDBFieldSpaceIndex(m_fieldType);
        const unsigned char* entry = m_reader.Entry(0);
        uint8_t hsb[3] = {};
        if (spaceIndex == 1 && m_reader.Depth() == 8) {
            // An 8-bit HSB entry already has the three bytes the key needs; going through RGB
            // would only add rounding.
            std::memcpy(hsb, entry, 3);
        } else if (spaceIndex == 1) {
            // Wider HSB values are narrowed to bytes within HSB, again without a detour through
            // RGB.
            NColor c(kSpaceHSB, 3);
            if (m_reader.Depth() == 16) {
                uint16_t words[4];
                std::memcpy(words, entry, 8);
                c.SetWords(3, words);
            } else {
                float values[4];
                std::memcpy(values, entry, 16);
                c.SetValues(3, values);
            }
            c.GetBytes(3, hsb);
        } else {
            // Other spaces go through 8-bit RGB to HSB. No profile is given for the entry, so a
            // colour's key does not depend on a profile chosen by the caller.
            NColor colour;
            ColourFromEntry(colour, spaceIndex, m_reader.Depth(), entry, nullptr);
            if (colour.GetSpace() != kSpaceRGB)
                colour.ConvertToSpace(kSpaceRGB, &m_toRGB);
            uint8_t rgb[3] = {};
            colour.GetBytes(3, rgb);
            RGBToHSB(rgb[0], rgb[1], rgb[2], hsb[0], hsb[1], hsb[2]);
        }
        key = HSBSortKey(m_mode, hsb[0], hsb[1], hsb[2], current);
    }
    m_keyField->get_Value(fbl::forUpdate)->put_ULong(key);
    m_keyField->get_Table()->UpdateRecord();
    return true;
}

// ---- conversions -----------------------------------------------------------------------

CVDFConvertColorSpace::CVDFConvertColorSpace(uint8_t sourceType, uint8_t targetType, const VDBFieldRef& field,
                                             int32_t depth, const char* sourceProfile,
                                             const char* targetProfile, int16_t intent, int8_t blackPoint)
    : m_sourceType(sourceType), m_targetType(targetType), m_field(field), m_depth(depth),
      m_sourceSpace(VDBFieldSpaceIndex(sourceType)), m_targetSpace(VDBFieldSpaceIndex(targetType)),
      m_intent(intent), m_blackPoint(blackPoint),
      m_gradientIntent(intent >= 0 && intent <= 4 ? static_cast<uint8_t>(intent) : 255),
      m_gradientBlackPoint(blackPoint == -1 ? GetBlackPointCompensation() : blackPoint != 0),
      m_reader(sourceType, field)
{
    // The names are copied first because the loads below read the copies, already freed of a
    // byte-order mark. Evaluate compares the same copies later.
    CopyName(m_sourceName, sourceProfile);
    CopyName(m_targetName, targetProfile);
    m_source.Reset(LoadNamed(m_sourceName));
    m_target.Reset(LoadNamed(m_targetName));
}

CVDFConvertColorSpace::~CVDFConvertColorSpace()
{
    colorcmm::CloseTransform(&m_transform, nullptr);
}

// Converts one value in place. A single colour is written back to value in the kit's form; a
// gradient is rebuilt from its key levels as a new table.
bool CVDFConvertColorSpace::Evaluate(fbl::REC_ID, unsigned char* value, bool isNull)
{
    if (isNull)
        return false;
    // Same space and same profile names, ignoring case, mean nothing to convert, so the value is
    // left alone without being read. Two empty names count as equal.
    if (m_sourceSpace == m_targetSpace && ::strcasecmp(m_sourceName, m_targetName) == 0)
        return true;
    // Source and target must both have the formula's depth, because the result replaces the old
    // value in its own place. The read comes last, after the cheaper tests have passed.
    if (m_sourceSpace < 0 || m_targetSpace < 0 || ColorFieldTypeBitDepth(m_sourceType) != m_depth ||
        ColorFieldTypeBitDepth(m_targetType) != m_depth || !m_reader.Read(value))
        return false;
    const int32_t target = ModelSpace(m_targetSpace);
    // One colour through the formula's transform, kept for the whole run.
    auto convert = [&](NColor& colour, bool gradient) {
        // A target profile is used only when it is of the target space; otherwise the conversion
        // falls to ConvertToSpace below.
        const bool toProfile = m_target.Get() != nullptr && SpaceOfProfile(m_target.Get()) == target;
        if (toProfile) {
            // Intents 0 to 3 are taken as given. For another value, such as -1, the 0 is a
            // placeholder that DefaultColorSettings may replace, along with the flags.
            int intents[1] = {m_intent >= 0 && m_intent <= 3 ? m_intent : 0};
            int flags = 0;
            if (m_intent < 0 || m_intent > 3)
                colorcmm::DefaultColorSettings(colour.GetProfileHandle(false), m_target.Get(), &intents[0],
                                               &flags);
            // A setting of -1 stands for the user's preference. Gradients use the value taken when
            // the formula was built, so their stops agree with one another; single colours ask for
            // it at each conversion.
            const bool bpc = gradient
                                 ? m_gradientBlackPoint
                                 : (m_blackPoint == -1 ? GetBlackPointCompensation() : m_blackPoint != 0);
            // Bit 0 carries black point compensation and is set or cleared here whatever the
            // defaults chose, while the other flags stay: 5 with compensation off becomes 4.
            flags = bpc ? (flags | 1) : (flags & ~1);
            const ProfileHandle chain[1] = {m_target.Get()};
            colour.ConvertThroughProfiles(chain, intents, 1, flags, 0, &m_transform);
        }
        // Covers a missing or unsuitable target profile, and also a profile conversion that left
        // the colour in another space.
        if (colour.GetSpace() != target)
            colour.ConvertToSpace(target);
    };
    if (!m_reader.IsGradient()) {
        NColor colour;
        ColourFromEntry(colour, m_sourceSpace, m_depth, m_reader.Entry(0), m_source.Get());
        convert(colour, false);
        // Sixteen bytes hold the largest entry, four channels of 32 bits.
        unsigned char entry[16] = {};
        StoredEntryFromColor(colour, m_depth, entry);
        // Undoes the rearrangement made in Read, so the record gets the integer form the kit keeps
        // for 8 and 16 bits.
        VDBColorKitFromBuffer(m_depth, entry, value);
        return true;
    }
    // A gradient: its key levels become stops of a gradient record, which is converted
    // whole and written back as a table of the depth.
    const unsigned char* mask = m_reader.Table() + 1024 * (m_depth / 8);
    // The mask follows 256 entries of four channels, at byte 1024, 2048 or 4096 for 8, 16 or 32
    // bits, and 255 in it marks a key level. With fewer than two key levels, both ends are taken
    // as stops as well: a mask that marks only level 100 gives stops at 0, 100 and 255.
    const bool ends = std::count(mask, mask + 256, uint8_t{255}) < 2;
    // Its stops are converted one by one into a gradient of the target space.
    const bool targetProfile = m_target.Get() != nullptr && SpaceOfProfile(m_target.Get()) == target;
    NGradient gradient = targetProfile ? NGradient(256, m_target.Get(), true, nullptr)
                                       : NGradient(256, target, false, nullptr);
    for (uint32_t level = 0; level < 256; ++level) {
        // Levels between the stops are left out; the gradient record works them out again in the
        // target space.
        if (mask[level] != 255 && !(ends && (level == 0 || level == 255)))
            continue;
        NColor colour;
        ColourFromEntry(colour, m_sourceSpace, m_depth, m_reader.Entry(level), m_source.Get());
        convert(colour, true);
        gradient.SetColorAt(level, colour, 0);
    }
    // Sized for the target type, since the finished table is stored as a value of that type.
    std::vector<unsigned char> table(static_cast<size_t>(GradientValueSize(m_targetType)), 0);
    const int made = m_depth == 8    ? gradient.GetTable8CMYKInverted(table.data())
                     : m_depth == 16 ? gradient.GetTable16CMYKInverted(table.data())
                                     : gradient.GetTableFloatCMYKInverted(table.data());
    // A nonzero result means the table was not made, so the stored gradient is left untouched.
    if (made != 0)
        return false;
    // Mirrors the reader: an 8-bit gradient is written through its BLOB field, the wider ones
    // straight into value, which must have room for the target type's table.
    if (m_depth == 8) {
        if (const auto blob = fbl::QueryInterface<fbl::I_FldBlob>(m_field))
            blob->WriteData(table.data(), table.size());
    } else if (value != nullptr) {
        std::memcpy(value, table.data(), table.size());
    }
    return false;
}

// ---- factories -------------------------------------------------------------------------

std::unique_ptr<CVDFCalcMinColorDistance>
CreateCalcMinColorDistance(uint8_t fieldType, const char* profileName, const NColor& reference,
                           int32_t method, const VDBFieldRef& field, int32_t depth, uint16_t entryCount,
                           const uint8_t* entryTable, double startDistance)
{
    // The depth chooses the class only: ColorDistanceFormulaBase ignores the number, and its
    // reader takes the depth from fieldType, so the caller should pass the depth of that type.
    // Depths other than 8 and 16 get the 32-bit class.
    if (depth == 8)
        return std::make_unique<CVDFCalcMinColorDistance>(fieldType, profileName, reference, method, field,
                                                          depth, entryCount, entryTable, startDistance);
    if (depth == 16)
        return std::make_unique<CVDFCalcMinColorDistance16>(fieldType, profileName, reference, method, field,
                                                            depth, entryCount, entryTable, startDistance);
    return std::make_unique<CVDFCalcMinColorDistance32>(fieldType, profileName, reference, method, field,
                                                        depth, entryCount, entryTable, startDistance);
}

// The distance should come from a minimum formula built with the same field type, profile,
// reference, method and entry table. The selection tests exact equality, so a distance computed
// with other settings may match nothing.
std::unique_ptr<CVDFSelEqualColorDistance>
CreateSelEqualColorDistance(uint8_t fieldType, const char* profileName, const NColor& reference,
                            int32_t method, double distance, const VDBFieldRef& field,
                            const VDBFieldRef& markField, int32_t depth, uint16_t entryCount,
                            const uint8_t* entryTable)
{
    if (depth == 8)
        return std::make_unique<CVDFSelEqualColorDistance>(fieldType, profileName, reference, method,
                                                           distance, field, markField, depth, entryCount,
                                                           entryTable);
    if (depth == 16)
        return std::make_unique<CVDFSelEqualColorDistance16>(fieldType, profileName, reference, method,
                                                             distance, field, markField, depth, entryCount,
                                                             entryTable);
    return std::make_unique<CVDFSelEqualColorDistance32>(fieldType, profileName, reference, method, distance,
                                                         field, markField, depth, entryCount, entryTable);
}

// Returns the ids of the records nearest to the reference, more than one when several are equally
// near. Gradient fields and missing fields give an empty list.
std::vector<fbl::REC_ID> VDBFindNearestColors(const VDBTableRef& table, uint16_t index,
                                              const char* profileName, const NColor& reference,
                                              int32_t method)
{
    if (!table)
        return {};
    const int32_t type = VDBGetFieldType(table, index);
    // A missing field has type code 0 and is turned away here too, before the field is fetched.
    // The check also comes before the narrowing to the 8-bit code below.
    if (type < kFieldTypeFirstColor || type > kFieldTypeLastColor)
        return {};
    try {
        const VDBFieldRef field = VDBGetFieldAt(table, index);
        const int32_t depth = ColorFieldTypeBitDepth(type);
        const auto all = table->SelectAllRecords();
        const auto code = static_cast<uint8_t>(type);
        const auto minimum = CreateCalcMinColorDistance(code, profileName, reference, method, field, depth, 0,
                                                        nullptr, kVDBStartColorDistance);
        // The first run has to finish before the selection is built, because GetDistance gives the
        // true minimum only once the whole set was visited. Both runs use the same record set.
        VDBVisitSetForFormula(field, *minimum, all.get(), 0);
        const auto select =
            CreateSelEqualColorDistance(code, profileName, reference, method, minimum->GetDistance(), field,
                                        VDBFieldRef(), depth, 0, nullptr);
        VDBVisitSetForFormula(field, *select, all.get(), 0);
        std::vector<fbl::REC_ID> found = select->GetMatches();
        // Puts the ids in ascending order, whatever order the records were visited in.
        std::sort(found.begin(), found.end());
        return found;
    } catch (const fbl::xException&) {
        // A kit error gives the same empty list as a search without matches, so the caller cannot
        // tell the two apart.
        return {};
    }
}

std::unique_ptr<CVDFConvertColorSpace> CreateConvertColorSpace(uint8_t sourceType, uint8_t targetType,
                                                               const VDBFieldRef& field, int32_t depth,
                                                               const char* sourceProfile,
                                                               const char* targetProfile, int16_t intent,
                                                               int8_t blackPoint)
{
    // Other depths are turned into 32 before the formula stores them. Evaluate checks the stored
    // depth against both types, so a depth of 0 with an 8-bit source type yields a formula that
    // refuses to convert between different spaces.
    const int32_t d = depth == 8 || depth == 16 ? depth : 32;
    if (d == 8)
        return std::make_unique<CVDFConvertColorSpace8>(sourceType, targetType, field, d, sourceProfile,
                                                        targetProfile, intent, blackPoint);
    if (d == 16)
        return std::make_unique<CVDFConvertColorSpace16>(sourceType, targetType, field, d, sourceProfile,
                                                         targetProfile, intent, blackPoint);
    return std::make_unique<CVDFConvertColorSpace32>(sourceType, targetType, field, d, sourceProfile,
                                                     targetProfile, intent, blackPoint);
}
