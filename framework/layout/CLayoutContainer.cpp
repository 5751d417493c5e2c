/*
 * Parses markup into a tree of layout elements, then draws, measures, searches and copies that
 * tree and moves its values in and out as records or as one delimited text. Parsing builds the
 * children and blanks their tags before the element's own keys are read. Drawing and rendering
 * restart two flow counters, from which places are handed out through TakeFlowPlace. Access by
 * index goes through GetChild, whose null for a bad index makes the callers do nothing. Text
 * export and import share the begin, end and separator sets, which may come from an ancestor, so
 * both directions must see the same sets to round-trip.
 */
#include "framework/layout/CLayoutContainer.h"

#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/CLayoutTextItem.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/layout/LayoutKinds.h"
#include "libs/geometric/CScopeSearch.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Field types whose value travels as shown text: GetChildValue reads it with GetTextUTF8 and
// SetChildValue writes it back with SetValueFromShownText. A type added here also joins the data
// container exchange through TakesPartInExchange.
bool IsValueType(uint8_t type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 12:
    case 13:
    case 16:
    case 17:
    case 19:
    case 90:
        return true;
    default:
        return false;
    }
}

// Wider than IsValueType: type 91, which SetChildValue writes as a path, and types 100 to 141,
// both ends included, are exchanged with data containers too.
bool TakesPartInExchange(uint8_t type)
{
    return IsValueType(type) || type == 91 || (type >= 100 && type <= 141);
}

// A kept text into a 256-byte record text, cut at a whole UTF-8 character.
void CopyRecordText(const std::string& text, char (&into)[256])
{
    const size_t n = tvrk::base::Utf::Utf8Cut(text, sizeof into - 1);
    std::memcpy(into, text.data(), n);
    into[n] = '\0';
}

// A record text up to its zero, never beyond its 256 bytes.
std::string RecordText(const char (&text)[256])
{
    // A record whose 256 bytes hold no zero yields all 256 of them; a plain C string constructor
    // would read on past the array.
    return std::string(text, strnlen(text, sizeof text));
}

// The colour or gradient of the field type's depth, its name and, when the child
// shows inks, its ink data (the source index stays with the child).
void GetColorValue(const CLayoutFilterColorItem& child, uint8_t type, LayoutChildValue& value)
{
    const int32_t depth = FieldTypeDepth(type);
    int16_t space = 0;
    // Null for a child that is no gradient; the gradient branch needs both the type and the class,
    // so such a child goes on to the colour test.
    const auto* gradient = dynamic_cast<const CLayoutGradientItem*>(&child);
    if (IsGradientFieldType(type) && gradient) {
        // Depth 8 and 16 have their own accessors; any other depth takes the floating point one.
        // SetColorValue must split the depths the same way, or the bytes would be read back as
        // another format.
        if (depth == 8)
            gradient->GetGradient8(value.gradient, space, value.colorName, sizeof value.colorName);
        else if (depth == 16)
            gradient->GetGradient16(value.gradient, space, value.colorName, sizeof value.colorName);
        else
            gradient->GetGradient(value.gradient, space, value.colorName, sizeof value.colorName);
    } else if (IsColorFieldType(type)) {
        if (depth == 8) {
            child.GetColor8(value.color, space, value.colorName, sizeof value.colorName);
        } else if (depth == 16) {
            // The record keeps the components as raw bytes, so wider ones pass through a typed
            // local array: 8 bytes for four 16-bit values here, 16 bytes for four floats below.
            uint16_t color[4];
            child.GetColor16(color, space, value.colorName, sizeof value.colorName);
            std::memcpy(value.color, color, sizeof color);
        } else {
            float color[4];
            child.GetColor(color, space, value.colorName, sizeof value.colorName);
            std::memcpy(value.color, color, sizeof color);
        }
    }
    // This flag tells the reader whether the ink fields below were filled. When it is 0 they keep
    // whatever the caller's record held.
    value.extraPresent = child.GetShowInksA() ? 1 : 0;
    if (!value.extraPresent)
        return;
    value.secondInks = child.GetShowInksB() ? 1 : 0;
    // The selection is handed over as a bare byte pointer, so its size must match what the child
    // writes; a change of the record stops the build here.
    static_assert(sizeof value.inkSelection == kLayoutInkSelectionBytes);
    child.GetInkSelection(reinterpret_cast<uint8_t*>(&value.inkSelection));
    child.GetInkTable(value.inkTable);
    value.sourceNumber = child.GetSourceNumber();
    CopyRecordText(child.SourceText(), value.sourceText);
    CopyRecordText(child.SourceText2(), value.secondSourceText);
}

