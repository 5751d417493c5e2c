// The tvrk command line, run in-process: each case a small script of commands with its
// exit status and output.

#include "platform/host/tests/TestDocuments.h"

#include "platform/host/events/StringIds.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/tvrk/TvrkApp.h"
#include "platform/host/tvrk/TvrkOptions.h"
#include "platform/psapi/DescriptorJson.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace tvrk::host::test {
namespace {

// Drives the tvrk command line inside the test process and checks the exit status, both output
// streams and the files left behind. Most cases pass an argument list to Tvrk(), which hands
// cli::RunTvrk two string streams and returns an Outcome. Cases on the TvrkCommands fixture write
// their inputs into its folder, run commands over them, and read the result back through info
// --json or as raw bytes. No child process separates the runs, so an environment variable set
// during one command is still there for the next; cases that depend on one clear or restore it
// themselves.
const std::string kPlugins = TVRK_PLUGIN_FOLDER;

// What one in-process run left. In these cases status 0 is success, 1 is work that was started and
// failed (an unknown event, a script expectation not met), and 2 is a command refused or a file
// that could not be read or written.
struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

// The arguments begin at the command or a global option, with no program name in front. Each call
// has its own pair of streams, so an Outcome holds the text of that run alone, and the streams are
// read after RunTvrk has returned.
Outcome Tvrk(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int status = cli::RunTvrk(args, out, err);
    return {status, out.str(), err.str()};
}

// Throws when the text does not parse, and also when it parses to something other than an object.
// Outputs whose top level is an array, such as the event log and the plug-in list, are therefore
// parsed by their cases directly.
Poco::JSON::Object::Ptr Json(const std::string& text)
{
    Poco::JSON::Parser p;
    return p.parse(text).extract<Poco::JSON::Object::Ptr>();
}

// Reads in binary, so zero bytes and line ends come back as stored and two results can be compared
// byte for byte. A file that cannot be opened gives an empty string and no error.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held; the folder must exist already, as none is made. The stream is a
// temporary that is destroyed at the end of the statement, so the text is flushed and closed
// before the next command reads it.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class TvrkCommands : public ::testing::Test
{
protected:
    TempDir dir;
    std::string P(const std::string& name) const { return dir.Path(name); }
    // Makes the document through the new command itself, so the cases that call this also need new
    // to work. Later checks rest on its size: a width of 40 is expected after a conversion to TIFF
    // and in the script over two documents.
    void MakeDoc(const std::string& name)
    {
        ASSERT_EQ(Tvrk({"new", P(name), "--mode", "rgb", "--size", "40x30", "--res", "150"}).status, 0);
    }
};

// A round trip: new writes a file for each mode, and info must read the same mode, depth, size and
// channel count back from it. The size of 7x5 has unequal sides, so a swap of width and height
// would show.
TEST_F(TvrkCommands, NewAndInfoOfEveryMode)
{
    struct Mode
    {
        const char* name;
        // Kept as text because it goes straight into the argument list; the comparison with the
        // report turns it back into a number.
        const char* depth;
        int channels;
    };
    // The last column is the number of channels a new document reports: three for rgb and lab,
    // four for cmyk, one for grey, bitmap and multichannel. The bitmap row uses depth 1, as depth
    // 8 is refused for that mode below.
    const Mode modes[] = {{"rgb", "8", 3},  {"rgb", "16", 3},   {"grey", "32", 1},       {"cmyk", "8", 4},
                          {"lab", "16", 3}, {"bitmap", "1", 1}, {"multichannel", "8", 1}};
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string(m.name) + " " + m.depth);
        // The depth is part of the name, giving rgb8.psd and rgb16.psd, so the two rgb rows do not
        // write the same file.
        const std::string path = P(std::string(m.name) + m.depth + ".psd");
        const Outcome made = Tvrk({"new", path, "--mode", m.name, "--depth", m.depth, "--size", "7x5"});
        ASSERT_EQ(made.status, 0) << made.err;
        const Outcome info = Tvrk({"info", path, "--json"});
        ASSERT_EQ(info.status, 0) << info.err;
        auto j = Json(info.out);
        EXPECT_EQ(j->getValue<std::string>("mode"), m.name);
        EXPECT_EQ(j->getValue<int>("depth"), std::stoi(m.depth));
        EXPECT_EQ(j->getValue<int>("width"), 7);
        EXPECT_EQ(j->getValue<int>("height"), 5);
        EXPECT_EQ(int(j->getArray("channels")->size()), m.channels);
    }
    // A known mode with a depth it does not take and a mode that does not exist are both usage
    // errors, status 2.
    EXPECT_EQ(Tvrk({"new", P("x.psd"), "--mode", "bitmap", "--depth", "8", "--size", "2x2"}).status, 2);
    EXPECT_EQ(Tvrk({"new", P("x.psd"), "--mode", "hsl", "--size", "2x2"}).status, 2);
}

