/*
 * Carries a model between memory and three stored forms: XML text, a binary auto-save block and
 * older resource records. The XML helpers throw Refused on a structural fault, and Guarded turns
 * every exception at the XML entry points into a status. Reading goes from the root to its panels
 * and their grids, and a panel is filled completely before the model takes it over. Numbers that
 * do not parse mostly read as 0, whereas a bad grid size or colour ends the load. Values are
 * applied as they are read, so those before a fault remain.
 */
#include "plugins/drapescope/DrapescopeModel.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/MeasurementUnits.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/base/WholeFile.h"
#include "platform/psapi/PSCodes.h"

#include <Poco/DOM/Element.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/Node.h>
#include <Poco/DOM/Text.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string_view>

using Poco::XML::Element;
using Poco::XML::Node;

namespace drapescope {
namespace {

constexpr const char* kRoot = "DrapescopeModel";
// The position of a word is the fill mode's number in the panel, so the order is part of the
// stored format.
constexpr const char* kFillWords[] = {"none", "image", "color", "backimage"};
// The position of a word is the number of the colour space, and kSpaceComponents is read with the
// same index. The two tables must be kept in step.
constexpr const char* kSpaceWords[] = {"RGB", "HSB", "CMYK", "LAB", "GRAY", "HSL"};
constexpr int kSpaceComponents[] = {3, 3, 4, 3, 1, 3};
// Room for every element and attribute name of the model (they are about thirty).
constexpr unsigned long kNamePool = 256;

// A structural fault of the model text: the load or save ends with 65500.
struct Refused
{
};

bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // A negative char is not a valid argument of tolower, so the bytes of UTF-8 text
               // are made unsigned first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The attribute of that name in any case.
bool Attribute(const Element* element, std::string_view name, std::string& value)
{
    // Poco leaves the release of this map to the caller, and the AutoPtr does it on both ways out.
    Poco::AutoPtr<Poco::XML::NamedNodeMap> attributes = element->attributes();
    for (unsigned long i = 0; i < attributes->length(); ++i) {
        const Node* attribute = attributes->item(i);
        if (SameNoCase(attribute->nodeName(), name)) {
            value = attribute->nodeValue();
            return true;
        }
    }
    return false;
}

// A whole number from the start of the text; false when there is none.
bool ParseInt(std::string_view text, int64_t& value)
{
    text = Trim(text);
    // from_chars accepts a minus but no plus, so a plus is taken off by hand. It stops at the
    // first character that does not belong to the number: "12px" gives 12.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data();
}

// Integers that do not parse read as 0; the rest is cut to 32 bits as stored.
int32_t IntOf(const std::string& text)
{
    int64_t value = 0;
    // A number past 64 bits does not parse and reads as 0, while 5000000000 does parse and is held
    // at 2147483647.
    if (!ParseInt(text, value))
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

double DoubleOf(std::string_view text)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    // from_chars does not depend on the locale, so the decimal sign is a point on every system.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data() ? value : 0.0;
}

const Element* Child(const Element* element, const char* name)
{
    return NXML::FindChildElement(name, element);
}

// The element's own text: its text children joined.
std::string TextOf(const Element* element)
{
    std::string text;
    // Text can be spread over several text and CDATA nodes, so all of them are collected. Text
    // inside child elements is left out.
    for (const Node* child = element->firstChild(); child; child = child->nextSibling())
        if (child->nodeType() == Node::TEXT_NODE || child->nodeType() == Node::CDATA_SECTION_NODE)
            text += child->nodeValue();
    return text;
}

// Attribute names are matched in any case, so an element reached by name holds them.
template <class Apply> void IfAttribute(const Element* element, std::string_view name, Apply apply)
{
    std::string value;
    if (Attribute(element, name, value))
        apply(value);
}

std::string NameFromText(const std::string& text)
{
    return CutUtf8(text, kMaxNameBytes);
}

// "h,v": false when the text is not two whole numbers.
bool ParsePoint(const std::string& text, Point32& point)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    int64_t h = 0;
    int64_t v = 0;
    if (!ParseInt(std::string_view(text).substr(0, comma), h) ||
        !ParseInt(std::string_view(text).substr(comma + 1), v))
        return false;
    // Unlike IntOf, which clamps, a coordinate past 32 bits refuses the whole point and leaves the
    // caller's value untouched.
    if (h < INT32_MIN || h > INT32_MAX || v < INT32_MIN || v > INT32_MAX)
        return false;
    // The text has the horizontal value first, Point32 the vertical one: "10,20" gives v = 20 and
    // h = 10.
    point = Point32{static_cast<int32_t>(v), static_cast<int32_t>(h)};
    return true;
}

// A coordinate read at the resolution, as a float in pixels; what is no finite float
// reads as 0.
float Coordinate(std::string_view text, double resolution, int32_t unit)
{
    // The conversion to pixels rounds to whole pixels even when the text is already in pixels, so
    // 12.4 reads as 12. A resolution of 0 yields no finite number and ends as 0 below.
    const double pixels = ConvertMeasurement(DoubleOf(text), resolution, unit, kMeasurePx);
    if (!std::isfinite(pixels) || std::fabs(pixels) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(pixels);
}

void ReadGrid(CFGridSelection& grid, double resolution, const Element* element)
{
    // The look-ups by name give null for a missing element, and a grid that is asked for but
    // absent is a fault.
    if (!element)
        throw Refused{};
    std::string value;
    const int32_t rows = Attribute(element, "Rows", value) ? IntOf(value) : 0;
    const int32_t cols = Attribute(element, "Columns", value) ? IntOf(value) : 0;
    int32_t unit = kMeasurePx;
    if (Attribute(element, "Units", value)) {
        unit = ParseMeasurementUnit(value);
        // A word the parser does not know counts as points; no word at all as pixels.
        if (unit == kMeasureNoUnit)
            unit = kMeasurePx;
    }
    // A missing or unreadable side arrives here as 0 and is refused. The product is formed in 64
    // bits, so it cannot overflow before it is compared.
    if (rows <= 0 || cols <= 0 || rows > kMaxGridSide || cols > kMaxGridSide ||
        int64_t(rows) * cols > kMaxGridPoints)
        throw Refused{};
    if (!grid.SetSize(rows, cols))
        throw Refused{};
    grid.Lock();
    // Set up right after Lock, so that every way out, an exception included, leaves the grid
    // unlocked.
    const tvrk::base::ScopeGuard unlock([&grid] {
        if (grid.IsLocked())
            grid.Unlock();
    });
    const std::string text = TextOf(element);
    const int64_t total = int64_t(rows) * cols;
    int64_t n = 0;
    size_t start = 0;
    // Empty text, or text that ends in a semicolon, still gives one last empty piece, which reads
    // as a node at 0,0. Pieces beyond the grid's size are ignored, and nodes for which the text
    // has no piece are not set here.
    while (start <= text.size() && n < total) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view piece = std::string_view(text).substr(start, end - start);
        const size_t comma = piece.find(',');
        // A piece without a comma gives its one number to both directions.
        const std::string_view hText = comma == std::string_view::npos ? piece : piece.substr(0, comma);
        const std::string_view vText = comma == std::string_view::npos ? piece : piece.substr(comma + 1);
        const PointF node{Coordinate(vText, resolution, unit), Coordinate(hText, resolution, unit)};
        // Nodes are stored row by row: with 4 columns, n = 6 is row 1, column 2.
        grid.SetNode(static_cast<int32_t>(n / cols), static_cast<int32_t>(n % cols), node);
        ++n;
        start = end + 1;
    }
}

void ReadColor(CDrapescopePanel& panel, const Element* element)
{
    std::string spaceWord;
    // Without a colour space the element is ignored, as it is further down without any text. An
    // unknown space word, by contrast, ends the load.
    if (!Attribute(element, "Space", spaceWord))
        return;
    int16_t space = -1;
    for (int16_t i = 0; i < 6; ++i)
        if (SameNoCase(Trim(spaceWord), kSpaceWords[i]))
            space = i;
    if (space < 0)
        throw Refused{};
    const std::string text = TextOf(element);
    if (Trim(text).empty())
        return;
    uint8_t color[4];
    int16_t oldSpace = 0;
    // Starts from the panel's present colour, so components that the text does not give keep their
    // values: three numbers leave the fourth byte alone.
    panel.GetColor(color, oldSpace);
    size_t start = 0;
    int count = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        int64_t component = 0;
        // The count is tested first, so a fifth component is refused before it could be written
        // past the array. An empty piece does not parse either, so "10,20," is refused as well.
        if (count == 4 || !ParseInt(std::string_view(text).substr(start, end - start), component))
            throw Refused{};
        // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
        color[count++] = static_cast<uint8_t>(component & 0xFF);
        start = end + 1;
    }
    panel.SetColor(color, space);
}