// The counterpart of GetColorValue. The colour space comes from the field type and not from the
// record, which does not carry the space the getters report.
void SetColorValue(CLayoutFilterColorItem& child, uint8_t type, const LayoutChildValue& value)
{
    const int32_t depth = FieldTypeDepth(type);
    const auto space = static_cast<int16_t>(FieldTypeSpaceIndex(type));
    const std::string name = RecordText(value.colorName);
    auto* gradient = dynamic_cast<CLayoutGradientItem*>(&child);
    if (IsGradientFieldType(type) && gradient) {
        if (depth == 8)
            gradient->SetGradient8(value.gradient, space, name.c_str());
        else if (depth == 16)
            gradient->SetGradient16(value.gradient, space, name.c_str());
        else
            gradient->SetGradient(value.gradient, space, name.c_str());
    } else if (IsColorFieldType(type)) {
        if (depth == 8) {
            child.SetColor8(value.color, space, name.c_str(), nullptr, nullptr);
        } else if (depth == 16) {
            uint16_t color[4];
            std::memcpy(color, value.color, sizeof color);
            child.SetColor16(color, space, name.c_str(), nullptr, nullptr);
        } else {
            float color[4];
            std::memcpy(color, value.color, sizeof color);
            child.SetColor(color, space, name.c_str(), nullptr, nullptr);
        }
    }
    // A record without ink data changes the colour alone; the child's ink selection, ink table and
    // source stay as they are.
    if (!value.extraPresent)
        return;
    child.SetShowInksB(value.secondInks != 0);
    child.SetInkSelection(reinterpret_cast<const uint8_t*>(&value.inkSelection));
    child.SetInkTable(value.inkTable);
    child.SetSourceInfo(value.sourceNumber, value.sourceIndex, RecordText(value.sourceText).c_str(),
                        RecordText(value.secondSourceText).c_str());
}

// Overwrites the half-open range [from, to) with spaces. The text keeps its length, so positions
// of later tags stay valid; an empty or reversed range changes nothing.
void Blank(char* text, int from, int to)
{
    if (to > from)
        std::memset(text + from, ' ', static_cast<size_t>(to - from));
}

// Builds a set in the length-first form: '"' becomes the bytes 1, '"' and fourteen zeros.
LayoutCharSet OneChar(uint8_t c)
{
    LayoutCharSet set{};
    set[0] = 1;
    set[1] = c;
    return set;
}

} // namespace

