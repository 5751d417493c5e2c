// The web-service calls: the reply rules without a server (tables of replies), the
// placeholder expansion, and the transfers and server actions against an HTTP server of
// the test's own on 127.0.0.1.

#include "plugins/colorations/web/WebService.h"

#include "framework/extensions/CPSProperties.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/panes/ProgressUI.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NXML.h"
#include "platform/base/PrivateTemp.h"
#include "plugins/colorations/core/SharedLibrarySync.h"
#include "plugins/colorations/tests/base/LocalHttpServer.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"
#include "plugins/colorations/web/CServerActions.h"
#include "plugins/colorations/web/CStServerActions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Checks the web-service calls in two stages. The first tests feed addresses, placeholder texts
// and reply bodies straight to the functions that interpret them, with tables giving the status
// and what the targets hold afterwards. The later ones send real requests to a local server, whose
// Answer function picks the reply by path and records the request in Seen. The current document,
// the text source and the address opener are process-wide, so the fixtures set them before a test
// and undo that after it.
std::string Names(const NColorations& set)
{
    std::string names;
    for (size_t i = 0; i < set.GetColorationCount(); ++i) {
        NString name;
        set.GetColorationAt(static_cast<int32_t>(i))->GetString("Name", name);
        names += (i ? "," : "") + name.GetUtf8();
    }
    return names;
}

void AddColoration(NColorations& set, const char* name)
{
    auto* coloration = new NColoration(0, nullptr);
    coloration->SetString("Name", NString(std::string(name), NString::kEncodingUTF8));
    set.AddColoration(coloration, false);
}

const char kTwoColorations[] =
    "<Rodovarerov><Coloration Name=\"Azul\"/><Coloration Name=\"Rojo\"/></Rodovarerov>";

std::string PostReply(const std::string& inside)
{
    return "<actionResult>" + inside + "</actionResult>";
}