// A file's texts and its name need not be UTF-8 (here a UTF-16 XMP packet, a Latin-1
// file name, and a blend key and a resource type of any bytes): the report stays JSON.
TEST_F(TvrkCommands, InfoOfTextsThatAreNotUtf8IsJson)
{
    Document doc(Document::kRGB, 4, 3, 8);
    // The length is given because the text holds zero bytes: without it the string would end after
    // FF FE and the "<", three bytes instead of six.
    doc.SetXmp(std::string("\xFF\xFE<\0x\0", 6));
    // In UTF-8 the byte E9 opens a three-byte sequence, but "v" cannot continue one. The expected
    // report therefore has one replacement character for E9 and keeps "vil".
    doc.AddLayer("a", {0, 0, 3, 4}).blendMode = {'\xE9', 'v', 'i', 'l'};
    doc.Resources().Add(0xE978797A, {1, 2});
    const std::string path = P("caf\xE9.psd");
    DocumentFile::SaveAsPSD(doc, path);
    const Outcome info = Tvrk({"info", path, "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    Poco::JSON::Object::Ptr j;
    ASSERT_NO_THROW(j = Json(info.out)) << info.out;
    const std::string bad = "\xEF\xBF\xBD"; // the replacement character
    EXPECT_EQ(j->getValue<std::string>("title"), "caf" + bad + ".psd");
    // FF and FE can occur nowhere in UTF-8 and are each replaced, which gives two marks. The zero
    // bytes are valid characters and must survive the JSON, so the expected tail also needs its
    // length of four.
    EXPECT_EQ(j->getValue<std::string>("xmp"), bad + bad + std::string("<\0x\0", 4));
    EXPECT_EQ(j->getArray("layers")->getObject(0)->getValue<std::string>("blend"), bad + "vil");
}

// info reports what the file stores: the resolution of a PSD's resolution resource or of
// a TIFF's XResolution in its unit (the print line gives it, as no print options set
// another), and each channel after the components by the kind of its display information.
TEST_F(TvrkCommands, InfoGivesTheStoredResolutionAndChannelKinds)
{
    // The last argument is the resolution that the PSD and the TIFF saved from this document must
    // both report as 300 ppi.
    Document doc(Document::kRGB, 4, 3, 8, 300.0);
    // Three channels beyond the RGB components, one for each kind code. The expected texts follow
    // from the codes: Spot reads as spot, MskA as an alpha of masked areas, SlcA as an alpha of
    // selected areas.
    doc.AddChannel("Ink", FourCC("Spot"), DocColor{2, {0, 65535, 0, 0}}, 100);
    doc.AddChannel("Masked", FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
    doc.AddChannel("Selected", FourCC("SlcA"), DocColor{0, {0, 0, 65535, 0}}, 50);
    DocumentFile::SaveAsPSD(doc, P("kinds.psd"));
    DocumentFile::SaveAsTIFF(doc, P("kinds.tif"), true, false);
    // Another program's TIFF: 100 pixels per centimetre, no image resources.
    TIFF* t = TIFFOpen(P("cm.tif").c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 100.0f);
    // The unit makes the number a count per centimetre: 100 x 2.54 = 254, the ppi expected for
    // cm.tif below. Read without its unit the file would report 100.
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    uint8_t row[2] = {10, 200};
    // libtiff returns -1 when a scanline cannot be written, so any result that is not negative is
    // a success.
    ASSERT_GE(TIFFWriteScanline(t, row, 0, 0), 0);
    TIFFClose(t);

    // Red stands for the three components; the other entries are the added channels, one for each
    // way a channel can be described.
    const std::vector<std::string> kinds = {"\"Red\" component", "\"Ink\" spot",
                                            "\"Masked\" alpha (masked areas)",
                                            "\"Selected\" alpha (selected areas)"};
    // The same document saved as PSD and as TIFF must give the same answers, so both rows share
    // one list. The hand-made TIFF has a single grey sample and so a single component.
    const struct
    {
        const char* file;
        const char* ppi;
        std::vector<std::string> channels;
    } cases[] = {
        {"kinds.psd", "300", kinds}, {"kinds.tif", "300", kinds}, {"cm.tif", "254", {"\"Gray\" component"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome text = Tvrk({"info", P(c.file)});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find(std::string(" at ") + c.ppi + " ppi"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find(std::string("\nprint: ") + c.ppi + " ppi (the document's), scale 100%"),
                  std::string::npos)
            << text.out;
        // The line is matched from its line start up to the word crc32, so the name, kind and
        // indent are fixed while the checksum itself may be anything.
        for (const std::string& line : c.channels)
            EXPECT_NE(text.out.find("\n  " + line + " crc32 "), std::string::npos) << line << "\n"
                                                                                   << text.out;
        const auto j = Json(Tvrk({"info", P(c.file), "--json"}).out);
        EXPECT_EQ(j->getValue<double>("resolution"), std::stod(c.ppi));
        // Zero stands for no print resolution set. That is why the print line above falls back to
        // the document's own value and says so.
        EXPECT_EQ(j->getObject("printOptions")->getValue<double>("resolution"), 0.0) << "none set";
        const auto channels = j->getArray("channels");
        // Six channels are the three components, at 0 to 2, and the added ones at 3, 4 and 5;
        // cm.tif has one and passes this block by. A spot channel must carry no "indicates" member
        // at all, while the alphas must name theirs.
        if (channels->size() == 6) {
            EXPECT_EQ(channels->getObject(3)->getValue<std::string>("kind"), "spot");
            EXPECT_FALSE(channels->getObject(3)->has("indicates"));
            EXPECT_EQ(channels->getObject(4)->getValue<std::string>("indicates"), "masked areas");
            EXPECT_EQ(channels->getObject(5)->getValue<std::string>("kind"), "alpha");
            EXPECT_EQ(channels->getObject(5)->getValue<std::string>("indicates"), "selected areas");
        }
    }
}

// tvrk's event log and plug-in list are JSON too: an event code of any bytes (named in
// the log and in its message) and a plug-in folder whose name is not UTF-8.
TEST_F(TvrkCommands, EventLogAndPluginListOfTextsThatAreNotUtf8AreJson)
{
    MakeDoc("a.psd");
    // The event code is four bytes, the first of them not valid UTF-8 here. Nothing answers such
    // an event, so the status is 1, and the log must have been written all the same.
    const Outcome play = Tvrk({"--event-log", P("log.json"), "play", P("a.psd"), "--event", "\xE9xyz"});
    EXPECT_EQ(play.status, 1) << play.err;
    // A generic value, since the log is an array of entries and Json() accepts an object only.
    Poco::Dynamic::Var log;
    ASSERT_NO_THROW(log = Poco::JSON::Parser().parse(Slurp(P("log.json")))) << Slurp(P("log.json"));
    const auto entry = log.extract<Poco::JSON::Array::Ptr>()->getObject(0);
    EXPECT_EQ(entry->getValue<std::string>("event"), "\xEF\xBF\xBDxyz");
    EXPECT_NE(entry->getValue<std::string>("message").find("\xEF\xBF\xBDxyz"), std::string::npos);

    const std::string folder = P("caf\xE9");
    std::filesystem::create_directory(folder);
    // The recursive option lets an entry that is a folder be copied together with what it holds;
    // without it the copy would leave out deeper levels.
    for (const char* file : {"TvrkProbe.8li", "TvrkProbe.pkg"})
        std::filesystem::copy(kPlugins + "/" + file, folder + "/" + file,
                              std::filesystem::copy_options::recursive);
    const Outcome list = Tvrk({"--plugins", folder, "plugins", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    Poco::Dynamic::Var plugins;
    ASSERT_NO_THROW(plugins = Poco::JSON::Parser().parse(list.out)) << list.out;
    // Two entries were copied but one plug-in is listed. The folder's name holds a byte that is
    // not UTF-8, so the parse above is the real check and the count shows that the plug-in was
    // found there.
    ASSERT_EQ(plugins.extract<Poco::JSON::Array::Ptr>()->size(), 1u);
}

// The extension event library's log is named for the whole run, before any module is
// loaded, by the option or by the settings file's "extensionLog" (the option wins).
TEST_F(TvrkCommands, ExtensionLogIsNamedForTheRun)
{
    MakeDoc("a.psd");
    const char* const variable = "TVRK_EXTENSION_LOG";
    // Puts the variable back when the case ends. A failed ASSERT returns from the test body, and
    // the destructor runs on that path too, so later cases in the process do not see this one's
    // value.
    struct Restore
    {
        // Empty means that the variable was not set, which is restored by unsetting it and not by
        // an empty value. The text is copied because the pointer from getenv may not outlive a
        // later setenv or unsetenv.
        std::optional<std::string> saved;
        ~Restore()
        {
            if (saved)
                ::setenv("TVRK_EXTENSION_LOG", saved->c_str(), 1);
            else
                ::unsetenv("TVRK_EXTENSION_LOG");
        }
    } restore{std::getenv(variable) ? std::optional<std::string>(std::getenv(variable)) : std::nullopt};
    Write(P("settings.json"), R"({"extensionLog": "from-settings.log"})");
    struct Case
    {
        std::vector<std::string> options;
        std::string expected;
    };
    // The option alone, the settings file alone, then both, where the option's path must be the
    // result. The relative name from the settings file is expected in the variable exactly as it
    // was written there.
    const Case cases[] = {
        {{"--extension-log", P("ext.log")}, P("ext.log")},
        {{"--settings", P("settings.json")}, "from-settings.log"},
        {{"--settings", P("settings.json"), "--extension-log", P("ext.log")}, P("ext.log")}};
    // The variable is cleared at the start of each round. Otherwise the path set in the first
    // round would still be there for the third, which expects the same one, and the check would
    // prove nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ::unsetenv(variable);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"info", P("a.psd")});
        const Outcome o = Tvrk(args);
        EXPECT_EQ(o.status, 0) << o.err;
        ASSERT_NE(std::getenv(variable), nullptr);
        EXPECT_EQ(std::getenv(variable), c.expected);
    }
}

// Opening reads the first page of a multipage TIFF; tvrk says so, so that a convert or
// a save over the file does not drop the other pages unnoticed.
TEST_F(TvrkCommands, TheFurtherPagesOfATiffAreNamed)
{
    TIFF* t = TIFFOpen(P("pages.tif").c_str(), "w");
    ASSERT_NE(t, nullptr);
    // Each page needs its tags set again, because writing a directory closes the current page and
    // the next one starts without them. The two rounds give the two images that the message
    // counts.
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        uint8_t row[2] = {10, 200};
        ASSERT_GE(TIFFWriteScanline(t, row, 0, 0), 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    // Both commands must still succeed: the further pages are a notice on stderr, not an error.
    // One command just reads the file and the other writes a new one from it.
    const std::vector<std::vector<std::string>> commands = {{"info", P("pages.tif")},
                                                            {"convert", P("pages.tif"), P("out.psd")}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Outcome o = Tvrk(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.err.find("pages.tif: the file holds 2 images (pages); the first was read"),
                  std::string::npos)
            << o.err;
    }
}

// Follows one set of parameters round: the first run takes them from a file and writes what the
// plug-in recorded to r.json, the test reads that file as a descriptor, and a second run takes it
// as its own input over the document the first one saved.
TEST_F(TvrkCommands, RunTheProbeAndReplayItsRecordedParameters)
{
    MakeDoc("a.psd");
    Write(P("params.json"), R"({"format": "tvrk.descriptor", "version": 1,
        "keys": [{"key": "Note", "type": "TEXT", "value": "from a file"}]})");
    const Outcome run =
        Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--params",
              P("params.json"), "--result", P("r.json"), "--save", P("b.psd"), "--dialog", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("result: 0"), std::string::npos);
    psapi::ActionDescriptor recorded;
    ASSERT_TRUE(psapi::DescriptorFromJson(Slurp(P("r.json")), recorded));
    // Find is tested before its result is used, so a record without the key fails the check and
    // does not read through a null pointer.
    EXPECT_TRUE(recorded.Find(FourCC("Play")) && recorded.Find(FourCC("Play"))->integer == 0);
    EXPECT_TRUE(std::filesystem::exists(P("b.psd")));
    // Replayed silently from what it recorded.
    const Outcome replay = Tvrk({"--plugins", kPlugins, "run", P("b.psd"), "--unique", "Tvrk Probe",
                                 "--params", P("r.json"), "--event-log", P("log.json")});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(Slurp(P("log.json")).find("Tvrk Probe"), std::string::npos);
}

// The "Make" text in the parameters becomes the title of a document the plug-in creates, and
// --save-created turns that title into a file name. Here the title is written like a path to the
// folder above.
TEST_F(TvrkCommands, DocumentsAPluginMadeAreSavedByTitle)
{
    MakeDoc("a.psd");
    Write(P("make.json"), R"({"format": "tvrk.descriptor", "version": 1,
        "keys": [{"key": "Make", "type": "TEXT", "value": "../Result: one"}]})");
    const Outcome run = Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--params",
                              P("make.json"), "--save-created", P("made")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The title cannot leave the folder.
    const std::string saved = P("made/.._Result: one.psd");
    ASSERT_TRUE(std::filesystem::exists(saved)) << run.out;
    // 36 is the width of the first document the probe makes, not the 40 of a.psd, so the saved
    // file is shown to be the created document and not the input.
    EXPECT_EQ(Json(Tvrk({"info", saved, "--json"}).out)->getValue<int>("width"), 36);
}

// Documents made under one title are each saved: the later ones are numbered instead
// of replacing the first one's file.
TEST_F(TvrkCommands, DocumentsAPluginMadeUnderOneTitleAreAllSaved)
{
    MakeDoc("a.psd");
    Write(P("make.json"), R"({"format": "tvrk.descriptor", "version": 1, "keys": [
        {"key": "Make", "type": "TEXT", "value": "Result"}, {"key": "MkCt", "type": "long", "value": 3}]})");
    const Outcome run = Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--params",
                              P("make.json"), "--save-created", P("made")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The widths differ by one from document to document, so they show which document went into
    // which file: the first keeps the plain title and the others get " 2" and " 3" in the order
    // they were made. Equal widths would not reveal a swap.
    const std::pair<const char*, int> saved[] = {
        {"Result.psd", 36}, {"Result 2.psd", 37}, {"Result 3.psd", 38}};
    for (const auto& [name, width] : saved) {
        const Outcome info = Tvrk({"info", P(std::string("made/") + name), "--json"});
        ASSERT_EQ(info.status, 0) << name << ": " << info.err << run.out;
        EXPECT_EQ(Json(info.out)->getValue<int>("width"), width) << name;
    }
}

// The report of a run comes after its saves: the files written, then the result, or one
// JSON object with --json; documents the plug-in made and nobody saved are counted on
// stderr; a save that fails ends the run with 2 before any result is printed.
TEST_F(TvrkCommands, RunReportsAfterItsSaves)
{
    MakeDoc("a.psd");
    Write(P("make.json"), R"({"format": "tvrk.descriptor", "version": 1, "keys": [
        {"key": "Make", "type": "TEXT", "value": "Result"}, {"key": "MkCt", "type": "long", "value": 2}]})");
    const std::vector<std::string> run = {"--plugins", kPlugins,     "run",      P("a.psd"),
                                          "--plugin",  "Tvrk Probe", "--params", P("make.json")};
    // Runs the same plug-in call again with extra options at the end. The base list is copied each
    // time, so no call sees the options of the one before it.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> args = run;
        args.insert(args.end(), tail.begin(), tail.end());
        return Tvrk(args);
    };

    // Leaving created documents unsaved is no failure: the status stays 0, stdout has the result
    // alone, and the count goes to stderr, where it does not disturb a reader of the result.
    const Outcome dropped = with({});
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.out, "result: 0\n");
    EXPECT_NE(dropped.err.find("2 documents the plug-in created were not saved: add --save-created DIR"),
              std::string::npos)
        << dropped.err;

    const Outcome kept = with({"--save", P("b.psd"), "--save-created", P("made")});
    EXPECT_EQ(kept.status, 0) << kept.err;
    // The whole text is compared, so the order is fixed too: the input document's save first, then
    // the created ones in the order they were made, then the result. With all of them saved,
    // stderr must be empty.
    EXPECT_EQ(kept.out, "saved " + P("b.psd") + "\nsaved " + P("made/Result.psd") + "\nsaved " +
                            P("made/Result 2.psd") + "\nresult: 0\n");
    EXPECT_EQ(kept.err, "");

    const Outcome json = with({"--save-created", P("json"), "--json", "--result", P("r.json")});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto report = Json(json.out);
    EXPECT_EQ(report->getValue<int>("result"), 0);
    EXPECT_EQ(report->getArray("saved")->size(), 2u);
    // Index 1 is the second document, so its path carries the number, while the title reported for
    // the first is still the plain one. The list "saved" counts two, as this run has no --save of
    // its own.
    EXPECT_EQ(report->getArray("created")->getObject(1)->getValue<std::string>("path"),
              P("json/Result 2.psd"));
    EXPECT_EQ(report->getArray("created")->getObject(0)->getValue<std::string>("title"), "Result");
    EXPECT_EQ(report->getValue<int>("dropped"), 0);
    EXPECT_EQ(report->getValue<std::string>("recordedParameters"), P("r.json"));

    // Without a folder for them the created documents are still listed, but their path is empty
    // and both count as dropped. With --json this is told in the report.
    const auto unsaved = Json(with({"--json"}).out);
    EXPECT_EQ(unsaved->getValue<int>("dropped"), 2);
    EXPECT_TRUE(unsaved->getArray("created")->getObject(0)->get("path").isEmpty());

    // A failing event still prints one whole JSON object, with the error number as its result, and
    // the status is 1. A caller can parse stdout in both outcomes.
    const Outcome failed = Tvrk({"play", P("a.psd"), "--event", "Zzzz", "--json"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(Json(failed.out)->getValue<int>("result"), -30900);

    // a.psd is a file, so no folder of that name can hold b.psd and the save fails. The plug-in
    // has run by then, yet no result may be printed.
    const Outcome unwritable = with({"--save", P("a.psd/b.psd")});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.out.find("result:"), std::string::npos) << unwritable.out;
}

