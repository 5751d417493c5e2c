/*
 * Builds the text of a failed helper call and shows it to the user. ReportHelperFailure reads the
 * message from the answer, lets HelperFailureText add the helper's name and version, and hands the
 * result to ShowFailureText; an answer without a message ends the path silently. ReportLaterRecord
 * joins at the last step with a text of its own.
 */
#include "framework/host/helpers/ReportHelperFailure.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "platform/base/RefusedRecord.h"
#include "platform/base/Utf.h"

#include <cstdio>
#include <new>
#include <vector>

namespace {

// Marks the alert's text as UTF-8; unmarked text would be read as Latin-1.
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

// Replaces every occurrence of a UTF-8 sequence with a straight quote.
void Straighten(std::string& text, std::string_view curly)
{
    // The sequence shrinks to one byte, so the search resumes just behind the new quote.
    for (size_t at = text.find(curly); at != std::string::npos; at = text.find(curly, at + 1))
        text.replace(at, curly.size(), "\"");
}

} // namespace

std::string HelperFailureText(std::string_view message, std::string_view helperName, std::string_view version)
{
    using tvrk::base::Utf;
    std::string text;
    if (Utf::IsValidUtf8(message)) {
        text.assign(message);
        Straighten(text, "\xE2\x80\x9C");
        Straighten(text, "\xE2\x80\x9D");
    } else {
        std::string bytes(message);
        // Replaced while still single bytes: after the conversion they would be the two-byte forms
        // of accented capitals.
        for (char& c : bytes)
            if (c == '\xD2' || c == '\xD3')
                c = '"';
        text = Utf::Latin1ToUtf8(bytes);
    }
    // Example: "Disk full", "Pixlane" and "8.5" give "Disk full", a carriage return and "Pixlane
    // 8.5".
    text += '\r';
    text += helperName;
    text += ' ';
    text += version;
    return text;
}

bool ReadHelperMessage(PIActionDescriptor result, std::string& message)
{
    // Cleared first, so a false result comes with an empty message.
    message.clear();
    if (!result)
        return false;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    uint32_t length = 0;
    if (!suite || suite->GetStringLength(result, FourCC("Msge"), &length) != 0)
        return false;
    std::vector<char> text;
    try {
        // The length comes from the answer; one too large to allocate counts as no message.
        text.resize(size_t(length) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (suite->GetString(result, FourCC("Msge"), text.data(), length + 1) != 0)
        return false;
    // Guarantees an end inside the buffer, since the view below is measured up to the first zero
    // byte.
    text.back() = '\0';
    const std::string_view read(text.data());
    message.assign(read.substr(0, tvrk::base::Utf::Utf8Cut(read, kLongestHelperMessage)));
    return true;
}

namespace {

void ShowFailureText(const std::string& text)
{
    if (HasToolkitDisplay())
        sADMBasic.ErrorAlert((kUtf8Mark + text).c_str(), nullptr);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

void ReportLaterRecord(const char* what, uint32_t version)
{
    ShowFailureText(std::string("The document holds ") + what + " of a later version (" +
                    tvrk::base::RefusedVersionText(version) +
                    ") than this version can read; the document is left as it is.");
}

void ReportHelperFailure(PIActionDescriptor result, const char* helperName, const char* version)
{
    std::string message;
    if (!ReadHelperMessage(result, message))
        return;
    // A string_view must not be built from a null pointer, hence the empty texts.
    ShowFailureText(HelperFailureText(message, helperName ? helperName : "", version ? version : ""));
}
