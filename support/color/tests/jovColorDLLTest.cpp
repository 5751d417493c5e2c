// The exported colour functions through their C interface: the text rules and the
// size query, the delete rule, the error handler, ink schemes and their list,
// colorations, filters and profile resolution.
#include "support/color/jovColorDLL.h"

#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Defined in the plain C test source, so it needs C linkage to be found by the linker. It answers
// 1 when the rectangle looks right from C.
extern "C" int jovColorHeaderIsC(void);

namespace {

namespace fs = std::filesystem;

// Keeps the text of each reported exception in order, so a test can check how many there were and
// what they said. A test that installs one must put the default handler back before the object
// goes out of scope, or the library would be left with a dangling pointer.
class RecordingHandler : public NErrorHandler
{
public:
    void OnException() override { messages.push_back("unknown"); }
    void OnException(const NException& e) override { messages.push_back(e.GetDisplayText()); }
    void OnException(const std::exception& e) override { messages.push_back(e.what()); }
    std::vector<std::string> messages;
};

// A folder of its own for each test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp writes the chosen letters over the six X characters, so it needs a string it can
        // change, and the path is taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "jovcolordll-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        m_path = pattern;
    }
    ~TempFolder()
    {
        // The form with an error code does not throw for a file that cannot be removed; an
        // exception leaving a destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // Creates the folders on the way, so "a/b/c/deep.xml" needs no preparation. The stream is a
    // temporary and closes at the end of its statement, which means the file is complete when the
    // path is returned.
    fs::path Write(const std::string& relative, const std::string& text) const
    {
        const fs::path file = m_path / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Puts the texts into the XML as they are, without escaping, so callers must pass text that is
// valid inside an attribute.
std::string Scheme(const std::string& name, const std::string& inks, const std::string& space = "4")
{
    return "<?xml version=\"1.0\"?>\n<PrintScheme Name=\"" + name + "\" Space=\"" + space + "\"><InkSet>" +
           inks + "</InkSet></PrintScheme>\n";
}

std::string Ink(const std::string& attributes)
{
    return "<Ink " + attributes + "/>";
}

// Builds inks with ids 1 to 6 and positions 0 to 5. The count matters to the filter tests, where a
// scheme of six inks must give six channels.
std::string SixInks()
{
    std::string inks;
    const char* names[] = {"C", "M", "Y", "K", "O", "G"};
    for (int i = 0; i < 6; ++i)
        inks += Ink("ID=\"" + std::to_string(i + 1) + "\" ShortName=\"" + names[i] + "\" LongName=\"Ink " +
                    names[i] + "\" RGB=\"10,20,30\" ChromuxPosition=\"" + std::to_string(i) + "\"");
    return inks;
}

// Returns null when the text is no scheme. Otherwise the caller owns the handle and has to delete
// it.
NInkScheme* SchemeFromText(const std::string& text)
{
    return jovColor_LoadInkSchemeFromStream(text.data(), static_cast<unsigned>(text.size()), 0);
}

// Answers the long name of the first ink, so tests that compare schemes give each one a different
// first ink. An empty string means the record could not be read.
std::string SchemeName(NInkScheme* scheme)
{
    // The name is read back through the scheme's record: the ink table has none.
    InkSchemeInfo info;
    return jovColor_GetInkSchemeInformation(scheme, 13, &info, sizeof info) == 0
               ? std::string(info.longName[0])
               : std::string();
}

NColoration* ColorationFrom(const std::string& xml)
{
    NColoration* coloration = jovColor_CreateColoration("c", 0);
    // An EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The caller still gets the handle and deletes it.
    EXPECT_EQ(jovColor_SetColorationXMLObject(coloration, "Coloration", xml.data(),
                                              static_cast<unsigned>(xml.size())),
              0);
    return coloration;
}

// Three items on channels 0, 1 and -2, the middle one disabled. Selector 0 answers 3 for it and
// selector 15 answers 2.
const char* kThreeItems = "<Coloration Name=\"Blue\"><InkSettings Name=\"Six\"/>"
                          "<ColorationItem ChannelNo=\"0\" Method=\"Multiply\"/>"
                          "<ColorationItem ChannelNo=\"1\" Method=\"Disable\"/>"
                          "<ColorationItem ChannelNo=\"-2\" Method=\"Multiply\"/></Coloration>";

int IntInfo(NColoration* coloration, int selector)
{
    // An unlikely start value, so a call that reports success without writing anything does not
    // pass for a real answer.
    int value = -12345;
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, selector, &value, 4), 0) << selector;
    return value;
}

} // namespace

TEST(ColorFrameTest, HeaderCompilesAsCAndInitKeepsThePosition)
{
    EXPECT_EQ(jovColorHeaderIsC(), 1);
    jovColor_ImageRect rect;
    // The pattern makes each field differ from zero beforehand, so a zero seen later was written
    // by the init call. The position is set after the fill, because the init call has to leave
    // those two fields alone.
    std::memset(&rect, 0x5A, sizeof rect);
    rect.left = 3;
    rect.top = 4;
    EXPECT_EQ(jovColor_InitImageRect(&rect), 0);
    // Kind is the one field checked here that gets a value other than zero.
    EXPECT_EQ(rect.kind, 2);
    EXPECT_EQ(rect.left, 3);
    EXPECT_EQ(rect.top, 4);
    EXPECT_EQ(rect.width, 0);
    EXPECT_EQ(rect.bitsPerSample, 0);
    EXPECT_EQ(rect.bytesPerSample, 0);
    EXPECT_EQ(rect.space, 0);
    EXPECT_EQ(rect.data, nullptr);
    EXPECT_EQ(rect.profile, nullptr);
    EXPECT_EQ(jovColor_InitImageRect(nullptr), -5);
}