// Sends host events with parameters from files and checks their effect through info, first on a
// saved file and then inside a script that keeps the document open. The second part adds a guide
// and looks for it in the file saved under another name.
TEST_F(TvrkCommands, PlayHostEventsAndReadThemBack)
{
    MakeDoc("a.psd");
    // Texts without a four-character code travel as their identifiers' numbers.
    const std::string printOptions = std::to_string(StringId("printOptions"));
    // The number of the identifier is spliced in without quotes, so it is a JSON number and not a
    // four-character code. Keys shorter than four characters are padded with spaces, as in "T   "
    // and "Scl ", and would not match without them.
    Write(P("print.json"), R"({"format": "tvrk.descriptor", "version": 1, "keys": [
        {"key": "null", "type": "obj ", "value": [
            {"form": "prop", "class": "Prpr", "value": )" +
                               printOptions + R"(},
            {"form": "Enmr", "class": "Dcmn", "enumType": "Ordn", "value": "Trgt"}]},
        {"key": "T   ", "type": "Objc", "class": )" +
                               printOptions + R"(, "value": [
            {"key": "PgSt", "type": "Objc", "class": "PgSt", "value": [
                {"key": "Rslt", "type": "UntF", "unit": "#Pxl", "value": 254},
                {"key": "Scl ", "type": "UntF", "unit": "#Prc", "value": 80}]}]}]})");
    // The event is saved over its own input, so the file that info reads next is the one carrying
    // the new scale.
    const Outcome play = Tvrk({"--dialogs", "none", "play", P("a.psd"), "--event", "setd", "--params",
                               P("print.json"), "--dialog", "1", "--save", P("a.psd")});
    ASSERT_EQ(play.status, 0) << play.err << play.out;
    // The scale is stored in the file; the print resolution lives with the open document.
    const Outcome info = Tvrk({"info", P("a.psd"), "--json"});
    ASSERT_EQ(info.status, 0);
    EXPECT_EQ(Json(info.out)->getObject("printOptions")->getValue<double>("scale"), 80.0);
    // The same event, then info in the same script while the document is still open. This is where
    // the print resolution of 254 can be seen, which a separate info command on the file would not
    // show.
    Write(P("s.json"), R"({"steps": [{"do": "open", "path": ")" + P("a.psd") + R"(", "as": "a"},
        {"do": "play", "doc": "a", "event": "setd", "dialog": 1, "paramsFile": ")" +
                           P("print.json") + R"("},
        {"do": "info", "doc": "a"}]})");
    const Outcome s = Tvrk({"--dialogs", "none", "script", P("s.json")});
    ASSERT_EQ(s.status, 0) << s.err;
    // The script may print other text around the report, so the JSON is cut out from the first
    // opening brace to the last closing one. The + 1 keeps that closing brace in the piece.
    const size_t brace = s.out.find('{');
    ASSERT_NE(brace, std::string::npos);
    EXPECT_EQ(Json(s.out.substr(brace, s.out.rfind('}') - brace + 1))
                  ->getObject("printOptions")
                  ->getValue<double>("resolution"),
              254.0);

    Write(P("guide.json"), R"({"format": "tvrk.descriptor", "version": 1, "keys": [
        {"key": "Nw  ", "type": "Objc", "class": "Gd  ", "value": [
            {"key": "Pstn", "type": "UntF", "unit": "#Pxl", "value": 12},
            {"key": "Ornt", "type": "enum", "enumType": "Ornt", "value": "Vrtc"}]}]})");
    // The event code needs its two trailing spaces to be four characters long. The result goes to
    // g.psd, and a count of one there means that the guide reached the file.
    ASSERT_EQ(Tvrk({"play", P("a.psd"), "--event", "Mk  ", "--params", P("guide.json"), "--save", P("g.psd")})
                  .status,
              0);
    EXPECT_EQ(Json(Tvrk({"info", P("g.psd"), "--json"}).out)->getArray("guides")->size(), 1u);
}

