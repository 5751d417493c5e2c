/*
 * Keeps a gradient of 256 colours in one byte record and paints it as a row of columns, each
 * finding its entry through the column map. Attribute text fills the map, labels and column
 * layout, while colours come from setters or a container and are turned into floats in the record.
 * Getters, screen drawing and output rendering read that record back. The field type carries the
 * colour space of all entries, so record and type must change together. Map and labels live
 * outside the record and survive a new gradient.
 */
#include "framework/layout/CLayoutGradientItem.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/layout/CLayoutSharedImageController.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "libs/geometric/TextScanners.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/base/Utf.h"
#include "platform/colorlib/jovColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// The space index 0 to 6 is added to these bases, so a CMYK gradient (index 2) set as floats has
// type 137.
constexpr uint8_t kGradientTypeFloat = 135;
constexpr uint8_t kGradientType8 = 107;
// The first byte of a 16-byte label slot is its length, which leaves 15 bytes for text.
constexpr size_t kLabelText = kLayoutGradientLabelBytes - 1;

// An index outside 0 to 6 becomes 0 (RGB), which keeps table lookups and the sums with the type
// bases inside their ranges.
int16_t ValidSpace(int16_t space)
{
    return space >= 0 && space <= 6 ? space : 0;
}

// The colour library's code of a framework space.
int LibrarySpace(int16_t space)
{
    // The position in this table is the framework's space index, so the order must not change.
    static const int kCodes[7] = {jovColorSpaceRGB,  jovColorSpaceHSB, jovColorSpaceCMYK, jovColorSpaceLab,
                                  jovColorSpaceGray, jovColorSpaceHSL, jovColorSpaceXYZ};
    return kCodes[ValidSpace(space)];
}

bool IsGradientType(uint8_t type)
{
    return (type >= 107 && type <= 113) || (type >= 121 && type <= 127) || (type >= 135 && type <= 141);
}

// Leaves out 121 to 127, which IsGradientType accepts: such an item can put its gradient into a
// container but not take one.
bool TakesGradient(uint8_t type)
{
    return (type >= 107 && type <= 113) || (type >= 135 && type <= 141);
}

// The comma-separated values of an attribute, empty ones skipped; at most 256.
std::vector<std::string> SplitValues(const char* value, int32_t length)
{
    std::vector<std::string> values;
    int offset = 0;
    // The limit of 256 lets callers use the value's index directly on the 256-byte column map.
    while (offset < length && values.size() < 256) {
        int first = 0, last = 0;
        if (!ScanDelimitedToken(value + offset, length - offset, &first, &last, ",", 1))
            break;
        // The scanner's positions are relative to the offset and the last one is inclusive, hence
        // the + 1 here and in the step forward. For "10,,50" the first token spans 0 to 1 and
        // moves the offset to 2.
        values.emplace_back(value + offset + first, static_cast<size_t>(last - first + 1));
        offset += last + 1;
    }
    return values;
}

void SetLabel(uint8_t* slot, const std::string& text)
{
    // The result is used as a byte count, so it must stay within 15 for the copy to fit the slot.
    // Clearing the slot first removes the tail of a longer earlier label.
    const size_t n = tvrk::base::Utf::Utf8Cut(text, kLabelText);
    std::memset(slot, 0, kLayoutGradientLabelBytes);
    slot[0] = static_cast<uint8_t>(n);
    std::memcpy(slot + 1, text.data(), n);
}

} // namespace