TEST(ColorFrameTest, SizeQueryAnswersNullExactAndOneShort)
{
    NColoration* coloration = jovColor_CreateColoration("c", 0);
    const std::string value = "twelve bytes";
    ASSERT_EQ(jovColor_SetColorationIData(coloration, "k", value.data(), static_cast<unsigned>(value.size())),
              0);
    // The usual pair of calls: the first has no buffer and learns the size, the second passes a
    // buffer of that size. The size includes the terminator, so twelve bytes of text answer 13.
    unsigned size = 0;
    EXPECT_EQ(jovColor_GetColorationIData(coloration, "k", nullptr, &size), 0);
    EXPECT_EQ(size, value.size() + 1);

    // Four bytes more than needed, all 'x', so that a write past the stated size shows.
    std::vector<char> buffer(size + 4, 'x');
    // One byte short gives -4 and leaves both the buffer and the size as they were. There is no
    // partial copy, and the needed size is not reported on this path.
    unsigned shortSize = size - 1;
    EXPECT_EQ(jovColor_GetColorationIData(coloration, "k", buffer.data(), &shortSize), -4);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(shortSize, size - 1);

    unsigned exact = size;
    EXPECT_EQ(jovColor_GetColorationIData(coloration, "k", buffer.data(), &exact), 0);
    EXPECT_EQ(std::string(buffer.data()), value);
    EXPECT_EQ(exact, size);
    // The byte right after the terminator keeps its 'x', so exactly 13 bytes were written.
    EXPECT_EQ(buffer[size], 'x');

    // Without a size the call cannot know the room in the buffer, so it is refused with -5, the
    // same code as for a null coloration.
    EXPECT_EQ(jovColor_GetColorationIData(coloration, "k", buffer.data(), nullptr), -5);
    EXPECT_EQ(jovColor_GetColorationIData(nullptr, "k", buffer.data(), &exact), -5);
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorFrameTest, TextsAreReadByTheirMarkAndReturnedInTheCodePage)
{
    struct Case
    {
        const char* what;
        std::string in;
        std::string out;
    };
    // The mark at the start decides how the bytes are read, and without one they count as UTF-8.
    // The UTF-16 text holds zero bytes, so its length of 10 is given: 2 for the mark and 4
    // characters of 2. In the last case each bad byte turns into one '?', and the 'z' after the
    // broken lead byte survives.
    const Case cases[] = {
        {"no mark", "Gr\xC3\xBCn", "Gr\xC3\xBCn"},
        {"UTF-8 mark", "\xEF\xBB\xBFGr\xC3\xBCn", "Gr\xC3\xBCn"},
        {"UTF-16LE mark", std::string("\xFF\xFEG\0r\0\xFC\0n\0", 10), "Gr\xC3\xBCn"},
        {"bytes that are no UTF-8", "a\xFF\xC3z", "a??z"},
    };
    for (const Case& c : cases) {
        NColoration* coloration = jovColor_CreateColoration("c", 0);
        ASSERT_EQ(
            jovColor_SetColorationIData(coloration, "k", c.in.data(), static_cast<unsigned>(c.in.size())), 0);
        char buffer[64] = {};
        unsigned size = sizeof buffer;
        // The size passed in is the room of 64 bytes and is replaced by the size used, which is
        // compared below.
        EXPECT_EQ(jovColor_GetColorationIData(coloration, "k", buffer, &size), 0) << c.what;
        EXPECT_EQ(std::string(buffer), c.out) << c.what;
        // Nothing past the text's own bytes is read: the value is exactly the text.
        EXPECT_EQ(size, c.out.size() + 1) << c.what;
        jovColor_DeleteColoration(&coloration);
    }
    // Names given with the UTF-16LE mark are found as the same UTF-8 name.
    NColoration* coloration = jovColor_CreateColoration("c", 0);
    ASSERT_EQ(jovColor_SetColorationIData(coloration, "Gr\xC3\xBCn", "v", 1), 0);
    // A name comes without a length, so its end must be a zero of two bytes: the last zero written
    // out here and the one the compiler adds to the literal.
    const char wide[] = "\xFF\xFEG\0r\0\xFC\0n\0\0";
    char buffer[8] = {};
    unsigned size = sizeof buffer;
    EXPECT_EQ(jovColor_GetColorationIData(coloration, wide, buffer, &size), 0);
    EXPECT_STREQ(buffer, "v");
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorFrameTest, DeleteLeavesNullAndNullsAValidHandle)
{
    // A null handle and a null pointer to the handle are both accepted, so cleanup code need not
    // test for them.
    NColoration* coloration = nullptr;
    jovColor_DeleteColoration(&coloration);
    EXPECT_EQ(coloration, nullptr);
    jovColor_DeleteColoration(nullptr);
    coloration = jovColor_CreateColoration("c", 0);
    ASSERT_NE(coloration, nullptr);
    // The call takes the address of the handle so it can set it to null; a second delete through
    // the same variable then does nothing.
    jovColor_DeleteColoration(&coloration);
    EXPECT_EQ(coloration, nullptr);
    NInkScheme* scheme = SchemeFromText(Scheme("S", ""));
    ASSERT_NE(scheme, nullptr);
    jovColor_DeleteInkScheme(&scheme);
    EXPECT_EQ(scheme, nullptr);
    NColorationFilter* filter = jovColor_CreateFilter();
    jovColor_DeleteFilter(&filter);
    EXPECT_EQ(filter, nullptr);
}

TEST(ColorFrameTest, ErrorHandlerSlotRefusesNullAndReceivesProfileFailures)
{
    RecordingHandler handler;
    jovColor_SetErrorHandler(&handler);
    // Null is refused, so the recording handler stays installed. The three messages counted below
    // depend on that.
    jovColor_SetErrorHandler(nullptr);
    EXPECT_EQ(jovColor_ResolveProfile("", "", nullptr, 0, 0), nullptr);
    // With a null path the name alone is looked for, and the message then quotes the name instead
    // of the path.
    EXPECT_EQ(jovColor_ResolveProfile(nullptr, "no such profile name", nullptr, 0, 0), nullptr);
    EXPECT_EQ(jovColor_ResolveProfile("/nowhere/missing.icc", "", nullptr, 0, 0), nullptr);
    // The default goes back before the first ASSERT, which could leave the function while the slot
    // still points at the local handler.
    jovColor_SetErrorHandler(NErrorHandler::GetDefault());
    ASSERT_EQ(handler.messages.size(), 3u);
    EXPECT_NE(handler.messages[0].find("Profile '' not found"), std::string::npos) << handler.messages[0];
    EXPECT_NE(handler.messages[1].find("Profile 'no such profile name' not found"), std::string::npos);
    EXPECT_NE(handler.messages[2].find("Profile '/nowhere/missing.icc' not found"), std::string::npos);
}

