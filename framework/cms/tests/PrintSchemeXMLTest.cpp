// Print-scheme XML: the reader row by row, write and read back, saving over an existing
// scheme file, host-settings files, the host-settings file name and the templates.
#include "framework/cms/PrintSchemeXML.h"

#include "framework/cms/tests/SchemeTestSupport.h"
#include "libs/utilities/Boundary.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using schemetest::Folder;
using schemetest::Name;

namespace fs = std::filesystem;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Text that does not
// parse is reported with its content, and the caller goes on with whatever the document then
// holds.
NXML Parse(const std::string& text)
{
    NXML xml;
    EXPECT_TRUE(xml.FromString(text)) << text;
    return xml;
}

std::string Text(const NString& text)
{
    return text.GetStdString();
}

// Gives the bytes as they are on disk, so a test can show that a file was not touched. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The document's text without the indentation a saved and reloaded file carries.
std::string Compact(const NXML& document)
{
    std::string text = document.ToString(0);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '>') {
            out += '>';
            // White space is dropped only between '>' and '<': "<A>\n  <B/>" becomes "<A><B/>",
            // while in "<A> x</A>" the blank is content and stays. The index is set one short of
            // the '<' because the loop's own step then lands on it.
            size_t next = text.find_first_not_of("\r\n\t ", i + 1);
            if (next != std::string::npos && text[next] == '<')
                i = next - 1;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Makes the Ink elements alone, with Ids from 0. The caller writes NumChannels itself, so the two
// counts can be made to disagree.
std::string Inks(int count)
{
    std::string inks;
    for (int i = 0; i < count; ++i)
        inks += "<Ink Id=\"" + std::to_string(i) + "\" ShortName=\"S\" LongName=\"L\" RGB=\"1,2,3\"/>";
    return inks;
}

} // namespace

