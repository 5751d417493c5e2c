/*
 * Turns command-line arguments into one TvrkOptions value and supplies the usage and help texts.
 * ParseCommandLine walks the arguments once, storing plain text as it stands and handing numbers,
 * sizes, versions and dialog answers to the small parsers, then checks the command against what
 * was collected. Each refusal is a thrown UsageError, so a caller gets either options that passed
 * these checks or none at all. Files and folders are not opened here; their names are just kept.
 * HelpText and ParseCommandLine each hold their own table of commands, so a new command needs an
 * entry in both.
 */
#include "platform/host/tvrk/TvrkOptions.h"

#include "platform/print/PrintPage.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tvrk::host::cli {

namespace {

// Reads a whole decimal number and refuses one outside low to high, both ends included. The option
// name serves the error message alone. The value stays 64 bits wide until the range test has
// passed, so 4294967297 is refused instead of wrapping to 1 in the final cast.
int32_t ToInt(const std::string& option, const std::string& text, int32_t low, int32_t high)
{
    // Twelve characters hold every 32-bit value with its sign (-2147483648 takes eleven), and so
    // short a text cannot overflow strtoll. Zero padding counts towards the length too.
    if (text.empty() || text.size() > 12)
        throw UsageError(option + " wants a whole number, not \"" + text + "\"");
    char* end = nullptr;
    // strtoll sets errno on failure but does not clear it on success, so a value left by an
    // earlier call would otherwise look like an error here.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be consumed: "12px" stops at 'p' and is refused. Text without digits,
    // such as "abc", leaves end at its start and fails the same test.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        throw UsageError(option + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + text + "\"");
    return int32_t(v);
}

// The counterpart of ToInt for fractions, with the same inclusive range and the same demand that
// nothing follows the number. The bounds are cut to whole numbers in the message, so callers
// should pass whole bounds.
double ToNumber(const std::string& option, const std::string& text, double low, double high)
{
    char* end = nullptr;
    errno = 0;
    // Empty text skips strtod and leaves end null. The next test must therefore ask for empty text
    // first, before it reads through end.
    const double v = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    // The range test is written as a negated "inside" test because strtod accepts "nan", and every
    // comparison with NaN is false. Written as v < low || v > high, it would let NaN through.
    if (text.empty() || errno != 0 || *end != '\0' || !(v >= low && v <= high))
        throw UsageError(option + " wants a number from " + std::to_string(int(low)) + " to " +
                         std::to_string(int(high)) + ", not \"" + text + "\"");
    return v;
}

// Splits at the first 'x', so "640x480" gives w 640 and h 480. A missing side reaches ToInt as
// empty text and is refused, and "1x2x3" fails because "2x3" is not a number.
void ParseSize(const std::string& text, int32_t& w, int32_t& h)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        throw UsageError("--size wants WIDTHxHEIGHT in pixels, not \"" + text + "\"");
    // The lower bound of 1 matters beyond this function: ParseCommandLine reads a width of 0 as
    // "no --size given".
    w = ToInt("--size", text.substr(0, x), 1, 300000);
    h = ToInt("--size", text.substr(x + 1), 1, 300000);
}

} // namespace

// Returns a string literal, which lives as long as the program, so callers must not free it.
const char* UsageText()
{
    return "usage: tvrk [global options] COMMAND ...  (tvrk --help, tvrk COMMAND --help)\n"
           "commands:\n"
           "  plugins [--json]\n"
           "  info DOC [--json]\n"
           "  new OUT --mode rgb|grey|cmyk|lab|bitmap|multichannel --depth 1|8|16|32 --size WxH\n"
           "          [--res PPI] [--fill white|black|transparent]\n"
           "  run DOC (--plugin NAME | --event 4CC | --unique STRING) [--params FILE.json]\n"
           "          [--dialog 0|1|2] [--result FILE.json] [--save OUT] [--save-created DIR] [--layer "
           "NAME] [--json]\n"
           "  play DOC --event 4CC|STRINGID [--params FILE.json] [--dialog 0|1|2] [--save OUT] [--json]\n"
           "  script FILE.json\n"
           "  convert IN OUT\n"
           "global options: --plugins DIR (repeatable), --settings FILE, --dialogs none|host|all,\n"
           "  --host-version X.Y.Z, --tile-size N, --event-log FILE, --extension-log FILE,\n"
           "  --out-dir DIR (printed pages), --print-format pdf|png, --printer-settings FILE,\n"
           "  --verbose, --answer ID=ITEM (repeatable: the next modal dialog made from\n"
           "    resource ID ends with item ITEM once it is shown, as if that button were pressed;\n"
           "    one that stays open takes the next answer of its resource), --answer-wait MS,\n"
           "  --folder-answer DIR (a folder chooser shown during the run returns DIR)\n";
}