namespace {

// These are globals because the callbacks below are lambdas without captures, which convert to
// plain function pointers and cannot carry state.
std::string g_answerPath;
int g_calls = 0;

// Fills in the path and returns the answer: 1 offers it, 0 declines. The path is given in both
// cases, to show that the answer decides and not the path.
int Answer(int result, char** newPath)
{
    ++g_calls;
    *newPath = static_cast<char*>(std::malloc(g_answerPath.size() + 1));
    // The copy includes the terminator. The memory comes from malloc because the library takes it
    // over and frees it.
    std::memcpy(*newPath, g_answerPath.c_str(), g_answerPath.size() + 1);
    return result;
}

} // namespace

TEST(ColorProfileTest, ResolveAsksTheCallbackAndFreesItsPath)
{
    TempFolder folder;
    const fs::path file = folder.Path() / "found.icc";
    cmmtest::WriteFile(file.string(), cmmtest::ProfileBytes("srgb", "Found RGB"));
    // A file that opens needs no question.
    g_calls = 0;
    jovCMMProfile direct = jovColor_ResolveProfile(
        file.c_str(), "", [](const char*, const char*, char** p, uint64_t) { return Answer(1, p); }, 0, 0);
    // The counter is still 0 after this, so the callback was not asked about a path that opens.
    EXPECT_NE(direct, nullptr);
    EXPECT_EQ(g_calls, 0);
    jovCMM_CloseProfile(&direct);

    // A missing file: the callback's path is tried and freed (the leak checker
    // watches the malloc'ed answer either way).
    g_answerPath = file.string();
    jovCMMProfile asked = jovColor_ResolveProfile(
        "/nowhere/x.icc", "",
        [](const char*, const char*, char** p, uint64_t user) {
            // The user value must arrive unchanged; callers use it to reach their own data, as the
            // substitution tests do with a pointer.
            EXPECT_EQ(user, 77u);
            return Answer(1, p);
        },
        77, 0);
    EXPECT_NE(asked, nullptr);
    EXPECT_EQ(g_calls, 1);
    jovCMM_CloseProfile(&asked);

    RecordingHandler handler;
    jovColor_SetErrorHandler(&handler);
    // The answer still names a profile that opens, but 0 declines it, so the result is null and
    // the handler hears about one failure.
    jovCMMProfile declined = jovColor_ResolveProfile(
        "/nowhere/x.icc", "", [](const char*, const char*, char** p, uint64_t) { return Answer(0, p); }, 0,
        0);
    jovColor_SetErrorHandler(NErrorHandler::GetDefault());
    EXPECT_EQ(declined, nullptr);
    // The counter was not reset since the previous call, so 2 means one more question.
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(handler.messages.size(), 1u);
}

TEST(ColorInkSchemeTest, FolderLoadsXmlFilesAtAnyDepthOnceAndSkipsTheRest)
{
    TempFolder folder;
    // The extension counts in any letter case. The text file holds a valid scheme and is still
    // left out because of its extension, while the two XML files after it are left out because of
    // their content.
    folder.Write("upper.XML", Scheme("Upper", SixInks()));
    folder.Write("a/b/c/deep.xml", Scheme("Deep", SixInks()));
    folder.Write("notes.txt", Scheme("Text", SixInks()));
    folder.Write("other.xml", "<Palette Name=\"Other\"/>");
    folder.Write("broken.xml", "<PrintScheme");
    folder.Write("first/dup.xml", Scheme("TWIN", Ink("ID=\"1\" LongName=\"first\" RGB=\"1,2,3\"")));
    // A link back to the top must not make the walk loop.
    fs::create_directory_symlink(folder.Path(), folder.Path() / "a" / "loop");

    // The second round loads the same folder again and must give the same answers.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(jovColor_LoadInkSchemeFolder(folder.Path().c_str(), 0), 0);
        // Schemes are found in any letter case. Each call hands out a copy that the caller has to
        // delete.
        for (const char* name : {"upper", "DEEP", "twin"}) {
            NInkScheme* scheme = jovColor_GetInkSchemeByName(name);
            EXPECT_NE(scheme, nullptr) << name;
            jovColor_DeleteInkScheme(&scheme);
        }
        for (const char* name : {"Text", "Other", ""}) {
            NInkScheme* scheme = jovColor_GetInkSchemeByName(name);
            EXPECT_EQ(scheme, nullptr) << name;
            // Normally null here, which the delete call accepts; if a scheme was found after all,
            // it is still freed.
            jovColor_DeleteInkScheme(&scheme);
        }
    }
    EXPECT_EQ(jovColor_LoadInkSchemeFolder(nullptr, 0), -109);
    EXPECT_EQ(jovColor_LoadInkSchemeFolder((folder.Path() / "missing").c_str(), 0), -1);
    // The scheme was there after both rounds, so the failed loads above have emptied the list. An
    // empty path, in the next line, counts as success.
    EXPECT_EQ(jovColor_GetInkSchemeByName("upper"), nullptr);
    EXPECT_EQ(jovColor_LoadInkSchemeFolder("", 0), 0);
}