// The part from getColorwaysForDesign to the & after the placeholder gives way to
// DownloadColorLibrary?, followed for the hash by desiredContentType=hash&, and later parameters
// such as user=7 stay. The info address drops the whole query. Without that & nothing is derived
// and the three results come back empty.
TEST(WebServiceUrls, DerivedFromTheColorationsRequest)
{
    struct Case
    {
        const char *remote, *hash, *libraries, *info;
    };
    const Case cases[] = {
        {"https://s.test/svc/getColorwaysForDesign?designName=[__DOC_Name]&user=7",
         "https://s.test/svc/DownloadColorLibrary?desiredContentType=hash&user=7",
         "https://s.test/svc/DownloadColorLibrary?user=7", "https://s.test/svc/info"},
        {"getColorwaysForDesign?designName=[__DOC_Name]&", "DownloadColorLibrary?desiredContentType=hash&",
         "DownloadColorLibrary?", "info"},
        {"https://s.test/svc/getColorwaysForDesign?designName=[__DOC_Name]", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // The "x" shows that a failed derivation empties the results and doesn't merely leave them
        // alone.
        NString hash("x"), libraries("x"), info("x");
        DeriveServiceUrls(NString(c.remote), hash, libraries, info);
        EXPECT_EQ(hash.GetUtf8(), c.hash) << c.remote;
        EXPECT_EQ(libraries.GetUtf8(), c.libraries) << c.remote;
        EXPECT_EQ(info.GetUtf8(), c.info) << c.remote;
    }
}

// A filler answering by a table; "fail" ends the expansion with -50.
int16_t TableFiller(CLayoutFieldItem& field, NColoration*)
{
    static const std::map<std::string, std::string> values = {{"a", "A"},       {"two words", "x y"},
                                                              {"q", "1&2=[3]"}, {"a[b", "inner"},
                                                              {"", "empty"},    {"\xFF\xFEse", "raw"}};
    if (field.GetNameUTF8() == "fail")
        return -50;
    // A name not in the table leaves the field without text and still returns 0, which is why
    // "[unknown]z" expands to "z".
    const auto found = values.find(field.GetNameUTF8());
    if (found != values.end())
        field.SetText(found->second.c_str());
    return 0;
}

// In "[a[b]c]" the name runs from the first '[' to the first ']' and is "a[b", which gives
// "inner"; the rest, "c]", has no opening bracket and stays.
TEST(WebServiceUrls, BracketedNamesAreReplacedEncoded)
{
    struct Case
    {
        const char *text, *expanded;
        int16_t status;
    };
    const Case cases[] = {
        {"?d=[a]&e=[two words]", "?d=A&e=x%20y", 0},
        {"[q]", "1%262%3D%5B3%5D", 0}, // encoded delimiters and brackets: no new parameter, no new name
        {"][a]", "]A", 0},             // a stray ']' before the first '[' stays
        {"x]y[a", "x]y[a", 0},         // no complete pair: unchanged
        {"[a[b]c]", "innerc]", 0},     // the first ']' after the '['
        {"[]", "empty", 0},
        {"c=[\xFF\xFEse]", "c=raw", 0}, // bytes of a UTF-16 mark in a name are no mark
        {"[unknown]z", "z", 0},
        {"[a][fail][a]", "unchanged", -50},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        NString text(std::string(c.text), NString::kEncodingUTF8);
        const NString before = text;
        EXPECT_EQ(ExpandUrlFields(text, nullptr, &TableFiller), c.status) << c.text;
        // On failure the text has to be the one from before, even though [a] comes ahead of [fail]
        // in that case; the "unchanged" in the table is a label and isn't compared.
        EXPECT_EQ(text.GetUtf8(), c.status == 0 ? std::string(c.expanded) : before.GetUtf8()) << c.text;
    }
}

class NamedDocument : public CPSProperties
{
public:
    // The size has to cover the terminating zero, which memcpy copies along: 13 bytes of UTF-8
    // text and the zero make 14. A smaller buffer gets -1 and is left untouched.
    int32_t GetDocumentName(char* text, int32_t size) override
    {
        const char name[] = "Diseño 2.psd";
        if (size < static_cast<int32_t>(sizeof name))
            return -1;
        std::memcpy(text, name, sizeof name);
        return 0;
    }
};

class CurrentDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old pointer has to be saved before it is replaced. TearDown puts it back while
        // m_document still exists; otherwise the process-wide pointer would dangle once the
        // fixture is destroyed.
        m_previous = GetCurrentPSProperties();
        SetCurrentPSProperties(&m_document);
    }
    void TearDown() override { SetCurrentPSProperties(m_previous); }
    NamedDocument m_document;
    CPSProperties* m_previous = nullptr;
};

// Names with __DOC_ are answered from the document; names with __CLR_ and bare names need the
// coloration. Without one they expand to nothing and the status stays 0.
TEST_F(CurrentDocument, ScopesGetTheirValues)
{
    NColoration coloration(0, nullptr);
    coloration.SetString("Name", NString(std::string("Verde claro"), NString::kEncodingUTF8));
    struct Case
    {
        const char* text;
        bool withColoration;
        const char* expanded;
    };
    const Case cases[] = {
        {"?designName=[__DOC_Name]", false, "?designName=Dise%C3%B1o%202.psd"},
        {"?designName=[__DOC_Name]", true, "?designName=Dise%C3%B1o%202.psd"},
        {"?c=[__CLR_Name]&n=[Name]", false, "?c=&n="}, // without a coloration only the document scopes
        {"?c=[__CLR_Name]&n=[Name]", true, "?c=Verde%20claro&n=Verde%20claro"},
    };
    for (const Case& c : cases) {
        NString text(c.text);
        EXPECT_EQ(ExpandUrlFields(text, c.withColoration ? &coloration : nullptr), 0) << c.text;
        EXPECT_EQ(text.GetUtf8(), c.expanded) << c.text << " " << c.withColoration;
    }
}

