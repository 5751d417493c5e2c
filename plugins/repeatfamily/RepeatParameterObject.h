#pragma once
// The repeat parameter object: one XML element `object` of typed `property` elements,
// written on one line, through which scripts, panels and the repeat plug-ins exchange
// repeat settings and results. The writers build the text byte for byte (the blanks in
// `<property id = "K" >` belong to the format, which readers elsewhere match literally);
// the reader goes through the XML parser and forgives what the writers never produce.

#include "libs/rapport/VRapport.h"
#include "plugins/repeatfamily/OndavelParameters.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvrk::framework {
struct AutoRapport;
}

// `<property id = "K" ><true/></property>` or `<false/>`.
std::string XmlPropertyBool(bool value, const char* id);
// `<number>N</number>`, N as POCO formats a double.
std::string XmlPropertyNumber(double value, const char* id);
// `<number>N</number>`, N the decimal digits; a signed value handed in as its unsigned
// 32-bit reading (a negative origin of -5 is 4294967291).
std::string XmlPropertyUnsigned(uint32_t value, const char* id);
// `<string>S</string>`, S with &, <, > and " escaped (see EscapeXmlText).
std::string XmlPropertyString(const std::string& text, const char* id);
// The text with &, <, > and " as entities; bytes that are no UTF-8 and characters XML
// cannot carry (controls other than tab and line ends, U+FFFE, U+FFFF) as U+FFFD.
std::string EscapeXmlText(const std::string& text);

// The result object: `<object>` + string "Result" of the code's four characters + `</object>`.
std::string WriteRepeatResultObject(int32_t result);
// The four characters of a code, most significant byte first; a code whose bytes are not
// all printable ASCII (a host error such as -128) as its decimal number.
std::string FourCharacters(int32_t code);

// A length of pixels in the object's measurement form: pixels (5, -1, and the codes no
// word names: 4, -2) as a decimal integer + " px"; repeats (8, and 9, the dialog's repeats
// entry) as value / repeat size with two decimals + " rep"; the lengths (0, 1, 2, 3, 6,
// 7) converted at the resolution with two decimals + " " + the unit's short word.
std::string MeasurementText(double pixels, int32_t unit, double repeatSize, double resolution);

// What the full object is written from.
struct RepeatObjectSource
{
    const VRapport* rapport = nullptr;                         // unscaled repeat description
    const tvrk::framework::AutoRapport* autoRapport = nullptr; // null: not active
    const OndavelParameters* parameters = nullptr;
    double width = 0.0; // source document, pixels
    double height = 0.0;
    double resolution = 72.0; // pixels per inch
    bool detected = false;    // the repeat came from detection
    double factor = 1.0;      // preview scale
    std::string exportPath;   // UTF-8
    bool autoRapportEnabled = true;
    int32_t result = 0;
    // Leaves out "RapportDetection", "Factor" and "ExportPath" (the rapport plug-in's
    // answer has no preview).
    bool withoutPreview = false;
};
// The full object, keys in their fixed order (see the component README).
std::string WriteRepeatParameterObject(const RepeatObjectSource& source);

// The four incoming objects and the keys each knows.
// kAutoRapport is the rapport plug-in's 'XARp' ("AutoRapport_Active").
enum class RepeatObjectKind { kRapport, kFinalSize, kOffset, kPreviewSize, kAutoRapport };

// Longer texts are not read: no caller writes objects anywhere near this size.
constexpr size_t kMaxParameterObjectBytes = 1u << 16;

// Reads the keys of kind from text into parameters. Ids and element names match without
// regard to case, later properties win, unknown keys and malformed properties are skipped.
// False, with parameters untouched, when the text is empty, too long or not XML (external
// entities and DTDs are never loaded); a document whose root is not `object` gives true
// and reads nothing.
bool ReadRepeatParameterObject(const std::string& text, RepeatObjectKind kind, OndavelParameters& parameters);
