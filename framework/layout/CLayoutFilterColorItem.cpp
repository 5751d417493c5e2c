/*
 * Keeps a colour or a picture path in a layout field and shows it as a chip, as text listing the
 * colour's components, or as a picture. The content kind chooses between colour (0) and picture
 * (1), and setting a colour or a path switches it. The colour is stored as four floats whatever
 * form it came in, while the field type records its space and whether it was given as floats or
 * integers. Draw and RenderToOutput both start from the pixel geometry of Measure. The container
 * methods exchange the same colour, its name or the path as typed records.
 */
#include "framework/layout/CLayoutFilterColorItem.h"

#include "libs/color/NInkLevels.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/layout/CLayoutConversionSource.h"
#include "framework/layout/CLayoutProofingSource.h"
#include "framework/layout/CLayoutSharedImageController.h"
#include "framework/layout/CLayoutSharedImageItem.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/layout/LayoutOutputOrigin.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// A colour's field type is one of these bases plus its space index 0-6, so a float colour in space
// 3 has type 131 and an 8-bit or 16-bit one has 103.
constexpr uint8_t kColorTypeFloat = 128;
constexpr uint8_t kColorType8 = 100;
constexpr uint32_t kNameBytes = 256;
constexpr uint32_t kPathBytes = 512;
constexpr uint32_t kGradientRecordBytes = 4576;

constexpr uint32_t kPathType = LayoutKind('p', 'a', 't', 'h');
constexpr uint32_t kNameType = LayoutKind('f', 'v', 'P', 'f');

// The order is the space index used throughout; LayoutColorDataType builds record types from it,
// so changing it changes what containers exchange.
const char* const kSpaceSuffixes[7] = {"RGB", "HSB", "CMY", "Lab", "Gry", "HSL", "XYZ"};

// An index outside 0-6 becomes 0, RGB, which keeps the suffix table and the field type arithmetic
// in range.
int16_t ValidSpace(int16_t space)
{
    return space >= 0 && space <= 6 ? space : 0;
}

// A name longer than kLayoutColorNameBytes is dropped whole, not cut, since a shortened name could
// stand for another colour. Looking one byte past the limit is enough to tell the two cases apart.
std::string KeptName(const char* name)
{
    if (!name)
        return std::string();
    const size_t n = strnlen(name, kLayoutColorNameBytes + 1);
    return n <= kLayoutColorNameBytes ? std::string(name, n) : std::string();
}

void CopyName(const std::string& name, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return;
    // The terminator has to fit as well: a capacity of 4 takes "abc", while "abcd" comes out
    // empty.
    if (name.size() < capacity)
        std::memcpy(out, name.c_str(), name.size() + 1);
    else
        out[0] = '\0';
}

bool Equals(const char* value, int32_t length, const char* word)
{
    // The length is compared first because the value is a slice that need not end in a zero. A
    // negative length turns into a huge size and matches no word.
    return static_cast<size_t>(length) == std::strlen(word) &&
           strncasecmp(value, word, static_cast<size_t>(length)) == 0;
}

// No inks: count 0, every identifier none.
void DefaultInkSelection(std::array<uint8_t, kLayoutInkSelectionBytes>& selection)
{
    // The byte array holds the image of an InkLevelTable; SelectedInks asserts at compile time
    // that both have the same size. 255 marks an unused identifier, so the zeroed table has to be
    // overwritten here.
    InkLevelTable none{};
    std::fill(std::begin(none.ids), std::end(none.ids), uint8_t{255});
    std::memcpy(selection.data(), &none, sizeof none);
}

} // namespace

uint32_t LayoutColorDataType(char family, int16_t space)
{
    // Family 'f' with space 3 gives the type 'fLab'.
    const char* s = kSpaceSuffixes[ValidSpace(space)];
    return LayoutKind(family, s[0], s[1], s[2]);
}

CLayoutFilterColorItem::CLayoutFilterColorItem(CMemoryController* controller, CLayoutElement* parent,
                                               const NPath* baseFolder)
    : CLayoutFieldItem(controller, parent)
{
    RegisterColorAttributes(baseFolder);
}

CLayoutFilterColorItem::~CLayoutFilterColorItem() = default;

