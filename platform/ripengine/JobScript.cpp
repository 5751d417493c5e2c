#include "platform/ripengine/JobScript.h"

#include "platform/base/WholeFile.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/Exception.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/String.h>
#include <minizip/unzip.h>

#include <charconv>
#include <cstdint>
#include <sys/stat.h>

namespace standin {

namespace {

// A job file, or the job member of a package, larger than this is refused rather
// than read whole: job files arrive from anywhere, the hot folder included.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// Compares without regard to case, so "A.XJB" counts as ".xjb". The size test comes first because
// the substr offset would wrap around for a text shorter than the suffix.
bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           Poco::icompare(text.substr(text.size() - suffix.size()), suffix) == 0;
}

// The stat check turns away directories, pipes and devices before the file is opened. An oversized
// file gets kCodeNotAJob, since it exists but is not accepted; the other failures count as
// kCodeJobMissing.
std::string ReadRegularFile(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw JobOpenError(kCodeJobMissing, "Cannot open job file " + path);
    std::string content;
    switch (tvrk::base::ReadWholeFile(path, kMaxScriptBytes, content)) {
    case tvrk::base::WholeFileStatus::kRead:
        return content;
    case tvrk::base::WholeFileStatus::kTooLarge:
        throw JobOpenError(kCodeNotAJob, "Job file too large: " + path);
    case tvrk::base::WholeFileStatus::kCannotOpen:
        throw JobOpenError(kCodeJobMissing, "Cannot open job file " + path);
    default:
        throw JobOpenError(kCodeJobMissing, "Cannot read job file " + path);
    }
}

// The first member of the zip whose name ends in ".xml"; empty when there is none.
std::string ReadPackageScript(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw JobOpenError(kCodeJobMissing, "Cannot open job package " + path);
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        throw JobOpenError(kCodeNotAJob, "Not a job package (no zip archive): " + path);
    // Closes the archive before throwing, because unzFile is a plain handle that no destructor
    // releases. It does not return, so the checks below need no else branch.
    const auto fail = [&](const std::string& what) {
        unzClose(zip);
        throw JobOpenError(kCodeNotAJob, what + path);
    };
    std::string script;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        char name[1024] = {};
        unz_file_info64 member{};
        // One byte less than the buffer is offered, so the zeroed last byte still ends a name that
        // fills it.
        if (unzGetCurrentFileInfo64(zip, &member, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            fail("Damaged directory in job package ");
        if (EndsWithNoCase(name, ".xml")) {
            // The size comes from the archive's directory and is checked before resize, so a huge
            // declared size causes no allocation.
            if (member.uncompressed_size > kMaxScriptBytes)
                fail("Job member too large in package ");
            // A member that cannot be opened is damaged, not absent: the package
            // must not run with the defaults instead.
            if (unzOpenCurrentFile(zip) != UNZ_OK)
                fail("Damaged job member in package ");
            script.resize(static_cast<std::size_t>(member.uncompressed_size));
            const int read =
                script.empty() ? 0
                               : unzReadCurrentFile(zip, script.data(), static_cast<unsigned>(script.size()));
            // minizip reports a checksum mismatch only when the fully read member is closed, so
            // this result matters as much as the byte count.
            const int closed = unzCloseCurrentFile(zip);
            if (read < 0 || static_cast<std::size_t>(read) != script.size() || closed != UNZ_OK)
                fail("Damaged job member in package ");
            break;
        }
        status = unzGoToNextFile(zip);
    }
    unzClose(zip);
    return script;
}

// Returns the fallback only when the attribute is absent. One that is present but empty, has
// trailing characters or lies out of range is refused: "12x" parses as 12 but stops at the x, so
// end is not the end of the text.
int IntAttribute(const Poco::XML::Element& job, const std::string& name, int fallback, int low, int high)
{
    if (!job.hasAttribute(name))
        return fallback;
    const std::string text = job.getAttribute(name);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw JobOpenError(kCodeNotAJob, "Job attribute " + name + " must be a number from " +
                                             std::to_string(low) + " to " + std::to_string(high) +
                                             ", not \"" + text + "\"");
    return value;
}

constexpr int kAnyInt = 2147483647;

JobScript ParseScript(const std::string& xml, const std::string& path)
{
    JobScript script;
    Poco::AutoPtr<Poco::XML::Document> document;
    try {
        Poco::XML::DOMParser parser;
        // With external entities off, a job file cannot make the parser fetch other files or
        // addresses.
        parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
        parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
        document = parser.parseString(xml);
    } catch (const Poco::Exception& e) {
        throw JobOpenError(kCodeNotAJob, "Not a job file: " + path + ": " + e.displayText());
    }
    // The element belongs to document, which must stay alive while job is used.
    const Poco::XML::Element* job = document ? document->documentElement() : nullptr;
    if (!job || job->nodeName() != "Job")
        throw JobOpenError(kCodeNotAJob, "Not a job file (root element is not Job): " + path);

    script.pages = IntAttribute(*job, "pages", script.pages, 0, 10000);
    // The minimum is 1 because Export divides by stepsPerPage to get the percentage.
    script.stepsPerPage = IntAttribute(*job, "stepsPerPage", script.stepsPerPage, 1, 10000);
    script.stepDelayMs = IntAttribute(*job, "stepDelayMs", script.stepDelayMs, 0, 60000);
    script.abortDelayMs = IntAttribute(*job, "abortDelayMs", script.abortDelayMs, 0, 60000);
    script.exportResult = IntAttribute(*job, "exportResult", 0, -kAnyInt, kAnyInt);
    script.exportError = job->getAttribute("exportError");
    if (job->hasAttribute("openError")) {
        const std::string value = job->getAttribute("openError");
        const std::size_t colon = value.find(':');
        int code = 0;
        // Only the part before the first colon must be a number. "7:disk:full" gives code 7 and
        // the text "disk:full"; a value without a colon is refused below, before substr uses its
        // position.
        const char* last = value.data() + (colon == std::string::npos ? value.size() : colon);
        const auto [end, error] = std::from_chars(value.data(), last, code);
        if (colon == std::string::npos || error != std::errc() || end != last)
            throw JobOpenError(kCodeNotAJob,
                               "Job attribute openError must read code:text, not \"" + value + "\"");
        script.openErrorCode = code;
        script.openErrorText = value.substr(colon + 1);
    }
    script.outputName = job->getAttribute("outputName");
    script.outputFolder = job->getAttribute("outputFolder");
    script.outputExtension = job->getAttribute("outputExtension");
    // getAttribute yields an empty string for a missing attribute, so leaving outputEncoding out
    // means plain.
    const std::string encoding = job->getAttribute("outputEncoding");
    if (encoding.empty() || encoding == "plain")
        script.outputEncoding = BufferEncoding::Plain;
    else if (encoding == "utf8-bom")
        script.outputEncoding = BufferEncoding::Utf8Mark;
    else if (encoding == "utf16le")
        script.outputEncoding = BufferEncoding::Utf16LE;
    else
        throw JobOpenError(kCodeNotAJob,
                           "Job attribute outputEncoding must be plain, utf8-bom or utf16le, not \"" +
                               encoding + "\"");
    script.outputNameResult = IntAttribute(*job, "outputNameResult", 0, -kAnyInt, kAnyInt);
    // format stays unset when absent, which lets jovRE_GetJobFormat tell a scripted 0 from no
    // script and fall back to the file's kind.
    if (job->hasAttribute("format"))
        script.format = IntAttribute(*job, "format", 0, -kAnyInt, kAnyInt);
    // Only the exact value "no" turns the preview off; a missing attribute or another value leaves
    // it on.
    script.preview = job->getAttribute("preview") != "no";
    return script;
}

} // namespace

// Judges by the suffix alone and never opens the file, so the answer says nothing about whether it
// exists or can be parsed.
JobKind KindOfJobFile(const std::string& path)
{
    if (EndsWithNoCase(path, ".xjb"))
        return JobKind::Package;
    if (EndsWithNoCase(path, ".xml"))
        return JobKind::Xml;
    return JobKind::Other;
}

JobScript ReadJobScript(const std::string& path)
{
    if (KindOfJobFile(path) == JobKind::Package) {
        const std::string xml = ReadPackageScript(path);
        // Empty text means that the package has no XML member or that the member has no bytes;
        // both give the default script. An empty plain job file goes to the parser instead.
        return xml.empty() ? JobScript{} : ParseScript(xml, path);
    }
    return ParseScript(ReadRegularFile(path), path);
}

} // namespace standin