// The root element selects the handling. A Hash is read as up to eight hexadecimal digits in
// either case, with blanks around them ignored, so " 1a " gives 0x1a; nine digits, a letter g or
// no digit at all give -3602 and leave the old hash. An ErrorMessage is a successful reply whose
// text goes to the message.
TEST(WebServiceReplies, GetDecidesByTheReplyElement)
{
    struct Case
    {
        std::string body;
        int16_t status;
        const char *message, *names;
        uint32_t hash;
    };
    const Case cases[] = {
        {"<ErrorMessage>No existe el diseño</ErrorMessage>", 0, "No existe el diseño", "Old", 7},
        {kTwoColorations, 0, "", "Azul,Rojo", 7},
        {"<Hash>00c0FFee</Hash>", 0, "", "Old", 0xc0ffee},
        {"<Hash> 1a </Hash>", 0, "", "Old", 0x1a},
        {"<Hash>123456789</Hash>", -3602, "", "Old", 7}, // more than 8 digits
        {"<Hash>12g4</Hash>", -3602, "", "Old", 7},
        {"<Hash></Hash>", -3602, "", "Old", 7},
        {"<Other><Hash>1</Hash></Other>", -3602, "", "Old", 7}, // keys are the root's
        {"<Rodovarerov><Coloration Name=\"A\"><ColorationItem><Color>x</Color></ColorationItem>"
         "</Coloration></Rodovarerov><tail/>",
         -3603, "", "Old", 7}, // not XML: an empty key:value text
    };
    for (const Case& c : cases) {
        // The set and the hash start with known values, "Old" and 7, so a reply that shouldn't
        // touch them can be told from one that does.
        NColorations set;
        AddColoration(set, "Old");
        uint32_t hash = 7;
        NString message;
        EXPECT_EQ(InterpretGetReply(c.body, &set, hash, message), c.status) << c.body;
        EXPECT_EQ(message.GetUtf8(), c.message) << c.body;
        EXPECT_EQ(Names(set), c.names) << c.body;
        EXPECT_EQ(hash, c.hash) << c.body;
    }
    NString message;
    uint32_t hash = 0;
    EXPECT_EQ(InterpretGetReply(kTwoColorations, nullptr, hash, message), -109)
        << "a colorations reply without a set to take it";

    // A ColorLibraries reply fills the XML target from its root, so the root's name and attributes
    // such as Version can be read afterwards.
    NXML libraries;
    WebReplyTargets targets;
    targets.libraries = &libraries;
    EXPECT_EQ(InterpretGetReply("<ColorLibraries Version=\"2\"><Library Name=\"L\"/></ColorLibraries>",
                                targets, message),
              0);
    EXPECT_EQ(libraries.GetRootName(), "ColorLibraries");
    std::string version;
    EXPECT_TRUE(libraries.GetRootAttribute("Version", &version));
    EXPECT_EQ(version, "2");
}

// The text is cut at commas, and a piece counts when it has exactly one colon. In "a:1,b,c:2:3,d:"
// b has none and c has two, so a with "1" and d with an empty value remain. No usable piece at all
// gives -3603.
TEST(WebServiceReplies, KeyValueTexts)
{
    struct Case
    {
        const char* body;
        int16_t status;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const Case cases[] = {
        {"{\"version\":\"2.1\",\"url\":\"http://x\"}",
         0,
         {{"version", "2.1"}}},                                       // a value with ':' is ignored
        {"{\"Name\":\"a\",\"name\":\"b\"}", 0, {{"Name", "b"}}},      // later key in another case
        {"{\"a\":\"1\", \"b\":\"2\"}", 0, {{"a", "1"}, {" b", "2"}}}, // blanks stay
        {"a:1,b,c:2:3,d:", 0, {{"a", "1"}, {"d", ""}}},
        {"", -3603, {}},
        {"no pairs here", -3603, {}},
    };
    for (const Case& c : cases) {
        NDictionary<NString> values;
        // A success has to replace this entry, since the count below is compared with the table's
        // pairs alone; a refusal has to keep it.
        values.Add(NString("kept"), NString("old"));
        WebReplyTargets targets;
        targets.values = &values;
        NString message;
        EXPECT_EQ(InterpretGetReply(c.body, targets, message), c.status) << c.body;
        if (c.status != 0) {
            EXPECT_EQ(values.GetCount(), 1u) << "a refused reply leaves the dictionary: " << c.body;
            continue;
        }
        ASSERT_EQ(values.GetCount(), c.pairs.size()) << c.body;
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            NString key, value;
            ASSERT_TRUE(values.GetAt(i, key, value));
            EXPECT_EQ(key.GetUtf8(), c.pairs[i].first) << c.body;
            EXPECT_EQ(value.GetUtf8(), c.pairs[i].second) << c.body;
        }
    }
    NString message;
    uint32_t hash = 0;
    EXPECT_EQ(InterpretGetReply("a:1", nullptr, hash, message), -109) << "no dictionary to take the pairs";
}