void CLayoutFilterColorItem::RegisterColorAttributes(const NPath* baseFolder)
{
    // The picture controller must exist before Reset, which resets it along with the colour
    // values.
    m_image = std::make_unique<CLayoutSharedImageController>(m_controller, baseFolder);
    Reset();
    AddKeys({"COMPOSITION=", "ARRANGE=", "GAP_WIDTH=", "GAP_HEIGHT=", "GAP_DELTA=", "COMPSEP=",
             "COMPCOMPACT=", "COMPPERCENT=", "COMPPRECISION=", "PATH=", "RATE="});
}

CLayoutElement* CLayoutFilterColorItem::Clone(CLayoutElement* parent) const
{
    // The copy is built on the same base folder, or on an empty path when this item has no
    // controller. The copy gets a controller of its own in either case.
    const NPath folder = GetImageBaseFolder();
    auto* copy = new CLayoutFilterColorItem(m_controller, parent, &folder);
    *copy = *this;
    return copy;
}

CLayoutFilterColorItem& CLayoutFilterColorItem::operator=(const CLayoutFilterColorItem& other)
{
    if (&other != this)
        CopyColorValues(other);
    return *this;
}

// Copies what describes the colour, its layout and its settings. The ink selection and ink table,
// the two flags that show inks, the source information and the pending skip of a draw stay as they
// are in this item.
void CLayoutFilterColorItem::CopyColorValues(const CLayoutFilterColorItem& other)
{
    CopyFieldValues(other);
    m_color = other.m_color;
    m_colorName = KeptName(other.m_colorName.c_str());
    m_compositionMode = other.m_compositionMode;
    m_compositionSpace = other.m_compositionSpace;
    m_separator = other.m_separator;
    m_precision = other.m_precision;
    m_arrangement = other.m_arrangement;
    m_compact = other.m_compact;
    m_percent = other.m_percent;
    m_gapWidth = other.m_gapWidth;
    m_gapHeight = other.m_gapHeight;
    m_gapDelta = other.m_gapDelta;
    m_conversion = other.m_conversion;
    m_proofing = other.m_proofing;
    m_proofSpare = other.m_proofSpare;
    // Without a controller on both sides the picture state of this item is left unchanged.
    if (m_image && other.m_image)
        m_image->CopyFrom(*other.m_image);
    m_contentKind = other.m_contentKind;
    m_marked = other.m_marked;
}

void CLayoutFilterColorItem::Reset()
{
    CLayoutFieldItem::Reset();
    ResetColor();
}

void CLayoutFilterColorItem::ResetColor()
{
    if (m_image)
        m_image->Reset();
    ClearValue();
    m_compositionMode = false;
    m_compositionSpace = -1;
    m_separator.clear();
    m_precision = 1;
    m_arrangement = 2;
    m_gapWidth = 0.0;
    m_gapHeight = 0.0;
    m_gapDelta = 20;
    ResetConversion();
    ResetProofing();
    m_contentKind = 0;
    m_skipNextDraw = false;
    m_showInksA = m_showInksB = false;
    DefaultInkSelection(m_inkSelection);
    ResetInkTable(m_inkTable, 0);
    m_sourceNumber = 0;
    m_sourceIndex = 0;
    m_sourceText.clear();
    m_sourceText2.clear();
    m_compact = m_percent = false;
    m_marked = false;
    // For a colour item the caption flag decides whether the composition text shows its labels,
    // see CompositionSettings, so a reset turns it on.
    ShowCaption(true);
}

// The value becomes white as a float RGB colour, type 128, whatever type the item had. The content
// kind is not touched: an item showing a picture stays a picture item, with the controller's path
// cleared.
void CLayoutFilterColorItem::ClearValue()
{
    m_color = {1.0f, 1.0f, 1.0f, 0.0f};
    m_colorName.clear();
    SetFieldType(kColorTypeFloat);
    if (m_image)
        m_image->ClearPath();
}

void CLayoutFilterColorItem::ResetConversion()
{
    m_conversion = ItemConversion{};
}

void CLayoutFilterColorItem::ResetProofing()
{
    m_proofing = ItemProofing{};
    m_proofSpare = 0;
}

// Choosing a space also turns composition text on and leaves picture content, because Draw shows
// the text only for content kind 0. A space of -1 stands for NATIVE.
void CLayoutFilterColorItem::SetCompositionSpace(int16_t space)
{
    m_compositionSpace = space;
    m_compositionMode = true;
    m_contentKind = 0;
}