void ReadPanel(CDrapescopePanel& panel, const Element* element)
{
    if (!element)
        throw Refused{};
    // Most attributes are optional, and a missing one leaves the panel's own value in place.
    IfAttribute(element, "Name", [&](const std::string& v) { panel.SetName(NameFromText(v).c_str()); });
    IfAttribute(element, "MaskName",
                [&](const std::string& v) { panel.SetMaskName(NameFromText(v).c_str()); });
    IfAttribute(element, "MaskIndex", [&](const std::string& v) { panel.SetMaskIndex(int16_t(IntOf(v))); });
    std::string shadows;
    // A missing shadows name is an exception to that rule: it is set to none explicitly.
    if (Attribute(element, "ShadowsName", shadows))
        panel.SetShadowsName(NameFromText(shadows).c_str());
    else
        panel.SetShadowsName("ShadowsNone");
    IfAttribute(element, "ShadowsIndex",
                [&](const std::string& v) { panel.SetShadowsIndex(int16_t(IntOf(v))); });
    IfAttribute(element, "GroupID", [&](const std::string& v) { panel.SetGroupID(IntOf(v)); });
    IfAttribute(element, "FillMode", [&](const std::string& v) {
        // A word that is not in the table leaves the fill mode unchanged.
        for (int16_t i = 0; i < 4; ++i)
            if (SameNoCase(Trim(v), kFillWords[i]))
                panel.SetFillMode(i);
    });
    IfAttribute(element, "Brightness", [&](const std::string& v) { panel.SetBrightness(int16_t(IntOf(v))); });
    IfAttribute(element, "Contrast", [&](const std::string& v) { panel.SetContrast(int16_t(IntOf(v))); });
    IfAttribute(element, "Light", [&](const std::string& v) { panel.SetLight(int16_t(IntOf(v))); });
    IfAttribute(element, "Scale", [&](const std::string& v) { panel.SetScale(DoubleOf(v)); });

    // The texture's resolution has to be set before the grids are read, because ReadGrid converts
    // their coordinates with it.
    if (const Element* texture = Child(element, "Texture")) {
        IfAttribute(texture, "Path", [&](const std::string& v) { panel.SetTexturePath(v.c_str()); });
        IfAttribute(texture, "Angle", [&](const std::string& v) { panel.SetAngle(DoubleOf(v)); });
        IfAttribute(texture, "Resolution",
                    [&](const std::string& v) { panel.SetTextureResolution(DoubleOf(v), false); });
    }
    if (const Element* color = Child(element, "Color"))
        ReadColor(panel, color);
    // The outer element may be missing, but once it is there it must hold a Grid, since ReadGrid
    // refuses null.
    if (const Element* model = Child(element, "ModelGrid"))
        ReadGrid(panel.GetModelGrid(), panel.GetTextureResolution(), Child(model, "Grid"));
    if (const Element* texture = Child(element, "TextureGrid"))
        ReadGrid(panel.GetTextureGrid(), panel.GetTextureResolution(), Child(texture, "Grid"));
}