// Each row is one document with the status the reader must return and, where it matters, a look at
// the settings afterwards. A check also runs after a refusal, which is how the "Version 3" row
// shows that the name was already taken over when the version was refused.
TEST(PrintSchemeXMLTest, ReaderRefusalsAndDefaults)
{
    const std::string folder = Folder("reader");
    // The reader refuses a configuration file that does not exist, so the two files named in the
    // rows have to be there before the loop runs.
    std::ofstream(folder + "/engine.cfg") << "configuration";
    std::ofstream(folder + "/engine.var") << "variables";
    const NString schemeFile(folder + "/scheme.xml");
    using Check = std::function<void(const CRipSettings&)>;
    // Status 0 is a document accepted and -36 one refused. A null check means that the status says
    // enough.
    const struct
    {
        const char* what;
        std::string document;
        int16_t status;
        Check check;
    } rows[] = {
        {"no Name", "<PrintScheme/>", -36, nullptr},
        {"another root", "<Scheme Name=\"x\"/>", -36, nullptr},
        {"Version absent is 1",
         "<PrintScheme Name=\"v\"><Chromux BaseConfig=\"B\" ExtraParams=\"E\"/></PrintScheme>", 0,
         [](const CRipSettings& s) {
             EXPECT_EQ(s.GetEngineVersion(), 1);
             NString text;
             s.GetBaseConfig(text);
             EXPECT_EQ(Text(text), "B");
         }},
        {"Version 3", "<PrintScheme Name=\"kept\"><Chromux Version=\"3\"/></PrintScheme>", -36,
         [](const CRipSettings& s) { EXPECT_EQ(Name(s), "kept"); }},
        {"Version not a number", "<PrintScheme Name=\"v\"><Chromux Version=\"two\"/></PrintScheme>", -36,
         nullptr},
        {"cmyk input",
         "<PrintScheme Name=\"v\"><Chromux Version=\"2\" InputColorspace=\"cmyk\"/></PrintScheme>", 0,
         [](const CRipSettings& s) { EXPECT_EQ(s.GetInputColorspace(), 2); }},
        {"LAB input",
         "<PrintScheme Name=\"v\"><Chromux Version=\"2\" InputColorspace=\"LAB\"/></PrintScheme>", -36,
         nullptr},
        {"engine files beside the scheme",
         "<PrintScheme Name=\"v\"><Chromux Version=\"2\" Configuration=\"engine.cfg\" "
         "Variables=\".\\engine.var\"/>"
         "</PrintScheme>",
         0,
         [folder](const CRipSettings& s) {
             // File names in a scheme are relative to the folder of the scheme file, and a leading
             // ".\" is taken off: ".\engine.var" ends up as the folder followed by "/engine.var".
             NString text;
             s.GetBaseConfig(text);
             EXPECT_EQ(Text(text), folder + "/engine.cfg");
             s.GetExtraParams(text);
             EXPECT_EQ(Text(text), folder + "/engine.var");
         }},
        {"missing configuration file",
         "<PrintScheme Name=\"v\"><Chromux Version=\"2\" Configuration=\"none.cfg\"/></PrintScheme>", -36,
         nullptr},
        {"NumChannels missing", "<PrintScheme Name=\"v\"><InkSet>" + Inks(1) + "</InkSet></PrintScheme>", -36,
         nullptr},
        {"NumChannels 0", "<PrintScheme Name=\"v\"><InkSet NumChannels=\"0\"/></PrintScheme>", -36, nullptr},
        {"4 channels, 3 inks",
         "<PrintScheme Name=\"v\"><InkSet NumChannels=\"4\">" + Inks(3) + "</InkSet></PrintScheme>", -36,
         nullptr},
        {"32 inks",
         "<PrintScheme Name=\"v\"><InkSet NumChannels=\"32\">" + Inks(32) + "</InkSet></PrintScheme>", 0,
         [](const CRipSettings& s) {
             // 32 inks are the most a scheme may hold; the next row has one more and is refused,
             // although its count and its inks agree.
             InkTable table;
             s.GetInkSet(table);
             EXPECT_EQ(table.count, 32);
         }},
        {"33 inks",
         "<PrintScheme Name=\"v\"><InkSet NumChannels=\"33\">" + Inks(33) + "</InkSet></PrintScheme>", -36,
         nullptr},
        {"RGB not numeric",
         "<PrintScheme Name=\"v\"><InkSet NumChannels=\"1\"><Ink RGB=\"1,x,3\"/></InkSet></PrintScheme>", -36,
         nullptr},
        {"RGB empty",
         "<PrintScheme Name=\"v\"><InkSet NumChannels=\"1\"><Ink RGB=\"\"/></InkSet></PrintScheme>", -36,
         nullptr},
        {"RGB empty item",
         "<PrintScheme Name=\"v\"><InkSet NumChannels=\"1\"><Ink RGB=\"1,,3\"/></InkSet></PrintScheme>", -36,
         nullptr},
        {"Id and position defaults, colours cut and filled, names cut",
         "<PrintScheme Name=\"v\"><InkSet NumChannels=\"2\"><Ink RGB=\"1,2,3,4,5\" ShortName=\"ABCDE\" "
         "id=\"7\" "
         "LongName=\"" +
             std::string(70, 'L') +
             "\"/><Anything Id=\"300\" RGB=\"9\" ChromuxPosition=\"4\"/></InkSet></PrintScheme>",
         0,
         [](const CRipSettings& s) {
             // The first ink gives too much and the second too little. Five colour numbers are cut
             // to four, "ABCDE" to three characters and 70 letters to 63, while the single 9 is
             // filled up with zeros. The second element is called Anything and still counts as an
             // ink.
             InkTable table;
             s.GetInkSet(table);
             // ASSERT leaves only this lambda; the rows that follow are still run.
             ASSERT_EQ(table.count, 2);
             EXPECT_EQ(table.ids[0], 255); // "id" is not "Id": ink attributes count case
             EXPECT_EQ(table.positions[0], 255);
             EXPECT_EQ(std::string(table.shortNames[0]), "ABC");
             EXPECT_EQ(std::string(table.longNames[0]), std::string(63, 'L'));
             EXPECT_EQ(std::memcmp(table.colors[0], "\x01\x02\x03\x04", 4), 0);
             // An Id is kept in one byte, so 300 becomes 300 - 256 = 44 and is not refused.
             EXPECT_EQ(table.ids[1], 300 & 0xFF);
             EXPECT_EQ(table.positions[1], 4);
             EXPECT_EQ(std::memcmp(table.colors[1], "\x09\x00\x00\x00", 4), 0);
         }},
        {"working paths",
         "<PrintScheme Name=\"v\"><JobSettings><WorkingPaths>"
         "<Path var=\"$A\" URL=\"/a\" create=\"no\" timeout=\"3\"/><Path var=\"$B\" URL=\"/b\" "
         "create=\"NO\"/>"
         "<Path var=\"$C\" URL=\"/c\" create=\"N\"/><Path var=\"$RemoteColoration\" URL=\"/r\"/>"
         "<Other var=\"$D\" URL=\"/d\"/><Path var=\"$E\" URL=\"/e\" create=\"maybe\"/>"
         "</WorkingPaths></JobSettings></PrintScheme>",
         0,
         [](const CRipSettings& s) {
             // A path without a timeout gets 10. "no", "NO" and "N" turn create off, while an
             // unknown word such as "maybe" leaves it on. Without the attribute create is on,
             // except for $RemoteColoration, where it is off. The element's name does not matter,
             // as $D shows.
             const struct
             {
                 const char* variable;
                 int32_t timeout;
                 bool create;
             } expected[] = {{"$A", 3, false},  {"$B", 10, false},
                             {"$C", 10, false}, {"$RemoteColoration", 10, false},
                             {"$D", 10, true},  {"$E", 10, true}};
             ASSERT_EQ(s.GetWorkingPathCount(), 6);
             for (const auto& e : expected) {
                 // Neither 0 nor false is what most rows expect, so a lookup that finds the
                 // variable but fills in nothing does not pass.
                 int32_t timeout = 0;
                 bool create = false;
                 ASSERT_TRUE(s.FindWorkingPath(NString(e.variable), nullptr, &timeout, &create))
                     << e.variable;
                 EXPECT_EQ(timeout, e.timeout) << e.variable;
                 EXPECT_EQ(create, e.create) << e.variable;
             }
         }},
        {"options",
         "<PrintScheme Name=\"v\"><JobSettings><ProcessingOptions><RunEngine>0</RunEngine><CopySource/>"
         "<CopyProfile>No</CopyProfile><CreateXJB>nope</CreateXJB><LogColoFiles>yes</LogColoFiles>"
         "</ProcessingOptions></JobSettings></PrintScheme>",
         0,
         [](const CRipSettings& s) {
             // Only a no turns an option off, and "nope" counts as one. "0" and an empty element
             // come out as on, so a scheme cannot switch the engine off with a 0.
             EXPECT_TRUE(s.GetOption(0));
             EXPECT_TRUE(s.GetOption(1));
             EXPECT_FALSE(s.GetOption(2));
             EXPECT_FALSE(s.GetOption(3));
             EXPECT_TRUE(s.GetOption(4));
             EXPECT_TRUE(s.GetOption(5)); // absent: as before
             // 32 bytes are enough for each of the three texts: the rows below refuse a format of
             // 16 characters and accept a multichannel space of 31, which with its terminator
             // fills the buffer.
             char text[32];
             s.GetOutputFormat(text, sizeof text);
             EXPECT_STREQ(text, "tif"); // absent: kept
             s.GetOutputCompression(text, sizeof text);
             EXPECT_STREQ(text, ""); // absent: cleared
             s.GetMultichannelSpace(text, sizeof text);
             EXPECT_STREQ(text, "MULTICHANNEL");
         }},
        {"format too long",
         "<PrintScheme Name=\"v\"><JobSettings><ProcessingOptions><OutputFormat>" + std::string(16, 'f') +
             "</OutputFormat></ProcessingOptions></JobSettings></PrintScheme>",
         -36, nullptr},
        {"multichannel at its limit",
         "<PrintScheme Name=\"v\"><JobSettings><ProcessingOptions><OutputMultichannelSpace>" +
             std::string(31, 'm') +
             "</OutputMultichannelSpace></ProcessingOptions></JobSettings></PrintScheme>",
         0, nullptr},
    };
    for (const auto& row : rows) {
        // New settings for each row: a refused document leaves behind what was read before the
        // refusal, and that would show up in the next row.
        CRipSettings settings(NString(""), nullptr);
        // Only the folder part of schemeFile is of use here. The scheme file itself is not
        // written; the document comes from the row.
        const int16_t status = ReadPrintScheme(settings, Parse(row.document), &schemeFile);
        EXPECT_EQ(status, row.status) << row.what;
        // Calling an empty std::function throws, so the rows with a null check have to be skipped.
        if (row.check)
            row.check(settings);
    }
}