TEST(ColorInkSchemeTest, FirstLoadedWinsAndCopiesOutliveTheList)
{
    TempFolder folder;
    // The two names differ in letter case alone and count as the same scheme, so the long name of
    // the ink tells which file won.
    folder.Write("one/a.xml", Scheme("Twin", Ink("ID=\"1\" LongName=\"first\" RGB=\"1,2,3\"")));
    folder.Write("two/b.xml", Scheme("twin", Ink("ID=\"1\" LongName=\"second\" RGB=\"1,2,3\"")));
    ASSERT_EQ(jovColor_LoadInkSchemeFolder(folder.Path().c_str(), 0), 0);
    // Which of the two came first is the file system's listing order.
    std::vector<std::string> order;
    // Lists the folder the way a directory walk meets it, so the test can work out the expected
    // winner instead of assuming an order.
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        order.push_back(entry.path().filename().string());
    NInkScheme* scheme = jovColor_GetInkSchemeByName("TWIN");
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(SchemeName(scheme), order.front() == "one" ? "first" : "second");
    // This load fails and clears the list. The handle taken before must still answer afterwards,
    // which shows that it does not point into the list.
    ASSERT_EQ(jovColor_LoadInkSchemeFolder((folder.Path() / "none").c_str(), 0), -1);
    EXPECT_EQ(SchemeName(scheme), order.front() == "one" ? "first" : "second");
    jovColor_DeleteInkScheme(&scheme);
}

TEST(ColorInkSchemeTest, InformationRecordLayout)
{
    // The first ink is plain. The second has an id that is no number, a short name that is too
    // long, five colour parts and no position, so each rule for odd input shows in its fields
    // below.
    const std::string inks =
        Ink("ID=\"7\" ShortName=\"Cy\" LongName=\"Cyan\" RGB=\"0,128,255\" ChromuxPosition=\"3\"") +
        Ink("ID=\"x\" ShortName=\"Magenta\" LongName=\"M\" RGB=\"1,2,3,4,5\"");
    NInkScheme* scheme = SchemeFromText(Scheme("S", inks, "11"));
    ASSERT_NE(scheme, nullptr);
    InkSchemeInfo info;
    // Filled with a pattern, so zeros and defaults found later were written by the call.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(jovColor_GetInkSchemeInformation(scheme, 13, &info, sizeof info), 0);
    EXPECT_EQ(info.inkCount, 2);
    EXPECT_EQ(info.space, 11);
    EXPECT_EQ(info.id[0], 7);
    // An id that is no number becomes 0.
    EXPECT_EQ(info.id[1], 0);
    EXPECT_STREQ(info.shortName[0], "Cy");
    // Short names keep three bytes and a terminator, so "Magenta" becomes "Mag".
    EXPECT_STREQ(info.shortName[1], "Mag");
    EXPECT_STREQ(info.longName[0], "Cyan");
    EXPECT_EQ(info.rgb[0][0], 0);
    EXPECT_EQ(info.rgb[0][1], 128);
    EXPECT_EQ(info.rgb[0][2], 255);
    // There is room for four colour parts per ink; the fourth is kept and the fifth has no place.
    EXPECT_EQ(info.rgb[1][3], 4);
    EXPECT_EQ(info.chromuxPosition[0], 3);
    // An ink without a position gets 255, which keeps it apart from position 0.
    EXPECT_EQ(info.chromuxPosition[1], 255);
    // Reads the record by byte offset, as callers built against the C header do. Colours start at
    // 2212 and take 32 inks of 4 bytes, 128 in all, which puts the positions at 2340; their 32
    // bytes end the record at 2372.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[2212 + 1], 128);
    EXPECT_EQ(bytes[2340], 3);

    // Wrong selector or size: -1 and nothing written.
    InkSchemeInfo untouched;
    std::memset(&untouched, 0xEE, sizeof untouched);
    EXPECT_EQ(jovColor_GetInkSchemeInformation(scheme, 12, &untouched, sizeof untouched), -1);
    // The size must match the record exactly; even one byte less is refused. The pattern still in
    // the count shows that nothing was written.
    EXPECT_EQ(jovColor_GetInkSchemeInformation(scheme, 13, &untouched, sizeof untouched - 1), -1);
    EXPECT_EQ(untouched.inkCount, static_cast<int16_t>(0xEEEE));
    EXPECT_EQ(jovColor_GetInkSchemeInformation(nullptr, 13, &untouched, sizeof untouched), -5);
    jovColor_DeleteInkScheme(&scheme);
}

TEST(ColorInkSchemeTest, RecordRefusesBadColoursAndCutsLongNamesAtACharacter)
{
    struct Case
    {
        const char* what;
        std::string inks;
        int status;
        int16_t filled;
    };
    // Filling stops at the first ink whose colour cannot be read, and the count then says how many
    // inks before it are filled. Too many inks are no error: of forty, the first 32 are kept and
    // the status is 0.
    const Case cases[] = {
        {"a part that is no number", Ink("RGB=\"1,2,3\"") + Ink("RGB=\"1,x,3\""), -1, 1},
        {"no RGB value", Ink("RGB=\"1,2,3\"") + Ink("LongName=\"n\""), -1, 1},
        {"forty inks",
         [] {
             std::string all;
             for (int i = 0; i < 40; ++i)
                 all += Ink("RGB=\"1,2,3\"");
             return all;
         }(),
         0, 32},
    };
    for (const Case& c : cases) {
        NInkScheme* scheme = SchemeFromText(Scheme("S", c.inks));
        ASSERT_NE(scheme, nullptr) << c.what;
        InkSchemeInfo info;
        EXPECT_EQ(jovColor_GetInkSchemeInformation(scheme, 13, &info, sizeof info), c.status) << c.what;
        // The count is checked for failed calls too, so the call has to set it even when it
        // answers -1.
        EXPECT_EQ(info.inkCount, c.filled) << c.what;
        jovColor_DeleteInkScheme(&scheme);
    }
    // 62 ASCII bytes and a two-byte character: the character does not fit in 63.
    const std::string longName = std::string(62, 'a') + "\xC3\xBC";
    NInkScheme* scheme = SchemeFromText(
        Scheme("S", Ink("ShortName=\"\xC3\xBC\xC3\xBC\" LongName=\"" + longName + "\" RGB=\"1,2,3\"")));
    InkSchemeInfo info;
    ASSERT_EQ(jovColor_GetInkSchemeInformation(scheme, 13, &info, sizeof info), 0);
    EXPECT_EQ(std::string(info.longName[0]), std::string(62, 'a'));
    EXPECT_EQ(std::string(info.shortName[0]), "\xC3\xBC");
    jovColor_DeleteInkScheme(&scheme);
    // Text that is no XML and a null pointer both give a null handle instead of an error code.
    EXPECT_EQ(SchemeFromText("not xml"), nullptr);
    EXPECT_EQ(jovColor_LoadInkSchemeFromStream(nullptr, 4, 0), nullptr);
}