// Builds the help for one command, or for all of them when command is empty, followed by the
// global options in both cases. Help requests leave ParseCommandLine before its own command check,
// so an unknown name given with --help has to be refused here.
std::string HelpText(const std::string& command)
{
    struct Entry
    {
        // Compared with the requested command as a whole and by case; a prefix such as "plug" does
        // not match.
        const char* name;
        // Starts with the command's own name and ends with a line break, since the loop below puts
        // "tvrk " in front and one more line break behind to leave a blank line between entries.
        const char* text;
    };
    static const Entry commands[] = {
        {"plugins", "plugins [--json]\n"
                    "  Lists the plug-ins found in the --plugins folders (name, kind, event, unique\n"
                    "  string, file); refused when no folder is named or a named one is not there.\n"
                    "  example: tvrk --plugins build/plugins plugins\n"},
        {"info", "info DOC [--json]\n"
                 "  Describes a document: size, mode, depth, channels, layers, resources.\n"
                 "  example: tvrk info examples/kalidor/fabric.psd --json\n"},
        {"new", "new OUT --mode rgb|grey|cmyk|lab|bitmap|multichannel --depth 1|8|16|32 --size WxH\n"
                "    [--res PPI] [--fill white|black|transparent]\n"
                "  Makes a document and saves it to OUT (.psd, .psb, .tif).\n"
                "  example: tvrk new blank.psd --mode rgb --depth 8 --size 640x480 --res 150\n"},
        {"run", "run DOC (--plugin NAME | --event 4CC | --unique STRING) [--params FILE.json]\n"
                "    [--dialog 0|1|2] [--result FILE.json] [--save OUT] [--save-created DIR]\n"
                "    [--layer NAME] [--json]\n"
                "  Opens DOC and runs a plug-in on it. --dialog 2 (the default) replays without\n"
                "  dialogs, 1 shows the plug-in's dialog (needs a display), 0 asks the plug-in\n"
                "  to show none unless it must. --result writes the parameters the plug-in\n"
                "  recorded, for a later --params. --save writes DOC's new state to OUT;\n"
                "  --save-created writes each document the plug-in made as DIR/TITLE.psd; those\n"
                "  left unsaved are counted on stderr. The report (files saved, then the result)\n"
                "  comes after the saves; --json makes it one JSON object: result, resultText,\n"
                "  saved (paths), created (title and path, null when not saved), dropped.\n"
                "  example: tvrk --plugins build/plugins run examples/kalidor/fabric.psd\n"
                "    --unique \"Tvrk Cv Kalidor\" --params examples/kalidor/msep.json\n"
                "    --save-created out\n"},
        {"play", "play DOC --event 4CC|STRINGID [--params FILE.json] [--dialog 0|1|2] [--save OUT]\n"
                 "    [--json]\n"
                 "  Opens DOC and plays a host event (or a plug-in's) with the parameters.\n"
                 "  example: tvrk play in.psd --event setd --params print.json --save in.psd\n"},
        {"script",
         "script FILE.json\n"
         "  Runs the steps of a script: {\"steps\": [{\"do\": \"open\", \"path\": ..., \"as\": ...},\n"
         "  ...]} with \"do\" one of open, new, select, run, play, info, save, close, expect.\n"
         "  The whole script is checked before its first step runs.\n"
         "  example: tvrk --plugins build/plugins script steps.json\n"},
        {"import", "import FILE [--save-created DIR] [--json]\n"
                   "  Plays the indexed-image import on an indexed PSD or TIFF: one multichannel\n"
                   "  document with a mask channel per used palette colour, saved as DIR/TITLE.psd\n"
                   "  with --save-created; prints the colours' RGB lists RLUT, GLUT and BLUT.\n"
                   "  example: tvrk --plugins build/plugins import examples/tabrion/palette.tif\n"
                   "    --save-created out\n"},
        {"convert", "convert IN OUT\n"
                    "  Reads a document and writes it in the format of OUT's extension.\n"
                    "  example: tvrk convert in.psd out.tif\n"},
    };
    std::string text = "usage: tvrk [global options] COMMAND ... (tvrk COMMAND --help for one command)\n\n";
    bool found = false;
    // An empty command matches each entry, so the full help follows the order of the table.
    for (const Entry& e : commands)
        if (command.empty() || command == e.name) {
            text += std::string("tvrk ") + e.text + "\n";
            found = true;
        }
    // Tested before the global options are added, so a misspelt command gives an error and not a
    // help text lacking its command.
    if (!found)
        throw UsageError("unknown command \"" + command + "\"");
    text += "global options:\n"
            "  --plugins DIR       a folder of plug-ins (repeatable); the build puts them in build/plugins\n"
            "  --settings FILE     a JSON settings file (name, version, plugins, outDir, tileSize...)\n"
            "  --dialogs none|host|all  which dialogs show (default: all with a display, else none;\n"
            "                           none for a run replaying its parameters without --answer)\n"
            "  --answer ID=ITEM    the next modal dialog from resource ID ends with item ITEM\n"
            "                      (repeatable); any other dialog of the run then ends on its own;\n"
            "                      a dialog that stays open after a press takes its next answer\n"
            "  --answer-wait MS    a dialog runs MS milliseconds (timers included) after each press\n"
            "                      it stays open on, before its next answer (default 0)\n"
            "  --folder-answer DIR a folder chooser shown during the run returns the existing\n"
            "                      folder DIR at once instead of being cancelled\n"
            "  --host-version X.Y.Z, --tile-size N, --event-log FILE, --extension-log FILE,\n"
            "  --out-dir DIR (printed pages), --print-format pdf|png, --printer-settings FILE\n"
            "  --verbose           the toolkit's own messages (GLib, GTK, plug-in set-up) on stderr\n"
            "  --help, -h          this help\n\n"
            "exit status: 0 done; 1 the plug-in or event answered an error; 2 the command was\n"
            "refused (usage, unreadable document or parameters, no display for --dialog 1);\n"
            "3 cancelled by the user (result -128, nothing saved)\n\n"
            "--params FILE.json holds a descriptor (UTF-8; a leading UTF-8 mark is skipped):\n"
            "  {\"format\": \"tvrk.descriptor\", \"version\": 1, \"keys\": [\n"
            "    {\"key\": \"Nm  \", \"type\": \"TEXT\", \"value\": \"text\"}, ...]}\n"
            "  types: long (integer), comp (64-bit integer), doub (number), UntF (number with\n"
            "  \"unit\": #Pxl, #Prc, #Ang...), bool, TEXT, enum (\"enumType\" and \"value\" codes),\n"
            "  type and GlbC (class code), Objc and GlbO (\"class\" and \"value\": [keys]), VlLs\n"
            "  (\"value\": [values]), obj  (a reference), tdta, alis and Pth  (Base64 bytes).\n"
            "  Keys and codes are four characters or numbers; --result writes this form.\n";
    return text;
}