// Runs a reader or writer: its own faults and every exception give 65500.
template <class Body> int32_t Guarded(Body body)
{
    // Refused has no handler of its own: it ends in the last one, which reports it and gives the
    // same status as a shortage of memory, where nothing is reported.
    try {
        body();
        return 0;
    } catch (const std::bad_alloc&) {
        return kStatusFailed;
    } catch (...) {
        tvrk::TellCurrentFailure("drapescope model");
        return kStatusFailed;
    }
}

// ---- writing ----

std::string GridText(const CFGridSelection& grid)
{
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    std::string text;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            PointF node{};
            grid.GetNode(r, c, node);
            // The separator goes before each node but the first. One at the end would be read back
            // as a further node at 0,0.
            if (!text.empty())
                text += ';';
            text += FloatToString(node.h);
            text += ',';
            text += FloatToString(node.v);
        }
    return text;
}

// The grid's points as the element's text, then its attributes.
void FillGrid(NXML& xml, const CFGridSelection& grid, Element* element)
{
    if (!element)
        throw Refused{};
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    grid.Lock();
    const std::string text = GridText(grid);
    // The lock covers only the reading of the nodes and is gone before the Refused below can be
    // thrown.
    if (grid.IsLocked())
        grid.Unlock();
    if (!text.empty() && !xml.AddText(text, element))
        throw Refused{};
    element->setAttribute("Rows", std::to_string(rows));
    element->setAttribute("Columns", std::to_string(cols));
    // The nodes are written as the grid holds them, in pixels, so the unit is fixed and no
    // resolution takes part in writing.
    element->setAttribute("Units", "pixels");
}

