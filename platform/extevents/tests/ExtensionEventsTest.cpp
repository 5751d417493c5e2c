// The extension event library as its callers use it: each file opened with dlopen from
// build/bin, its entry points looked up by name and called, and the log read back with
// POCO's JSON parser.

#include "platform/extevents/PlugPlugEvent.h"
#include "tests/support/ExportedSymbols.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Declared by hand because EventLayoutC.c has no header for it. C linkage carries no parameter
// types into the symbol name, so a changed signature on one side would still link; keep both
// declarations alike. The array takes five offsets and then the size.
extern "C" void EventLayoutInC(size_t layout[6]);

namespace {

namespace fs = std::filesystem;

// Tests change this variable while a library is loaded and expect the very next call to obey it,
// so the library may not remember its value from load time.
const char* const kVariable = "TVRK_EXTENSION_LOG";
const char* const kLibraries[] = {"PlugPlug", "PlugPlugOwl"};

// TVRK_EXTEVENTS_FOLDER is a macro that the build must supply. "PlugPlugOwl" becomes that folder
// followed by "/libPlugPlugOwl.so".
std::string LibraryPath(const std::string& name)
{
    return std::string(TVRK_EXTEVENTS_FOLDER) + "/lib" + name + ".so";
}

// One file of the library, loaded afresh (its counter starts at 1) and unloaded at the end.
class Library
{
public:
    // Neither throws nor fails the test: when dlopen or a dlsym finds nothing, the pointer stays
    // null. Each test therefore asserts Complete() before it calls through the pointers.
    explicit Library(const std::string& name) : m_path(LibraryPath(name))
    {
        // RTLD_NOW resolves undefined functions here, so a missing one shows as a failed load and
        // not in the middle of a test. RTLD_LOCAL keeps the five names, which are the same in both
        // files, out of the lookup of libraries loaded later.
        m_handle = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            return;
        load = reinterpret_cast<PlugPlugLoadExtensionProc>(::dlsym(m_handle, "PlugPlugLoadExtension"));
        unload = reinterpret_cast<PlugPlugUnloadExtensionProc>(::dlsym(m_handle, "PlugPlugUnloadExtension"));
        add = reinterpret_cast<PlugPlugAddEventListenerProc>(::dlsym(m_handle, "PlugPlugAddEventListener"));
        remove = reinterpret_cast<PlugPlugRemoveEventListenerProc>(
            ::dlsym(m_handle, "PlugPlugRemoveEventListener"));
        dispatch = reinterpret_cast<PlugPlugDispatchEventProc>(::dlsym(m_handle, "PlugPlugDispatchEvent"));
    }
    // dlclose drops one reference. A second Library on the same file keeps the code loaded, and
    // with it the counter. Once the last one is gone, function pointers copied out of this object
    // point at unmapped code.
    ~Library()
    {
        if (m_handle)
            ::dlclose(m_handle);
    }
    // A copy would hold the same handle and close it a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Complete() const { return m_handle && load && unload && add && remove && dispatch; }
    void* Handle() const { return m_handle; }
    const std::string& Path() const { return m_path; }

    PlugPlugLoadExtensionProc load = nullptr;
    PlugPlugUnloadExtensionProc unload = nullptr;
    PlugPlugAddEventListenerProc add = nullptr;
    PlugPlugRemoveEventListenerProc remove = nullptr;
    PlugPlugDispatchEventProc dispatch = nullptr;

private:
    std::string m_path;
    void* m_handle = nullptr;
};

// The texts are string literals, so the returned event stays valid however long it is kept.
// extensionId is null on purpose: the tests expect it to come back as JSON null.
PlugPlugEvent PanelEvent(bool start)
{
    return {start ? "cvEvent_PanelStartListening" : "cvEvent_PanelStopListening", PlugPlugScopeApplication,
            "Message", nullptr,
            start ? "Panel start listening plugin message." : "Panel stop listening plugin message."};
}

// A missing file gives an empty string and no error, so a log that was never written shows up
// later as a wrong line count.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log's lines, each parsed; a line that is not one JSON object fails the test.
std::vector<Poco::JSON::Object::Ptr> Lines(const std::string& path)
{
    std::vector<Poco::JSON::Object::Ptr> lines;
    const std::string text = Slurp(path);
    // getline would accept a last line without its newline, so a log that ends in the middle of a
    // write has to be caught here.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the log ends inside a line";
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        Poco::JSON::Parser parser;
        Poco::JSON::Object::Ptr object;
        // extract throws when the line is valid JSON but not an object, such as an array. The
        // object then stays null and the line is left out, so the callers' size checks fail too.
        EXPECT_NO_THROW(object = parser.parse(line).extract<Poco::JSON::Object::Ptr>())
            << line.substr(0, 200);
        if (object)
            lines.push_back(object);
    }
    return lines;
}