// An error element wins over the data, so the colorations sent with "Sin permiso" aren't loaded,
// yet the status is 0. The return type is compared without regard to case. A missing or empty
// returnData gives -3602, another return type or none gives -3603, and a body that isn't XML gives
// -3600.
TEST(WebServiceReplies, PostTakesColorationsOnlyFromAnXcmReply)
{
    const std::string data = "<returnData>" + std::string(kTwoColorations) + "</returnData>";
    struct Case
    {
        std::string body;
        int16_t status;
        const char *message, *names;
    };
    const Case cases[] = {
        {PostReply("<returnType>XCM</returnType>" + data + "<resultMessage>Hecho</resultMessage>"), 0,
         "Hecho", "Azul,Rojo"},
        {PostReply("<returnType>xcm</returnType>" + data), 0, "", "Azul,Rojo"},
        {PostReply("<error>Sin permiso</error><returnType>XCM</returnType>" + data), 0, "Sin permiso", "Old"},
        {PostReply("<returnType>XCM</returnType>"), -3602, "", "Old"},
        {PostReply("<returnType>XCL</returnType>" + data), -3603, "", "Old"},
        {PostReply(data), -3603, "", "Old"}, // no return type
        {PostReply("<returnType>XCM</returnType><returnData/>"), -3602, "", "Old"},
        {"not xml", -3600, "", "Old"},
        {"", -3600, "", "Old"},
    };
    for (const Case& c : cases) {
        NColorations set;
        AddColoration(set, "Old");
        NString message;
        EXPECT_EQ(InterpretPostReply(c.body, &set, message), c.status) << c.body;
        EXPECT_EQ(message.GetUtf8(), c.message) << c.body;
        EXPECT_EQ(Names(set), c.names) << c.body;
    }
}

TEST(WebServiceReplies, MessagesAreBoundedAtACharacter)
{
    std::string text;
    while (text.size() < kWebMessageMaxBytes + 10)
        text += "ñ";
    NString message;
    uint32_t hash = 0;
    // The single-byte a in front makes whole characters end at odd lengths, as each ñ takes two
    // bytes. With an even limit the cut would fall inside one and a byte must be given up, which
    // is why the limit less one is accepted too.
    ASSERT_EQ(InterpretGetReply("<ErrorMessage>a" + text + "</ErrorMessage>", nullptr, hash, message), 0);
    const std::string got = message.GetUtf8();
    EXPECT_LE(got.size(), kWebMessageMaxBytes);
    EXPECT_GE(got.size(), kWebMessageMaxBytes - 1);
    EXPECT_EQ(got.substr(0, 3), "a\xC3\xB1");
    EXPECT_NE(static_cast<unsigned char>(got.back()), 0xC3) << "never cut inside a character";
}

// ---- against a local server ------------------------------------------------------

struct Seen
{
    // Guards the lists because the server can run the handler on a thread other than the test's.
    // The tests read them without the lock, after the reply has come back.
    std::mutex lock;
    std::vector<std::string> uris, bodies, methods;
};

