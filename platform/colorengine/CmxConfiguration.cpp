/*
 * Turns the text of a configuration file, with an optional file of overrides, into a checked
 * CmxConfiguration. Load reads both files, has ParseEntries split each into a key/value map, lays
 * the overrides on top and passes the merged map to FromEntries. Syntax, unknown keys and
 * duplicates are judged per file; missing keys, value ranges and combinations are judged after the
 * merge, so either file may supply a required key. The first problem found throws a
 * CmxConfigurationError, and no half-filled configuration is returned.
 */
#include "platform/colorengine/CmxConfiguration.h"

#include "platform/base/WholeFile.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace tvrk::colorengine {

namespace {

// A configuration is a few lines; anything much larger is not one.
constexpr uint64_t kMaxFileSize = 1 << 20;
// Limits both the channel numbers in "output.order" (0 to 15) and the length of that list.
constexpr size_t kMaxOutputChannels = 16;

// The keys ParseEntries accepts. A new key has to be added here as well as read in FromEntries,
// otherwise a file that uses it is refused.
const std::set<std::string, std::less<>>& KnownKeys()
{
    static const std::set<std::string, std::less<>> keys{
        "version",     "input.space",  "input.bits", "input.profile", "output.profile", "output.link",
        "output.bits", "output.order", "intent",     "recipe",        "recipe.extra"};
    return keys;
}

// Carriage returns count as blanks, so files with CRLF line ends parse like those with LF. The
// result is a view into s, empty when s holds only blanks.
std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Accepts a whole decimal number with blanks around it; a leading "+" or a number too large for
// int is refused.
bool ParseInt(std::string_view text, int& value)
{
    text = Trim(text);
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end is compared too: "16x"
    // puts 16 into value but still answers false.
    return ec == std::errc() && end == text.data() + text.size();
}

std::string ReadFile(const std::string& path, const char* kind)
{
    std::string text;
    switch (tvrk::base::ReadWholeFile(path, kMaxFileSize, text)) {
    case tvrk::base::WholeFileStatus::kRead:
        return text;
    case tvrk::base::WholeFileStatus::kTooLarge:
        throw CmxConfigurationError("the " + std::string(kind) + " file \"" + path + "\" is too large");
    case tvrk::base::WholeFileStatus::kCannotOpen:
        throw CmxConfigurationError("cannot open the " + std::string(kind) + " file \"" + path + "\"");
    default:
        throw CmxConfigurationError("cannot read the " + std::string(kind) + " file \"" + path + "\"");
    }
}

// The part before the last slash: "/a/b.cfg" gives "/a". A bare file name gives an empty folder,
// which makes Resolve leave paths as they are.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Absolute paths and names beginning with "@" (built-in profile aliases) pass unchanged; with
// folder "/a", "p.icc" becomes "/a/p.icc". An empty path stays empty, so that callers can still
// recognise it.
std::string Resolve(const std::string& path, const std::string& folder)
{
    if (path.empty() || path[0] == '/' || path[0] == '@' || folder.empty())
        return path;
    return folder + "/" + path;
}

// Only a missing key throws; a present key with an empty value is returned. The reference points
// into entries, so the map must outlive it.
const std::string& Required(const std::map<std::string, std::string>& entries, const char* key,
                            const std::string& what)
{
    const auto it = entries.find(key);
    if (it == entries.end())
        throw CmxConfigurationError(what + ": the key \"" + key + "\" is missing");
    return it->second;
}

int Bits(const std::map<std::string, std::string>& entries, const char* key, const std::string& what)
{
    int bits = 0;
    if (!ParseInt(Required(entries, key, what), bits) || (bits != 8 && bits != 16))
        throw CmxConfigurationError(what + ": \"" + key + "\" must be 8 or 16");
    return bits;
}

} // namespace

std::map<std::string, std::string> CmxConfiguration::ParseEntries(std::string_view text,
                                                                  const std::string& what)
{
    std::map<std::string, std::string> entries;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view raw = text.substr(0, newline);
        // Steps past the newline before any check, so a skipped blank or comment line still moves
        // on and still counts in lineNumber.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = what + ", line " + std::to_string(lineNumber);
        // Paths are later handed to C functions through c_str(), where a zero byte would silently
        // cut them short.
        if (line.find('\0') != std::string_view::npos)
            throw CmxConfigurationError(where + ": a zero byte");
        // The first "=" divides the line, so a value may hold more of them: "recipe.extra =
        // MAXINK=300;" gives the value "MAXINK=300;".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            throw CmxConfigurationError(where + ": no \"=\" between key and value");
        const std::string key(Trim(line.substr(0, equals)));
        const std::string value(Trim(line.substr(equals + 1)));
        if (key.empty())
            throw CmxConfigurationError(where + ": no key before \"=\"");
        if (!KnownKeys().contains(key))
            throw CmxConfigurationError(where + ": unknown key \"" + key + "\"");
        // emplace keeps the first entry and reports false for a repeated key, which is refused
        // rather than letting one line win.
        if (!entries.emplace(key, value).second)
            throw CmxConfigurationError(where + ": the key \"" + key + "\" is given twice");
    }
    return entries;
}