// Splits at the first '=': "128=1" gives resource 128 and item 1. Both numbers must be at least 1,
// and a second '=' makes the item part fail in ToInt.
DialogAnswer ParseAnswer(const std::string& text)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        throw UsageError("--answer wants ID=ITEM (dialog resource and item numbers), not \"" + text + "\"");
    DialogAnswer a;
    a.resource = ToInt("--answer", text.substr(0, eq), 1, INT32_MAX);
    a.item = ToInt("--answer", text.substr(eq + 1), 1, INT32_MAX);
    return a;
}

// Accepts two or three parts of 0 to 255 each; "22.5" gives 22, 5 and 0. The outputs are written
// one after another, so they can be partly set when a later part throws.
void ParseVersion(const std::string& text, int32_t& major, int32_t& minor, int32_t& fix)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept, not skipped: "7." yields "7" and "", and "1..2" yields three parts.
    // ToInt then refuses the empty one, so stray dots are not silently ignored.
    for (;;) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Must come before parts[1] is read, as text without a dot yields a single part.
    if (parts.size() < 2 || parts.size() > 3)
        throw UsageError("--host-version wants MAJOR.MINOR[.FIX], not \"" + text + "\"");
    major = ToInt("--host-version", parts[0], 0, 255);
    minor = ToInt("--host-version", parts[1], 0, 255);
    fix = parts.size() == 3 ? ToInt("--host-version", parts[2], 0, 255) : 0;
}