void CLayoutFilterColorItem::GetCompositionSeparator(char* text, size_t size) const
{
    if (!text || size == 0)
        return;
    // One byte of the buffer is held back for the terminator, so a size of 1 yields an empty text.
    const size_t n = tvrk::base::Utf::Utf8Cut(m_separator, size - 1);
    std::memcpy(text, m_separator.data(), n);
    text[n] = '\0';
}

void CLayoutFilterColorItem::SetCompositionSeparator(const char* text)
{
    // Null counts as an empty text. The text goes through the marked-text reader, which is why
    // SetAttribute puts a UTF-8 mark in front of the attribute's bytes first.
    const std::string value = LayoutTextFromMarked(text ? text : "");
    m_separator = value.substr(0, tvrk::base::Utf::Utf8Cut(value, kLayoutSeparatorBytes));
}

bool CLayoutFilterColorItem::HasGaps() const
{
    // The casts drop the fraction, so a gap of 0.9 counts as none. One gap that is not 0 is
    // enough.
    return static_cast<int32_t>(m_gapWidth.GetScaled(1.0)) != 0 ||
           static_cast<int32_t>(m_gapHeight.GetScaled(1.0)) != 0;
}

NPath CLayoutFilterColorItem::GetImagePath() const
{
    return m_image ? m_image->GetPath() : NPath();
}

int16_t CLayoutFilterColorItem::SetImagePath(const char* path)
{
    if (!m_image)
        return -109;
    // The controller judges the path first. Only when it returns 0 does the field text take the
    // path, in the form the controller keeps it, and SetPath switch the item to picture content;
    // after a failure text and content kind stay as they were.
    const int16_t result = m_image->SetPath(path);
    if (result == 0)
        SetPath(AddBOM(m_image->GetPath().GetUtf8(), NString::kEncodingUTF8).c_str());
    return result;
}

NPath CLayoutFilterColorItem::GetImageBaseFolder() const
{
    return m_image ? m_image->GetBaseFolder() : NPath();
}

void CLayoutFilterColorItem::SetImageBaseFolder(const NPath& folder)
{
    if (m_image)
        m_image->SetBaseFolder(folder);
}

int32_t CLayoutFilterColorItem::GetRateMode() const
{
    return m_image ? m_image->GetMode() : 0;
}

void CLayoutFilterColorItem::SetRateMode(int32_t mode)
{
    if (m_image)
        m_image->SetMode(mode);
}

double CLayoutFilterColorItem::GetImageFactor() const
{
    return m_image ? m_image->GetFactor() : 1.0;
}

// Afterwards the picture getters return their defaults, SetImagePath returns -109 and Draw shows
// no picture; the item's colour keeps working.
void CLayoutFilterColorItem::DeleteImageController()
{
    m_image.reset();
}

// Changes the field text and the content kind only. The picture controller is not told, so a path
// whose picture should be drawn has to go through SetImagePath.
void CLayoutFilterColorItem::SetPath(const char* path)
{
    CLayoutFieldItem::SetPath(path);
    m_contentKind = 1;
}

void CLayoutFilterColorItem::SetScale(double scale)
{
    // The old scale is read before the base class replaces it. The picture factor follows the
    // ratio: going from 1.0 to 0.5 halves it. An old scale of 0 gives no ratio and leaves the
    // factor alone.
    const double old = m_scale;
    CLayoutTextItem::SetScale(scale);
    if (m_image && old != 0 && scale / old != 1.0)
        m_image->MultiplyFactor(scale / old);
}

void CLayoutFilterColorItem::ApplyScaleToGeometry(double factor)
{
    // Composition content is text and scales as a text item does; chips and pictures skip that
    // step and take the plain element scaling.
    if (m_compositionMode)
        CLayoutTextItem::ApplyScaleToGeometry(factor);
    else
        CLayoutElement::ApplyScaleToGeometry(factor);
}

