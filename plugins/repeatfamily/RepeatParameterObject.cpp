/*
 * Turns a repeat description into an XML object of id-tagged properties, and reads such an object
 * back into parameters. Writing builds the text by concatenation: pixel fields go out as numbers,
 * measurements as strings with a unit, and strings pass through EscapeXmlText on the way. Reading
 * parses the text, walks the properties directly under the object and lets ReadProperty take those
 * that belong to the requested kind. Members without a usable property keep what the caller put in
 * them, so defaults have to be set before the call. Element names and ids are compared without
 * regard to case.
 */
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include "framework/host/helpers/AutoRapport.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "platform/base/Utf.h"

#include <Poco/DOM/Element.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/Node.h>
#include <Poco/NumberFormatter.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>

namespace {

// The id is escaped here, but value goes in as it stands because it carries markup such as
// <true/>. A caller that passes text must escape it first, as XmlPropertyString does.
std::string Property(const char* id, std::string_view value)
{
    std::string out = "<property id = \"";
    out += EscapeXmlText(id);
    out += "\" >";
    out += value;
    out += "</property>";
    return out;
}

// A pixel value as a decimal integer, truncated; out of the 32-bit range saturates.
std::string Integer(double value)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, where
    // converting it to an integer is undefined.
    if (std::isnan(value))
        return "0";
    if (value >= 2147483647.0)
        return "2147483647";
    if (value <= -2147483648.0)
        return "-2147483648";
    return std::to_string(static_cast<int32_t>(value));
}

std::string TwoDecimals(double value)
{
    NString text;
    text.SetDouble(value, 2);
    return text.GetStdString();
}

bool SameNoCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

const Poco::XML::Element* FirstChildNamed(const Poco::XML::Element& parent, const char* name)
{
    // Looks at direct children and not deeper. The node type test skips the white space and
    // comments between elements and is what makes the cast to Element valid.
    for (Poco::XML::Node* n = parent.firstChild(); n; n = n->nextSibling())
        if (n->nodeType() == Poco::XML::Node::ELEMENT_NODE && SameNoCase(n->nodeName(), name))
            return static_cast<const Poco::XML::Element*>(n);
    return nullptr;
}

bool IdOf(const Poco::XML::Element& element, std::string& id)
{
    // The DOM hands out a new attribute map that the receiver must release; the AutoPtr takes over
    // that reference and releases it on both returns.
    Poco::AutoPtr<Poco::XML::NamedNodeMap> attributes = element.attributes();
    for (unsigned long i = 0; i < attributes->length(); ++i) {
        const Poco::XML::Node* a = attributes->item(i);
        if (SameNoCase(a->nodeName(), "id")) {
            id = a->nodeValue();
            return true;
        }
    }
    return false;
}

double Number(const std::string& text)
{
    return NString(ParseMeasurementNumber(text)).ToDouble();
}

void ReadMeasurement(const std::string& text, double& value, int32_t& unit)
{
    unit = ParseMeasurementUnit(text);
    value = Number(text);
}

void ReadDrop(const std::string& text, OndavelParameters& p)
{
    // A slash makes the drop a ratio: "1/2" gives value 1 and denominator 2, and dropUnit keeps
    // its earlier content.
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        p.dropValue = NString(text.substr(0, slash)).ToDouble();
        p.dropDenominator = NString(text.substr(slash + 1)).ToDouble();
        return;
    }
    ReadMeasurement(text, p.dropValue, p.dropUnit);
    // Clears a denominator left from before, since one other than 0 would mark the drop as a
    // ratio.
    p.dropDenominator = 0.0;
}