std::string ScaleText(double scale)
{
    char buffer[64];
    // Two decimals are kept, so a scale of 1.256 is stored as 1.26 and does not come back exactly.
    std::snprintf(buffer, sizeof buffer, "%.2f", scale);
    return buffer;
}

void AddPanel(NXML& xml, const CDrapescopePanel& panel, Element* parent)
{
    NAttributeList attributes{{"Name", PanelName(panel)},
                              {"MaskName", PanelMaskName(panel)},
                              {"MaskIndex", std::to_string(panel.GetMaskIndex())}};
    const std::string shadows = PanelShadowsName(panel);
    // An empty name is left out, and ReadPanel then sets the name for none.
    if (!shadows.empty())
        attributes.emplace_back("ShadowsName", shadows);
    attributes.emplace_back("ShadowsIndex", std::to_string(panel.GetShadowsIndex()));
    // Group 0 is not written. On reading, the panel then keeps the group it was created with.
    if (panel.GetGroupID() != 0)
        attributes.emplace_back("GroupID", std::to_string(panel.GetGroupID()));
    const int16_t fill = panel.GetFillMode();
    // A fill mode outside the table is written as "none", so it does not stop the save.
    attributes.emplace_back("FillMode", fill >= 0 && fill < 4 ? kFillWords[fill] : kFillWords[0]);
    attributes.emplace_back("Brightness", std::to_string(panel.GetBrightness()));
    attributes.emplace_back("Contrast", std::to_string(panel.GetContrast()));
    attributes.emplace_back("Light", std::to_string(panel.GetLight()));
    attributes.emplace_back("Scale", ScaleText(panel.GetScale()));
    Element* element = xml.AddElement("Panel", &attributes, parent);

    NAttributeList texture;
    if (panel.HasTexturePath())
        texture.emplace_back("Path", PanelTexturePath(panel));
    texture.emplace_back("Angle", DoubleToString(panel.GetAngle()));
    texture.emplace_back("Resolution", DoubleToString(panel.GetTextureResolution()));
    xml.AddElement("Texture", &texture, element);

    uint8_t color[4];
    int16_t space = 0;
    panel.GetColor(color, space);
    // The space is used as an index into both tables, so it is checked first; a bad one ends the
    // save, unlike a bad fill mode.
    if (space < 0 || space > 5)
        throw Refused{};
    std::string components;
    // Only the components that the space has are written: one for GRAY, four for CMYK.
    for (int i = 0; i < kSpaceComponents[space]; ++i)
        components += (i ? "," : "") + std::to_string(color[i]);
    const NAttributeList colorAttributes{{"Space", kSpaceWords[space]}};
    Element* colorElement = xml.AddElement("Color", &colorAttributes, element);
    if (!xml.AddText(components, colorElement))
        throw Refused{};

    // The inner call runs first and gives the parent of the Grid element. FillGrid throws Refused
    // when it is handed null instead of an element.
    FillGrid(xml, panel.GetModelGrid(),
             xml.AddElement("Grid", nullptr, xml.AddElement("ModelGrid", nullptr, element)));
    FillGrid(xml, panel.GetTextureGrid(),
             xml.AddElement("Grid", nullptr, xml.AddElement("TextureGrid", nullptr, element)));
}