TEST_F(TvrkCommands, AScriptOverTwoDocuments)
{
    MakeDoc("a.psd");
    // Each step finds its document by the name given with "as". The steps change a and run the
    // plug-in on b, then check both, so a step applied to the wrong document would show in the
    // depth or the mode. The document count falls from two to one after the close.
    Write(P("script.json"), R"({"steps": [
        {"do": "open", "path": ")" +
                                P("a.psd") + R"(", "as": "a"},
        {"do": "new", "as": "b", "mode": "grey", "size": [10, 20], "depth": 16},
        {"do": "play", "doc": "a", "event": "CnvM", "params": {"format": "tvrk.descriptor", "version": 1,
            "keys": [{"key": "Dpth", "type": "long", "value": 16}]}},
        {"do": "run", "doc": "b", "unique": "Tvrk Probe"},
        {"do": "expect", "doc": "a", "depth": 16, "width": 40, "documents": 2},
        {"do": "expect", "doc": "b", "mode": "grey", "height": 20},
        {"do": "save", "doc": "b", "path": ")" +
                                P("b.tif") + R"("},
        {"do": "close", "doc": "a"},
        {"do": "expect", "doc": "b", "documents": 1}]})");
    const Outcome s = Tvrk({"--plugins", kPlugins, "script", P("script.json")});
    ASSERT_EQ(s.status, 0) << s.err << s.out;
    EXPECT_TRUE(std::filesystem::exists(P("b.tif")));
    // The document is 3 wide and the script expects 4. The script itself is well formed, so this
    // is a failure while running, status 1, unlike the faulty scripts below, which end with 2.
    Write(
        P("bad.json"),
        R"({"steps": [{"do": "new", "as": "b", "size": [3, 3]}, {"do": "expect", "doc": "b", "width": 4}]})");
    const Outcome failed = Tvrk({"script", P("bad.json")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("expected width 4"), std::string::npos);

    // A script is checked whole before its first step: a fault in a later step saves
    // nothing.
    const std::string faults[] = {R"({"do": "new", "size": [0, 3]})", R"({"do": "expect", "width": "4"})",
                                  R"({"do": "frobnicate"})", R"({"do": "play", "dialog": 3})",
                                  R"({"do": "new", "size": ["3", 3]})"};
    for (const std::string& fault : faults) {
        SCOPED_TRACE(fault);
        // The faulty step is put third, behind a save that would succeed. The message must
        // therefore name step 3, and c.tif must not exist, which shows that the check came before
        // the first two steps were run.
        Write(P("late.json"),
              R"({"steps": [{"do": "new", "as": "c", "size": [3, 3]}, {"do": "save", "path": ")" +
                  P("c.tif") + R"("}, )" + fault + "]}");
        const Outcome late = Tvrk({"script", P("late.json")});
        EXPECT_EQ(late.status, 2) << late.out;
        EXPECT_NE(late.err.find("step 3 ("), std::string::npos) << late.err;
        EXPECT_FALSE(std::filesystem::exists(P("c.tif")));
    }
}

