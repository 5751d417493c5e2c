/*
 * Writes the name of a coloration's ink set or profile, and the time of the change, as text
 * entries into its information record. The before function reads the live state, so it must run
 * while the old ink set or profile is still in place, and the after function once the new one is
 * set. Both go through the same two helpers for reading and storing.
 */
#include "plugins/colorations/dialogs/ColorationProfileChange.h"

#include "libs/color/NColoration.h"
#include "libs/color/NProfile.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/base/NDateTimeStamp.h"

#include <string>

namespace {

constexpr int32_t kTextKind = 19;
constexpr size_t kValueBytes = 255;

std::string Value(const NColorBaseXML& record, const char* key)
{
    NString text;
    // A missing key gives an empty string, so the entry is still written, with an empty value.
    return record.GetString(key, text) ? text.GetStdString(NString::kEncodingUTF8) : std::string();
}

void Set(NColoration& coloration, const char* key, const std::string& value)
{
    // The limit counts UTF-8 bytes: a two-byte character at bytes 255 and 256 is dropped whole,
    // leaving 254.
    const std::string kept = value.substr(0, tvrk::base::Utf::Utf8Cut(value, kValueBytes));
    coloration.GetIData().SetInfo(NString(key), NString(kept, NString::kEncodingUTF8), kTextKind);
}

} // namespace

void RecordProfileChangeBefore(NColoration& coloration, NColoration& before)
{
    if (before.GetInkSetting().HasName())
        Set(coloration, "OldInksetName", Value(before.GetInkSetting(), "Name"));
    else
        Set(coloration, "OldProfileName", Value(before.GetProfile(), "ProfileName"));
}

void RecordProfileChangeBefore(NColoration& coloration)
{
    RecordProfileChangeBefore(coloration, coloration);
}

void RecordProfileChangeAfter(NColoration& coloration, int32_t method)
{
    if (coloration.GetInkSetting().HasName()) {
        Set(coloration, "NewInksetName", Value(coloration.GetInkSetting(), "Name"));
    } else {
        Set(coloration, "NewProfileName", Value(coloration.GetProfile(), "ProfileName"));
        Set(coloration, "NewProfileMethod",
            method == kProfileMethodAssign    ? "Assign"
            : method == kProfileMethodConvert ? "Convert"
                                              : "");
    }
    Set(coloration, "ProfileChangeDate", FormatCurrentDateTime("%w, %e %b %Y %H:%M:%S %Z", 0));
}