// Options may stand before or after the command, and the first argument that is not an option
// becomes the command. A repeated option replaces its earlier value, except --plugins and
// --answer, which add to lists in the order given. Options are accepted whatever the command is;
// the checks that depend on the command wait until the loop has seen everything.
TvrkOptions ParseCommandLine(const std::vector<std::string>& args)
{
    TvrkOptions o;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i on to the option's value, so the loop does not meet that value again as an
        // argument. The value is taken as it is, even when it starts with dashes: "--save --json"
        // saves to a file named "--json". The reference a was bound before the step and still
        // names the option, which keeps the error messages right.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(a + " wants a value");
            return args[++i];
        };
        // Handled ahead of the next test, which treats a single-dash argument as a plain one.
        if (!optionsEnded && a == "-h") {
            o.help = true;
            continue;
        }
        if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            // Stored as the command, an empty argument would look like no command yet, and the
            // following argument would take its place.
            if (a.empty())
                throw UsageError("an empty argument");
            if (o.command.empty())
                o.command = a;
            else
                o.positional.push_back(a);
            continue;
        }
        // From here on each argument is a command or operand, so "tvrk info -- --odd.psd" can name
        // a document that begins with dashes. Even -h is then plain text.
        if (a == "--")
            optionsEnded = true;
        else if (a == "--help")
            o.help = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--plugins")
            o.pluginFolders.push_back(value());
        else if (a == "--settings")
            o.settingsFile = value();
        else if (a == "--dialogs") {
            o.dialogs = value();
            if (o.dialogs != "none" && o.dialogs != "host" && o.dialogs != "all")
                throw UsageError("--dialogs is none, host or all, not \"" + o.dialogs + "\"");
        } else if (a == "--host-version") {
            // The three numbers are dropped; ParseVersion is called here for its checks, and the
            // option keeps the text.
            int32_t x, y, z;
            ParseVersion(value(), x, y, z);
            // value() has already moved i, so args[i] is now the version text and not
            // "--host-version".
            o.hostVersion = args[i];
        } else if (a == "--tile-size")
            o.tileSize = ToInt(a, value(), 16, 4096);
        else if (a == "--event-log")
            o.eventLog = value();
        else if (a == "--extension-log")
            o.extensionLog = value();
        else if (a == "--out-dir")
            o.outDir = value();
        else if (a == "--print-format") {
            o.printFormat = value();
            // PrintPage decides which names are formats, and only the name is stored.
            if (!print::PrintPage::FormatNamed(o.printFormat))
                throw UsageError("--print-format is pdf or png, not \"" + o.printFormat + "\"");
        } else if (a == "--printer-settings")
            o.printerSettings = value();
        else if (a == "--answer")
            o.answers.push_back(ParseAnswer(value()));
        else if (a == "--answer-wait")
            o.answerWaitMs = ToInt(a, value(), 0, 600000);
        else if (a == "--folder-answer")
            o.folderAnswer = value();
        else if (a == "--json")
            o.json = true;
        else if (a == "--mode")
            o.mode = value();
        else if (a == "--depth")
            o.depth = ToInt(a, value(), 1, 32);
        else if (a == "--size")
            ParseSize(value(), o.width, o.height);
        else if (a == "--res")
            o.resolution = ToNumber(a, value(), 1.0, 100000.0);
        else if (a == "--fill")
            o.fill = value();
        else if (a == "--plugin")
            o.pluginName = value();
        else if (a == "--event")
            o.event = value();
        else if (a == "--unique")
            o.unique = value();
        else if (a == "--params")
            o.paramsFile = value();
        else if (a == "--dialog")
            o.dialog = ToInt(a, value(), 0, 2);
        else if (a == "--result")
            o.resultFile = value();
        else if (a == "--save")
            o.saveTo = value();
        else if (a == "--save-created")
            o.saveCreated = value();
        else if (a == "--layer")
            o.layer = value();
        else
            throw UsageError("unknown option " + a);
    }
    // Help is wanted even when the rest is incomplete, so "tvrk run --help" passes without a
    // document. The loop has finished by then, so an unknown option or a bad value on the same
    // line is still refused.
    if (o.help)
        return o;
    // Each command with the exact number of arguments that must follow it. The command itself is
    // not counted: "convert in.psd out.tif" leaves 2 in positional.
    static const std::pair<const char*, size_t> commands[] = {{"plugins", 0}, {"info", 1},  {"new", 1},
                                                              {"run", 1},     {"play", 1},  {"script", 1},
                                                              {"convert", 2}, {"import", 1}};
    if (o.command.empty())
        throw UsageError("no command");
    bool known = false;
    for (const auto& [name, count] : commands)
        if (o.command == name) {
            known = true;
            if (o.positional.size() != count)
                throw UsageError(o.command + " takes " + std::to_string(count) + " argument" +
                                 (count == 1 ? "" : "s") + ", not " + std::to_string(o.positional.size()));
        }
    if (!known)
        throw UsageError("unknown command \"" + o.command + "\"");
    // ParseSize cannot store a width below 1, so 0 here means that no --size was read.
    if (o.command == "new" && o.width == 0)
        throw UsageError("new wants --size WIDTHxHEIGHT");
    if (o.command == "run") {
        // Counts the ways a plug-in was named. None gives 0 and "--plugin A --event B" gives 2,
        // both refused, so later code need not rank one over another. An option given with empty
        // text counts as absent.
        const int named = int(!o.pluginName.empty()) + int(!o.event.empty()) + int(!o.unique.empty());
        if (named != 1)
            throw UsageError("run wants exactly one of --plugin, --event and --unique");
        // Codes keep their trailing spaces, so a three-letter code must be quoted with its space
        // to reach four characters. The length rule is for run alone: play also takes a string ID,
        // which can have another length.
        if (!o.event.empty() && o.event.size() != 4)
            throw UsageError("--event of run is a four-character code, not \"" + o.event + "\"");
    }
    if (o.command == "play" && o.event.empty())
        throw UsageError("play wants --event");
    return o;
}

} // namespace tvrk::host::cli
