#include "platform/host/tvrk/TvrkApp.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/Utf.h"
#include "platform/base/WholeFile.h"
#include "platform/host/Host.h"
#include "platform/host/events/ObjectRef.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/modules/FormatCall.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "platform/host/toolkit/WxHostDialogs.h"
#include "platform/host/tvrk/DisplayCheck.h"
#include "platform/host/tvrk/DocumentReport.h"
#include "platform/host/tvrk/PluginTerminology.h"
#include "platform/host/tvrk/TerminalProgress.h"
#include "platform/host/tvrk/TvrkOptions.h"
#include "platform/host/tvrk/TvrkScript.h"
#include "platform/print/DefaultPrinter.h"
#include "platform/print/PrintPage.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/ModuleResources.h"
#include "platform/psapi/PSCodes.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace tvrk::host::cli {

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

// Recorded parameters and scripts are small texts; a larger file is not one of them.
constexpr uint64_t kMaxInputFileBytes = uint64_t{64} << 20;

// A text file of JSON (parameters, scripts, settings); a leading UTF-8 mark, which some
// editors write, is not part of the text.
std::string ReadFile(const std::string& path, const char* what)
{
    std::string text;
    const base::WholeFileStatus status = base::ReadWholeFile(path, kMaxInputFileBytes, text);
    const int reason = errno;
    if (status == base::WholeFileStatus::kTooLarge)
        throw Refusal(std::string(what) + " \"" + path + "\" is larger than " +
                      std::to_string(kMaxInputFileBytes >> 20) + " MB");
    if (status != base::WholeFileStatus::kRead)
        throw Refusal(std::string("cannot read ") + what + " \"" + path + "\": " + std::strerror(reason));
    if (const std::string_view body = base::Utf::Unmarked(text); body.size() != text.size())
        text.erase(0, text.size() - body.size());
    return text;
}

// The folder a file the user named goes into, made with its parents when missing (as
// --save-created makes its folder): a run's work is not lost for want of a folder.
void MakeFolder(const std::filesystem::path& folder, const std::string& forWhat)
{
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
        throw Refusal("cannot make the folder \"" + folder.string() + "\" for " + forWhat + ": " +
                      error.message());
}

void MakeFolderOf(const std::string& path)
{
    MakeFolder(std::filesystem::path(path).parent_path(), "\"" + path + "\"");
}

void WriteFile(const std::string& path, const std::string& text)
{
    MakeFolderOf(path);
    try {
        base::AtomicFile::Write(path, std::string_view(text));
    } catch (const std::exception& e) {
        throw Refusal("cannot write \"" + path + "\": " + e.what());
    }
}

std::string CodeText(SPErr code)
{
    const uint32_t u = uint32_t(code);
    bool printable = true;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = uint8_t(u >> (24 - 8 * i));
        printable = printable && c >= 0x20 && c < 0x7F;
    }
    return printable ? "'" + FourCCText(u) + "'" : std::to_string(code);
}

int16_t ModeOfName(const std::string& name)
{
    static const std::pair<const char*, int16_t> modes[] = {{"rgb", Document::kRGB},
                                                            {"grey", Document::kGrayscale},
                                                            {"gray", Document::kGrayscale},
                                                            {"cmyk", Document::kCMYK},
                                                            {"lab", Document::kLab},
                                                            {"bitmap", Document::kBitmap},
                                                            {"multichannel", Document::kMultichannel}};
    for (const auto& [n, m] : modes)
        if (name == n)
            return m;
    throw Refusal("no document mode \"" + name + "\" (rgb, grey, cmyk, lab, bitmap, multichannel)");
}

class App
{
public:
    App(const TvrkOptions& o, std::ostream& out, std::ostream& err, bool toolkit)
        : m_o(o), m_out(out), m_err(err), m_toolkit(toolkit)
    {
    }
    ~App()
    {
        // The program ends right after this: the documents' memory goes back to the
        // system with the process rather than heap by heap as it is freed, since each
        // trim of a heap makes the kernel flush the mappings of every thread.
        if (m_toolkit)
            ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        m_host.reset();
        if (m_toolkitStarted)
            HostToolkit::Stop();
    }

    // The folder of --folder-answer as an absolute path, refused unless it is an existing
    // folder: a chooser never hands back a place that is not there.
    std::string FolderAnswer() const
    {
        if (m_o.folderAnswer.empty())
            return {};
        std::error_code ec;
        if (!std::filesystem::is_directory(m_o.folderAnswer, ec))
            throw Refusal("--folder-answer \"" + m_o.folderAnswer + "\" is not an existing folder");
        std::filesystem::path absolute = std::filesystem::absolute(m_o.folderAnswer, ec).lexically_normal();
        if (ec)
            return m_o.folderAnswer;
        if (!absolute.has_filename() && absolute.has_parent_path())
            absolute = absolute.parent_path(); // "out/" names the folder out
        return absolute.string();
    }

