#pragma once
// The default printer's settings. This host drives no print spooler: the settings of
// "the default printer" are the bytes of a file named by the environment variable
// TVRK_PRINTER_SETTINGS, handed on untouched (they travel in the print options as
// opaque data). Without the variable there is no default printer.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tvrk::print {

class DefaultPrinter
{
public:
    static constexpr const char* kVariable = "TVRK_PRINTER_SETTINGS";
    // Settings larger than this are refused rather than read.
    static constexpr size_t kMaxSettings = size_t(64) << 10;

    // The bytes of the file the variable names; false when the variable is unset or
    // empty (silently), and when the file is missing, unreadable, not a regular file,
    // empty or larger than kMaxSettings (with one line on stderr naming the path and
    // the reason). settings is changed only on success: never a part of a file.
    static bool ReadSettings(std::vector<uint8_t>& settings);

    // The same for a file named directly; the line of a refusal goes to err.
    static bool ReadSettingsFile(const std::string& path, std::vector<uint8_t>& settings, std::ostream& err);
};

} // namespace tvrk::print