// Three refusals over one document: parameters that hold an address, a plug-in that is hidden when
// named by its unique string, and the same string played as an event. The bytes taken at the start
// are compared after all three.
TEST_F(TvrkCommands, AddressKeysAndHiddenPluginsFromFilesAreRefused)
{
    MakeDoc("a.psd");
    const std::string before = Slurp(P("a.psd"));
    Write(P("addr.json"), R"({"format": "tvrk.descriptor", "version": 1, "keys": [
        {"key": "Pntr", "type": "doub", "value": 0, "bits": "00007f0000001000"}]})");
    // The save names the input itself, so a run that went on in spite of the refusal would rewrite
    // a.psd and the comparison at the end would catch it.
    const Outcome addr = Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--params",
                               P("addr.json"), "--save", P("a.psd")});
    EXPECT_NE(addr.status, 0);
    EXPECT_NE(addr.err.find("address"), std::string::npos) << addr.err;
    const Outcome hidden =
        Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--unique", "TvrkProbeHelper_UniqueString"});
    EXPECT_EQ(hidden.status, 2);
    EXPECT_NE(hidden.err.find("hidden"), std::string::npos);
    const Outcome hiddenPlay =
        Tvrk({"--plugins", kPlugins, "play", P("a.psd"), "--event", "TvrkProbeHelper_UniqueString"});
    EXPECT_EQ(hiddenPlay.status, 2);
    EXPECT_EQ(Slurp(P("a.psd")), before);
}

TEST_F(TvrkCommands, ExitCodesAndTheInputKeptOnFailure)
{
    MakeDoc("a.psd");
    const std::string good = Slurp(P("a.psd"));
    const Outcome missing = Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Nothing Here"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Nothing Here"), std::string::npos);
    // The first half of a valid file: it opens with a proper header and then breaks off, so the
    // error comes from reading the contents. It must name the file.
    Write(P("cut.psd"), good.substr(0, good.size() / 2));
    const Outcome cut = Tvrk({"info", P("cut.psd")});
    EXPECT_EQ(cut.status, 2);
    EXPECT_NE(cut.err.find("cut.psd"), std::string::npos) << cut.err;
    EXPECT_EQ(Tvrk({"info", P("none.psd")}).status, 2);
    // A failing event saves nothing over its input.
    const Outcome failed = Tvrk({"play", P("a.psd"), "--event", "Zzzz", "--save", P("a.psd")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.out.find("result: -30900"), std::string::npos) << failed.out;
    EXPECT_EQ(Slurp(P("a.psd")), good);
    // The kept input is not just equal in bytes but still usable: it converts, and the TIFF has
    // the width of 40 that MakeDoc gave it.
    EXPECT_EQ(Tvrk({"convert", P("a.psd"), P("a.tif")}).status, 0);
    EXPECT_EQ(Json(Tvrk({"info", P("a.tif"), "--json"}).out)->getValue<int>("width"), 40);
}

// The extension names the format written: the host's own, or none (PSD). One that no
// loaded plug-in writes is refused with nothing written, so that no PSD lies under another
// format's name and a file already there is kept, whichever command saves.
TEST_F(TvrkCommands, SavesOnlyInAFormatTheExtensionNames)
{
    MakeDoc("a.psd");
    // A folder with a dot in its name. For v1.2/b the extension has to come from the file name
    // alone, otherwise "2/b" would be taken for one and the save refused.
    std::filesystem::create_directory(P("v1.2"));
    // An upper-case extension counts like a lower-case one, and no extension means PSD, but "b."
    // with nothing after its dot is refused. PSD and PSB share the signature 8BPS, so the PSB row
    // also compares the two version bytes, 0 and 2; its length is given because of the zero.
    const struct
    {
        const char* name;
        std::string header; // the first bytes written; empty: refused
    } cases[] = {
        {"b", "8BPS"},     {"v1.2/b", "8BPS"},   {"b.PSD", "8BPS"}, {"b.psb", std::string("8BPS\0\2", 6)},
        {"b.tiff", "MM"},  {"b.png", "\x89PNG"}, {"b.pub", ""},     {"b.grt", ""},
        {"b.psd.txt", ""}, {"b.", ""},
    };
    for (const auto& c : cases) {
        const std::string out = P(c.name);
        Write(P("save.json"), R"({"steps": [{"do": "open", "path": ")" + P("a.psd") +
                                  R"(", "as": "a"}, {"do": "save", "doc": "a", "path": ")" + out + R"("}]})");
        // Three ways to the same output path: a conversion, a new document and a script's save
        // step. Each has to apply the same rule to the extension.
        const std::vector<std::vector<std::string>> commands = {
            {"convert", P("a.psd"), out},
            {"new", out, "--mode", "rgb", "--size", "4x3", "--res", "150"},
            {"script", P("save.json")},
        };
        for (const auto& command : commands) {
            // The file is filled before each command. A success must replace this text with the
            // format's first bytes, and a refusal must leave it as it is, which an absent file
            // could not show.
            Write(out, "kept");
            const Outcome o = Tvrk(command);
            const std::string label = command[0] + " " + c.name;
            if (!c.header.empty()) {
                EXPECT_EQ(o.status, 0) << label << o.err;
                EXPECT_EQ(Slurp(out).substr(0, c.header.size()), c.header) << label;
            } else {
                EXPECT_EQ(o.status, 2) << label;
                EXPECT_NE(o.err.find("no loaded plug-in writes"), std::string::npos) << label << o.err;
                EXPECT_EQ(o.out.find("saved"), std::string::npos) << label << o.out;
                EXPECT_EQ(Slurp(out), "kept") << label;
            }
        }
    }
}