CLayoutContainer::CLayoutContainer(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutElement(controller, parent)
{
    ResetContainer();
    AddKeys({"BEGINCHAR=", "ENDCHAR=", "SEPARATORCHAR="});
}

CLayoutContainer::~CLayoutContainer() = default;

// Returns a deep copy attached to the given parent. The caller owns the raw pointer; CopyContainer
// puts it straight into a unique_ptr.
CLayoutElement* CLayoutContainer::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutContainer(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutContainer& CLayoutContainer::operator=(const CLayoutContainer& other)
{
    // CopyContainer deletes the present children before it clones those of the other container, so
    // assigning a container to itself would lose them all.
    if (&other != this)
        CopyContainer(other);
    return *this;
}

// With these defaults a value abc is exported as a quote, abc, a quote and a newline. They apply
// where no container parent exists, since the inherit flag is set as well.
void CLayoutContainer::ResetContainer()
{
    m_children.clear();
    m_inheritChars = true;
    m_beginChars = OneChar('"');
    m_endChars = OneChar('"');
    m_separatorChars = OneChar('\n');
    m_flowVertical = 0;
    m_flowHorizontal = 0;
}

void CLayoutContainer::Reset()
{
    ResetElement();
    ResetContainer();
}

// Hands out the current end of the flow and moves it on by the extent. From 0, extents 20 and 30
// at one scale get the places 0 and 20 and leave the flow at 50. The counter is converted through
// the scale both ways, so callers pass place and extent in scaled units.
bool CLayoutContainer::TakeFlowPlace(bool vertical, double extent, double scale, double& place)
{
    CScaledDouble& flow = vertical ? m_flowVertical : m_flowHorizontal;
    place = flow.GetScaled(scale);
    flow.SetScaled(place + extent, scale);
    return true;
}

// The container keeps ownership. The null for an index out of range passes through dynamic_cast
// unchanged, so callers check index and class with one test.
CLayoutElement* CLayoutContainer::GetChild(int32_t index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

// Ownership passes to the list, so the element must not be deleted elsewhere or added twice. Null
// is ignored, which keeps the list free of null entries; the loops over the children dereference
// without a check.
void CLayoutContainer::AddChild(CLayoutElement* element)
{
    if (element)
        m_children.emplace_back(element);
}

void CLayoutContainer::DeleteChildren()
{
    m_children.clear();
}

// Walks up to the root and counts the ancestors of a container kind; other ancestors are passed
// over without ending the walk. Two container ancestors give 3.
int32_t CLayoutContainer::GetNestingDepth() const
{
    int32_t depth = 1;
    for (const CLayoutElement* p = m_parent; p; p = p->GetParent())
        if (IsContainerKind(p->GetKind()))
            ++depth;
    return depth;
}

// The order matters: once the child tags are blanked, the base parse cannot take a child's keys
// for the container's own. A child's error ends the parse before the own keys are read, while too
// deep nesting still reads them and then replaces their result with -50.
int16_t CLayoutContainer::Parse(char* text, int32_t length, const char* baseFolder)
{
    bool tooDeep = false;
    const int16_t children = ParseChildTags(text, length, baseFolder, m_children, tooDeep);
    if (children != 0)
        return children;
    const int16_t own = CLayoutElement::Parse(text, length, baseFolder);
    return tooDeep ? -50 : own;
}

int16_t CLayoutContainer::ParseChildTags(char* text, int32_t length, const char* baseFolder,
                                         std::vector<std::unique_ptr<CLayoutElement>>& into, bool& tooDeep)
{
    // A hostile template cannot nest containers without end: past the limit the
    // child tags are skipped and the parse reports -50.
    tooDeep = GetNestingDepth() > kLayoutMaxNesting;
    // Pictures named by relative paths are found under the template's folder.
    const NPath folder(baseFolder ? baseFolder : "");
    CScopeSearch pairs;
    pairs.SetText(text, length);
    pairs.SetDelimiters('<', '>');
    int open = 0, close = 0;
    while (pairs.FindNext(&open, &close)) {
        char* childText = text + open + 1;
        // The range excludes both brackets: with '<' at 10 and '>' at 13 the child gets 2 bytes,
        // starting at 11.
        const int childLength = close - open - 1;
        std::unique_ptr<CLayoutElement> child;
        if (!tooDeep)
            child = MakeLayoutChild(m_controller, this, childText, childLength, folder);
        if (child) {
            // The child parses in place, so a nested container blanks its own inner tags within
            // this same buffer.
            const int16_t result = child->Parse(childText, childLength, baseFolder);
            // The failing child is destroyed here, but the ones before it stay in the list and
            // their tags stay blanked.
            if (result != 0)
                return result;
            into.push_back(std::move(child));
        }
        // Done for a tag of no element and for one skipped by the nesting limit too, so that its
        // contents are not read as keys of this container.
        Blank(childText, 0, childLength);
    }
    return 0;
}

// Clips to the container's rectangle, shifts the origin to its corner, draws the children in list
// order and puts both drawer settings back. Later children therefore paint over earlier ones.
void CLayoutContainer::Draw(NDrawer* drawer, double scale)
{
    NDrawerPoint origin;
    drawer->GetOrigin(origin);
    const int32_t left = static_cast<int32_t>(GetLeft(scale));
    const int32_t top = static_cast<int32_t>(GetTop(scale));
    const int32_t right = static_cast<int32_t>(GetLeft(scale) + GetWidth(scale));
    const int32_t bottom = static_cast<int32_t>(GetTop(scale) + GetHeight(scale));
    // Tested after truncation to whole units: top 10.2 with height 0.6 gives 10 and 10, so nothing
    // is drawn and the drawer is left untouched.
    if (!(top < bottom && left < right))
        return;
    NDrawerRect clip;
    drawer->GetClipRect(clip);
    // The rectangle is in the parent's coordinates, so it is set before the origin moves. The
    // origin read above has the opposite sign to the one set: a read v of -100 with top 20 sets
    // 120.
    drawer->SetClipRect(NDrawerRect{top, left, bottom, right});
    // The origin moves by the rectangle's corner, so nested containers draw
    // relative to their own.
    drawer->SetOrigin(NDrawerPoint{-origin.v + top, -origin.h + left});
    // Each pass places the children anew; without the restart a second draw would continue where
    // the first one ended.
    m_flowVertical = 0;
    m_flowHorizontal = 0;
    for (const auto& child : m_children)
        child->Draw(drawer, scale);
    // The origin goes back first, because the saved clip rectangle was read under the outer
    // origin.
    drawer->SetOrigin(NDrawerPoint{-origin.v, -origin.h});
    drawer->SetClipRect(clip);
}

// An invisible container counts as success and its children are not asked. Otherwise the first
// non-zero code stops the pass, leaving the later children unrendered.
int16_t CLayoutContainer::RenderToOutput(const LayoutRenderPass& pass)
{
    if (!m_visible)
        return 0;
    m_flowVertical = 0;
    m_flowHorizontal = 0;
    for (const auto& child : m_children) {
        const int16_t result = child->RenderToOutput(pass);
        if (result != 0)
            return result;
    }
    return 0;
}

// An automatic width reaches the rightmost child edge plus twice the first child's left, which
// serves as the margin. Children at 5 and 30 with widths 20 and 40 give 70 + 10 = 80. The
// container's own left is added and subtracted again, so it does not change the result.
double CLayoutContainer::GetWidth(double scale) const
{
    if (!IsWidthAuto())
        return CLayoutElement::GetWidth(scale);
    if (m_children.empty())
        return 0;
    const double l = GetLeft(scale);
    double m = l;
    for (const auto& child : m_children)
        m = std::max(m, child->GetLeft(scale) + l + child->GetWidth(scale));
    return (m - l) + 2 * m_children.front()->GetLeft(scale);
}

// Works as GetWidth does, from the lowest child edge and the first child's top: a single child at
// top 4 with height 12 gives 16 + 8 = 24.
double CLayoutContainer::GetHeight(double scale) const
{
    if (!IsHeightAuto())
        return CLayoutElement::GetHeight(scale);
    if (m_children.empty())
        return 0;
    const double t = GetTop(scale);
    double m = t;
    for (const auto& child : m_children)
        m = std::max(m, child->GetTop(scale) + t + child->GetHeight(scale));
    return (m - t) + 2 * m_children.front()->GetTop(scale);
}

void CLayoutContainer::SetScale(double scale)
{
    for (const auto& child : m_children)
        child->SetScale(scale);
    CLayoutElement::SetScale(scale);
}

// The container's own height is not multiplied; it grows by the largest increase among the
// children. If they go from 10 to 15 and from 20 to 28, a height of 50 becomes 58. Growth starts
// at 0, so shrinking children leave the height alone, and an automatic height follows the children
// by itself.
void CLayoutContainer::ApplyScaleToGeometry(double factor)
{
    double growth = 0;
    for (const auto& child : m_children) {
        const double before = child->GetHeight(1);
        child->ApplyScaleToGeometry(factor);
        growth = std::max(growth, child->GetHeight(1) - before);
    }
    if (growth != 0 && !IsHeightAuto())
        m_height = m_height.GetRaw() + growth;
}

// Leaves the record untouched when there is no such child, otherwise clears it first, so fields
// that do not apply to the child's kind hold their defaults.
void CLayoutContainer::GetChildInfo(int32_t index, LayoutChildInfo& info, const int16_t* pointH) const
{
    const CLayoutElement* child = GetChild(index);
    if (!child)
        return;
    info = LayoutChildInfo{};
    info.index = index;
    info.kind = child->GetKind();
    info.top = static_cast<int16_t>(static_cast<int32_t>(child->GetTop(1)));
    info.left = static_cast<int16_t>(static_cast<int32_t>(child->GetLeft(1)));
    // Built on the already truncated top: 10.7 with height 5.6 gives top 10 and bottom 15.
    // FindChildAt computes its edges the same way and must stay in step, or a hit could lie
    // outside the reported rectangle.
    info.bottom = static_cast<int16_t>(static_cast<int32_t>(info.top + child->GetHeight(1)));
    info.right = static_cast<int16_t>(static_cast<int32_t>(info.left + child->GetWidth(1)));
    if (info.kind != kLayoutKindField && info.kind != kLayoutKindFilterColor &&
        info.kind != kLayoutKindGradient)
        return;
    const auto* field = dynamic_cast<const CLayoutFieldItem*>(child);
    if (!field)
        return;
    info.fieldType = field->GetFieldType();
    const std::string name = field->GetNameUTF8();
    // One byte is held back for the end of the string; no zero is written here, the cleared record
    // supplies it.
    const size_t n = std::min(name.size(), sizeof info.dataName - 1);
    std::memcpy(info.dataName, name.data(), n);
    // Moves the left edge past a shown caption, so the reported rectangle covers the value part
    // alone.
    if (info.kind == kLayoutKindField && field->IsCaptionShown())
        info.left = static_cast<int16_t>(info.left + field->GetCaptionWidth(1.0));
    const auto* gradient = dynamic_cast<const CLayoutGradientItem*>(child);
    if (info.kind != kLayoutKindGradient || !gradient)
        return;
    // The column under the point (the first without one) and the level it shows.
    const double width = gradient->GetColumnWidth(1);
    const double x = pointH ? *pointH : info.left;
    // With left 30 and column width 10, a point at 57 gives 2.7, thus column 2. Without a point x
    // equals left and the column is 0; a width of 0 or less also gives 0 instead of a division.
    const double column = width > 0 ? std::trunc((x - info.left) / width) : 0;
    // Clamped while still a double, since converting a negative or huge value to an index is
    // undefined; 255 is the last entry of the map.
    const auto k = static_cast<size_t>(std::clamp(column, 0.0, 255.0));
    uint8_t map[256];
    gradient->GetColumnMap(map);
    info.gradientColumn = map[k];
    gradient->GetLabel(map[k], info.gradientLabel);
}

// Where children overlap, the one earlier in the list wins. The horizontal point is passed on, so
// a gradient child also reports the column that was hit.
int32_t CLayoutContainer::FindChildAt(int16_t v, int16_t h, LayoutChildInfo& info) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        const CLayoutElement* child = GetChild(i);
        const int16_t top = static_cast<int16_t>(static_cast<int32_t>(child->GetTop(1)));
        const int16_t left = static_cast<int16_t>(static_cast<int32_t>(child->GetLeft(1)));
        const int16_t bottom = static_cast<int16_t>(static_cast<int32_t>(top + child->GetHeight(1)));
        const int16_t right = static_cast<int16_t>(static_cast<int32_t>(left + child->GetWidth(1)));
        if (left <= h && h < right && top <= v && v < bottom) {
            GetChildInfo(i, info, &h);
            return i;
        }
    }
    return -1;
}

int32_t CLayoutContainer::FindChildByName(const char* name, LayoutChildInfo& info,
                                          const int16_t* pointH) const
{
    // A null name is searched as an empty one, so it can match a child whose data name is empty.
    const NString wanted(name ? name : "");
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        const CLayoutElement* child = GetChild(i);
        const uint32_t kind = child->GetKind();
        if (kind != kLayoutKindField && kind != kLayoutKindFilterColor && kind != kLayoutKindGradient)
            continue;
        const auto* field = dynamic_cast<const CLayoutFieldItem*>(child);
        if (field && NString(field->GetNameUTF8(), NString::kEncodingUTF8).CompareNoCase(wanted) == 0) {
            GetChildInfo(i, info, pointH);
            return i;
        }
    }
    return -1;
}

