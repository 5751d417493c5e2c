/*
 * Builds the texts the job writers put into names and elements: numbers through to_chars, names by
 * cutting a path at its last "/" and last ".". The functions keep no state. JobLengthText builds
 * on JobNumberText, JobBaseName on JobFileName.
 */
#include "plugins/colorations/jobs/JobTexts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

std::string JobNumberText(double value)
{
    // to_chars would write NaN and infinity as words; 0 keeps the text a number.
    if (!std::isfinite(value))
        value = 0.0;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string JobLengthText(double points)
{
    return JobNumberText(points) + " point";
}

std::string JobOffsetText(double points)
{
    if (!std::isfinite(points))
        points = 0.0;
    // 12.5 gives "12.50 point"; a value that needs more than 64 characters falls back to "0.00
    // point".
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, points, std::chars_format::fixed, 2);
    return (error == std::errc() ? std::string(text, end) : std::string("0.00")) + " point";
}

std::string JobReference(const std::string& folderName, const std::string& file)
{
    return folderName + "\\" + file;
}

NString MakeNumberedName(const NString& base, int32_t number)
{
    return NString(base.GetUtf8() + "-" + std::to_string(number), NString::kEncodingUTF8);
}

std::string JobFileName(const std::string& path)
{
    std::string trimmed = path;
    // Trailing slashes go first, so "/a/b//" gives "b".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string JobBaseName(const std::string& path)
{
    const std::string name = JobFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string JobWithExtension(const std::string& path, const std::string& extension)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot in a folder name is no extension: "/a.b/c" gives "/a.b/c.xml".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? path.substr(0, dot) : path) + "." + extension;
}