// A key handled here returns true even when its value is not accepted, and the setting then keeps
// its former value. Keys not known here go to the field item.
bool CLayoutFilterColorItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                          const char* baseFolder)
{
    const std::string text(value, static_cast<size_t>(std::max(length, 0)));
    if (key == "COMPOSITION=") {
        static const char* const kWords[] = {"NATIVE", "RGB", "HSB", "CMYK", "LAB", "GRAY", "HSL", "XYZ"};
        for (int16_t k = 0; k < 8; ++k)
            if (Equals(value, length, kWords[k])) {
                // The word's position less one is the space: NATIVE gives -1, RGB 0, CMYK 2 and
                // XYZ 6.
                SetCompositionSpace(static_cast<int16_t>(k - 1));
                break;
            }
    } else if (key == "COMPSEP=") {
        SetCompositionSeparator(AddBOM(text, NString::kEncodingUTF8).c_str());
    } else if (key == "COMPPRECISION=") {
        SetCompositionPrecision(static_cast<uint16_t>(LayoutValueToInt(value, length)));
    } else if (key == "COMPCOMPACT=" || key == "COMPPERCENT=") {
        const bool compact = key == "COMPCOMPACT=";
        if (Equals(value, length, "Y") || Equals(value, length, "N")) {
            const bool on = Equals(value, length, "Y");
            compact ? SetCompositionCompact(on) : SetCompositionPercent(on);
        }
    } else if (key == "ARRANGE=") {
        if (Equals(value, length, "H"))
            SetArrangement(1);
        else if (Equals(value, length, "V"))
            SetArrangement(2);
    } else if (key == "GAP_WIDTH=") {
        m_gapWidth.SetScaled(LayoutValueToDouble(value, length), 1.0);
    } else if (key == "GAP_HEIGHT=") {
        m_gapHeight.SetScaled(LayoutValueToDouble(value, length), 1.0);
    } else if (key == "GAP_DELTA=") {
        m_gapDelta = LayoutValueToInt(value, length);
    } else if (key == "PATH=") {
        SetImagePath(AddBOM(text, NString::kEncodingUTF8).c_str());
    } else if (key == "RATE=") {
        double percent = 0;
        const int32_t mode = ParseLayoutRate(value, length, percent);
        // Mode 0 carries a percentage, so RATE of 50 percent calls SetScale(0.5), which also
        // adjusts the picture factor. In the other modes the scale stays and only the mode is
        // stored.
        if (mode == 0 && percent > 0)
            SetScale(percent / 100.0);
        SetRateMode(mode);
    } else {
        return CLayoutFieldItem::SetAttribute(key, value, length, baseFolder);
    }
    return true;
}

void CLayoutFilterColorItem::GetColor(float color[4], int16_t& space, char* name, size_t capacity) const
{
    std::memcpy(color, m_color.data(), sizeof m_color);
    // A field type that belongs to no colour space gives a negative index, reported as space 0.
    // The name may be null when the caller has no use for it.
    const int32_t s = FieldTypeSpaceIndex(GetFieldType());
    space = static_cast<int16_t>(s < 0 ? 0 : s);
    CopyName(m_colorName, name, capacity);
}

void CLayoutFilterColorItem::GetColor16(uint16_t color[4], int16_t& space, char* name, size_t capacity) const
{
    float c[4];
    GetColor(c, space, name, capacity);
    ComponentsToColor16(c, color, space);
}

void CLayoutFilterColorItem::GetColor8(uint8_t color[4], int16_t& space, char* name, size_t capacity) const
{
    float c[4];
    GetColor(c, space, name, capacity);
    // Set before ColorFloatToBytes so that the fourth byte is defined even when the conversion
    // writes only three. The value is limited to 0-1 and rounded: 0.5 becomes 128.
    color[3] = static_cast<uint8_t>(std::lround(std::clamp(c[3], 0.0f, 1.0f) * 255.0f));
    ColorFloatToBytes(c, color, space);
}

// Common end of the colour setters: values are copied out of the two sources, so neither pointer
// is kept. A null source resets its settings, which means a colour set without sources loses the
// conversion or proofing it had. The item also goes back to colour content.
void CLayoutFilterColorItem::TakeColorSettings(const char* name, const CLayoutConversionSource* conversion,
                                               const CLayoutProofingSource* proofing)
{
    m_colorName = KeptName(name);
    m_contentKind = 0;
    char profile[257] = {};
    if (conversion) {
        m_conversion.targetSpace = conversion->GetTargetSpace();
        conversion->GetProfileName(profile);
        m_conversion.profile = KeptName(profile);
        m_conversion.alreadyTarget = conversion->GetFlag();
        m_conversion.intent = conversion->GetIntent();
        m_conversion.blackPoint = conversion->GetByte();
    } else {
        ResetConversion();
    }
    if (proofing) {
        // The buffer is shared with the conversion profile; clearing it keeps that name from
        // showing through in the proofing profile.
        std::memset(profile, 0, sizeof profile);
        m_proofing.enabled = proofing->IsEnabled();
        proofing->GetProfileName(profile);
        m_proofing.profile = KeptName(profile);
        m_proofing.value = static_cast<int16_t>(proofing->GetValue());
        m_proofing.byte = proofing->GetByte();
        m_proofing.flagA = proofing->GetFlagA();
        m_proofing.flagB = proofing->GetFlagB();
        m_proofing.flagC = proofing->GetFlagC();
        proofing->FillBytes(m_proofing.gamut);
    } else {
        ResetProofing();
    }
}