// The field type decides the form: a type with a depth fills the colour part, the value types and
// 91 fill the text, and other types leave the record as it was.
void CLayoutContainer::GetChildValue(int32_t index, LayoutChildValue& value) const
{
    auto* field = dynamic_cast<CLayoutFieldItem*>(GetChild(index));
    if (!field)
        return;
    const uint8_t type = field->GetFieldType();
    if (FieldTypeDepth(type) > 0) {
        if (auto* color = dynamic_cast<CLayoutFilterColorItem*>(field))
            GetColorValue(*color, type, value);
        return;
    }
    std::string text;
    if (IsValueType(type))
        text = field->GetTextUTF8();
    else if (type == 91)
        text = field->GetTextUTF8();
    else
        return;
    // The mark in front counts against the record's space, so it reduces the room left for the
    // text itself.
    const std::string marked = AddBOM(text, NString::kEncodingUTF8);
    const size_t n = tvrk::base::Utf::Utf8Cut(marked, sizeof value.text - 1);
    std::memcpy(value.text, marked.data(), n);
    value.text[n] = '\0';
}

void CLayoutContainer::SetChildValue(int32_t index, const LayoutChildValue& value)
{
    auto* field = dynamic_cast<CLayoutFieldItem*>(GetChild(index));
    if (!field)
        return;
    const uint8_t type = field->GetFieldType();
    if (FieldTypeDepth(type) > 0) {
        if (auto* color = dynamic_cast<CLayoutFilterColorItem*>(field))
            SetColorValue(*color, type, value);
        return;
    }
    // One byte longer than the record text and zeroed, so a text that fills the record completely
    // still ends in a zero.
    char text[sizeof value.text + 1] = {};
    std::memcpy(text, value.text, sizeof value.text);
    // The value was read out as the field shows it (GetChildValue), FORMAT applied.
    if (IsValueType(type))
        field->SetValueFromShownText(text);
    else if (type == 91)
        field->SetPath(text);
}