// Gives each test a new folder of its own and points the log variable at events.log inside it,
// without creating that file. The environment belongs to the whole process, so tests sharing a
// process must run one after the other.
class ExtensionEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so the path has to sit in a
        // string that may be modified.
        std::string pattern = (fs::temp_directory_path() / "extevents-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The value is copied at once because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(kVariable))
            m_saved = old;
        SetLog(Path("events.log"));
    }
    void TearDown() override
    {
        // An unset variable and an empty one are restored as different states, which is why
        // m_saved is optional and not just a string.
        if (m_saved)
            ::setenv(kVariable, m_saved->c_str(), 1);
        else
            ::unsetenv(kVariable);
        // With an error code remove_all reports a failed clean-up without throwing. It removes a
        // symbolic link itself and leaves the file behind it alone.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    static void SetLog(const std::string& path) { ::setenv(kVariable, path.c_str(), 1); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Log() const { return Path("events.log"); }

    fs::path m_dir;
    std::optional<std::string> m_saved;
};

TEST_F(ExtensionEvents, BothFilesExportTheFiveEntryPointsAndTheEventIsLaidOutAlikeInC)
{
    Library plain("PlugPlug");
    Library owl("PlugPlugOwl");
    ASSERT_TRUE(plain.Complete()) << plain.Path() << ": " << ::dlerror();
    ASSERT_TRUE(owl.Complete()) << owl.Path() << ": " << ::dlerror();
    // If one name were only a link to the other file, dlopen would return the same handle for
    // both. The next check shows that a lookup through each handle finds that file's own function,
    // although the names are equal.
    EXPECT_NE(plain.Handle(), owl.Handle());
    EXPECT_NE(reinterpret_cast<void*>(plain.dispatch), reinterpret_cast<void*>(owl.dispatch));
    // What each file is built with (tvrk_base, POCO, the C++ library) stays inside it.
    EXPECT_EQ(
        ::dlsym(plain.Handle(), "_ZN4tvrk4base3Utf11IsValidUtf8ESt17basic_string_viewIcSt11char_traitsIcEE"),
        nullptr);
    // Comparing whole sets catches an extra export as well as a missing one.
    const std::set<std::string> five = {"PlugPlugLoadExtension", "PlugPlugUnloadExtension",
                                        "PlugPlugAddEventListener", "PlugPlugRemoveEventListener",
                                        "PlugPlugDispatchEvent"};
    for (const char* name : kLibraries)
        EXPECT_EQ(tvrk::test::DefinedDynamicSymbols(LibraryPath(name)), five) << name;

    size_t layout[6];
    EventLayoutInC(layout);
    const size_t expected[6] = {offsetof(PlugPlugEvent, type),  offsetof(PlugPlugEvent, scope),
                                offsetof(PlugPlugEvent, appId), offsetof(PlugPlugEvent, extensionId),
                                offsetof(PlugPlugEvent, data),  sizeof(PlugPlugEvent)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layout[i], expected[i]) << i;
}

