#pragma once
// The configuration of a colour-engine transform, read from a configuration file and a
// variables file of overrides (the format is documented in chromuxCMM.h). Reading
// refuses anything it does not understand with a CmxConfigurationError that names the
// file, the line and what was wrong.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tvrk::colorengine {

class CmxConfigurationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CmxConfiguration
{
public:
    // Reads both files; variablesPath may be empty (no overrides).
    static CmxConfiguration Load(const std::string& configurationPath, const std::string& variablesPath);
    // The "key = value" entries of a text; `what` names the text in error messages.
    static std::map<std::string, std::string> ParseEntries(std::string_view text, const std::string& what);
    // The configuration of complete entries; relative paths are taken from `folder`.
    static CmxConfiguration FromEntries(const std::map<std::string, std::string>& entries,
                                        const std::string& folder, const std::string& what);

    std::string m_inputSpace; // "RGB", "CMYK", "GRAY" or "Lab"
    int m_inputBits = 8;
    std::string m_inputProfile; // empty: the built-in of the input space
    std::string m_outputProfile;
    bool m_outputIsLink = false;
    int m_outputBits = 8;
    std::vector<int> m_outputOrder; // empty: the profile's own order
    int m_intent = 0;
    // A separation recipe (built-in set name or recipe file) in place of the output
    // profile, with the extra parameters laid over it; empty: none.
    std::string m_recipe;
    std::string m_recipeExtra;
};

} // namespace tvrk::colorengine
