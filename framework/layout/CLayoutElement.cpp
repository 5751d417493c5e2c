/*
 * Gives a node of a layout tree its attribute parsing, geometry and place among other nodes. Parse
 * finds the node's keys in a tag and hands the quoted values to the virtual SetAttribute, which
 * stores positions and sizes in points. The pixel getters convert from those points. An automatic
 * position comes from the parent: PlaceTop and PlaceLeft ask its TakeFlowPlace and remember the
 * answer, so they have to run before GetTop or GetLeft can report it. Resolution is read from the
 * root, and a data index spreads along linked elements.
 */
#include "framework/layout/CLayoutElement.h"

#include "libs/geometric/CScopeSearch.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/TextScanners.h"
#include "libs/utilities/NString.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr int32_t kPixels = 0;
constexpr int32_t kPoints = 1;
// Template values end up in the 16-bit cell records and, scaled, in 32-bit pixels.
constexpr double kValueLimit = 32767;

} // namespace

int32_t LayoutPointsToPixels(double points, double resolution)
{
    return static_cast<int32_t>(ConvertUnitValue(points, resolution, 0, kPoints, kPixels));
}

double LayoutPixelsToPoints(double pixels, double resolution)
{
    return ConvertUnitValue(pixels, resolution, 0, kPixels, kPoints);
}

// The bytes need no terminating zero, since length bounds the copy. The result is held to plus or
// minus 32767, so "40000" comes back as 32767.
double LayoutValueToDouble(const char* value, int32_t length)
{
    const double read =
        NString(std::string(value, static_cast<size_t>(length)), NString::kEncodingUTF8).ToDouble();
    return std::clamp(read, -kValueLimit, kValueLimit);
}

int32_t LayoutValueToInt(const char* value, int32_t length)
{
    return NString(std::string(value, static_cast<size_t>(length)), NString::kEncodingUTF8).ToInt();
}

CLayoutElement::CLayoutElement(CMemoryController* controller, CLayoutElement* parent)
    : m_controller(controller), m_parent(parent), m_keys(nullptr)
{
    ResetElement();
    // m_keys is still null here, so these five start the list; a derived constructor's AddKeys
    // then appends to it, and the base keys stay in front.
    AddKeys({"TOP=", "LEFT=", "WIDTH=", "HEIGHT=", "INDEX="});
}

CLayoutElement::~CLayoutElement() = default;