// The stop and start events of the panel event center, through each file: one line per
// event, with the file's name and its own count from 1.
TEST_F(ExtensionEvents, PanelEventsGiveOneLineEachWithEveryField)
{
    for (const char* name : kLibraries) {
        SCOPED_TRACE(name);
        // Without this the second pass would find the first library's two lines still in the log
        // and count four.
        fs::remove(Log());
        {
            // The inner block ends the Library's life, so the file is unloaded before the check
            // below.
            Library library(name);
            ASSERT_TRUE(library.Complete()) << ::dlerror();
            const PlugPlugEvent stop = PanelEvent(false);
            const PlugPlugEvent start = PanelEvent(true);
            EXPECT_EQ(library.dispatch(&stop), 0);
            EXPECT_EQ(library.dispatch(&start), 0);
        }
        // RTLD_NOLOAD returns a handle only for a library that is already in memory, so null
        // proves that it was unloaded.
        ASSERT_EQ(::dlopen(LibraryPath(name).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "the library stayed loaded, so the next load would not count from 1";

        // The first line is compared as raw text because a parser would hide a change in key order
        // or spacing. The second line is checked field by field.
        const std::string text = Slurp(Log());
        EXPECT_EQ(
            text.substr(0, text.find('\n')),
            std::string("{\"library\":\"") + name +
                "\",\"seq\":1,\"call\":\"PlugPlugDispatchEvent\",\"type\":\"cvEvent_PanelStopListening\","
                "\"scope\":1,\"appId\":\"Message\",\"extensionId\":null,"
                "\"data\":\"Panel stop listening plugin message.\"}");
        const auto lines = Lines(Log());
        ASSERT_EQ(lines.size(), 2u);
        const auto& second = lines[1];
        EXPECT_EQ(second->getValue<std::string>("library"), name);
        EXPECT_EQ(second->getValue<int>("seq"), 2);
        EXPECT_EQ(second->getValue<std::string>("call"), "PlugPlugDispatchEvent");
        EXPECT_EQ(second->getValue<std::string>("type"), "cvEvent_PanelStartListening");
        EXPECT_EQ(second->getValue<int>("scope"), 1);
        EXPECT_EQ(second->getValue<std::string>("appId"), "Message");
        EXPECT_TRUE(second->isNull("extensionId"));
        EXPECT_EQ(second->getValue<std::string>("data"), "Panel start listening plugin message.");
        EXPECT_FALSE(second->has("truncated"));
    }
}

// The data pointer is the address of the test's own flag, so a single call to the listener would
// turn it true.
void NoteCall(const PlugPlugEvent*, void* called)
{
    *static_cast<bool*>(called) = true;
}

// Loading, unloading and the listener calls answer 0 and are logged with their text;
// a listener is never called, not even for an event of its type.
TEST_F(ExtensionEvents, ExtensionAndListenerCallsAreLoggedAndListenersNeverCalled)
{
    Library library("PlugPlugOwl");
    ASSERT_TRUE(library.Complete()) << ::dlerror();
    bool called = false;
    EXPECT_EQ(library.load("com.example.panel"), 0);
    EXPECT_EQ(library.add("cvEvent_PanelStopListening", NoteCall, &called), 0);
    const PlugPlugEvent stop = PanelEvent(false);
    EXPECT_EQ(library.dispatch(&stop), 0);
    EXPECT_EQ(library.remove("cvEvent_PanelStopListening", NoteCall, &called), 0);
    // A null text must still be logged under its key, as JSON null and neither left out nor
    // written as a word in quotes.
    EXPECT_EQ(library.unload(nullptr), 0);
    EXPECT_FALSE(called);

    struct Expected
    {
        const char* call;
        const char* key;
        const char* value; // null: JSON null
    };
    // Listed in the order of the calls above, since entry i is matched with the line numbered i +
    // 1.
    const Expected expected[] = {{"PlugPlugLoadExtension", "extensionId", "com.example.panel"},
                                 {"PlugPlugAddEventListener", "type", "cvEvent_PanelStopListening"},
                                 {"PlugPlugDispatchEvent", "type", "cvEvent_PanelStopListening"},
                                 {"PlugPlugRemoveEventListener", "type", "cvEvent_PanelStopListening"},
                                 {"PlugPlugUnloadExtension", "extensionId", nullptr}};
    // The library is still loaded here, so each call must have put its line in the file before it
    // returned.
    const auto lines = Lines(Log());
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].call);
        EXPECT_EQ(lines[i]->getValue<int>("seq"), int(i + 1));
        EXPECT_EQ(lines[i]->getValue<std::string>("call"), expected[i].call);
        if (expected[i].value)
            EXPECT_EQ(lines[i]->getValue<std::string>(expected[i].key), expected[i].value);
        else
            EXPECT_TRUE(lines[i]->has(expected[i].key) && lines[i]->isNull(expected[i].key));
        // Three fields are common to all lines: library, seq and call. One text makes 4; the
        // event's five fields make 8. The exact size also rules out a "truncated" field. The
        // std::string makes this a comparison of characters, not of pointers.
        EXPECT_EQ(lines[i]->size(), expected[i].call == std::string("PlugPlugDispatchEvent") ? 8u : 4u);
    }
}