void CLayoutFilterColorItem::SetColor(const float color[4], int16_t space, const char* name,
                                      const CLayoutConversionSource* conversion,
                                      const CLayoutProofingSource* proofing)
{
    // Copies 16 bytes, so the caller has to supply four floats even for a space with three
    // components.
    std::memcpy(m_color.data(), color, sizeof m_color);
    SetFieldType(static_cast<uint8_t>(kColorTypeFloat + ValidSpace(space)));
    TakeColorSettings(name, conversion, proofing);
}

void CLayoutFilterColorItem::SetColor16(const uint16_t color[4], int16_t space, const char* name,
                                        const CLayoutConversionSource* conversion,
                                        const CLayoutProofingSource* proofing)
{
    float c[4] = {0, 0, 0, 0};
    Color16ToComponents(color, c, ValidSpace(space));
    SetColor(c, space, name, conversion, proofing);
    // Must follow SetColor, which has just stored the float type: space 3 goes from 131 to 103
    // here.
    SetFieldType(static_cast<uint8_t>(kColorType8 + ValidSpace(space)));
}

void CLayoutFilterColorItem::SetColor8(const uint8_t color[4], int16_t space, const char* name,
                                       const CLayoutConversionSource* conversion,
                                       const CLayoutProofingSource* proofing)
{
    // The fourth byte of a three-channel colour is kept, so that 8-bit values read back
    // as they were given.
    float c[4] = {0, 0, 0, color[3] / 255.0f};
    Color8ToComponents(color, c, ValidSpace(space));
    SetColor(c, space, name, conversion, proofing);
    SetFieldType(static_cast<uint8_t>(kColorType8 + ValidSpace(space)));
}

void CLayoutFilterColorItem::SetInkSelection(const uint8_t selection[kLayoutInkSelectionBytes])
{
    std::memcpy(m_inkSelection.data(), selection, kLayoutInkSelectionBytes);
}

void CLayoutFilterColorItem::GetInkSelection(uint8_t selection[kLayoutInkSelectionBytes]) const
{
    std::memcpy(selection, m_inkSelection.data(), kLayoutInkSelectionBytes);
}

void CLayoutFilterColorItem::SetSourceInfo(int32_t number, int16_t index, const char* text, const char* text2)
{
    m_sourceNumber = number;
    m_sourceIndex = index;
    // At most 255 bytes are kept, and strnlen stops there when the text is longer. Null gives an
    // empty text.
    m_sourceText = text ? std::string(text, strnlen(text, 255)) : std::string();
    m_sourceText2 = text2 ? std::string(text2, strnlen(text2, 255)) : std::string();
}

CLayoutFilterColorItem::Geometry CLayoutFilterColorItem::Measure(double scale) const
{
    // The two placement methods are not const, which is the reason for the cast.
    auto* self = const_cast<CLayoutFilterColorItem*>(this);
    Geometry g{};
    g.resolution = GetResolution();
    g.top = self->PlaceTopPixels(g.resolution, scale);
    g.left = self->PlaceLeftPixels(g.resolution, scale);
    g.width = GetWidthPixels(g.resolution, scale, 0);
    g.height = GetHeightPixels(g.resolution, scale, 0);
    g.borderWidth = GetBorderWidthPixels(g.resolution, scale);
    g.borderHeight = GetBorderHeightPixels(g.resolution, scale);
    g.gapWidth = static_cast<int32_t>(ConvertUnitValue(m_gapWidth.GetScaled(scale), g.resolution, 0, 1, 0));
    g.gapHeight = static_cast<int32_t>(ConvertUnitValue(m_gapHeight.GetScaled(scale), g.resolution, 0, 1, 0));
    // Font sizes are in points, 72 to the inch: at a resolution of 144 and scale 1 the size is
    // doubled.
    g.fontSize = GetFontSize(scale * g.resolution / 72.0);
    return g;
}