// A missing child, or a type outside the exchange, gives 0 without touching the data.
int16_t CLayoutContainer::PutChildToContainer(int32_t index, CDataContainer* data, int32_t)
{
    auto* field = dynamic_cast<CLayoutFieldItem*>(GetChild(index));
    if (!field || !TakesPartInExchange(field->GetFieldType()))
        return 0;
    return field->PutToContainer(data);
}

bool CLayoutContainer::CanChildTakeFromContainer(int32_t index, CDataContainer* data, int32_t flags,
                                                 int32_t value)
{
    auto* field = dynamic_cast<CLayoutFieldItem*>(GetChild(index));
    if (!field || !TakesPartInExchange(field->GetFieldType()))
        return false;
    return field->CanTakeFromContainer(data, flags, value);
}

int16_t CLayoutContainer::ChildTakeFromContainer(int32_t index, CDataContainer* data, int32_t flags,
                                                 int32_t value, int32_t itemNumber)
{
    auto* field = dynamic_cast<CLayoutFieldItem*>(GetChild(index));
    if (!field || !TakesPartInExchange(field->GetFieldType()))
        return 0;
    return field->TakeFromContainer(data, flags, value, itemNumber);
}

// No range check is made: an entry beyond the children comes back unchanged, and GetChild then
// answers it with null.
int32_t CLayoutContainer::MapIndex(int32_t entry) const
{
    return entry;
}