// Whatever bytes a plug-in hands over, each call stays one line of JSON that reads back
// to the text (made UTF-8, and cut to 64 KiB at a character boundary).
TEST_F(ExtensionEvents, DataTextsReadBackFromOneLineEach)
{
    const std::string bad = "\xEF\xBF\xBD"; // the replacement character
    const std::string euro = "\xE2\x82\xAC";
    auto repeat = [](const std::string& text, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += text;
        return s;
    };
    const std::string euros = repeat(euro, 23334); // 70002 bytes
    struct Case
    {
        const char* what;
        std::string data;
        std::string expected;
        bool truncated;
    };
    // The limit is 65536 bytes. Three-byte characters fit 21845 times, which is 65535 bytes, as
    // one more would be split. In the last case 30000 invalid bytes become 90000 bytes of
    // replacement characters and are cut to 21845 of them, so the limit applies to the converted
    // text and not to the input.
    const Case cases[] = {
        {"quotes", "say \"hi\"", "say \"hi\"", false},
        {"backslash", "C:\\temp\\", "C:\\temp\\", false},
        {"newline", "two\nlines\r\n", "two\nlines\r\n", false},
        {"control character", std::string("bell\x07 and \x1B"), std::string("bell\x07 and \x1B"), false},
        {"invalid UTF-8", "caf\xE9 \xC3", "caf" + bad + " " + bad, false},
        {"70 000 bytes", std::string(70000, 'a'), std::string(65536, 'a'), true},
        {"70 002 bytes of three-byte characters", euros, euros.substr(0, 65535), true},
        {"30 000 bytes that grow past the limit", std::string(30000, '\xFF'), repeat(bad, 21845), true},
    };
    Library library("PlugPlug");
    ASSERT_TRUE(library.Complete()) << ::dlerror();
    for (const Case& c : cases) {
        PlugPlugEvent event = PanelEvent(true);
        // The event only borrows the text, which lives in the cases array until after the call. A
        // zero byte would end it early, so none of the cases contains one.
        event.data = c.data.c_str();
        EXPECT_EQ(library.dispatch(&event), 0) << c.what;
    }
    const auto lines = Lines(Log());
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string data = lines[i]->getValue<std::string>("data");
        EXPECT_EQ(data.size(), cases[i].expected.size());
        // EXPECT_EQ would print both texts on a failure, up to 64 KiB each; the size check above
        // and the case name say enough.
        EXPECT_TRUE(data == cases[i].expected);
        // A line without the field counts the same as one that says false.
        EXPECT_EQ(lines[i]->has("truncated") && lines[i]->getValue<bool>("truncated"), cases[i].truncated);
        EXPECT_EQ(lines[i]->getValue<std::string>("type"), "cvEvent_PanelStartListening");
    }
}