Rect16 CLayoutFilterColorItem::ItemRect(const Geometry& g) const
{
    // Each edge is limited on its own because a plain cast to 16 bits would wrap: 40000 becomes
    // 32767 and not a negative edge. DrawBorder and RenderToOutput use the unlimited values of
    // Geometry.
    const auto c = [](int32_t x) { return static_cast<int16_t>(std::clamp<int32_t>(x, -32768, 32767)); };
    return Rect16{c(g.top), c(g.left), c(g.top + g.height), c(g.left + g.width)};
}

ItemCompositionSettings CLayoutFilterColorItem::CompositionSettings() const
{
    ItemCompositionSettings s;
    s.type = m_compositionSpace;
    s.separator = m_separator;
    s.showLabels = IsCaptionShown();
    s.precision = static_cast<int16_t>(m_precision);
    s.percent = m_percent;
    s.showAll = !m_compact;
    s.arrangement = static_cast<int16_t>(m_arrangement);
    return s;
}

ItemTextStyle CLayoutFilterColorItem::TextStyle(const Geometry& g) const
{
    ItemTextStyle style;
    style.fontName = m_fontName;
    style.size = g.fontSize;
    style.style = m_style;
    style.color = m_foreColor;
    return style;
}

// Returns the selected inks as parallel lists of names and levels, in the order of the selection.
// Unless both show flags are set, only the tint is filled in.
ItemMultichannel CLayoutFilterColorItem::SelectedInks(uint8_t tint) const
{
    ItemMultichannel inks;
    inks.tint = tint;
    if (!(m_showInksA && m_showInksB))
        return inks;
    // The selection is the ink levels the panes and cells hand over: a count, the inks'
    // identifiers (255 none) and their levels; each identifier is looked up in the table.
    static_assert(sizeof(InkLevelTable) == kLayoutInkSelectionBytes);
    InkLevelTable selection{};
    // Copied into a real table because the byte array promises no alignment for one.
    std::memcpy(&selection, m_inkSelection.data(), sizeof selection);
    const int32_t inksInTable = std::clamp<int32_t>(m_inkTable.count, 0, InkSchemeTable::kMaxInks);
    // Both counts are limited before they bound a loop over fixed arrays.
    const int32_t selected = std::clamp<int32_t>(selection.count, 0, 32);
    for (int32_t k = 0; k < selected; ++k) {
        if (selection.ids[k] == 255)
            continue;
        // Selected identifiers 5, 255, 9 against a table holding 9, 5 give the names at positions
        // 1 and 0 with levels 0 and 2. An identifier absent from the table adds neither name nor
        // level, and the first match ends the search, so a duplicate in the table adds nothing.
        for (int32_t position = 0; position < inksInTable; ++position) {
            if (m_inkTable.ids[position] != selection.ids[k])
                continue;
            const char* name = m_inkTable.longNames[position];
            // The length is bounded by the array size, as a name may fill it without a terminator.
            inks.names.emplace_back(name, strnlen(name, sizeof m_inkTable.longNames[position]));
            inks.levels.push_back(selection.levels[k]);
            break;
        }
    }
    return inks;
}

void CLayoutFilterColorItem::DrawColorContent(NDrawer* drawer, const Geometry& g, const Rect16& rect,
                                              const float color[4], int16_t space, uint8_t entry)
{
    // Composition text ignores the skip flag, which holds back the chip alone. The entry number
    // becomes the tint of the inks.
    if (m_compositionMode) {
        const ItemMultichannel inks = SelectedInks(entry);
        ItemCompositionTextFloat(drawer, rect.top, rect.left, color, space, CompositionSettings(),
                                 TextStyle(g), m_colorName.c_str(), m_conversion, &inks);
    } else if (!m_skipNextDraw) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        ColorFloatToBytes(color, bytes, space);
        ItemColorChip(drawer, rect, bytes, space, g.gapWidth, g.gapHeight, m_gapDelta, m_marked,
                      m_colorName.empty() ? nullptr : m_colorName.c_str(), m_conversion, &m_proofing, false);
    }
}