std::string FromStored(const std::string& bytes)
{
    return NString(bytes.c_str()).GetUtf8();
}

std::string NameOf(const CDrapescopePanel& panel, void (CDrapescopePanel::*get)(char*, int32_t) const)
{
    // Zeroed first, so that a getter which writes nothing gives an empty name.
    char buffer[512] = {};
    (panel.*get)(buffer, sizeof buffer);
    return FromStored(buffer);
}

// A document holding a copy of the element (the single-element readers take one).
Element* RootNamed(const NXML& xml, const char* name)
{
    return xml.FindNode(name);
}

double BigEndianDouble(const uint8_t* p)
{
    // The first four bytes are the high half: 3F F0 followed by six zero bytes is 1.0. Copying the
    // bits with memcpy keeps to the language's aliasing rules.
    const uint64_t bits = uint64_t{tvrk::base::LoadBig32(p)} << 32 | tvrk::base::LoadBig32(p + 4);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The whole file, at most kMaxFileBytes; false when it cannot be read or is larger.
bool ReadFileBounded(const std::string& path, std::vector<uint8_t>& bytes)
{
    return tvrk::base::ReadWholeFile(path, uint64_t(kMaxFileBytes), bytes) ==
           tvrk::base::WholeFileStatus::kRead;
}

} // namespace

// Converts in two steps through points, 72 to the inch, so each unit needs one factor in and one
// out. A unit without a case counts as points on either side. 25.4 mm are 72 points, which at a
// resolution of 300 are 72 / 72 * 300 = 300 pixels.
double ConvertMeasurement(double value, double resolution, int32_t from, int32_t to)
{
    const double magnitude = std::fabs(value);
    // Values that are not numbers, and magnitudes from 1e51 up, come back as they were, so such a
    // result is still in the unit it came in.
    if (std::isnan(value) || (magnitude > 1e-7 && magnitude >= 1e51))
        return value;
    double points = value;
    switch (from) {
    case kMeasureMM:
        points = value * 2.834645669291339;
        break;
    case kMeasureCM:
        points = value * 28.34645669291339;
        break;
    case kMeasureM:
        points = value * 2834.645669291339;
        break;
    case kMeasureIn:
        points = value * 72;
        break;
    case kMeasure864:
        points = value * 864;
        break;
    case kMeasurePx:
        // Pixels are the only unit that depends on the resolution, here and on the way out.
        points = value / resolution * 72;
        break;
    default:
        break;
    }
    switch (to) {
    case kMeasureMM:
        return points * 0.35277777777777775;
    case kMeasureCM:
        return points * 0.35277777777777775 / 10;
    case kMeasureM:
        return points * 0.35277777777777775 / 10 / 100;
    case kMeasureIn:
        return points / 72;
    case kMeasure864:
        return points / 864;
    case kMeasurePx: {
        const double p = points / 72 * resolution;
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The other units are returned
        // unrounded.
        return p < 0 ? std::ceil(p - 0.5) : std::floor(p + 0.5);
    }
    default:
        return points;
    }
}

std::string CutUtf8(const std::string& text, size_t maxBytes)
{
    return text.substr(0, tvrk::base::Utf::Utf8Cut(text, maxBytes));
}

std::string PanelName(const CDrapescopePanel& panel)
{
    return NameOf(panel, &CDrapescopePanel::GetName);
}

std::string PanelMaskName(const CDrapescopePanel& panel)
{
    return NameOf(panel, &CDrapescopePanel::GetMaskName);
}

std::string PanelShadowsName(const CDrapescopePanel& panel)
{
    return NameOf(panel, &CDrapescopePanel::GetShadowsName);
}

std::string PanelTexturePath(const CDrapescopePanel& panel)
{
    std::string bytes;
    panel.GetTexturePath(bytes);
    return FromStored(bytes);
}