// A log that cannot be written never fails a call and never sends the line elsewhere.
TEST_F(ExtensionEvents, NothingIsWrittenWithoutTheVariableOrThroughALink)
{
    Library library("PlugPlug");
    ASSERT_TRUE(library.Complete()) << ::dlerror();
    const PlugPlugEvent stop = PanelEvent(false);

    // The word "unset" only selects the branch that removes the variable; it is never used as a
    // value. The second pass sets the variable to an empty text.
    for (const char* off : {"unset", ""}) {
        if (*off)
            ::unsetenv(kVariable);
        else
            ::setenv(kVariable, "", 1);
        EXPECT_EQ(library.dispatch(&stop), 0);
        EXPECT_EQ(library.load("com.example.panel"), 0);
    }
    EXPECT_TRUE(fs::is_empty(m_dir)) << "a file appeared without the variable";

    // The variable is valid again, so only the refusal of the null event can explain why no file
    // appears.
    SetLog(Log());
    EXPECT_EQ(library.dispatch(nullptr), 1);
    EXPECT_FALSE(fs::exists(Log())) << "a null event was logged";

    // A link planted at the log path is not followed; the first failure is said once.
    std::ofstream(Path("target"), std::ios::binary) << "keep";
    // The temporary stream above closes at the end of its statement, so "keep" is already on disk
    // when the link is made.
    fs::create_symlink(Path("target"), Log());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(library.dispatch(&stop), 0);
    // The second failure has a different cause, a missing folder, and the library must not create
    // that folder.
    SetLog(Path("missing/events.log"));
    EXPECT_EQ(library.dispatch(&stop), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Slurp(Path("target")), "keep");
    EXPECT_TRUE(fs::is_symlink(Log()));
    EXPECT_FALSE(fs::exists(Path("missing")));
    // Two calls failed but one newline is expected, and the message must name the link's path, the
    // first of the two.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(Log()), std::string::npos) << said;

    // A file the library creates is the user's alone.
    SetLog(Path("fresh.log"));
    EXPECT_EQ(library.dispatch(&stop), 0);
    // The mask leaves the nine ordinary permission bits, which must be exactly read and write for
    // the owner. The call also shows that writing resumes after earlier failures.
    EXPECT_EQ(fs::status(Path("fresh.log")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Lines of concurrent calls, through one file or through both, land whole; each file
// counts its own lines in the order they were written.
TEST_F(ExtensionEvents, ConcurrentCallsGiveWholeLines)
{
    constexpr int kEach = 1000;
    const std::string padding(3000, 'x'); // long lines make a torn write likely to show
    // With the same name twice, dlopen returns one handle, so both threads share a counter and a
    // lock. With two names each copy has its own lock, and only the way lines are appended to the
    // file can keep them whole.
    const std::vector<std::pair<const char*, const char*>> runs[] = {{{"PlugPlug", "PlugPlug"}},
                                                                     {{"PlugPlug", "PlugPlugOwl"}}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run[0].first) + " and " + run[0].second);
        fs::remove(Log());
        {
            Library first(run[0].first);
            Library second(run[0].second);
            ASSERT_TRUE(first.Complete() && second.Complete()) << ::dlerror();
            std::vector<std::thread> threads;
            for (int t = 0; t < 2; ++t) {
                // The function pointer and t are captured by value, because both change or vanish
                // before the thread is done.
                const PlugPlugDispatchEventProc dispatch = t == 0 ? first.dispatch : second.dispatch;
                threads.emplace_back([&padding, dispatch, t] {
                    for (int i = 0; i < kEach; ++i) {
                        const std::string data = std::to_string(t) + ":" + std::to_string(i) + padding;
                        const PlugPlugEvent event{"cvEvent_Test", 1, "Message", nullptr, data.c_str()};
                        dispatch(&event);
                    }
                });
            }
            // Both threads must end before this block does, as the libraries are unloaded there
            // and a running call would lose its code.
            for (auto& thread : threads)
                thread.join();
        }
        const auto lines = Lines(Log());
        ASSERT_EQ(lines.size(), size_t(2 * kEach));
        std::set<std::string> seen;
        std::map<std::string, int> lastSeq;
        for (const auto& line : lines) {
            const std::string data = line->getValue<std::string>("data");
            // Cutting off the padding leaves the thread and call number, such as "1:999". 2000
            // different ones prove that no call was lost or written twice.
            seen.insert(data.substr(0, data.size() - padding.size()));
            const std::string library = line->getValue<std::string>("library");
            const int seq = line->getValue<int>("seq");
            // A name not met before starts at 0, so its first line must be 1. The run with one
            // library counts from 1 to 2000, the run with two from 1 to 1000 in each.
            EXPECT_EQ(seq, lastSeq[library] + 1) << library;
            lastSeq[library] = seq;
        }
        EXPECT_EQ(seen.size(), size_t(2 * kEach));
    }
}

} // namespace