// One property of the kind's keys: its string, number or boolean value into the members.
void ReadProperty(const std::string& id, const Poco::XML::Element& property, RepeatObjectKind kind,
                  OndavelParameters& p)
{
    // Accepts a string child first, then a number child, so a measurement may come in either form.
    // With neither it returns false and the member concerned stays as it was.
    const auto text = [&](std::string& out) {
        const Poco::XML::Element* value = FirstChildNamed(property, "string");
        if (!value)
            value = FirstChildNamed(property, "number");
        if (!value)
            return false;
        out = NXML::ValueOf(value);
        return true;
    };
    // Without a true or false child the member is left alone; if both are present, false wins
    // because it is tested last.
    const auto boolean = [&](bool& member) {
        if (FirstChildNamed(property, "true"))
            member = true;
        if (FirstChildNamed(property, "false"))
            member = false;
    };
    const auto is = [&](const char* key) { return SameNoCase(id, key); };
    std::string value;
    // Keys of another kind are ignored: an offset property met while reading a final size changes
    // nothing. In the conditions the key is compared before text(value) runs, so value is filled
    // for the matching key.
    switch (kind) {
    case RepeatObjectKind::kRapport:
        if (is("Horizontal"))
            boolean(p.horizontal);
        else if (is("SetOrigin"))
            boolean(p.setOrigin);
        else if (is("Drop_Units") && text(value))
            ReadDrop(value, p);
        break;
    case RepeatObjectKind::kFinalSize:
        if (is("FinalSizeHorizontal_Units") && text(value))
            ReadMeasurement(value, p.finalSizeHorizontal, p.finalSizeHorizontalUnit);
        else if (is("FinalSizeVertical_Units") && text(value))
            ReadMeasurement(value, p.finalSizeVertical, p.finalSizeVerticalUnit);
        else if (is("FinalOriginHorizontal_Units") && text(value))
            ReadMeasurement(value, p.finalOriginHorizontal, p.finalOriginHorizontalUnit);
        else if (is("FinalOriginVertical_Units") && text(value))
            ReadMeasurement(value, p.finalOriginVertical, p.finalOriginVerticalUnit);
        break;
    case RepeatObjectKind::kOffset:
        if (is("OffsetHorizontal_Units") && text(value))
            ReadMeasurement(value, p.offsetHorizontal, p.offsetHorizontalUnit);
        else if (is("OffsetVertical_Units") && text(value))
            ReadMeasurement(value, p.offsetVertical, p.offsetVerticalUnit);
        break;
    case RepeatObjectKind::kPreviewSize:
        // The preview sizes are taken as plain numbers; no unit is stored for them.
        if (is("PreviewSizeHorizontal_Pix") && text(value))
            p.previewSizeHorizontal = Number(value);
        else if (is("PreviewSizeVertical_Pix") && text(value))
            p.previewSizeVertical = Number(value);
        break;
    case RepeatObjectKind::kAutoRapport:
        if (is("AutoRapport_Active"))
            boolean(p.autoRapportActive);
        break;
    }
}

} // namespace