// The file a command or a script names is written into its folder, made first with the
// missing ones above it, as --save-created makes its folder; a folder that cannot be made
// ends with 2 and says which.
TEST_F(TvrkCommands, OutputsMakeTheFoldersTheyName)
{
    MakeDoc("a.psd");
    // Two folders deep, and neither exists at the start of a round, so making just the last one
    // would not be enough.
    const std::string out = P("made/deeper/b.psd");
    Write(P("save.json"), R"({"steps": [{"do": "open", "path": ")" + P("a.psd") +
                              R"(", "as": "a"}, {"do": "save", "doc": "a", "path": ")" + out + R"("}]})");
    Write(P("result.json"), R"({"steps": [{"do": "open", "path": ")" + P("a.psd") + R"(", "as": "a"},
        {"do": "run", "doc": "a", "plugin": "Tvrk Probe", "dialog": 0, "result": ")" +
                                P("made/deeper/b.psd.json") + R"("}]})");
    Write(P("guide.json"), R"({"format": "tvrk.descriptor", "version": 1, "keys": [
        {"key": "Nw  ", "type": "Objc", "class": "Gd  ", "value": [
            {"key": "Pstn", "type": "UntF", "unit": "#Pxl", "value": 12},
            {"key": "Ornt", "type": "enum", "enumType": "Ornt", "value": "Vrtc"}]}]})");
    struct Case
    {
        std::vector<std::string> args;
        std::string written;
    };
    // Covers each kind of output: documents written by new, convert, run, play and a script step,
    // the recorded parameters of a run on the command line and in a script, and the event log.
    const Case cases[] = {
        {{"new", out, "--mode", "rgb", "--size", "4x3"}, out},
        {{"convert", P("a.psd"), out}, out},
        {{"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--save", out}, out},
        {{"play", P("a.psd"), "--event", "Mk  ", "--params", P("guide.json"), "--save", out}, out},
        {{"script", P("save.json")}, out},
        {{"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--dialog", "0", "--result",
          out + ".json"},
         out + ".json"},
        {{"--plugins", kPlugins, "script", P("result.json")}, out + ".json"},
        {{"--event-log", out + ".json", "info", P("a.psd")}, out + ".json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // Removes the folders the previous round made. Otherwise the first command would do the
        // work for all that follow, and a stale file could pass for a fresh one.
        std::filesystem::remove_all(P("made"));
        const Outcome o = Tvrk(c.args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(c.written));
    }
    // A file where a folder should be: refused, the file kept.
    for (std::vector<std::string> args : {std::vector<std::string>{"convert", P("a.psd"), P("a.psd/b.psd")},
                                          {"new", P("a.psd/b.psd"), "--mode", "rgb", "--size", "4x3"}}) {
        const std::string good = Slurp(P("a.psd"));
        const Outcome o = Tvrk(args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_NE(
            o.err.find("cannot make the folder \"" + P("a.psd") + "\" for \"" + P("a.psd/b.psd") + "\""),
            std::string::npos)
            << o.err;
        EXPECT_EQ(Slurp(P("a.psd")), good);
    }
}

// An output no loaded plug-in writes is refused before anything is read or run: the
// document named here does not exist, so a check made after the work would report the
// missing input instead (and a run would have done its work for nothing).
TEST_F(TvrkCommands, AnOutputNothingWritesIsRefusedBeforeTheWork)
{
    // Each command also has a second reason to fail, a document that is not there. Which of the
    // two is reported tells which check came first.
    const std::vector<std::vector<std::string>> commands = {
        {"convert", P("none.psd"), P("b.pub")},
        {"--plugins", kPlugins, "run", P("none.psd"), "--plugin", "Tvrk Probe", "--save", P("b.xyz")},
        {"play", P("none.psd"), "--event", "Zzzz", "--save", P("b.grt")},
    };
    for (const auto& command : commands) {
        const Outcome o = Tvrk(command);
        EXPECT_EQ(o.status, 2) << command[0] << o.err;
        EXPECT_NE(o.err.find("no loaded plug-in writes"), std::string::npos) << command[0] << o.err;
        // The missing input must not be mentioned: its name in the message would mean that the
        // command had tried to read it before looking at the output's extension.
        EXPECT_EQ(o.err.find("none.psd"), std::string::npos) << command[0] << o.err;
    }
    for (const char* name : {"b.pub", "b.xyz", "b.grt"})
        EXPECT_FALSE(std::filesystem::exists(P(name))) << name;
}

// A plug-in dialog asked for without a display is refused before the document is read
// (the document named here does not exist), whatever host dialogs were chosen.
TEST_F(TvrkCommands, DialogsWithoutADisplayAreRefusedFirst)
{
    const char* was = std::getenv("DISPLAY");
    // The value is copied before the variable is changed, since the text behind the getenv pointer
    // may not survive that. Afterwards the pointer serves just to tell whether the variable was
    // set at all.
    const std::string display = was ? was : "";
    ::unsetenv("DISPLAY");
    // The dialog is asked for in the second step, after one that would succeed. The refusal must
    // still come with nothing on stdout.
    Write(P("dialog.json"), R"({"steps": [{"do": "new", "as": "a", "size": [8, 8]},
                                          {"do": "run", "plugin": "Nothing Here", "dialog": 1}]})");
    const std::vector<std::vector<std::string>> cases = {
        {"--plugins", kPlugins, "run", P("none.psd"), "--plugin", "Nothing Here", "--dialog", "1"},
        {"--dialogs", "none", "run", P("none.psd"), "--event", "Zzzz", "--dialog", "1"},
        {"script", P("dialog.json")},
    };
    // Unset, and set to a display no server answers (a stale remote login, a stopped X
    // server): the toolkit would abort the process on the second.
    const std::vector<std::pair<const char*, std::string>> displays = {
        {nullptr, "needs a display: set DISPLAY or run under xvfb-run"},
        {":6543", "needs a display: cannot open display :6543"},
    };
    // The order matters: the variable has been unset above, and the null entry leaves it so. After
    // the second entry it holds :6543, which the lines below the loop undo.
    for (const auto& [value, reason] : displays) {
        if (value)
            ::setenv("DISPLAY", value, 1);
        for (const auto& args : cases) {
            const Outcome o = Tvrk(args);
            EXPECT_EQ(o.status, 2) << args[1];
            EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
            EXPECT_EQ(o.err.find("none.psd"), std::string::npos) << o.err;
            EXPECT_EQ(o.out, "");
        }
    }
    if (was)
        ::setenv("DISPLAY", display.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

// --help answers on stdout with exit 0: every command with an example, the global options,
// the exit statuses and the parameter types; one command's help names that command only.
TEST(TvrkHelp, HelpOfAllAndOfOneCommand)
{
    const char* commands[] = {"plugins", "info", "new", "run", "play", "script", "convert"};
    // The last form has a global option with a folder that need not exist: help is answered before
    // the option's value matters.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--plugins", "x", "--help"}}) {
        const Outcome o = Tvrk(args);
        EXPECT_EQ(o.status, 0) << args[0];
        EXPECT_EQ(o.err, "");
        for (const char* c : commands)
            EXPECT_NE(o.out.find(std::string("tvrk ") + c + " "), std::string::npos) << c;
        for (const char* part : {"global options:", "exit status:", "UntF", "--answer ID=ITEM"})
            EXPECT_NE(o.out.find(part), std::string::npos) << part;
    }
    const Outcome run = Tvrk({"run", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--save-created DIR"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("example: tvrk --plugins build/plugins run"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("tvrk convert"), std::string::npos) << run.out;
    // new would need a file name, and none is given. With --help present this is not an error, so
    // the options are accepted without the checks of a real run.
    EXPECT_EQ(Tvrk({"new", "--help", "--size", "1x1"}).status, 0)
        << "a command's own options may stand beside";
    // Help for a command that does not exist is a usage error and not the general help, so a
    // mistyped name is noticed.
    const Outcome unknown = Tvrk({"frobnicate", "--help"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command \"frobnicate\""), std::string::npos) << unknown.err;
}

// A list of no folder, or of a folder that is not there, is refused with the reason; an
// empty list of an existing folder says on stderr where tvrk looked, and stdout stays
// the list.
TEST_F(TvrkCommands, AnEmptyPluginListSaysWhereItLooked)
{
    Write(P("file"), "not a folder");
    Write(P("settings.json"), R"({"plugins": [")" + P("gone") + R"("]})");
    // Each row holds arguments and the pieces of text that stderr must contain. They cover no
    // folder at all, a missing one from the option and from the settings file, and a plain file;
    // in the third row the first folder is good and the second still gets the list refused.
    const struct
    {
        std::vector<std::string> args;
        std::vector<std::string> reason;
    } refused[] = {
        {{"plugins"}, {"no plug-in folder given", "--plugins DIR", "build/plugins"}},
        {{"--plugins", P("gone"), "plugins", "--json"}, {"\"" + P("gone") + "\" does not exist"}},
        {{"--plugins", kPlugins, "--plugins", P("file"), "plugins"},
         {"\"" + P("file") + "\" is not a folder"}},
        {{"--settings", P("settings.json"), "plugins"}, {"\"" + P("gone") + "\" does not exist"}},
    };
    for (const auto& c : refused) {
        const Outcome o = Tvrk(c.args);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        for (const std::string& part : c.reason)
            EXPECT_NE(o.err.find(part), std::string::npos) << o.err;
    }
    // An empty name gives the test's own folder, which exists and holds the two files written
    // above but no plug-in. That makes it an empty list with status 0, and not a refusal.
    const Outcome empty = Tvrk({"--plugins", P(""), "plugins", "--json"});
    EXPECT_EQ(empty.status, 0);
    std::string list = empty.out;
    // White space is removed first, so the check does not depend on how the empty array is laid
    // out. The cast is needed because isspace is undefined for negative values, which a plain char
    // can hold.
    std::erase_if(list, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    EXPECT_EQ(list, "[]");
    EXPECT_NE(empty.err.find("no plug-ins found in"), std::string::npos) << empty.err;
    const Outcome some = Tvrk({"--plugins", kPlugins, "plugins"});
    EXPECT_EQ(some.err, "");
    EXPECT_NE(some.out.find("Tvrk Probe"), std::string::npos);
}

TEST_F(TvrkCommands, HostileCommandLines)
{
    // Command lines that must end with 2, many of them one step past a limit: an answer of
    // 2147483648 and a wait of 600001 are refused here, while 2147483647 and 600000 are accepted
    // by the option tests below. The last name is longer than common file systems allow.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", "a", "b"},
        {""},
        {"--plugins"},
        {"--tile-size", "abc", "plugins"},
        {"--tile-size", "99999999999999", "plugins"},
        {"--tile-size", "8", "plugins"},
        {"--tile-size", "-16", "plugins"},
        {"--dialogs", "some", "plugins"},
        {"--host-version", "8", "plugins"},
        {"--host-version", "8.x.1", "plugins"},
        {"--host-version", "1.2.3.4", "plugins"},
        {"--bogus", "plugins"},
        {"--answer", "16000", "plugins"},
        {"--answer", "=1", "plugins"},
        {"--answer", "16000=", "plugins"},
        {"--answer", "16000=0", "plugins"},
        {"--answer", "0=1", "plugins"},
        {"--answer", "16000=1=2", "plugins"},
        {"--answer", "x=1", "plugins"},
        {"--answer", "16000=2147483648", "plugins"},
        {"--answer"},
        {"--answer-wait", "-1", "plugins"},
        {"--answer-wait", "1.5", "plugins"},
        {"--answer-wait", "600001", "plugins"},
        {"--answer-wait"},
        {"--folder-answer"},
        {"--folder-answer", "/nonexistent/folder", "plugins"},
        {"--folder-answer", "/dev/null", "plugins"},
        {"new", "x.psd"},
        {"new", "x.psd", "--size", "0x5"},
        {"new", "x.psd", "--size", "10"},
        {"new", "x.psd", "--size", "-1x4"},
        {"new", "x.psd", "--size", "300001x4"},
        {"new", "x.psd", "--size", "4x4", "--res", "nan"},
        {"new", "x.psd", "--size", "4x4", "--res", "0"},
        {"new", "x.psd", "--size", "4x4", "--depth", "7"},
        {"run", "a.psd"},
        {"run", "a.psd", "--plugin", "A", "--unique", "B"},
        {"run", "a.psd", "--event", "ABC"},
        {"run", "a.psd", "--plugin", "A", "--dialog", "3"},
        {"play", "a.psd"},
        {"convert", "a.psd"},
        {"script"},
        {"--settings", "/nonexistent/settings.json", "plugins"},
        {"--print-format", "tiff", "plugins"},
        {"--print-format", "PDF", "plugins"},
        {"--printer-settings"},
        {"info", std::string(5000, 'x') + ".psd"},
    };
    for (const auto& args : cases) {
        // Arguments over 40 characters are cut for the trace, so a failure of the 5000-character
        // row does not flood the log. The command itself gets the full text.
        std::string shown;
        for (const auto& a : args)
            shown += (a.size() > 40 ? a.substr(0, 40) + "..." : a) + " ";
        SCOPED_TRACE(shown);
        const Outcome o = Tvrk(args);
        EXPECT_EQ(o.status, 2);
        // Besides the status, each refusal must say something on stderr that starts with the
        // program's name, so no bad command line fails in silence.
        EXPECT_NE(o.err.find("tvrk: "), std::string::npos);
    }
}

TEST_F(TvrkCommands, PagesGoToTheOutputFolderInTheFormatAsked)
{
    MakeDoc("a.psd");
    std::filesystem::create_directory(P("out"));
    std::filesystem::create_directory(P("out2"));
    Write(P("printer.bin"), "settings");
    // The output folder, the page format and the printer's settings all come from this file in the
    // first run. In the second the folder and the format are overridden while the file is still
    // given.
    Write(P("settings.json"), R"({"outDir": ")" + P("out") +
                                  R"(", "printFormat": "png", "printerSettings": ")" + P("printer.bin") +
                                  R"("})");
    ::unsetenv("TVRK_PRINTER_SETTINGS");
    const Outcome fromSettings =
        Tvrk({"--settings", P("settings.json"), "play", P("a.psd"), "--event", "Prnt"});
    ASSERT_EQ(fromSettings.status, 0) << fromSettings.err << fromSettings.out;
    // The page is named after the document, then "print" and a three-digit number, with the
    // extension of the chosen format: a-print-001.png here and a-print-001.pdf from the command
    // line's choice.
    EXPECT_TRUE(std::filesystem::is_regular_file(P("out/a-print-001.png")));
    // The printer's settings are named for the whole run.
    ASSERT_TRUE(std::getenv("TVRK_PRINTER_SETTINGS"));
    EXPECT_EQ(std::string(std::getenv("TVRK_PRINTER_SETTINGS")), P("printer.bin"));
    ::unsetenv("TVRK_PRINTER_SETTINGS");

    // The command line wins over the settings file.
    const Outcome fromLine = Tvrk({"--settings", P("settings.json"), "--out-dir", P("out2"), "--print-format",
                                   "pdf", "play", P("a.psd"), "--event", "Prnt"});
    ASSERT_EQ(fromLine.status, 0) << fromLine.err << fromLine.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(P("out2/a-print-001.pdf")));
    ::unsetenv("TVRK_PRINTER_SETTINGS");

    // Without a folder nothing is printed.
    const Outcome nowhere = Tvrk({"play", P("a.psd"), "--event", "Prnt"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.out.find("result: -30900"), std::string::npos) << nowhere.out;
    // A format that --print-format refuses is refused from the settings file too, with the same
    // status 2.
    Write(P("bad.json"), R"({"printFormat": "tiff"})");
    EXPECT_EQ(Tvrk({"--settings", P("bad.json"), "plugins"}).status, 2);
}