TEST(ColorColorationTest, InformationSelectorsAndTheirSizes)
{
    NColoration* coloration = ColorationFrom(kThreeItems);
    EXPECT_EQ(IntInfo(coloration, 0), 3);
    EXPECT_EQ(IntInfo(coloration, 15), 2);
    int value = 0;
    char eight[8];
    // The size must fit the selector exactly, so 8 bytes are refused for an answer of 4, although
    // they would hold it.
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 0, &value, 8), -1);
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 6, eight, 4), -1);
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 7, eight, 8), -1);
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 2, &value, 4), -1);
    EXPECT_EQ(jovColor_GetColorationInformation(nullptr, 0, &value, 4), -5);

    // Room for "Blue" and its terminator. One byte less answers -4, the code for a buffer that is
    // too small, not -1 as for a wrong size.
    char name[5];
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 4, name, 4), -4);
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 4, name, 5), 0);
    EXPECT_STREQ(name, "Blue");
    // There is no size query here: without a buffer the call fails, unlike the calls that take a
    // pointer to the size.
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 4, nullptr, 5), -1);
    char scheme[256];
    // Selector 12 insists on 256 bytes whatever the length of the name, so 255 is refused even for
    // "Six".
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 12, scheme, 255), -1);
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 12, scheme, 256), 0);
    EXPECT_STREQ(scheme, "Six");
    jovColor_DeleteColoration(&coloration);

    // An ink setting's name that does not fit answers -4 instead of running over.
    const std::string longName(300, 'n');
    coloration = ColorationFrom("<Coloration><InkSettings Name=\"" + longName + "\"/></Coloration>");
    // One byte more than the call is told about, so the last 'x' shows whether anything ran past
    // the 256.
    std::vector<char> room(257, 'x');
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 12, room.data(), 256), -4);
    EXPECT_EQ(room[256], 'x');
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorColorationTest, ProfileSelectorsReadTheColorationsProfile)
{
    TempFolder folder;
    const fs::path file = folder.Path() / "rgb.icc";
    cmmtest::WriteFile(file.string(), cmmtest::ProfileBytes("srgb", "Coloration RGB"));
    jovCMMProfile profile = jovCMM_LoadProfileFromFile(file.c_str());
    ASSERT_NE(profile, nullptr);
    NColoration* coloration = jovColor_CreateColoration("c", 0);
    char description[256] = {};
    // Gives the coloration its profile, which the selectors and the XML key below then report on.
    ASSERT_EQ(jovColor_ColorationColorProfile(coloration, profile, 0), 0);
    EXPECT_EQ(IntInfo(coloration, 1), 1);
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 17, description, sizeof description), 0);
    EXPECT_NE(description[0], '\0');
    unsigned size = 0;
    // The key is accepted in any letter case, so the size learned with one spelling is valid for
    // the second call with the other.
    ASSERT_EQ(jovColor_GetColorationXMLObject(coloration, nullptr, "profileinfo", nullptr, &size), 0);
    std::string xml(size, '\0');
    ASSERT_EQ(jovColor_GetColorationXMLObject(coloration, nullptr, "PROFILEINFO", xml.data(), &size), 0);
    EXPECT_NE(xml.find("<?xml version=\"1.0\"?>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("ProfileInfo"), std::string::npos) << xml;
    EXPECT_EQ(jovColor_SetMonitorProfile(coloration, profile), 0);
    // A null coloration is accepted here with 0, while the next call answers -1 for it; callers
    // cannot expect one code for this throughout the interface.
    EXPECT_EQ(jovColor_SetMonitorProfile(nullptr, profile), 0);
    EXPECT_EQ(jovColor_ColorationColorProfile(nullptr, profile, 0), -1);
    jovColor_DeleteColoration(&coloration);
    // The caller closes its own profile handle, even after the coloration that was given it has
    // been deleted.
    jovCMM_CloseProfile(&profile);
}

TEST(ColorColorationTest, XMLObjectsByKey)
{
    NColoration* coloration = ColorationFrom(kThreeItems);
    // A key the library does not know by itself: the element is stored under it and must come back
    // by the same key.
    const std::string child = "<Extra Value=\"1\"/>";
    EXPECT_EQ(jovColor_SetColorationXMLObject(coloration, "Extra", child.data(),
                                              static_cast<unsigned>(child.size())),
              0);
    struct Case
    {
        const char* key;
        int status;
        const char* contains;
    };
    const Case cases[] = {
        {"coloration", 0, "Blue"},
        {"InkSettings", 0, "Six"},
        {"Extra", 0, "Value=\"1\""},
        {"Missing", -1, ""},
    };
    for (const Case& c : cases) {
        unsigned size = 0;
        ASSERT_EQ(jovColor_GetColorationXMLObject(coloration, nullptr, c.key, nullptr, &size), c.status)
            << c.key;
        // A missing key leaves no size to work with, so the second call is skipped.
        if (c.status != 0)
            continue;
        std::string text(size, '\0');
        ASSERT_EQ(jovColor_GetColorationXMLObject(coloration, nullptr, c.key, text.data(), &size), 0);
        EXPECT_NE(text.find(c.contains), std::string::npos) << c.key << text;
    }
    // The length given covers the whole broken text, so it is the parser that refuses it, and the
    // status is -1.
    EXPECT_EQ(jovColor_SetColorationXMLObject(coloration, "InkSettings", "<broken", 7), -1);
    EXPECT_EQ(jovColor_SetColorationXMLObject(nullptr, "InkSettings", "<a/>", 4), -1);
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorColorationTest, IDataFallsBackToTheUserPrefix)
{
    NColoration* coloration = ColorationFrom("<Coloration><IData>[__USR_CLR_Note|19|prefixed][Both|19|plain]"
                                             "[__USR_CLR_Both|19|prefixed]</IData></Coloration>");
    struct Case
    {
        const char* name;
        int status;
        const char* value;
    };
    // "Note" exists with the prefix alone and is found through it. "Both" exists in both forms and
    // the plain one wins. "None" has neither and fails.
    const Case cases[] = {{"Note", 0, "prefixed"}, {"Both", 0, "plain"}, {"None", -1, ""}};
    for (const Case& c : cases) {
        // Zeroed, so the comparison with an empty string holds for the name that is not found.
        char buffer[32] = {};
        unsigned size = sizeof buffer;
        EXPECT_EQ(jovColor_GetColorationIData(coloration, c.name, buffer, &size), c.status) << c.name;
        EXPECT_STREQ(buffer, c.value) << c.name;
    }
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorColorationTest, ItemsAreCopiedOutAndAppendedAsCopies)
{
    NColoration* coloration = ColorationFrom(kThreeItems);
    // This call returns a copy that the caller deletes, while the Addr call gives the address of
    // the item inside the coloration, which must not be deleted.
    NColorationItem* item = jovColor_GetColorationItem(coloration, 0);
    ASSERT_NE(item, nullptr);
    // The items are numbered from 0, so 3 is the first index past the end, and both calls answer
    // it with null.
    EXPECT_EQ(jovColor_GetColorationItem(coloration, 3), nullptr);
    EXPECT_EQ(jovColor_GetColorationItemAddr(coloration, 3), nullptr);
    EXPECT_EQ(jovColor_GetColorationItemAddr(nullptr, 0), nullptr);
    EXPECT_EQ(jovColor_ChecksumColorationItem(item),
              jovColor_ChecksumColorationItem(jovColor_GetColorationItemAddr(coloration, 0)));

    // The same item is appended twice and deleted afterwards. That works because the coloration
    // stores copies and leaves the caller's item alone.
    EXPECT_EQ(jovColor_AppendColorationItem(coloration, &item), 0);
    EXPECT_EQ(jovColor_AppendColorationItem(coloration, &item), 0);
    jovColor_DeleteColorationItem(&item);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(IntInfo(coloration, 0), 5);
    unsigned size = 0;
    ASSERT_EQ(jovColor_GetColorationXMLObject(coloration, nullptr, "Coloration", nullptr, &size), 0);
    std::string text(size, '\0');
    ASSERT_EQ(jovColor_GetColorationXMLObject(coloration, nullptr, "Coloration", text.data(), &size), 0);
    // The copies get new ids that follow the existing ones: three items were there, so the new
    // ones are 3 and 4.
    EXPECT_NE(text.find("ID=\"3\""), std::string::npos) << text;
    EXPECT_NE(text.find("ID=\"4\""), std::string::npos) << text;
    // The delete above set the handle to null, so this checks a null item, and the next line a
    // null coloration as well.
    EXPECT_EQ(jovColor_AppendColorationItem(coloration, &item), -5);
    EXPECT_EQ(jovColor_AppendColorationItem(nullptr, &item), -5);
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorColorationTest, ChecksumFollowsTheContent)
{
    // Two colorations read from the same text must have the same checksum, so it cannot depend on
    // addresses or on the order of creation.
    NColoration* a = ColorationFrom(kThreeItems);
    NColoration* b = ColorationFrom(kThreeItems);
    NColoration* c = ColorationFrom("<Coloration Name=\"Red\"/>");
    EXPECT_NE(jovColor_ChecksumColoration(a), 0u);
    EXPECT_EQ(jovColor_ChecksumColoration(a), jovColor_ChecksumColoration(b));
    EXPECT_NE(jovColor_ChecksumColoration(a), jovColor_ChecksumColoration(c));
    // 0 stands for no coloration, which is why the first check wants a real one to differ from 0.
    EXPECT_EQ(jovColor_ChecksumColoration(nullptr), 0u);
    jovColor_DeleteColoration(&a);
    jovColor_DeleteColoration(&b);
    jovColor_DeleteColoration(&c);
}

TEST(ColorDLLFilterTest, PrepareByOutputTypeAndPhases)
{
    NColoration* coloration = ColorationFrom(kThreeItems);
    NInkScheme* six = SchemeFromText(Scheme("Six", SixInks()));
    NColorationFilter* filter = jovColor_CreateFilter();
    ASSERT_NE(filter, nullptr);
    struct Case
    {
        int outputType;
        unsigned short bits;
        NInkScheme* scheme;
        int status;
        int channels;
    };
    // Types 4, 1 and 12 have fixed channel counts of 4, 3 and 7. Type 9 takes its count from the
    // ink scheme, 6 here, and answers -200 without one.
    const Case cases[] = {
        {4, 8, nullptr, 0, 4},     {1, 16, nullptr, 0, 3}, {12, 8, nullptr, 0, 7},
        {9, 8, nullptr, -200, -1}, {9, 16, six, 0, 6},
    };
    // One filter is prepared again for each case, also after the one that fails, so nothing from
    // an earlier case may show in the answers.
    for (const Case& c : cases) {
        // Phase 2 is the colour engine's: with a colour output type it never runs.
        EXPECT_EQ(jovColor_PrepareFilter(filter, coloration, c.scheme, c.outputType, c.bits, 0,
                                         2 * (c.outputType != 9)),
                  c.status)
            << c.outputType;
        if (c.status != 0)
            continue;
        int value = 0;
        EXPECT_EQ(jovColor_GetFilterInformation(filter, 1, &value, 4), 0);
        EXPECT_EQ(value, c.outputType);
        EXPECT_EQ(jovColor_GetFilterInformation(filter, 2, &value, 4), 0);
        EXPECT_EQ(value, c.channels);
        EXPECT_EQ(jovColor_GetFilterInformation(filter, 3, &value, 4), 0);
        EXPECT_EQ(value, c.bits);
        // The size must be exactly 4, and selector 4 is unknown to this call; both answer -1.
        EXPECT_EQ(jovColor_GetFilterInformation(filter, 3, &value, 8), -1);
        EXPECT_EQ(jovColor_GetFilterInformation(filter, 4, &value, 4), -1);
    }
    EXPECT_EQ(jovColor_PrepareFilter(nullptr, coloration, nullptr, 4, 8, 0, 1), -5);
    EXPECT_EQ(jovColor_PrepareFilter(filter, nullptr, nullptr, 4, 8, 0, 1), -5);
    jovColor_DeleteFilter(&filter);
    jovColor_DeleteInkScheme(&six);
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorDLLFilterTest, ClonesAndChildrenGoInEitherOrder)
{
    NColoration* coloration = ColorationFrom(kThreeItems);
    // Runs once with the parent deleted first and once with it deleted last. Neither the copy nor
    // the child may rely on the parent's handle when it is deleted.
    for (bool childrenFirst : {false, true}) {
        NColorationFilter* parent = jovColor_CreateFilter();
        ASSERT_EQ(jovColor_PrepareFilter(parent, coloration, nullptr, 4, 8, 0, 0), 0);
        NColorationFilter* copy = jovColor_CloneFilter(parent);
        NColorationFilter* child = jovColor_CloneFilterAsChild(parent);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(child, nullptr);
        int channels = 0;
        // The child was never prepared itself and answers with the four channels of its parent.
        EXPECT_EQ(jovColor_GetFilterInformation(child, 2, &channels, 4), 0);
        EXPECT_EQ(channels, 4);
        if (childrenFirst) {
            jovColor_DeleteFilter(&copy);
            jovColor_DeleteFilter(&child);
            jovColor_DeleteFilter(&parent);
        } else {
            jovColor_DeleteFilter(&parent);
            jovColor_DeleteFilter(&child);
            jovColor_DeleteFilter(&copy);
        }
    }
    EXPECT_EQ(jovColor_CloneFilter(nullptr), nullptr);
    EXPECT_EQ(jovColor_CloneFilterAsChild(nullptr), nullptr);
    jovColor_DeleteColoration(&coloration);
}

namespace {

// What a substitution callback saw, and what it does: answer (for the profile call
// and for the stop at answerLevel; every other call keeps), the path it answers the
// profile call with, and the stop it copies into answerLevel.
struct Substitution
{
    // The answers mean: 1 keeps what is there, 0 takes what the callback wrote, and a negative
    // number ends the run and becomes its status.
    int profileAnswer = 1;
    std::string profilePath;
    int stopAnswer = 1;
    unsigned answerLevel = 128;
    // What one call was given, copied at the time, because the pointers belong to the library and
    // its buffers may change afterwards.
    struct Call
    {
        bool hasComponents;
        unsigned level;
        int colorType;
        int profileSize;
        std::string name;
        int nameSize;
        int flags;
        std::vector<float> components;
    };
    std::vector<Call> calls;

    static int Run(float* components, unsigned level, int* colorType, char* profileText, int profileSize,
                   char* colorName, int nameSize, int* flags, uint64_t userValue)
    {
        // The user value carries the address made by User, so the object must live until the
        // substitution call returns.
        auto* self = reinterpret_cast<Substitution*>(static_cast<uintptr_t>(userValue));
        Call call{components != nullptr,      level,    *colorType, profileSize,
                  colorName ? colorName : "", nameSize, *flags,     {}};
        if (components != nullptr)
            call.components.assign(components, components + 3);
        // Recorded before any answer is given, so the call that stops the run is counted too.
        self->calls.push_back(call);
        // Each call adds one, so a later call sees how many came before it, provided the library
        // passes the same word along.
        ++*flags;
        // Null components mark the question about the profile. With the answer 0 the new path goes
        // into the text buffer, cut to the size given.
        if (components == nullptr) {
            if (self->profileAnswer == 0 && !self->profilePath.empty())
                std::snprintf(profileText, static_cast<size_t>(profileSize), "%s", self->profilePath.c_str());
            return self->profileAnswer;
        }
        if (level != self->answerLevel)
            return 1;
        // Entry 0 is the profile call, so entry 1 is the first stop. Its colour is written over
        // the current one, which gives level 128 the colour of level 0.
        if (self->stopAnswer == 0)
            std::copy(self->calls[1].components.begin(), self->calls[1].components.end(), components);
        return self->stopAnswer;
    }
    // Turns the address into the 64-bit user value of the C interface; Run reverses it.
    uint64_t User() { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)); }
};