    int Run()
    {
        // Stdout carries the command's output and stderr tvrk's own lines: the toolkit's
        // messages join them only when asked for.
        HostToolkit::SetVerbose(m_o.verbose);
        HostSettings settings = Settings();
        // The extension event library reads the name of its log at each call; set before
        // any module is loaded, it reaches every plug-in of the run.
        if (!m_extensionLog.empty())
            ::setenv("TVRK_EXTENSION_LOG", m_extensionLog.c_str(), 1);
        // The default printer's settings are read where a plug-in asks for them: named
        // before any module is loaded, they serve the whole run.
        if (!m_printerSettings.empty())
            ::setenv(print::DefaultPrinter::kVariable, m_printerSettings.c_str(), 1);
        const bool display = HasDisplay();
        // A plug-in's own dialog cannot show without a display: refused before any
        // document is read, instead of failing inside the toolkit. Host events show
        // no windows of their own and play anywhere.
        if (m_o.command == "run" && m_o.dialog == kDialogShown)
            RequireDisplay("--dialog 1");
        // A person at a terminal sees how far a long run is; a pipe or a file gets no
        // progress lines. What the toolkit tells during the run goes around the line.
        if (&m_err == &std::cerr && ::isatty(STDERR_FILENO))
            m_progress =
                std::make_unique<TerminalProgress>(std::cerr, TerminalProgress::Columns(STDERR_FILENO));
        std::ostream& runLines = m_progress ? m_progress->Lines() : m_err;
        const std::string folderAnswer = FolderAnswer();
        if (m_toolkit && display && !m_folders.empty()) {
            HostToolkit::SetAnswerWait(m_o.answerWaitMs);
            HostToolkit::SetFolderAnswer(folderAnswer);
            m_toolkitStarted = HostToolkit::Start(settings.dialogs, &runLines, m_o.answers);
        }
        if (!m_o.answers.empty() && !m_toolkitStarted)
            m_err << "tvrk: --answer unused: plug-in dialogs need a display and plug-in folders\n";
        if (!folderAnswer.empty() && !m_toolkitStarted)
            m_err << "tvrk: --folder-answer unused: plug-in dialogs need a display and plug-in folders\n";
        m_host = std::make_unique<Host>(settings);
        if (m_toolkitStarted && settings.dialogs)
            m_host->SetDialogs(std::make_unique<WxHostDialogs>());
        m_host->SetProgress(m_progress.get());
        // A plug-in's reasons are told here as it tells them, and kept for the report of a
        // command that fails.
        m_host->SetFailureSink([this](const std::string& reason) {
            const std::lock_guard<std::mutex> lock(m_toldLock);
            m_err << "tvrk: " << reason << std::endl;
            m_told.push_back(reason);
        });
        for (const auto& folder : m_folders)
            m_host->LoadPluginFolder(folder);
        for (const auto& message : m_host->PluginMessages())
            m_err << "tvrk: plug-in skipped: " << message << "\n";
        int status = 0;
        if (m_o.command == "plugins")
            status = Plugins();
        else if (m_o.command == "info")
            status = Info();
        else if (m_o.command == "new")
            status = New();
        else if (m_o.command == "run")
            status = RunPlugin();
        else if (m_o.command == "play")
            status = PlayEvent();
        else if (m_o.command == "script")
            status = Script();
        else if (m_o.command == "convert")
            status = Convert();
        else if (m_o.command == "import")
            status = Import();
        WriteEventLog();
        return status;
    }

private:
    // What a run or play did, reported once its saves are done: as text lines, or as one
    // JSON object with --json.
    struct Outcome
    {
        SPErr err = 0;
        std::unique_ptr<psapi::ActionDescriptor> result;
        std::vector<std::string> saved;         // every file written, in order
        std::vector<std::string> createdTitles; // documents the plug-in made
        std::vector<std::string> createdSaved;  // their files, "" where not saved
        // Answer texts a command reports by name (after the result).
        std::vector<std::pair<std::string, std::string>> answers;
    };

    // The exit status of a run or play the user cancelled (result -128).
    static constexpr int kExitCancelled = 3;
    // The dialog option that shows a plug-in's dialog.
    static constexpr int32_t kDialogShown = 1;
    static constexpr int32_t kDialogSilent = 2;
    // The module `import` plays.
    static constexpr const char* kIndexedImport = "TvrkHiddenTabrion_8.5";

    static bool HasDisplay() { return DisplayProblem().empty(); }

    static void RequireDisplay(const std::string& what)
    {
        const std::string problem = DisplayProblem();
        if (!problem.empty())
            throw Refusal(what + " needs a display: " + problem);
    }