int32_t ReadGridXML(CFGridSelection& grid, double resolution, const NXML& xml)
{
    // A missing root reaches ReadGrid as null and is refused inside Guarded, so the caller gets a
    // status.
    return Guarded([&] { ReadGrid(grid, resolution, RootNamed(xml, "Grid")); });
}

int32_t WriteGridXML(const CFGridSelection& grid, double /*resolution*/, NXML& xml)
{
    return Guarded([&] {
        if (xml.CreateDocument("Grid", kNamePool) != 0)
            throw Refused{};
        FillGrid(xml, grid, xml.FindNode("Grid"));
    });
}

int32_t ReadPanelXML(CDrapescopePanel& panel, const NXML& xml)
{
    return Guarded([&] { ReadPanel(panel, RootNamed(xml, "Panel")); });
}

int32_t WritePanelXML(const CDrapescopePanel& panel, NXML& xml)
{
    return Guarded([&] {
        // AddPanel needs a parent element, so the panel is built below the root of a temporary
        // model, and its Panel element alone is then handed to xml by path.
        NXML model;
        if (model.CreateDocument(kRoot, kNamePool) != 0)
            throw Refused{};
        AddPanel(model, panel, model.FindNode(kRoot));
        if (!model.GetNode(std::string(kRoot) + ".Panel", &xml, -1))
            throw Refused{};
    });
}

int32_t ReadModelXML(CDrapescopeData& data, const NXML& xml)
{
    return Guarded([&] {
        const Element* root = RootNamed(xml, kRoot);
        if (!root)
            throw Refused{};
        IfAttribute(root, "Rate", [&](const std::string& v) { data.SetRate(DoubleOf(v), false); });
        // Has to come before the panels, because each new panel is constructed with the model's
        // resolution.
        IfAttribute(root, "Resolution",
                    [&](const std::string& v) { data.SetResolution(DoubleOf(v), false); });
        std::string sizeX;
        std::string sizeY;
        // Half a size is not applied: both attributes must be there.
        if (Attribute(root, "SizeX", sizeX) && Attribute(root, "SizeY", sizeY))
            data.SetSize(IntOf(sizeX), IntOf(sizeY), false);
        std::string ruleStart;
        std::string ruleEnd;
        if (Attribute(root, "RuleStart", ruleStart) && Attribute(root, "RuleEnd", ruleEnd)) {
            Point32 start{};
            Point32 end{};
            Point32 oldStart{};
            Point32 oldEnd{};
            // An end whose text does not parse keeps its old position, or gets 0,0 when the model
            // had no rule. With one of the attributes missing, the rule is not touched at all.
            if (!data.GetRule(oldStart, oldEnd))
                oldStart = oldEnd = Point32{};
            const bool haveStart = ParsePoint(ruleStart, start);
            const bool haveEnd = ParsePoint(ruleEnd, end);
            data.SetRule(haveStart ? start : oldStart, haveEnd ? end : oldEnd);
        }
        for (const Node* child = root->firstChild(); child; child = child->nextSibling()) {
            // Element names are compared exactly, unlike attribute names, and other children are
            // passed over.
            if (child->nodeType() != Node::ELEMENT_NODE || child->nodeName() != "Panel")
                continue;
            auto panel =
                std::make_unique<CDrapescopePanel>(data.GetController(), data.GetResolution(), &data);
            ReadPanel(*panel, static_cast<const Element*>(child));
            // The unique_ptr stays the owner until AddItems has taken the panel. A fault in
            // ReadPanel or a refusal by the list therefore frees it, and release afterwards
            // prevents a second delete.
            CDrapescopePanel* raw = panel.get();
            if (data.AddItems(&raw, 1) < 0)
                throw Refused{};
            panel.release();
        }
    });
}