// The other container must be a different object, as the children are deleted before cloning. The
// flow counters are not copied; drawing and rendering restart them anyway.
void CLayoutContainer::CopyContainer(const CLayoutContainer& other)
{
    CopyFrom(other, true);
    m_inheritChars = other.m_inheritChars;
    m_beginChars = other.m_beginChars;
    m_endChars = other.m_endChars;
    m_separatorChars = other.m_separatorChars;
    DeleteChildren();
    // The clones get this container as their parent, so inherited character sets and nesting depth
    // are resolved in the new tree.
    for (const auto& child : other.m_children)
        m_children.emplace_back(child->Clone(this));
}

namespace {

// The static cast relies on IsContainerKind accepting no kind whose class is not a
// CLayoutContainer; a new kind must keep to that.
const CLayoutContainer* InheritFrom(const CLayoutElement* parent)
{
    return parent && IsContainerKind(parent->GetKind()) ? static_cast<const CLayoutContainer*>(parent)
                                                        : nullptr;
}

// Guards the static casts to CLayoutTextItem in export and import. Colour and gradient children
// fail it and so take no part in the text.
bool IsTextChild(const CLayoutElement* child)
{
    const uint32_t kind = child->GetKind();
    return kind == kLayoutKindText || kind == kLayoutKindField;
}

// The child's text filled or cut to its MAXLENGTH, without the mark.
std::string ExportedText(const CLayoutElement* child)
{
    // The mark is 3 bytes long; the minimum keeps substr from throwing on a shorter text.
    std::string text = static_cast<const CLayoutTextItem*>(child)->GetFilledText();
    return text.substr(std::min<size_t>(3, text.size()));
}

// The first start position in [from, from + 256) where the bytes of the set lie
// wholly inside the text; an empty set matches at from. -1 for none.
int32_t FindWithin(const uint8_t* text, int32_t length, int32_t from, const uint8_t* key, int32_t keyLength)
{
    if (keyLength == 0)
        return from <= length ? from : -1;
    // From 10 in 500 bytes with a 2-byte key the last start is min(265, 498) = 265, which makes
    // 256 starts. The sum is taken in 64 bits so that it cannot overflow, and a key longer than
    // the text gives a negative last start, so the loop does not run.
    const int32_t lastStart = std::min<int64_t>(static_cast<int64_t>(from) + 255, length - keyLength);
    for (int32_t p = from; p <= lastStart; ++p)
        if (std::memcmp(text + p, key, static_cast<size_t>(keyLength)) == 0)
            return p;
    return -1;
}

} // namespace