CmxConfiguration CmxConfiguration::FromEntries(const std::map<std::string, std::string>& entries,
                                               const std::string& folder, const std::string& what)
{
    CmxConfiguration c;
    int version = 0;
    if (!ParseInt(Required(entries, "version", what), version) || version != 1)
        throw CmxConfigurationError(what + ": unsupported \"version\" (this library reads 1)");

    c.m_inputSpace = Required(entries, "input.space", what);
    if (c.m_inputSpace != "RGB" && c.m_inputSpace != "CMYK" && c.m_inputSpace != "GRAY" &&
        c.m_inputSpace != "Lab")
        throw CmxConfigurationError(what + ": \"input.space\" must be RGB, CMYK, GRAY or Lab");
    c.m_inputBits = Bits(entries, "input.bits", what);
    c.m_outputBits = Bits(entries, "output.bits", what);

    // An empty value stays empty through Resolve and so means the same as no key: the built-in
    // profile of the input space.
    if (const auto it = entries.find("input.profile"); it != entries.end())
        c.m_inputProfile = Resolve(it->second, folder);

    if (const auto recipe = entries.find("recipe"); recipe != entries.end()) {
        // The separation engine takes RGB and answers its own inks: no profiles.
        if (recipe->second.empty())
            throw CmxConfigurationError(what + ": the recipe is empty");
        if (c.m_inputSpace != "RGB")
            throw CmxConfigurationError(what + ": a recipe separates RGB only (\"input.space\" = RGB)");
        // Presence alone counts, so even an empty value is refused here. "output.order" is not in
        // the list and may pick among the recipe's inks.
        for (const char* key : {"input.profile", "output.profile", "output.link", "intent"})
            if (entries.count(key) != 0)
                throw CmxConfigurationError(what + ": \"" + key + "\" does not go with \"recipe\"");
        c.m_recipe = Resolve(recipe->second, folder);
        if (const auto extra = entries.find("recipe.extra"); extra != entries.end())
            c.m_recipeExtra = extra->second;
    } else if (entries.count("recipe.extra") != 0) {
        throw CmxConfigurationError(what + ": \"recipe.extra\" without \"recipe\"");
    }

    // Without a recipe the output is a profile or a device link.
    if (c.m_recipe.empty()) {
        const auto profile = entries.find("output.profile");
        const auto link = entries.find("output.link");
        // The two tests are equal when both keys are present or both are absent, and either case
        // is an error.
        if ((profile == entries.end()) == (link == entries.end()))
            throw CmxConfigurationError(what +
                                        ": give exactly one of \"output.profile\" and \"output.link\"");
        c.m_outputIsLink = link != entries.end();
        c.m_outputProfile = Resolve(c.m_outputIsLink ? link->second : profile->second, folder);
        if (c.m_outputProfile.empty())
            throw CmxConfigurationError(what + ": the output profile is empty");
    }

    if (const auto it = entries.find("intent"); it != entries.end()) {
        if (!ParseInt(it->second, c.m_intent) || c.m_intent < 0 || c.m_intent > 3)
            throw CmxConfigurationError(what + ": \"intent\" must be 0, 1, 2 or 3");
    }

    // Reads a comma-separated list: "3,0" puts channel 3 first, then channel 0. An empty item, as
    // in "3,,0" or after a trailing comma, fails in ParseInt. Repeats are allowed. Whether the
    // output really has these channels is checked when the transform is built.
    if (const auto it = entries.find("output.order"); it != entries.end()) {
        std::string_view rest = it->second;
        while (true) {
            const auto comma = rest.find(',');
            int index = 0;
            if (!ParseInt(rest.substr(0, comma), index) || index < 0 ||
                static_cast<size_t>(index) >= kMaxOutputChannels)
                throw CmxConfigurationError(what + ": \"output.order\" must list channel numbers 0 to 15");
            c.m_outputOrder.push_back(index);
            if (c.m_outputOrder.size() > kMaxOutputChannels)
                throw CmxConfigurationError(what + ": \"output.order\" lists more than 16 channels");
            if (comma == std::string_view::npos)
                break;
            rest = rest.substr(comma + 1);
        }
    }
    return c;
}

CmxConfiguration CmxConfiguration::Load(const std::string& configurationPath,
                                        const std::string& variablesPath)
{
    if (configurationPath.empty())
        throw CmxConfigurationError("no configuration file given");
    auto entries = ParseEntries(ReadFile(configurationPath, "configuration"),
                                "configuration \"" + configurationPath + "\"");
    if (!variablesPath.empty()) {
        const auto overrides =
            ParseEntries(ReadFile(variablesPath, "variables"), "variables \"" + variablesPath + "\"");
        // An override replaces a value or adds a key but cannot remove one: "output.link" laid
        // over a file with "output.profile" leaves both, which FromEntries refuses.
        for (const auto& [key, value] : overrides)
            entries[key] = value;
    }
    // Relative paths from the variables file are also taken from the configuration file's folder,
    // because the merged map no longer tells where an entry came from.
    return FromEntries(entries, FolderOf(configurationPath), "configuration \"" + configurationPath + "\"");
}

} // namespace tvrk::colorengine