CLayoutGradientItem::CLayoutGradientItem(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutFilterColorItem(controller, parent)
{
    RegisterGradientAttributes();
}

CLayoutGradientItem::~CLayoutGradientItem() = default;

void CLayoutGradientItem::RegisterGradientAttributes()
{
    // During construction this call resolves to this class's Reset, even when a derived object is
    // being built.
    Reset();
    AddKeys({"COLUMNS=", "PERCENTAGES=", "COLUMNSIZE=", "LPARTS=", "DMODE="});
}

CLayoutElement* CLayoutGradientItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutGradientItem(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutGradientItem& CLayoutGradientItem::operator=(const CLayoutGradientItem& other)
{
    if (&other != this)
        CopyGradientValues(other);
    return *this;
}

void CLayoutGradientItem::CopyGradientValues(const CLayoutGradientItem& other)
{
    CopyColorValues(other);
    // The trailing bytes of the record are the library's and stay this item's own.
    std::memcpy(m_record.data(), other.m_record.data(), 4096 + 256);
    m_columnMap = other.m_columnMap;
    m_labels = other.m_labels;
    m_columns = other.m_columns;
    m_columnSize = other.m_columnSize;
    m_autoColumnSize = other.m_autoColumnSize;
    m_displayMode = other.m_displayMode;
}

void CLayoutGradientItem::Reset()
{
    // The base goes first, so that the gradient's own defaults are the ones that remain.
    CLayoutFilterColorItem::Reset();
    ResetGradient();
}

void CLayoutGradientItem::ResetGradient()
{
    ClearValue();
    m_columns = 256;
    for (int k = 0; k < 256; ++k) {
        m_columnMap[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
        // Labels run against the entry number: entry 0 reads "255" and entry 255 reads "0". With
        // the straight map set here, the leftmost column shows entry 0.
        SetLabel(m_labels.data() + k * kLayoutGradientLabelBytes, std::to_string(255 - k));
    }
    m_columnSize = 1.0;
    m_autoColumnSize = true;
    m_displayMode = 0;
}

void CLayoutGradientItem::ClearValue()
{
    CLayoutFilterColorItem::ClearValue();
    // Also clears the trailing 224 bytes, which the loop below does not reach.
    m_record.fill(0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    for (int e = 0; e < 256; ++e) {
        SetEntry(e, white);
        Stop(e) = e == 0 || e == 255 ? 255 : 0;
    }
    // Set after the base's ClearValue, so this type stands whatever the base left. The white
    // written above is RGB, which matches 135 + 0.
    SetFieldType(kGradientTypeFloat);
}

void CLayoutGradientItem::ApplyScaleToGeometry(double factor)
{
    // Mode 2 shows labels, so the item then scales as a text item and bypasses the colour item's
    // own scaling.
    if (m_displayMode == 2)
        CLayoutTextItem::ApplyScaleToGeometry(factor);
    else
        CLayoutFilterColorItem::ApplyScaleToGeometry(factor);
}

void CLayoutGradientItem::GetEntry(int32_t entry, float color[4]) const
{
    // Each entry takes 16 bytes, so entry 3 starts at byte 48. The index is not checked here;
    // callers must keep it within 0 to 255. Copying bytes avoids reading floats in place from a
    // byte array.
    std::memcpy(color, m_record.data() + static_cast<size_t>(entry) * 16, 16);
}

void CLayoutGradientItem::SetEntry(int32_t entry, const float color[4])
{
    std::memcpy(m_record.data() + static_cast<size_t>(entry) * 16, color, 16);
}

int16_t CLayoutGradientItem::EntrySpace() const
{
    // A field type without a space index gives a negative number, which is read as 0 (RGB).
    return static_cast<int16_t>(std::max(FieldTypeSpaceIndex(GetFieldType()), 0));
}

void CLayoutGradientItem::GetColumnMap(uint8_t map[256]) const
{
    std::memcpy(map, m_columnMap.data(), 256);
}

void CLayoutGradientItem::SetColumnMap(const uint8_t map[256])
{
    std::memcpy(m_columnMap.data(), map, 256);
}

void CLayoutGradientItem::GetLabels(uint8_t labels[4096]) const
{
    std::memcpy(labels, m_labels.data(), m_labels.size());
}

void CLayoutGradientItem::GetLabel(int32_t entry, uint8_t label[kLayoutGradientLabelBytes]) const
{
    // Outside the range the caller's buffer keeps its old content.
    if (entry < 0 || entry > 255)
        return;
    std::memcpy(label, m_labels.data() + static_cast<size_t>(entry) * kLayoutGradientLabelBytes,
                kLayoutGradientLabelBytes);
}

void CLayoutGradientItem::SetLabels(const uint8_t labels[4096])
{
    std::memcpy(m_labels.data(), labels, m_labels.size());
    // A length byte beyond its slot would read the next label.
    for (size_t e = 0; e < 256; ++e)
        m_labels[e * kLayoutGradientLabelBytes] =
            std::min<uint8_t>(m_labels[e * kLayoutGradientLabelBytes], static_cast<uint8_t>(kLabelText));
}

double CLayoutGradientItem::GetColumnWidth(double scale) const
{
    // Without columns the width is 0, which avoids a division by zero.
    if (m_autoColumnSize)
        return m_columns > 0 ? GetWidth(scale) / m_columns : 0.0;
    return m_columnSize.GetScaled(scale);
}

void CLayoutGradientItem::SetColumnSize(double value, double scale)
{
    m_columnSize.SetScaled(value, scale);
    m_autoColumnSize = false;
}

bool CLayoutGradientItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                       const char* baseFolder)
{
    if (key == "COLUMNS=") {
        SetColumns(static_cast<int16_t>(LayoutValueToInt(value, length)));
    } else if (key == "PERCENTAGES=") {
        const std::vector<std::string> values = SplitValues(value, length);
        uint8_t map[256];
        // Starting from the current map leaves columns beyond the given values unchanged.
        GetColumnMap(map);
        for (size_t k = 0; k < values.size(); ++k) {
            const double p = LayoutValueToDouble(values[k].data(), static_cast<int32_t>(values[k].size()));
            // Percentages run against entries: 100 gives entry 0 and 0 gives entry 255. For 25,
            // 63.75 rounds to 64 and the entry is 191. A value such as 120 gives -51, which the
            // clamp turns into 0.
            const long entry = 255 - std::lround(p * 255.0 / 100.0);
            map[k] = static_cast<uint8_t>(std::clamp<long>(entry, 0, 255));
        }
        SetColumnMap(map);
    } else if (key == "COLUMNSIZE=") {
        // The text value is taken at scale 1, and setting it ends the automatic width.
        SetColumnSize(LayoutValueToDouble(value, length), 1.0);
    } else if (key == "LPARTS=") {
        const std::vector<std::string> values = SplitValues(value, length);
        uint8_t labels[4096];
        GetLabels(labels);
        // The k-th text labels the entry that column k shows at this moment, so PERCENTAGES= has
        // to be applied before LPARTS= to influence it. If two columns share an entry, the later
        // text wins.
        for (size_t k = 0; k < values.size(); ++k)
            SetLabel(labels + m_columnMap[k] * kLayoutGradientLabelBytes, values[k]);
        SetLabels(labels);
    } else if (key == "DMODE=") {
        // The index in this list is the display mode. Case is ignored, and any other text leaves
        // the mode as it was.
        static const char* const kModes[] = {"DMN", "DMC", "DMP"};
        for (int16_t m = 0; m < 3; ++m)
            if (length == 3 && strncasecmp(value, kModes[m], 3) == 0)
                SetDisplayMode(m);
    } else {
        return CLayoutFilterColorItem::SetAttribute(key, value, length, baseFolder);
    }
    // The key counts as handled even when its value changed nothing.
    return true;
}

int16_t CLayoutGradientItem::GetEntryColor8(int32_t entry, uint8_t color[4], uint8_t& stop, int16_t& space,
                                            char* name, size_t capacity) const
{
    if (entry < 0 || entry > 255)
        return 0;
    float c[4];
    // Called for the space and the name; the colour it delivers is replaced by the entry on the
    // next line.
    GetColor(c, space, name, capacity);
    GetEntry(entry, c);
    // Gives the fourth byte a defined value should the conversion fill only three.
    color[3] = 0;
    ColorFloatToBytes(c, color, space);
    stop = Stop(entry);
    return 0;
}

void CLayoutGradientItem::SetEntryColor8(int32_t entry, const uint8_t color[4], int16_t space, bool stop,
                                         const char* name)
{
    if (entry < 0 || entry > 255)
        return;
    float c[4] = {0, 0, 0, 0};
    Color8ToComponents(color, c, ValidSpace(space));
    const int16_t own = EntrySpace();
    // All entries share one space, so a colour from another space is converted before it is
    // stored.
    if (ValidSpace(space) != own) {
        ColorConversionArgs args(ValidSpace(space), own);
        args.m_sourceProfile = name;
        // The item's present name describes the destination, so it must be read before the new
        // name replaces it below.
        args.m_destinationProfile = m_colorName.empty() ? nullptr : m_colorName.c_str();
        StConvertColorFloat(c, args);
    }
    SetEntry(entry, c);
    // Clearing a stop at entry 0 or 255 is ignored, since both ends stay stops.
    if (stop)
        Stop(entry) = 255;
    else if (entry != 0 && entry != 255)
        Stop(entry) = 0;
    // Looking one byte past the limit is enough to detect an overlong name. Such a name is
    // dropped, not shortened, and null also gives an empty name.
    const size_t n = name ? strnlen(name, kLayoutColorNameBytes + 1) : 0;
    m_colorName = name && n <= kLayoutColorNameBytes ? std::string(name, n) : std::string();
    // Content kind 0 makes Draw paint the columns instead of an image.
    m_contentKind = 0;
}

void CLayoutGradientItem::GetGradient(uint8_t record[kLayoutGradientBytes], int16_t& space, char* name,
                                      size_t capacity) const
{
    float c[4];
    GetColor(c, space, name, capacity);
    std::memcpy(record, m_record.data(), m_record.size());
}

void CLayoutGradientItem::GetGradient16(uint8_t* data, int16_t& space, char* name, size_t capacity) const
{
    float c[4];
    GetColor(c, space, name, capacity);
    for (int e = 0; e < 256; ++e) {
        GetEntry(e, c);
        uint16_t v[4];
        ComponentsToColor16(c, v, space);
        // Four 16-bit values take 8 bytes, so entry 10 starts at byte 80 and the stops follow at
        // byte 2048. Copying bytes puts no alignment demand on the caller's buffer.
        std::memcpy(data + e * 8, v, 8);
    }
    std::memcpy(data + 256 * 8, m_record.data() + 4096, 256);
}

void CLayoutGradientItem::GetGradient8(uint8_t* data, int16_t& space, char* name, size_t capacity) const
{
    float c[4];
    GetColor(c, space, name, capacity);
    for (int e = 0; e < 256; ++e) {
        GetEntry(e, c);
        data[e * 4 + 3] = 0;
        ColorFloatToBytes(c, data + e * 4, space);
    }
    std::memcpy(data + 256 * 4, m_record.data() + 4096, 256);
}

void CLayoutGradientItem::SetGradient(const uint8_t record[kLayoutGradientBytes], int16_t space,
                                      const char* name, const CLayoutConversionSource* conversion,
                                      const CLayoutProofingSource* proofing)
{
    // Replaces the whole record, including the trailing 224 bytes, so callers with less data must
    // fill those first.
    std::memcpy(m_record.data(), record, m_record.size());
    SetFieldType(static_cast<uint8_t>(kGradientTypeFloat + ValidSpace(space)));
    TakeColorSettings(name, conversion, proofing);
}

void CLayoutGradientItem::SetGradient16(const uint8_t* data, int16_t space, const char* name,
                                        const CLayoutConversionSource* conversion,
                                        const CLayoutProofingSource* proofing)
{
    // Starts from the current record because 16-bit data has no trailing 224 bytes; the present
    // ones are carried through.
    std::array<uint8_t, kLayoutGradientBytes> record = m_record;
    for (int e = 0; e < 256; ++e) {
        uint16_t v[4];
        std::memcpy(v, data + e * 8, 8);
        float c[4] = {0, 0, 0, 0};
        Color16ToComponents(v, c, ValidSpace(space));
        std::memcpy(record.data() + e * 16, c, 16);
    }
    std::memcpy(record.data() + 4096, data + 256 * 8, 256);
    SetGradient(record.data(), space, name, conversion, proofing);
    // Must follow SetGradient, which has just set the float type. Lab (index 3) ends as 110
    // instead of 138.
    SetFieldType(static_cast<uint8_t>(kGradientType8 + ValidSpace(space)));
}

void CLayoutGradientItem::SetGradient8(const uint8_t* data, int16_t space, const char* name,
                                       const CLayoutConversionSource* conversion,
                                       const CLayoutProofingSource* proofing)
{
    // As with 16-bit data, the copy preserves the trailing bytes that the 1280-byte form lacks.
    std::array<uint8_t, kLayoutGradientBytes> record = m_record;
    for (int e = 0; e < 256; ++e) {
        float c[4] = {0, 0, 0, 0};
        Color8ToComponents(data + e * 4, c, ValidSpace(space));
        std::memcpy(record.data() + e * 16, c, 16);
    }
    std::memcpy(record.data() + 4096, data + 256 * 4, 256);
    SetGradient(record.data(), space, name, conversion, proofing);
    // Replaces the float type that SetGradient set, so this too has to come last.
    SetFieldType(static_cast<uint8_t>(kGradientType8 + ValidSpace(space)));
}

double CLayoutGradientItem::ColumnPixels(double scale, int32_t widthPixels) const
{
    // Divides the measured pixel width, so automatic columns fill exactly the area being drawn.
    // The fraction is kept for the edge calculation.
    if (m_autoColumnSize)
        return m_columns > 0 ? static_cast<double>(widthPixels) / m_columns : 0.0;
    return GetColumnWidth(scale);
}

void CLayoutGradientItem::Draw(NDrawer* drawer, double scale)
{
    const Geometry g = Measure(scale);
    const double w = ColumnPixels(scale, g.width);
    const int16_t space = EntrySpace();
    if (m_contentKind == 0) {
        const ItemTextStyle style = TextStyle(g);
        for (int32_t k = 0; k < m_columns && k < 256; ++k) {
            // Both edges are computed from the item's left side, so one column's right edge is the
            // next one's left edge and rounding does not add up. With 256 columns on 100 pixels
            // from 0, w is 0.390625: column 0 spans 0 to 0 and is skipped, column 2 spans 0 to 1
            // and is drawn.
            const auto l = static_cast<int32_t>(g.left + w * k);
            const auto r = static_cast<int32_t>(g.left + w * (k + 1));
            if (l >= r || g.height == 0)
                continue;
            const Rect16 column{static_cast<int16_t>(g.top), static_cast<int16_t>(l),
                                static_cast<int16_t>(g.top + g.height), static_cast<int16_t>(r)};
            const uint8_t e = m_columnMap[static_cast<size_t>(k)];
            switch (m_displayMode) {
            case 1:
                ItemFillRectBW(drawer, column, Stop(e));
                break;
            case 2: {
                const uint8_t* label = m_labels.data() + e * kLayoutGradientLabelBytes;
                // The length byte is limited again so the text cannot run into the next slot.
                const std::string text(reinterpret_cast<const char*>(label + 1),
                                       std::min<size_t>(label[0], kLabelText));
                ItemDrawText(drawer, column.top, column.left, text.c_str(), style.fontName.c_str(),
                             style.size, style.style, style.color);
                break;
            }
            default: {
                float c[4];
                GetEntry(e, c);
                DrawColorContent(drawer, g, column, c, space, e);
                break;
            }
            }
        }
    } else if (!m_compositionMode && m_image) {
        m_image->Draw(drawer, ItemRect(g), scale);
    }
    m_skipNextDraw = false;
    DrawBorder(drawer, g);
}

int16_t CLayoutGradientItem::RenderToOutput(const LayoutRenderPass& pass)
{
    // Only colour chips go to output: stop marks, labels, composition mode, hidden items and
    // content kind 1 end here with 0.
    if (!m_visible || m_contentKind == 1 || m_displayMode != 0 || m_compositionMode)
        return 0;
    const Geometry g = Measure(pass.scale);
    const double w = ColumnPixels(pass.scale, g.width);
    const int16_t space = EntrySpace();
    // The border is kept free, and an item no taller than its two borders renders nothing.
    const int32_t top = g.top + g.borderHeight;
    const int32_t bottom = g.top + g.height - g.borderHeight;
    if (top >= bottom)
        return 0;
    for (int32_t k = 0; k < m_columns && k < 256; ++k) {
        // Each column is inset by the border on both sides, unlike in Draw. With left 0, width
        // 100, four columns and a border of 2, column 1 covers 27 to 48. A column no wider than
        // two borders is skipped.
        const int32_t l = static_cast<int32_t>(k * w) + g.left + g.borderWidth;
        const int32_t r = static_cast<int32_t>((k + 1) * w) + g.left - g.borderWidth;
        if (l >= r)
            continue;
        float c[4];
        GetEntry(m_columnMap[static_cast<size_t>(k)], c);
        RenderColor(pass, VRect{top, l, bottom, r}, c, space);
    }
    return 0;
}

int16_t CLayoutGradientItem::PutToContainer(CDataContainer* data)
{
    if (!data)
        return 0;
    if (m_contentKind == 1)
        return CLayoutFilterColorItem::PutToContainer(data);
    int16_t result = 0;
    const uint8_t type = GetFieldType();
    // The record goes out whole, under a data type that names its space. For any other field type
    // only the name is put.
    if (IsGradientType(type))
        result = data->AddRecord(LayoutColorDataType('g', static_cast<int16_t>(FieldTypeSpaceIndex(type))), 0,
                                 m_name.c_str(), m_record.data(), static_cast<uint32_t>(m_record.size()));
    return PutNameToContainer(data, result);
}

int16_t CLayoutGradientItem::TakeFromContainer(CDataContainer* data, int32_t flags, int32_t,
                                               int32_t itemNumber)
{
    std::string name;
    // Runs before the type check, so a path or name is handled for every field type. Otherwise the
    // name is used for the gradient taken below.
    if (TakePathOrName(data, itemNumber, name))
        return 0;
    if (!TakesGradient(GetFieldType()))
        return 0;
    std::array<uint8_t, kLayoutGradientBytes> record{};
    int16_t found = 0;
    // A complete gradient has priority over a single colour.
    if (FindGradientRecord(data, flags, itemNumber, record.data(), found)) {
        SetGradient(record.data(), found, name.c_str());
        return 0;
    }
    // Starts again from zeros, whatever the search left in the buffer.
    record.fill(0);
    jovColor_DefaultTGradientType(record.data() + 4096, 256);
    // Spaces are tried in index order and the first colour that yields a gradient wins, so RGB is
    // preferred to CMYK when both are present.
    for (int16_t space = 0; space < 7; ++space) {
        float color[4];
        if (!ReadRecord(data, LayoutColorDataType('f', space), itemNumber, color, 16))
            continue;
        jovColorGradient gradient = jovColor_CreateGradient(256, color, LibrarySpace(space), name.c_str(), 0);
        // The outcome is stored so that the library's gradient can be released before the record
        // is used, on success and failure alike.
        const bool copied = gradient && jovColor_GetTGradient(gradient, record.data(),
                                                              static_cast<int>(kLayoutGradientBytes)) == 0;
        jovColor_DeleteGradient(&gradient);
        if (copied) {
            SetGradient(record.data(), space, name.c_str());
            return 0;
        }
    }
    // Also returned when nothing suitable was found, so the result does not tell whether the item
    // changed.
    return 0;
}