// Climbs while the inherit flag is set and the parent is a container, and takes the set of the
// container where that ends. The member pointer lets one walk serve all three sets.
LayoutCharSet CLayoutContainer::CharsInForce(LayoutCharSet CLayoutContainer::*set) const
{
    const CLayoutContainer* parent = m_inheritChars ? InheritFrom(m_parent) : nullptr;
    return parent ? parent->CharsInForce(set) : this->*set;
}

// The inherit flag is shared by the three sets: setting just the begin characters also switches
// the end and separator characters from the parent's to the ones stored here. The cap at 15 keeps
// the length byte within the array and is relied on by ImportTextAt.
void CLayoutContainer::SetOwnChars(LayoutCharSet CLayoutContainer::*set, const LayoutCharSet& chars)
{
    this->*set = chars;
    (this->*set)[0] = std::min<uint8_t>(chars[0], 15);
    m_inheritChars = false;
}

// Computed without building a text. With the default sets the frame is 3, so MAXLENGTHs of 10 and
// 20 give 13 + 23 = 36; a negative MAXLENGTH counts as 0.
int64_t CLayoutContainer::GetTextLengthBound() const
{
    const int64_t frame = GetBeginChars()[0] + GetEndChars()[0] + GetSeparatorChars()[0];
    int64_t total = 0;
    for (const auto& child : m_children) {
        if (IsTextChild(child.get()))
            total += frame + std::max(static_cast<const CLayoutTextItem&>(*child).GetMaxLength(), 0);
        else if (child->GetKind() == kLayoutKindRepeat)
            total += static_cast<const CLayoutContainer&>(*child).GetTextLengthBound();
    }
    return total;
}

int32_t CLayoutContainer::GetTextLength() const
{
    // A MAXLENGTH from a template can ask for values of up to 2 GiB each: such a text
    // is neither built nor counted past 32 bits.
    if (GetTextLengthBound() > INT32_MAX)
        return -1;
    // 32 bits are enough from here on, because the bound was checked. A REPEAT child's bound is
    // part of that sum, so its own call cannot return -1.
    const int32_t frame = GetBeginChars()[0] + GetEndChars()[0] + GetSeparatorChars()[0];
    int32_t total = 0;
    for (const auto& child : m_children) {
        if (IsTextChild(child.get()))
            total += frame + static_cast<int32_t>(ExportedText(child.get()).size());
        else if (child->GetKind() == kLayoutKindRepeat)
            total += static_cast<const CLayoutContainer&>(*child).GetTextLength();
    }
    return total;
}

