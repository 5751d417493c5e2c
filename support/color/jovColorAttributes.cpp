// The attribute exports: one attribute of any record handle, of a coloration's element
// or of an item's element, read and set.
#include "support/color/jovColorDLLInternal.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "support/color/ColorText.h"

#include <cstring>
#include <string>

using namespace jovcolordll;

namespace {

// Every handle of the library is a colour record whose record part starts the object.
NColorBaseXML* RecordOf(void* handle)
{
    // A cast from void* leaves the address as it is. A handle class with another base in front of
    // NColorBaseXML would be read at the wrong place, and the compiler could not tell.
    return static_cast<NColorBaseXML*>(handle);
}

// The value of an element attribute: "value" is the element's text.
bool ElementAttribute(const NXML& xml, const std::string& attribute, std::string& value)
{
    // Compared without regard to case, and it always succeeds, even with empty text. An attribute
    // really named "value" can therefore not be read through here.
    if (tvrk::color::SameNoCase(attribute, "value")) {
        value = xml.GetRootValue();
        return true;
    }
    return xml.GetRootAttribute(attribute, &value);
}

// The root attribute set to the bytes as they are.
bool SetRootAttribute(NXML& xml, const char* attribute, const char* value, unsigned length)
{
    // A null value passes only with length 0, as empty text. The attribute's null check sits here
    // because the two element setters leave it to this function.
    if (attribute == nullptr || (value == nullptr && length != 0) || length > kMaxTextBytes)
        return false;
    // SetAttribute finds the element by its name, so an XML without a root name has nothing to set
    // and is refused.
    const std::string root = xml.GetRootName();
    return !root.empty() && xml.SetAttribute(root, NString(attribute).GetUtf8(), std::string(value, length));
}

} // namespace

extern "C" {

int jovColor_GetAttribute(void* record, const char* key, char* destination, unsigned* size)
{
    // A null record has its own code, apart from that for a missing key or size pointer.
    if (record == nullptr)
        return kNull;
    if (key == nullptr || size == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NString value;
        if (!RecordOf(record)->GetString(NString(key).GetUtf8(), value))
            return kFailure;
        // A size query answers -1 here, as callers of this function expect.
        const std::string text = tvrk::color::ToSystemText(value.GetUtf8());
        // The size counts the converted text and its NUL: a value of four bytes answers 5.
        // Measuring the UTF-8 form instead could give a wrong size where the conversion changes
        // the length.
        if (destination == nullptr) {
            *size = static_cast<unsigned>(text.size() + 1);
            return kFailure;
        }
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetAttribute(void* record, const char* key, const char* value, unsigned length)
{
    if (record == nullptr)
        return kNull;
    if (key == nullptr || value == nullptr || length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        // The value is decoded from its given length into UTF-8 first, unlike the element setters,
        // which store the bytes unchanged.
        const NString text(tvrk::color::DecodeLengthText(value, length), NString::kEncodingUTF8);
        return RecordOf(record)->SetString(NString(key).GetUtf8(), text) ? 0 : kFailure;
    });
}

// Three attributes are derived from the coloration's profile and ink setting, whichever element
// the key names; others are read from that element. The second parameter is ignored.
int jovColor_GetColorationXMLObjectAttr(NColoration* coloration, void*, const char* key,
                                        const char* attribute, char* destination, unsigned* size)
{
    if (coloration == nullptr || key == nullptr || attribute == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        // The coloration's own answers are taken before the element is written: writing
        // the whole coloration may settle its profile record.
        const std::string name = NString(attribute).GetUtf8();
        NProfile& profile = coloration->GetProfile();
        std::string own;
        bool answered = true;
        if (tvrk::color::SameNoCase(name, "FilterSpace")) {
            // An ink setting with a name wins over the profile: the answer is "MULTICHANNEL"
            // whatever the profile's space is.
            if (!InkSettingName(*coloration).empty()) {
                own = "MULTICHANNEL";
            } else {
                NString word;
                profile.GetString("Space", word);
                const int space = SpaceFromName(word.GetUtf8());
                // A space outside these three gives empty text, which still counts as an answer
                // and not as a failure.
                own = space == kSpaceRGB    ? "RGB"
                      : space == kSpaceLab  ? "LAB"
                      : space == kSpaceCMYK ? "CMYK"
                                            : "";
            }
        } else if (tvrk::color::SameNoCase(name, "Alias")) {
            NString alias;
            if (profile.GetString("Alias", alias))
                own = alias.GetUtf8();
        } else if (tvrk::color::SameNoCase(name, "ProfileName")) {
            NString text;
            // "Name" is asked for only when the profile has no "ProfileName". With neither, the
            // answer is empty text.
            if (profile.GetString("ProfileName", text) || profile.GetString("Name", text))
                own = text.GetUtf8();
        } else {
            answered = false;
        }
        NXML xml;
        // Runs for the derived attributes too: even "Alias" fails when the key names no element or
        // an empty one.
        if (ColorationElement(*coloration, NString(key).GetUtf8(), xml) != 0 || xml.IsEmpty())
            return kFailure;
        // Without a derived answer, the element itself has to supply the attribute, or the call
        // fails.
        if (!answered && !ElementAttribute(xml, name, own))
            return kFailure;
        return tvrk::color::AnswerText(own, destination, size);
    });
}

// Reads the element, changes one attribute and stores the whole element back. If reading or
// changing fails, nothing is stored, so the coloration keeps its state.
int jovColor_SetColorationXMLObjectAttr(NColoration* coloration, const char* key, const char* attribute,
                                        const char* value, unsigned length)
{
    if (coloration == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        NXML xml;
        if (ColorationElement(*coloration, name, xml) != 0 ||
            !SetRootAttribute(xml, attribute, value, length))
            return kFailure;
        return StoreColorationElement(*coloration, name, xml);
    });
}

// Unlike the coloration's getter this one derives nothing: the value is the element's text or one
// of its attributes. The parent goes to ItemElement along with the key.
int jovColor_GetColorationItemXMLObjectAttr(NColorationItem* item, NColoration* parent, const char* key,
                                            const char* attribute, char* destination, unsigned* size)
{
    if (item == nullptr || key == nullptr || attribute == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        // An element that was found but is empty counts as missing.
        if (ItemElement(*item, parent, NString(key).GetUtf8(), xml) != 0 || xml.IsEmpty())
            return kFailure;
        std::string value;
        if (!ElementAttribute(xml, NString(attribute).GetUtf8(), value))
            return kFailure;
        return tvrk::color::AnswerText(value, destination, size);
    });
}

int jovColor_SetColorationItemXMLObjectAttr(NColorationItem* item, const char* key, const char* attribute,
                                            const char* value, unsigned length)
{
    if (item == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        NXML xml;
        // No parent is at hand here, so the element is looked up with a null one. The order
        // matters: the change is stored only after both steps have succeeded.
        if (ItemElement(*item, nullptr, name, xml) != 0 || !SetRootAttribute(xml, attribute, value, length))
            return kFailure;
        return StoreItemElement(*item, name, xml);
    });
}

} // extern "C"