void CLayoutFilterColorItem::DrawBorder(NDrawer* drawer, const Geometry& g)
{
    if (g.borderWidth == 0 && g.borderHeight == 0)
        return;
    drawer->SetForeColor(m_borderColor);
    drawer->FrameRect(NDrawerRect{g.top, g.left, g.top + g.height, g.left + g.width});
}

void CLayoutFilterColorItem::Draw(NDrawer* drawer, double scale)
{
    const Geometry g = Measure(scale);
    const Rect16 rect = ItemRect(g);
    const int16_t space = static_cast<int16_t>(std::max(FieldTypeSpaceIndex(GetFieldType()), 0));
    // A picture is drawn only outside composition mode; an item with both picture content and
    // composition mode shows just its border.
    if (m_contentKind == 0)
        DrawColorContent(drawer, g, rect, m_color.data(), space, 0);
    else if (!m_compositionMode && m_image)
        m_image->Draw(drawer, rect, scale);
    // The flag lasts for one Draw and is cleared even when that draw showed a picture or text and
    // had no chip to skip.
    m_skipNextDraw = false;
    DrawBorder(drawer, g);
}

int16_t CLayoutFilterColorItem::RenderColor(const LayoutRenderPass& pass, const VRect& rect,
                                            const float color[4], int16_t space)
{
    const auto* destination = static_cast<const TImageRect*>(pass.destination);
    // Without a destination image nothing is rendered and the result is still 0.
    if (!destination)
        return 0;
    const double r = GetResolution();
    // Measured again because the caller passes only the rectangle, while the gaps are needed here
    // in pixels at the same scale.
    const Geometry g = Measure(pass.scale);
    ItemRenderToImage(*destination, pass.mode, rect, GetOutputOriginH(r, pass.scale),
                      GetOutputOriginV(r, pass.scale), color, space, g.gapWidth, g.gapHeight, m_gapDelta,
                      m_colorName.empty() ? nullptr : m_colorName.c_str(), m_conversion, pass.profileName);
    return 0;
}

int16_t CLayoutFilterColorItem::RenderToOutput(const LayoutRenderPass& pass)
{
    // Only colour chips are rendered here; hidden items, composition text and pictures return 0
    // with nothing written.
    if (!m_visible || m_compositionMode || m_contentKind == 1)
        return 0;
    const Geometry g = Measure(pass.scale);
    // The colour fills the inside of the border: top 10, height 50 and a border of 2 give the rows
    // from 12 to 58.
    const VRect rect{g.top + g.borderHeight, g.left + g.borderWidth, g.top + g.height - g.borderHeight,
                     g.left + g.width - g.borderWidth};
    const int16_t space = static_cast<int16_t>(std::max(FieldTypeSpaceIndex(GetFieldType()), 0));
    return RenderColor(pass, rect, m_color.data(), space);
}

int16_t CLayoutFilterColorItem::PutToContainer(CDataContainer* data)
{
    if (!data)
        return 0;
    int16_t result = 0;
    if (m_contentKind == 1) {
        char path[kPathBytes] = {};
        const std::string& text = GetTextUTF8();
        // The buffer starts zeroed and takes at most 511 bytes, so the path in the record keeps
        // its terminator.
        std::memcpy(path, text.data(), tvrk::base::Utf::Utf8Cut(text, kPathBytes - 1));
        result = data->AddRecord(kPathType, 0, m_name.c_str(), path, kPathBytes);
    } else {
        const uint8_t type = GetFieldType();
        // Colours leave as four floats under family 'f', even when the field type is an integer
        // one. Other field types add no colour record, but the colour name may still follow.
        if ((type >= 100 && type <= 106) || (type >= 114 && type <= 120) || (type >= 128 && type <= 134)) {
            const int16_t space = static_cast<int16_t>(FieldTypeSpaceIndex(type));
            result = data->AddRecord(LayoutColorDataType('f', space), 0, m_name.c_str(), m_color.data(), 16);
        }
    }
    return PutNameToContainer(data, result);
}

int16_t CLayoutFilterColorItem::PutNameToContainer(CDataContainer* data, int16_t result)
{
    // A failed record before this one keeps the name out, and its error is passed on.
    if (result != 0 || m_colorName.empty())
        return result;
    char name[kNameBytes] = {};
    std::memcpy(name, m_colorName.data(), std::min<size_t>(m_colorName.size(), kNameBytes));
    return data->AddRecord(kNameType, 0, m_name.c_str(), name, kNameBytes);
}

