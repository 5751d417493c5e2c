// The exported colour functions over the colour records and the coloration filter,
// one file per family of handles (ink schemes, colorations, coloration items,
// attributes, filters, profiles, colorations sets, information blocks). Each entry checks
// its pointers first and turns every exception into its code or a null result; the
// records do the work. Here: the error handler and what the families share.
#include "support/color/jovColorDLLInternal.h"

#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColoration.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "support/color/ColorText.h"

#include <cstring>
#include <sstream>

using namespace jovcolordll;

namespace jovcolordll {

std::string WriteXML(const NXML& xml, uint32_t options)
{
    std::ostringstream stream;
    if (!xml.SaveStream(stream, options & 3u))
        throw NException("the XML cannot be written");
    // The declaration carries the version only.
    std::string text = stream.str();
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (text.compare(0, declared.size(), declared) == 0)
        text.replace(0, declared.size(), "<?xml version=\"1.0\"?>");
    return text;
}

bool ParseLengthText(const char* text, unsigned length, NXML& out)
{
    if (text == nullptr || length > kMaxTextBytes)
        return false;
    const std::string utf8 = tvrk::color::DecodeLengthText(text, length);
    return NColorBaseXML::ParseText(utf8.data(), static_cast<uint32_t>(utf8.size()), out);
}

int WriteInt(void* destination, unsigned size, int value)
{
    if (size != sizeof(int))
        return kFailure;
    std::memcpy(destination, &value, sizeof value);
    return 0;
}

int ResolveThroughCaller(const char* path, const char* samePath, char** newPath, void* userData)
{
    const auto* request = static_cast<const ResolveRequest*>(userData);
    return request->callback(path, samePath, newPath, request->userValue);
}

int IntOf(const NColorBaseXML& record, const char* key)
{
    int value = 0;
    record.GetInt(key, value);
    return value;
}

std::string InkSettingName(NColoration& coloration)
{
    NString name;
    coloration.GetInkSetting().GetString("Name", name);
    return name.GetUtf8();
}

} // namespace jovcolordll

extern "C" {

void jovColor_SetErrorHandler(NErrorHandler* handler)
{
    if (handler == nullptr)
        return;
    try {
        NErrorHandler::Set(handler);
    } catch (...) { // Set refuses only null, checked above
    }
}

} // extern "C"
