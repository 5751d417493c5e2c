#pragma once
// The scripts through which a user without hardware tells a simulated instrument what to
// measure: a small text file, one reading a line. A line holds numbers in threes ("L a b",
// more threes for the samples of one scan) or "fail CODE TEXT"; empty lines and lines
// starting with '#' are skipped, and so is a line that fits neither form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvrk::instruments {

struct SimReading
{
    bool fail = false;
    int32_t code = 0;
    std::string text;
    std::vector<double> values; // three per sample
};

constexpr size_t kMaxScriptBytes = 1 << 20;

// The readings of a script's text; text past kMaxScriptBytes is not read.
std::vector<SimReading> ParseSimScript(std::string_view text);

// The readings of the file named by the environment variable; none when it is not set or
// the file cannot be read. Files longer than kMaxScriptBytes are read no further.
std::vector<SimReading> ReadSimScript(const char* variable);

} // namespace tvrk::instruments
