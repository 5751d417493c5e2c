// The web addresses of the remote location: which locations are web addresses, and the
// three addresses the colour-library synchronisation derives from the colorations request.
#include "plugins/colorations/core/WebAddresses.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddresses, WhichLocationsAreWebAddresses)
{
    const struct
    {
        const char* location;
        bool web;
    } cases[] = {
        {"http://studio/api/", true}, {"HTTPS://studio/api/", true}, {"HtTp", true},       {"htt", false},
        {"/srv/colorations/", false}, {"ftp://studio/", false},      {" http://x", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.location), c.web) << c.location;
}

TEST(WebAddresses, DerivedFromTheColorwaysRequest)
{
    struct Case
    {
        const char* url;
        const char* hash;
        const char* download;
        const char* info;
    };
    const Case cases[] = {
        {"https://studio/ws/getColorwaysForDesign?designName=[__DOC_Name]&key=7",
         "https://studio/ws/DownloadColorLibrary?desiredContentType=hash&key=7",
         "https://studio/ws/DownloadColorLibrary?key=7", "https://studio/ws/info"},
        {"http://s/getColorwaysForDesign?designName=[__DOC_Name]&",
         "http://s/DownloadColorLibrary?desiredContentType=hash&", "http://s/DownloadColorLibrary?",
         "http://s/info"},
        // The first request counts; the info address drops everything after it.
        {"http://s/"
         "getColorwaysForDesign?designName=[__DOC_Name]&x=getColorwaysForDesign?designName=[__DOC_Name]&",
         "http://s/"
         "DownloadColorLibrary?desiredContentType=hash&x=getColorwaysForDesign?designName=[__DOC_Name]&",
         "http://s/DownloadColorLibrary?x=getColorwaysForDesign?designName=[__DOC_Name]&", "http://s/info"},
        // Without the request (another case, another field name): nothing to derive.
        {"http://s/getcolorwaysfordesign?designName=[__DOC_Name]&", "", "", ""},
        {"http://s/getColorwaysForDesign?designName=[Name]&", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string hash = "old", download = "old", info = "old";
        DeriveWebAddresses(c.url, &hash, &download, &info);
        EXPECT_EQ(hash, c.hash);
        EXPECT_EQ(download, c.download);
        EXPECT_EQ(info, c.info);
    }
    std::string only;
    DeriveWebAddresses(cases[0].url, nullptr, &only, nullptr);
    EXPECT_EQ(only, cases[0].download);
}

TEST(WebAddresses, CredentialsAreNeverShown)
{
    struct Case
    {
        const char *text, *shown;
    };
    const Case cases[] = {
        {"https://user:secret@s.test/a?b=c@d", "https://***@s.test/a?b=c@d"},
        {"http://token@127.0.0.1:8080", "http://***@127.0.0.1:8080"},
        {"https://s.test/a?mail=x@y", "https://s.test/a?mail=x@y"},
        {"https://a:b@c@s.test/", "https://***@s.test/"},
        {"Custom remote http: https://u:p@s.test/x and ftp://v@w",
         "Custom remote http: https://***@s.test/x and ftp://***@w"},
        {"https://s.test user@host", "https://s.test user@host"},
        {"no address user@host", "no address user@host"},
        {"://@", "://***@"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressWithoutCredentials(c.text), c.shown) << c.text;
}

} // namespace
