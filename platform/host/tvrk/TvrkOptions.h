#pragma once
// The command line of tvrk: a command, its arguments and the global options, read
// strictly. Anything it cannot read is a UsageError whose text says what was wrong.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/toolkit/DialogAnswer.h"

namespace tvrk::host::cli {

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TvrkOptions
{
    // Global options.
    std::vector<std::string> pluginFolders;
    std::string settingsFile;
    std::string dialogs; // "none", "host", "all"; empty: none without a display
    std::optional<std::string> hostVersion;
    std::optional<int32_t> tileSize;
    std::string eventLog;
    std::string extensionLog;          // the extension event library's log (TVRK_EXTENSION_LOG)
    std::string outDir;                // where 'Prnt' writes its pages
    std::string printFormat;           // "pdf" or "png"; empty: the settings file's, else pdf
    std::string printerSettings;       // the default printer's settings file (TVRK_PRINTER_SETTINGS)
    std::vector<DialogAnswer> answers; // --answer ID=ITEM, in the order given
    int32_t answerWaitMs = 0; // --answer-wait MS: a dialog runs that long after a press it stays open on
    std::string folderAnswer; // --folder-answer DIR: the folder every folder chooser of the run returns
    bool verbose = false;     // --verbose: the toolkit's own messages on stderr
    bool help = false;        // --help or -h: the help of the command (or of all)

    // The command and what follows it.
    std::string command; // plugins, info, new, run, play, script, convert, import
    std::vector<std::string> positional;
    bool json = false;
    // new
    std::string mode = "rgb";
    int32_t depth = 8;
    int32_t width = 0;
    int32_t height = 0;
    double resolution = 72.0;
    std::string fill = "white";
    // run, play
    std::string pluginName;
    std::string event;
    std::string unique;
    std::string paramsFile;
    int32_t dialog = 2;
    std::string resultFile;
    std::string saveTo;
    std::string saveCreated;
    std::string layer;
};

// Reads argv[1..argc-1]; throws UsageError.
TvrkOptions ParseCommandLine(const std::vector<std::string>& args);

// The usage text printed with a usage error.
const char* UsageText();

// The help of --help: the usage, then for one command (or for every command when command
// is empty) what it does and an example, the global options, the exit statuses and the
// types of a --params file.
std::string HelpText(const std::string& command);

// "16000=1" -> dialog resource 16000 ended with item 1; throws UsageError.
DialogAnswer ParseAnswer(const std::string& text);

// "8.5.0" or "8.5" -> major, minor, fix; throws UsageError.
void ParseVersion(const std::string& text, int32_t& major, int32_t& minor, int32_t& fix);

} // namespace tvrk::host::cli