// The status -36 is the same for each refusal, so the cause can be told only from the text handed
// to a BoundaryListener. Each refusal must send exactly one text.
TEST(PrintSchemeXMLTest, ARefusalIsToldWithItsReason)
{
    const NString schemeFile(Folder("reasons") + "/scheme.xml");
    // The reason is looked for as a part of the message, so a row can start in the middle of a
    // quoted path and does not depend on where the test folder lies.
    const struct
    {
        std::string document;
        const char* reason;
    } rows[] = {
        {"<PrintScheme Name=\"v\"><Chromux Version=\"3\"/></PrintScheme>",
         "the engine version 3 is not 1 or 2"},
        {"<PrintScheme Name=\"v\"><Chromux Version=\"2\" Configuration=\"none.cfg\"/></PrintScheme>",
         "none.cfg\" does not exist"},
        {"<PrintScheme Name=\"v\"><InkSet NumChannels=\"4\">" + Inks(3) + "</InkSet></PrintScheme>",
         "the ink set holds 3 inks for 4 channels"},
        {"<PrintScheme Name=\"v\"><InkSet NumChannels=\"1\"><Ink RGB=\"1,x,3\"/></InkSet></PrintScheme>",
         "the ink colour \"1,x,3\" is not a list of numbers"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        // Declared outside the inner block because the listener's lambda holds a reference to it
        // and the texts are read after the listener is gone.
        std::vector<std::string> heard;
        CRipSettings settings(NString(""), nullptr);
        {
            // The listener needs a name: an unnamed one would end with this statement, before the
            // reader is called. The block keeps it to this one read.
            const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
            EXPECT_EQ(ReadPrintScheme(settings, Parse(row.document), &schemeFile), -36);
        }
        // ASSERT, since heard[0] below must exist.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].rfind("ReadPrintScheme: ", 0), 0u) << heard[0];
        EXPECT_NE(heard[0].find(row.reason), std::string::npos) << heard[0];
    }
}

// The first read fills the table with two inks. The second document is refused because its three
// inks do not match four channels, and by then its name has already been stored.
TEST(PrintSchemeXMLTest, RefusedInksLeaveTheTableAsItWas)
{
    CRipSettings settings(NString(""), nullptr);
    ASSERT_EQ(ReadPrintScheme(settings,
                              Parse("<PrintScheme Name=\"v\"><InkSet NumChannels=\"2\">" + Inks(2) +
                                    "</InkSet></PrintScheme>"),
                              nullptr),
              0);
    EXPECT_EQ(ReadPrintScheme(settings,
                              Parse("<PrintScheme Name=\"w\"><InkSet NumChannels=\"4\">" + Inks(3) +
                                    "</InkSet></PrintScheme>"),
                              nullptr),
              -36);
    EXPECT_EQ(Name(settings), "w"); // no rollback of what came before
    // Neither 3 nor 0: the new inks replace the old ones only once the whole set has been
    // accepted.
    EXPECT_EQ(settings.GetInkSetPtr()->count, 2);
}

TEST(PrintSchemeXMLTest, WriteAndReadBack)
{
    CRipSettings settings(NString("Round \xC3\xA9"), nullptr);
    // Both paths get a timeout and a create flag that differ from the reader's defaults, so it
    // shows below that these two are lost in writing.
    settings.AddWorkingPath(NString("$Out"), NString("/out"), 30, false);
    settings.AddWorkingPath(NString("$RemoteColoration"), NString("/remote"), 5, true);
    settings.SetOption(CRipSettings::kRunEngine, false);
    settings.SetOption(CRipSettings::kLogColoFiles, true);
    settings.SetOutputFormat("png");
    settings.SetOutputCompression("zip");
    settings.SetMultichannelSpace("NCHANNEL");
    NXML document;
    ASSERT_EQ(WritePrintScheme(settings, document), 0);
    const std::string written = document.ToString(0);
    // The search minds case, so an element such as CreateXJB does not count as a find for
    // "create".
    for (const char* absent : {"OutputProfile", "Chromux", "InkSet", "timeout", "create"})
        EXPECT_EQ(written.find(absent), std::string::npos) << absent << "\n" << written;

    CRipSettings back(NString(""), nullptr);
    ASSERT_EQ(ReadPrintScheme(back, document, nullptr), 0);
    EXPECT_EQ(Name(back), "Round \xC3\xA9");
    // Holds although the timeouts and create flags of the paths now differ, so IsEqual does not
    // compare them. They have to be looked at one by one, as below.
    EXPECT_TRUE(back.IsEqual(settings));
    int32_t timeout = 0;
    bool create = false;
    NString location;
    ASSERT_TRUE(back.FindWorkingPath(NString("$Out"), &location, &timeout, &create));
    EXPECT_EQ(Text(location), "/out");
    // 30 and false went in; what comes back are the reader's defaults, 10 and true.
    EXPECT_EQ(timeout, 10);
    EXPECT_TRUE(create);
    ASSERT_TRUE(back.FindWorkingPath(NString("$RemoteColoration"), nullptr, &timeout, &create));
    // Set to true above, but without the attribute this one variable defaults to false.
    EXPECT_FALSE(create);

    // Empty compression and multichannel space are not written; the reader then clears
    // the compression and keeps the multichannel default.
    settings.SetOutputCompression("");
    settings.SetMultichannelSpace("");
    // The document still holds the scheme written above, with "zip" and "NCHANNEL". That neither
    // element is found afterwards shows that the writer starts over instead of adding to what is
    // there.
    ASSERT_EQ(WritePrintScheme(settings, document), 0);
    EXPECT_EQ(document.ToString(0).find("OutputCompressionType"), std::string::npos);
    EXPECT_EQ(document.ToString(0).find("OutputMultichannelSpace"), std::string::npos);
}

// Saving over a file changes the parts the writer gives, here the name and the option, and leaves
// the rest of the old document in place. That covers elements the settings have no field for, such
// as DriverName.
TEST(PrintSchemeXMLTest, SavingOverASchemeFileKeepsWhatTheWriterDoesNotGive)
{
    const std::string folder = Folder("save-over");
    const std::string path = folder + "/scheme.xml";
    std::ofstream(path) << "<PrintScheme Name=\"Old\"><DriverName>Printer 9</DriverName>"
                           "<OutputProfile Filename=\"@sRGB\" Description=\"out\"/>"
                           "<Chromux BaseConfig=\"HUE_PARAM_CMYK\"/><InkSet NumChannels=\"1\">"
                        << Inks(1)
                        << "</InkSet><JobSettings><ProcessingOptions><RunEngine>yes</RunEngine>"
                           "</ProcessingOptions></JobSettings><Unknown/></PrintScheme>";
    CRipSettings settings(NString(""), nullptr);
    ASSERT_EQ(settings.LoadFromFile(NString(path)), 0);
    NString source;
    settings.GetSourceFile(source);
    // Loading records the path in the settings.
    EXPECT_EQ(Text(source), path);
    settings.SetName(NString("New"));
    settings.SetOption(CRipSettings::kRunEngine, false);
    ASSERT_EQ(settings.SaveToFile(NString(path)), 0);

    CRipSettings back(NString(""), nullptr);
    ASSERT_EQ(back.LoadFromFile(NString(path)), 0);
    EXPECT_EQ(Name(back), "New");
    EXPECT_FALSE(back.GetOption(CRipSettings::kRunEngine));
    // The ink set, the profile and the base configuration are read from the saved file by a new
    // object, so they cannot be left over from the first load.
    EXPECT_EQ(back.GetInkSetPtr()->count, 1);
    NString text;
    back.GetProfileFile(text);
    EXPECT_EQ(Text(text), "@sRGB");
    back.GetBaseConfig(text);
    EXPECT_EQ(Text(text), "HUE_PARAM_CMYK");
    // No getter is used for the driver name here, so it is looked for in the raw text of the file.
    EXPECT_NE(ReadFile(path).find("Printer 9"), std::string::npos);

    // A new file is exactly what the writer gives.
    const std::string fresh = folder + "/fresh.xml";
    ASSERT_EQ(settings.SaveToFile(NString(fresh)), 0);
    NXML expected;
    ASSERT_EQ(WritePrintScheme(settings, expected), 0);
    NXML saved;
    ASSERT_TRUE(saved.LoadFile(fresh, true));
    // A saved file is indented and the writer's document is not, so the white space between the
    // tags is taken out before the two are compared.
    EXPECT_EQ(Compact(saved), expected.ToString(0));

    // -43 stands for a folder that does not exist, for a missing file and also for a file that
    // does not parse. A document that parses but is refused gives -36 instead.
    EXPECT_EQ(settings.SaveToFile(NString(folder + "/no/such/folder.xml")), -43);
    EXPECT_EQ(settings.LoadFromFile(NString(folder + "/missing.xml")), -43);
    std::ofstream(folder + "/broken.xml") << "<PrintScheme Name=";
    EXPECT_EQ(settings.LoadFromFile(NString(folder + "/broken.xml")), -43);
}

// A flattened scheme comes from a document or another plug-in: a name whose bytes are
// not UTF-8 is refused at saving, and the scheme file already there stays whole (the
// writer stopped at the name, and the cut text replaced the file).
TEST(PrintSchemeXMLTest, SavingANameThatIsNotUTF8KeepsTheFile)
{
    const std::string folder = Folder("not-utf8");
    const std::string path = folder + "/scheme.xml";
    const std::string good = "<PrintScheme Name=\"Good\"><DriverName>Printer 9</DriverName></PrintScheme>";
    std::ofstream(path) << good;

    CRipSettings named(NString("Good"), nullptr);
    // kFlatSize is the size of the whole flat form. The cursor is passed by address, so it is set
    // back to the start of the buffer before each later call that reads from it.
    std::vector<unsigned char> flat(CRipSettings::kFlatSize);
    unsigned char* cursor = flat.data();
    ASSERT_EQ(named.Flatten(&cursor), 0);
    const auto at = std::search(flat.begin(), flat.end(), std::begin("Good"), std::end("Good") - 1);
    ASSERT_NE(at, flat.end());
    *at = 0xFF;
    // The byte 0xFF occurs nowhere in valid UTF-8. Unflatten takes the altered name without
    // complaint, so it is left to saving to refuse it.
    CRipSettings scheme(NString(""), nullptr);
    cursor = flat.data();
    ASSERT_EQ(scheme.Unflatten(&cursor), 0);

    EXPECT_NE(scheme.SaveToFile(NString(path)), 0);
    // Compared byte for byte with what was there before: a refused save must neither shorten nor
    // rewrite the file.
    EXPECT_EQ(ReadFile(path), good);
    RipSettingsList list;
    list.push_back(std::make_unique<CRipSettings>(NString(""), nullptr));
    cursor = flat.data();
    ASSERT_EQ(list.back()->Unflatten(&cursor), 0);
    // The same rule for the list form: one scheme with such a name is enough to refuse the save,
    // and the file at that path stays.
    EXPECT_NE(SaveHostSettings(list, NString(path)), 0);
    EXPECT_EQ(ReadFile(path), good);
}

TEST(PrintSchemeXMLTest, HostSettingsFiles)
{
    const std::string folder = Folder("host-files");
    const std::string path = folder + "/hosts.xml";
    // The second scheme has no Name and is refused. The third is spelled in lower case and is no
    // scheme to the reader.
    std::ofstream(path) << "<HostSettings><PrintScheme Name=\"First\"/><PrintScheme/>"
                           "<printscheme Name=\"not read: names count case\"/></HostSettings>";
    RipSettingsList list;
    // The refusal is reported, but the scheme read before it stays in the list. A caller who gets
    // -36 may therefore still hold usable entries.
    EXPECT_EQ(LoadHostSettings(list, NString(path)), -36);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Name(*list[0]), "First");
    NString source;
    list[0]->GetSourceFile(source);
    EXPECT_EQ(Text(source), path);

    const std::string single = folder + "/single.xml";
    std::ofstream(single) << "<PrintScheme Name=\"Alone\"/>";
    RipSettingsList one;
    // A file whose root is a single PrintScheme is accepted as well and gives a list of one.
    EXPECT_EQ(LoadHostSettings(one, NString(single)), 0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(Name(*one[0]), "Alone");
    EXPECT_EQ(LoadHostSettings(one, NString(folder + "/missing.xml")), -43);

    // Saved and loaded back.
    list.push_back(std::make_unique<CRipSettings>(CRipSettings::kKindPresvia, nullptr));
    // The list now holds "First" from the file and a built-in Presvia scheme, so a loaded and a
    // constructed entry go through the same save.
    const std::string saved = folder + "/saved.xml";
    ASSERT_EQ(SaveHostSettings(list, NString(saved)), 0);
    RipSettingsList back;
    ASSERT_EQ(LoadHostSettings(back, NString(saved)), 0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(Name(*back[1]), "Presvia settings");
    EXPECT_TRUE(back[1]->IsEqual(*list[1]));
    EXPECT_EQ(SaveHostSettings(list, NString(folder + "/no/such/file.xml")), -43);

    InkSchemeList schemes;
    // The InkSchemeList functions read what SaveHostSettings wrote, so the two pairs share one
    // file format and a change to it has to be made in both.
    ASSERT_EQ(LoadHostSchemes(schemes, NString(saved)), 0);
    ASSERT_EQ(schemes.size(), 2u);
    const std::string resaved = folder + "/schemes.xml";
    ASSERT_EQ(SaveHostSchemes(schemes, NString(resaved)), 0);
    InkSchemeList again;
    // Only the number of schemes is compared after this second round, not their content.
    ASSERT_EQ(LoadHostSchemes(again, NString(resaved)), 0);
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(LoadHostSchemes(again, NString(folder + "/missing.xml")), -43);
}

// The last folder of the path is replaced by the file name, and a slash at the end does not count
// as another level. Only the text of the path matters, so these folders need not exist.
TEST(PrintSchemeXMLTest, HostSettingsFileLiesBesideTheSchemeFolder)
{
    for (const char* folder : {"/data/printers/schemes", "/data/printers/schemes/"})
        EXPECT_EQ(Text(GetHostSettingsFileName(NString(folder))),
                  "/data/printers/TvrkLocalHostRipSetting.xml")
            << folder;
}

// The templates are texts inside the program that go through the same reader as files do. The
// first loop checks the two ink templates value by value, the second compares the two job
// templates with built-in settings.
TEST(PrintSchemeXMLTest, TemplatesHoldTheirInks)
{
    const struct
    {
        PrintSchemeTemplate which;
        const char* name;
        // Three raw bytes for each ink. Some of them are zero, so they have to be compared by
        // length with memcmp and not as C strings.
        const char* colors[4];
        const char* profile;
    } templates[] = {
        {PrintSchemeTemplate::GenericRGB,
         "Generic RGB Inkset",
         {"\x00\xAE\xEF", "\xEC\x00\x8C", "\xFF\xF2\x00", "\x23\x1F\x20"},
         "@sRGB"},
        {PrintSchemeTemplate::GenericCMYK,
         "Generic CMYK Inkset",
         {"\x00\xA6\xEB", "\xE5\x00\x83", "\xFF\xED\x00", "\x1B\x1C\x20"},
         "@EuroscaleCoated"},
    };
    // Short and long names by position; an ink's Id and channel position are both equal to its
    // index here.
    const char* names[4][2] = {{"C", "Cyan"}, {"M", "Magenta"}, {"Y", "Yellow"}, {"K", "Black"}};
    for (const auto& t : templates) {
        const char* text = GetPrintSchemeTemplate(t.which);
        // The declaration is matched to the letter, including its single quotes and the tab after
        // it.
        EXPECT_EQ(std::string(text).rfind("<?xml version='1.0' encoding='utf-8'?>\t", 0), 0u);
        CRipSettings settings(NString(""), nullptr);
        // No scheme file is given, so a template cannot name files that lie beside it. Its profile
        // is a name starting with '@', which comes back unchanged.
        ASSERT_EQ(ReadPrintScheme(settings, Parse(text), nullptr), 0) << t.name;
        EXPECT_EQ(Name(settings), t.name);
        NString value;
        settings.GetProfileFile(value);
        EXPECT_EQ(Text(value), t.profile);
        settings.GetBaseConfig(value);
        EXPECT_EQ(Text(value), "HUE_PARAM_CMYK");
        settings.GetExtraParams(value);
        EXPECT_EQ(Text(value), "MAXINK=300;");
        InkTable table;
        settings.GetInkSet(table);
        ASSERT_EQ(table.count, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(table.ids[i], i);
            EXPECT_EQ(table.positions[i], i);
            EXPECT_STREQ(table.shortNames[i], names[i][0]);
            EXPECT_STREQ(table.longNames[i], names[i][1]);
            // Only the three bytes given above are compared; the fourth byte of the table's colour
            // is not looked at.
            EXPECT_EQ(std::memcmp(table.colors[i], t.colors[i], 3), 0) << t.name << " ink " << i;
        }
        EXPECT_FALSE(settings.GetOption(CRipSettings::kRunEngine));
        EXPECT_FALSE(settings.GetOption(CRipSettings::kCopySource));
        EXPECT_FALSE(settings.GetOption(CRipSettings::kCopyProfile));
        // The record form reads the same document.
        const auto record = MakeTemplateScheme(t.which);
        EXPECT_TRUE(record->HasRecord());
        EXPECT_EQ(record->GetInkCount(), 4);
    }
    // These two templates have a counterpart that the CRipSettings constructor builds from a kind
    // number, without any XML.
    const struct
    {
        PrintSchemeTemplate which;
        const char* name;
        int kind;
    } jobs[] = {{PrintSchemeTemplate::LocalSettings, "Local settings", CRipSettings::kKindLocal},
                {PrintSchemeTemplate::PresviaSettings, "Presvia settings", CRipSettings::kKindPresvia}};
    for (const auto& j : jobs) {
        CRipSettings read(NString(""), nullptr);
        ASSERT_EQ(ReadPrintScheme(read, Parse(GetPrintSchemeTemplate(j.which)), nullptr), 0);
        EXPECT_EQ(Name(read), j.name);
        const CRipSettings built(j.kind, nullptr);
        // Ties the template text to the constructor's values: whoever changes one has to change
        // the other. IsEqual skips the timeout and create flag of working paths, so a difference
        // there would not be noticed.
        EXPECT_TRUE(read.IsEqual(built)) << j.name;
    }
}