CLayoutElement* CLayoutElement::GetRoot()
{
    CLayoutElement* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

// Takes the other's data index too, but neither its parent nor its links: this element stays where
// it is in its tree, and its own links are dropped.
CLayoutElement& CLayoutElement::operator=(const CLayoutElement& other)
{
    if (&other != this)
        CopyFrom(other, true);
    return *this;
}

void CLayoutElement::DrawOnColor(NDrawer* drawer, uint32_t, double scale)
{
    Draw(drawer, scale);
}

int16_t CLayoutElement::RenderToOutput(const LayoutRenderPass&)
{
    return 0;
}

int32_t CLayoutElement::GetAttributeKeyCount() const
{
    return static_cast<int32_t>(m_keys->size());
}

bool CLayoutElement::GetAttributeKey(int32_t index, char* buffer, size_t size) const
{
    if (index < 0 || index >= GetAttributeKeyCount() || !buffer || size == 0)
        return false;
    const std::string& key = (*m_keys)[static_cast<size_t>(index)];
    const size_t n = std::min(key.size(), size - 1);
    std::memcpy(buffer, key.data(), n);
    buffer[n] = '\0';
    return true;
}

// Keys are compared whole, with the equals sign. Geometry goes in at scale 1 and through virtual
// setters, so a derived class that overrides SetTop receives the parsed value as well.
bool CLayoutElement::SetAttribute(const std::string& key, const char* value, int32_t length, const char*)
{
    if (key == "TOP=")
        SetTop(LayoutValueToDouble(value, length), 1);
    else if (key == "LEFT=")
        SetLeft(LayoutValueToDouble(value, length), 1);
    else if (key == "WIDTH=")
        SetWidth(LayoutValueToDouble(value, length), 1);
    else if (key == "HEIGHT=")
        SetHeight(LayoutValueToDouble(value, length), 1);
    else if (key == "INDEX=")
        SetDataIndex(LayoutValueToInt(value, length));
    else
        return false;
    return true;
}

int16_t CLayoutElement::Parse(char* text, int32_t length, const char* baseFolder)
{
    CScopeSearch quotes;
    quotes.SetText(text, length);
    quotes.SetDelimiters('"', '"');
    for (const std::string& key : *m_keys) {
        int at = 0;
        if (!FindKeyInText(key.c_str(), text, length, &at))
            continue;
        quotes.SetPosition(at);
        int open = 0, close = 0;
        if (!quotes.FindNext(&open, &close))
            continue;
        // open and close are the positions of the two quotes: in TOP="12" they are 4 and 7, so the
        // value starts at 5 and has length 7 - 4 - 1 = 2.
        SetAttribute(key, text + open + 1, close - open - 1, baseFolder);
    }
    return 0;
}

void CLayoutElement::Reset()
{
    ResetElement();
}

void CLayoutElement::ResetElement()
{
    m_resolution = 72.0;
    m_scale = 1.0;
    m_enabled = true;
    m_visible = true;
    m_top = -1;
    m_left = -1;
    m_width = -1;
    m_height = -1;
    m_flowTop = 0;
    m_flowLeft = 0;
    m_dataIndex = -1;
    m_linked.clear();
    m_updatingIndex = false;
}

namespace {

// Every key list a class chain builds, made once: a list is found by the list it
// extends and the keys it adds, so each class's constructors share one.
struct KeyLists
{
    std::mutex lock;
    std::vector<std::string> none;
    // Keyed by the address of the extended list, not by its contents. The lists are not moved or
    // removed once made, so a pointer handed out as m_keys stays good as the base for the next
    // class in the chain.
    std::map<std::pair<const std::vector<std::string>*, std::vector<std::string>>,
             std::unique_ptr<std::vector<std::string>>>
        extended;
};

KeyLists& SharedKeyLists()
{
    static KeyLists lists;
    return lists;
}

} // namespace

void CLayoutElement::AddKeys(std::initializer_list<const char*> keys)
{
    KeyLists& lists = SharedKeyLists();
    const std::lock_guard<std::mutex> hold(lists.lock);
    const std::vector<std::string>* base = m_keys ? m_keys : &lists.none;
    auto& list = lists.extended[{base, std::vector<std::string>(keys.begin(), keys.end())}];
    // operator[] has just made an empty pointer if this pair is new. The list is filled while the
    // lock is held and not altered afterwards, which is why readers of m_keys take no lock.
    if (!list) {
        list = std::make_unique<std::vector<std::string>>(*base);
        list->insert(list->end(), keys.begin(), keys.end());
    }
    m_keys = list.get();
}

// Climbs to the root, so a resolution set on an element has no effect while that element has a
// parent.
double CLayoutElement::GetResolution() const
{
    return m_parent ? m_parent->GetResolution() : m_resolution;
}

double CLayoutElement::GetTop(double scale) const
{
    if (!IsTopAuto())
        return m_top.GetScaled(scale);
    return LayoutPixelsToPoints(m_flowTop.GetScaled(scale), GetResolution());
}

void CLayoutElement::SetTop(double value, double scale)
{
    m_top.SetScaled(value, scale);
}

double CLayoutElement::GetLeft(double scale) const
{
    if (!IsLeftAuto())
        return m_left.GetScaled(scale);
    return LayoutPixelsToPoints(m_flowLeft.GetScaled(scale), GetResolution());
}

void CLayoutElement::SetLeft(double value, double scale)
{
    m_left.SetScaled(value, scale);
}

double CLayoutElement::GetWidth(double scale) const
{
    return m_width.GetScaled(scale);
}

void CLayoutElement::SetWidth(double value, double scale)
{
    m_width.SetScaled(value, scale);
}

double CLayoutElement::GetHeight(double scale) const
{
    return m_height.GetScaled(scale);
}

void CLayoutElement::SetHeight(double value, double scale)
{
    m_height.SetScaled(value, scale);
}

int32_t CLayoutElement::GetTopPixels(double resolution, double scale) const
{
    return LayoutPointsToPixels(GetTop(scale), resolution);
}

void CLayoutElement::SetTopPixels(double resolution, int32_t pixels, double scale)
{
    SetTop(LayoutPixelsToPoints(pixels, resolution), scale);
}

int32_t CLayoutElement::GetLeftPixels(double resolution, double scale) const
{
    return LayoutPointsToPixels(GetLeft(scale), resolution);
}

void CLayoutElement::SetLeftPixels(double resolution, int32_t pixels, double scale)
{
    SetLeft(LayoutPixelsToPoints(pixels, resolution), scale);
}

// At 72 pixels per inch and scale 1, left 10.4 and width 10.4 give a right edge of 20.8, so 21 -
// 10 = 11 pixels, and a neighbour at 20.8 starts at pixel 21 without a gap. Rounding the width
// alone would give 10. extra is in unscaled points and moves the right edge.
int32_t CLayoutElement::GetWidthPixels(double resolution, double scale, double extra) const
{
    const double right = (GetLeft(1) + GetWidth(1) + extra) * scale;
    return LayoutPointsToPixels(right, resolution) - GetLeftPixels(resolution, scale);
}

void CLayoutElement::SetWidthPixels(double resolution, int32_t pixels, double scale)
{
    SetWidth(LayoutPixelsToPoints(pixels, resolution), scale);
}

int32_t CLayoutElement::GetHeightPixels(double resolution, double scale, double extra) const
{
    const double bottom = (GetTop(1) + GetHeight(1) + extra) * scale;
    return LayoutPointsToPixels(bottom, resolution) - GetTopPixels(resolution, scale);
}

void CLayoutElement::SetHeightPixels(double resolution, int32_t pixels, double scale)
{
    SetHeight(LayoutPixelsToPoints(pixels, resolution), scale);
}

// The stored values are already at m_scale, so they are multiplied by the ratio of new to old:
// from 1 to 2, a top of 10 and a height of 20 become 20 and 60 - 20 = 40. The scale must not be 0,
// as the next call divides by it.
void CLayoutElement::SetScale(double scale)
{
    const double f = scale / m_scale;
    m_scale = scale;
    if (f == 1.0)
        return;
    // Read before the first write, because the new height is worked out from the old top and the
    // new width from the old left.
    const double t = m_top.GetRaw(), l = m_left.GetRaw(), w = m_width.GetRaw(), h = m_height.GetRaw();
    // An automatic value is passed over; doubled, its -1 would become -2 and no longer count as
    // automatic.
    if (!IsHeightAuto())
        m_height = (t + h) * f - t * f;
    if (!IsWidthAuto())
        m_width = (l + w) * f - l * f;
    if (!IsTopAuto())
        m_top = t * f;
    if (!IsLeftAuto())
        m_left = l * f;
}

void CLayoutElement::ApplyScaleToGeometry(double) {}

void CLayoutElement::SetDataIndex(int32_t index)
{
    m_dataIndex = index;
    // The mark ends the recursion when elements are linked in a ring: if two link to each other,
    // the second finds the first marked and does not call it back.
    BeginIndexUpdate();
    for (CLayoutElement* linked : m_linked)
        if (!linked->IsUpdatingIndex())
            linked->SetDataIndex(index);
    EndIndexUpdate();
}

void CLayoutElement::AddLinkedElement(CLayoutElement* element)
{
    if (element)
        m_linked.push_back(element);
}

// The parent, the flow positions and the repeat count stay this element's own. With copyIndex
// false, so do the index and the links.
void CLayoutElement::CopyFrom(const CLayoutElement& other, bool copyIndex)
{
    m_controller = other.m_controller;
    m_resolution = other.m_resolution;
    m_scale = other.m_scale;
    m_enabled = other.m_enabled;
    m_visible = other.m_visible;
    m_top = other.m_top;
    m_left = other.m_left;
    m_width = other.m_width;
    m_height = other.m_height;
    m_keys = other.m_keys;
    if (copyIndex) {
        m_dataIndex = other.m_dataIndex;
        m_linked.clear();
        m_updatingIndex = false;
    }
}

bool CLayoutElement::TakeFlowPlace(bool, double, double, double&)
{
    return false;
}

const CLayoutElement* CLayoutElement::GetSection(uint32_t) const
{
    return nullptr;
}

// An explicit TOP is returned without touching the parent's flow. An automatic one takes the next
// place there and moves the flow on, so a second call in the same pass would take a second place.
// Without a parent or a flow the answer is 0, and m_flowTop keeps its earlier value.
double CLayoutElement::PlaceTop(double scale)
{
    if (!IsTopAuto())
        return GetTop(scale);
    double p = 0;
    if (!m_parent || !m_parent->TakeFlowPlace(true, GetHeight(scale), scale, p))
        return 0;
    m_flowTop.SetScaled(p, scale);
    return p;
}

double CLayoutElement::PlaceLeft(double scale)
{
    if (!IsLeftAuto())
        return GetLeft(scale);
    double p = 0;
    if (!m_parent || !m_parent->TakeFlowPlace(false, GetWidth(scale), scale, p))
        return 0;
    m_flowLeft.SetScaled(p, scale);
    return p;
}

// Moves the parent's flow as PlaceTop does, unlike GetTopPixels, which just reads.
int32_t CLayoutElement::PlaceTopPixels(double resolution, double scale)
{
    return LayoutPointsToPixels(PlaceTop(scale), resolution);
}

int32_t CLayoutElement::PlaceLeftPixels(double resolution, double scale)
{
    return LayoutPointsToPixels(PlaceLeft(scale), resolution);
}