// One item with stops at levels 0, 128 and 255, so a full run makes four calls. The stops at 0 and
// 128 differ in colour, otherwise copying one over the other would not show.
const char* kRubyRamp =
    "<Coloration Name=\"Sub\"><ColorationItem ChannelNo=\"0\" Method=\"Multiply\">"
    "<Gradient MaxIndex=\"255\" Space=\"RGB\">200,10,10@0;40,50,60@128;255,255,255@255"
    "</Gradient><ColorLibData>[Name|19|Ruby]</ColorLibData></ColorationItem></Coloration>";

// Selector 17 describes the profile in use. For a profile taken from a substituted file the test
// expects the path itself.
std::string ProfileText(NColoration* coloration)
{
    char text[512] = {};
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 17, text, sizeof text), 0);
    return text;
}

} // namespace

TEST(ColorColorationTest, SubstitutionAsksAboutTheProfileThenEveryStop)
{
    TempFolder folder;
    const fs::path file = folder.Path() / "rgb.icc";
    const fs::path other = folder.Path() / "other.icc";
    cmmtest::WriteFile(file.string(), cmmtest::ProfileBytes("srgb", "Substitution RGB"));
    cmmtest::WriteFile(other.string(), cmmtest::ProfileBytes("srgb", "Other RGB"));
    jovCMMProfile profile = jovCMM_LoadProfileFromFile(file.c_str());
    ASSERT_NE(profile, nullptr);
    // The same path with its letters in upper case. The cast to unsigned char is needed because
    // toupper is undefined for negative values, which bytes outside ASCII can have.
    std::string upper = file.string();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case
    {
        const char* what;
        int profileAnswer;
        std::string profilePath;
        int stopAnswer;
        int status;
        size_t calls;             // profile call and stops the callback heard
        bool rampChanged;         // the stop at 128 now holds the colour of level 0
        std::string profileAfter; // empty: the coloration's profile stays
    };
    // Four calls are the profile and three stops. Ending at level 128 leaves three, since the
    // profile and level 0 came before it, and ending at the profile leaves one. A path that
    // differs in letter case alone counts as the same profile, so nothing changes.
    const Case cases[] = {
        {"keep everything", 1, "", 1, 0, 4, false, ""},
        {"take a stop", 1, "", 0, 0, 4, true, ""},
        {"stop at a stop", 1, "", -7, -7, 3, false, ""},
        {"stop at the profile", -3, "", 1, -3, 1, false, ""},
        {"same path in other letters", 0, upper, 1, 0, 4, false, ""},
        {"another profile file", 0, other.string(), 1, 0, 4, false, other.string()},
    };
    for (const Case& c : cases) {
        NColoration* coloration = ColorationFrom(kRubyRamp);
        ASSERT_EQ(jovColor_ColorationColorProfile(coloration, profile, 0), 0);
        // Taken before the run, so a case that should change nothing can be compared with its own
        // starting point.
        const std::string before = ProfileText(coloration);
        const unsigned checksum = jovColor_ChecksumColoration(coloration);
        Substitution s;
        s.profileAnswer = c.profileAnswer;
        s.profilePath = c.profilePath;
        s.stopAnswer = c.stopAnswer;
        EXPECT_EQ(jovColor_ColorationColorSubstitution(coloration, &Substitution::Run, s.User()), c.status)
            << c.what;
        // An ASSERT, because the lines below index into the calls and must not run with fewer than
        // expected.
        ASSERT_EQ(s.calls.size(), c.calls) << c.what;

        // The profile call: no colour, no name, the RGB type and the 512-byte text.
        EXPECT_FALSE(s.calls[0].hasComponents);
        EXPECT_EQ(s.calls[0].level, 0u);
        EXPECT_EQ(s.calls[0].colorType, 8);
        EXPECT_EQ(s.calls[0].profileSize, 512);
        EXPECT_EQ(s.calls[0].nameSize, 0);
        // Stops in level order with the item's library name and one flags word.
        const unsigned levels[] = {0, 128, 255};
        for (size_t i = 1; i < s.calls.size(); ++i) {
            EXPECT_TRUE(s.calls[i].hasComponents) << c.what;
            EXPECT_EQ(s.calls[i].level, levels[i - 1]) << c.what;
            EXPECT_EQ(s.calls[i].colorType, 8) << c.what;
            EXPECT_EQ(s.calls[i].name, "Ruby") << c.what;
            EXPECT_EQ(s.calls[i].nameSize, 256) << c.what;
            // The word starts at 0 and Run adds one per call, so call i sees i if the same word is
            // passed along from the profile call to the last stop.
            EXPECT_EQ(s.calls[i].flags, static_cast<int>(i)) << c.what;
        }

        const std::string after = ProfileText(coloration);
        EXPECT_EQ(after, c.profileAfter.empty() ? before : c.profileAfter) << c.what;
        // Without a new stop or profile the coloration must be untouched, including the cases that
        // ended early.
        if (!c.rampChanged && c.profileAfter.empty()) {
            EXPECT_EQ(jovColor_ChecksumColoration(coloration), checksum) << c.what;
        }

        // A second run that keeps everything shows the ramp as the first one left it.
        Substitution look;
        ASSERT_EQ(jovColor_ColorationColorSubstitution(coloration, &Substitution::Run, look.User()), 0);
        ASSERT_EQ(look.calls.size(), 4u) << c.what;
        // A small tolerance is allowed because the taken colour was stored and read back. A stop
        // that was kept has to match exactly.
        if (c.rampChanged) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(look.calls[2].components[k], s.calls[1].components[k], 1e-3)
                    << c.what << " " << k;
        } else if (s.calls.size() == 4) {
            EXPECT_EQ(look.calls[2].components, s.calls[2].components) << c.what;
        }
        jovColor_DeleteColoration(&coloration);
    }
    jovCMM_CloseProfile(&profile);
}

