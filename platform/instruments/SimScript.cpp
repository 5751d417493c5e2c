/*
 * Turns a script text into the list of readings a simulated instrument plays back. The file reader
 * loads a bounded amount of text and hands it to the text parser, which cuts it into lines and has
 * a helper judge one line at a time. A line that is not accepted is dropped without stopping the
 * rest.
 */
#include "platform/instruments/SimScript.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tvrk::instruments {

namespace {

bool ParseReading(const std::string& line, SimReading& reading)
{
    std::istringstream in(line);
    std::string first;
    if (!(in >> first))
        return false;
    if (first == "fail") {
        long long code = 0;
        // The code is read as long long so that a value outside int32_t is refused before the
        // narrowing cast.
        if (!(in >> code) || code < INT32_MIN || code > INT32_MAX)
            return false;
        reading.fail = true;
        reading.code = static_cast<int32_t>(code);
        std::getline(in >> std::ws, reading.text);
        return true;
    }
    std::istringstream numbers(line);
    double value = 0;
    while (numbers >> value) {
        if (!std::isfinite(value))
            return false;
        reading.values.push_back(value);
    }
    // Stopping before the end means a token was not a number, so "50 1 x" is refused, as is "50 1"
    // with two values.
    return numbers.eof() && !reading.values.empty() && reading.values.size() % 3 == 0;
}

} // namespace

std::vector<SimReading> ParseSimScript(std::string_view text)
{
    std::vector<SimReading> readings;
    std::istringstream lines(std::string(text.substr(0, kMaxScriptBytes)));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        SimReading reading;
        if (ParseReading(line, reading))
            readings.push_back(std::move(reading));
    }
    return readings;
}

std::vector<SimReading> ReadSimScript(const char* variable)
{
    const char* path = std::getenv(variable);
    if (!path || !*path)
        return {};
    // A file that cannot be opened gives a gcount of 0, hence an empty text and no readings.
    std::ifstream file(path, std::ios::binary);
    std::string text(kMaxScriptBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return ParseSimScript(text);
}

} // namespace tvrk::instruments