    HostSettings Settings()
    {
        HostSettings s;
        std::string printFormat = "pdf";
        if (!m_o.settingsFile.empty()) {
            Object::Ptr j = ParseObject(ReadFile(m_o.settingsFile, "the settings file"), "the settings file");
            s.name = Str(j, "name", s.name);
            if (j->has("version"))
                ParseVersion(Str(j, "version"), s.versionMajor, s.versionMinor, s.versionFix);
            s.rulerUnit = Str(j, "rulerUnit", s.rulerUnit);
            s.brightness = Str(j, "brightness", s.brightness);
            s.workingRGB = Str(j, "workingRGB");
            s.workingCMYK = Str(j, "workingCMYK");
            m_extensionLog = Str(j, "extensionLog");
            s.outputFolder = Str(j, "outDir");
            printFormat = Str(j, "printFormat", printFormat);
            m_printerSettings = Str(j, "printerSettings");
            const double tile = Num(j, "tileSize", 256);
            if (!(tile >= 16 && tile <= 4096))
                throw Refusal("\"tileSize\" runs from 16 to 4096");
            s.tileWidth = s.tileHeight = int32_t(tile);
            if (j->has("plugins")) {
                Array::Ptr a = j->getArray("plugins");
                if (!a)
                    throw Refusal("\"plugins\" is not a list of folders");
                for (size_t i = 0; i < a->size(); ++i)
                    m_folders.push_back(a->get(i).toString());
            }
        }
        m_folders.insert(m_folders.end(), m_o.pluginFolders.begin(), m_o.pluginFolders.end());
        if (m_o.hostVersion)
            ParseVersion(*m_o.hostVersion, s.versionMajor, s.versionMinor, s.versionFix);
        if (m_o.tileSize)
            s.tileWidth = s.tileHeight = *m_o.tileSize;
        if (!m_o.extensionLog.empty())
            m_extensionLog = m_o.extensionLog;
        if (!m_o.outDir.empty())
            s.outputFolder = m_o.outDir;
        if (!m_o.printFormat.empty())
            printFormat = m_o.printFormat;
        const auto format = print::PrintPage::FormatNamed(printFormat);
        if (!format)
            throw Refusal("\"printFormat\" is \"pdf\" or \"png\", not \"" + printFormat + "\"");
        s.printFormat = *format;
        if (!m_o.printerSettings.empty())
            m_printerSettings = m_o.printerSettings;
        const bool display = HasDisplay();
        // A replay of recorded parameters is a run nobody watches, display or not: its
        // questions take their cancel or "No" answer at once (and are told on stderr)
        // instead of waiting for a click. Answers given in advance keep their own rule.
        const bool unwatched = m_o.command == "run" && m_o.dialog == kDialogSilent && m_o.answers.empty();
        s.dialogs = m_o.dialogs.empty() ? display && !unwatched : m_o.dialogs != "none";
        return s;
    }