TEST(TvrkOptions, AnswersKeepTheirOrderUpToTheLargestNumbers)
{
    // The numbers are not in rising order: 1=1 comes last, after the largest 32-bit value. The
    // list must keep the order given, so sorting by number would fail.
    const cli::TvrkOptions o =
        cli::ParseCommandLine({"--answer", "16000=36", "--answer", "16001=1", "--answer",
                               "2147483647=2147483647", "--answer", "1=1", "plugins"});
    // A fatal check, because the loop below reads four entries and would run past the end of a
    // shorter list.
    ASSERT_EQ(o.answers.size(), 4u);
    const std::pair<int32_t, int32_t> expected[] = {{16000, 36}, {16001, 1}, {INT32_MAX, INT32_MAX}, {1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(o.answers[i].resource, expected[i].first) << i;
        EXPECT_EQ(o.answers[i].item, expected[i].second) << i;
    }
}

// Leaving the option out and giving 0 mean the same. 600000 is the largest value taken; one more
// is among the command lines refused above.
TEST(TvrkOptions, TheAnswerWaitIsWholeMillisecondsFromNone)
{
    EXPECT_EQ(cli::ParseCommandLine({"plugins"}).answerWaitMs, 0);
    EXPECT_EQ(cli::ParseCommandLine({"--answer-wait", "0", "plugins"}).answerWaitMs, 0);
    EXPECT_EQ(cli::ParseCommandLine({"--answer-wait", "250", "--answer", "16040=1", "plugins"}).answerWaitMs,
              250);
    EXPECT_EQ(cli::ParseCommandLine({"--answer-wait", "600000", "plugins"}).answerWaitMs, 600000);
}

// A script's run step names its plug-in exactly one way, as the command line does.
TEST_F(TvrkCommands, ScriptRunStepsNameOnePlugin)
{
    MakeDoc("a.psd");
    // None of the three ways, then two pairs of them. Tvrk Probe does exist in the plug-in folder
    // given, so the refusal is about the number of names and not about a plug-in that cannot be
    // found.
    const std::string steps[] = {
        R"({"do": "run"})",
        R"({"do": "run", "plugin": "Tvrk Probe", "unique": "Tvrk Probe"})",
        R"({"do": "run", "event": "Prob", "plugin": "Tvrk Probe"})",
    };
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        Write(P("s.json"), R"({"steps": [{"do": "open", "path": ")" + P("a.psd") + R"("}, )" + step + "]}");
        const Outcome o = Tvrk({"--plugins", kPlugins, "script", P("s.json")});
        EXPECT_EQ(o.status, 2) << o.out;
        EXPECT_NE(o.err.find("exactly one of"), std::string::npos) << o.err;
    }
}