void Answer(Seen& seen, const std::string& body, Poco::Net::HTTPServerRequest& request,
            Poco::Net::HTTPServerResponse& response)
{
    {
        // The request is recorded before the reply goes out, so a test that has its reply finds
        // the entry there. The inner block frees the lock before sending.
        std::lock_guard<std::mutex> guard(seen.lock);
        seen.uris.push_back(request.getURI());
        seen.bodies.push_back(body);
        seen.methods.push_back(request.getMethod());
    }
    const std::string& uri = request.getURI();
    // Searching backwards from position 0 tests for a prefix, so a query such as ?d=1 after the
    // path doesn't matter.
    if (uri.rfind("/missing", 0) == 0) {
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
        response.send() << "no";
    } else if (uri.rfind("/colorations", 0) == 0) {
        response.send() << kTwoColorations;
    } else if (uri.rfind("/libraries/hash", 0) == 0) {
        // This path also starts with /libraries, so its branch has to come before that one.
        response.send() << "<Hash>1a</Hash>";
    } else if (uri.rfind("/libraries", 0) == 0) {
        response.send() << "<ColorLibraries><Hash>1a</Hash></ColorLibraries>";
    } else if (uri.rfind("/info", 0) == 0) {
        response.send() << "{\"version\":\"3\"}";
    } else {
        // A path not named above gets a POST-style reply, so /send and /base/send both yield a
        // coloration called Devuelto.
        response.send() << PostReply("<returnType>XCM</returnType><returnData>"
                                     "<Rodovarerov><Coloration Name=\"Devuelto\"/></Rodovarerov>"
                                     "</returnData><resultMessage>ok</resultMessage>");
    }
}

// Records what a transfer tells its progress reporter. Refresh and TestAbort add no event, so the
// expected event lists don't depend on how often they are called.
class FakeProgress : public ProgressUI
{
public:
    void Reset() override { events.push_back("start"); }
    void Stop() override { events.push_back("end"); }
    void SetMessageText(const char* text) override { title = text; }
    void SetDetailText(const char* text) override { label = text; }
    void UpdateProgress(double done, double total) override
    {
        events.push_back("set " + std::to_string(int(done)) + "/" + std::to_string(int(total)));
    }
    void Refresh() override {}
    void ShowProgress() override { events.push_back("show"); }
    bool TestAbort() override
    {
        // Polled while the transfer runs, this catches state that is gone afterwards: the title,
        // and whether this reporter is the current one. Returning true cancels the transfer.
        current = CurrentProgress() == this;
        titleDuringTransfer = title;
        return cancel;
    }
    std::vector<std::string> events;
    std::string title, label, titleDuringTransfer;
    bool cancel = false, current = false;
};

std::string Texts(int32_t number)
{
    return "text " + std::to_string(number);
}

// RecordOpen is a free function, so its status and the last address live in globals; SetUp resets
// them, or one test's values would reach the next.
int16_t g_openStatus = 0;
std::string g_opened;
int16_t RecordOpen(const std::string& url)
{
    g_opened = url;
    return g_openStatus;
}

class WebServerTest : public CurrentDocument
{
protected:
    void SetUp() override
    {
        CurrentDocument::SetUp();
        m_server = std::make_unique<colorationstest::LocalHttpServer>(
            [this](const std::string& body, Poco::Net::HTTPServerRequest& request,
                   Poco::Net::HTTPServerResponse& response) { Answer(m_seen, body, request, response); });
        SetWebServiceTextSource(&Texts);
        SetWebAddressOpener(&RecordOpen);
        g_opened.clear();
        g_openStatus = 0;
    }
    void TearDown() override
    {
        SetWebServiceTextSource(nullptr);
        SetWebAddressOpener(nullptr);
        // The server is stopped while m_seen, which its handler writes to, still exists. The
        // member order gives the same guarantee: m_server is declared after m_seen and so is
        // destroyed first.
        m_server.reset();
        CurrentDocument::TearDown();
    }
    std::string Url(const std::string& path) const { return m_server->Url(path); }

    Seen m_seen;
    std::unique_ptr<colorationstest::LocalHttpServer> m_server;
};