    int Plugins()
    {
        const auto& modules = m_host->Modules().Modules();
        // A list of nowhere, or of a folder that is not there, is no answer: refused, so
        // that a script does not take it for a host without plug-ins.
        if (m_folders.empty())
            throw Refusal("no plug-in folder given: name one with --plugins DIR (a build puts its "
                          "plug-ins in build/plugins) or in the settings file's \"plugins\"");
        for (const auto& folder : m_folders) {
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec))
                throw Refusal("the plug-in folder \"" + folder + "\" " +
                              (std::filesystem::exists(folder, ec) ? "is not a folder" : "does not exist"));
        }
        // An empty list of existing folders says so on stderr, so that the list itself
        // stays parseable.
        if (modules.empty())
            for (const auto& folder : m_folders)
                m_err << "tvrk: no plug-ins found in \"" << folder << "\"\n";
        if (m_o.json) {
            Array::Ptr list = new Array;
            for (const auto& m : modules) {
                const PluginInfo& i = m->Info();
                Object::Ptr j = new Object(Poco::JSON_PRESERVE_KEY_ORDER);
                j->set("name", DocumentReport::JsonText(i.name));
                j->set("kind", DocumentReport::JsonText(FourCCText(i.kind)));
                j->set("category", DocumentReport::JsonText(i.category));
                j->set("entry", DocumentReport::JsonText(i.entryName));
                j->set("eventClass", DocumentReport::JsonText(FourCCText(i.eventClass)));
                j->set("event", DocumentReport::JsonText(FourCCText(i.eventId)));
                j->set("unique", DocumentReport::JsonText(i.uniqueString));
                j->set("persistent", i.persistent);
                j->set("hidden", i.IsHidden());
                j->set("path", DocumentReport::JsonText(i.path));
                list->add(j);
            }
            list->stringify(m_out, 2);
            m_out << "\n";
        } else {
            for (const auto& m : modules) {
                const PluginInfo& i = m->Info();
                m_out << i.name << "  [" << FourCCText(i.kind) << (i.IsHidden() ? ", hidden" : "")
                      << (i.persistent ? ", persistent" : "") << "]  event '" << FourCCText(i.eventId) << "'"
                      << (i.uniqueString.empty() ? "" : " \"" + i.uniqueString + "\"") << "  " << i.path
                      << "\n";
            }
        }
        return 0;
    }

    int32_t Open(const std::string& path)
    {
        try {
            const int32_t id = m_host->OpenDocument(path);
            // What the file holds beyond the document (the further pages of a TIFF) is
            // said, so that a save over the file does not drop it unnoticed.
            for (const std::string& note : m_host->FindDocument(id)->doc->OpenReport())
                m_err << "tvrk: " << path << ": " << note << "\n";
            return id;
        } catch (const base::FileFormatError& e) {
            throw Refusal(std::string("cannot read \"") + path + "\": " + e.what());
        } catch (const NotSupportedError& e) {
            throw Refusal(std::string("cannot open \"") + path + "\": " + e.what());
        } catch (const FormatModuleError& e) {
            throw Refusal(std::string("cannot read \"") + path + "\": " + e.what());
        } catch (const std::ios_base::failure& e) {
            throw Refusal(std::string("cannot open \"") + path + "\": " + e.what());
        }
    }

    void Save(int32_t id, const std::string& path)
    {
        SaveDocument(id, path);
        m_out << "saved " << path << "\n";
    }

    // The same, for a run or play: the line comes with the run's report.
    void Save(int32_t id, const std::string& path, Outcome& o)
    {
        SaveDocument(id, path);
        o.saved.push_back(path);
    }

    // Into its folder, made first; a format nothing writes is refused before that.
    void SaveDocument(int32_t id, const std::string& path)
    {
        m_host->CheckSaveTarget(path);
        MakeFolderOf(path);
        m_host->SaveDocument(id, path);
    }

    int Info()
    {
        const int32_t id = Open(m_o.positional[0]);
        const Document& doc = *m_host->FindDocument(id)->doc;
        m_out << (m_o.json ? DocumentReport::Json(doc) : DocumentReport::Text(doc));
        return 0;
    }

    int32_t Make(const std::string& mode, int depth, int32_t w, int32_t h, double res,
                 const std::string& fill, const std::string& title)
    {
        const int16_t m = ModeOfName(mode);
        if (!Document::IsSupported(m, depth))
            throw Refusal("mode " + mode + " does not hold " + std::to_string(depth) + " bits");
        if (fill != "white" && fill != "black" && fill != "transparent")
            throw Refusal("--fill is white, black or transparent, not \"" + fill + "\"");
        const int32_t id = m_host->NewDocument(m, w, h, depth, res, title);
        Document& doc = *m_host->FindDocument(id)->doc;
        if (fill == "black") {
            // Black: no light (grey, RGB, bitmap), full black ink (CMYK), no lightness (Lab).
            auto& channels = doc.MutableChannels();
            for (size_t i = 0; i < channels.size(); ++i) {
                const bool keep = (m == Document::kCMYK && i < 3) || (m == Document::kLab && i > 0);
                if (!keep)
                    channels[i].plane.Fill(0);
            }
        }
        if (m == Document::kMultichannel)
            doc.AddChannel("Channel 1", 0x53706F74 /* 'Spot' */, DocColor{2, {65535, 65535, 65535, 0}}, 100,
                           fill == "black" ? doc.MaxValue() : 0);
        if (fill == "transparent") {
            if (m == Document::kBitmap || m == Document::kMultichannel)
                throw Refusal("mode " + mode + " has no transparent layers");
            DocLayer& l = doc.AddLayer("Layer 1", PixelRect{0, 0, h, w});
            doc.TargetLayerIds() = {l.id};
        }
        return id;
    }

    int New()
    {
        const std::string& out = m_o.positional[0];
        const int32_t id = Make(m_o.mode, m_o.depth, m_o.width, m_o.height, m_o.resolution, m_o.fill,
                                std::filesystem::path(out).filename().string());
        Save(id, out);
        return 0;
    }

    PluginModule& FindPlugin(const std::string& name, const std::string& event, const std::string& unique)
    {
        PluginHost& modules = m_host->Modules();
        PluginModule* m = nullptr;
        std::string what;
        if (!name.empty()) {
            m = modules.FindByName(name);
            if (!m)
                m = modules.FindByName(name + "...");
            what = "named \"" + name + "\"";
        } else if (!unique.empty()) {
            m = modules.FindByUniqueString(unique);
            what = "with the unique string \"" + unique + "\"";
        } else {
            m = modules.FindByEvent(FourCC(event.c_str()));
            what = "with the event '" + event + "'";
        }
        if (!m)
            throw Refusal("no plug-in " + what + " is loaded (plug-in folders: --plugins DIR)");
        if (m->Info().IsHidden())
            throw Refusal("plug-in \"" + m->Info().name + "\" is hidden: only plug-ins may play it");
        return *m;
    }

    // Parameters the plug-in's terminology does not allow are named, and the run goes on:
    // the plug-in decides what it makes of them.
    void WarnUndeclared(const PluginModule& m, const psapi::ActionDescriptor& params)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!psapi::CopyLoadedModuleResource(m.Info().path, psapi::kResourceTypeTerminology,
                                             psapi::kTerminologyResourceID, bytes, error))
            return;
        const PluginTerminology terms = PluginTerminology::Read(std::string(bytes.begin(), bytes.end()));
        for (const std::string& w : terms.Check(m.Info().eventClass, m.Info().eventId, params))
            m_err << "tvrk: warning: " << w << "\n";
    }

    static constexpr DescriptorEventID FourCC(const char* t)
    {
        return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
               (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
    }

    void Target(int32_t id, const std::string& layer)
    {
        m_host->SetTargetDocument(id);
        if (layer.empty())
            return;
        Document& doc = *m_host->FindDocument(id)->doc;
        for (size_t i = doc.Layers().size(); i-- > 0;)
            if (doc.Layers()[i].name == layer) {
                doc.TargetLayerIds() = {doc.Layers()[i].id};
                return;
            }
        throw Refusal("the document has no layer named \"" + layer + "\"");
    }

    // Reports; answers the exit status.
    int Report(const Outcome& o, const std::string& resultFile)
    {
        std::string message;
        if (o.result && o.result->HasKey(0x4D736765)) { // 'Msge'
            const auto* v = o.result->Find(0x4D736765);
            if (v->type == psapi::kTypeText)
                message = base::Utf::Utf16ToUtf8(v->text);
        }
        const bool recorded = !resultFile.empty() && o.result;
        if (recorded)
            WriteFile(resultFile, psapi::DescriptorToJson(*o.result));
        size_t dropped = 0;
        for (const std::string& path : o.createdSaved)
            dropped += path.empty() ? 1 : 0;
        // A cancel is the user's answer, not a failure: the host's last error (a helper the
        // plug-in asked on its way) does not explain it.
        const bool cancelled = o.err == psapi::kPSUserCanceledErr;
        const bool failed = o.err != 0 && !cancelled;
        const std::string hostError = failed ? m_host->LastError() : std::string();
        // The JSON error says what the text lines said of the failure: the plug-in's
        // reasons as it told them, then the host's.
        std::string error;
        {
            const std::lock_guard<std::mutex> lock(m_toldLock);
            if (failed)
                for (const std::string& reason : m_told)
                    error += (error.empty() ? "" : "\n") + reason;
            m_told.clear();
        }
        if (!hostError.empty())
            error += (error.empty() ? "" : "\n") + hostError;
        if (m_o.json) {
            Object::Ptr j = new Object(Poco::JSON_PRESERVE_KEY_ORDER);
            j->set("result", int32_t(o.err));
            j->set("resultText", CodeText(o.err));
            if (!error.empty())
                j->set("error", DocumentReport::JsonText(error));
            if (!message.empty())
                j->set("message", DocumentReport::JsonText(message));
            Array::Ptr saved = new Array;
            for (const std::string& path : o.saved)
                saved->add(DocumentReport::JsonText(path));
            j->set("saved", saved);
            Array::Ptr created = new Array;
            for (size_t i = 0; i < o.createdTitles.size(); ++i) {
                Object::Ptr c = new Object(Poco::JSON_PRESERVE_KEY_ORDER);
                c->set("title", DocumentReport::JsonText(o.createdTitles[i]));
                if (o.createdSaved[i].empty())
                    c->set("path", Poco::Dynamic::Var());
                else
                    c->set("path", DocumentReport::JsonText(o.createdSaved[i]));
                created->add(c);
            }
            j->set("created", created);
            j->set("dropped", int32_t(dropped));
            for (const auto& [key, text] : o.answers)
                j->set(key, DocumentReport::JsonText(text));
            if (recorded)
                j->set("recordedParameters", DocumentReport::JsonText(resultFile));
            j->stringify(m_out, 2);
            m_out << "\n";
        } else {
            for (const std::string& path : o.saved)
                m_out << "saved " << path << "\n";
            m_out << "result: " << CodeText(o.err) << "\n";
            for (const auto& [key, text] : o.answers)
                m_out << key << ": " << text << "\n";
            if (recorded)
                m_out << "recorded parameters: " << resultFile << "\n";
        }
        if (!hostError.empty())
            m_err << "tvrk: " << hostError << "\n";
        if (!message.empty())
            m_err << "tvrk: message: " << message << "\n";
        if (dropped > 0)
            m_err << "tvrk: " << dropped << " document" << (dropped == 1 ? "" : "s")
                  << " the plug-in created " << (dropped == 1 ? "was" : "were")
                  << " not saved: add --save-created DIR to keep them\n";
        if (cancelled) {
            m_err << "tvrk: cancelled by the user\n";
            return kExitCancelled;
        }
        return o.err == 0 ? 0 : 1;
    }

    // The documents made since mark, saved into dir when one is named.
    void SaveCreated(size_t mark, const std::string& dir, Outcome& o)
    {
        MakeFolder(dir, "the documents the plug-in made");
        std::set<std::string> names; // taken by this run: a second document of a title is numbered
        for (int32_t id : m_host->CreatedSince(mark)) {
            HostDocument* hd = m_host->FindDocument(id);
            if (!hd)
                continue;
            o.createdTitles.push_back(hd->doc->Title());
            o.createdSaved.emplace_back();
            if (dir.empty())
                continue;
            std::string title = hd->doc->Title();
            for (auto& c : title)
                if (c == '/' || c == '\0')
                    c = '_';
            if (title.empty() || title == "." || title == "..")
                title = "Untitled";
            // A title that names a document file keeps its name without the extension.
            for (const char* ext : {".psd", ".psb", ".tif", ".tiff"}) {
                const std::string e = ext;
                if (title.size() > e.size() && title.compare(title.size() - e.size(), e.size(), e) == 0) {
                    title.resize(title.size() - e.size());
                    break;
                }
            }
            std::string name = title;
            for (int n = 2; !names.insert(name).second; ++n)
                name = title + " " + std::to_string(n);
            const std::string path = (std::filesystem::path(dir) / (name + ".psd")).string();
            Save(id, path, o);
            o.createdSaved.back() = path;
        }
    }

    // An output nothing can write is refused before the document is read or the plug-in
    // runs: the work would otherwise be done and then thrown away.
    void CheckOutput(const std::string& path) const
    {
        if (!path.empty())
            m_host->CheckSaveTarget(path);
    }

    int RunPlugin()
    {
        CheckOutput(m_o.saveTo);
        const int32_t id = Open(m_o.positional[0]);
        Target(id, m_o.layer);
        PluginModule& m = FindPlugin(m_o.pluginName, m_o.event, m_o.unique);
        std::optional<psapi::ActionDescriptor> params;
        if (!m_o.paramsFile.empty())
            params = ReadParams(ReadFile(m_o.paramsFile, "the parameters"), m_o.paramsFile);
        if (params)
            WarnUndeclared(m, *params);
        const size_t mark = m_host->CreationMark();
        Outcome o;
        ForgetTold();
        o.err =
            m_host->Play(m_host->Modules().EventOf(m), params ? &*params : nullptr, m_o.dialog, &o.result);
        EndProgress();
        // Saved before the report, so that the result printed is the run's whole outcome.
        if (o.err == 0) {
            if (!m_o.saveTo.empty())
                Save(id, m_o.saveTo, o);
            SaveCreated(mark, m_o.saveCreated, o);
        }
        return Report(o, m_o.resultFile);
    }

    // The reasons told before a command are not its own.
    void ForgetTold()
    {
        const std::lock_guard<std::mutex> lock(m_toldLock);
        m_told.clear();
    }

    // The progress line goes before anything else is printed.
    void EndProgress()
    {
        if (HostProgress* progress = m_host->Progress())
            progress->End();
    }

    DescriptorEventID EventOfText(const std::string& event)
    {
        if (event.size() == 4)
            return FourCC(event.c_str());
        return m_host->Strings().ToId(event);
    }

    int PlayEvent()
    {
        CheckOutput(m_o.saveTo);
        const int32_t id = Open(m_o.positional[0]);
        Target(id, m_o.layer);
        const DescriptorEventID event = EventOfText(m_o.event);
        if (PluginModule* m = m_host->Modules().FindByEvent(event); m && m->Info().IsHidden())
            throw Refusal("plug-in \"" + m->Info().name + "\" is hidden: only plug-ins may play it");
        psapi::ActionDescriptor params;
        params.SetFromText(true);
        if (!m_o.paramsFile.empty())
            params = ReadParams(ReadFile(m_o.paramsFile, "the parameters"), m_o.paramsFile);
        Outcome o;
        ForgetTold();
        o.err = m_host->Play(event, &params, m_o.dialog, &o.result);
        EndProgress();
        if (o.err == 0 && !m_o.saveTo.empty())
            Save(m_host->TargetDocument() ? m_host->TargetDocument()->doc->Id() : id, m_o.saveTo, o);
        return Report(o, m_o.resultFile);
    }

    // The indexed-image import of one file. The request is built here from the command
    // line alone ('idxK' with one 'idxS' item: 'Cmd ' 'Writ', 'Path' FILE), so no file can
    // hand the hidden module other keys; it answers the used colours' RGB lists.
    int Import()
    {
        PluginModule* m = m_host->Modules().FindByName(kIndexedImport);
        if (m == nullptr || !m->IsImport())
            throw Refusal(std::string("the indexed-image import \"") + kIndexedImport +
                          "\" is not loaded (plug-in folders: --plugins DIR)");
        const auto* d = psapi::GetActionDescriptorSuite();
        const auto* l = psapi::GetActionListSuite();
        PIActionDescriptor item = nullptr, outer = nullptr;
        PIActionList items = nullptr;
        d->Make(&item);
        d->Make(&outer);
        l->Make(&items);
        std::unique_ptr<psapi::ActionDescriptor> request(outer);
        d->PutEnumerated(item, FourCC("Cmd "), FourCC("Cmd "), FourCC("Writ"));
        d->PutString(item, FourCC("Path"), m_o.positional[0].c_str());
        l->PutObject(items, FourCC("idxS"), item);
        d->Free(item);
        d->PutList(outer, FourCC("idxK"), items);
        l->Free(items);
        const size_t mark = m_host->CreationMark();
        Outcome o;
        ForgetTold();
        o.err = m_host->Modules().Play(*m, request.get(), kDialogSilent, &o.result);
        PIActionList answer = nullptr;
        if (o.err == 0 && o.result && d->GetList(o.result.get(), FourCC("idxK"), &answer) == 0) {
            DescriptorClassID type = 0;
            PIActionDescriptor first = nullptr;
            if (l->GetObject(answer, 0, &type, &first) == 0) {
                for (const char* key : {"RLUT", "GLUT", "BLUT"}) {
                    std::string text(1024, '\0');
                    if (d->GetString(first, FourCC(key), text.data(), uint32_t(text.size())) == 0)
                        o.answers.emplace_back(key, text.c_str());
                }
                d->Free(first);
            }
            l->Free(answer);
        }
        if (o.err == 0)
            SaveCreated(mark, m_o.saveCreated, o);
        return Report(o, {});
    }

    int Convert()
    {
        CheckOutput(m_o.positional[1]);
        const int32_t id = Open(m_o.positional[0]);
        try {
            Save(id, m_o.positional[1]);
        } catch (const FormatModuleError& e) {
            // The format module refused or its options dialog was cancelled: nothing
            // was written, and the run says so with the module's result.
            m_err << "tvrk: \"" << m_o.positional[1] << "\" not written: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }

    int32_t DocOf(const ScriptStep& step, std::map<std::string, int32_t>& names)
    {
        const std::string name = step.Text("doc");
        if (name.empty()) {
            HostDocument* t = m_host->TargetDocument();
            if (!t)
                throw Refusal("no document is open");
            return t->doc->Id();
        }
        auto it = names.find(name);
        if (it == names.end() || !m_host->FindDocument(it->second))
            throw Refusal("no open document is named \"" + name + "\"");
        return it->second;
    }

    int Script()
    {
        const std::vector<ScriptStep> steps = ReadScript(ReadFile(m_o.positional[0], "the script"));
        for (const ScriptStep& step : steps)
            if (step.what == "run" && step.Number("dialog", 2) == kDialogShown)
                RequireDisplay(step.label + ": \"dialog\": 1");
        std::map<std::string, int32_t> names;
        for (const ScriptStep& step : steps) {
            try {
                if (const int status = Step(step, names))
                    return status;
            } catch (const Refusal& e) {
                throw Refusal(step.label + ": " + e.what());
            }
        }
        m_out << "script: " << steps.size() << " steps done\n";
        return 0;
    }

    int Step(const ScriptStep& step, std::map<std::string, int32_t>& names)
    {
        const std::string& what = step.what;
        const std::string& label = step.label;
        if (what == "open") {
            names[step.Text("as", step.Text("path"))] = Open(step.Text("path"));
        } else if (what == "new") {
            names[step.Text("as", "untitled")] =
                Make(step.Text("mode", "rgb"), int(step.Number("depth", 8)), int32_t(step.width),
                     int32_t(step.height), step.Number("res", 72), step.Text("fill", "white"),
                     step.Text("title", step.Text("as")));
        } else if (what == "select") {
            m_host->SetTargetDocument(DocOf(step, names));
        } else if (what == "run" || what == "play") {
            const int32_t id = DocOf(step, names);
            Target(id, step.Text("layer"));
            std::optional<psapi::ActionDescriptor> params = step.params;
            if (!params && step.Has("paramsFile"))
                params =
                    ReadParams(ReadFile(step.Text("paramsFile"), "the parameters"), step.Text("paramsFile"));
            DescriptorEventID event;
            if (what == "run") {
                PluginModule& m = FindPlugin(step.Text("plugin"), step.Text("event"), step.Text("unique"));
                if (params)
                    WarnUndeclared(m, *params);
                event = m_host->Modules().EventOf(m);
            } else {
                event = EventOfText(step.Text("event"));
                if (PluginModule* m = m_host->Modules().FindByEvent(event); m && m->Info().IsHidden())
                    throw Refusal("plug-in \"" + m->Info().name + "\" is hidden: only plug-ins may play it");
                if (!params) {
                    params.emplace();
                    params->SetFromText(true);
                }
            }
            std::unique_ptr<psapi::ActionDescriptor> result;
            ForgetTold();
            const SPErr err =
                m_host->Play(event, params ? &*params : nullptr, int32_t(step.Number("dialog", 2)), &result);
            const double expected = step.Number("expect", 0);
            m_out << label << ": result " << CodeText(err) << "\n";
            if (!step.Text("result").empty() && result)
                WriteFile(step.Text("result"), psapi::DescriptorToJson(*result));
            if (double(err) != expected) {
                m_err << "tvrk: " << label << ": expected result " << expected << ", got " << CodeText(err)
                      << (m_host->LastError().empty() ? "" : " (" + m_host->LastError() + ")") << "\n";
                return 1;
            }
        } else if (what == "info") {
            m_out << DocumentReport::Json(*m_host->FindDocument(DocOf(step, names))->doc);
        } else if (what == "save") {
            Save(DocOf(step, names), step.Text("path"));
        } else if (what == "close") {
            const int32_t id = DocOf(step, names);
            m_host->CloseDocument(id);
        } else if (what == "expect") {
            const Document& doc = *m_host->FindDocument(DocOf(step, names))->doc;
            const std::pair<const char*, double> facts[] = {{"width", doc.Width()},
                                                            {"height", doc.Height()},
                                                            {"depth", doc.Depth()},
                                                            {"resolution", doc.Resolution()},
                                                            {"layers", double(doc.Layers().size())},
                                                            {"channels", double(doc.Channels().size())},
                                                            {"guides", double(doc.Guides().size())},
                                                            {"documents", double(m_host->DocumentCount())}};
            for (const auto& [key, actual] : facts)
                if (step.Has(key) && step.Number(key, 0) != actual) {
                    m_err << "tvrk: " << label << ": expected " << key << " " << step.Number(key, 0)
                          << ", found " << actual << "\n";
                    return 1;
                }
            if (step.Has("mode") && ModeOfName(step.Text("mode")) != doc.Mode()) {
                m_err << "tvrk: " << label << ": expected mode " << step.Text("mode") << "\n";
                return 1;
            }
        }
        return 0;
    }

    void WriteEventLog()
    {
        if (m_o.eventLog.empty() || !m_host)
            return;
        Array::Ptr log = new Array;
        for (const auto& e : m_host->EventLog()) {
            Object::Ptr j = new Object(Poco::JSON_PRESERVE_KEY_ORDER);
            const auto text = m_host->Strings().ToText(e.event);
            j->set("event", DocumentReport::JsonText(text ? *text : FourCCText(e.event)));
            j->set("option", e.dialogOption);
            j->set("result", e.result);
            if (!e.message.empty())
                j->set("message", DocumentReport::JsonText(e.message));
            j->set("notified", e.notified);
            log->add(j);
        }
        std::ostringstream s;
        log->stringify(s, 2);
        WriteFile(m_o.eventLog, s.str() + "\n");
    }

    const TvrkOptions& m_o;
    std::ostream& m_out;
    std::ostream& m_err;
    std::vector<std::string> m_folders;
    std::string m_extensionLog;
    std::string m_printerSettings;
    bool m_toolkit = false;
    bool m_toolkitStarted = false;
    // Before the host, which calls it, and the toolkit, which writes through it: it goes
    // after both.
    std::unique_ptr<TerminalProgress> m_progress;
    // The reasons plug-ins told since the last report (from any of their threads); made
    // before the host, whose sink they are, and gone after it.
    std::mutex m_toldLock;
    std::vector<std::string> m_told;
    std::unique_ptr<Host> m_host;
};

} // namespace

int RunTvrk(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool startToolkit)
{
    TvrkOptions options;
    try {
        options = ParseCommandLine(args);
    } catch (const UsageError& e) {
        err << "tvrk: " << e.what() << "\n" << UsageText();
        return 2;
    }
    if (options.help) {
        try {
            out << HelpText(options.command);
        } catch (const UsageError& e) {
            err << "tvrk: " << e.what() << "\n" << UsageText();
            return 2;
        }
        return 0;
    }
    try {
        App app(options, out, err, startToolkit);
        return app.Run();
    } catch (const std::exception& e) {
        // Refusals, unreadable and unsupported documents, bad settings.
        err << "tvrk: " << e.what() << "\n";
        return 2;
    }
}

} // namespace tvrk::host::cli