int32_t WriteModelXML(const CDrapescopeData& data, NXML& xml)
{
    return Guarded([&] {
        NAttributeList attributes{{"Rate", DoubleToString(data.GetRate())},
                                  {"Resolution", DoubleToString(data.GetResolution())},
                                  {"SizeX", std::to_string(data.GetSizeX())},
                                  {"SizeY", std::to_string(data.GetSizeY())}};
        Point32 start{};
        Point32 end{};
        if (data.GetRule(start, end)) {
            // The horizontal value is written first, as ParsePoint expects it.
            attributes.emplace_back("RuleStart", std::to_string(start.h) + "," + std::to_string(start.v));
            attributes.emplace_back("RuleEnd", std::to_string(end.h) + "," + std::to_string(end.v));
        }
        // The text is built in a document of its own and assigned at the end, so the caller's xml
        // is unchanged when a panel is refused.
        NXML model;
        if (model.CreateDocument(kRoot, kNamePool) != 0 || !model.SetAttributes(kRoot, attributes))
            throw Refused{};
        Element* root = model.FindNode(kRoot);
        for (int32_t i = 0; i < data.GetCount(); ++i) {
            const CDrapescopePanel* panel = data.GetPanel(i);
            if (!panel)
                throw Refused{};
            AddPanel(model, *panel, root);
            root = model.FindNode(kRoot);
        }
        xml = model;
    });
}

int32_t LoadModelFile(CDrapescopeData& data, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBounded(path, bytes))
        return kStatusFileError;
    NXML xml;
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    // Text that cannot be loaded as XML counts as a file error. Text that loads but has the wrong
    // structure gets its status from ReadModelXML.
    try {
        if (!xml.LoadStream(stream))
            return kStatusFileError;
    } catch (...) {
        tvrk::TellCurrentFailure("LoadModelFile");
        return kStatusFileError;
    }
    return ReadModelXML(data, xml);
}

int32_t SaveModelFile(const CDrapescopeData& data, const std::string& path)
{
    NXML xml;
    // The text is complete before the file is touched, so a model that cannot be written leaves
    // the file as it was.
    if (const int32_t status = WriteModelXML(data, xml))
        return status;
    try {
        return xml.SaveFile(path) ? 0 : kStatusFileError;
    } catch (...) {
        tvrk::TellCurrentFailure("SaveModelFile");
        return kStatusFileError;
    }
}

int32_t EncodeAutoSave(const CDrapescopeData& data, std::vector<uint8_t>& buffer)
{
    try {
        const int32_t length = data.GetFlatSize();
        if (length < 0)
            return kStatusFailed;
        // The block has four bytes of signature, four bytes with the stream's length, high byte
        // first, and then the stream. A stream of 100 bytes makes a block of 108 with the length
        // 00 00 00 64.
        buffer.assign(size_t(length) + 8, 0);
        std::memcpy(buffer.data(), "XVD ", 4);
        tvrk::base::StoreBig32(buffer.data() + 4, uint32_t(length));
        int32_t written = 0;
        if (data.Flatten(buffer.data() + 8, &written) != 0)
            return kStatusFailed;
        return 0;
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    }
}

int32_t DecodeAutoSave(CDrapescopeData& data, const uint8_t* bytes, size_t size)
{
    // The two statuses tell different cases apart: no signature means bytes of some other kind,
    // while failed means a block of this kind that is cut short or damaged.
    if (size < 4 || std::memcmp(bytes, "XVD ", 4) != 0)
        return kStatusNoSignature;
    if (size < 8)
        return kStatusFailed;
    const uint32_t length = tvrk::base::LoadBig32(bytes + 4);
    // The size is at least 8 here, so the subtraction cannot wrap. The second test keeps the cast
    // to int32_t below within range, and bytes after the stated length are ignored.
    if (length > size - 8 || length > uint32_t(INT32_MAX))
        return kStatusFailed;
    try {
        // The list stream replaces the panels: it is read into a scratch model first, so
        // that a damaged one leaves the panels as they were.
        CDrapescopeData scratch(data.GetController(), data.GetSizeX(), data.GetSizeY(), data.GetResolution());
        int32_t read = 0;
        if (scratch.Unflatten(bytes + 8, int32_t(length), &read) != 0)
            return kStatusFailed;
        return data.Unflatten(bytes + 8, int32_t(length), &read) == 0 ? 0 : kStatusFailed;
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    } catch (...) {
        tvrk::TellCurrentFailure("DecodeAutoSave");
        return kStatusFailed;
    }
}