TEST_F(WebServerTest, GetShowsProgressAndLoadsTheReply)
{
    NColorations set;
    AddColoration(set, "Old");
    WebReplyTargets targets;
    targets.colorations = &set;
    NString message;
    FakeProgress progress;
    ASSERT_EQ(GetFromWebService(NString("Coloridos"), NString(Url("/colorations?d=1")), targets, message,
                                &progress, 5),
              0);
    EXPECT_EQ(Names(set), "Azul,Rojo");
    EXPECT_EQ(m_seen.methods.at(0), "GET");
    EXPECT_EQ(m_seen.uris.at(0), "/colorations?d=1");
    EXPECT_EQ(progress.titleDuringTransfer, "text 16908");
    EXPECT_TRUE(progress.current) << "the reporter is the current one during the transfer";
    EXPECT_EQ(progress.label, "Coloridos");
    EXPECT_EQ(progress.events, (std::vector<std::string>{"start", "set 1/1", "show", "end"}));
    EXPECT_EQ(CurrentProgress(), nullptr) << "removed after the transfer";

    // The targets keep their colorations while a dictionary is added; the form of the reply, here
    // key:value text, decides which one is filled.
    NDictionary<NString> values;
    targets.values = &values;
    ASSERT_EQ(GetFromWebService(NString("Info"), NString(Url("/info")), targets, message, nullptr, 5), 0);
    NString version;
    // The key was sent as "version", so the lookup ignores case.
    EXPECT_TRUE(values.Get(NString("VERSION"), version));
    EXPECT_EQ(version.GetUtf8(), "3");
}

// The shared-library synchronisation's two requests go out under the run's progress.
TEST_F(WebServerTest, TheSharedLibrarySyncShowsEachRequestOnTheRunsProgress)
{
    const std::string home = tvrk::base::PrivateTemp::MakeUniqueFolder("colorations-sync-");
    {
        // The inner block ends the home scope before the folder is removed.
        colorationstest::HomeScope scope(home, home + "/config");
        SharedLibrarySyncSettings settings;
        settings.folder = home + "/Documents/Corvana/SharedColorLibraries/";
        std::filesystem::create_directories(settings.folder);
        settings.hashAddress = Url("/libraries/hash");
        settings.downloadAddress = Url("/libraries");
        settings.timeout = 5;
        FakeProgress progress;
        settings.progress = &progress;
        WebSharedLibraryService service;
        EXPECT_EQ(SyncSharedColorLibraries(settings, service, true),
                  settings.folder + kSharedLibrariesDataFile);
        // The hash request comes first and the download second; both go through the one reporter,
        // hence two full runs from start to end below.
        EXPECT_EQ(m_seen.uris, (std::vector<std::string>{"/libraries/hash", "/libraries"}));
        EXPECT_EQ(progress.label, kWebRequestLabel);
        EXPECT_EQ(progress.events, (std::vector<std::string>{"start", "set 1/1", "show", "end", "start",
                                                             "set 1/1", "show", "end"}));
    }
    std::filesystem::remove_all(home);
}

TEST_F(WebServerTest, TransferFailuresAndCancelChangeNothing)
{
    NColorations set;
    AddColoration(set, "Old");
    WebReplyTargets targets;
    targets.colorations = &set;
    NString message;
    FakeProgress progress;
    progress.cancel = true;
    EXPECT_EQ(GetFromWebService(NString("x"), NString(Url("/colorations")), targets, message, &progress, 5),
              -2);
    EXPECT_EQ(progress.events.back(), "end");
    EXPECT_EQ(CurrentProgress(), nullptr);
    EXPECT_EQ(GetFromWebService(NString("x"), NString(Url("/missing")), targets, message, nullptr, 5), 22)
        << "the transfer's own code";
    EXPECT_EQ(GetFromWebService(NString("x"), NString("file:///etc/passwd"), targets, message, nullptr, 5), 1)
        << "only the web protocols";
    // One check covers the three failures, as they share the set.
    EXPECT_EQ(Names(set), "Old");
}

