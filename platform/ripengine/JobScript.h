// What a stand-in job file scripts: the attributes of its root element "Job".
#pragma once

#include "platform/rip/standin/StandinText.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace standin {

// A job file that cannot be opened; `code` and the text go to the error callback.
class JobOpenError : public std::runtime_error
{
public:
    JobOpenError(int code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// Error codes of the stand-in engine.
enum StandinCode {
    kCodeJobMissing = 1,  // the job file does not exist or cannot be read
    kCodeAborted = 2,     // the export was aborted
    kCodeWriteFailed = 3, // the output or preview file cannot be written
    kCodeNotAJob = 4,     // the job file is no job (bad XML, wrong root, bad attribute)
    kCodeNoPreview = 5,   // the job scripts "no preview"
};

struct JobScript
{
    int pages = 1;
    int stepsPerPage = 4;
    int stepDelayMs = 5;
    int abortDelayMs = 0;             // an abort takes effect this long after it was asked for
    int exportResult = 0;             // non-zero: the export fails with this code
    std::string exportError;          // ...and reports this text
    std::optional<int> openErrorCode; // the job refuses to open
    std::string openErrorText;
    std::string outputName, outputFolder, outputExtension;
    BufferEncoding outputEncoding = BufferEncoding::Plain;
    int outputNameResult = 0;  // non-zero: jovRE_GetJobOutputFileName fails with it
    std::optional<int> format; // answer of jovRE_GetJobFormat
    bool preview = true;
};

enum class JobKind {
    Xml,     // an XML job file
    Package, // an ".xjb" job package (zip)
    Other    // any other suffix
};

JobKind KindOfJobFile(const std::string& path);

// Reads the script of a job file or package. A package without an XML member
// runs with the defaults. Throws JobOpenError.
JobScript ReadJobScript(const std::string& path);

} // namespace standin