int32_t LoadAutoSaveFile(CDrapescopeData& data, const std::string& path)
{
    std::vector<uint8_t> bytes;
    try {
        if (!ReadFileBounded(path, bytes))
            return kStatusFileError;
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    }
    // An empty file gives size 0, and DecodeAutoSave then returns before it reads through the
    // pointer, which may be null.
    return DecodeAutoSave(data, bytes.data(), bytes.size());
}

int32_t SaveAutoSaveFile(const CDrapescopeData& data, const std::string& path)
{
    std::vector<uint8_t> buffer;
    // Encoding is finished before the write begins, so a failure here leaves an existing file
    // alone.
    if (const int32_t status = EncodeAutoSave(data, buffer))
        return status;
    try {
        tvrk::base::AtomicFile::Write(path, buffer);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("SaveAutoSaveFile");
        return kStatusFileError;
    }
}

int32_t ApplyOldResource(CDrapescopeData& data, ResType type, const uint8_t* bytes, int32_t length)
{
    // An empty record is no error: nothing is applied and the load can go on.
    if (!bytes || length <= 0)
        return 0;
    if (type == kPanelResource) {
        auto panel = std::make_unique<CDrapescopePanel>(data.GetController(), data.GetResolution(), &data);
        const int16_t status = panel->Unflatten(bytes, length);
        // An old record whose embedded block was skipped still gives its panel.
        if (status != 0 && status != CDrapescopePanel::kOldRecordBlock)
            return status;
        // As in ReadModelXML, the panel is given up only after the list has taken it.
        CDrapescopePanel* raw = panel.get();
        if (data.AddItems(&raw, 1) < 0)
            return psapi::kPSMemFullErr;
        panel.release();
        return 0;
    }
    if (type == kScaleResource && length >= 8) {
        const double scale = BigEndianDouble(bytes);
        // The record holds the inverse of the rate: 0.5 gives a rate of 2. Zero, values that are
        // not finite and values too small to have a finite inverse leave the rate alone.
        if (scale != 0 && std::isfinite(scale) && std::isfinite(1 / scale))
            data.SetRate(1 / scale, false);
    } else if (type == kResolutionResource && length >= 8) {
        data.SetResolution(BigEndianDouble(bytes), false);
    } else if (type == kSizeResource && length >= 4) {
        // The height comes first, and both are signed 16-bit numbers: 02 58 03 20 is 600 high and
        // 800 wide.
        const auto height = int16_t(tvrk::base::LoadBig16(bytes));
        const auto width = int16_t(tvrk::base::LoadBig16(bytes + 2));
        data.SetSize(width, height, false);
    }
    return 0;
}

int32_t ReadModelFromResources(CDrapescopeData& data, ModelResourceSource& source, bool& olderFound)
{
    // Cleared first, so that every early return leaves it false.
    olderFound = false;
    NXML xml;
    if (const int32_t status = source.ReadModelText(xml))
        return status;
    // The text is enough only when it is read without a fault and gives at least one panel.
    // Otherwise the older records follow, and their values replace what the text had already set.
    if (ReadModelXML(data, xml) == 0 && data.GetCount() > 0)
        return 0;
    if (const int32_t status = source.ReadPanelRecords(data))
        return status;
    // Each type is paired with the number of bytes its value takes; none may exceed the 8 bytes of
    // the buffer below.
    constexpr struct
    {
        ResType type;
        int32_t length;
    } kValues[] = {{kScaleResource, 8}, {kResolutionResource, 8}, {kSizeResource, 4}};
    for (const auto& value : kValues) {
        uint8_t bytes[8] = {};
        // Goes in as the room available and is read again after the call as the record's length.
        int32_t length = value.length;
        const int32_t status = source.ReadResource(value.type, bytes, &length);
        // This status does not end the load: the model keeps its present value and the next record
        // is tried.
        if (status == -109)
            continue;
        if (status)
            return status;
        // The clamp holds the length within the buffer whatever the source reports, and
        // ApplyOldResource skips a value that is too short.
        ApplyOldResource(data, value.type, bytes, std::clamp(length, 0, value.length));
    }
    olderFound = data.GetCount() > 0;
    return 0;
}

} // namespace drapescope