TEST_F(WebServerTest, PostSendsPlusSignsEncoded)
{
    NColorations set;
    AddColoration(set, "Old");
    NString message;
    ASSERT_EQ(
        PostWebServiceAction(NString("Enviar"), NString(Url("/send")), "<a>1+1</a>", &set, message, nullptr),
        0);
    EXPECT_EQ(m_seen.methods.at(0), "POST");
    // The markup goes out as it is and the plus as %2B, because a receiver that decodes the body
    // as form data would read a bare plus as a space.
    EXPECT_EQ(m_seen.bodies.at(0), "<a>1%2B1</a>");
    EXPECT_EQ(Names(set), "Devuelto");
    EXPECT_EQ(message.GetUtf8(), "ok");
}

TEST_F(WebServerTest, ServerActionStatuses)
{
    NColorations set;
    AddColoration(set, "Verde+Azul");
    NString message("stale");
    EXPECT_EQ(RunServerAction(0, &set, message, nullptr), -109) << "no list";
    EXPECT_TRUE(message.GetUtf8().empty()) << "the message is emptied first";

    CStServerActions holder;
    CServerActions& list = *CStServerActions::List();
    list.Add("Send", "/send", "?design=[__DOC_Name]&c=[__CLR_Name]", "xcm", false, false);
    // The list has an action by now, but without a server URL its relative address /send has no
    // base to join.
    EXPECT_EQ(RunServerAction(0, &set, message, nullptr), -2131) << "no server URL";
    list.SetServerURL(Url("/base"));
    list.Add("Open", Url("/page"), "?design=[__DOC_Name]", "URL", false, false);
    list.Add("Nothing", "/none", "", "ZIP", false, false);
    // With three actions the valid indexes are 0 to 2, so 3 and -1 fall just outside.
    EXPECT_EQ(RunServerAction(3, &set, message, nullptr), -2129);
    EXPECT_EQ(RunServerAction(-1, &set, message, nullptr), -2129);
    NColorations empty;
    EXPECT_EQ(RunServerAction(0, &empty, message, nullptr), -109) << "no coloration to send";
    EXPECT_EQ(RunServerAction(0, nullptr, message, nullptr), -109);
    // None of the refusals above may have reached the server, so entry 0 below belongs to the
    // first accepted action.
    EXPECT_TRUE(m_seen.uris.empty());

    ASSERT_EQ(RunServerAction(0, &set, message, nullptr), 0);
    ASSERT_EQ(m_seen.uris.size(), 1u);
    // The server URL, the action and its parameters are joined in that order, with the document's
    // name and the coloration's name filled in and encoded. The attachment "xcm" is accepted in
    // lower case.
    EXPECT_EQ(m_seen.uris[0], "/base/send?design=Dise%C3%B1o%202.psd&c=Verde%2BAzul");
    EXPECT_EQ(m_seen.methods[0], "POST");
    EXPECT_NE(m_seen.bodies[0].find("Name=\"Verde%2BAzul\""), std::string::npos)
        << "the colorations as XML, '+' encoded";
    EXPECT_EQ(Names(set), "Devuelto");
    EXPECT_EQ(message.GetUtf8(), "ok");

    ASSERT_EQ(RunServerAction(1, &set, message, nullptr), 0);
    EXPECT_EQ(g_opened, Url("/page") + "?design=Dise%C3%B1o%202.psd") << "a full address as it stands";
    g_openStatus = -50;
    EXPECT_EQ(RunServerAction(1, &set, message, nullptr), -50) << "the opener's status";
    EXPECT_EQ(m_seen.uris.size(), 1u) << "opening sends nothing";

    // An attachment that is neither XCM nor URL still returns 0, so the caller can't tell from the
    // status that nothing was sent.
    EXPECT_EQ(RunServerAction(2, &set, message, nullptr), 0);
    EXPECT_EQ(m_seen.uris.size(), 1u) << "another attachment sends nothing";
}

} // namespace