std::string EscapeXmlText(const std::string& given)
{
    // Bytes that are no UTF-8, and characters XML cannot carry (controls other than tab
    // and line ends, U+FFFE, U+FFFF), become U+FFFD: left in, they would make the whole
    // object unreadable.
    using tvrk::base::Utf;
    const std::string text = Utf::IsValidUtf8(given) ? given : Utf::Utf16ToUtf8(Utf::Utf8ToUtf16(given));
    constexpr const char* kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is sound in UTF-8: the characters escaped here are ASCII, and ASCII bytes
    // do not occur inside a multi-byte sequence. Other bytes are copied through, so accented text
    // survives unchanged.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += kReplacement;
            continue;
        }
        // U+FFFE and U+FFFF are the byte sequences EF BF BE and EF BF BF. The length test guards
        // the look at the third byte, and i += 2 together with the loop's own step passes over the
        // whole sequence.
        if (c == '\xEF' && text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < text.size() &&
            (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            out += kReplacement;
            i += 2;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Quotes need escaping because Property also puts escaped text inside a double-quoted id
        // attribute.
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string XmlPropertyBool(bool value, const char* id)
{
    return Property(id, value ? "<true/>" : "<false/>");
}

std::string XmlPropertyNumber(double value, const char* id)
{
    return Property(id, "<number>" + Poco::NumberFormatter::format(value) + "</number>");
}

std::string XmlPropertyUnsigned(uint32_t value, const char* id)
{
    return Property(id,
                    "<number>" + Poco::NumberFormatter::format(static_cast<unsigned>(value)) + "</number>");
}

std::string XmlPropertyString(const std::string& text, const char* id)
{
    return Property(id, "<string>" + EscapeXmlText(text) + "</string>");
}

std::string FourCharacters(int32_t code)
{
    // The highest byte comes first, so 0x4F4B2020 becomes "OK" and two spaces. A result of 0 has
    // four zero bytes and is written as "0"; -128 has bytes outside the printable range and is
    // written as "-128".
    const auto u = static_cast<uint32_t>(code);
    const std::string text{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    // Host error codes (-128, -108...) are no characters: their bytes would make the object
    // unreadable XML, so they are written as their decimal number.
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return std::to_string(code);
    return text;
}

std::string WriteRepeatResultObject(int32_t result)
{
    return "<object>" + XmlPropertyString(FourCharacters(result), "Result") + "</object>";
}

std::string MeasurementText(double pixels, int32_t unit, double repeatSize, double resolution)
{
    // Percent is written as repeats too: 150 pixels of a 300 pixel repeat is a value of 0.5 with
    // "rep". A repeat size of 0 gives 0 instead of a division by zero.
    if (unit == kMeasureRepeat || unit == kMeasurePercent)
        return TwoDecimals(repeatSize != 0.0 ? pixels / repeatSize : 0.0) + " rep";
    if (IsPhysicalLengthUnit(unit))
        return TwoDecimals(ConvertMeasurement(pixels, resolution, kMeasurePixel, unit)) + " " +
               UnitAbbreviation(unit);
    // Pixels, and units that are neither relative nor physical, end here with the fraction cut
    // off: 99.9 gives "99 px".
    return Integer(pixels) + " px";
}

std::string WriteRepeatParameterObject(const RepeatObjectSource& s)
{
    // Null pointers in the source are replaced by these default records, so the code below can
    // read the fields without further tests. They are constant and shared between calls.
    static const VRapport kEmpty{};
    static const OndavelParameters kDefaults{};
    const VRapport& r = s.rapport ? *s.rapport : kEmpty;
    const OndavelParameters& p = s.parameters ? *s.parameters : kDefaults;
    // u passes on the 32-bit pattern, so a field of -1 is written as 4294967295. px takes 64 bits
    // because the difference of two 32-bit edges may not fit in 32.
    const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    const auto px = [](int64_t v) { return std::to_string(v) + " px"; };

    std::string out = "<object>";
    out += XmlPropertyBool(r.tileType != 0, "Horizontal");
    // A denominator other than 0 writes the drop as a ratio such as "1/2". Otherwise offsetNum is
    // a pixel length, shown in the drop's unit and measured against the side it runs along: the
    // width when tileType is set, else the height.
    if (r.offsetDen != 0)
        out +=
            XmlPropertyString(std::to_string(r.offsetNum) + "/" + std::to_string(r.offsetDen), "Drop_Units");
    else
        out += XmlPropertyString(
            MeasurementText(r.offsetNum, p.dropUnit, r.tileType ? s.width : s.height, s.resolution),
            "Drop_Units");
    if (!s.withoutPreview)
        out += XmlPropertyBool(s.detected, "RapportDetection");
    out += XmlPropertyBool(r.extraByte1 != 0, "MostrarLinies");
    out += XmlPropertyBool(r.extraByte2 != 0, "MostrarRepeticions");
    out += XmlPropertyUnsigned(u(r.tileLeft), "RapportSizeLeft_Pix");
    out += XmlPropertyUnsigned(u(r.tileTop), "RapportSizeTop_Pix");
    out += XmlPropertyUnsigned(u(r.tileRight), "RapportSizeRight_Pix");
    out += XmlPropertyUnsigned(u(r.tileBottom), "RapportSizeBottom_Pix");
    // The record's field names do not describe their use here: secondLeft and secondTop are
    // written as the repetition counts, while secondBottom and secondRight serve below as edges of
    // the final area.
    out += XmlPropertyUnsigned(u(r.secondLeft), "RepeticionsHorizontal");
    out += XmlPropertyUnsigned(u(r.secondTop), "RepeticionsVertical");
    // The final area: top 40, left 44, bottom 48, right 52.
    const int32_t finalTop = r.secondBottom, finalLeft = r.secondRight, finalBottom = r.extentV,
                  finalRight = r.extentH;
    out += XmlPropertyUnsigned(u(finalLeft), "FinalSizeLeft_Pix");
    out += XmlPropertyUnsigned(u(finalTop), "FinalSizeTop_Pix");
    out += XmlPropertyUnsigned(u(finalRight), "FinalSizeRight_Pix");
    out += XmlPropertyUnsigned(u(finalBottom), "FinalSizeBottom_Pix");
    out += XmlPropertyUnsigned(u(r.originH), "OffsetHorizontal_Pix");
    out += XmlPropertyUnsigned(u(r.originV), "OffsetVertical_Pix");
    out += XmlPropertyString(px(int64_t(r.tileRight) - r.tileLeft), "RapportSizeHorizontal_Units");
    out += XmlPropertyString(px(int64_t(r.tileBottom) - r.tileTop), "RapportSizeVertical_Units");

    // Widened before subtracting, for the same reason as px takes 64 bits.
    const int64_t width = int64_t(finalRight) - finalLeft, height = int64_t(finalBottom) - finalTop;
    // The minimum repeat is stated in repeats from origin 0, not measured from the final area. For
    // a drop of 1/3, n is "3 r": a horizontal drop gives 1 repeat across and 3 down, a vertical
    // one 3 across and 1 down. Without a ratio there is no such count, and the measured branches
    // below apply.
    if (p.finalSizeGiven && p.minimumRapport && r.offsetDen != 0) {
        const std::string n = std::to_string(int64_t(r.offsetDen) * r.offsetNum) + " r";
        out += XmlPropertyString("0 px", "FinalOriginHorizontal_Units");
        out += XmlPropertyString("0 px", "FinalOriginVertical_Units");
        out += XmlPropertyString(r.tileType ? "1 r" : n, "FinalSizeHorizontal_Units");
        out += XmlPropertyString(r.tileType ? n : "1 r", "FinalSizeVertical_Units");
    } else if (p.finalSizeGiven) {
        // Origin and size have separate units per direction. Horizontal values are measured
        // against the width and vertical ones against the height: a final width of 600 over a
        // repeat width of 300, in repeats, is a value of 2.
        out +=
            XmlPropertyString(MeasurementText(finalLeft, p.finalOriginHorizontalUnit, s.width, s.resolution),
                              "FinalOriginHorizontal_Units");
        out += XmlPropertyString(MeasurementText(finalTop, p.finalOriginVerticalUnit, s.height, s.resolution),
                                 "FinalOriginVertical_Units");
        out += XmlPropertyString(
            MeasurementText(double(width), p.finalSizeHorizontalUnit, s.width, s.resolution),
            "FinalSizeHorizontal_Units");
        out += XmlPropertyString(
            MeasurementText(double(height), p.finalSizeVerticalUnit, s.height, s.resolution),
            "FinalSizeVertical_Units");
    } else {
        // With no final size given, the unit members are disregarded and plain pixels are written.
        out += XmlPropertyString(px(finalLeft), "FinalOriginHorizontal_Units");
        out += XmlPropertyString(px(finalTop), "FinalOriginVertical_Units");
        out += XmlPropertyString(px(width), "FinalSizeHorizontal_Units");
        out += XmlPropertyString(px(height), "FinalSizeVertical_Units");
    }
    // The offset follows the same rule: its chosen units count when offsetGiven is set, else it is
    // written in pixels.
    if (p.offsetGiven) {
        out += XmlPropertyString(MeasurementText(r.originH, p.offsetHorizontalUnit, s.width, s.resolution),
                                 "OffsetHorizontal_Units");
        out += XmlPropertyString(MeasurementText(r.originV, p.offsetVerticalUnit, s.height, s.resolution),
                                 "OffsetVertical_Units");
    } else {
        out += XmlPropertyString(px(r.originH), "OffsetHorizontal_Units");
        out += XmlPropertyString(px(r.originV), "OffsetVertical_Units");
    }
    // Not stored anywhere but derived: an offset in either direction turns it on.
    out += XmlPropertyBool(r.originH != 0 || r.originV != 0, "OffsetEnable");
    // Comparing 4 bytes takes in the terminating zero, so text2 must be exactly "8.5"; "8.55" does
    // not match.
    const bool active =
        s.autoRapport && s.autoRapport->flag != 0 && std::memcmp(s.autoRapport->text2, "8.5", 4) == 0;
    out += XmlPropertyBool(active, "AutoRapport_Active");
    out += XmlPropertyBool(s.autoRapportEnabled, "AutoRapport_Enable");
    // These two, like RapportDetection above, are left out when the source is marked as having no
    // preview.
    if (!s.withoutPreview) {
        out += XmlPropertyNumber(s.factor, "Factor");
        out += XmlPropertyString(s.exportPath, "ExportPath");
    }
    out += XmlPropertyString(FourCharacters(s.result), "Result");
    out += "</object>";
    return out;
}

bool ReadRepeatParameterObject(const std::string& text, RepeatObjectKind kind, OndavelParameters& parameters)
{
    // Empty and oversized texts are refused before parsing, with the parameters untouched.
    if (text.empty() || text.size() > kMaxParameterObjectBytes)
        return false;
    // Declared outside the try block because the element pointers used further down point into
    // this document and must not outlive it.
    NXML document;
    try {
        std::istringstream stream(text);
        if (!document.LoadStream(stream))
            return false;
    } catch (...) {
        // An exception from the parser ends here as a plain false. No property has been read by
        // then, so the caller's parameters are still as given.
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
    const Poco::XML::Element* root = document.FindNode("object");
    // Well-formed XML without an object element counts as read: the result is true and nothing
    // changes. True therefore says that the text could be parsed, not that a value was found.
    if (!root)
        return true;
    // Properties are applied in document order, so when an id occurs twice the later usable value
    // replaces the earlier one.
    for (Poco::XML::Node* n = root->firstChild(); n; n = n->nextSibling()) {
        if (n->nodeType() != Poco::XML::Node::ELEMENT_NODE || !SameNoCase(n->nodeName(), "property"))
            continue;
        const auto& property = *static_cast<const Poco::XML::Element*>(n);
        std::string id;
        // A property without an id is passed over, and an id unknown to the kind has no effect, so
        // additional properties do not make the reading fail.
        if (IdOf(property, id))
            ReadProperty(id, property, kind, parameters);
    }
    return true;
}