int16_t CLayoutContainer::ExportText(uint8_t* buffer, int32_t size) const
{
    // Measured before the first byte is written, since the copying below does no bounds checks of
    // its own and depends on this length matching the bytes put.
    const int32_t length = GetTextLength();
    if (length < 0 || size < length || (!buffer && size > 0))
        return -50;
    const LayoutCharSet begin = GetBeginChars(), end = GetEndChars(), separator = GetSeparatorChars();
    uint8_t* out = buffer;
    const auto put = [&out](const void* bytes, size_t n) {
        if (n > 0)
            std::memcpy(out, bytes, n);
        out += n;
    };
    int16_t result = 0;
    for (const auto& child : m_children) {
        if (IsTextChild(child.get())) {
            const std::string text = ExportedText(child.get());
            put(begin.data() + 1, begin[0]);
            put(text.data(), text.size());
            put(end.data() + 1, end[0]);
            put(separator.data() + 1, separator[0]);
        } else if (child->GetKind() == kLayoutKindRepeat) {
            const auto& repeat = static_cast<const CLayoutContainer&>(*child);
            const int32_t n = repeat.GetTextLength();
            // The child gets exactly its own length as size, and the output then moves on by that
            // length whatever code it returns.
            result = repeat.ExportText(out, n);
            out += n;
        }
    }
    return result;
}

int16_t CLayoutContainer::ImportText(const uint8_t* text, int32_t length)
{
    // A null text or negative length is treated as an empty text, so the children are still
    // walked.
    if (!text || length < 0)
        length = 0;
    int32_t position = 0;
    return ImportTextAt(text, length, position);
}

// The position is shared with nested REPEAT containers: each goes on where the previous value
// ended and hands the new position back.
int16_t CLayoutContainer::ImportTextAt(const uint8_t* text, int32_t length, int32_t& position)
{
    const LayoutCharSet begin = GetBeginChars(), end = GetEndChars(), separator = GetSeparatorChars();
    // Two sets of at most 15 bytes each fit exactly.
    uint8_t terminator[30];
    std::memcpy(terminator, end.data() + 1, end[0]);
    std::memcpy(terminator + end[0], separator.data() + 1, separator[0]);
    // End and separator are searched as one sequence, so an end character inside a value does not
    // close it. In "a"b" followed by a newline the value starts at 1, the pair is found at 4, the
    // value is a"b and the next search starts at 6.
    const int32_t terminatorLength = end[0] + separator[0];
    int16_t result = 0;
    bool badText = false;
    for (const auto& child : m_children) {
        if (child->GetKind() == kLayoutKindRepeat) {
            result = static_cast<CLayoutContainer&>(*child).ImportTextAt(text, length, position);
            // A later REPEAT's 0 must not hide a value an earlier one refused.
            badText = badText || result != 0;
            continue;
        }
        if (!IsTextChild(child.get()))
            continue;
        auto& item = static_cast<CLayoutTextItem&>(*child);
        const int32_t found = FindWithin(text, length, position, begin.data() + 1, begin[0]);
        // No begin characters within the search window: the child keeps its text, and the position
        // stays for the next one.
        if (found < 0)
            continue;
        const int32_t valueStart = found + begin[0];
        int32_t valueEnd = 0;
        int32_t next = 0;
        if (terminatorLength == 0) {
            // Without a terminator a value is as wide as its export.
            valueEnd = std::min<int64_t>(static_cast<int64_t>(valueStart) + std::max(item.GetMaxLength(), 0),
                                         length);
            next = valueEnd;
        } else {
            // The window applies here too: an end that starts more than 255 bytes after the
            // value's start is not found.
            valueEnd = FindWithin(text, length, valueStart, terminator, terminatorLength);
            if (valueEnd < 0)
                continue; // the child keeps its text and the next one searches from here
            next = valueEnd + terminatorLength;
        }
        std::string value(reinterpret_cast<const char*>(text) + valueStart,
                          static_cast<size_t>(valueEnd - valueStart));
        // A fill code of 128 or more was exported as a bare byte, which is no UTF-8.
        value.resize(CLayoutTextItem::TrimmedLength(value, item.GetFillChar()));
        if (tvrk::base::Utf::IsValidUtf8(value))
            item.SetTrimmedText(AddBOM(value, NString::kEncodingUTF8).c_str());
        else
            badText = true;
        // Moves on after a refused value as well, so the next child does not read the same bytes
        // again.
        position = next;
    }
    // A REPEAT child's own code goes first; -50 stands in when a value was refused but the last
    // REPEAT reported 0, or there was none.
    return badText && result == 0 ? -50 : result;
}