// Returns true when the caller has nothing more to do: there is no container, or a path record was
// found. A path therefore takes precedence over colours in the same container, and the result of
// setting it is not examined. Otherwise the colour name is read, empty if there is none.
bool CLayoutFilterColorItem::TakePathOrName(CDataContainer* data, int32_t itemNumber, std::string& name)
{
    if (!data)
        return true;
    char path[kPathBytes] = {};
    if (ReadRecord(data, kPathType, itemNumber, path, kPathBytes)) {
        // The picture controller takes the path too, so the dropped picture shows.
        SetImagePath(std::string(path, strnlen(path, kPathBytes)).c_str());
        return true;
    }
    name = ReadName(data, itemNumber);
    return false;
}

bool CLayoutFilterColorItem::CanTakeFromContainer(CDataContainer* data, int32_t, int32_t)
{
    if (!data)
        return false;
    if (data->CountRecords(kPathType, 0) > 0)
        return true;
    // Looks only for the presence of a record in the 21 colour and gradient types. The item's own
    // field type is not considered, so TakeFromContainer can still leave the item unchanged after
    // a true here.
    for (char family : {'g', 'f', 'r'})
        for (int16_t space = 0; space < 7; ++space)
            if (data->CountRecords(LayoutColorDataType(family, space), 0) > 0)
                return true;
    return false;
}

bool CLayoutFilterColorItem::ReadRecord(CDataContainer* data, uint32_t type, int32_t itemNumber, void* bytes,
                                        uint32_t size)
{
    // Zeroing first means a record shorter than the buffer is followed by zeros. The length passed
    // in is the buffer's capacity.
    std::memset(bytes, 0, size);
    uint32_t length = size;
    return data->GetRecordData(type, 0, itemNumber, bytes, &length) == 0;
}

std::string CLayoutFilterColorItem::ReadName(CDataContainer* data, int32_t itemNumber)
{
    char name[kNameBytes] = {};
    if (!ReadRecord(data, kNameType, itemNumber, name, kNameBytes))
        return std::string();
    return std::string(name, strnlen(name, kNameBytes));
}

int16_t CLayoutFilterColorItem::TakeFromContainer(CDataContainer* data, int32_t flags, int32_t,
                                                  int32_t itemNumber)
{
    std::string name;
    if (TakePathOrName(data, itemNumber, name))
        return 0;
    const uint8_t type = GetFieldType();
    // Only the single-colour types take a colour; a path has already been accepted above for any
    // type.
    if (!((type >= 100 && type <= 106) || (type >= 128 && type <= 134)))
        return 0;
    float color[4];
    // The first space with a record wins, starting with RGB. SetColor then gives the item the
    // float type of that space, so an item of type 100 that finds 'fLab' ends as 131.
    for (int16_t space = 0; space < 7; ++space)
        if (ReadRecord(data, LayoutColorDataType('f', space), itemNumber, color, 16)) {
            SetColor(color, space, name.c_str(), nullptr, nullptr);
            return 0;
        }
    std::vector<uint8_t> record(kGradientRecordBytes);
    int16_t space = 0;
    if (FindGradientRecord(data, flags, itemNumber, record.data(), space)) {
        // With no single colour on offer, the first 16 bytes of a gradient record serve as the
        // colour.
        std::memcpy(color, record.data(), 16);
        SetColor(color, space, name.c_str(), nullptr, nullptr);
    }
    return 0;
}

bool CLayoutFilterColorItem::FindGradientRecord(CDataContainer* data, int32_t flags, int32_t itemNumber,
                                                uint8_t* record, int16_t& space)
{
    // Family 'r' is tried before 'g', but only when bit 0x80 of the flags is set. On success space
    // is the index that matched; after a failure it is 7, so the caller may use it only when the
    // result is true.
    for (char family : {'r', 'g'}) {
        if (family == 'r' && !(flags & 0x80))
            continue;
        for (space = 0; space < 7; ++space)
            if (ReadRecord(data, LayoutColorDataType(family, space), itemNumber, record,
                           kGradientRecordBytes))
                return true;
    }
    return false;
}