TEST(ColorColorationTest, SubstitutionRefusals)
{
    Substitution s;
    // The coloration is checked with a working callback and the callback with a valid coloration,
    // so each code, -1 and -307, belongs to one cause.
    EXPECT_EQ(jovColor_ColorationColorSubstitution(nullptr, &Substitution::Run, s.User()), -1);
    NColoration* coloration = ColorationFrom(kRubyRamp);
    EXPECT_EQ(jovColor_ColorationColorSubstitution(coloration, nullptr, 0), -307);
    // The first call had a usable callback but no coloration, and it must be refused before
    // anything is asked.
    EXPECT_TRUE(s.calls.empty());
    jovColor_DeleteColoration(&coloration);
}

namespace {

// Throws from inside the caller's function, so the exception has to cross the library on its way
// out and must be caught there.
int RefusingSubstitution(float*, unsigned, int*, char*, int, char*, int, int*, uint64_t)
{
    throw std::runtime_error("the caller's colour table is gone");
}

} // namespace

// A call that fails inside tells the handler a caller installed why, once, and still
// answers its own code.
TEST(ColorFrameTest, AFailingCallTellsTheInstalledHandlerItsReason)
{
    NColoration* coloration = ColorationFrom(kRubyRamp);
    ASSERT_NE(coloration, nullptr);
    RecordingHandler handler;
    jovColor_SetErrorHandler(&handler);
    const int status = jovColor_ColorationColorSubstitution(coloration, &RefusingSubstitution, 0);
    // The status is kept in a variable so that the default handler is back before anything is
    // checked.
    jovColor_SetErrorHandler(NErrorHandler::GetDefault());
    jovColor_DeleteColoration(&coloration);
    EXPECT_EQ(status, -1);
    // Comparing the whole list checks both the text and that it was reported exactly once.
    EXPECT_EQ(handler.messages, std::vector<std::string>{"the caller's colour table is gone"});
}