// Parameters that cannot be read say why; a UTF-8 mark before the JSON, as some editors
// write, is no part of it, in a parameter file, a script and the files a script names.
TEST_F(TvrkCommands, ParameterFilesTheirMarkAndWhyTheyDoNotRead)
{
    MakeDoc("a.psd");
    const std::string mark = "\xEF\xBB\xBF";
    const std::string params = R"({"format": "tvrk.descriptor", "version": 1,
        "keys": [{"key": "Make", "type": "TEXT", "value": "marked"}]})";
    Write(P("marked.json"), mark + params);
    // The created document's file name comes from the marked file, so marked.psd shows that the
    // parameters took effect and were not just skipped without an error.
    const Outcome run = Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--params",
                              P("marked.json"), "--save-created", P("out")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(P("out/marked.psd"))) << run.out << run.err;
    // Both the script and the parameter file it names begin with the mark, so each of the two
    // readers has to leave it out.
    Write(P("script.json"), mark + R"({"steps": [{"do": "open", "path": ")" + P("a.psd") +
                                R"(", "as": "a"}, {"do": "run", "plugin": "Tvrk Probe", "paramsFile": ")" +
                                P("marked.json") + R"("}]})");
    const Outcome script = Tvrk({"--plugins", kPlugins, "script", P("script.json")});
    EXPECT_EQ(script.status, 0) << script.err;

    // A folder named like a parameter file. It exists, so a check for existence alone would pass
    // it, and the message must give the system's reason for the failed read.
    std::filesystem::create_directory(P("folder.json"));
    const struct
    {
        std::string file;
        std::string reason;
    } unreadable[] = {
        {P("none.json"), "cannot read the parameters \"" + P("none.json") + "\": No such file or directory"},
        {P("folder.json"), "cannot read the parameters \"" + P("folder.json") + "\": Is a directory"},
    };
    for (const auto& c : unreadable) {
        const Outcome o =
            Tvrk({"--plugins", kPlugins, "run", P("a.psd"), "--plugin", "Tvrk Probe", "--params", c.file});
        EXPECT_EQ(o.status, 2) << c.file;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    }
}

TEST_F(TvrkCommands, HostileParameterAndScriptFiles)
{
    MakeDoc("a.psd");
    // Empty text, broken JSON, a wrong top level, a wrong format name and version, and keys
    // without a value or with an unknown type. The last entry is 100000 open brackets: nesting
    // that deep must end as an ordinary error and not exhaust the stack.
    const std::vector<std::string> params = {
        "",
        "{",
        "[]",
        R"({"format": "other", "version": 1, "keys": []})",
        R"({"format": "tvrk.descriptor", "version": 99, "keys": []})",
        R"({"format": "tvrk.descriptor", "version": 1, "keys": [{"key": "Wdth", "type": "UntF"}]})",
        R"({"format": "tvrk.descriptor", "version": 1, "keys": [{"key": "Dpth", "type": "nope", "value": 1}]})",
        std::string(100000, '['),
    };
    // The index is traced and not the text, as the last entry is far too long to print. The script
    // over two documents plays CnvM with success, so the refusals here come from the files.
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(i);
        Write(P("p.json"), params[i]);
        const Outcome o = Tvrk({"play", P("a.psd"), "--event", "CnvM", "--params", P("p.json")});
        EXPECT_EQ(o.status, 2) << o.err;
    }
    // These go from a script without steps, through steps of the wrong type or with wrong values,
    // to ones that are well formed but name a document or a plug-in that is not there. All must
    // end with 2, the status of a script refused, and not with 1.
    const std::vector<std::string> scripts = {
        "{}",
        R"({"steps": 5})",
        R"({"steps": [5]})",
        R"({"steps": [{"do": "fly"}]})",
        R"({"steps": [{"do": "new", "size": [0, 3]}]})",
        R"({"steps": [{"do": "new", "size": "big"}]})",
        R"({"steps": [{"do": "save", "doc": "nope", "path": "x"}]})",
        R"({"steps": [{"do": "open", "path": 7}]})",
        R"({"steps": [{"do": "run", "plugin": "Nope"}]})",
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(scripts[i]);
        Write(P("s.json"), scripts[i]);
        const Outcome o = Tvrk({"script", P("s.json")});
        EXPECT_EQ(o.status, 2) << o.err;
    }
}

} // namespace
} // namespace tvrk::host::test
